#include "browse/ShellList.h"

#include "browse/FolderListing.h"
#include "common/FolderNames.h"

#include <QAbstractListModel>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace kx::browse {

namespace {
// From this many names the names of the previous listing are freed on a worker.
constexpr qsizetype kFreeNamesOnWorkerFrom = 10000;
// Rows laid out per turn of the event loop: laying out 200,000 rows at once holds the GUI thread
// for several frames, a batch of this many well under a millisecond.
constexpr int kLayoutBatchRows = 10000;
} // namespace

// The names of the listed folder; only the entry being renamed is editable.
class TNameListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = QModelIndex()) const override { return parent.isValid() ? 0 : int(names_.size()); }
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= names_.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
            return {};
        return names_[index.row()];
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override
    {
        if (!index.isValid())
            return Qt::NoItemFlags;
        Qt::ItemFlags f = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
        if (index.row() == editable_)
            f |= Qt::ItemIsEditable;
        return f;
    }
    bool setData(const QModelIndex& index, const QVariant& value, int role) override
    {
        if (!index.isValid() || role != Qt::EditRole || index.row() >= names_.size())
            return false;
        SetName(index.row(), value.toString());
        return true;
    }
    // Returns the names it held.
    QStringList SetNames(QStringList names)
    {
        beginResetModel();
        QStringList old = std::exchange(names_, std::move(names));
        editable_ = -1;
        endResetModel();
        return old;
    }
    const QString& Name(int row) const { return names_[row]; }
    void SetName(int row, const QString& name)
    {
        names_[row] = name;
        emit dataChanged(index(row), index(row));
    }
    void SetEditable(int row) { editable_ = row; }
    const QStringList& Names() const { return names_; }

private:
    QStringList names_;
    int editable_ = -1;
};

TShellList::TShellList(QWidget* parent) : QListView(parent), model_(new TNameListModel(this))
{
    setModel(model_);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    setLayoutMode(QListView::Batched);
    setBatchSize(kLayoutBatchRows);
    connect(selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { emit entriesSelectionChanged(); });
    connect(this, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        if (index.isValid())
            emit entryDoubleClicked(index.row());
    });
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, QAbstractItemDelegate::EndEditHint) {
        if (!editing_)
            return;
        if (currentIndex().isValid())
            commitRename(currentIndex().row());
        model_->SetEditable(-1);
        editing_ = false;
        emit editingChanged(false);
    });
}

TShellList::~TShellList() = default;

bool TShellList::IsPictureName(const QString& name)
{
    return IsPictureFileName(name);
}

QStringList TShellList::ListFolder(const QString& folder)
{
    return ListPictureFiles(folder);
}

void TShellList::SetFolder(const QString& folder, const QStringList& lookUp)
{
    fill(folder, true, lookUp, {});
}

void TShellList::Refresh(bool announce, const QStringList& lookUp, const QStringList& keep)
{
    fill(folder_, announce, lookUp, keep);
}

void TShellList::fill(const QString& folder, bool announce, const QStringList& lookUp, const QStringList& keep)
{
    // Reading and sorting a folder of hundreds of thousands of names takes a good part of a
    // second: it runs on a worker, and the names come back as one list.
    const quint64 generation = ++listingGeneration_;
    ++listing_;
    QPointer<TShellList> self(this);
    kx::common::FolderWorkPool().start([self, generation, folder, announce, lookUp, keep] {
        QStringList names = ListPictureFiles(folder);
        // What the GUI thread will look for is found here, so that it never compares against
        // every name of a large folder.
        QHash<QString, int> found = FirstRowsOf(names, lookUp);
        QList<int> keptRows = RowsOf(names, keep);
        QMetaObject::invokeMethod(
            qApp,
            [self, generation, folder, announce, names = std::move(names), found = std::move(found),
             keptRows = std::move(keptRows)]() mutable {
                if (self)
                    self->listed(generation, folder, std::move(names), std::move(found), std::move(keptRows), announce);
            },
            Qt::QueuedConnection);
    });
}

void TShellList::listed(quint64 generation, const QString& folder, QStringList names, QHash<QString, int> found,
                        QList<int> keptRows, bool announce)
{
    --listing_;
    // A later listing started meanwhile: its result is the one that counts.
    if (generation != listingGeneration_)
        return;
    folder_ = folder;
    found_ = std::move(found);
    keptRows_ = std::move(keptRows);
    const bool blocked = blockSignals(true);
    QStringList old = model_->SetNames(std::move(names));
    selectionModel()->clear();
    blockSignals(blocked);
    if (announce)
        emit folderListed();
    else
        emit refreshed();
    // Freeing a large folder's names costs the GUI thread tens of milliseconds; a worker drops the
    // last reference instead. Only now: the grid shared them and has let them go on the signal
    // above, and had the worker gone first, the grid's letting go would have freed them here.
    if (old.size() >= kFreeNamesOnWorkerFrom)
        kx::common::FolderWorkPool().start([old = std::move(old)]() mutable { old = QStringList(); });
}

const QStringList& TShellList::Names() const
{
    return model_->Names();
}

int TShellList::Count() const
{
    return model_->rowCount();
}

QString TShellList::Name(int index) const
{
    return index >= 0 && index < Count() ? model_->Name(index) : QString();
}

bool TShellList::IsSelected(int index) const
{
    return index >= 0 && index < Count() && selectionModel()->isSelected(model_->index(index));
}

void TShellList::SetSelected(int index, bool on)
{
    if (index >= 0 && index < Count())
        selectionModel()->select(model_->index(index), on ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
}

int TShellList::FocusedIndex() const
{
    const QModelIndex current = currentIndex();
    return current.isValid() ? current.row() : -1;
}

void TShellList::SetFocused(int index)
{
    if (index < 0 || index >= Count()) {
        selectionModel()->setCurrentIndex(QModelIndex(), QItemSelectionModel::NoUpdate);
        return;
    }
    selectionModel()->setCurrentIndex(model_->index(index), QItemSelectionModel::NoUpdate);
}

int TShellList::SelectedIndex() const
{
    const int f = FocusedIndex();
    return f >= 0 && IsSelected(f) ? f : -1;
}

QList<TShellList::RowRange> TShellList::SelectedRanges() const
{
    // The model's ranges may overlap and come in the order they were selected in.
    QList<RowRange> ranges;
    for (const QItemSelectionRange& range : selectionModel()->selection())
        if (range.isValid())
            ranges.append({range.top(), range.bottom()});
    return Merged(std::move(ranges));
}

QList<TShellList::RowRange> TShellList::Merged(QList<RowRange> ranges)
{
    std::sort(ranges.begin(), ranges.end());
    QList<RowRange> merged;
    for (const RowRange& r : ranges) {
        if (!merged.isEmpty() && r.first <= merged.last().second + 1)
            merged.last().second = std::max(merged.last().second, r.second);
        else
            merged.append(r);
    }
    return merged;
}

QList<int> TShellList::SelectedIndexes() const
{
    QList<int> rows;
    for (const RowRange& r : SelectedRanges())
        for (int row = r.first; row <= r.second; ++row)
            rows << row;
    return rows;
}

int TShellList::SelectedCount() const
{
    int count = 0;
    for (const RowRange& r : SelectedRanges())
        count += r.second - r.first + 1;
    return count;
}

QStringList TShellList::SelectedPaths() const
{
    QStringList paths;
    for (int i : SelectedIndexes())
        paths << FullPath(i);
    return paths;
}

QList<TShellList::RowRange> TShellList::RangesOf(const QList<int>& ascendingRows)
{
    QList<RowRange> rows;
    rows.reserve(ascendingRows.size());
    for (int row : ascendingRows)
        rows.append({row, row});
    return Merged(std::move(rows));
}

void TShellList::SelectRanges(const QList<RowRange>& ranges)
{
    QItemSelection selection;
    for (const RowRange& r : ranges) {
        const int first = std::max(0, r.first);
        const int last = std::min(Count() - 1, r.second);
        if (first <= last)
            selection.append(QItemSelectionRange(model_->index(first), model_->index(last)));
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
}

int TShellList::IndexOfName(const QString& name) const
{
    const auto at = found_.constFind(name.toCaseFolded());
    if (at != found_.cend())
        return *at;
    const QStringList& names = model_->Names();
    for (int i = 0; i < names.size(); ++i)
        if (names[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TShellList::ScrollToEntry(int index)
{
    if (index < 0 || index >= Count())
        return;
    scrollWhenShown_ = model_->index(index);
    if (isVisible())
        scrollWhenLaidOut();
}

void TShellList::scrollWhenLaidOut()
{
    if (!scrollWhenShown_.isValid() || !isVisible())
        return;
    // The rows are laid out in batches, and the scroll bars take the list's full length only with
    // the last batch: until then a scroll to an entry far down would stop at the batches' end.
    if (visualRect(model_->index(Count() - 1)).isEmpty()) {
        QTimer::singleShot(0, this, &TShellList::scrollWhenLaidOut);
        return;
    }
    scrollTo(std::exchange(scrollWhenShown_, QPersistentModelIndex()));
}

void TShellList::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    scrollWhenLaidOut();
}

void TShellList::mousePressEvent(QMouseEvent* event)
{
    const int focused = FocusedIndex();
    const QModelIndex clicked = indexAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ShiftModifier) || !clicked.isValid() ||
        focused < 0 || editing_) {
        QListView::mousePressEvent(event);
        return;
    }
    const int to = clicked.row();
    const QModelIndex top = model_->index(std::min(focused, to));
    const QModelIndex bottom = model_->index(std::max(focused, to));
    const auto command = (event->modifiers() & Qt::ControlModifier) ? QItemSelectionModel::Select
                                                                     : QItemSelectionModel::ClearAndSelect;
    // The focus moves first, so the one selection change finds the clicked entry focused.
    selectionModel()->setCurrentIndex(clicked, QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(top, bottom), command);
    event->accept();
}

void TShellList::EditLabel(int index)
{
    if (index < 0 || index >= Count())
        return;
    model_->SetEditable(index);
    editingOldName_ = model_->Name(index);
    editing_ = true;
    emit editingChanged(true);
    const QModelIndex at = model_->index(index);
    selectionModel()->setCurrentIndex(at, QItemSelectionModel::NoUpdate);
    edit(at);
}

void TShellList::commitRename(int row)
{
    if (row < 0 || row >= Count())
        return;
    const QString newName = model_->Name(row).trimmed();
    if (newName == editingOldName_ || editingOldName_.isEmpty())
        return;
    const bool blocked = blockSignals(true);
    model_->SetName(row, editingOldName_);
    blockSignals(blocked);
    // The name stays inside the folder: no separators, nothing empty.
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".") ||
        newName == QLatin1String("..")) {
        emit renameFailed(QStringLiteral("文件名无效!"));
        return;
    }
    const QString from = folder_ + editingOldName_;
    const QString to = folder_ + newName;
    if (QFileInfo::exists(to) && from.compare(to, Qt::CaseInsensitive) != 0) {
        emit renameFailed(QStringLiteral("文件已存在!"));
        return;
    }
    if (!QFile::rename(from, to)) {
        emit renameFailed(QStringLiteral("重命名失败!"));
        return;
    }
    model_->SetName(row, newName);
    // The rows found for the listing's names no longer hold for a renamed entry.
    found_.clear();
    keptRows_.clear();
}

} // namespace kx::browse
