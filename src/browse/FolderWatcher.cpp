#include "browse/FolderWatcher.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

namespace kx::browse {

namespace {
// A burst of changes (a copy of many files) is taken as one.
constexpr int kSettleMs = 150;
}

TFolderWatcher::TFolderWatcher(TFolderRefreshHost& host, bool& refreshPending, QObject* parent)
    : QObject(parent), host_(host), pending_(refreshPending)
{
    watcher_ = new QFileSystemWatcher(this);
    watcher_->setObjectName(QStringLiteral("RxFolderMonitor1"));
    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    delay_->setInterval(kSettleMs);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, delay_, qOverload<>(&QTimer::start));
    connect(delay_, &QTimer::timeout, this, &TFolderWatcher::folderTouched);
}

void TFolderWatcher::Watch(const QString& folder)
{
    if (!watched_.isEmpty())
        watcher_->removePath(watched_);
    watched_ = folder;
    if (!watched_.isEmpty())
        watcher_->addPath(watched_);
    // Until the listing arrives there is nothing to compare with: a change meanwhile counts as one.
    ++generation_;
    snapshot_ = Snapshot();
    snapshotValid_ = false;
}

void TFolderWatcher::FolderListed()
{
    if (!watched_.isEmpty() && !snapshotValid_)
        watchSnapshot();
}

namespace {

quint64 mixed(quint64 x)
{
    // splitmix64's finaliser: every input bit reaches every output bit.
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

} // namespace

TFolderWatcher::Snapshot TFolderWatcher::TakeSnapshot(const QString& folder)
{
    Snapshot snapshot;
    const QByteArray native = QFile::encodeName(folder);
    const int dirFd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return snapshot;
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return snapshot;
    }
    snapshot.Readable = true;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_type == DT_DIR)
            continue;
        struct stat st {};
        if (::fstatat(dirFd, e->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
            continue;
        // A sum of one mixed value per file: the order the directory gives them in does not count.
        const quint64 name = qHash(QByteArrayView(e->d_name, qsizetype(std::strlen(e->d_name))), 0);
        const qint64 msecs = qint64(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
        snapshot.Digest += mixed(name ^ mixed(quint64(st.st_size) ^ mixed(quint64(msecs))));
        ++snapshot.Files;
    }
    ::closedir(dir);
    return snapshot;
}

void TFolderWatcher::folderTouched()
{
    if (watched_.isEmpty())
        return;
    // Only names, sizes and last-write times count as a change.
    watchSnapshot(true);
}

void TFolderWatcher::watchSnapshot(bool compareAfter)
{
    const quint64 generation = ++generation_;
    if (!compareAfter) {
        snapshot_ = Snapshot();
        snapshotValid_ = false;
    }
    if (watched_.isEmpty())
        return;
    const QString folder = watched_;
    QPointer<TFolderWatcher> self(this);
    QThreadPool::globalInstance()->start([self, folder, generation, compareAfter] {
        Snapshot taken = TakeSnapshot(folder);
        QMetaObject::invokeMethod(
            qApp,
            [self, folder, generation, compareAfter, taken = std::move(taken)]() mutable {
                // A newer snapshot is on its way, or the watcher or its folder went meanwhile.
                if (!self || generation != self->generation_ || folder != self->watched_)
                    return;
                // Without a snapshot compared since the listing nothing tells what the listing saw
                // (a file written between the listing's read and the first snapshot is in the
                // snapshot but not in the list): take it as changed.
                const bool changed = !self->snapshotValid_ || self->snapshotIsFirst_ || taken != self->snapshot_;
                self->snapshot_ = std::move(taken);
                self->snapshotValid_ = true;
                self->snapshotIsFirst_ = !compareAfter;
                if (compareAfter && changed)
                    self->ServeChange();
            },
            Qt::QueuedConnection);
    });
}

void TFolderWatcher::ServeChange()
{
    if (!host_.CanRefreshNow()) {
        pending_ = true;
        return;
    }
    // Showing the kept selection ends with a check for pending changes: this one is served.
    pending_ = false;
    host_.RefreshKeepingSelection();
}

void TFolderWatcher::ServePending()
{
    if (pending_ && host_.CanRefreshNow())
        ServeChange();
}

} // namespace kx::browse
