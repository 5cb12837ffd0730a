#include "browse/FolderWatcher.h"

#include "browse/FolderListing.h"
#include "common/FolderNames.h"
#include "platform/CpuReservation.h"
#include "platform/DirectoryNotifier.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QMutexLocker>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <utility>

namespace kx::browse {

namespace {
// A burst of changes (a copy of many files) is taken as one.
constexpr int kSettleMs = 150;
// Watching a folder's contents and its first snapshot, which reads every entry's size and time (25 ms
// and a second of a core for 200,000 pictures), wait until the new list, its first thumbnails and
// the next picture's decode have had the cores. A change of names meanwhile is served all the same
// (there is no snapshot to compare with).
constexpr int kContentsWatchDelayMs = 1500;
// What Qt names the threads of a pool without a name of its own: its global pool.
constexpr char kQtPoolThreadName[] = "Thread (pooled)";
}

TDirectoryWatch::TDirectoryWatch(const std::atomic<quint64>& latest) : latest_(latest)
{
    // Its system watch is made on first use, on the thread this object is moved to.
    notifier_ = new kx::platform::TDirectoryNotifier(this);
    connect(notifier_, &kx::platform::TDirectoryNotifier::changed, this, [this] {
        if (!folder_.isEmpty())
            emit changed(folder_, generation_);
    });
}

void TDirectoryWatch::Watch(const QString& folder, quint64 generation, qint64 stamp)
{
    folder_.clear();
    generation_ = generation;
    // A newer request is queued behind this one: adding a watch it removes at once is wasted work.
    if (!folder.isEmpty() && generation == latest_.load() &&
        notifier_->Watch(folder, kx::platform::TDirectoryEvents::Names))
        folder_ = folder;
    else
        notifier_->Stop();
    published();
    // The folder's listing may have read it before the watch was in place: what changed its
    // entries meanwhile would never be reported.
    if (!folder_.isEmpty() && kx::platform::TDirectoryNotifier::DirectoryStamp(folder_) != stamp)
        emit changed(folder_, generation_);
}

void TDirectoryWatch::WatchContents(quint64 generation)
{
    if (folder_.isEmpty() || generation != generation_ || generation != latest_.load())
        return;
    // The names stay watched under the same watch while its events widen: nothing is missed.
    bool watching = false;
    {
        // The kernel marks every cached entry of the folder under a lock: 25 ms of this CPU at
        // 200,000 entries that nothing else can have. The GUI thread (the program's main thread)
        // and Qt's pool, whose helpers it waits for while it paints, keep to the other CPUs
        // meanwhile; the program's own workers, whose pools carry names, may wait.
        std::vector<pid_t> waitedFor = kx::platform::TCpuReservation::ThreadsNamed(kQtPoolThreadName);
        waitedFor.push_back(::getpid());
        const kx::platform::TCpuReservation reservation(waitedFor);
        watching = notifier_->Watch(folder_, kx::platform::TDirectoryEvents::NamesAndContents);
    }
    if (!watching) {
        // The folder went meanwhile; that is a change of its own.
        folder_.clear();
        published();
        return;
    }
    published();
    emit contentsWatched(generation);
}

void TDirectoryWatch::published()
{
    QMutexLocker lock(&mutex_);
    directories_ = folder_.isEmpty() ? QStringList() : QStringList{folder_};
    contentDirectories_ = !folder_.isEmpty() && notifier_->Events() == kx::platform::TDirectoryEvents::NamesAndContents
                              ? QStringList{folder_}
                              : QStringList();
}

QStringList TDirectoryWatch::Directories() const
{
    QMutexLocker lock(&mutex_);
    return directories_;
}

QStringList TDirectoryWatch::ContentDirectories() const
{
    QMutexLocker lock(&mutex_);
    return contentDirectories_;
}

TFolderWatcher::TFolderWatcher(TFolderRefreshHost& host, bool& refreshPending, QObject* parent)
    : QObject(parent), host_(host), pending_(refreshPending)
{
    setObjectName(QStringLiteral("RxFolderMonitor1"));
    thread_ = new QThread(this);
    thread_->setObjectName(QStringLiteral("folder watch"));
    directoryWatch_ = new TDirectoryWatch(watchGeneration_);
    directoryWatch_->moveToThread(thread_);
    connect(thread_, &QThread::finished, directoryWatch_, &QObject::deleteLater);
    connect(directoryWatch_, &TDirectoryWatch::changed, this, &TFolderWatcher::directoryChanged);
    connect(directoryWatch_, &TDirectoryWatch::contentsWatched, this, &TFolderWatcher::contentsWatched);
    thread_->start();
    delay_ = new QTimer(this);
    delay_->setSingleShot(true);
    delay_->setInterval(kSettleMs);
    connect(delay_, &QTimer::timeout, this, &TFolderWatcher::folderTouched);
    contentsWatchDelay_ = new QTimer(this);
    contentsWatchDelay_->setSingleShot(true);
    contentsWatchDelay_->setInterval(kContentsWatchDelayMs);
    connect(contentsWatchDelay_, &QTimer::timeout, this, [this] {
        if (watched_.isEmpty())
            return;
        // The snapshot follows the watch of the contents, so that no write falls between them.
        const quint64 generation = watchGeneration_.load();
        TDirectoryWatch* watch = directoryWatch_;
        QMetaObject::invokeMethod(
            watch, [watch, generation] { watch->WatchContents(generation); }, Qt::QueuedConnection);
    });
}

TFolderWatcher::~TFolderWatcher()
{
    thread_->quit();
    thread_->wait();
}

void TFolderWatcher::Watch(const QString& folder)
{
    watched_ = folder;
    // One stat of the folder itself, taken before its listing starts.
    const qint64 stamp = folder.isEmpty() ? -1 : kx::platform::TDirectoryNotifier::DirectoryStamp(folder);
    contentsWatched_ = false;
    const quint64 generation = ++watchGeneration_;
    TDirectoryWatch* watch = directoryWatch_;
    QMetaObject::invokeMethod(
        watch, [watch, folder, generation, stamp] { watch->Watch(folder, generation, stamp); }, Qt::QueuedConnection);
    // A burst of changes of the folder left is not one of this folder.
    delay_->stop();
    contentsWatchDelay_->stop();
    // Until the listing arrives there is nothing to compare with: a change meanwhile counts as one.
    ++generation_;
    snapshot_ = Snapshot();
    snapshotValid_ = false;
}

QStringList TFolderWatcher::WatchedDirectories() const
{
    return directoryWatch_->Directories();
}

QStringList TFolderWatcher::ContentWatchedDirectories() const
{
    return directoryWatch_->ContentDirectories();
}

void TFolderWatcher::contentsWatched(quint64 generation)
{
    if (generation != watchGeneration_.load() || watched_.isEmpty())
        return;
    contentsWatched_ = true;
    if (!snapshotValid_)
        watchSnapshot();
}

void TFolderWatcher::directoryChanged(const QString& folder, quint64 generation)
{
    Q_UNUSED(folder);
    // Reported by the watch thread for a folder watched before the current one.
    if (generation != watchGeneration_.load())
        return;
    delay_->start();
}

bool TFolderWatcher::Settling() const
{
    return delay_->isActive();
}

void TFolderWatcher::FolderListed()
{
    if (!watched_.isEmpty() && !contentsWatched_)
        contentsWatchDelay_->start();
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
    kx::common::FolderWorkPool().start([self, folder, generation, compareAfter] {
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
