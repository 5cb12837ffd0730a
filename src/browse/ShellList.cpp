#include "browse/ShellList.h"

#include "imaging/ImageCodecs.h"

#include <QCollator>
#include <QDir>
#include <QEventLoop>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <QFile>
#include <QFileInfo>
#include <QMouseEvent>

#include <algorithm>
#include <atomic>
#include <memory>

namespace kx::browse {

TShellList::TShellList(QWidget* parent) : QListWidget(parent)
{
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setUniformItemSizes(true);
    connect(itemDelegate(), &QAbstractItemDelegate::closeEditor, this, [this](QWidget*, QAbstractItemDelegate::EndEditHint) {
        if (!editing_)
            return;
        if (QListWidgetItem* it = currentItem())
            commitRename(it);
        editing_ = false;
        emit editingChanged(false);
    });
}

bool TShellList::IsPictureName(const QString& name)
{
    // Every pattern of the filter is "*." + an extension.
    static const QStringList extensions = [] {
        QStringList list;
        for (const QString& p : kx::imaging::pictureNameFilters())
            list << p.mid(p.indexOf(QLatin1Char('.'))).toLower();
        return list;
    }();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return dot >= 0 && extensions.contains(name.mid(dot).toLower());
}

QStringList TShellList::ListFolder(const QString& folder)
{
    if (folder.isEmpty())
        return {};
    QDir dir(folder);
    // The patterns apply with letter case ignored, whatever the file system does.
    const QStringList all = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    QStringList names;
    for (const QString& n : all)
        if (IsPictureName(n))
            names << n;
    // One collation key per name: comparing keys is far cheaper than collating the names again
    // in every comparison of the sort (a folder may hold tens of thousands of pictures).
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::vector<std::pair<QCollatorSortKey, int>> keys;
    keys.reserve(size_t(names.size()));
    for (int i = 0; i < names.size(); ++i)
        keys.emplace_back(collator.sortKey(names[i]), i);
    std::sort(keys.begin(), keys.end(), [&](const auto& a, const auto& b) {
        const int c = a.first.compare(b.first);
        return c != 0 ? c < 0 : names[a.second] < names[b.second];
    });
    QStringList sorted;
    sorted.reserve(names.size());
    for (const auto& k : keys)
        sorted << names[k.second];
    return sorted;
}

QStringList TShellList::listWithoutBlocking(const QString& folder)
{
    // Reading and sorting a folder of tens of thousands of names takes a quarter of a second: it
    // runs on a worker while this thread goes on serving timers and paints (not the user's input,
    // which waits, as it does while a picture decodes).
    auto result = std::make_shared<QStringList>();
    auto done = std::make_shared<std::atomic<bool>>(false);
    QEventLoop wait;
    QThreadPool::globalInstance()->start([folder, result, done] {
        *result = ListFolder(folder);
        done->store(true);
    });
    QTimer poll;
    connect(&poll, &QTimer::timeout, &wait, [&] {
        if (done->load())
            wait.quit();
    });
    poll.start(2);
    if (!done->load())
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    return std::move(*result);
}

void TShellList::SetFolder(const QString& folder)
{
    fill(folder, true);
}

void TShellList::Refresh(bool announce)
{
    fill(folder_, announce);
}

void TShellList::fill(const QString& folder, bool announce)
{
    const quint64 generation = ++listingGeneration_;
    ++listing_;
    const QStringList names = listWithoutBlocking(folder);
    --listing_;
    // A later listing started meanwhile: its result is the one that counts.
    if (generation != listingGeneration_)
        return;
    folder_ = folder;
    filling_ = true;
    const bool blocked = blockSignals(true);
    clear();
    // One insertion for the whole folder; the label becomes editable when it is edited.
    addItems(names);
    setCurrentItem(nullptr);
    blockSignals(blocked);
    filling_ = false;
    if (announce)
        emit folderListed();
}

QString TShellList::Name(int index) const
{
    const QListWidgetItem* it = item(index);
    return it ? it->text() : QString();
}

bool TShellList::IsSelected(int index) const
{
    const QListWidgetItem* it = item(index);
    return it && it->isSelected();
}

void TShellList::SetSelected(int index, bool on)
{
    if (QListWidgetItem* it = item(index))
        it->setSelected(on);
}

int TShellList::FocusedIndex() const
{
    return currentItem() ? currentRow() : -1;
}

void TShellList::SetFocused(int index)
{
    if (index < 0 || index >= count()) {
        setCurrentItem(nullptr, QItemSelectionModel::NoUpdate);
        return;
    }
    setCurrentRow(index, QItemSelectionModel::NoUpdate);
}

int TShellList::SelectedIndex() const
{
    const int f = FocusedIndex();
    return f >= 0 && IsSelected(f) ? f : -1;
}

QList<int> TShellList::SelectedIndexes() const
{
    QList<int> rows;
    for (int i = 0; i < count(); ++i)
        if (item(i)->isSelected())
            rows << i;
    return rows;
}

QStringList TShellList::SelectedPaths() const
{
    QStringList paths;
    for (int i : SelectedIndexes())
        paths << FullPath(i);
    return paths;
}

int TShellList::IndexOfName(const QString& name) const
{
    for (int i = 0; i < count(); ++i)
        if (item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TShellList::ScrollToEntry(int index)
{
    if (QListWidgetItem* it = item(index))
        scrollToItem(it);
}

void TShellList::mousePressEvent(QMouseEvent* event)
{
    const int focused = FocusedIndex();
    QListWidgetItem* clicked = itemAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !(event->modifiers() & Qt::ShiftModifier) || !clicked || focused < 0 ||
        editing_) {
        QListWidget::mousePressEvent(event);
        return;
    }
    const int to = row(clicked);
    const QModelIndex top = model()->index(std::min(focused, to), 0, rootIndex());
    const QModelIndex bottom = model()->index(std::max(focused, to), 0, rootIndex());
    const auto command = (event->modifiers() & Qt::ControlModifier) ? QItemSelectionModel::Select
                                                                     : QItemSelectionModel::ClearAndSelect;
    // The focus moves first, so the one selection change finds the clicked entry focused.
    selectionModel()->setCurrentIndex(model()->index(to, 0, rootIndex()), QItemSelectionModel::NoUpdate);
    selectionModel()->select(QItemSelection(top, bottom), command);
    event->accept();
}

void TShellList::EditLabel(int index)
{
    QListWidgetItem* it = item(index);
    if (!it)
        return;
    it->setFlags(it->flags() | Qt::ItemIsEditable);
    editingOldName_ = it->text();
    editing_ = true;
    emit editingChanged(true);
    setCurrentItem(it, QItemSelectionModel::NoUpdate);
    editItem(it);
}

void TShellList::commitRename(QListWidgetItem* it)
{
    const QString newName = it->text().trimmed();
    if (newName == editingOldName_ || editingOldName_.isEmpty())
        return;
    const bool blocked = blockSignals(true);
    it->setText(editingOldName_);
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
    it->setText(newName);
}

} // namespace kx::browse
