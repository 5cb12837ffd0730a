/*
 * Checks the busy bracket, TBusyGuard, on the main window and its folder watcher, using the
 * Browsing fixture. While any guard lives the window is busy, and a change the watcher is asked to
 * serve is only marked pending. When the outermost guard ends, even through an exception, the
 * window stops being busy and the change is served. Tool windows nest the same way. TWaitCursor
 * sets the wait override cursor for its scope and restores the one before it.
 */
#include "BrowsingFixture.h"
#include "browse/FolderWatcher.h"
#include "browse/ShellList.h"
#include "browse/ui/BusyGuards.h"
#include "support/WaitFor.h"

#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <stdexcept>

namespace kx::browse::test {
namespace {

using BusyGuards = Browsing;

TEST_F(BusyGuards, AChangeDuringTheBracketIsServedWhenTheOutermostEnds)
{
    // The first three-file listing must be in before d.jpg is written, so a count of 4 can only
    // come from the watcher.
    KX_WAIT_EQ(b->ShellList()->Count(), 3, 5000);
    TFolderWatcher* watcher = b->FolderWatcher();
    ASSERT_NE(watcher, nullptr);
    {
        TBusyGuard outer(*window, watcher);
        EXPECT_TRUE(window->Busy());
        writeJpeg(folder + "d.jpg");
        // Asked to serve while busy, the watcher only marks the change pending.
        watcher->ServeChange();
        EXPECT_TRUE(watcher->Pending());
        {
            TBusyGuard inner(*window, watcher);
        }
        // The inner bracket ends inside the outer one: still busy, the change still waits.
        EXPECT_TRUE(window->Busy());
        EXPECT_TRUE(watcher->Pending());
        EXPECT_EQ(b->ShellList()->Count(), 3);
    }
    EXPECT_FALSE(window->Busy());
    // Pending clears when the outer guard ends, but the list reaches 4 later, so that is waited
    // for.
    EXPECT_FALSE(watcher->Pending());
    KX_WAIT_EQ(b->ShellList()->Count(), 4, 5000);
}

TEST_F(BusyGuards, BusyEndsWhenTheBracketIsLeftByAnException)
{
    try {
        TBusyGuard busy(*window, b->FolderWatcher());
        throw std::runtime_error("tool failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_FALSE(window->Busy());
    // Without a watcher the bracket only turns the window busy.
    {
        TBusyGuard busy(*window, nullptr);
        EXPECT_TRUE(window->Busy());
    }
    EXPECT_FALSE(window->Busy());
}

TEST_F(BusyGuards, ToolWindowsNestTheirBrackets)
{
    b->BeginToolWindow();
    b->BeginToolWindow();
    b->EndToolWindow();
    // One of two nested Begin calls is still open, so the window stays busy.
    EXPECT_TRUE(window->Busy());
    b->EndToolWindow();
    EXPECT_FALSE(window->Busy());
}

TEST(WaitCursor, ShowsTheWaitCursorForItsScopeAndRestoresTheOneBefore)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        TWaitCursor wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            // A TWaitCursor made with false leaves the current wait cursor in place.
            TWaitCursor off(false);
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        TWaitCursor nested;
    }
    // Both nested wait cursors restored what came before them, so no override remains.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

} // namespace
} // namespace kx::browse::test
