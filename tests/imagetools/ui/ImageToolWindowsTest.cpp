// The resize, rotate/flip and convert windows used as a user would (offscreen): their controls
// and settings, their messages, and runs over copies of real camera pictures.
#include "settings/VxRegistryControl.h"
#include "common/batch/BatchFileList.h"
#include "common/batch/OverwritePolicy.h"
#include "common/ui/BatchFileListPanel.h"
#include "common/ui/ConfimOverwriteDlg.h"
#include "common/ui/BatchToolServices.h"
#include "common/ui/KLX_DataModule.h"
#include "common/ui/ProcessHintDialog.h"
#include "exif/ExifInfo.h"
#include "imagetools/ConvertFile.h"
#include "imagetools/ImageOutput.h"
#include "imagetools/ResizeImage.h"
#include "imagetools/RotateImage.h"
#include "imagetools/ui/FrmKaleidopixConvertFile.h"
#include "imagetools/ui/FrmKaleidopixConvertFile_Process.h"
#include "imagetools/ui/FrmResizeImage.h"
#include "imagetools/ui/FrmResizeImage_Process.h"
#include "imagetools/ui/FrmRotateImage.h"
#include "imagetools/ui/FrmRotateImage_Process.h"
#include "imagetools/ui/OutputFolderPart.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "platform/MemoryRegistryBackend.h"
#include "support/ModalResponder.h"
#include "support/TestImages.h"
#include "support/TestSupport.h"
#include "support/WaitFor.h"
#include "support/WindowRun.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <gtest/gtest.h>

using namespace kx::imagetools;

namespace {

// Records every message box that shows while an action runs; a question box gets the scripted
// button (No when none is scripted), any other box its only button.
struct BoxAnswerer : kx::test::ModalResponder {
    // Every question box gets `questionAnswer`. rejectOthers is off so that dialogs the test opens
    // itself, such as a process dialog, are left alone.
    explicit BoxAnswerer(QMessageBox::StandardButton questionAnswer = QMessageBox::No)
    {
        boxDefault = questionAnswer;
        rejectOthers = false;
    }
};

// Copies of two camera pictures and one whose data is damaged; empty when the corpus is absent.
QStringList corpusCopies(const QString& folder)
{
    // kx::test::corpusDir() locates the picture corpus. `folder` must end in a slash, since copy
    // names are appended to it directly.
    const QDir corpus(kx::test::corpusDir());
    QStringList copies;
    for (const char* name : {"canon_eos_1000d.jpg", "orient_landscape_6.jpg", "broken_fuzz_bad_marker.jpg"}) {
        const QString source = corpus.filePath(QLatin1String(name));
        // A missing picture makes the whole set unusable, and the caller skips the test on an
        // empty list.
        if (!QFileInfo::exists(source))
            return {};
        const QString copy = folder + QLatin1String(name);
        // The runs write beside and over these copies, never over the corpus itself.
        QFile::copy(source, copy);
        copies << copy;
    }
    return copies;
}

QSize sizeOf(const QString& path)
{
    // Returns an empty QSize when the file cannot be probed.
    const auto info = kx::imaging::probeFile(path);
    return info.ok() ? QSize(info.width, info.height) : QSize();
}

// Looks at a window's preview while its run goes on: at every progress step the window is shown,
// and at every overwrite question (answered Yes). The preview widgets must stay out of sight and
// the panel must show nothing new until the run is over.
class PreviewWatcher {
public:
    PreviewWatcher(QWidget* window, kx::common::TBatchFileListPanel* panel, kx::common::TBatchRun& run)
    {
        // Records whether the preview panel is visible at the moment of each look. The panel must
        // exist by that object name, or the lookup yields null.
        const auto look = [this, window] {
            visibleDuringRun << window->findChild<QWidget*>(QStringLiteral("Panel_Preview"))->isVisible();
        };
        // Counts previews shown while the run is still marked running. Row selections that arrive
        // after the run ends are not counted.
        QObject::connect(panel, &kx::common::TBatchFileListPanel::previewShown, [this, &run] {
            if (run.Running())
                ++shownDuringRun;
        });
        // Each progress step of the run takes one look.
        QObject::connect(&run, &kx::common::TBatchRun::progress, look);
        // Overwrite questions are answered Yes. Before the answer, the watcher looks at the
        // preview and counts the question.
        m_modal.overwriteDefault = kx::common::OverwriteAnswer::Yes;
        m_modal.rejectOthers = false;  // the process dialog is the test's
        m_modal.beforeAnswer = [this, look](int) {
            look();
            ++questions;
        };
    }
    // One entry per look, from both progress steps and questions.
    QList<bool> visibleDuringRun;
    int questions = 0;
    int shownDuringRun = 0;

private:
    // Answers modal boxes for as long as the watcher lives, so the watcher must stay in scope
    // until the run is over.
    kx::test::ModalResponder m_modal;
};

class WindowTest : public ::testing::Test {
protected:
    // Settings live in an in-memory registry backend, so each test starts from defaults and can
    // seed values before a window reads them.
    WindowTest()
        : store(std::make_unique<kx::platform::MemoryRegistryBackend>()),
          services{store, engine, dataModule, nullptr, &basket, QStringLiteral("/opt/kaleidopix/")}
    {
        // Both paths end in a slash, so file names are appended directly. Only src is created
        // here; out is left to the run or the test.
        src = tmp.path() + QStringLiteral("/src/");
        out = tmp.path() + QStringLiteral("/out/");
        QDir().mkpath(src);
    }
    // Looks a widget up by object name and returns null when no such child exists.
    template <class T> static T* child(QWidget* w, const char* name) { return w->findChild<T*>(QLatin1String(name)); }
    // A process dialog answered as soon as it shows: output into `folder`, then OK.
    template <class Dialog> static void answerProcess(Dialog* dialog, const QString& folder)
    {
        // Queued with zero delay on the dialog's own context, so the answer runs once the dialog's
        // event loop is going, and it is dropped if the dialog is gone first.
        QTimer::singleShot(0, dialog, [dialog, folder] {
            dialog->OutputPart()->UseNewPath()->setChecked(true);
            dialog->OutputPart()->SetFolderText(folder);
            // Presses OK through the dialog's own handler, which still checks the folder text.
            dialog->Button_OKClick();
        });
    }
    QString picture(const QString& name, int w, int h)
    {
        const QString path = src + name;
        // The extension in `name` chooses the file format.
        EXPECT_EQ(kx::imaging::encodeFile(path, kx::imaging::test::patternBitmap(w, h)), kx::imaging::ImageError::None);
        return path;
    }

    QTemporaryDir tmp;
    QString src, out;
    kx::settings::TVxRegistryControl store;
    kx::exif::CExifInfo engine;
    kx::common::TKLX_DataModule dataModule;
    kx::common::TBasketFiles basket;
    // `services` is built from the members above it. Members are initialized in declaration order,
    // so it must stay declared after them.
    kx::common::TBatchToolServices services;
};

// ---- Resize -------------------------------------------------------------------------------------

TEST_F(WindowTest, ResizeModeControlsFollowTheirSettings)
{
    // A fresh window reads its settings from the empty store, so the defaults apply.
    TFrmResizeImage window(services);
    window.show();
    auto* percent = child<QRadioButton>(&window, "RadioButton_Percent");
    auto* pixels = child<QRadioButton>(&window, "RadioButton_Pixel");
    auto* zoomOut = child<QCheckBox>(&window, "CheckBox_OnlyZoomOut");
    // In percent mode, only-zoom-out is greyed and shown unchecked.
    ASSERT_TRUE(percent->isChecked());  // default mode 0
    EXPECT_FALSE(zoomOut->isEnabled());
    EXPECT_FALSE(zoomOut->isChecked());
    // Switching to pixels stores mode 1 at once and brings back only-zoom-out's stored state,
    // which is true by default.
    pixels->click();
    EXPECT_EQ(store.ReadInteger(kResizeSection, QStringLiteral("ResizeMode"), -1), 1);
    EXPECT_TRUE(zoomOut->isChecked());  // its last state comes back
    // The click is stored immediately, so switching modes back and forth keeps it off.
    zoomOut->click();
    EXPECT_FALSE(store.ReadBool(kResizeSection, QStringLiteral("OnlyZoomOut"), true));
    percent->click();
    pixels->click();
    EXPECT_FALSE(zoomOut->isChecked());

    // KeepRatio index 0 enables only the width, 1 only the height, and 2 both.
    auto* keep = child<QComboBox>(&window, "ComboBox_KeepRatio");
    auto* width = child<QWidget>(&window, "SpinEdit_NewWidth");
    auto* height = child<QWidget>(&window, "SpinEdit_NewHeight");
    const struct {
        int index;
        bool width, height;
    } keepCases[] = {{0, true, false}, {1, false, true}, {2, true, true}};
    for (const auto& c : keepCases) {
        keep->setCurrentIndex(c.index);
        // setCurrentIndex does not emit activated, which Qt sends only for user choices, so the
        // test emits it to drive the window's handler, which also stores the index.
        emit keep->activated(c.index);
        EXPECT_EQ(width->isEnabled(), c.width) << c.index;
        EXPECT_EQ(height->isEnabled(), c.height) << c.index;
        EXPECT_EQ(store.ReadInteger(kResizeSection, QStringLiteral("KeepRatioType"), -1), c.index);
    }
}

TEST_F(WindowTest, ResizeStartChecksItsInputsFirst)
{
    TFrmResizeImage window(services);
    window.show();
    {
        BoxAnswerer boxes;
        // With an empty list, Start shows a single hint box and no run begins.
        kx::test::StartAndWaitForRun(window);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("提 示"));
        EXPECT_EQ(boxes.boxes[0].text, kx::common::kMsgListEmpty);
    }
    window.List().AddRow(picture(QStringLiteral("a.png"), 40, 30), false);
    // Between bounds of 2 and 1 are inverted, so the aspect check fails before any dialog.
    child<QRadioButton>(&window, "RadioButton_AspectBetween")->click();
    child<QDoubleSpinBox>(&window, "SpinEdit_AspectBetween1")->setValue(2);
    child<QDoubleSpinBox>(&window, "SpinEdit_AspectBetween2")->setValue(1);
    bool processShown = false;
    QObject::connect(&window, &TFrmResizeImage::processDialogShown, [&] { processShown = true; });
    BoxAnswerer boxes;
    // The bounds box comes up as an error, and the process dialog is never shown.
    kx::test::StartAndWaitForRun(window);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("错 误"));
    EXPECT_EQ(boxes.boxes[0].text, kMsgAspectBounds);
    EXPECT_FALSE(processShown);
}

TEST_F(WindowTest, ResizeProcessDialogRefusesAnEmptyFolderAndStaysOpen)
{
    TFrmResizeImage_Process dialog(TResizeProcessValues{}, services);
    dialog.show();
    // A folder of spaces only counts as empty.
    dialog.OutputPart()->UseNewPath()->setChecked(true);
    dialog.OutputPart()->SetFolderText(QStringLiteral("   "));
    BoxAnswerer boxes;
    // OK is refused with one box carrying kMsgEmptyFolder. The dialog's result stays 0 and the
    // dialog stays open.
    dialog.Button_OKClick();
    EXPECT_EQ(boxes.texts(), QStringList{kMsgEmptyFolder});
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_TRUE(dialog.isVisible());
    // The quality bar only means something for a JPEG output.
    auto* ext = child<QComboBox>(&dialog, "ComboBox_NewFileExt");
    auto* quality = child<QWidget>(&dialog, "ScrollBar_JPEGQuality");
    // Index 0 is ".BMP" and index 4 a JPEG extension. The quality bar follows that choice.
    ext->setCurrentIndex(0);
    EXPECT_FALSE(quality->isEnabled());
    ext->setCurrentIndex(4);
    EXPECT_TRUE(quality->isEnabled());
}

TEST_F(WindowTest, ResizeRunOverCameraPicturesFillsTheResults)
{
    const QStringList files = corpusCopies(src);
    // Skipped rather than failed when the camera pictures are not available.
    if (files.isEmpty())
        GTEST_SKIP() << "corpus absent";
    // Seeded before the window exists, because the window reads its settings when it is built.
    store.WriteInteger(kResizeSection, QStringLiteral("ResizeMode"), int(ResizeMode::Pixels));
    store.WriteInteger(kResizeSection, QStringLiteral("AspectMode"), int(AspectMode::Any));
    store.WriteInteger(kResizeSection, QStringLiteral("NewWidth"), 320);
    TFrmResizeImage window(services);
    window.List().AddRows(files, false);
    window.show();
    QObject::connect(&window, &TFrmResizeImage::processDialogShown,
                     [this](TFrmResizeImage_Process* d) { answerProcess(d, out); });
    BoxAnswerer boxes;
    kx::test::StartAndWaitForRun(window);
    // Waits up to 5 s for the third, damaged file to show its failure, since statuses can arrive
    // after the start call returns.
    KX_WAIT_EQ(window.List().Status(2), kResultReadFailed, 5000);
    EXPECT_EQ(window.List().Status(0), QStringLiteral("v"));
    EXPECT_EQ(window.List().Status(1), QStringLiteral("v"));
    // One failed file gives one summary box, kSomeOperationsFailed.
    EXPECT_EQ(boxes.texts(), QStringList{kx::common::kSomeOperationsFailed});
    EXPECT_EQ(sizeOf(out + QStringLiteral("Resize_canon_eos_1000d_320.JPG")).width(), 320);
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("Resize_orient_landscape_6_320.JPG")));
    // The output folder chosen in the process dialog is remembered under FileSavePath01.
    EXPECT_EQ(store.ReadString(kResizeSection, QStringLiteral("FileSavePath01")), out);
}

TEST_F(WindowTest, ResizeRunHidesThePreviewAndShowsTheReplacedFileAfterwards)
{
    // The run writes over the selected file itself: same folder, same name, same extension.
    const QString a = src + QStringLiteral("a.BMP");
    // With index 0 (".BMP") and neither prefix nor width, a.BMP's output name is a.BMP itself.
    ASSERT_EQ(kx::imaging::encodeFile(a, kx::imaging::test::patternBitmap(40, 30)), kx::imaging::ImageError::None);
    const QString b = picture(QStringLiteral("b.png"), 60, 30);
    store.WriteInteger(kResizeSection, QStringLiteral("AspectMode"), int(AspectMode::Any));
    store.WriteInteger(kResizeSection, QStringLiteral("NewExtIndex"), 0);  // ".BMP"
    // b.png, by contrast, gets the new name b.BMP and is written without a question, so exactly
    // one question comes up.
    store.WriteBool(kResizeSection, QStringLiteral("PreResizeStrFlag"), false);
    store.WriteBool(kResizeSection, QStringLiteral("AppendWidthStrFlag"), false);
    TFrmResizeImage window(services);
    window.List().AddRows({a, b}, false);
    window.show();
    auto* sizePanel = child<QLabel>(&window, "Panel_ImageSize");
    window.Panel()->SelectRow(0);
    // Waits for the preview of row 0 to load: 40x30 shown with its ratio.
    KX_WAIT_EQ(sizePanel->text(), QStringLiteral("40x30(1.333)"), 3000);
    QObject::connect(&window, &TFrmResizeImage::processDialogShown,
                     [this](TFrmResizeImage_Process* d) { answerProcess(d, src); });

    // Built before the run starts, so its connections see every progress step and question.
    PreviewWatcher watcher(&window, window.Panel(), window.BatchRun());
    kx::test::StartAndWaitForRun(window);
    KX_WAIT_EQ(window.List().Status(1), QStringLiteral("v"), 5000);
    EXPECT_EQ(window.List().Status(0), QStringLiteral("v"));
    EXPECT_EQ(watcher.questions, 1);
    ASSERT_FALSE(watcher.visibleDuringRun.isEmpty());
    // The preview panel was hidden at every look, and the panel showed no preview while the run
    // went on.
    EXPECT_FALSE(watcher.visibleDuringRun.contains(true));
    EXPECT_EQ(watcher.shownDuringRun, 0);
    // Back after the run, read from the file as the run left it.
    EXPECT_TRUE(child<QWidget>(&window, "Panel_Preview")->isVisible());
    // After the run, the preview is read again from the replaced file: the default percent rule
    // halves 40x30 to 20x15.
    KX_WAIT_EQ(sizePanel->text(), QStringLiteral("20x15(1.333)"), 5000);
}

// ---- A run and the window around it --------------------------------------------------------------

// What the user does while the third file of six is in hand (its overwrite question is the moment:
// the run waits there, so the test knows which file is in hand).
enum class DuringRun { CancelButton, Escape, CloseWindow, SecondStartClick };

// `stops` tells whether the action ends the run after the file in hand, or whether the run goes on
// to the end.
struct DuringRunCase {
    DuringRun action;
    const char* name;
    bool stops;
};

// One run test for each user action, named by the `name` field.
class ResizeRunTest : public WindowTest, public ::testing::WithParamInterface<DuringRunCase> {};

TEST_P(ResizeRunTest, StopsAfterTheFileInHandAndShowsWhatWasDone)
{
    constexpr int kFiles = 6;
    // Questions are counted from 1, so the action happens while the third file waits for its
    // answer.
    constexpr int kActAtQuestion = 3;
    // Every file is written over itself, so each one asks before it is replaced.
    store.WriteInteger(kResizeSection, QStringLiteral("AspectMode"), int(AspectMode::Any));
    store.WriteInteger(kResizeSection, QStringLiteral("NewExtIndex"), 0);  // ".BMP"
    store.WriteBool(kResizeSection, QStringLiteral("PreResizeStrFlag"), false);
    store.WriteBool(kResizeSection, QStringLiteral("AppendWidthStrFlag"), false);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        // Each BMP is its own output name, so every file asks before it is replaced.
        const QString f = src + QStringLiteral("p%1.BMP").arg(i);
        ASSERT_EQ(kx::imaging::encodeFile(f, kx::imaging::test::patternBitmap(40, 30)), kx::imaging::ImageError::None);
        files << f;
    }
    TFrmResizeImage window(services);
    window.List().AddRows(files, false);
    window.show();
    // Counts process dialogs, to prove a second Start during the run opens none.
    int processDialogs = 0;
    QObject::connect(&window, &TFrmResizeImage::processDialogShown, [&](TFrmResizeImage_Process* d) {
        ++processDialogs;
        answerProcess(d, src);
    });

    const DuringRunCase c = GetParam();
    bool questionOnWindowThread = true;
    kx::test::ModalResponder modal;
    modal.overwriteDefault = kx::common::OverwriteAnswer::Yes;
    modal.rejectOthers = false;  // the process dialog is answered above
    // Records whether every question ran on the application's main thread.
    modal.beforeAnswer = [&](int question) {
        questionOnWindowThread = questionOnWindowThread && QThread::currentThread() == qApp->thread();
        if (question != kActAtQuestion)
            return;
        // The run is still marked running when the action is taken.
        EXPECT_TRUE(window.Running());
        switch (c.action) {
        case DuringRun::CancelButton:
            window.BatchRun().Busy()->findChild<QPushButton*>(QStringLiteral("Button_Cancel"))->click();
            break;
        case DuringRun::Escape:
            QTest::keyClick(&window, Qt::Key_Escape);
            break;
        case DuringRun::CloseWindow:
            window.close();
            break;
        // Start is already disabled. Clicking it does nothing, and calling the handler directly
        // must not begin a second run either.
        case DuringRun::SecondStartClick:
            EXPECT_FALSE(child<QPushButton>(&window, "Button_StartOperate")->isEnabled());
            child<QPushButton>(&window, "Button_StartOperate")->click();
            window.Button_StartOperateClick();
            break;
        }
    };

    // A real click on Start. The run begins at once and disables the button.
    child<QPushButton>(&window, "Button_StartOperate")->click();
    EXPECT_TRUE(window.Running());
    EXPECT_FALSE(child<QPushButton>(&window, "Button_StartOperate")->isEnabled()) << "start is off during a run";
    // Blocks until the window reports that the run has ended.
    kx::test::WaitForRunEnd(window);

    // The action comes before that question's Yes, yet the third file is still written; only later
    // files are left. So a stopped run covers 3 files and a full one all 6.
    const int done = c.stops ? kActAtQuestion : kFiles;
    EXPECT_EQ(modal.questions.size(), done);
    EXPECT_TRUE(questionOnWindowThread);
    EXPECT_EQ(processDialogs, 1) << "no second run";
    for (int i = 0; i < kFiles; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(window.List().Status(i), i < done ? QStringLiteral("v") : QString());
        // Done files were replaced with 20x15, while unreached ones keep 40x30 and an empty
        // status.
        EXPECT_EQ(sizeOf(files[i]), i < done ? QSize(20, 15) : QSize(40, 30));
    }
    // The summary of a stopped run: the files never reached count as not done.
    EXPECT_EQ(modal.texts(), c.stops ? QStringList{kx::common::kSomeOperationsFailed} : QStringList{});
    // Even the close action leaves the window open with its results.
    EXPECT_TRUE(window.isVisible()) << "the window stays with the results";
    // Afterwards Start is enabled again and the busy dialog is hidden.
    EXPECT_TRUE(child<QPushButton>(&window, "Button_StartOperate")->isEnabled());
    EXPECT_FALSE(window.BatchRun().Busy()->isVisible());
}

// Counts the times a widget is put on screen.
class ShowCounter : public QObject {
public:
    // The counter watches the widget through an event filter.
    explicit ShowCounter(QWidget* watched) { watched->installEventFilter(this); }
    int shows = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // Only Show events are counted. Returning false lets every event through unchanged.
        if (event->type() == QEvent::Show)
            ++shows;
        return false;
    }
};

// Between two overwrite questions the busy dialog is not put up and taken down again: a window
// manager that has not mapped it yet when it is taken down maps it anyway, and it stays on screen
// empty. It comes back once the run goes on without a question.
TEST_F(WindowTest, BusyDialogStaysAwayBetweenQuestionsAndComesBackAfter)
{
    constexpr int kFiles = 5;
    // The same setup as the run tests: every BMP is replaced in place, so each file asks until Yes
    // to all is given.
    store.WriteInteger(kResizeSection, QStringLiteral("AspectMode"), int(AspectMode::Any));
    store.WriteInteger(kResizeSection, QStringLiteral("NewExtIndex"), 0);  // ".BMP"
    store.WriteBool(kResizeSection, QStringLiteral("PreResizeStrFlag"), false);
    store.WriteBool(kResizeSection, QStringLiteral("AppendWidthStrFlag"), false);
    QStringList files;
    for (int i = 0; i < kFiles; ++i) {
        const QString f = src + QStringLiteral("p%1.BMP").arg(i);
        ASSERT_EQ(kx::imaging::encodeFile(f, kx::imaging::test::patternBitmap(40, 30)), kx::imaging::ImageError::None);
        files << f;
    }
    TFrmResizeImage window(services);
    window.List().AddRows(files, false);
    window.show();
    QObject::connect(&window, &TFrmResizeImage::processDialogShown,
                     [this](TFrmResizeImage_Process* d) { answerProcess(d, src); });
    // Time moves only when the test says so, and after the last question with every look.
    qint64 now = 0;
    bool ticking = false;
    kx::common::ProcessHintDialog* busy = window.BatchRun().Busy();
    // The busy dialog's clock is driven by the test: it stands still except for the 2 s added at
    // each question, and from the third question on every read also advances it 1 s.
    busy->setClock([&] { return ticking ? now += 1000 : now; });
    // Counts every time the busy dialog is shown, not just whether it is visible at the end.
    ShowCounter counter(busy);

    kx::test::ModalResponder modal;
    modal.rejectOthers = false;  // the process dialog is answered above
    // 否 twice, then 全是: files 3 to 5 run without a question.
    modal.overwrite = {kx::common::OverwriteAnswer::No, kx::common::OverwriteAnswer::No,
                       kx::common::OverwriteAnswer::YesToAll};
    std::vector<int> showsAtQuestion;
    std::vector<bool> visibleAtQuestion;
    // Records the show count and visibility at each question before answering, so a show and hide
    // between questions would be caught.
    modal.beforeAnswer = [&](int question) {
        showsAtQuestion.push_back(counter.shows);
        visibleAtQuestion.push_back(busy->isVisible());
        now += 2000;  // the user reads the question for a while
        if (question == 3)
            ticking = true;
    };
    kx::test::StartAndWaitForRun(window);
    ASSERT_EQ(modal.questions.size(), 3);
    // The dialog was never shown through the three questions, even though 2 s passed at each one.
    EXPECT_EQ(showsAtQuestion, (std::vector<int>{0, 0, 0})) << "never put up between the questions";
    EXPECT_EQ(visibleAtQuestion, (std::vector<bool>{false, false, false}));
    // Once time moves on every read, the remaining files bring the dialog up at least once, and it
    // is hidden again at the end.
    EXPECT_GE(counter.shows, 1) << "back for the files after the last question";
    EXPECT_FALSE(busy->isVisible());
    for (int i = 0; i < kFiles; ++i)
        EXPECT_EQ(window.List().Status(i), QStringLiteral("v")) << i;
    // Two No answers left the two originals and added two numbered files, and Yes to all replaced
    // the other three in place: 5 + 2 = 7 BMPs.
    EXPECT_EQ(QDir(src).entryList({QStringLiteral("*.BMP")}).size(), kFiles + 2) << "each 否 wrote a file of its own";
}

// The parameter's `name` becomes the test name, so each action reports on its own line.
INSTANTIATE_TEST_SUITE_P(ResizeWindow, ResizeRunTest,
                         ::testing::Values(DuringRunCase{DuringRun::CancelButton, "CancelButton", true},
                                           DuringRunCase{DuringRun::Escape, "Escape", true},
                                           DuringRunCase{DuringRun::CloseWindow, "CloseWindow", true},
                                           DuringRunCase{DuringRun::SecondStartClick, "SecondStartClick", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- Rotate -------------------------------------------------------------------------------------

TEST_F(WindowTest, RotatePerFileButtonsNeedASelectionAndMarkTheRow)
{
    TFrmRotateImage window(services);
    window.List().AddRows({picture(QStringLiteral("a.png"), 40, 30), picture(QStringLiteral("b.png"), 40, 30)}, false);
    window.show();
    // The global row starts on the counter-clockwise quarter turn, stored as code 1.
    EXPECT_TRUE(window.GlobalButton(RotateCode::CounterClockwise90)->isChecked());  // default code 1
    {
        BoxAnswerer boxes;
        // With no row selected, a file button shows one error box and stays released.
        window.FileButton(RotateCode::MirrorLeftRight)->click();
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("错误"));
        EXPECT_EQ(boxes.boxes[0].text, QStringLiteral("请先选定文件!"));
        EXPECT_FALSE(window.FileButton(RotateCode::MirrorLeftRight)->isChecked());
    }
    window.Panel()->SelectRow(1);
    // The selected row has no code of its own, so the preview uses the global code's orientation,
    // 8.
    KX_WAIT_EQ(window.PreviewOrientationShown(), 8, 3000);  // the global code's view
    // Pressing a file button gives the row its own code, puts a "*" in column 0 and switches the
    // preview to orientation 2.
    window.FileButton(RotateCode::MirrorLeftRight)->click();
    EXPECT_EQ(window.RowCode(1), RotateCode::MirrorLeftRight);
    EXPECT_EQ(window.List().ToolText(1, 0), QStringLiteral("*"));
    EXPECT_EQ(window.PreviewOrientationShown(), 2);
    // The global row keeps exactly one button pressed.
    window.GlobalButton(RotateCode::Half)->click();
    window.GlobalButton(RotateCode::Half)->click();
    EXPECT_TRUE(window.GlobalButton(RotateCode::Half)->isChecked());
    EXPECT_FALSE(window.GlobalButton(RotateCode::CounterClockwise90)->isChecked());
    // Row 0 has no code of its own: the preview follows the global half turn (3), and the file
    // button is released.
    window.Panel()->SelectRow(0);
    KX_WAIT_EQ(window.PreviewOrientationShown(), 3, 3000);
    EXPECT_FALSE(window.FileButton(RotateCode::MirrorLeftRight)->isChecked());
    window.Panel()->SelectRow(1);
    // Going back to row 1 presses its button again from the stored code.
    KX_WAIT_TRUE(window.FileButton(RotateCode::MirrorLeftRight)->isChecked(), 3000);
    // Releasing the button clears the row's code back to NoCode and removes the mark.
    window.FileButton(RotateCode::MirrorLeftRight)->click();  // released: the mark goes
    EXPECT_EQ(window.RowCode(1), RotateCode::NoCode);
    EXPECT_TRUE(window.List().ToolText(1, 0).isEmpty());
}

// A mouse click on a row, as the user makes it (press and release on the row's cells).
void clickRow(kx::common::TBatchFileListPanel* panel, int row)
{
    QTreeView* view = panel->View();
    // Clicks the centre of the row's name cell, the way a user's press and release would land.
    const QRect cell = view->visualRect(view->model()->index(row, kx::common::TBatchFileList::ColumnName));
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cell.center());
}

TEST_F(WindowTest, RotateMouseClickShowsTheClickedRowInThePreviewAndTheFileButtons)
{
    // A wide and a tall picture: the preview's shape tells which one it shows.
    const QString wide = picture(QStringLiteral("wide.png"), 60, 30);
    const QString tall = picture(QStringLiteral("tall.png"), 30, 60);
    TFrmRotateImage window(services);
    window.List().AddRows({wide, tall}, false);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // A half turn keeps the shape, so a wide preview still means the wide file.
    window.GlobalButton(RotateCode::Half)->click();  // a turn that keeps the shape
    // -2 is a start value that no signal sends: -1 stands for no row, and 0 and up are rows.
    int lastShown = -2;
    QObject::connect(window.Panel(), &kx::common::TBatchFileListPanel::previewShown, [&](int row) { lastShown = row; });
    const auto previewIsWide = [&] {
        const QPixmap shown = window.Panel()->PreviewImage()->pixmap();
        return shown.width() > shown.height();
    };

    clickRow(window.Panel(), 0);
    KX_WAIT_EQ(lastShown, 0, 3000);
    EXPECT_TRUE(previewIsWide());
    EXPECT_EQ(window.PreviewOrientationShown(), 3);

    clickRow(window.Panel(), 1);
    KX_WAIT_EQ(lastShown, 1, 3000);
    EXPECT_FALSE(previewIsWide());
    // The file button acts on the clicked row only. Row 0 keeps NoCode.
    window.FileButton(RotateCode::MirrorLeftRight)->click();
    EXPECT_EQ(window.RowCode(1), RotateCode::MirrorLeftRight);
    EXPECT_EQ(window.RowCode(0), RotateCode::NoCode);
    EXPECT_EQ(window.PreviewOrientationShown(), 2);

    // Back and forth by mouse: the file buttons follow the row clicked, not the one before it.
    clickRow(window.Panel(), 0);
    KX_WAIT_EQ(lastShown, 0, 3000);
    EXPECT_TRUE(previewIsWide());
    // Back on row 0, the file button is released and the preview uses the global code again.
    EXPECT_FALSE(window.FileButton(RotateCode::MirrorLeftRight)->isChecked());
    EXPECT_EQ(window.PreviewOrientationShown(), 3);
    clickRow(window.Panel(), 1);
    KX_WAIT_EQ(lastShown, 1, 3000);
    // Returning to row 1 by mouse restores its own code in the button and the preview.
    EXPECT_TRUE(window.FileButton(RotateCode::MirrorLeftRight)->isChecked());
    EXPECT_EQ(window.PreviewOrientationShown(), 2);
    // Released on the row the user sees, so that row loses its own code and its mark.
    window.FileButton(RotateCode::MirrorLeftRight)->click();
    EXPECT_EQ(window.RowCode(1), RotateCode::NoCode);
    EXPECT_TRUE(window.List().ToolText(1, 0).isEmpty());

    // A click below the rows selects nothing: no preview, no file button pressed.
    QTreeView* view = window.Panel()->View();
    // Clicks 5 px above the bottom of the viewport, below the two rows, which clears the selection
    // and sends -1.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, QPoint(5, view->viewport()->height() - 5));
    KX_WAIT_EQ(lastShown, -1, 3000);
    // With nothing selected, no file button stays pressed.
    for (RotateCode code : {RotateCode::CounterClockwise90, RotateCode::MirrorLeftRight})
        EXPECT_FALSE(window.FileButton(code)->isChecked());
}

TEST_F(WindowTest, RotateButtonsOfBothRowsNameTheirOwnOperation)
{
    TFrmRotateImage window(services);
    const struct {
        RotateCode code;
        const char* hint;
    } cases[] = {
        {RotateCode::CounterClockwise90, "逆时针旋转90度"}, {RotateCode::Half, "逆时针旋转180度"},
        {RotateCode::Clockwise90, "顺时针旋转90度"},        {RotateCode::MirrorLeftRight, "水平翻转"},
        {RotateCode::MirrorTopBottom, "竖直翻转"},
    };
    // Each global button and its per-file twin must carry the same tooltip, matched by the hint in
    // the table.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.hint);
        EXPECT_EQ(window.GlobalButton(c.code)->toolTip(), QString::fromUtf8(c.hint));
        EXPECT_EQ(window.FileButton(c.code)->toolTip(), QString::fromUtf8(c.hint));
    }
}

TEST_F(WindowTest, RotateRunKeepsTheOwnCodesAndTheirMarksForTheNextRun)
{
    // BMP output, so the sizes can be probed and the codes read from the turned shapes.
    store.WriteInteger(kRotateSection, QStringLiteral("NewExtIndex"), 0);  // ".BMP"
    TFrmRotateImage window(services);
    window.List().AddRows({picture(QStringLiteral("a.png"), 40, 30), picture(QStringLiteral("b.png"), 40, 30)}, false);
    window.show();
    window.Panel()->SelectRow(1);
    window.FileButton(RotateCode::MirrorTopBottom)->click();
    QObject::connect(&window, &TFrmRotateImage::processDialogShown,
                     [this](TFrmRotateImage_Process* d) { answerProcess(d, out); });
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The second run finds the first run's files and gets Yes to replace them.
        BoxAnswerer boxes;  // the second run asks before replacing the first run's files
        boxes.overwriteDefault = kx::common::OverwriteAnswer::Yes;
        kx::test::StartAndWaitForRun(window);
        EXPECT_EQ(window.List().Status(0), QStringLiteral("v"));
        EXPECT_EQ(window.List().Status(1), QStringLiteral("v"));
        // The mark and the code agree: the file that turns by its own code shows it.
        EXPECT_EQ(window.RowCode(1), RotateCode::MirrorTopBottom);
        EXPECT_EQ(window.List().ToolText(1, 0), QStringLiteral("*"));
        EXPECT_EQ(window.RowCode(0), RotateCode::NoCode);
        EXPECT_TRUE(window.List().ToolText(0, 0).isEmpty());
        // a follows the global quarter turn to 30x40, while b's top-bottom mirror keeps 40x30, in
        // both runs.
        EXPECT_EQ(sizeOf(out + QStringLiteral("Rotate_a.BMP")), QSize(30, 40));
        EXPECT_EQ(sizeOf(out + QStringLiteral("Rotate_b.BMP")), QSize(40, 30));
    }
}

// The folder box and its "..." chooser follow "use new path" in every image tool's start dialog,
// from the moment it opens.
TEST_F(WindowTest, OutputFolderChooserIsOffWhileNoNewFolderIsUsed)
{
    TRotateProcessValues rotate;
    rotate.useNewPath = false;
    TResizeProcessValues resize;
    resize.useNewPath = false;
    TConvertProcessValues convert;
    convert.useNewPath = false;
    std::vector<std::unique_ptr<QDialog>> dialogs;
    // Four start dialogs, all opened with useNewPath off: rotate, resize, and convert for each
    // target.
    dialogs.push_back(std::make_unique<TFrmRotateImage_Process>(rotate, services));
    dialogs.push_back(std::make_unique<TFrmResizeImage_Process>(resize, services));
    dialogs.push_back(std::make_unique<TFrmKaleidopixConvertFile_Process>(ConvertTarget::Jpeg, convert, QString(), services));
    dialogs.push_back(std::make_unique<TFrmKaleidopixConvertFile_Process>(ConvertTarget::Bmp, convert, QString(), services));
    for (const auto& dialog : dialogs) {
        SCOPED_TRACE(dialog->objectName().toStdString());
        dialog->show();
        // All three widgets must exist under these names, or the test stops for that dialog.
        auto* use = child<QCheckBox>(dialog.get(), "CheckBox_UseNewPath");
        auto* chooser = child<QPushButton>(dialog.get(), "Button_SelectPath");
        auto* folder = child<QComboBox>(dialog.get(), "ComboBox_NewFileSavePath");
        ASSERT_TRUE(use && chooser && folder);
        EXPECT_FALSE(use->isChecked());
        // The chooser and the folder box are already disabled the moment the dialog opens.
        EXPECT_FALSE(chooser->isEnabled());
        EXPECT_FALSE(folder->isEnabled());
        // Clicks 8 px in from the left of the check box, near its indicator, the way a user would
        // toggle it.
        QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(8, use->height() / 2));
        EXPECT_TRUE(use->isChecked());
        EXPECT_TRUE(chooser->isEnabled());
        EXPECT_TRUE(folder->isEnabled());
        QTest::mouseClick(use, Qt::LeftButton, {}, QPoint(8, use->height() / 2));
        EXPECT_FALSE(chooser->isEnabled());
        EXPECT_FALSE(folder->isEnabled());
        // Each dialog is hidden before the next one is tested.
        dialog->hide();
    }
}

TEST_F(WindowTest, RotateProcessCouplesTheOrientationToTheThumbnail)
{
    TFrmRotateImage_Process dialog(TRotateProcessValues{}, services);
    auto* thumb = child<QCheckBox>(&dialog, "CheckBox_UpdateThumbImage");
    auto* orient = child<QCheckBox>(&dialog, "CheckBox_UpdateOrient");
    // Orientation is turned off first, then the thumbnail, so the orientation box is greyed while
    // its own stored state is false.
    orient->setChecked(false);
    thumb->setChecked(false);
    EXPECT_FALSE(orient->isEnabled());
    thumb->setChecked(true);
    EXPECT_TRUE(orient->isEnabled());
    // Re-enabled, the orientation box comes back with the state it had, not checked by default.
    EXPECT_FALSE(orient->isChecked());  // its last setting comes back
    auto* lossless = child<QCheckBox>(&dialog, "CheckBox_Lossless");
    // Index 0 is a BMP output, for which lossless turning is disabled.
    child<QComboBox>(&dialog, "ComboBox_NewFileExt")->setCurrentIndex(0);
    EXPECT_FALSE(lossless->isEnabled());
}

TEST_F(WindowTest, RotateRunOverCameraPicturesWithAPerFileCode)
{
    const QStringList files = corpusCopies(src);
    if (files.isEmpty())
        GTEST_SKIP() << "corpus absent";
    TFrmRotateImage window(services);
    window.List().AddRows(files, false);
    window.show();
    window.Panel()->SelectRow(1);
    // Row 1 gets a top-bottom mirror of its own, while the other rows follow the global code.
    window.FileButton(RotateCode::MirrorTopBottom)->click();
    QObject::connect(&window, &TFrmRotateImage::processDialogShown,
                     [this](TFrmRotateImage_Process* d) { answerProcess(d, out); });
    BoxAnswerer boxes;
    kx::test::StartAndWaitForRun(window);
    // The damaged picture's failure may arrive late, so the test waits up to 10 s.
    KX_WAIT_EQ(window.List().Status(2), kResultReadFailed, 10000);
    EXPECT_EQ(window.List().Status(0), QStringLiteral("v"));
    EXPECT_EQ(window.List().Status(1), QStringLiteral("v"));
    EXPECT_EQ(boxes.texts(), QStringList{kx::common::kSomeOperationsFailed});
    const QSize canon = sizeOf(files[0]);
    // The global quarter turn swaps the camera picture's sides, while the mirror keeps the other
    // picture's size.
    EXPECT_EQ(sizeOf(out + QStringLiteral("Rotate_canon_eos_1000d.JPG")), canon.transposed());
    EXPECT_EQ(sizeOf(out + QStringLiteral("Rotate_orient_landscape_6.JPG")), sizeOf(files[1]));
    // The mirrored picture is written with orientation 1. The path is passed in the file system's
    // encoding.
    EXPECT_EQ(engine.GetOrientation(QFile::encodeName(out + QStringLiteral("Rotate_orient_landscape_6.JPG")).toStdString()), 1);
    // The global code in use, 1, is stored for the next opening.
    EXPECT_EQ(store.ReadInteger(kRotateSection, QStringLiteral("RotateOrientation"), 0), 1);
}

TEST_F(WindowTest, RotateRunHidesThePreviewAndRestoresItAsTheBoxSays)
{
    store.WriteInteger(kRotateSection, QStringLiteral("NewExtIndex"), 0);  // ".BMP"
    const struct {
        bool previewBox;
    } cases[] = {{true}, {false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previewBox);
        // Each case stores the Preview box state before a fresh window reads it.
        store.WriteBool(kRotateSection, QStringLiteral("Preview"), c.previewBox);
        TFrmRotateImage window(services);
        window.List().AddRows({picture(QStringLiteral("a.png"), 40, 30), picture(QStringLiteral("b.png"), 40, 30)}, false);
        window.show();
        window.Panel()->SelectRow(1);
        window.GlobalButton(RotateCode::Half)->click();
        // When the preview is on, the test first waits until it shows the half turn (orientation
        // 3).
        if (c.previewBox)
            KX_WAIT_EQ(window.PreviewOrientationShown(), 3, 3000);
        QObject::connect(&window, &TFrmRotateImage::processDialogShown,
                         [this](TFrmRotateImage_Process* d) { answerProcess(d, out); });
        // Clearing `out` means no run finds earlier outputs, so no overwrite question comes up.
        QDir(out).removeRecursively();

        PreviewWatcher watcher(&window, window.Panel(), window.BatchRun());
        kx::test::StartAndWaitForRun(window);
        KX_WAIT_EQ(window.List().Status(1), QStringLiteral("v"), 5000);
        ASSERT_FALSE(watcher.visibleDuringRun.isEmpty());
        EXPECT_FALSE(watcher.visibleDuringRun.contains(true));
        EXPECT_EQ(watcher.shownDuringRun, 0);
        // After the run, the preview comes back only if the box says so, and the stored setting is
        // unchanged.
        EXPECT_EQ(child<QWidget>(&window, "Panel_Preview")->isVisible(), c.previewBox);
        EXPECT_EQ(store.ReadBool(kRotateSection, QStringLiteral("Preview"), !c.previewBox), c.previewBox);
        if (c.previewBox) {
            // The restored thumbnail is shown turned the way the selected entry would be.
            EXPECT_EQ(window.PreviewOrientationShown(), 3);
            // The restored image's top-left pixel must differ from plain grey (128, 128, 128).
            EXPECT_NE(window.Panel()->PreviewImage()->pixmap().toImage().pixel(0, 0), qRgb(128, 128, 128));
        }
    }
}

// ---- Convert ------------------------------------------------------------------------------------

TEST_F(WindowTest, ConvertPreselectionAlternatesBetweenOpenings)
{
    QStringList seen;
    // Each opening builds a new window over the same store.
    for (int i = 0; i < 3; ++i) {
        TFrmKaleidopixConvertFile window(services, QString());
        seen << child<QComboBox>(&window, "ComboBox_NewFileExt")->currentText();
        // The quality bar is enabled only when the target is JPEG.
        EXPECT_EQ(child<QWidget>(&window, "ScrollBar_JPEGQuality")->isEnabled(), window.Target() == ConvertTarget::Jpeg);
    }
    // Successive openings alternate the preselected target: BMP, JPG, BMP.
    EXPECT_EQ(seen, (QStringList{".BMP", ".JPG", ".BMP"}));
}

TEST_F(WindowTest, ConvertDeletingInTheBrowsingFolderAsksAndNoTouchesNothing)
{
    const QString a = picture(QStringLiteral("a.png"), 32, 24);
    QFile old(src + QStringLiteral("old.BMP"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    // A BMP target, with `src` passed as the folder being browsed.
    TFrmKaleidopixConvertFile window(services, src);  // BMP target, browsing the source folder
    window.List().AddRow(a, false);
    window.show();
    QObject::connect(&window, &TFrmKaleidopixConvertFile::processDialogShown,
                     [this](TFrmKaleidopixConvertFile_Process* d) {
                         QTimer::singleShot(0, d, [d, this] {
                             d->OutputPart()->UseNewPath()->setChecked(true);
                             d->OutputPart()->SetFolderText(src);
                             // Deleting same-type files in the output folder is requested, and the
                             // output folder is the browsed one.
                             d->DeleteSameType()->setChecked(true);
                             d->Button_OKClick();
                         });
                     });
    {
        // No to the warning cancels everything: old.BMP stays, no a.BMP is written, and the row
        // keeps an empty status.
        BoxAnswerer boxes(QMessageBox::No);
        kx::test::StartAndWaitForRun(window);
        ASSERT_EQ(boxes.boxes.size(), 1u);
        EXPECT_EQ(boxes.boxes[0].text, kMsgDeleteInBrowsingFolder);
        EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("提 示"));
    }
    EXPECT_TRUE(QFileInfo::exists(src + QStringLiteral("old.BMP")));
    EXPECT_FALSE(QFileInfo::exists(src + QStringLiteral("a.BMP")));
    EXPECT_TRUE(window.List().Status(0).isEmpty());

    // Yes deletes old.BMP before converting, writes a.BMP, and stores the browsed folder under
    // ToBMPSourPath.
    BoxAnswerer boxes(QMessageBox::Yes);
    kx::test::StartAndWaitForRun(window);
    KX_WAIT_EQ(window.List().Status(0), QStringLiteral("v"), 5000);
    EXPECT_FALSE(QFileInfo::exists(src + QStringLiteral("old.BMP")));
    EXPECT_TRUE(kx::imaging::probeFile(src + QStringLiteral("a.BMP")).ok());
    EXPECT_EQ(store.ReadString(kConvertSection, QStringLiteral("ToBMPSourPath")), src);
}

TEST_F(WindowTest, ConvertAsksBeforeEmptyingAnyFolderForGood)
{
    const QString a = picture(QStringLiteral("a.png"), 32, 24);
    QDir().mkpath(out);
    QFile old(out + QStringLiteral("old.BMP"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    TFrmKaleidopixConvertFile window(services, src);  // BMP target; the output folder is not the browsed one
    window.List().AddRow(a, false);
    window.show();
    QObject::connect(&window, &TFrmKaleidopixConvertFile::processDialogShown,
                     [this](TFrmKaleidopixConvertFile_Process* d) {
                         QTimer::singleShot(0, d, [d, this] {
                             d->OutputPart()->UseNewPath()->setChecked(true);
                             d->OutputPart()->SetFolderText(out);
                             d->DeleteSameType()->setChecked(true);
                             // With the recycle option off, the deletion would be permanent.
                             d->MoveToRecy()->setChecked(false);
                             d->Button_OKClick();
                         });
                     });
    BoxAnswerer boxes(QMessageBox::No);
    // The confirmation is answered before the start call returns, so the box can be checked right
    // after it.
    window.Button_StartOperateClick();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    // The text is matched only on the phrase about permanent deletion, and it is printed on
    // failure.
    EXPECT_TRUE(boxes.boxes[0].text.contains(QStringLiteral("永久删除"))) << boxes.boxes[0].text.toStdString();
    EXPECT_EQ(boxes.boxes[0].caption, QStringLiteral("提 示"));
    // No leaves both the old BMP and the source unconverted.
    EXPECT_TRUE(QFileInfo::exists(out + QStringLiteral("old.BMP")));
    EXPECT_FALSE(QFileInfo::exists(out + QStringLiteral("a.BMP")));
}

TEST_F(WindowTest, ConvertBackToJpegStartsInTheLastBrowsedFolder)
{
    // Having last converted to BMP with `src` remembered makes this opening switch to JPEG.
    store.WriteString(kConvertSection, QStringLiteral("ToBMPSourPath"), src);
    store.WriteInteger(kConvertSection, QStringLiteral("ExtIndex"), int(ConvertTarget::Bmp));
    TFrmKaleidopixConvertFile window(services, QString());
    ASSERT_EQ(window.Target(), ConvertTarget::Jpeg);
    window.List().AddRow(picture(QStringLiteral("b.png"), 32, 24), false);
    QString preset;
    QObject::connect(&window, &TFrmKaleidopixConvertFile::processDialogShown,
                     [&preset](TFrmKaleidopixConvertFile_Process* d) {
                         // The preset folder is read and the deletion label checked for the JPEG
                         // target, then the dialog is rejected through a queued call once its loop
                         // runs.
                         preset = d->OutputPart()->FolderText();
                         EXPECT_EQ(d->DeleteSameType()->text(), QStringLiteral("操作前删除目的路径下的所有JPEG文件"));
                         QTimer::singleShot(0, d, &QDialog::reject);
                     });
    kx::test::StartAndWaitForRun(window);
    // Converting back to JPEG starts in the folder last browsed for BMP.
    EXPECT_EQ(preset, src);
}

} // namespace
