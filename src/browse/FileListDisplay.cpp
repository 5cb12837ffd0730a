#include "browse/FileListDisplay.h"

#include "settings/VxRegistryControl.h"
#include "browse/ShellList.h"
#include "browse/ui/BusyGuards.h"
#include "imaging/ThumbGrid.h"

#include <QApplication>
#include <QCollator>
#include <QScrollBar>
#include <QSet>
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
        if (QListWidgetItem* it = NameList->currentItem())
            NameList->scrollToItem(it);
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
        QStringList paths;
        paths.reserve(NameList->Count());
        for (int i = 0; i < NameList->Count(); ++i)
            paths << NameList->FullPath(i);
        Grid->addEntries(paths);
        for (int i : NameList->SelectedIndexes())
            Grid->setSelected(i, true);
    } else {
        for (int i = 0; i < NameList->Count() && i < Grid->count(); ++i)
            Grid->setSelected(i, NameList->IsSelected(i));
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
    QStringList selected;
    for (int i : NameList->SelectedIndexes())
        selected << NameList->Name(i);
    const int selIndex = NameList->SelectedIndex();
    const QString current = selIndex >= 0 ? NameList->Name(selIndex) : QString();
    bool show = false;
    bool clear = false;
    {
        EventsOff off(SelectionEventsOn);
        // 3.
        NameList->Refresh(false);
        // 4.
        QSet<QString> wanted;
        for (const QString& n : selected)
            wanted.insert(n.toLower());
        QList<int> nowSelected;
        for (int i = 0; i < NameList->Count(); ++i) {
            if (wanted.contains(NameList->Name(i).toLower())) {
                NameList->SetSelected(i, true);
                nowSelected << i;
            }
        }
        // 5.
        if (!current.isEmpty()) {
            QList<int> pool = nowSelected;
            if (pool.isEmpty())
                for (int i = 0; i < NameList->Count(); ++i)
                    pool << i;
            QCollator collator;
            collator.setCaseSensitivity(Qt::CaseInsensitive);
            int found = -1, after = -1, before = -1;
            for (int i : pool) {
                const int c = collator.compare(NameList->Name(i), current);
                if (NameList->Name(i).compare(current, Qt::CaseInsensitive) == 0) {
                    found = i;
                    break;
                }
                if (c > 0 && after < 0)
                    after = i;
                if (c < 0)
                    before = i;
            }
            if (found < 0)
                found = after >= 0 ? after : before;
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
