/*
 * Keeps the image basket: an ordered list of file paths with a parallel vector of selection marks.
 * After each change, syncGrids mirrors them into up to two thumbnail grids, Grid and
 * FullScreenGrid. Thumbnail sizes and two display flags are read from the settings section at
 * construction and written back whenever they change. Mutating methods turn EventsOn off through
 * EventsOffGuard while they update the grids, so GridSelectionChanged ignores the selection
 * signals those updates cause. Any change clears AskBeforeAdding, which otherwise lets the next
 * Add ask whether to empty the basket first.
 */
#include "browse/ImageBasket.h"

#include "settings/VxRegistryControl.h"
#include "browse/ui/BusyGuards.h"
#include "imaging/ThumbGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QMessageBox>
#include <QTimer>

#include <memory>

namespace kx::browse {

namespace {

// How long the wait cursor stays after an addition, while the grid paints it.
constexpr int kWaitCursorHoldMs = 100;

const QString kSection = QStringLiteral("ImageBasket");

int sizeOrDefault(int value, int def)
{
    // Sizes are indices 1 to 7; a stored value outside that range, such as 0 or 9, falls back to
    // the screen-width default.
    return value >= 1 && value <= 7 ? value : def;
}

// Sets the flag false for its lifetime and true again when destroyed, whatever the flag held
// before.
struct EventsOffGuard {
    explicit EventsOffGuard(bool& flag) : flag_(flag) { flag_ = false; }
    ~EventsOffGuard() { flag_ = true; }
    bool& flag_;
};

} // namespace

// Screens narrower than 1280 pixels get smaller default cells: 4 for the basket grid and 5 for
// full screen; wider screens get 7 for both.
TImageBasket::TImageBasket(kx::settings::TVxRegistryControl& registry, int screenWidth)
    : registry_(&registry),
      defaultThumbSize_(screenWidth < 1280 ? 4 : 7),
      defaultFSThumbSize_(screenWidth < 1280 ? 5 : 7)
{
    DispHint = registry.ReadBool(kSection, QStringLiteral("DispHint"), true);
    ViewLarge = registry.ReadBool(kSection, QStringLiteral("ViewLarge"), true);
    ThumbSize = sizeOrDefault(registry.ReadInteger(kSection, QStringLiteral("ThumbSize"), defaultThumbSize_),
                              defaultThumbSize_);
    FSThumbSize = sizeOrDefault(
        registry.ReadInteger(kSection, QStringLiteral("FSThumbSize"), defaultFSThumbSize_), defaultFSThumbSize_);
}

int TImageBasketQuestions::Ask(const QString& text, const QString& caption)
{
    return int(QMessageBox::warning(QApplication::activeWindow(), caption, text,
                                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel));
}

void TImageBasketQuestions::Warn(const QString& text, const QString& caption)
{
    QMessageBox::warning(QApplication::activeWindow(), caption, text);
}

void TImageBasket::SetThumbSize(int size)
{
    // An unchanged or out-of-range size is ignored, so the setting is written only on a real
    // change.
    if (size == ThumbSize || size < 1 || size > 7)
        return;
    ThumbSize = size;
    registry_->WriteInteger(kSection, QStringLiteral("ThumbSize"), size);
    ApplyCellSizes();
}

void TImageBasket::SetFSThumbSize(int size)
{
    if (size == FSThumbSize || size < 1 || size > 7)
        return;
    FSThumbSize = size;
    registry_->WriteInteger(kSection, QStringLiteral("FSThumbSize"), size);
    ApplyCellSizes();
}

void TImageBasket::ToggleDispHint()
{
    DispHint = !DispHint;
    registry_->WriteBool(kSection, QStringLiteral("DispHint"), DispHint);
    for (kx::imaging::ThumbGrid* g : {Grid, FullScreenGrid})
        if (g)
            g->setHintsEnabled(DispHint);
}

void TImageBasket::ToggleViewLarge()
{
    ViewLarge = !ViewLarge;
    registry_->WriteBool(kSection, QStringLiteral("ViewLarge"), ViewLarge);
}

void TImageBasket::ApplyCellSizes()
{
    if (Grid)
        Grid->setThumbSizeIndex(ThumbSize);
    if (FullScreenGrid)
        FullScreenGrid->setThumbSizeIndex(FSThumbSize);
}

QString TImageBasket::Caption() const
{
    return QStringLiteral("图像收集篮 - %1").arg(files_.size());
}

bool TImageBasket::IsEmpty(bool warn) const
{
    if (!files_.isEmpty())
        return false;
    if (warn)
        questions_->Warn(QStringLiteral("收集篮为空!    "), QStringLiteral("错误"));
    return true;
}

bool TImageBasket::IsSelected(int index) const
{
    // Any index outside selected_ reads as unselected.
    return index >= 0 && index < int(selected_.size()) && selected_[size_t(index)];
}

QString TImageBasket::HintText(int index) const
{
    if (index < 0 || index >= files_.size())
        return QString();
    // Example: index 2 of five files gives "3/5", then CR-LF, then the full path.
    return QStringLiteral("%1/%2\r\n%3").arg(index + 1).arg(files_.size()).arg(files_[index]);
}

void TImageBasket::syncGrids()
{
    for (kx::imaging::ThumbGrid* g : {Grid, FullScreenGrid}) {
        if (!g)
            continue;
        // The grid's own suppression state is saved and restored, so a grid that was already
        // suppressing events stays that way.
        const bool suppressed = g->selectionEventsSuppressed();
        g->setSelectionEventsSuppressed(true);
        // If the grid already holds the same paths in the same order, only the selection marks are
        // updated. Any difference, such as a removed entry, clears the grid and re-adds every
        // entry.
        bool same = g->count() == files_.size();
        for (int i = 0; same && i < files_.size(); ++i)
            same = g->path(i) == files_[i];
        if (!same) {
            g->clear();
            for (int i = 0; i < files_.size(); ++i)
                g->addEntry(files_[i], selected_[size_t(i)]);
        } else {
            for (int i = 0; i < files_.size(); ++i)
                g->setSelected(i, selected_[size_t(i)]);
        }
        g->setSelectionEventsSuppressed(suppressed);
    }
}

void TImageBasket::changed()
{
    // Any change to the list, including a removal or a clear, cancels the pending question for the
    // next addition.
    AskBeforeAdding = false;
    syncGrids();
    emit captionChanged(Caption());
}

void TImageBasket::Add(const QString& path)
{
    if (path.isEmpty())
        return;
    // Only the first addition after AskBeforeAdding is set may ask. Yes empties the basket and
    // continues, No keeps the basket and continues, and any other answer adds nothing.
    if (AskBeforeAdding) {
        AskBeforeAdding = false;
        if (!files_.isEmpty()) {
            const int answer = questions_->Ask(QStringLiteral("收集篮内有图像，是否清空？   "), QStringLiteral("提示"));
            if (answer == QMessageBox::Yes)
                Clear();
            else if (answer != QMessageBox::No)
                return;
        }
    }
    // The wait cursor stays a moment after the grid has its new entry, until it has painted it.
    auto wait = std::make_shared<TWaitCursor>();
    emit openGroupRequested();
    {
        EventsOffGuard off(EventsOn);
        for (size_t i = 0; i < selected_.size(); ++i)
            selected_[i] = false;
        int index = -1;
        // The comparison ignores case, so a path differing only in letter case is not added again;
        // the existing entry becomes the single selection. If several entries match, the last one
        // wins.
        for (int i = 0; i < files_.size(); ++i)
            if (files_[i].compare(path, Qt::CaseInsensitive) == 0)
                index = i;
        if (index < 0) {
            files_ << path;
            selected_.push_back(true);
            index = int(files_.size()) - 1;
        } else {
            selected_[size_t(index)] = true;
        }
        changed();
        for (kx::imaging::ThumbGrid* g : {Grid, FullScreenGrid}) {
            if (!g)
                continue;
            g->setCurrentIndex(index);
            g->scrollToIndex(index);
        }
    }
    // The lambda holds the last reference to the wait cursor, so the cursor stays until the timer
    // fires 100 ms later. Because the timer is tied to this basket, destroying the basket first
    // releases the cursor then.
    QTimer::singleShot(kWaitCursorHoldMs, this, [wait] {});
}

void TImageBasket::removeIndex(int index)
{
    // Removes the entry from both containers together so files_ and selected_ keep the same
    // length; callers check the index first.
    files_.removeAt(index);
    selected_.erase(selected_.begin() + index);
}

void TImageBasket::RemoveAt(int index)
{
    if (index < 0 || index >= files_.size())
        return;
    EventsOffGuard off(EventsOn);
    removeIndex(index);
    changed();
}

void TImageBasket::RemoveMissing()
{
    EventsOffGuard off(EventsOn);
    // Walks from the end so that removing an entry does not shift the indices still to be checked.
    for (int i = int(files_.size()) - 1; i >= 0; --i)
        if (!QFileInfo(files_[i]).isFile())
            removeIndex(i);
    changed();
}

void TImageBasket::RemoveSelected()
{
    EventsOffGuard off(EventsOn);
    for (int i = int(files_.size()) - 1; i >= 0; --i)
        if (selected_[size_t(i)])
            removeIndex(i);
    changed();
}

void TImageBasket::Clear()
{
    EventsOffGuard off(EventsOn);
    files_.clear();
    selected_.clear();
    changed();
}

void TImageBasket::SelectAll()
{
    EventsOffGuard off(EventsOn);
    for (size_t i = 0; i < selected_.size(); ++i)
        selected_[i] = true;
    // Only the selection changes here, so syncGrids just marks the existing entries; the caption
    // and AskBeforeAdding are left untouched.
    syncGrids();
}

void TImageBasket::UnselectAll()
{
    EventsOffGuard off(EventsOn);
    for (size_t i = 0; i < selected_.size(); ++i)
        selected_[i] = false;
    syncGrids();
}

void TImageBasket::GridSelectionChanged(kx::imaging::ThumbGrid* from, int clicked)
{
    // Signals raised while a basket method holds EventsOn false come from its own grid updates and
    // are dropped.
    if (!EventsOn || !from)
        return;
    {
        EventsOffGuard off(EventsOn);
        // Copies the clicked grid's marks into selected_, bounded by both counts, then mirrors
        // them into both grids. The other grid also moves its current item to the clicked one.
        for (int i = 0; i < files_.size() && i < from->count(); ++i)
            selected_[size_t(i)] = from->isSelected(i);
        syncGrids();
        kx::imaging::ThumbGrid* other = from == Grid ? FullScreenGrid : Grid;
        if (other)
            other->setCurrentIndex(clicked);
    }
    // With ViewLarge on, a click on a valid entry requests that file to be opened. This runs after
    // the guard has ended, so EventsOn is already back on.
    if (ViewLarge && clicked >= 0 && clicked < files_.size())
        emit openFileRequested(files_[clicked]);
}

} // namespace kx::browse
