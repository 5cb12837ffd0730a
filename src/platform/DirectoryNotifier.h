#pragma once
#include <QObject>
#include <QString>

class QSocketNotifier;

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

// The kernel's watch (inotify) of one directory at a time, reported through `changed` on the
// thread the notifier lives in. Watching another directory, or nothing, ends the watch before.
class TDirectoryNotifier : public QObject {
    Q_OBJECT
public:
    explicit TDirectoryNotifier(QObject* parent = nullptr);
    ~TDirectoryNotifier() override;

    // Watches `directory` for `events` in place of what was watched; false when the directory
    // cannot be watched (missing, not a directory, no inotify left), and then nothing is watched.
    // Widening the events of the directory watched now keeps its watch (no change is lost).
    bool Watch(const QString& directory, TDirectoryEvents events);
    void Stop();
    // The directory watched now, as given to Watch; empty when none.
    const QString& Directory() const { return directory_; }
    TDirectoryEvents Events() const { return events_; }

signals:
    // Something the watch covers happened in the directory (several events read at once are one).
    void changed();

private:
    void readEvents();

    int fd_ = -1;
    int wd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QString directory_;
    TDirectoryEvents events_ = TDirectoryEvents::Names;
};

} // namespace kx::platform
