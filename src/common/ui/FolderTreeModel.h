#pragma once
#include "common/FolderNames.h"

#include <QAbstractItemModel>
#include <QCollator>
#include <QIcon>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

class QTimer;

namespace kx::platform {
class TDirectorySetNotifier;
}

namespace kx::common {

// The folders of the file system as a tree under one top node, "/". A level is read on a worker
// the first time it is asked for (a node expanded, or a folder gone to), and only its folders
// become nodes: the 200,000 pictures of a folder cost one pass over its entries and nothing
// after. A level read is watched for its names only, a watch the kernel adds without touching
// the entries, and read again when a name changes in it. Nodes are never made for files.
class TFolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    // Hidden folders are nodes only when `which` asks for them, or when gone to by their path.
    explicit TFolderTreeModel(QObject* parent = nullptr, TSubfolders which = TSubfolders::Visible);
    ~TFolderTreeModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    QVariant data(const QModelIndex& index, int role) const override;
    // Renames the folder on disk; false, and nothing changed, when it cannot be.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The node of a folder path, when the model has one.
    QModelIndex index(const QString& path) const;
    // The node of an existing folder, made at once with the nodes above it (hidden folders too),
    // while the levels above are read in the background to fill in the rest.
    QModelIndex Reveal(const QString& path);
    QString filePath(const QModelIndex& index) const;
    // Names can be edited (setData) only while the model is not read-only; it is at first.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return readOnly_; }
    // Forgets every level and reads the top one again.
    void Reload();

    struct Node;

signals:
    // A level has been read (the first time, or again after a change) and its nodes are in.
    void directoryLoaded(const QString& path);

private:
    Node* nodeOf(const QModelIndex& index) const;
    QModelIndex indexOf(const Node* node) const;
    QString pathOf(const Node* node) const;
    Node* findNode(const QString& path) const;
    Node* childNamed(const Node* parent, const QString& name) const;
    // Where a node named `name` belongs among the children of `parent`.
    int insertionRow(const Node* parent, const QString& name) const;
    Node* addChild(Node* parent, const QString& name);
    void removeRows(Node* parent, int first, int last);
    void forgetWatches(Node* node);
    void startListing(Node* node);
    void listed(quint64 serial, const QString& path, const QStringList& names, bool unreadable);
    void merge(Node* node, const QStringList& names, quint64 listingSerial);
    void changedOnDisk(const QString& path);
    void listChangedLevels();

    std::unique_ptr<Node> root_;
    kx::platform::TDirectorySetNotifier* notifier_ = nullptr;
    // Levels whose names changed, read again together a moment later.
    QStringList changedLevels_;
    QTimer* relist_ = nullptr;
    QCollator collator_;
    QIcon folderIcon_;
    bool readOnly_ = true;
    TSubfolders hidden_;
    // Counts listings and reveals, so a listing read before a folder was revealed leaves it.
    quint64 serial_ = 0;
};

} // namespace kx::common
