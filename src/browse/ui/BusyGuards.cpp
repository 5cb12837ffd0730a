#include "browse/ui/BusyGuards.h"

#include "browse/FolderWatcher.h"
#include "browse/FrmMain.h"

namespace kx::browse {

TBusyGuard::TBusyGuard(TFrmMain& window, TFolderWatcher* watcher)
    : window_(window), watcher_(watcher), wasBusy_(window.Busy())
{
    window_.SetBusy(true);
}

TBusyGuard::~TBusyGuard()
{
    window_.SetBusy(wasBusy_);
    // An inner bracket leaves the waiting change to the outer one.
    if (!wasBusy_ && watcher_)
        watcher_->ServePending();
}

} // namespace kx::browse
