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
    alignas(inotify_event) char buffer[kReadBufferBytes];
    bool ours = false;
    for (;;) {
        const ssize_t got = ::read(fd_, buffer, sizeof buffer);
        if (got <= 0) {
            if (got < 0 && errno == EINTR)
                continue;
            break;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
            at += ssize_t(sizeof(inotify_event)) + ssize_t(event->len);
            // The queue ran over: something was lost, so anything may have changed.
            if (event->mask & IN_Q_OVERFLOW) {
                ours = ours || wd_ >= 0;
                continue;
            }
            // Still queued for a directory watched before.
            if (event->wd != wd_)
                continue;
            ours = true;
            // The directory went (or its file system): the kernel has ended the watch itself.
            if (event->mask & IN_IGNORED) {
                wd_ = -1;
                directory_.clear();
            }
        }
    }
    if (ours)
        emit changed();
}

} // namespace kx::platform
