// The slide show and full screen as the main window runs them: started and stopped by keys,
// menus and buttons, paused with the remaining time kept, moved into and out of full screen
// with the picture kept, and ended cleanly when the window goes.
#include "BrowsingFixture.h"
#include "browse/MainSlideShow.h"
#include "browse/ShellList.h"
#include "browse/fullscreen/FrmFullScreenExifInfo.h"
#include "browse/fullscreen/FrmFullScreenFileInfo.h"
#include "browse/fullscreen/FrmFullScreenThumb.h"
#include "common/ui/FrmSelectPathForm.h"
#include "settings/VxRegistryControl.h"
#include "browse/fullscreen/FrmFullScreenView.h"
#include "browse/fullscreen/PicShowWidget.h"
#include "browse/slideshow/DisplayClock.h"
#include "browse/slideshow/SlideShowController.h"
#include "imaging/ImageView.h"
#include "imaging/ThumbGrid.h"
#include "platform/ScreenSaverInhibitor.h"
#include "support/WaitFor.h"

#include "browse/ImageBasket.h"
#include "desktop/ui/FrmSetWallPaper.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDialog>
#include <QDir>
#include <QPushButton>
#include <QTimer>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QToolButton>
#include <QTreeView>
#include <atomic>
#include <functional>

namespace {

using namespace kx::browse;
using kx::browse::test::Browsing;

class FakeTicks final : public kx::slideshow::TTickSource {
public:
    qint64 Now() const override { return now; }
    std::atomic<qint64> now{100000};
};

class CountingInhibitor final : public kx::platform::TScreenSaverInhibitor {
public:
    explicit CountingInhibitor(int& held) : held_count(held) {}
    bool Inhibit(const QString&) override
    {
        if (!held_)
            ++held_count;
        held_ = true;
        return true;
    }
    void Release() override
    {
        if (held_)
            --held_count;
        held_ = false;
    }
    int& held_count;
};

class SlideShowWindow : public Browsing {
protected:
    void SetUp() override
    {
        Browsing::SetUp();
        auto& style = *Objects().SlideShowStyle;
        style.Delay = 60000;  // one picture at a time unless a test wants the show to move
        style.Speed = 1;
        show = b->SlideShow();
        ASSERT_NE(show, nullptr);
        show->ApplyStepDelay();
        show->SetScreenSaverInhibitor(std::make_unique<CountingInhibitor>(inhibited));
        showOnFolder();
        KX_WAIT_EQ(b->ShellList()->Count(), 3, 5000);
    }
    void TearDown() override
    {
        if (show && show->Running()) {
            show->Stop();
            KX_WAIT_TRUE(!show->Running(), 5000);
        }
        Browsing::TearDown();
    }
    void key(int qtKey)
    {
        // Keys reach whichever window is in front: the full-screen view in full screen.
        QWidget* target = show->FullScreen() ? static_cast<QWidget*>(&show->View()) : window.get();
        QTest::keyClick(target, Qt::Key(qtKey));
    }
    QAction* item(const char* name) { return window->findChild<QAction*>(QString::fromLatin1(name)); }
    QToolButton* button(const char* name) { return window->findChild<QToolButton*>(QString::fromLatin1(name)); }
    // The show has put its first picture on screen and the transition has ended.
    void waitForFirstPicture()
    {
        KX_WAIT_TRUE(show->Running() && show->Controller().CurrentIndex() >= 0 && !show->PlayerPlaying() &&
                         show->Controller().AtSafePoint(),
                     5000);
    }

    TMainSlideShow* show = nullptr;
    int inhibited = 0;
    FakeTicks ticks;  // outlives the show that reads it
};

TEST_F(SlideShowWindow, StartsAndStopsFromEveryCommand)
{
    struct Case {
        const char* name;
        std::function<void()> start, stop;
    };
    const Case cases[] = {
        {"key S, key T", [this] { key(Qt::Key_S); }, [this] { key(Qt::Key_T); }},
        {"view menu, key Esc", [this] { item("MenuItem_View_Slide_Begin")->trigger(); },
         [this] { key(Qt::Key_Escape); }},
        {"tool bar", [this] { button("SpeedButton_StartSlideShow")->click(); },
         [this] { button("SpeedButton_StopSlideShow")->click(); }},
        {"picture menu, view menu stop", [this] { item("PopupMenu_Image_Slide")->trigger(); },
         [this] { item("MenuItem_View_Slide_End")->trigger(); }},
        {"single-picture mode stops", [this] { key(Qt::Key_S); },
         [this] { item("MenuItem_View_Single")->trigger(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.start();
        ASSERT_TRUE(show->Running());
        EXPECT_TRUE(display().SlideShowRunning());
        EXPECT_EQ(inhibited, 1);
        waitForFirstPicture();
        c.stop();
        KX_WAIT_TRUE(!show->Running(), 5000);
        EXPECT_FALSE(display().SlideShowRunning());
        EXPECT_EQ(inhibited, 0);
        EXPECT_TRUE(window->isVisible());  // Esc stopped the show, it did not end the program
    }
    EXPECT_TRUE(warnings.isEmpty()) << qPrintable(warnings.join("\n"));
}

TEST_F(SlideShowWindow, SlideModeDisablesTheWindowAndGivesEverythingBack)
{
    QAction* begin = item("MenuItem_View_Slide_Begin");
    QAction* end = item("MenuItem_View_Slide_End");
    QAction* single = item("MenuItem_View_Single");
    QAction* slideMode = window->findChild<QMenu*>("MenuItem_View_Slide")->menuAction();
    QAction* placeholder = item("MenuItem_File_ExportPicture");
    QToolButton* exitButton = button("SpeedButton_Exit");
    QToolButton* stopButton = button("SpeedButton_StopSlideShow");
    EXPECT_TRUE(begin->isEnabled());
    EXPECT_FALSE(end->isEnabled());
    EXPECT_FALSE(stopButton->isEnabled());
    EXPECT_TRUE(single->isChecked());
    const bool placeholderEnabled = placeholder->isEnabled();
    b->SelectEntry(1);
    waitShown();

    key(Qt::Key_S);
    ASSERT_TRUE(show->Running());
    waitForFirstPicture();
    // The show moved on from b to c and shows it, while a (the next one) is decoded already.
    EXPECT_TRUE(display().Loaded());
    EXPECT_EQ(display().FileName(), folder + "a.jpg");
    EXPECT_EQ(b->ShellList()->SelectedIndexes(), QList<int>{2});
    EXPECT_FALSE(show->MainPlayer().Bitmap().isNull());
    EXPECT_EQ(b->StatusField("Info_ImageFileName")->text(), QStringLiteral("c.jpg"));
    EXPECT_FALSE(begin->isEnabled());
    EXPECT_TRUE(single->isEnabled());  // it stops the show
    EXPECT_TRUE(end->isEnabled());
    EXPECT_TRUE(stopButton->isEnabled());
    EXPECT_FALSE(exitButton->isEnabled());
    EXPECT_FALSE(button("SpeedButton_NextPicture")->isEnabled());
    EXPECT_TRUE(slideMode->isChecked());
    EXPECT_FALSE(single->isChecked());
    EXPECT_FALSE(b->ShellList()->isEnabled());
    EXPECT_FALSE(b->Thumbnails()->isEnabled());
    EXPECT_FALSE(b->ShellTree()->isEnabled());
    for (QAction* menu : window->menuBar()->actions())
        if (menu->text() == QStringLiteral("文件") || menu->text() == QStringLiteral("工具") || menu->text() == QStringLiteral("帮助")) {
            EXPECT_FALSE(menu->isEnabled()) << qPrintable(menu->text());
        }
    EXPECT_TRUE(show->MainPlayer().isVisible());
    EXPECT_FALSE(b->SingleView()->isVisible());

    key(Qt::Key_T);
    KX_WAIT_TRUE(!show->Running(), 5000);
    EXPECT_TRUE(begin->isEnabled());
    EXPECT_TRUE(single->isEnabled());
    EXPECT_TRUE(single->isChecked());
    EXPECT_FALSE(slideMode->isChecked());
    EXPECT_FALSE(end->isEnabled());
    EXPECT_FALSE(stopButton->isEnabled());
    EXPECT_TRUE(exitButton->isEnabled());
    EXPECT_TRUE(b->ShellList()->isEnabled());
    EXPECT_TRUE(b->ShellTree()->isEnabled());
    EXPECT_EQ(placeholder->isEnabled(), placeholderEnabled);  // a command without a window stays off
    for (QAction* menu : window->menuBar()->actions())
        EXPECT_TRUE(menu->isEnabled()) << qPrintable(menu->text());
    EXPECT_TRUE(b->SingleView()->isVisible());
    EXPECT_FALSE(show->MainPlayer().isVisible());
    // The picture the show ended on is the one selected and shown.
    ASSERT_EQ(b->ShellList()->SelectedIndexes().size(), 1);
    const int selected = b->ShellList()->SelectedIndex();
    EXPECT_EQ(display().FileName(), b->ShellList()->FullPath(selected));
}

TEST_F(SlideShowWindow, TheShowStepsThroughTheFolderAndWraps)
{
    Objects().SlideShowStyle->Delay = 0;
    b->SelectEntry(1);
    waitShown();
    QSignalSpy shown(&show->Controller(), &kx::slideshow::TSlideShowController::pictureShown);
    key(Qt::Key_S);
    KX_WAIT_TRUE(shown.size() >= 4, 10000);
    EXPECT_EQ(shown[0][0].toInt(), 2);
    EXPECT_EQ(shown[1][0].toInt(), 0);
    EXPECT_EQ(shown[2][0].toInt(), 1);
    key(Qt::Key_Escape);
    KX_WAIT_TRUE(!show->Running(), 5000);
    // Exactly one entry stays selected: the one on screen.
    EXPECT_EQ(b->ShellList()->SelectedIndexes().size(), 1);
}

TEST_F(SlideShowWindow, StartRefusesAFolderWithoutTwoPictures)
{
    struct Case {
        QStringList remove;
        int left;
        QString message;
    };
    const Case cases[] = {
        {{"b.jpg", "c.jpg"}, 1, QStringLiteral("错误|选定路径下只有一张可以查看的图片, 不能使用幻灯方式!")},
        {{"a.jpg"}, 0, QStringLiteral("错误|选定路径下没有可以查看的图片!")},
    };
    for (const Case& c : cases) {
        for (const QString& name : c.remove)
            ASSERT_TRUE(QFile::remove(folder + name));
        b->GoToFolder(folder);
        KX_WAIT_EQ(b->ShellList()->Count(), c.left, 5000);
        warnings.clear();
        key(Qt::Key_S);
        EXPECT_FALSE(show->Running());
        ASSERT_EQ(warnings.size(), 1);
        EXPECT_EQ(warnings[0], c.message);
        EXPECT_EQ(inhibited, 0);
        EXPECT_TRUE(item("MenuItem_View_Slide_Begin")->isEnabled());
    }
}

TEST_F(SlideShowWindow, SpacePausesAndResumesWithTheRemainingTime)
{
    show->Controller().SetTickSource(ticks);
    Objects().SlideShowStyle->Delay = 1000;
    key(Qt::Key_S);
    waitForFirstPicture();
    const int first = show->Controller().CurrentIndex();
    ticks.now += 400;
    key(Qt::Key_Space);
    EXPECT_TRUE(show->Paused());
    ticks.now += 60000;  // a long pause shows nothing new
    EXPECT_EQ(show->Controller().DisplayElapsed(), 400);
    KX_WAIT_TRUE(show->Controller().AtSafePoint(), 5000);
    EXPECT_EQ(show->Controller().CurrentIndex(), first);
    key(Qt::Key_Space);
    EXPECT_FALSE(show->Paused());
    EXPECT_EQ(show->Controller().DisplayElapsed(), 400);
    ticks.now += 599;
    KX_WAIT_TRUE(show->Controller().AtSafePoint(), 5000);
    EXPECT_EQ(show->Controller().CurrentIndex(), first);
    ticks.now += 1;
    KX_WAIT_TRUE(show->Controller().CurrentIndex() == (first + 1) % 3, 5000);
}

// The folder listed again while the show waits for its first picture (the user's refresh, a
// folder named again): the listing leaves the display to the show, which goes on.
TEST_F(SlideShowWindow, AListingArrivingWhileTheShowWaitsForAPictureLeavesItToTheShow)
{
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        kx::imaging::Bitmap bm = kx::imaging::makeBitmap(2400, 1800);
        bm.fill(Qt::darkGreen);
        ASSERT_EQ(kx::imaging::encodeFile(folder + name, bm), kx::imaging::ImageError::None);
    }
    b->GoToFolder(folder);
    KX_WAIT_TRUE(!b->ListingFolder() && b->ShellList()->Count() == 3, 5000);
    key(Qt::Key_S);
    ASSERT_TRUE(show->Running());
    // Read again at once: its names come back while the first picture is still being decoded.
    b->GoToFolder(folder);
    KX_WAIT_TRUE(!b->ListingFolder(), 5000);
    waitForFirstPicture();
    EXPECT_FALSE(show->MainPlayer().Bitmap().isNull());
}

TEST_F(SlideShowWindow, FullScreenInAndOutDuringAShowKeepsThePicture)
{
    // Pictures larger than the window, so full screen shows them larger than the window can.
    for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
        kx::imaging::Bitmap bm = kx::imaging::makeBitmap(1600, 1200);
        bm.fill(Qt::darkBlue);
        ASSERT_EQ(kx::imaging::encodeFile(folder + name, bm), kx::imaging::ImageError::None);
    }
    b->GoToFolder(folder);
    KX_WAIT_EQ(b->ShellList()->Count(), 3, 5000);
    key(Qt::Key_S);
    waitForFirstPicture();
    const int index = show->Controller().CurrentIndex();
    const QImage onScreen = show->MainPlayer().Bitmap();
    ASSERT_FALSE(onScreen.isNull());

    key(Qt::Key_F);
    ASSERT_TRUE(show->FullScreen());
    EXPECT_TRUE(show->View().isVisible());
    EXPECT_TRUE(show->View().PicShow_FullScreenView->isVisible());
    EXPECT_EQ(&show->ActivePlayer(), show->View().PicShow_FullScreenView);
    EXPECT_EQ(show->View().PicShow_FullScreenView->Bitmap(), onScreen);
    EXPECT_TRUE(show->Running());
    EXPECT_FALSE(show->Paused());
    EXPECT_EQ(show->Controller().CurrentIndex(), index);

    key(Qt::Key_F);
    ASSERT_FALSE(show->FullScreen());
    EXPECT_FALSE(show->View().isVisible());
    EXPECT_EQ(&show->ActivePlayer(), &show->MainPlayer());
    EXPECT_EQ(show->MainPlayer().Bitmap(), onScreen);
    EXPECT_TRUE(show->MainPlayer().rect().contains(show->MainPlayer().BitmapRect()));
    EXPECT_TRUE(show->Running());
    EXPECT_EQ(show->Controller().CurrentIndex(), index);

    // A show started in full screen ends there, and the picture views come back.
    key(Qt::Key_F);
    ASSERT_TRUE(show->FullScreen());
    key(Qt::Key_T);
    KX_WAIT_TRUE(!show->Running(), 5000);
    EXPECT_TRUE(show->FullScreen());
    EXPECT_TRUE(show->View().Image_FullScreenView->isVisible());
    key(Qt::Key_Escape);  // no show: Esc leaves full screen
    EXPECT_FALSE(show->FullScreen());
    EXPECT_FALSE(show->View().isVisible());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(SlideShowWindow, FullScreenWithoutAShowShowsTheSelectedPicture)
{
    b->SelectEntry(2);
    waitShown();
    item("MenuItem_View_FullScreen")->trigger();
    ASSERT_TRUE(show->FullScreen());
    EXPECT_TRUE(show->View().Image_FullScreenView->isVisible());
    EXPECT_EQ(display().FileName(), folder + "c.jpg");
    EXPECT_FALSE(show->View().Image_FullScreenView->bitmap().isNull());
    // The picture menu offers the way back and the file commands in full screen only.
    emit b->PictureMenu()->aboutToShow();
    EXPECT_EQ(item("PopupMenu_Image_FullScreen")->text(), QStringLiteral("窗口浏览      &F"));
    EXPECT_TRUE(item("PopupMenu_Image_OtherFolder")->isEnabled());
    EXPECT_TRUE(window->findChild<QMenu*>("PopupMenu_Image_File")->menuAction()->isEnabled());
    for (const char* name : {"PopupMenu_Image_File_Delete", "PopupMenu_Image_File_Copy", "PopupMenu_Image_File_Move",
                             "PopupMenu_Image_File_Rename"})
        EXPECT_TRUE(item(name)->isEnabled()) << name;
    item("PopupMenu_Image_FullScreen")->trigger();
    EXPECT_FALSE(show->FullScreen());
    emit b->PictureMenu()->aboutToShow();
    EXPECT_EQ(item("PopupMenu_Image_FullScreen")->text(), QStringLiteral("全屏浏览      &F"));
    EXPECT_FALSE(item("PopupMenu_Image_OtherFolder")->isEnabled());
    EXPECT_FALSE(window->findChild<QMenu*>("PopupMenu_Image_File")->menuAction()->isEnabled());
    EXPECT_EQ(b->ShellList()->SelectedIndex(), 2);
}

TEST_F(SlideShowWindow, KeyETogglesTheExifWindowInFullScreen)
{
    key(Qt::Key_F);
    ASSERT_TRUE(show->FullScreen());
    auto& exif = show->ExifWindow();
    EXPECT_FALSE(exif.isVisible());
    key(Qt::Key_E);
    EXPECT_TRUE(exif.isVisible());
    EXPECT_TRUE(show->View().ForceExif());
    // Forced, the window stays when the mouse goes away from the left edge.
    show->View().MouseMoved(QPoint(show->View().width() - 150, show->View().height() / 2), 0);
    EXPECT_TRUE(exif.isVisible());
    key(Qt::Key_E);
    EXPECT_FALSE(exif.isVisible());
    EXPECT_FALSE(show->View().ForceExif());
    key(Qt::Key_F);
    EXPECT_FALSE(show->FullScreen());
}

TEST_F(SlideShowWindow, DoubleClickFunctionZeroSwitchesFullScreenFromListGridAndPicture)
{
    b->FileList().DCFunc = TFileListDisplay::kDCFullScreen;
    display().SetDCFunc(TPictureDisplay::kDCFullScreen);
    b->SelectEntry(0);
    waitShown();
    struct Case {
        const char* name;
        std::function<void()> doubleClick;
    };
    const Case cases[] = {
        {"name list", [this] {
             // The list's own double-click signal, as a double click on the entry gives it.
             emit b->ShellList()->entryDoubleClicked(0);
         }},
        {"picture", [this] {
             kx::imaging::ImageView* v = b->SingleView();
             QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->viewport()->rect().center());
         }},
        {"grid", [this] {
             b->ToggleListMode();
             ASSERT_EQ(b->FileList().Mode, TFileListDisplay::kThumbnailGrid);
             KX_WAIT_TRUE(b->Thumbnails()->count() == 3, 5000);
             QTest::mouseDClick(b->Thumbnails()->viewport(), Qt::LeftButton, {},
                                b->Thumbnails()->cellRect(0).center());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.doubleClick();
        ASSERT_TRUE(show->FullScreen());
        EXPECT_TRUE(show->View().isVisible());
        // In full screen a double click on the picture goes back to the window.
        auto* fullView = show->View().Image_FullScreenView;
        show->View().MouseDoubleClicked(fullView->rect().center());
        EXPECT_FALSE(show->FullScreen());
    }
    // During a show a double click on the player takes the show into full screen and back.
    key(Qt::Key_S);
    waitForFirstPicture();
    QTest::mouseDClick(&show->MainPlayer(), Qt::LeftButton, {}, show->MainPlayer().rect().center());
    EXPECT_TRUE(show->FullScreen());
    EXPECT_TRUE(show->Running());
    show->View().MouseDoubleClicked(QPoint(10, 10));
    EXPECT_FALSE(show->FullScreen());
    EXPECT_TRUE(show->Running());
}

// Every modal window that shows while `command` runs, closed at once (a zero-interval timer runs
// inside a modal window's own event loop).
QStringList ModalWindowsDuring(const std::function<void()>& command)
{
    QStringList shown;
    QTimer watcher;
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible())
            return;
        shown << QString::fromLatin1(dialog->metaObject()->className());
        dialog->reject();
    });
    watcher.start();
    command();
    return shown;
}

TEST_F(SlideShowWindow, NoToolWindowOrSiblingProgramOpensDuringAShow)
{
    b->ShellList()->selectionModel()->setCurrentIndex(b->ShellList()->model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
    KX_WAIT_TRUE(display().Loaded(), 5000);
    Objects().ImageBasket->AskBeforeAdding = false;
    Objects().ImageBasket->Add(folder + "b.jpg");
    button("SpeedButton_StartSlideShow")->click();
    waitForFirstPicture();
    // Whichever way a command is reached during the show (a menu the show left on, a key), the
    // one bracket that opens tool windows refuses it.
    for (const char* name : {"MenuItem_Tool_WallPaper", "PopupMenu_Image_WallPaper", "MenuItem_Tool_ResizeImage",
                             "MenuItem_Tool_CopyFile", "MenuItem_Tool_Options", "MenuItem_File_Tiraplex",
                             "MenuItem_Tool_Edgewright", "PopupMenu_Basket_Tiraplex"}) {
        SCOPED_TRACE(name);
        QAction* command = item(name);
        ASSERT_NE(command, nullptr);
        const bool wasEnabled = command->isEnabled();
        command->setEnabled(true);
        EXPECT_EQ(ModalWindowsDuring([&] { command->trigger(); }), QStringList{});
        EXPECT_TRUE(show->Running());
        EXPECT_FALSE(window->Busy());
        command->setEnabled(wasEnabled);
    }
    show->Stop();
    KX_WAIT_TRUE(!show->Running(), 5000);
    // After the show the same command opens its window again.
    KX_WAIT_TRUE(display().Loaded(), 5000);
    QAction* wallpaper = item("MenuItem_Tool_WallPaper");
    ASSERT_TRUE(wallpaper->isEnabled());
    EXPECT_EQ(ModalWindowsDuring([&] { wallpaper->trigger(); }),
              QStringList{QString::fromLatin1(kx::desktop::TFrmSetWallPaper::staticMetaObject.className())});
}

TEST_F(SlideShowWindow, TheWindowGoesCleanlyWhileAShowRuns)
{
    Objects().SlideShowStyle->Delay = 0;
    key(Qt::Key_S);
    KX_WAIT_TRUE(show->Controller().CurrentIndex() >= 0, 5000);
    key(Qt::Key_F);
    ASSERT_TRUE(show->Running());
    EXPECT_EQ(inhibited, 1);
    window.reset();
    show = nullptr;
    EXPECT_EQ(inhibited, 0);
    EXPECT_FALSE(display().SlideShowRunning());
    EXPECT_FALSE(display().FullScreen());
}

} // namespace

namespace {

TEST_F(SlideShowWindow, StopAndPauseKeysAreNotHeldBackWhileTheWindowIsBusyWithAPicture)
{
    key(Qt::Key_S);
    waitForFirstPicture();
    window->SetReady(false);  // as while a picture operation runs
    key(Qt::Key_Space);
    EXPECT_TRUE(show->Paused());
    key(Qt::Key_T);
    window->SetReady(true);
    KX_WAIT_TRUE(!show->Running(), 5000);
    EXPECT_EQ(b->Keys().PendingKey(), 0);
}

} // namespace

namespace {

TEST_F(SlideShowWindow, ClosingTheWindowEndsARunningShowAtOnce)
{
    key(Qt::Key_S);
    ASSERT_TRUE(show->Running());
    EXPECT_EQ(inhibited, 1);
    window->close();
    // Nothing is left to wait for: the show has given everything back when the close returns.
    EXPECT_FALSE(show->Running());
    EXPECT_FALSE(display().SlideShowRunning());
    EXPECT_EQ(inhibited, 0);
}

// Answers the folder chooser with `folder` once it is up.
void chooseFolderWhenAsked(const QString& folder, bool* asked)
{
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, poll, [poll, folder, asked] {
        auto* form = qobject_cast<kx::common::TFrmSelectPathForm*>(QApplication::activeModalWidget());
        if (!form)
            return;
        poll->stop();
        poll->deleteLater();
        *asked = true;
        ASSERT_TRUE(form->GoTo(folder));
        form->findChild<QPushButton*>("Button_OK")->click();
    });
    poll->start(10);
}

TEST_F(SlideShowWindow, AnotherFolderChosenInFullScreenShowsItsFirstPicture)
{
    QTemporaryDir other;
    for (const char* name : {"x1.jpg", "x2.jpg"}) {
        kx::imaging::Bitmap bm = kx::imaging::makeBitmap(64, 48);
        bm.fill(Qt::red);
        ASSERT_EQ(kx::imaging::encodeFile(other.path() + "/" + name, bm), kx::imaging::ImageError::None);
    }
    b->SelectEntry(1);
    waitShown();
    key(Qt::Key_F);
    ASSERT_TRUE(show->FullScreen());
    bool asked = false;
    chooseFolderWhenAsked(other.path(), &asked);
    emit b->PictureMenu()->aboutToShow();
    item("PopupMenu_Image_OtherFolder")->trigger();
    ASSERT_TRUE(asked);
    KX_WAIT_EQ(display().FileName(), QDir::cleanPath(other.path()) + "/x1.jpg", 5000);
    waitShown();
    EXPECT_TRUE(show->FullScreen());
    EXPECT_EQ(b->ShellList()->SelectedIndex(), 0);
    const QImage shown = show->View().Image_FullScreenView->bitmap();
    ASSERT_FALSE(shown.isNull());
    const QColor centre = shown.pixelColor(shown.width() / 2, shown.height() / 2);
    EXPECT_GT(centre.red(), 200) << qPrintable(centre.name());
    EXPECT_LT(centre.green(), 60) << qPrintable(centre.name());
}

TEST_F(SlideShowWindow, FullScreenCompanionsLeaveTheKeysToTheView)
{
    b->SelectEntry(0);
    waitShown();
    key(Qt::Key_F);
    ASSERT_TRUE(show->FullScreen());
    KX_WAIT_TRUE(QApplication::activeWindow() == &show->View(), 5000);
    auto& view = show->View();
    // Key E brings the EXIF window, the mouse at the bottom the information bar.
    key(Qt::Key_E);
    view.MouseMoved(QPoint(view.width() / 2, view.height() - 2), 0);
    ASSERT_TRUE(show->ExifWindow().isVisible());
    ASSERT_TRUE(show->InfoBar().isVisible());
    for (QWidget* companion : {static_cast<QWidget*>(&show->ExifWindow()), static_cast<QWidget*>(&show->InfoBar())}) {
        EXPECT_TRUE(companion->testAttribute(Qt::WA_ShowWithoutActivating)) << qPrintable(companion->objectName());
        EXPECT_TRUE(companion->windowFlags() & Qt::WindowDoesNotAcceptFocus) << qPrintable(companion->objectName());
    }
    EXPECT_EQ(QApplication::activeWindow(), &view);
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
    ASSERT_NE(target, nullptr);
    QTest::keyClick(target, Qt::Key_Right);
    KX_WAIT_EQ(display().FileName(), folder + "b.jpg", 5000);
}

TEST_F(SlideShowWindow, TheStripsSizeCommandSizesTheStripAndPutsTheMouseBackInIt)
{
    auto& registry = *kx::settings::Program().Registry;
    const int mainSize = b->FileList().ThumbSizeIndex;
    key(Qt::Key_F);
    ASSERT_TRUE(show->FullScreen());
    auto& strip = show->Strip();
    strip.show();
    KX_WAIT_TRUE(strip.FileList_FullScreenThumbnails->count() == 3, 5000);
    const int wanted = strip.ThumbSize() == 6 ? 5 : 6;
    // The menu opened from the strip, the mouse left below the strip where the menu was.
    QCursor::setPos(strip.mapToGlobal(QPoint(strip.width() / 2, strip.height() + 150)));
    emit strip.FileList_FullScreenThumbnails->customContextMenuRequested(QPoint(20, 20));
    QMenu* menu = b->FileListMenu();
    KX_WAIT_TRUE(menu->isVisible(), 5000);
    QAction* size = item(qPrintable(QStringLiteral("MenuItem_ThumbSize%1").arg(wanted)));
    ASSERT_NE(size, nullptr);
    for (QAction* a : menu->actions())
        if (a->text() == QStringLiteral("选择缩略图大小"))
            EXPECT_TRUE(a->isEnabled());  // offered in list mode too while the strip shows
    // What a click on the item does: the menu goes, the command runs, the menu tells of it.
    menu->hide();
    size->trigger();
    emit menu->triggered(size);
    EXPECT_EQ(strip.ThumbSize(), wanted);
    EXPECT_EQ(registry.ReadInteger("FSThumb", "ThumbSize", 0), wanted);
    EXPECT_EQ(b->FileList().ThumbSizeIndex, mainSize);  // the main grid keeps its own
    KX_WAIT_TRUE(strip.isVisible() && strip.FileList_FullScreenThumbnails->count() == 3, 5000);
    const QPoint at = strip.mapFromGlobal(QCursor::pos());
    EXPECT_EQ(at.y(), std::min(80, strip.height()) - 20);
    EXPECT_EQ(at.x(), strip.width() / 2);
}

} // namespace
