#include "browse/FileListDisplay.h"

#include "settings/VxRegistryControl.h"
#include "browse/ShellList.h"
#include "browse/ui/BusyGuards.h"
#include "imaging/ThumbGrid.h"

#include <QApplication>
#include <QCollator>
#include <QScrollBar>
#include <QSet>
#include <QItemSelection>

#include <utility>
#include <QStyle>

#include <cmath>

namespace kx::browse {

namespace {
const QString kSection = QStringLiteral("FileListClass");

} // namespace

void TFileListDisplay::LoadSettings()
{
    DCFunc = registry_->ReadInteger(kSection, QStringLiteral("DCFunc"), kDCFullScreen);
    const int size = registry_->ReadInteger(kSection, QStringLiteral("ThumbSizeIndex"), 3);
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
        NameList->ScrollToEntry(NameList->FocusedIndex());
        NameList->setFocus();
    }
}

void TFileListDisplay::FillGrid()
{
    if (!Grid || !NameList)
        return;
    EventsOff off(SelectionEventsOn);
    const bool suppressed = Grid->selectionEventsSuppressed();
    Grid->setSelectionEventsSuppressed(true);
    if (Grid->folder().compare(NameList->Folder(), Qt::CaseInsensitive) != 0 || Grid->folder().isEmpty()) {
        Grid->clear();
        Grid->setFolder(NameList->Folder());
        Grid->addNames(NameList->Folder(), NameList->Names());
        for (int i : NameList->SelectedIndexes())
            Grid->setSelected(i, true);
    } else {
        // Only the selected entries are asked about: the folder may hold hundreds of thousands.
        Grid->clearSelection();
        for (int i : NameList->SelectedIndexes())
            if (i < Grid->count())
                Grid->setSelected(i, true);
    }
    Grid->setSelectionEventsSuppressed(suppressed);
    ScrollGridToSelected();
}

void TFileListDisplay::KeepOnlyFocused()
{
    if (!NameList)
        return;
    EventsOff off(SelectionEventsOn);
    const int focused = NameList->FocusedIndex();
    for (int i : NameList->SelectedIndexes()) {
        if (i == focused)
            continue;
        NameList->SetSelected(i, false);
        if (Grid && Mode == kThumbnailGrid && i < Grid->count())
            Grid->setSelected(i, false);
        if (Strip && Strip->isVisible() && i < Strip->count())
            Strip->setSelected(i, false);
    }
}

void TFileListDisplay::UnselectAll()
{
    if (!NameList)
        return;
    EventsOff off(SelectionEventsOn);
    NameList->clearSelection();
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
    if (index >= 0 && !Grid->isFullyVisible(index))
        Grid->scrollToIndex(index);
    Grid->setSelectionEventsSuppressed(suppressed);
}

void TFileListDisplay::GridSelectionChanged(int clicked, bool slideShowRunning)
{
    if (!Grid || !NameList || (SelectionEventsOn && !*SelectionEventsOn))
        return;
    {
        EventsOff off(SelectionEventsOn);
        for (int i = 0; i < Grid->count() && i < NameList->Count(); ++i)
            NameList->SetSelected(i, Grid->isSelected(i));
        if (clicked >= 0 && clicked < NameList->Count()) {
            NameList->SetFocused(clicked);
            NameList->SetSelected(clicked, true);
        }
    }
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
    const int pane = Grid->parentWidget() ? Grid->parentWidget()->width() : Grid->width();
    Grid->setMultiLine(true, Grid->columnsForWidth(pane));
    const int index = Grid->currentIndex();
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
        MultiLine = true;
        UpdateColumns();
    } else {
        MultiLine = false;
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
    // 2.
    kept_.clear();
    for (int i : NameList->SelectedIndexes())
        kept_.insert(NameList->Name(i).toLower());
    const int selIndex = NameList->SelectedIndex();
    keptCurrent_ = selIndex >= 0 ? NameList->Name(selIndex) : QString();
    // 3. The names come back through Refreshed.
    NameList->Refresh(false);
}

void TFileListDisplay::Refreshed()
{
    if (!NameList)
        return;
    const QSet<QString> wanted = std::exchange(kept_, {});
    const QString current = std::exchange(keptCurrent_, QString());
    bool show = false;
    bool clear = false;
    {
        EventsOff off(SelectionEventsOn);
        // 4. One selection change for all the kept names.
        QItemSelection kept;
        QList<int> nowSelected;
        int found = -1;
        for (int i = 0; i < NameList->Count(); ++i) {
            const QString& name = NameList->Name(i);
            if (!current.isEmpty() && found < 0 && name.compare(current, Qt::CaseInsensitive) == 0)
                found = i;
            if (!wanted.isEmpty() && wanted.contains(name.toLower())) {
                const QModelIndex at = NameList->model()->index(i, 0);
                kept.select(at, at);
                nowSelected << i;
            }
        }
        if (!kept.isEmpty())
            NameList->selectionModel()->select(kept, QItemSelectionModel::Select);
        // 5. The shown file itself, else the next one after it in the list's order among the
        // kept ones (all entries when none is kept), else the one before.
        if (!current.isEmpty()) {
            if (found >= 0 && !nowSelected.isEmpty() && !nowSelected.contains(found))
                found = -1;
            if (found < 0) {
                QCollator collator;
                collator.setCaseSensitivity(Qt::CaseInsensitive);
                const QCollatorSortKey key = collator.sortKey(current);
                const auto after = [&](int i) { return collator.sortKey(NameList->Name(i)).compare(key) > 0; };
                // The list is in collation order: the first entry after the name is found by halving.
                QList<int> pool = nowSelected;
                if (pool.isEmpty()) {
                    int lo = 0, hi = NameList->Count();
                    while (lo < hi) {
                        const int mid = (lo + hi) / 2;
                        if (after(mid))
                            hi = mid;
                        else
                            lo = mid + 1;
                    }
                    found = lo < NameList->Count() ? lo : NameList->Count() - 1;
                } else {
                    for (int i : pool) {
                        found = i;
                        if (after(i))
                            break;
                    }
                }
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
