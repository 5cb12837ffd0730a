// The main window's menu items and tool-bar buttons open their tool windows modally through the
// tool-window bracket, with the selection or the basket, and the folder is listed again after.
#include "desktop/ui/FrmKaleidopixOption.h"
#include "BrowsingFixture.h"
#include "support/WaitFor.h"
#include "browse/ShellList.h"
#include "common/ui/BatchToolWindow.h"
#include "desktop/ui/FrmExecProgramSet.h"
#include "desktop/ui/FrmFileAssociation.h"
#include "desktop/ui/FrmSetWallPaper.h"
#include "exiftools/ui/FrmAutoRotateImage.h"
#include "exiftools/ui/FrmExportExifInfo.h"
#include "exiftools/ui/FrmInportExifInfo.h"
#include "exiftools/ui/FrmModifyDateTime.h"
#include "exiftools/ui/FrmModifyExif.h"
#include "exiftools/ui/FrmModifyImageOrientation.h"
#include "exiftools/ui/FrmRebuildThumb.h"
#include "exiftools/ui/FrmShiftDateTime.h"
#include "export/ui/FrmExportPic_PreProcess.h"
#include "export/ui/FrmExportVideo_PreProcess.h"
#include "export/ui/FrmRegExport_PreProcess.h"
#include "filetools/ui/FrmKaleidopixCopyFile.h"
#include "filetools/ui/FrmKaleidopixRenameFile.h"
#include "imagetools/ui/FrmKaleidopixConvertFile.h"
#include "imagetools/ui/FrmResizeImage.h"
#include "imagetools/ui/FrmRotateImage.h"
#include "workshop/ui/FrmGlowbench_Main.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QToolButton>

#include <functional>

namespace kx::browse::test {
namespace {

// What the first modal window showed while a command ran; it is closed with Cancel at once.
struct SeenTool {
    // The class name of the first modal dialog seen.
    QString className;     // the first modal window
    // Stays -1 unless the first dialog is a TBatchToolWindow.
    int listed = -1;       // the rows in its file list, for a batch tool
    QStringList allShown;  // every modal window, in order (a tool may ask something first)
    // Whether window.Busy() held while the first dialog was open.
    bool busy = false;
    // True when the first dialog's parent widget is the main window itself.
    bool ownedByMainWindow = false;
};

// Runs `command` (which blocks while the tool is open) and cancels every modal dialog that
// appears. The watcher is a zero-interval timer, so it runs inside the tool's own event loop.
SeenTool RunClosingTheTool(TFrmMain& window, const std::function<void()>& command)
{
    SeenTool seen;
    // Local to the call; the lambda captures `seen` and `window` by reference, so the timer is
    // stopped before they go out of scope.
    QTimer watcher;
    // A zero interval fires whenever the event loop is idle, and that includes the nested loop the
    // modal tool runs while `command` blocks.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        // The active modal widget may be null or not a QDialog; either case is skipped until a
        // later tick.
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        const QString name = QString::fromLatin1(dialog->metaObject()->className());
        // Only the first dialog fills the detail fields; later ones are only added to allShown.
        if (seen.allShown.isEmpty()) {
            seen.className = name;
            seen.busy = window.Busy();
            seen.ownedByMainWindow = dialog->parentWidget() == &window;
            if (auto* tool = qobject_cast<kx::common::TBatchToolWindow*>(dialog))
                seen.listed = tool->List().Count();
        }
        // A class seen on consecutive ticks is recorded once, so allShown lists each change of
        // window.
        if (seen.allShown.isEmpty() || seen.allShown.last() != name)
            seen.allShown << name;
        // Rejecting ends the dialog's modal loop, which lets the command go on, so it can return
        // or show the next window.
        dialog->reject();
    });
    watcher.start();
    command();
    watcher.stop();
    return seen;
}

// Pairs the object name of a button or action with the meta object of the window it is expected to
// open; they are matched through className().
struct CommandCase {
    const char* objectName;
    const QMetaObject* tool;
};

// Every command here runs on a selection; several names share a tool, as copy and move both open
// TFrmKaleidopixCopyFile.
const CommandCase kSelectionCommands[] = {
    {"SpeedButton_CopyFile", &kx::filetools::TFrmKaleidopixCopyFile::staticMetaObject},
    {"SpeedButton_MoveFile", &kx::filetools::TFrmKaleidopixCopyFile::staticMetaObject},
    {"MenuItem_Tool_CopyFile", &kx::filetools::TFrmKaleidopixCopyFile::staticMetaObject},
    {"MenuItem_Tool_MoveFile", &kx::filetools::TFrmKaleidopixCopyFile::staticMetaObject},
    {"PopupMenu_FileList_Copy", &kx::filetools::TFrmKaleidopixCopyFile::staticMetaObject},
    {"PopupMenu_FileList_Move", &kx::filetools::TFrmKaleidopixCopyFile::staticMetaObject},
    {"MenuItem_File_ExportExifInfo", &kx::exiftools::TFrmExportExifInfo::staticMetaObject},
    {"MenuItem_File_InportExifInfo", &kx::exiftools::TFrmInportExifInfo::staticMetaObject},
    {"MenuItem_File_RebuildThumb", &kx::exiftools::TFrmRebuildThumb::staticMetaObject},
    {"MenuItem_File_ModifyExifInfo", &kx::exiftools::TFrmModifyExif::staticMetaObject},
    {"MenuItem_File_ModifyDateTime", &kx::exiftools::TFrmModifyDateTime::staticMetaObject},
    {"MenuItem_File_ShiftDateTime", &kx::exiftools::TFrmShiftDateTime::staticMetaObject},
    {"MenuItem_File_ModifyImageOrientation", &kx::exiftools::TFrmModifyImageOrientation::staticMetaObject},
    {"MenuItem_Tool_AutoRotate", &kx::exiftools::TFrmAutoRotateImage::staticMetaObject},
    {"MenuItem_Tool_ResizeImage", &kx::imagetools::TFrmResizeImage::staticMetaObject},
    {"MenuItem_Tool_RotateImage", &kx::imagetools::TFrmRotateImage::staticMetaObject},
    {"MenuItem_Tool_ConvertImage", &kx::imagetools::TFrmKaleidopixConvertFile::staticMetaObject},
    // The exports first ask how the pictures are prepared; cancelling there ends the export.
    {"MenuItem_File_ExportPicture", &kx::exporter::ui::TFrmExportPic_PreProcess::staticMetaObject},
    {"MenuItem_File_VideoExport", &kx::exporter::ui::TFrmExportVideo_PreProcess::staticMetaObject},
    {"MenuItem_File_ZJZExport", &kx::exporter::ui::TFrmRegExport_PreProcess::staticMetaObject},
    {"MenuItem_Tool_Glowbench", &kx::workshop::TFrmGlowbench_Main::staticMetaObject},
    {"MenuItem_Tool_Options", &kx::desktop::TFrmKaleidopixOption::staticMetaObject},
    {"PopupMenu_FileList_Glowbench", &kx::workshop::TFrmGlowbench_Main::staticMetaObject},
    {"PopupMenu_Image_Glowbench", &kx::workshop::TFrmGlowbench_Main::staticMetaObject},
    {"MenuItem_Tool_FileAssociation", &kx::desktop::TFrmFileAssociation::staticMetaObject},
    {"SpeedButton_Exec", &kx::desktop::TFrmExecProgramSet::staticMetaObject},
};

// Clicks the tool-bar button or triggers the menu item of that name; false when the control is
// missing or disabled.
bool Give(TFrmMain& window, const QString& name)
{
    // Tool buttons are searched first, so when a button and an action share a name, the button is
    // used.
    if (auto* button = window.findChild<QToolButton*>(name)) {
        if (!button->isEnabled())
            return false;
        button->click();
        return true;
    }
    // A name that is neither a button nor an action ends up here with a null pointer and returns
    // false.
    auto* action = window.findChild<QAction*>(name);
    if (!action || !action->isEnabled())
        return false;
    action->trigger();
    return true;
}

TEST_F(Browsing, EveryToolCommandOpensItsWindowModallyWhileBusy)
{
    showOnFolder();
    b->ShellList()->clearSelection();
    // Rows 0 and 2 are selected, so each tool receives a selection of two entries that are not
    // next to each other.
    b->ShellList()->SetSelected(0, true);
    b->ShellList()->SetSelected(2, true);
    for (const CommandCase& c : kSelectionCommands) {
        const QString name = QString::fromLatin1(c.objectName);
        bool given = false;
        // `given` is set inside the command, so the control is used only while the watcher is
        // running.
        const SeenTool seen = RunClosingTheTool(*window, [&] { given = Give(*window, name); });
        // ASSERT ends the loop at the first missing control, since the checks after it would mean
        // nothing.
        ASSERT_TRUE(given) << c.objectName << " missing or disabled";
        // contains() rather than equality, because a command may show another window before or
        // after its tool.
        EXPECT_TRUE(seen.allShown.contains(QString::fromLatin1(c.tool->className())))
            << c.objectName << " showed " << seen.allShown.join(", ").toStdString();
        EXPECT_TRUE(seen.busy) << c.objectName;
        EXPECT_TRUE(seen.ownedByMainWindow) << c.objectName;
        // Busy must be cleared again once the tool has closed.
        EXPECT_FALSE(window->Busy()) << c.objectName;
    }
}

TEST_F(Browsing, TheWallpaperWindowOpensOnTheShownPicture)
{
    showOnFolder();
    // Row 1 becomes current, and the wait for the picture to load follows, because the wallpaper
    // window opens on the picture that is shown.
    b->ShellList()->selectionModel()->setCurrentIndex(b->ShellList()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    KX_WAIT_TRUE(display().Loaded(), 5000);
    for (const char* name : {"MenuItem_Tool_WallPaper", "PopupMenu_Image_WallPaper"}) {
        // An ASSERT inside the lambda ends only the lambda, but its failure is still recorded for
        // the test.
        const SeenTool seen = RunClosingTheTool(*window, [&] { ASSERT_TRUE(Give(*window, name)); });
        // Exactly one window, with no question shown before it.
        EXPECT_EQ(seen.allShown, QStringList{QString::fromLatin1(kx::desktop::TFrmSetWallPaper::staticMetaObject.className())})
            << name;
        EXPECT_TRUE(seen.busy) << name;
    }
}

TEST_F(Browsing, CopyingTheBasketHandsItsFilesOver)
{
    showOnFolder();
    TImageBasket& basket = *Objects().ImageBasket;
    basket.AskBeforeAdding = false;
    basket.Add(folder + "b.jpg");
    // Cleared again after Add, so that it can only be true at the end if the copy command handed
    // the basket's files over.
    basket.AskBeforeAdding = false;
    const SeenTool seen = RunClosingTheTool(*window, [&] { ASSERT_TRUE(Give(*window, "PopupMenu_Basket_CopyToFolder")); });
    EXPECT_EQ(seen.className, QString::fromLatin1(kx::filetools::TFrmKaleidopixCopyFile::staticMetaObject.className()));
    EXPECT_TRUE(basket.AskBeforeAdding) << "the basket's files went to the tool";
}

TEST_F(Browsing, RenamingSeveralEntriesOpensTheBatchRenameTool)
{
    showOnFolder();
    b->ShellList()->clearSelection();
    b->ShellList()->SetSelected(0, true);
    b->ShellList()->SetSelected(1, true);
    // Two entries are selected, so renaming opens the batch tool instead of editing a name in
    // place.
    const SeenTool seen = RunClosingTheTool(*window, [&] { ASSERT_TRUE(Give(*window, "SpeedButton_RenameFile")); });
    EXPECT_EQ(seen.className, QString::fromLatin1(kx::filetools::TFrmKaleidopixRenameFile::staticMetaObject.className()));
    EXPECT_FALSE(window->EditingLabel());
}

TEST_F(Browsing, WithNothingSelectedRenameOpensItsToolEmptyAsCopyAndResizeDo)
{
    showOnFolder();
    b->ShellList()->clearSelection();
    ASSERT_TRUE(b->ShellList()->SelectedIndexes().isEmpty());
    const CommandCase cases[] = {
        {"SpeedButton_RenameFile", &kx::filetools::TFrmKaleidopixRenameFile::staticMetaObject},
        {"MenuItem_Tool_RenameFile", &kx::filetools::TFrmKaleidopixRenameFile::staticMetaObject},
        {"SpeedButton_CopyFile", &kx::filetools::TFrmKaleidopixCopyFile::staticMetaObject},
        {"MenuItem_Tool_ResizeImage", &kx::imagetools::TFrmResizeImage::staticMetaObject},
    };
    for (const CommandCase& c : cases) {
        const SeenTool seen = RunClosingTheTool(*window, [&] { ASSERT_TRUE(Give(*window, c.objectName)); });
        EXPECT_EQ(seen.className, QString::fromLatin1(c.tool->className())) << c.objectName;
        // 0 also proves that the tool is a TBatchToolWindow, because otherwise `listed` would stay
        // -1.
        EXPECT_EQ(seen.listed, 0) << c.objectName;
    }
    // None of the four commands may have left an in-place name edit open.
    EXPECT_FALSE(window->EditingLabel());
}

TEST_F(Browsing, AFolderChangedWhileAToolWasOpenIsListedWhenItCloses)
{
    showOnFolder();
    b->ShellList()->selectionModel()->setCurrentIndex(b->ShellList()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    // A file the tool wrote: the folder monitor has not seen it yet when the tool closes.
    writeJpeg(folder + "d.jpg");
    const SeenTool seen = RunClosingTheTool(*window, [&] { ASSERT_TRUE(Give(*window, "MenuItem_Tool_ResizeImage")); });
    ASSERT_FALSE(seen.className.isEmpty());
    // 4 counts d.jpg together with the files the folder already held.
    KX_WAIT_EQ(b->ShellList()->Count(), 4, 5000);
    // The entry selected before the tool, b.jpg, is selected again after the new listing.
    EXPECT_EQ(b->ShellList()->Name(b->ShellList()->SelectedIndex()), "b.jpg");
}

} // namespace
} // namespace kx::browse::test
