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

TMainSelection::TMainSelection(TMainBrowser& browser, TFrmMain& window) : QObject(&browser), b_(browser), w_(window)
{
    refit_ = new QTimer(this);
    refit_->setSingleShot(true);
    refit_->setInterval(0);
    connect(refit_, &QTimer::timeout, this, &TMainSelection::refitPicture);
}

void TMainSelection::ShowSelected(bool force)
{
    TPictureDisplay& display = b_.Display();
    if (display.SlideShowRunning())
        return;
    if (showing_) {
        reshow_ = true;
        return;
    }
    TShellList& list = *b_.ShellList();
    showing_ = true;
    do {
        reshow_ = false;
        const int index = list.SelectedIndex();
        lastShown_ = index;
        if (index < 0) {
            display.ClearPicture();
            display.ShowPicture();
            break;
        }
        TWaitCursor wait;
        b_.LoadIndicator()->setValue(0);
        const int result = display.LoadPicture(list.FullPath(index));
        if (force || result != TPictureDisplay::Unchanged)
            display.ShowPicture();
        else
            display.UpdateStatus();
        b_.LoadIndicator()->setValue(0);
        if (preloadNext_ && list.Count() > 1)
            display.PreloadAfterPaint(list.FullPath((index + 1) % list.Count()));
        preloadNext_ = false;
    } while (reshow_);
    showing_ = false;
    // A folder change that came while the picture loaded is served now.
    b_.EndBusy();
}

void TMainSelection::SelectEntry(int index)
{
    if (b_.Display().SlideShowRunning() || index < 0 || index >= b_.ShellList()->Count())
        return;
    b_.FileList().UnselectAll();
    SelectAndShow(index, true);
}

void TMainSelection::SelectAndShow(int index, bool force)
{
    TShellList& list = *b_.ShellList();
    {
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
    if (count == 1 && current == 0)
        return;
    w_.SetReady(false);
    if (!next)
        b_.Display().StashCurrent();
    b_.FileList().UnselectAll();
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
    w_.SetReady(true);
    b_.EndBusy();
    b_.Keys().ServeHeldLater();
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
    if (!w_.Ready() || showing_ || display.Loading()) {
        refit_->start(20);  // after the running picture operation
        return;
    }
    PictureOperation([this, &display] {
        // A larger view may want the picture decoded at a larger scale; the shown picture
        // otherwise stays as it is (turned, zoomed by hand) and only the zoom mode is applied.
        TShellList& list = *b_.ShellList();
        const int index = list.SelectedIndex();
        if (index >= 0 && list.FullPath(index).compare(display.FileName(), Qt::CaseInsensitive) == 0 &&
            display.LoadPicture(display.FileName()) != TPictureDisplay::Unchanged) {
            display.ShowPicture();
            return;
        }
        display.ApplyZoomMode();
        display.UpdateStatus();
    });
}

} // namespace kx::browse
