#pragma once
#include <QObject>
#include <QString>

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

} // namespace kx::platform
