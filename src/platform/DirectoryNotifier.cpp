#include "platform/DirectoryNotifier.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace kx::platform {

namespace {

// Events of the directory itself: adding them leaves its entries alone.
constexpr quint32 kNameEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF | IN_ONLYDIR;
// Events of the entries: a writer's close rather than each write, so a copy in progress is one
// event, not thousands.
constexpr quint32 kContentEvents = IN_CLOSE_WRITE | IN_ATTRIB;
// Room for many events per read; the kernel never splits one.
constexpr int kReadBufferBytes = 16 * 1024;
// How often a directory without the kernel's watch is looked at.
constexpr int kPollMs = 1000;

quint32 maskOf(TDirectoryEvents events)
{
    return events == TDirectoryEvents::NamesAndContents ? kNameEvents | kContentEvents : kNameEvents;
}

// Reads every event queued on the descriptor and hands each to `event`.
template <typename OnEvent>
void ReadQueuedEvents(int fd, OnEvent event)
{
    alignas(inotify_event) char buffer[kReadBufferBytes];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* one = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(one->len);
            event(*one);
        }
    }
}

} // namespace

qint64 TDirectoryNotifier::DirectoryStamp(const QString& directory)
{
    struct stat st {};
    if (::stat(QFile::encodeName(directory).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return -1;
    return qint64(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

TDirectoryNotifier::TDirectoryNotifier(QObject* parent, TDirectorySource source) : QObject(parent), source_(source) {}

TDirectoryNotifier::~TDirectoryNotifier()
{
    // The event loop lets go of the descriptor before it is closed.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

bool TDirectoryNotifier::Watch(const QString& directory, TDirectoryEvents events)
{
    if (directory.isEmpty()) {
        Stop();
        return false;
    }
    if (fd_ < 0 && source_ == TDirectorySource::Kernel)
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) {
        // The directory looked at now goes on from its last look: nothing between is lost.
        const bool polled = poller_ && poller_->isActive() && directory == directory_;
        if (!polled && !poll(directory))
            return false;
        // A look at the directory sees its names only.
        events_ = TDirectoryEvents::Names;
        return true;
    }
    // The kernel has a watch again after a while without.
    if (poller_)
        poller_->stop();
    if (!notifier_) {
        // Made here, on the thread that watches, which is the one that reads.
        notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, &TDirectoryNotifier::readEvents);
    }
    // The same directory keeps its watch descriptor: the kernel changes the events in place.
    if (wd_ >= 0 && directory != directory_)
        Stop();
    const int wd = ::inotify_add_watch(fd_, QFile::encodeName(directory).constData(), maskOf(events));
    if (wd < 0) {
        Stop();
        return false;
    }
    // The path now names another directory than the one watched under it.
    if (wd_ >= 0 && wd != wd_)
        ::inotify_rm_watch(fd_, wd_);
    wd_ = wd;
    directory_ = directory;
    events_ = events;
    return true;
}

bool TDirectoryNotifier::poll(const QString& directory)
{
    Stop();
    const qint64 stamp = DirectoryStamp(directory);
    if (stamp < 0)
        return false;
    if (!poller_) {
        // Made here, on the thread that watches.
        poller_ = new QTimer(this);
        poller_->setInterval(kPollMs);
        connect(poller_, &QTimer::timeout, this, &TDirectoryNotifier::pollAgain);
    }
    polledStamp_ = stamp;
    directory_ = directory;
    poller_->start();
    return true;
}

void TDirectoryNotifier::pollAgain()
{
    const qint64 stamp = DirectoryStamp(directory_);
    if (stamp == polledStamp_)
        return;
    // Gone: nothing is watched any more, and that is a change.
    if (stamp < 0)
        Stop();
    polledStamp_ = stamp;
    emit changed();
}

void TDirectoryNotifier::Stop()
{
    if (poller_)
        poller_->stop();
    polledStamp_ = -1;
    if (wd_ >= 0 && fd_ >= 0)
        ::inotify_rm_watch(fd_, wd_);
    wd_ = -1;
    directory_.clear();
    events_ = TDirectoryEvents::Names;
}

void TDirectoryNotifier::readEvents()
{
    bool ours = false;
    ReadQueuedEvents(fd_, [&](const inotify_event& event) {
        // The queue ran over: something was lost, so anything may have changed.
        if (event.mask & IN_Q_OVERFLOW) {
            ours = ours || wd_ >= 0;
            return;
        }
        // Still queued for a directory watched before.
        if (event.wd != wd_)
            return;
        ours = true;
        // The directory went (or its file system): the kernel has ended the watch itself.
        if (event.mask & IN_IGNORED) {
            wd_ = -1;
            directory_.clear();
        }
    });
    if (ours)
        emit changed();
}

TDirectorySetNotifier::TDirectorySetNotifier(QObject* parent, TDirectorySource source) : QObject(parent), source_(source)
{
}

TDirectorySetNotifier::~TDirectorySetNotifier()
{
    // The event loop lets go of the descriptor before it is closed.
    delete notifier_;
    if (fd_ >= 0)
        ::close(fd_);
}

bool TDirectorySetNotifier::Watch(const QString& directory)
{
    if (directory.isEmpty())
        return false;
    if (watched_.contains(directory))
        return true;
    if (fd_ < 0 && source_ == TDirectorySource::Kernel) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ >= 0) {
            // Made here, on the thread that watches, which is the one that reads.
            notifier_ = new QSocketNotifier(qintptr(fd_), QSocketNotifier::Read, this);
            connect(notifier_, &QSocketNotifier::activated, this, &TDirectorySetNotifier::readEvents);
        }
    }
    if (fd_ >= 0) {
        const int wd = ::inotify_add_watch(fd_, QFile::encodeName(directory).constData(), kNameEvents);
        if (wd >= 0) {
            watched_.insert(directory, Watched{wd, -1});
            pathsOf_[wd] << directory;
            return true;
        }
        // Only a watch the kernel has none left to give for is looked at instead.
        if (errno != ENOSPC)
            return false;
    }
    return poll(directory);
}

bool TDirectorySetNotifier::poll(const QString& directory)
{
    const qint64 stamp = TDirectoryNotifier::DirectoryStamp(directory);
    if (stamp < 0)
        return false;
    if (!poller_) {
        poller_ = new QTimer(this);
        poller_->setInterval(kPollMs);
        connect(poller_, &QTimer::timeout, this, &TDirectorySetNotifier::pollAll);
    }
    watched_.insert(directory, Watched{-1, stamp});
    poller_->start();
    return true;
}

void TDirectorySetNotifier::Unwatch(const QString& directory)
{
    const auto at = watched_.constFind(directory);
    if (at == watched_.cend())
        return;
    const int wd = at->wd;
    watched_.erase(at);
    if (wd < 0)
        return;
    QStringList& paths = pathsOf_[wd];
    paths.removeAll(directory);
    // The kernel's watch ends with the last path that leads to it.
    if (paths.isEmpty()) {
        pathsOf_.remove(wd);
        ::inotify_rm_watch(fd_, wd);
    }
}

void TDirectorySetNotifier::pollAll()
{
    QStringList changedDirectories;
    for (auto it = watched_.begin(); it != watched_.end(); ++it) {
        if (it->wd >= 0)
            continue;
        const qint64 stamp = TDirectoryNotifier::DirectoryStamp(it.key());
        if (stamp != it->stamp) {
            it->stamp = stamp;
            changedDirectories << it.key();
        }
    }
    for (const QString& directory : changedDirectories) {
        // Gone: no longer watched, and that is a change.
        if (watched_.value(directory).stamp < 0)
            watched_.remove(directory);
        emit changed(directory);
    }
}

void TDirectorySetNotifier::readEvents()
{
    QStringList changedDirectories;
    const auto note = [&](const QStringList& paths) {
        for (const QString& path : paths)
            if (!changedDirectories.contains(path))
                changedDirectories << path;
    };
    ReadQueuedEvents(fd_, [&](const inotify_event& event) {
        // The queue ran over: something was lost, so anything may have changed.
        if (event.mask & IN_Q_OVERFLOW) {
            for (const QStringList& paths : std::as_const(pathsOf_))
                note(paths);
            return;
        }
        const auto at = pathsOf_.constFind(event.wd);
        // Still queued for a directory no longer watched.
        if (at == pathsOf_.cend())
            return;
        note(*at);
        // The directory went (or its file system): the kernel has ended the watch itself.
        if (event.mask & IN_IGNORED) {
            for (const QString& path : *at)
                watched_.remove(path);
            pathsOf_.erase(at);
        }
    });
    for (const QString& directory : changedDirectories)
        emit changed(directory);
}

} // namespace kx::platform
