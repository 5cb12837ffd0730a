/*
 * Switches the folder view between the name list and the thumbnail grid, copies selection between
 * them, and keeps three list settings in the registry. The name list is the master: FillGrid,
 * KeepOnlyFocused and UnselectAll push its state to the grid and strip, and GridSelectionChanged
 * pulls the grid's state back. Each of these methods turns the shared SelectionEventsOn flag off
 * for its own changes, so the grid events they cause are dropped and do not echo back. Keeping the
 * selection across a refresh takes two calls: RefreshKeepingSelection notes the names, and
 * Refreshed restores them once the list holds the new listing.
 */
#include "browse/FileListDisplay.h"

#include "settings/VxRegistryControl.h"
#include "browse/ShellList.h"
#include "browse/ui/BusyGuards.h"
#include "imaging/ThumbGrid.h"

#include <QApplication>
#include <QCollator>
#include <QScrollBar>
#include <QItemSelection>

#include <QStyle>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kx::browse {

namespace {
// The one registry section that DCFunc, ThumbSizeIndex and ThumbModeOnStartup share.
const QString kSection = QStringLiteral("FileListClass");

// The runs of selected cells of a grid, in order, cut at the name list's length.
QList<TShellList::RowRange> GridSelectedRanges(const kx::imaging::ThumbGrid& grid, int limit)
{
    QList<TShellList::RowRange> ranges;
    for (const auto& [first, last] : grid.selectedRanges()) {
        // Runs are taken in order, so the first run starting at or past the limit ends the scan.
        // With limit 10, runs (2,4), (8,12) and (15,20) give (2,4) and (8,9).
        if (first >= limit)
            break;
        ranges.append({first, std::min(last, limit - 1)});
    }
    return ranges;
}

} // namespace

void TFileListDisplay::LoadSettings()
{
    // Not range-checked: DoubleClick treats any value other than kDCAddToBasket as the full-screen
    // switch.
    DCFunc = registry_->ReadInteger(kSection, QStringLiteral("DCFunc"), kDCFullScreen);
    const int size = registry_->ReadInteger(kSection, QStringLiteral("ThumbSizeIndex"), 3);
    // A stored 0 or 9 reads as 3.
    ThumbSizeIndex = size >= 1 && size <= 7 ? size : 3;
    ThumbModeOnStartup = registry_->ReadBool(kSection, QStringLiteral("ThumbModeOnStartup"), false);
}

void TFileListDisplay::SetDCFunc(int value)
{
    if (value == DCFunc)
        return;
    DCFunc = value;
    registry_->WriteInteger(kSection, QStringLiteral("DCFunc"), value);
}

void TFileListDisplay::SetThumbSizeIndex(int index)
{
    // An index outside 1..7 changes neither the field nor the registry.
    if (index == ThumbSizeIndex || index < 1 || index > 7)
        return;
    ThumbSizeIndex = index;
    registry_->WriteInteger(kSection, QStringLiteral("ThumbSizeIndex"), index);
}

void TFileListDisplay::ToggleThumbModeOnStartup()
{
    ThumbModeOnStartup = !ThumbModeOnStartup;
    registry_->WriteBool(kSection, QStringLiteral("ThumbModeOnStartup"), ThumbModeOnStartup);
}

QString TFileListDisplay::HintText(const QString& name, const QString& info)
{
    return info.isEmpty() ? name : name + QStringLiteral("\r\n") + info;
}

void TFileListDisplay::ShowThumbnails()
{
    Mode = kThumbnailGrid;
    if (Grid)
        Grid->show();
    if (NameList)
        NameList->hide();
    FillGrid();
    if (Grid)
        Grid->setFocus();
}

void TFileListDisplay::ShowNames()
{
    if (Grid)
        Grid->hide();
    if (NameList)
        NameList->show();
    Mode = kNameList;
    if (NameList) {
        // The focused entry may have moved while the grid was shown, because GridSelectionChanged
        // sets it.
        NameList->ScrollToEntry(NameList->FocusedIndex());
        NameList->setFocus();
    }
}

void TFileListDisplay::FillGrid()
{
    if (!Grid || !NameList)
        return;
    EventsOff off(SelectionEventsOn);
    // The grid's own suppression is saved and restored, not reset to false, so a caller that had
    // already suppressed it keeps that.
    const bool suppressed = Grid->selectionEventsSuppressed();
    Grid->setSelectionEventsSuppressed(true);
    // An empty grid folder marks the grid as stale; ChangeThumbSize and RefreshKeepingSelection
    // set it to force a rebuild here. A grid that already holds the same folder only has its
    // selection redone.
    if (Grid->folder().compare(NameList->Folder(), Qt::CaseInsensitive) != 0 || Grid->folder().isEmpty()) {
        Grid->clear();
        Grid->setFolder(NameList->Folder());
        Grid->addNames(NameList->Folder(), NameList->Names());
    } else {
        Grid->clearSelection();
    }
    // Only the selected entries are asked about: the folder may hold hundreds of thousands.
    for (const TShellList::RowRange& r : NameList->SelectedRanges())
        for (int i = r.first; i <= r.second && i < Grid->count(); ++i)
            Grid->setSelected(i, true);
    Grid->setSelectionEventsSuppressed(suppressed);
    ScrollGridToSelected();
}

void TFileListDisplay::KeepOnlyFocused()
{
    if (!NameList)
        return;
    EventsOff off(SelectionEventsOn);
    // The focused row stays selected only if it was selected already.
    const int focused = NameList->FocusedIndex();
    const bool keep = NameList->IsSelected(focused);
    // One selection change, however many entries were selected.
    const QList<TShellList::RowRange> ranges = NameList->SelectedRanges();
    NameList->SelectRanges(keep ? QList<TShellList::RowRange>{{focused, focused}} : QList<TShellList::RowRange>{});
    // The grid is touched only in thumbnail mode, and the strip only while it is visible.
    for (kx::imaging::ThumbGrid* g : {Mode == kThumbnailGrid ? Grid : nullptr, Strip && Strip->isVisible() ? Strip : nullptr}) {
        if (!g)
            continue;
        for (const TShellList::RowRange& r : ranges)
            for (int i = r.first; i <= r.second && i < g->count(); ++i)
                if (i != focused)
                    g->setSelected(i, false);
    }
}

void TFileListDisplay::UnselectAll()
{
    if (!NameList)
        return;
    EventsOff off(SelectionEventsOn);
    NameList->clearSelection();
    // Nothing stays focused or current in any view, whatever the mode.
    NameList->SetFocused(-1);
    for (kx::imaging::ThumbGrid* g : {Grid, Strip}) {
        if (!g)
            continue;
        g->clearSelection();
        g->setCurrentIndex(-1);
    }
}

void TFileListDisplay::ScrollGridToSelected()
{
    if (!Grid || !NameList)
        return;
    const bool suppressed = Grid->selectionEventsSuppressed();
    Grid->setSelectionEventsSuppressed(true);
    const int index = NameList->SelectedIndex();
    Grid->setCurrentIndex(index);
    // A SelectedIndex of -1 clears the grid's current cell and skips the scroll.
    if (index >= 0 && !Grid->isFullyVisible(index))
        Grid->scrollToIndex(index);
    Grid->setSelectionEventsSuppressed(suppressed);
}

void TFileListDisplay::GridSelectionChanged(int clicked, bool slideShowRunning)
{
    // With no flag pointer set, every grid event is handled.
    if (!Grid || !NameList || (SelectionEventsOn && !*SelectionEventsOn))
        return;
    {
        EventsOff off(SelectionEventsOn);
        QList<TShellList::RowRange> ranges = GridSelectedRanges(*Grid, NameList->Count());
        // The clicked cell becomes focused and is added even if the grid reports it unselected.
        // The runs are then merged again.
        if (clicked >= 0 && clicked < NameList->Count()) {
            NameList->SetFocused(clicked);
            ranges.append({clicked, clicked});
            ranges = TShellList::Merged(std::move(ranges));
        }
        // The name list takes the grid's selection in one change: a change per entry costs a
        // click in a folder of 200,000 a tenth of a second, and a Shift click across 100,000 cells
        // minutes.
        NameList->SelectRanges(ranges);
    }
    // The show request is forced even when this entry is already shown, except during a slide
    // show.
    if (!slideShowRunning)
        emit showSelectedRequested(true);
}

void TFileListDisplay::DoubleClick()
{
    if (DCFunc == kDCAddToBasket)
        emit addShownToBasketRequested();
    else
        emit toggleFullScreenRequested();
}

void TFileListDisplay::UpdateColumns()
{
    if (!Grid || !MultiLine)
        return;
    // The width of the parent pane sets the column count; the grid's own width is used only when
    // it has no parent.
    const int pane = Grid->parentWidget() ? Grid->parentWidget()->width() : Grid->width();
    Grid->setMultiLine(true, Grid->columnsForWidth(pane));
    const int index = Grid->currentIndex();
    // The reflow moves rows, so the current cell is scrolled back into view.
    if (index >= 0 && !Grid->isFullyVisible(index))
        Grid->scrollToIndex(index);
}

void TFileListDisplay::SetMultiLine(bool on)
{
    if (!Grid)
        return;
    if (on) {
        if (Mode != kThumbnailGrid)
            ShowThumbnails();
        // Set before UpdateColumns, which does nothing while MultiLine is false.
        MultiLine = true;
        UpdateColumns();
    } else {
        MultiLine = false;
        // Turning multi-line off keeps the grid shown.
        Grid->setMultiLine(false);
    }
}

void TFileListDisplay::ChangeThumbSize(int index)
{
    if (index < 1 || index > 7)
        return;
    TWaitCursor wait;
    SetThumbSizeIndex(index);
    if (!Grid)
        return;
    Grid->setThumbSizeIndex(ThumbSizeIndex);
    // The grid is rebuilt even when the index is unchanged. Outside thumbnail mode, the empty
    // folder makes the next ShowThumbnails rebuild it.
    Grid->setFolder(QString());
    if (MultiLine)
        UpdateColumns();
    if (Mode == kThumbnailGrid)
        FillGrid();
}

void TFileListDisplay::RefreshKeepingSelection()
{
    if (!NameList)
        return;
    // 1.
    if (Grid)
        Grid->setFolder(QString());
    if (Strip)
        Strip->setFolder(QString());
    // 2. The names as they are (no per-name work here); the listing worker finds them again.
    QStringList kept;
    const QStringList& names = NameList->Names();
    for (const TShellList::RowRange& r : NameList->SelectedRanges())
        for (int i = r.first; i <= r.second; ++i)
            kept << names[i];
    const int selIndex = NameList->SelectedIndex();
    // keptCurrent_ carries the shown name until Refreshed runs.
    keptCurrent_ = selIndex >= 0 ? NameList->Name(selIndex) : QString();
    // 3. The names come back through Refreshed.
    NameList->Refresh(false, keptCurrent_.isEmpty() ? QStringList() : QStringList{keptCurrent_}, kept);
}

void TFileListDisplay::Refreshed()
{
    if (!NameList)
        return;
    // Taking and clearing the name means a later Refreshed without a new RefreshKeepingSelection
    // restores nothing.
    const QString current = std::exchange(keptCurrent_, QString());
    bool show = false;
    bool clear = false;
    {
        EventsOff off(SelectionEventsOn);
        // 4. One selection change for all the kept names, found on the listing worker.
        const QList<int> nowSelected = NameList->TakeKeptRows();
        NameList->SelectRanges(TShellList::RangesOf(nowSelected));
        // 5. The shown file itself, else the next one after it in the list's order among the
        // kept ones (all entries when none is kept), else the one before.
        if (!current.isEmpty()) {
            int found = NameList->IndexOfName(current);
            // When rows are kept, a shown name outside them is treated as missing, so the focus
            // stays inside the selection.
            if (found >= 0 && !nowSelected.isEmpty() && !std::binary_search(nowSelected.begin(), nowSelected.end(), found))
                found = -1;
            // This branch runs only on a non-empty list, so size is at least 1. If the list is
            // empty, found stays -1 and the picture is cleared.
            if (found < 0 && NameList->Count() > 0) {
                QCollator collator;
                collator.setCaseSensitivity(Qt::CaseInsensitive);
                const QCollatorSortKey key = collator.sortKey(current);
                const auto after = [&](int i) { return collator.sortKey(NameList->Name(i)).compare(key) > 0; };
                // The list is in collation order, and so are the kept rows: the first entry after the
                // name is found by halving.
                const bool all = nowSelected.isEmpty();
                const int size = all ? NameList->Count() : int(nowSelected.size());
                const auto row = [&](int k) { return all ? k : nowSelected[k]; };
                int lo = 0, hi = size;
                while (lo < hi) {
                    const int mid = (lo + hi) / 2;
                    if (after(row(mid)))
                        hi = mid;
                    else
                        lo = mid + 1;
                }
                // Kept rows a.jpg, c.jpg and e.jpg with d.jpg shown stop at lo 2, which gives
                // e.jpg. With z.jpg shown, lo reaches size, so the last one, e.jpg, is used.
                found = row(lo < size ? lo : size - 1);
            }
            if (found < 0) {
                clear = true;
            } else {
                NameList->SetFocused(found);
                NameList->SetSelected(found, true);
                show = true;
            }
        }
    }
    // Both signals are emitted after the block, once the flag has its old value again.
    if (clear)
        emit clearPictureRequested();
    if (show)
        emit showSelectedRequested(false);
    // 6.
    if (Mode == kThumbnailGrid)
        FillGrid();
    if (Strip && Strip->isVisible())
        emit refillStripRequested();
    // 7.
    RefreshPending = false;
}

} // namespace kx::browse
