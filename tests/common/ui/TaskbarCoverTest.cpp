// Covering and lifting the desktop's task bar through a window's full-screen state.
#include "common/ui/TaskbarCover.h"
#include "common/ui/WidgetHelpers.h"
#include "support/WaitFor.h"

#include <QScreen>
#include <QWidget>
#include <gtest/gtest.h>

using namespace kx::common;

namespace {

class TaskbarCoverTest : public ::testing::Test {
protected:
    // Each test starts from a window already visible, waiting up to two seconds for it to show.
    void SetUp() override
    {
        window.show();
        KX_WAIT_TRUE(window.isVisible(), 2000);
    }
    QWidget window;
    // cover is declared after window, so it is built with a pointer to a window that already
    // exists and is destroyed before that window.
    TaskbarCover cover{&window};
};

TEST_F(TaskbarCoverTest, LiftLeavesFullScreenForTheWorkAreaAndLowerReturns)
{
    cover.Cover();
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_FALSE(cover.Lifted());

    // Lift trades full screen for maximized, so the frame settles on the screen's available
    // geometry. The wait gives the window system time to apply it.
    cover.Lift();
    EXPECT_TRUE(cover.Lifted());
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(window.isMaximized());
    KX_WAIT_EQ(window.frameGeometry(), window.screen()->availableGeometry(), 2000);

    cover.Lower();
    EXPECT_FALSE(cover.Lifted());
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_FALSE(window.isMaximized());
}

TEST_F(TaskbarCoverTest, SecondLiftOrLowerChangesNothing)
{
    cover.Cover();
    cover.Lift();
    // While lifted, the state is changed by hand. A second Lift must not touch it, and a Lower on
    // a cover no longer lifted must not bring back full screen.
    window.setWindowState(Qt::WindowNoState);   // the user's own change meanwhile
    cover.Lift();
    EXPECT_EQ(window.windowState(), Qt::WindowNoState) << "already lifted: left alone";
    cover.Lower();
    EXPECT_TRUE(window.isFullScreen());
    window.setWindowState(Qt::WindowNoState);
    cover.Lower();
    EXPECT_EQ(window.windowState(), Qt::WindowNoState) << "nothing lifted: nothing to lower";
}

TEST_F(TaskbarCoverTest, AWindowThatDoesNotCoverTheTaskbarIsNotMoved)
{
    const QRect before = window.geometry();
    // Without a prior Cover the window is not full screen, so Lift records no lift and changes
    // neither state nor geometry.
    cover.Lift();
    EXPECT_FALSE(cover.Lifted());
    EXPECT_EQ(window.windowState(), Qt::WindowNoState);
    EXPECT_EQ(window.geometry(), before);
}

TEST_F(TaskbarCoverTest, AHiddenWindowGaveTheTaskbarBackAndIsNotShownAgain)
{
    cover.Cover();
    cover.Lift();
    // Lower on a hidden window clears the lift without showing the window again.
    window.hide();
    cover.Lower();
    EXPECT_FALSE(window.isVisible());
    EXPECT_FALSE(cover.Lifted());

    window.show();
    cover.Cover();
    cover.Lift();
    window.hide();
    // Release while hidden ends the lift, so the later Lower finds nothing lifted and leaves the
    // window out of full screen.
    cover.Release();
    window.show();
    cover.Lower();
    EXPECT_FALSE(window.isFullScreen()) << "released: the lift was over when the window hid";
}

TEST(TaskbarHelpers, ActOnTheTopLevelWindowAndRefuseNone)
{
    EXPECT_FALSE(HideTaskbar(nullptr));
    EXPECT_FALSE(ShowTaskbar(nullptr));
    QWidget window;
    auto* child = new QWidget(&window);
    window.show();
    KX_WAIT_TRUE(window.isVisible(), 2000);
    // Given a child, HideTaskbar and ShowTaskbar act on its top-level window; given nullptr, both
    // return false.
    EXPECT_TRUE(HideTaskbar(child));
    EXPECT_TRUE(window.isFullScreen());
    EXPECT_TRUE(ShowTaskbar(child));
    EXPECT_FALSE(window.isFullScreen());
    EXPECT_TRUE(window.isMaximized());
}

TEST(TaskbarHelpers, HidingTheTaskbarDoesNotShowAHiddenWindow)
{
    QWidget window;
    // A window never shown gets the full-screen flag in its state but stays hidden.
    EXPECT_TRUE(HideTaskbar(&window));
    EXPECT_FALSE(window.isVisible());
    EXPECT_TRUE(window.windowState().testFlag(Qt::WindowFullScreen));
}

} // namespace
