/*
 * Keeps track of which name-list entry is shown and drives the picture display for it.
 * requestPicture records the awaited path in showing_ and either gets an answer at once or waits
 * for the display's pictureRequestDone signal, which arrives in pictureCame; an answer for any
 * other path is dropped. Picture commands go through PictureOperation: it clears the window's
 * ready state and keeps it cleared (holdingReady_) while a decode it started runs, until
 * pictureCame or pendingLoadFinished calls endOperation. eventsOn_ silences
 * NameListSelectionChanged while this code changes the selection itself, and a single-shot timer
 * puts refits off until the layout has settled.
 */
#include "browse/ui/MainSelection.h"

#include "browse/FileListDisplay.h"
#include "browse/FrmMain.h"
#include "browse/MainSlideShow.h"
#include "browse/ShellList.h"
#include "browse/ui/BusyGuards.h"
#include "browse/ui/MainBrowser.h"
#include "browse/ui/MainKeys.h"

#include <QProgressBar>
#include <QTimer>

namespace kx::browse {

// The browser is the QObject parent, so this object goes away with the browser and must not
// outlive it.
TMainSelection::TMainSelection(TMainBrowser& browser, TFrmMain& window) : QObject(&browser), b_(browser), w_(window)
{
    // Interval 0 with single shot: several ScheduleRefit calls in one pass of the event loop give
    // one refit, run after the pending layout events.
    refit_ = new QTimer(this);
    refit_->setSingleShot(true);
    refit_->setInterval(0);
    connect(refit_, &QTimer::timeout, this, &TMainSelection::refitPicture);
    connect(&b_.Display(), &TPictureDisplay::pictureRequestDone, this, &TMainSelection::pictureCame);
    connect(&b_.Display(), &TPictureDisplay::pendingLoadFinished, this, &TMainSelection::pendingLoadFinished);
}

TMainSelection::~TMainSelection() = default;

void TMainSelection::ShowSelected(bool force)
{
    TPictureDisplay& display = b_.Display();
    if (display.SlideShowRunning())
        return;
    TShellList& list = *b_.ShellList();
    const int index = list.SelectedIndex();
    lastShown_ = index;
    // Nothing selected: a held operation is released, the pending request is cancelled, and
    // showing_ is cleared so that a late answer is ignored.
    if (index < 0) {
        if (holdingReady_)
            endOperation();
        display.CancelPictureRequest();
        showing_.clear();
        waitCursor_.reset();
        display.ClearPicture();
        display.ShowPicture();
        b_.EndBusy();
        return;
    }
    // A picture still on its way that was to be shown anyway keeps that wish for this one.
    showForced_ = force || (!showing_.isEmpty() && showForced_);
    // A selection request, not a refit, so an unchanged answer does not reapply the zoom mode
    // here.
    refitting_ = false;
    requestPicture(list.FullPath(index), true);
}

void TMainSelection::requestPicture(const QString& path, bool waitCursor)
{
    b_.LoadIndicator()->setValue(0);
    if (waitCursor && !waitCursor_)
        waitCursor_ = std::make_unique<TWaitCursor>();
    // Set before RequestPictureNow, because pictureCame compares the answer's path with showing_
    // and would drop an immediate answer otherwise.
    showing_ = path;
    // Shown at once when it needs no decode (preloaded, already shown, missing).
    const int result = b_.Display().RequestPictureNow(path);
    if (result != TPictureDisplay::Pending)
        pictureCame(path, result);
}

void TMainSelection::pictureCame(const QString& path, int result)
{
    TPictureDisplay& display = b_.Display();
    // The slide show's own pictures, and answers for a picture no longer wanted, are not ours.
    if (showing_.isEmpty() || showing_.compare(path, Qt::CaseInsensitive) != 0 || display.SlideShowRunning())
        return;
    showing_.clear();
    waitCursor_.reset();
    // A newer picture replaced the one a picture operation waited for.
    if (holdingReady_)
        endOperation();
    // A forced or changed picture is shown in full; an unchanged one only gets the zoom mode again
    // (when refitting) and its status.
    if (showForced_ || result != TPictureDisplay::Unchanged) {
        display.ShowPicture();
    } else {
        if (refitting_)
            display.ApplyZoomMode();
        display.UpdateStatus();
    }
    showForced_ = false;
    refitting_ = false;
    b_.LoadIndicator()->setValue(0);
    TShellList& list = *b_.ShellList();
    // Decodes the entry after the shown one ahead, wrapping: with 5 entries and lastShown_ 4 it
    // preloads entry 0.
    if (preloadNext_ && list.Count() > 1 && lastShown_ >= 0)
        display.PreloadAfterPaint(list.FullPath((lastShown_ + 1) % list.Count()));
    preloadNext_ = false;
    // A folder change that came while the picture loaded is served now.
    b_.EndBusy();
}

void TMainSelection::SelectEntry(int index)
{
    // Out-of-range indexes and a running show leave the selection as it is.
    if (b_.Display().SlideShowRunning() || index < 0 || index >= b_.ShellList()->Count())
        return;
    b_.FileList().UnselectAll();
    SelectAndShow(index, true);
}

void TMainSelection::SelectAndShow(int index, bool force)
{
    TShellList& list = *b_.ShellList();
    {
        // The old value is restored rather than true, so a caller that already turned events off
        // keeps them off.
        const bool old = eventsOn_;
        eventsOn_ = false;
        list.SetFocused(index);
        list.SetSelected(index, true);
        list.ScrollToEntry(index);
        if (b_.FileList().Mode == TFileListDisplay::kThumbnailGrid)
            b_.FileList().FillGrid();
        eventsOn_ = old;
    }
    if (b_.SlideShow())
        b_.SlideShow()->UpdateStrip();
    ShowSelected(force);
}

void TMainSelection::NameListSelectionChanged()
{
    TPictureDisplay& display = b_.Display();
    if (!eventsOn_ || display.SlideShowRunning())
        return;
    TShellList& list = *b_.ShellList();
    const int focused = list.FocusedIndex();
    // The next selected entry after the focused one takes the focus, else the last selected one:
    // focused 3 with {1, 5, 7} selected gives 5, with {1, 2} gives 2, with none gives -1 and
    // clears the picture.
    if (focused >= 0 && !list.IsSelected(focused)) {
        // A Ctrl click took the focused entry out of the selection.
        const QList<int> selected = list.SelectedIndexes();
        eventsOn_ = false;
        int next = -1;
        for (int i : selected)
            if (i > focused) {
                next = i;
                break;
            }
        if (next < 0 && !selected.isEmpty())
            next = selected.last();
        list.SetFocused(next);
        eventsOn_ = true;
        if (next < 0) {
            display.ClearPicture();
            display.ShowPicture();
            return;
        }
    }
    const int index = list.SelectedIndex();
    // Only a different entry is shown again; a change that keeps the same entry refreshes the
    // status only.
    if (index >= 0 && index != lastShown_)
        ShowSelected(true);
    else
        display.UpdateStatus();
}

void TMainSelection::Step(bool next)
{
    TShellList& list = *b_.ShellList();
    const int count = list.Count();
    if (b_.Display().SlideShowRunning() || count == 0)
        return;
    const int current = list.SelectedIndex();
    // A single entry that is already selected leaves nothing to step to.
    if (count == 1 && current == 0)
        return;
    w_.SetReady(false);
    if (!next)
        b_.Display().StashCurrent();
    b_.FileList().UnselectAll();
    // Wraps both ways: with 5 entries, 4 steps forward to 0 and 0 back to 4; with nothing
    // selected, forward starts at 0 and back at the last entry.
    int target;
    if (current < 0)
        target = next ? 0 : count - 1;
    else
        target = next ? (current + 1) % count : (current - 1 + count) % count;
    preloadNext_ = true;
    SelectAndShow(target, true);
    b_.FocusBrowsingList();
    w_.SetReady(true);
    b_.EndBusy();
    b_.Keys().ServeHeldLater();
}

void TMainSelection::FirstPicture()
{
    if (b_.Display().SlideShowRunning() || b_.ShellList()->Count() == 0)
        return;
    b_.FileList().UnselectAll();
    preloadNext_ = true;
    SelectAndShow(0, true);
}

void TMainSelection::LastPicture()
{
    if (b_.Display().SlideShowRunning() || b_.ShellList()->Count() == 0)
        return;
    b_.FileList().UnselectAll();
    preloadNext_ = true;
    SelectAndShow(b_.ShellList()->Count() - 1, true);
}

// ---------------------------------------------------------------------------------------------
// Picture commands

void TMainSelection::ZoomIn()
{
    PictureOperation([this] { b_.Display().ZoomIn(); });
}

void TMainSelection::ZoomOut()
{
    PictureOperation([this] { b_.Display().ZoomOut(); });
}

void TMainSelection::ToggleActualSize()
{
    TPictureDisplay& display = b_.Display();
    if (!display.Loaded())
        return;
    // Any mode other than ActualSize switches to ActualSize; only ActualSize goes back to
    // FitWindow.
    PictureOperation([&display] {
        display.SetZoomMode(display.Zoom() == TPictureDisplay::ActualSize ? TPictureDisplay::FitWindow
                                                                          : TPictureDisplay::ActualSize);
    });
}

void TMainSelection::PictureDoubleClicked(QPoint viewPos, QSize viewSize)
{
    TPictureDisplay& display = b_.Display();
    // A running show changes pictures by itself: only the switch to or from full screen applies.
    if (display.SlideShowRunning()) {
        if (display.DCFunc() == TPictureDisplay::kDCFullScreen && b_.SlideShow())
            b_.SlideShow()->ToggleFullScreen();
        return;
    }
    PictureOperation([&display, viewPos, viewSize] { display.DoubleClick(viewPos, viewSize); });
}

void TMainSelection::PictureOperation(const std::function<void()>& operation)
{
    w_.SetReady(false);
    operation();
    // A zoom or turn that decodes the picture again is under way until that decode has come.
    if (showing_.isEmpty() && b_.Display().Loading()) {
        holdingReady_ = true;
        return;
    }
    endOperation();
}

void TMainSelection::endOperation()
{
    holdingReady_ = false;
    w_.SetReady(true);
    b_.EndBusy();
    b_.Keys().ServeHeldLater();
}

void TMainSelection::pendingLoadFinished()
{
    // Called when a pending load ends; a held operation is released only if no further load has
    // started.
    if (holdingReady_ && !b_.Display().Loading())
        endOperation();
}

void TMainSelection::ScheduleRefit()
{
    refit_->start(0);
}

void TMainSelection::refitPicture()
{
    TPictureDisplay& display = b_.Display();
    if (display.SlideShowRunning() || display.FullScreen() || !display.Loaded())
        return;
    // Tried again every 20 ms until the window is ready and no request or decode is running.
    if (!w_.Ready() || !showing_.isEmpty() || display.Loading()) {
        refit_->start(20);  // after the running picture operation
        return;
    }
    // A larger view may want the picture decoded at a larger scale; the shown picture
    // otherwise stays as it is (turned, zoomed by hand) and only the zoom mode is applied.
    TShellList& list = *b_.ShellList();
    const int index = list.SelectedIndex();
    // The selected file is the one shown: it is asked for again without a wait cursor, and
    // refitting_ makes an unchanged answer apply just the zoom mode.
    if (index >= 0 && list.FullPath(index).compare(display.FileName(), Qt::CaseInsensitive) == 0) {
        showForced_ = false;
        refitting_ = true;
        PictureOperation([this, &display] { requestPicture(display.FileName(), false); });
        return;
    }
    PictureOperation([&display] {
        display.ApplyZoomMode();
        display.UpdateStatus();
    });
}

} // namespace kx::browse
