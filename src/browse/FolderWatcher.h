#pragma once
#include <QMutex>
#include <QObject>
#include <QString>
#include <QStringList>

#include <atomic>

class QThread;
class QTimer;

namespace kx::platform {
class TDirectoryNotifier;
}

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

// The system's watch on one directory, kept on a thread of its own. It watches the names at once,
// and the contents (sizes, times) only when asked: watching contents makes the kernel mark every
// cached entry of the directory, tens of milliseconds of a core for 200,000 entries that nothing
// can take back, so it is left until the folder's list and first thumbnails are in. Requests are
// served in order, so the last one wins and no earlier folder stays watched.
class TDirectoryWatch : public QObject {
    Q_OBJECT
public:
    // `latest` is the generation of the newest request; older ones still queued are not added.
    explicit TDirectoryWatch(const std::atomic<quint64>& latest);
    // On the watch's thread: watches the names of folder (empty: nothing) under generation.
    // `stamp` is the folder's TDirectoryNotifier::DirectoryStamp when it was asked for: an entry
    // added, removed or renamed before the watch was in place is reported as a change.
    void Watch(const QString& folder, quint64 generation, qint64 stamp);
    // On the watch's thread: watches the contents of the folder of generation too, then reports
    // contentsWatched; nothing when a newer request came meanwhile.
    void WatchContents(quint64 generation);
    // The directories watched now, and those of them whose contents are watched; any thread may ask.
    QStringList Directories() const;
    QStringList ContentDirectories() const;

signals:
    // The watched directory changed; generation is that of the request that added the watch.
    void changed(const QString& folder, quint64 generation);
    void contentsWatched(quint64 generation);

private:
    void published();

    const std::atomic<quint64>& latest_;
    kx::platform::TDirectoryNotifier* notifier_;
    QString folder_;
    quint64 generation_ = 0;
    mutable QMutex mutex_;
    QStringList directories_;
    QStringList contentDirectories_;
};

// Watches the names, sizes and last-write times of one folder (RxFolderMonitor1). A change is
// served at once when the host can take it, else remembered as pending and served by
// ServePending once the host is free again.
class TFolderWatcher : public QObject {
    Q_OBJECT
public:
    // `refreshPending` is the flag the file-list display keeps for a refresh that must wait.
    TFolderWatcher(TFolderRefreshHost& host, bool& refreshPending, QObject* parent = nullptr);
    ~TFolderWatcher() override;

    // Starts watching `folder` (with trailing separator); empty stops watching. Returns at once:
    // the system's watch of its names is added on the watch thread, and a change noticed there for
    // a folder watched before is never served. A change of names between this call and the watch
    // being in place still counts.
    void Watch(const QString& folder);
    // The directories the system watches for it now, and those whose contents it watches (the
    // watch thread may not have caught up).
    QStringList WatchedDirectories() const;
    QStringList ContentWatchedDirectories() const;
    // The watched folder's listing has arrived. A little later, apart from the listing and from the
    // new list's first paints and thumbnails, the contents are watched too and then the first
    // snapshot is taken; a file written in place before then is not noticed.
    void FolderListed();
    const QString& Watched() const { return watched_; }
    // The folder changed on disk: refresh now, or mark the refresh pending.
    void ServeChange();
    // The host is free again: a pending refresh runs now.
    void ServePending();
    bool Pending() const { return pending_; }
    // A snapshot of the watched folder is there to compare with.
    bool HasSnapshot() const { return snapshotValid_; }
    // A change was noticed and the watcher waits for the burst to settle.
    bool Settling() const;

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
    void directoryChanged(const QString& folder, quint64 generation);
    // Takes the snapshot on a worker (a folder of tens of thousands of files takes a second to
    // stat); with compareAfter a difference from the previous one is served as a change.
    void watchSnapshot(bool compareAfter = false);
    void contentsWatched(quint64 generation);

    TFolderRefreshHost& host_;
    bool& pending_;
    std::atomic<quint64> watchGeneration_{0};
    QThread* thread_;
    TDirectoryWatch* directoryWatch_;
    QTimer* delay_;
    QTimer* contentsWatchDelay_;
    QString watched_;
    bool contentsWatched_ = false;
    Snapshot snapshot_;
    bool snapshotValid_ = false;
    // The snapshot was taken on entering the folder, apart from the listing: a change noticed
    // against it may be one the listing already missed, so the first change is always served.
    bool snapshotIsFirst_ = false;
    quint64 generation_ = 0;
};

} // namespace kx::browse
