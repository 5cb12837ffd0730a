#pragma once
#include <QHash>
#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
class QTimer;

namespace kx::platform {

// What a directory watch reports.
enum class TDirectoryEvents {
    // Entries added, removed or renamed, and the directory itself going. The kernel adds such a
    // watch without touching the directory's entries.
    Names,
    // Names, and entries written and closed or given new attributes (size, times). To report
    // those the kernel marks every cached entry of the directory, holding a lock throughout: at
    // 200,000 entries that is 25 ms of a core that nothing can take from it.
    NamesAndContents,
};

// Where the notifier learns of changes.
enum class TDirectorySource {
    // The kernel's watch; when the kernel has no watch left to give (the user's inotify instances
    // are used up), a look at the directory's own change time every second, which sees its names
    // change but not its contents.
    Kernel,
    // Always that look (tests of the fallback).
    PollingOnly,
};

// The kernel's watch (inotify) of one directory at a time, reported through `changed` on the
// thread the notifier lives in. Watching another directory, or nothing, ends the watch before.
class TDirectoryNotifier : public QObject {
    Q_OBJECT
public:
    explicit TDirectoryNotifier(QObject* parent = nullptr, TDirectorySource source = TDirectorySource::Kernel);
    ~TDirectoryNotifier() override;

    // Watches `directory` for `events` in place of what was watched; false when the directory
    // cannot be watched (missing, not a directory, no watch left), and then nothing is watched.
    // Widening the events of the directory watched now keeps its watch (no change is lost).
    bool Watch(const QString& directory, TDirectoryEvents events);
    void Stop();
    // The directory watched now, as given to Watch; empty when none. What is seen of it, which is
    // its names only while the kernel gives no watch.
    const QString& Directory() const { return directory_; }
    TDirectoryEvents Events() const { return events_; }
    // The directory's own last-change time in nanoseconds: it changes when an entry is added,
    // removed or renamed. -1 when it is not a directory (any more).
    static qint64 DirectoryStamp(const QString& directory);

signals:
    // Something the watch covers happened in the directory (several events read at once are one).
    void changed();

private:
    void readEvents();
    bool poll(const QString& directory);
    void pollAgain();

    TDirectorySource source_;
    // Polling: the timer, and the directory's change time at the last look.
    QTimer* poller_ = nullptr;
    qint64 polledStamp_ = -1;
    int fd_ = -1;
    int wd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QString directory_;
    TDirectoryEvents events_ = TDirectoryEvents::Names;
};

// The kernel's watch of many directories at once, for their names only (entries added, removed or
// renamed; the directory going), reported per directory through `changed` on the thread the
// notifier lives in. Adding such a watch never touches the directory's entries, so it costs the
// same for a directory of 200,000 entries as for an empty one. Without the kernel's watch, each
// directory's own change time is looked at every second.
class TDirectorySetNotifier : public QObject {
    Q_OBJECT
public:
    explicit TDirectorySetNotifier(QObject* parent = nullptr, TDirectorySource source = TDirectorySource::Kernel);
    ~TDirectorySetNotifier() override;

    // Adds `directory` to what is watched; false when it cannot be watched (missing, not a
    // directory). Watching it again changes nothing.
    bool Watch(const QString& directory);
    void Unwatch(const QString& directory);
    // Every directory watched now, as given to Watch.
    QStringList Directories() const { return watched_.keys(); }
    bool Watches(const QString& directory) const { return watched_.contains(directory); }

signals:
    // A name in the directory changed, or the directory went (and is then no longer watched).
    // Several events of one directory read at once are one signal.
    void changed(const QString& directory);

private:
    void readEvents();
    void pollAll();
    bool poll(const QString& directory);

    TDirectorySource source_;
    int fd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* poller_ = nullptr;
    // Directory to its watch descriptor, or, while looked at instead, its change time (then the
    // descriptor is -1).
    struct Watched {
        int wd = -1;
        qint64 stamp = -1;
    };
    QHash<QString, Watched> watched_;
    // One descriptor stands for every path that leads the kernel to the same directory.
    QHash<int, QStringList> pathsOf_;
};

} // namespace kx::platform
