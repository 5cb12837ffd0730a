#pragma once
#include <QObject>
#include <QString>

class QFileSystemWatcher;
class QTimer;

namespace kx::browse {

// What the folder watcher asks of the window that lists the folder.
class TFolderRefreshHost {
public:
    virtual ~TFolderRefreshHost() = default;
    // False while a refresh would disturb the window (a slide show, a tool window, a picture
    // being loaded, a name being edited, the folder being listed).
    virtual bool CanRefreshNow() const = 0;
    // Lists the folder again, keeping the selection.
    virtual void RefreshKeepingSelection() = 0;
};

// Watches the names, sizes and last-write times of one folder (RxFolderMonitor1). A change is
// served at once when the host can take it, else remembered as pending and served by
// ServePending once the host is free again.
class TFolderWatcher : public QObject {
    Q_OBJECT
public:
    // `refreshPending` is the flag the file-list display keeps for a refresh that must wait.
    TFolderWatcher(TFolderRefreshHost& host, bool& refreshPending, QObject* parent = nullptr);

    // Starts watching `folder` (with trailing separator); empty stops watching.
    void Watch(const QString& folder);
    // The watched folder's listing has arrived: the first snapshot is taken now rather than beside
    // the listing, which reads the same entries and leaves the cores to the named picture's decode.
    void FolderListed();
    const QString& Watched() const { return watched_; }
    // The folder changed on disk: refresh now, or mark the refresh pending.
    void ServeChange();
    // The host is free again: a pending refresh runs now.
    void ServePending();
    bool Pending() const { return pending_; }

    // What counts of a folder's files: their names, sizes and last-write times, folded into a
    // count and a digest so that a folder of 200,000 files is held and compared in a few bytes.
    struct Snapshot {
        qint64 Files = 0;
        quint64 Digest = 0;
        bool Readable = false;
        bool operator==(const Snapshot&) const = default;
    };
    static Snapshot TakeSnapshot(const QString& folder);

private:
    void folderTouched();
    // Takes the snapshot on a worker (a folder of tens of thousands of files takes a second to
    // stat); with compareAfter a difference from the previous one is served as a change.
    void watchSnapshot(bool compareAfter = false);

    TFolderRefreshHost& host_;
    bool& pending_;
    QFileSystemWatcher* watcher_;
    QTimer* delay_;
    QString watched_;
    Snapshot snapshot_;
    bool snapshotValid_ = false;
    // The snapshot was taken on entering the folder, apart from the listing: a change noticed
    // against it may be one the listing already missed, so the first change is always served.
    bool snapshotIsFirst_ = false;
    quint64 generation_ = 0;
};

} // namespace kx::browse
