#include "common/ui/FolderTreeModel.h"

#include "common/FolderNames.h"
#include "platform/DirectoryNotifier.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileIconProvider>
#include <QFileInfo>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>

namespace kx::common {

namespace {
// A burst of changes in a level (a copy of many folders) is read once, a moment after it began.
constexpr int kRelistDelayMs = 100;
const QString kTop = QStringLiteral("/");
} // namespace

struct TFolderTreeModel::Node {
    enum class State { Unread, Reading, Read };

    QString name;
    Node* parent = nullptr;
    int row = 0;
    std::vector<std::unique_ptr<Node>> children;
    State state = State::Unread;
    // A name changed while the level was being read: it is read once more when that ends.
    bool readAgain = false;
    // The serial of the listing being read, and of the reveal that made the node (0: a listing
    // made it).
    quint64 listingSerial = 0;
    quint64 revealSerial = 0;
    bool watched = false;
    bool readOnce = false;
};

TFolderTreeModel::TFolderTreeModel(QObject* parent, TSubfolders which)
    : QAbstractItemModel(parent), root_(std::make_unique<Node>()), collator_(NameCollator(TNameOrder::NumbersByValue)),
      hidden_(which)
{
    // The style's folder icon for every node: asking the MIME database about folders, as the
    // stock providers do per entry, would block the window the first time for tens of ms.
    folderIcon_ = QFileIconProvider().icon(QAbstractFileIconProvider::Folder);
    notifier_ = new kx::platform::TDirectorySetNotifier(this);
    connect(notifier_, &kx::platform::TDirectorySetNotifier::changed, this, &TFolderTreeModel::changedOnDisk);
    relist_ = new QTimer(this);
    relist_->setSingleShot(true);
    relist_->setInterval(kRelistDelayMs);
    connect(relist_, &QTimer::timeout, this, &TFolderTreeModel::listChangedLevels);
    auto top = std::make_unique<Node>();
    top->name = kTop;
    top->parent = root_.get();
    root_->children.push_back(std::move(top));
    root_->state = Node::State::Read;
}

TFolderTreeModel::~TFolderTreeModel() = default;

TFolderTreeModel::Node* TFolderTreeModel::nodeOf(const QModelIndex& index) const
{
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

QModelIndex TFolderTreeModel::indexOf(const Node* node) const
{
    if (!node || node == root_.get())
        return {};
    return createIndex(node->row, 0, const_cast<Node*>(node));
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    if (column != 0 || row < 0 || size_t(row) >= node->children.size())
        return {};
    return createIndex(row, 0, node->children[size_t(row)].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    return indexOf(nodeOf(child)->parent);
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    return int(nodeOf(parent)->children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex&) const
{
    return 1;
}

bool TFolderTreeModel::hasChildren(const QModelIndex& parent) const
{
    const Node* node = nodeOf(parent);
    // A level not read yet may have folders: it shows as one that can be opened.
    return node->state == Node::State::Unread || !node->children.empty();
}

bool TFolderTreeModel::canFetchMore(const QModelIndex& parent) const
{
    return parent.isValid() && nodeOf(parent)->state == Node::State::Unread;
}

void TFolderTreeModel::fetchMore(const QModelIndex& parent)
{
    if (canFetchMore(parent))
        startListing(nodeOf(parent));
}

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const Node* node = nodeOf(index);
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        return node->name;
    case Qt::DecorationRole:
        return folderIcon_;
    default:
        return {};
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    const Node* node = nodeOf(index);
    // Renaming writes the folder above; asked only while names may be edited, not in every paint.
    if (!readOnly_ && node->parent != root_.get() && QFileInfo(pathOf(node->parent)).isWritable())
        flags |= Qt::ItemIsEditable;
    return flags;
}

bool TFolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !(flags(index) & Qt::ItemIsEditable))
        return false;
    Node* node = nodeOf(index);
    const QString newName = value.toString();
    if (newName == node->name)
        return true;
    if (newName.isEmpty() || newName.contains(QLatin1Char('/')) || newName == QLatin1String(".") || newName == QLatin1String(".."))
        return false;
    Node* parent = node->parent;
    const QString parentPath = pathOf(parent);
    // Never over another entry of that name (renaming over an empty folder would replace it).
    if (QFileInfo::exists(QDir(parentPath).filePath(newName)) || !QDir(parentPath).rename(node->name, newName))
        return false;
    // The watches below are under the old path: they go, and are taken again under the new one.
    forgetWatches(node);
    const int from = node->row;
    // Where it belongs among the others, counted without itself.
    int to = 0;
    for (const auto& sibling : parent->children)
        if (sibling.get() != node && NameBefore(collator_, sibling->name, newName))
            ++to;
    const QModelIndex parentIndex = indexOf(parent);
    const bool moves = to != from;
    if (moves)
        beginMoveRows(parentIndex, from, from, parentIndex, to > from ? to + 1 : to);
    std::unique_ptr<Node> moved = std::move(parent->children[size_t(from)]);
    parent->children.erase(parent->children.begin() + from);
    moved->name = newName;
    parent->children.insert(parent->children.begin() + to, std::move(moved));
    for (size_t row = 0; row < parent->children.size(); ++row)
        parent->children[row]->row = int(row);
    if (moves)
        endMoveRows();
    const QModelIndex renamed = indexOf(node);
    emit dataChanged(renamed, renamed);
    // Levels read or being read below go on under the new path.
    std::vector<Node*> pending{node};
    while (!pending.empty()) {
        Node* level = pending.back();
        pending.pop_back();
        if (level->state != Node::State::Unread) {
            level->state = Node::State::Unread;
            startListing(level);
        }
        for (const auto& child : level->children)
            pending.push_back(child.get());
    }
    return true;
}

void TFolderTreeModel::setReadOnly(bool readOnly)
{
    readOnly_ = readOnly;
}

QString TFolderTreeModel::pathOf(const Node* node) const
{
    if (!node || node == root_.get())
        return {};
    if (node->parent == root_.get())
        return node->name;
    const QString above = pathOf(node->parent);
    return above.endsWith(QLatin1Char('/')) ? above + node->name : above + QLatin1Char('/') + node->name;
}

QString TFolderTreeModel::filePath(const QModelIndex& index) const
{
    return index.isValid() ? pathOf(nodeOf(index)) : QString();
}

TFolderTreeModel::Node* TFolderTreeModel::childNamed(const Node* parent, const QString& name) const
{
    // The children are in the collator's order, so the name is looked for where it belongs.
    const auto at = std::partition_point(parent->children.begin(), parent->children.end(),
                                         [&](const std::unique_ptr<Node>& child) { return NameBefore(collator_, child->name, name); });
    if (at != parent->children.end() && (*at)->name == name)
        return at->get();
    return nullptr;
}

int TFolderTreeModel::insertionRow(const Node* parent, const QString& name) const
{
    const auto at = std::partition_point(parent->children.begin(), parent->children.end(),
                                         [&](const std::unique_ptr<Node>& child) { return NameBefore(collator_, child->name, name); });
    return int(at - parent->children.begin());
}

TFolderTreeModel::Node* TFolderTreeModel::findNode(const QString& path) const
{
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(QLatin1Char('/')))
        return nullptr;
    Node* node = root_->children.front().get();
    const QStringList elements = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& element : elements) {
        node = childNamed(node, element);
        if (!node)
            return nullptr;
    }
    return node;
}

QModelIndex TFolderTreeModel::index(const QString& path) const
{
    return indexOf(findNode(path));
}

TFolderTreeModel::Node* TFolderTreeModel::addChild(Node* parent, const QString& name)
{
    const int row = insertionRow(parent, name);
    beginInsertRows(indexOf(parent), row, row);
    auto child = std::make_unique<Node>();
    child->name = name;
    child->parent = parent;
    Node* made = child.get();
    parent->children.insert(parent->children.begin() + row, std::move(child));
    for (size_t r = size_t(row); r < parent->children.size(); ++r)
        parent->children[r]->row = int(r);
    endInsertRows();
    return made;
}

QModelIndex TFolderTreeModel::Reveal(const QString& path)
{
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(QLatin1Char('/')) || !QFileInfo(clean).isDir())
        return {};
    Node* node = root_->children.front().get();
    QString walked;
    const QStringList elements = clean.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& element : elements) {
        // The levels above the folder are read, so its neighbours come in too.
        if (node->state == Node::State::Unread)
            startListing(node);
        walked += QLatin1Char('/') + element;
        Node* child = childNamed(node, element);
        if (!child) {
            if (!QFileInfo(walked).isDir())
                return {};
            child = addChild(node, element);
            child->revealSerial = ++serial_;
        }
        node = child;
    }
    return indexOf(node);
}

void TFolderTreeModel::startListing(Node* node)
{
    if (node->state == Node::State::Reading) {
        node->readAgain = true;
        return;
    }
    const QString path = pathOf(node);
    // Watched before it is read, so that nothing changed in between goes unseen.
    if (!node->watched)
        node->watched = notifier_->Watch(path);
    node->state = Node::State::Reading;
    node->readAgain = false;
    const quint64 serial = ++serial_;
    node->listingSerial = serial;
    QPointer<TFolderTreeModel> self(this);
    FolderWorkPool().start([self, serial, path, which = hidden_] {
        QStringList names = ListSubfolders(path, which);
        // A folder that is there but may not be read lists as empty: its nodes are kept.
        const QFileInfo folder(path);
        const bool unreadable = folder.isDir() && !folder.isReadable();
        QMetaObject::invokeMethod(
            qApp,
            [self, serial, path, names = std::move(names), unreadable] {
                if (self)
                    self->listed(serial, path, names, unreadable);
            },
            Qt::QueuedConnection);
    });
}

void TFolderTreeModel::listed(quint64 serial, const QString& path, const QStringList& names, bool unreadable)
{
    Node* node = findNode(path);
    // The level went, was renamed, or is being read again: this reading is stale.
    if (!node || node->state != Node::State::Reading || node->listingSerial != serial)
        return;
    const bool firstReading = !node->readOnce;
    if (!unreadable)
        merge(node, names, serial);
    node->state = Node::State::Read;
    node->readOnce = true;
    // An opened level found empty can no longer be opened: the view learns it from a new layout,
    // as no row came or went.
    if (firstReading && node->children.empty()) {
        const QList<QPersistentModelIndex> level{indexOf(node)};
        emit layoutAboutToBeChanged(level);
        emit layoutChanged(level);
    }
    if (node->readAgain)
        startListing(node);
    emit directoryLoaded(path);
}

void TFolderTreeModel::merge(Node* node, const QStringList& names, quint64 listingSerial)
{
    const QSet<QString> fresh(names.cbegin(), names.cend());
    const QString path = pathOf(node);
    // A node the listing lacks goes, unless it was revealed after the folder was read, or it is a
    // hidden folder revealed on purpose that is still there.
    const auto stays = [&](const Node* child) {
        if (fresh.contains(child->name) || child->revealSerial > listingSerial)
            return true;
        return child->revealSerial != 0 && child->name.startsWith(QLatin1Char('.')) &&
               QFileInfo(QDir(path).filePath(child->name)).isDir();
    };
    for (int last = int(node->children.size()) - 1; last >= 0;) {
        if (stays(node->children[size_t(last)].get())) {
            --last;
            continue;
        }
        int first = last;
        while (first > 0 && !stays(node->children[size_t(first - 1)].get()))
            --first;
        removeRows(node, first, last);
        last = first - 1;
    }
    QSet<QString> known;
    for (const auto& child : node->children)
        known.insert(child->name);
    const auto insertRun = [&](int row, const QStringList& run) {
        beginInsertRows(indexOf(node), row, row + int(run.size()) - 1);
        std::vector<std::unique_ptr<Node>> made;
        made.reserve(size_t(run.size()));
        for (const QString& name : run) {
            auto child = std::make_unique<Node>();
            child->name = name;
            child->parent = node;
            made.push_back(std::move(child));
        }
        node->children.insert(node->children.begin() + row, std::make_move_iterator(made.begin()), std::make_move_iterator(made.end()));
        for (size_t r = size_t(row); r < node->children.size(); ++r)
            node->children[r]->row = int(r);
        endInsertRows();
    };
    // The nodes already there are in the listing's order: the new names go between them in runs,
    // found by equal names rather than by collating each of a large level's names again.
    const auto kept = [&](int row) {
        return row < int(node->children.size()) && !fresh.contains(node->children[size_t(row)]->name);
    };
    int at = 0;
    QStringList run;
    const auto flush = [&] {
        if (!run.isEmpty()) {
            insertRun(at, run);
            at += int(run.size());
            run.clear();
        }
    };
    for (const QString& name : names) {
        if (known.contains(name)) {
            flush();
            int found = at;
            while (found < int(node->children.size()) && node->children[size_t(found)]->name != name)
                ++found;
            if (found < int(node->children.size()))
                at = found + 1;
            continue;
        }
        // A node kept though the listing lacks it (hidden, or revealed meanwhile) keeps its place.
        if (kept(at) && NameBefore(collator_, node->children[size_t(at)]->name, name)) {
            flush();
            while (kept(at) && NameBefore(collator_, node->children[size_t(at)]->name, name))
                ++at;
        }
        run << name;
    }
    flush();
}

void TFolderTreeModel::removeRows(Node* parent, int first, int last)
{
    beginRemoveRows(indexOf(parent), first, last);
    for (int row = first; row <= last; ++row)
        forgetWatches(parent->children[size_t(row)].get());
    parent->children.erase(parent->children.begin() + first, parent->children.begin() + last + 1);
    for (size_t r = size_t(first); r < parent->children.size(); ++r)
        parent->children[r]->row = int(r);
    endRemoveRows();
}

void TFolderTreeModel::forgetWatches(Node* node)
{
    if (node->watched) {
        notifier_->Unwatch(pathOf(node));
        node->watched = false;
    }
    for (const auto& child : node->children)
        forgetWatches(child.get());
}

void TFolderTreeModel::changedOnDisk(const QString& path)
{
    if (!changedLevels_.contains(path))
        changedLevels_ << path;
    if (!relist_->isActive())
        relist_->start();
}

void TFolderTreeModel::listChangedLevels()
{
    const QStringList levels = std::exchange(changedLevels_, {});
    for (const QString& path : levels) {
        Node* node = findNode(path);
        if (!node) {
            notifier_->Unwatch(path);
            continue;
        }
        // The kernel ended the watch of a folder that went: the next reading watches anew.
        if (!notifier_->Watches(path))
            node->watched = false;
        if (node->state != Node::State::Unread)
            startListing(node);
    }
}

void TFolderTreeModel::Reload()
{
    beginResetModel();
    forgetWatches(root_->children.front().get());
    auto top = std::make_unique<Node>();
    top->name = kTop;
    top->parent = root_.get();
    root_->children.clear();
    root_->children.push_back(std::move(top));
    changedLevels_.clear();
    endResetModel();
    startListing(root_->children.front().get());
}

} // namespace kx::common
