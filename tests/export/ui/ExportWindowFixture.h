/*
 * Builds the print and video export windows over pictures written into a temporary folder,
 * offscreen, with settings held in memory. PrintWindow and VideoWindow each own every object a
 * window needs (store, EXIF engine, data module, services, stamping settings, effect dialog),
 * declared in the order they depend on each other. The pre-process dialog and the window are made
 * last in open() and declared last, so they are destroyed first. A test writes pictures with
 * picture(), then calls open() to show the window and load the list, then run() or a responder
 * helper to answer the process dialog a run opens. DragOnPreview sends mouse events to the preview
 * in bitmap coordinates.
 */
#pragma once
// The print and video export windows opened on pictures of a temporary folder, offscreen, with a
// settings store in memory; and the answer to a run's process dialog.
#include "ExportFixtures.h"
#include "support/ModalResponder.h"
#include "support/WaitFor.h"

#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "exif/ExifInfo.h"
#include "export/ExportPicAndVideoBase.h"
#include "export/ExportPicSizeDefine.h"
#include "export/ui/FrmExportPic.h"
#include "export/ui/FrmExportPicAndVideo_ProcessDialog.h"
#include "export/ui/FrmExportPicAndVideo_TextEffectSet.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "export/ui/FrmExportVideo.h"
#include "export/ui/FrmExportVideo_PreProcess.h"
#include "imaging/ImageView.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace kx::test {

using namespace kx::exporter;
using namespace kx::exporter::ui;

// Answers a run's process dialog: files of the extension at `extIndex`, written into `out`.
// `check` sees the dialog first.
inline void answerProcessDialog(ModalResponder& modal, int extIndex, const QString& out,
                         void (*check)(TFrmExportPicAndVideo_ProcessDialog&) = nullptr)
{
    // Returns false for any dialog that is not the process dialog, leaving it to the responder's
    // other handling.
    modal.onDialog = [extIndex, out, check](QDialog* dialog, int) {
        auto* process = qobject_cast<TFrmExportPicAndVideo_ProcessDialog*>(dialog);
        if (!process)
            return false;
        // The check runs before any field is changed, so it sees the dialog as it opened.
        if (check)
            check(*process);
        process->ComboBox_NewFileExt->setCurrentIndex(extIndex);
        process->CheckBox_UseNewPath->setChecked(true);
        process->ComboBox_NewFileSavePath->setEditText(out);
        // Calls the OK handler directly; answerProcess below clicks the button instead.
        process->Button_OKClick();
        return true;
    };
}

class PrintWindow {
public:
    PrintWindow()
    {
        // Parses the default print date format before any window is built, so the stamping
        // settings hold a parsed format from the start.
        stamping.ParseDateFormat(CExportPicAndVideoBase::kDefaultPrintDateFormat);
    }

    // Writes a generated picture of the given size into the temporary folder and returns its path.
    QString picture(const QString& name, int w, int h)
    {
        PictureRecipe recipe;
        recipe.width = w;
        recipe.height = h;
        return kx::test::WritePicture(dir.filePath(name), recipe);
    }

    // fillFirst: the list is filled before the window shows, as the main window opens it.
    void open(const QStringList& files, bool twoInOne = false, bool warnings = false, bool fillFirst = false)
    {
        // Uses the default print settings with only the two-in-one flag changed. GapPx turns
        // BlankBP (tenths of a millimetre) into pixels at the export DPI.
        TExportPicDefaultSet d;
        d.TwoInOne = twoInOne;
        d.GapPx = TenthMmToPixels(d.BlankBP, d.ExportDPI);
        // The size list's pixels are computed at the same DPI before the window is built, so sizes
        // and gap agree.
        sizes.ComputePixels(d.ExportDPI);
        // The pre-process dialog must exist before the window, which is given a reference to it.
        // ConfigureForWindow runs once both exist.
        pre = std::make_unique<TFrmExportPic_PreProcess>(sizes, stamping, effects, *store);
        window = std::make_unique<TFrmExportPic>(services, sizes, stamping, *pre, effects, d);
        pre->ConfigureForWindow(twoInOne);
        window->resize(1100, 760);
        // The box suppresses the warnings, so it is checked when warnings is false.
        kx::test::Child<QCheckBox>(*window, "CheckBox_NoSizeWarning")->setChecked(!warnings);
        // With fillFirst the list is loaded while the window is still hidden, then shown. Either
        // way open() returns only after the current picture has loaded, within 5 s.
        if (fillFirst) {
            window->AddFiles(files);
            KX_WAIT_TRUE(window->CurrentLoaded(), 5000);
        }
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        if (!fillFirst)
            window->AddFiles(files);
        KX_WAIT_TRUE(window->CurrentLoaded(), 5000);
    }

    // The process dialog's answer: a new folder, or each picture's own folder.
    void answerProcess(ModalResponder& modal, const QString& folder)
    {
        // An empty folder leaves the new-path box cleared, so each picture is written next to its
        // source.
        modal.onDialog = [folder](QDialog* d, int) {
            auto* process = qobject_cast<TFrmExportPicAndVideo_ProcessDialog*>(d);
            if (!process)
                return false;
            process->ComboBox_NewFileExt->setCurrentIndex(0);  // ".JPG"
            process->CheckBox_UseNewPath->setChecked(!folder.isEmpty());
            if (!folder.isEmpty())
                process->ComboBox_NewFileSavePath->setEditText(folder);
            // Clicks the real OK button, so the button's own connection is used.
            process->findChild<QPushButton*>(QStringLiteral("Button_OK"))->click();
            return true;
        };
    }

    void run(ModalResponder& modal, const QString& folder)
    {
        answerProcess(modal, folder);
        // The spy is made before the click, so a run that finishes within the click is still
        // recorded. wait() only sees later signals, hence the isEmpty check first.
        QSignalSpy finished(window.get(), &TFrmExportPic::runFinished);
        kx::test::Child<QPushButton>(*window, "Button_StartOperate")->click();
        if (finished.isEmpty())
            ASSERT_TRUE(finished.wait(20000));
    }

    // One status text per list row, in list order.
    QStringList statuses() const
    {
        QStringList out;
        for (int i = 0; i < window->List().Count(); ++i)
            out << window->List().Status(i);
        return out;
    }

    QTemporaryDir dir;
    std::unique_ptr<kx::settings::TVxRegistryControl> store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    // The services take the store, engine and data module declared just above, so these members
    // must stay in this order.
    kx::common::TBatchToolServices services{*store, engine, dataModule};
    CExportPicSizeDefine sizes{*store};
    CExportPicAndVideoBase stamping{*store, ExportMode::Print};
    TFrmExportPicAndVideo_TextEffectSet effects{ExportMode::Print};
    std::unique_ptr<TFrmExportPic_PreProcess> pre;
    std::unique_ptr<TFrmExportPic> window;
};


// The video export window on 720 x 576 frames.
class VideoWindow {
public:
    // Video windows use the default video date format.
    VideoWindow() { stamping.ParseDateFormat(CExportPicAndVideoBase::kDefaultVideoDateFormat); }

    QString picture(const QString& name, int w, int h)
    {
        PictureRecipe recipe;
        recipe.width = w;
        recipe.height = h;
        return kx::test::WritePicture(dir.filePath(name), recipe);
    }

    void open(const QStringList& files)
    {
        // The video pre-process dialog takes no size list, and the window is given the frame
        // type's label as text.
        pre = std::make_unique<TFrmExportVideo_PreProcess>(stamping, effects, *store);
        window = std::make_unique<TFrmExportVideo>(services, stamping, *pre, effects, TExportVideoDefaultSet{},
                                                   QStringLiteral("720x576(PAL DVD)"));
        pre->ConfigureForWindow();
        window->resize(1000, 700);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        window->AddFiles(files);
        KX_WAIT_TRUE(window->CurrentLoaded(), 5000);
    }

    QTemporaryDir dir;
    std::unique_ptr<kx::settings::TVxRegistryControl> store = kx::test::MemoryStore();
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBatchToolServices services{*store, engine, dataModule};
    CExportPicAndVideoBase stamping{*store, ExportMode::Video};
    TFrmExportPicAndVideo_TextEffectSet effects{ExportMode::Video};
    std::unique_ptr<TFrmExportVideo_PreProcess> pre;
    std::unique_ptr<TFrmExportVideo> window;
};

// Drags the crop band on the window's preview from one preview-bitmap point to another with the
// left button, as the mouse does.
inline void DragOnPreview(TFrmExportPic& window, QPoint from, QPoint to)
{
    kx::imaging::ImageView* view = window.View();
    const auto send = [&](QEvent::Type type, QPoint bitmapPoint, Qt::MouseButtons buttons) {
        // The 0.5 offset aims at the centre of the bitmap pixel, so mapping to view coordinates
        // and back lands on that pixel and not its neighbour.
        const QPointF at = view->bitmapToView(QPointF(bitmapPoint) + QPointF(0.5, 0.5));
        QMouseEvent e(type, at, view->viewport()->mapToGlobal(at), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, from, Qt::LeftButton);
    // A move through the midpoint before the end, so the view sees a drag rather than a jump. The
    // release carries no pressed buttons.
    send(QEvent::MouseMove, (from + to) / 2, Qt::LeftButton);
    send(QEvent::MouseMove, to, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, to, Qt::NoButton);
    // The window settles the area once the view has finished its band (a queued call).
    QCoreApplication::sendPostedEvents(&window, QEvent::MetaCall);
}

} // namespace kx::test
