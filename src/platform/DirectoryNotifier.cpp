#include "platform/DirectoryNotifier.h"

#include <QFile>
#include <QSocketNotifier>

#include <sys/inotify.h>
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

quint32 maskOf(TDirectoryEvents events)
{
    return events == TDirectoryEvents::NamesAndContents ? kNameEvents | kContentEvents : kNameEvents;
}

} // namespace

TDirectoryNotifier::TDirectoryNotifier(QObject* parent) : QObject(parent) {}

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
    if (fd_ < 0) {
        fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd_ < 0)
            return false;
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

void TDirectoryNotifier::Stop()
{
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
