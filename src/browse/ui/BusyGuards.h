#pragma once
// The main window's two brackets, as scopes: whatever returns or throws inside them, the window
// leaves the busy state and the cursor comes back.

#include <QCursor>
#include <QGuiApplication>

namespace kx::browse {

class TFrmMain;
class TFolderWatcher;

// The window is busy for the guard's lifetime: navigation keys, folder refreshes and hand-overs
// from a second instance wait (or are dropped). On the way out the window gets back the state it
// had; when that is not busy, a folder change that arrived meanwhile is served.
class TBusyGuard {
public:
    TBusyGuard(TFrmMain& window, TFolderWatcher* watcher);
    ~TBusyGuard();
    TBusyGuard(const TBusyGuard&) = delete;
    TBusyGuard& operator=(const TBusyGuard&) = delete;

private:
    TFrmMain& window_;
    TFolderWatcher* watcher_;
    bool wasBusy_;
};

// The wait cursor over the whole program for the guard's lifetime (none when `on` is false).
// Inline: the tool-window bracket (ToolWindowHost.h) uses it from libraries below this one.
class TWaitCursor {
public:
    explicit TWaitCursor(bool on = true) : on_(on)
    {
        if (on_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TWaitCursor()
    {
        if (on_)
            QGuiApplication::restoreOverrideCursor();
    }
    TWaitCursor(const TWaitCursor&) = delete;
    TWaitCursor& operator=(const TWaitCursor&) = delete;

private:
    bool on_;
};

} // namespace kx::browse
