/*
 * Drives the real full-screen widgets against an in-memory registry. The EXIF window and the
 * thumbnail strip load, clamp and write back their settings. The view routes mouse positions and
 * times to its companion windows and to the zoom gesture. The file bar shows the status texts and
 * lifts the desktop panel near its bottom edge. The last test runs a slide show through
 * TFullScreenSwitch, whose active player the host draws into, so entering and leaving full screen
 * moves the current picture between the two players while the show keeps its timing.
 */
#include "settings/ProgramValues.h"
#include "settings/VxRegistryControl.h"
#include "browse/slideshow/SlideShowStyle.h"
#include "browse/fullscreen/FrmFullScreenExifInfo.h"
#include "browse/fullscreen/FrmFullScreenFileInfo.h"
#include "browse/fullscreen/FrmFullScreenThumb.h"
#include "browse/fullscreen/FrmFullScreenView.h"
#include "browse/fullscreen/FullScreenSwitch.h"
#include "browse/fullscreen/PicShowWidget.h"
#include "browse/slideshow/SlideShowController.h"
#include "browse/slideshow/SlideShowHost.h"
#include "imaging/ThumbGrid.h"
#include "platform/MemoryRegistryBackend.h"
#include "support/WaitFor.h"

#include <QLabel>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTimer>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

using namespace kx::fullscreen;

// Each test builds its own registry over a memory backend, so its reads and writes go to its own
// store and not to real settings.
std::unique_ptr<kx::settings::TVxRegistryControl> MemoryRegistry()
{
    return std::make_unique<kx::settings::TVxRegistryControl>(std::make_unique<kx::platform::MemoryRegistryBackend>());
}

TEST(FullScreenExifWindow, SavedTopBelowTheScreenIsMovedUpAndWrittenBackWhenHidden)
{
    auto reg = MemoryRegistry();
    reg->WriteInteger("FSExif", "WindowTop", 900);
    reg->WriteInteger("FSExif", "WindowHeight", 520);
    reg->WriteInteger("FSExif", "WindowWidth", 220);
    TFrmFullScreenExifInfo exif;
    QSignalSpy hidden(&exif, &TFrmFullScreenExifInfo::hidden);
    // A saved top of 900 with height 520 does not fit a 1024-high screen, so the planned rect
    // moves up to 1024 - 520 = 504. Showing all instead uses the 994 work-area height, starting
    // from the top.
    exif.LoadSettings(*reg, {1280, 1024}, 994);
    EXPECT_EQ(exif.PlannedRect(false), QRect(0, 504, 220, 520));
    EXPECT_EQ(exif.PlannedRect(true), QRect(0, 0, 220, 994));
    exif.Place(false);
    exif.show();
    EXPECT_TRUE(kx::settings::Program().FullScreenExifShown);
    // Hiding emits hidden once, clears the shown flag in the program values and writes the placed
    // geometry back, so the registry now holds 504 rather than the 900 it started with.
    exif.hide();
    EXPECT_FALSE(kx::settings::Program().FullScreenExifShown);
    EXPECT_EQ(hidden.count(), 1);
    EXPECT_EQ(reg->ReadInteger("FSExif", "WindowTop", -1), 504);
    EXPECT_EQ(reg->ReadInteger("FSExif", "WindowHeight", -1), 520);
}

TEST(FullScreenThumbStrip, SettingsAreClampedAndTheStripFillsFromTheList)
{
    auto reg = MemoryRegistry();
    // Both saved values are out of range: height 900 is cut to a third of the 994 work area, 331,
    // and thumb size 9 falls back to 4.
    reg->WriteInteger("FSThumb", "WindowHeight", 900);
    reg->WriteInteger("FSThumb", "ThumbSize", 9);
    TFrmFullScreenThumb strip;
    strip.LoadSettings(*reg, 994);
    EXPECT_EQ(strip.StripHeight(), 331);
    EXPECT_EQ(strip.ThumbSize(), 4);
    // Setting a size writes it to the registry at once, with no separate save call.
    strip.SetThumbSize(6);
    EXPECT_EQ(reg->ReadInteger("FSThumb", "ThumbSize", -1), 6);

    const QStringList paths{"/p/a.jpg", "/p/b.jpg", "/p/c.jpg"};
    // Index 1 becomes the current item, and the caption shows it one-based, 2/3, after the folder.
    strip.Fill("/p/", paths, 1);
    auto* grid = strip.FileList_FullScreenThumbnails;
    EXPECT_EQ(grid->count(), 3);
    EXPECT_EQ(grid->currentIndex(), 1);
    EXPECT_EQ(strip.windowTitle(), QStringLiteral("/p/  -  2/3"));
    grid->setSelected(0, true);
    strip.Fill("/p/", paths, 2);  // same folder: only unselected, then the new one selected
    EXPECT_EQ(grid->selectedIndexes(), QList<int>{2});
    // Empty clears the folder as well as the list.
    strip.Empty();
    EXPECT_TRUE(strip.Folder().isEmpty());
}

TEST(FullScreenView, MouseAtTheEdgesShowsAndHidesTheCompanionsAndForceExifEndsWithTheWindow)
{
    auto reg = MemoryRegistry();
    TFrmFullScreenThumb strip;
    TFrmFullScreenExifInfo exif;
    TFrmFullScreenFileInfo info;
    strip.LoadSettings(*reg, 700);
    exif.LoadSettings(*reg, {1000, 750}, 700);
    TFrmFullScreenView view;
    view.SetCompanions(&strip, &exif, &info);
    view.Place({0, 0, 1000, 750}, {0, 0, 1000, 700});
    view.show();
    KX_WAIT_TRUE(view.isVisible(), 2000);

    // At y 50 the pointer is in the top strip zone, so the strip shows and its shown flag is
    // stored in the program values.
    view.MouseMoved({500, 50}, 0);
    EXPECT_TRUE(strip.isVisible());
    EXPECT_TRUE(kx::settings::Program().FullScreenThumbShown);
    // Moving into the left EXIF zone shows EXIF and hides the strip that was shown a moment
    // before.
    view.MouseMoved({50, 400}, 10);
    EXPECT_FALSE(strip.isVisible());
    EXPECT_TRUE(exif.isVisible());
    view.SetForceExif(true);
    view.MouseMoved({500, 400}, 20);
    EXPECT_TRUE(exif.isVisible());  // forced: stays
    // Two pixels above the bottom is within twice the bar's height, so the file bar shows.
    view.MouseMoved({500, view.height() - 2}, 30);
    EXPECT_TRUE(info.isVisible());
    EXPECT_TRUE(kx::settings::Program().FullScreenFileInfoShown);

    QSignalSpy zoom(&view, &TFrmFullScreenView::zoomToggleRequested);
    // Entering the right edge at x 980 and leaving 200 ms later is a quick pass in the upper part,
    // so one zoom toggle is requested. The pointer also moves away from the bottom, so the file
    // bar hides.
    view.MouseMoved({980, 300}, 1000);
    view.MouseMoved({700, 300}, 1200);
    EXPECT_EQ(zoom.count(), 1);
    EXPECT_FALSE(info.isVisible());

    view.hide();  // leaving full screen takes the companions down
    EXPECT_FALSE(exif.isVisible());
    // Hiding also clears the forced EXIF flag, so forcing does not outlive the window.
    EXPECT_FALSE(view.ForceExif());
    EXPECT_FALSE(kx::settings::Program().FullScreenExifShown);
}

// The view takes the full-screen state, which covers the desktop's panel; the file bar lifts the
// panel (the view leaves that state) when the mouse nears its bottom edge and covers it again
// when it hides.
TEST(FullScreenView, CoversTheTaskBarWhileShownAndTheFileBarLiftsItNearItsBottomEdge)
{
    TFrmFullScreenView view;
    auto* info = new TFrmFullScreenFileInfo(&view);
    view.SetCompanions(nullptr, nullptr, info);
    view.Place({0, 0, 1000, 750}, {0, 0, 1000, 700});
    view.show();
    KX_WAIT_TRUE(view.isVisible(), 2000);
    EXPECT_TRUE(view.isFullScreen());

    info->show();
    KX_WAIT_TRUE(info->isVisible(), 2000);
    // Eight pixels above the bar's bottom is outside the lifting zone, and two pixels is inside
    // it. The events are sent straight to the bar, so no real pointer is needed.
    const QPointF awayFromEdge(10, info->height() - 8);
    QMouseEvent away(QEvent::MouseMove, awayFromEdge, info->mapToGlobal(awayFromEdge), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(info, &away);
    EXPECT_TRUE(view.isFullScreen());
    const QPointF atEdge(10, info->height() - 2);
    QMouseEvent near(QEvent::MouseMove, atEdge, info->mapToGlobal(atEdge), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(info, &near);
    EXPECT_FALSE(view.isFullScreen());

    // Hiding the bar returns the view to full screen, and showing the view again after a hide
    // starts it in full screen too.
    info->hide();
    EXPECT_TRUE(view.isFullScreen());
    view.hide();
    view.show();
    KX_WAIT_TRUE(view.isVisible(), 2000);
    EXPECT_TRUE(view.isFullScreen());
}

TEST(FullScreenFileInfo, ShowsTheFiveStatusFields)
{
    TFrmFullScreenFileInfo info;
    kx::browse::TPictureStatusTexts s;
    s.Resolution = "4000 x 3000";
    s.Zoom = "25%";
    s.Size = "3.2 MB";
    s.Position = "3/10";
    s.FileName = "IMG_0003.JPG";
    info.SetStatus(s);
    EXPECT_EQ(info.Info_ImageResolution->text(), s.Resolution);
    EXPECT_EQ(info.Info_ZoomPercent->text(), s.Zoom);
    EXPECT_EQ(info.Info_ImageFileSize->text(), s.Size);
    EXPECT_EQ(info.Info_ImageFileIndex->text(), s.Position);
    EXPECT_EQ(info.Info_ImageFileName->text(), s.FileName);
    // Place puts the bar along the bottom of the given rect at its full width. QRect's bottom is
    // top + height - 1, so it is 749 for a 750-high rect.
    info.Place({0, 0, 1000, 750});
    EXPECT_EQ(info.geometry().bottom(), 749);
    EXPECT_EQ(info.width(), 1000);
}

// A show over solid-colour pictures whose picture goes to whichever player is active.
class ShowHost final : public kx::slideshow::TSlideShowHost {
public:
    int PictureCount() const override { return int(colours.size()); }
    int SelectedIndex() const override { return selected; }
    QString EntryPath(int index) const override { return QString::number(index); }
    // Paths are indexes written as strings, so the requested index is parsed back. The answer is
    // posted with the controller as context, so it comes on a later turn of the event loop and is
    // dropped if the controller is gone first.
    void RequestPicture(const QString& path) override
    {
        loaded = path.toInt();
        QTimer::singleShot(0, show, [this, path] { show->PictureLoaded(path, 0); });
    }
    void CancelPictureRequest() override {}
    void SetLoadMeter(int) override {}
    void RefreshExif() override {}
    void MoveSelection(int, int next) override { selected = next; }
    // Draws the loaded colour into whichever player the switch reports as active. The 40 x 30
    // picture at (10, 10) covers the pixel (20, 20) that the test reads.
    void ShowPicture(int effect) override
    {
        QImage img(40, 30, QImage::Format_RGB32);
        img.fill(colours[size_t(loaded)]);
        TPicShowWidget& p = change->ActivePlayer();
        p.Player().SetEffect(effect);
        p.ShowBitmap(img, QRect(10, 10, 40, 30));
        ++shown;
    }
    bool PlayerPlaying() const override { return change->ActivePlayer().Player().Playing(); }
    void StopPlayer() override { change->ActivePlayer().Player().Stop(); }
    void EnterSlideMode() override {}
    void LeaveSlideMode() override {}
    void ShowStartWarning(const QString&, const QString&) override {}

    std::vector<QColor> colours{Qt::red, Qt::green, Qt::blue};
    int selected = 0, loaded = 0;
    std::atomic<int> shown{0};
    TFullScreenSwitch* change = nullptr;
    kx::slideshow::TSlideShowController* show = nullptr;
};

// Keeps the full-screen flag in a bool, so the switch can be driven without a real window state.
struct FlagOnly final : kx::fullscreen::TFullScreenFlag {
    bool FullScreen() const override { return on; }
    void SetFullScreen(bool value) override { on = value; }
    bool on = false;
};

// The controller's clock is moved only by the test, so each display time runs out exactly when now
// is raised.
class FixedTicks final : public kx::slideshow::TTickSource {
public:
    qint64 Now() const override { return now; }
    std::atomic<qint64> now{0};
};

TEST(FullScreenDuringShow, EnteringAndLeavingKeepsThePictureAndTheShowGoesOn)
{
    kx::browse::TSlideShowStyle style;
    style.Delay = 1000;
    ShowHost host;
    FixedTicks ticks;
    kx::slideshow::TSlideShowController show(host, style);
    show.SetTickSource(ticks);
    TPicShowWidget mainPlayer, fullPlayer;
    mainPlayer.resize(200, 150);
    fullPlayer.resize(400, 300);
    // A step delay of 0 lets transitions finish quickly, and both players report finished
    // transitions to the controller.
    for (TPicShowWidget* p : {&mainPlayer, &fullPlayer}) {
        p->Player().SetStepDelay(0);
        QObject::connect(&p->Player(), &kx::slideshow::TTransitionPlayer::finished, &show,
                         &kx::slideshow::TSlideShowController::TransitionFinished);
    }
    FlagOnly fullScreen;
    TFullScreenSwitch change(show, fullScreen, mainPlayer, fullPlayer);
    host.change = &change;
    host.show = &show;
    ASSERT_TRUE(show.Start());
    // With 0 selected, the show starts at the next picture, index 1, which is green.
    KX_WAIT_TRUE(host.shown == 1 && !mainPlayer.Player().Playing() && show.AtSafePoint(), 5000);
    EXPECT_EQ(mainPlayer.Frame().pixelColor(20, 20), QColor(Qt::green));

    // Entering sets the flag without pausing the show and hands the current bitmap to the
    // full-screen player, which centres it: (200, 150) is the middle of its 400 x 300 frame.
    change.Enter();
    EXPECT_TRUE(fullScreen.on);
    EXPECT_FALSE(show.Paused());
    KX_WAIT_TRUE(!fullPlayer.Player().Playing(), 5000);
    EXPECT_EQ(fullPlayer.Bitmap(), mainPlayer.Bitmap());
    EXPECT_EQ(fullPlayer.Frame().pixelColor(200, 150), QColor(Qt::green));  // centred there

    ticks.now += 1000;  // the next picture comes to the full-screen player
    KX_WAIT_TRUE(host.shown == 2 && !fullPlayer.Player().Playing(), 5000);
    EXPECT_EQ(fullPlayer.Frame().pixelColor(20, 20), QColor(Qt::blue));

    // Leaving brings the blue picture back to the main player, centred at (100, 75) of its 200 x
    // 150 frame. The third picture then wraps to index 0, which is red.
    change.Leave();
    EXPECT_FALSE(fullScreen.on);
    KX_WAIT_TRUE(!mainPlayer.Player().Playing(), 5000);
    EXPECT_EQ(mainPlayer.Frame().pixelColor(100, 75), QColor(Qt::blue));
    ticks.now += 1000;
    KX_WAIT_TRUE(host.shown == 3 && !mainPlayer.Player().Playing(), 5000);
    EXPECT_EQ(mainPlayer.Frame().pixelColor(20, 20), QColor(Qt::red));  // wrapped to the first

    QSignalSpy stopped(&show, &kx::slideshow::TSlideShowController::stopped);
    // Stop emits stopped once, before it returns.
    show.Stop();
    EXPECT_EQ(stopped.count(), 1);
    EXPECT_FALSE(show.Running());
}

} // namespace
