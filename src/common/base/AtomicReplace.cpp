#include "common/base/AtomicReplace.h"

#include "common/base/Helpers.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::base {

namespace {

// Temporary files alive in this process, kept where a signal handler can read them without
// locks or allocation: a fixed table of names.
constexpr int kTempSlots = 64;
struct TempSlot {
    std::atomic<int> state{0};  // 0 free, 1 being filled or emptied, 2 holds a live name
    char name[PATH_MAX];
};
TempSlot gTempSlots[kTempSlots];
std::atomic<int> gLiveTemps{0};
thread_local int tThreadTemps = 0;  // of gLiveTemps, those made on this thread

int registerTemp(const std::string& name)
{
    gLiveTemps.fetch_add(1);
    ++tThreadTemps;
    if (name.size() >= PATH_MAX)
        return -1;
    for (int i = 0; i < kTempSlots; ++i) {
        int expected = 0;
        if (gTempSlots[i].state.compare_exchange_strong(expected, 1)) {
            std::memcpy(gTempSlots[i].name, name.c_str(), name.size() + 1);
            gTempSlots[i].state.store(2);
            return i;
        }
    }
    return -1;  // more files at once than slots: only a second interrupt would miss them
}

void unregisterTemp(int slot)
{
    gLiveTemps.fetch_sub(1);
    if (tThreadTemps > 0)
        --tThreadTemps;
    if (slot < 0)
        return;
    gTempSlots[slot].state.store(1);
    gTempSlots[slot].name[0] = 0;
    gTempSlots[slot].state.store(0);
}

std::atomic<bool> gInterrupted{false};
std::atomic<int> gInterruptibleLoops{0};

// The sender of the first interrupt, when a process sent it. `timeout` and other senders that
// signal a whole process group send the same signal to our pid and to our group at once, which
// arrives twice but was asked once.
std::atomic<pid_t> gFirstSender{0};
std::atomic<int> gFirstSignal{0};
std::atomic<long long> gFirstAtNs{0};
constexpr long long kOneSendingNs = 200LL * 1000 * 1000;

// Async-signal-safe; the interrupted code's errno is left as it was.
long long monotonicNs()
{
    const int savedErrno = errno;
    timespec t{};
    ::clock_gettime(CLOCK_MONOTONIC, &t);
    errno = savedErrno;
    return (long long)t.tv_sec * 1000000000LL + t.tv_nsec;
}

extern "C" void onInterrupt(int signal, siginfo_t* info, void*)
{
    const bool fromProcess = info && info->si_code == SI_USER && info->si_pid > 0;
    const long long now = monotonicNs();
    if (!gInterrupted.exchange(true)) {
        if (fromProcess) {
            gFirstSender.store(info->si_pid);
            gFirstSignal.store(signal);
            gFirstAtNs.store(now);
        }
        if (gInterruptibleLoops.load() > 0)
            return;
    } else if (fromProcess && info->si_pid == gFirstSender.load() && signal == gFirstSignal.load()
               && now - gFirstAtNs.load() < kOneSendingNs) {
        return;
    }
    // Asked twice: nothing more is waited for, but no temporary file of ours stays behind.
    for (TempSlot& slot : gTempSlots) {
        if (slot.state.load() == 2)
            ::unlink(slot.name);
    }
    ::_exit(kInterruptedExitCode);
}

bool isOurTempName(const char* name)
{
    // Today's prefix and those of earlier versions of the program.
    static const char* const kPrefixes[] = {kTempPrefix, ".kx-exif-", ".kx-dei-"};
    for (const char* prefix : kPrefixes) {
        if (std::strncmp(name, prefix, std::strlen(prefix)) == 0)
            return true;
    }
    return std::strstr(name, ".kxtmp-") != nullptr && name[0] == '.';
}

// A temporary file can outlive a process that was killed outright. The first write of a run in a
// folder removes such files of ours (our user's, regular, untouched for more than a day).
void sweepStaleTemps(const std::string& folder)
{
    static std::mutex mutex;
    static std::set<std::string> swept;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (!swept.insert(folder).second)
            return;
    }
    DIR* dir = ::opendir(folder.c_str());
    if (!dir)
        return;
    const int dirFd = ::dirfd(dir);
    const time_t dayAgo = ::time(nullptr) - 24 * 60 * 60;
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] != '.' || !isOurTempName(entry->d_name))
            continue;
        struct stat st {};
        if (::fstatat(dirFd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(st.st_mode)
            || st.st_uid != ::geteuid() || st.st_mtime >= dayAgo)
            continue;
        ::unlinkat(dirFd, entry->d_name, 0);
    }
    ::closedir(dir);
}

FileIdentity identityOf(const struct stat& st)
{
    FileIdentity id;
    id.valid = true;
    id.device = st.st_dev;
    id.inode = st.st_ino;
    id.size = st.st_size;
    id.modified = st.st_mtim;
    return id;
}

} // namespace

bool FileIdentity::operator==(const FileIdentity& other) const
{
    if (valid != other.valid)
        return false;
    if (!valid)
        return true;
    return device == other.device && inode == other.inode && size == other.size
        && modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
}

FileIdentity IdentityOfFd(int fd)
{
    struct stat st {};
    return ::fstat(fd, &st) == 0 ? identityOf(st) : FileIdentity{};
}

FileIdentity IdentityOfPath(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 ? identityOf(st) : FileIdentity{};
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string ResolveLinks(const std::string& path)
{
    std::string current = path;
    // As the kernel does, give up after 40 links (a loop); the last name is then used as it is.
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st {};
        if (::lstat(current.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            break;
        char buffer[PATH_MAX];
        const ssize_t n = ::readlink(current.c_str(), buffer, sizeof buffer - 1);
        if (n <= 0)
            break;
        const std::string link(buffer, std::size_t(n));
        current = link[0] == '/' ? link : FolderOf(current) + "/" + link;
    }
    if (current == path)
        return path;
    // A fully resolved name reads better in messages and compares equal to other spellings.
    if (char* real = ::realpath(current.c_str(), nullptr)) {
        current = real;
        std::free(real);
    }
    return current;
}

void SyncFolder(const std::string& folder)
{
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

int LiveTempFiles()
{
    return gLiveTemps.load();
}

int LiveTempFilesOfOtherThreads()
{
    return std::max(0, gLiveTemps.load() - tThreadTemps);
}

AtomicReplace::AtomicReplace(const std::string& target, LinkAtTarget links)
    : target_(links == LinkAtTarget::Follow ? ResolveLinks(target) : target), links_(links)
{
}

AtomicReplace::~AtomicReplace()
{
    Abandon();
}

AtomicReplace::AtomicReplace(AtomicReplace&& other) noexcept
{
    *this = std::move(other);
}

AtomicReplace& AtomicReplace::operator=(AtomicReplace&& other) noexcept
{
    if (this != &other) {
        Abandon();
        target_ = std::move(other.target_);
        temp_ = std::move(other.temp_);
        links_ = other.links_;
        fd_ = other.fd_;
        slot_ = other.slot_;
        existed_ = other.existed_;
        flushed_ = other.flushed_;
        seen_ = other.seen_;
        error_ = other.error_;
        errno_ = other.errno_;
        other.temp_.clear();
        other.fd_ = -1;
        other.slot_ = -1;
    }
    return *this;
}

FileIdentity AtomicReplace::currentIdentity() const
{
    if (links_ == LinkAtTarget::Follow)
        return IdentityOfPath(target_);
    struct stat st {};
    return ::lstat(target_.c_str(), &st) == 0 ? identityOf(st) : FileIdentity{};
}

bool AtomicReplace::fail(ReplaceError error, int systemError)
{
    error_ = error;
    errno_ = systemError;
    Abandon();
    return false;
}

void AtomicReplace::SetWriteFailed(int systemError)
{
    fail(ReplaceError::Write, systemError);
}

bool AtomicReplace::Begin(const std::string& suffix, const FileIdentity& expected)
{
    error_ = ReplaceError::None;
    errno_ = 0;
    struct stat st {};
    existed_ = ::stat(target_.c_str(), &st) == 0;
    struct stat own {};
    const bool replaceLink = links_ == LinkAtTarget::ReplaceName && ::lstat(target_.c_str(), &own) == 0
                             && S_ISLNK(own.st_mode);
    if (replaceLink) {
        // Only the name is replaced: what the link points to is neither checked nor copied from.
        existed_ = true;
        seen_ = identityOf(own);
        st = {};
        st.st_uid = ::geteuid();
        st.st_gid = ::getegid();
        const mode_t mask = ::umask(0);
        ::umask(mask);
        st.st_mode = 0666 & ~mask;
    } else if (existed_) {
        if (!S_ISREG(st.st_mode))
            return fail(ReplaceError::NotRegular, 0);
        // Root may write anything; a file without any write permission is read-only for it too.
        if ((st.st_mode & 0222) == 0)
            return fail(ReplaceError::ReadOnly, 0);
        // A writable file on a file system mounted read-only: the system's words say which.
        if (::access(target_.c_str(), W_OK) != 0)
            return errno == EROFS ? fail(ReplaceError::Create, EROFS) : fail(ReplaceError::ReadOnly, 0);
        seen_ = identityOf(st);
    } else {
        seen_ = {};
    }
    if (expected.valid && expected != seen_)
        return fail(ReplaceError::Changed, 0);

    const std::string folder = FolderOf(target_);
    sweepStaleTemps(folder);
    temp_ = folder + "/" + kTempPrefix + "XXXXXX" + suffix;
    fd_ = ::mkostemps(temp_.data(), int(suffix.size()), O_CLOEXEC);
    if (fd_ < 0) {
        const int e = errno;
        temp_.clear();
        return fail(ReplaceError::Create, e);
    }
    slot_ = registerTemp(temp_);

    // The replacement is the same file to everyone else: same owner and group where we may set
    // them (root may; a user may choose one of their groups), and the same permission bits.
    mode_t mode;
    if (existed_) {
        if (st.st_uid != ::geteuid() || st.st_gid != ::getegid()) {
            if (::fchown(fd_, st.st_uid, st.st_gid) != 0)
                (void)::fchown(fd_, uid_t(-1), st.st_gid);
        }
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd_, mode);
    flushed_ = false;
    return true;
}

bool AtomicReplace::Flush()
{
    if (fd_ < 0)
        return flushed_;
    const bool synced = ::fsync(fd_) == 0;
    const int e = errno;
    const bool closed = ::close(fd_) == 0;
    const int closeErrno = errno;
    fd_ = -1;
    if (!synced)
        return fail(ReplaceError::Flush, e);
    if (!closed)
        return fail(ReplaceError::Flush, closeErrno);
    flushed_ = true;
    return true;
}

bool AtomicReplace::Rename(bool syncFolder)
{
    if (temp_.empty() || (!flushed_ && !Flush()))
        return false;
    // Another program that saved the file while we made ours wins: its data is not replaced.
    if (currentIdentity() != seen_)
        return fail(ReplaceError::Changed, 0);
    if (::rename(temp_.c_str(), target_.c_str()) != 0)
        return fail(ReplaceError::Rename, errno);
    temp_.clear();
    unregisterTemp(slot_);
    slot_ = -1;
    if (syncFolder)
        SyncFolder(FolderOf(target_));
    return true;
}

bool AtomicReplace::Commit(bool syncFolder)
{
    return Flush() && Rename(syncFolder);
}

void AtomicReplace::Abandon()
{
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
        unregisterTemp(slot_);
        slot_ = -1;
    }
}

std::string AtomicReplace::Reason() const
{
    switch (error_) {
    case ReplaceError::None:
        return {};
    case ReplaceError::ReadOnly:
        return "文件为只读文件";
    case ReplaceError::NotRegular:
        return "不是普通文件";
    case ReplaceError::Changed:
        return "文件在处理期间被其他程序改变";
    default:
        break;
    }
    return errno_ != 0 ? std::string(std::strerror(errno_)) : std::string();
}

bool WriteFileAtomically(const std::string& path, const std::function<bool(int fd)>& write, std::string* reason)
{
    AtomicReplace file(path);
    bool ok = file.Begin();
    if (ok) {
        errno = 0;
        if (!write(file.Fd())) {
            file.SetWriteFailed(errno);
            ok = false;
        } else {
            ok = file.Commit();
        }
    }
    if (!ok && reason)
        *reason = file.Reason();
    return ok;
}

void InstallInterruptHandlers()
{
    struct sigaction action {};
    action.sa_sigaction = onInterrupt;
    // One interrupt is handled at a time, so the second sees what the first recorded.
    sigemptyset(&action.sa_mask);
    for (int s : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&action.sa_mask, s);
    action.sa_flags = SA_RESTART | SA_SIGINFO;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}

InterruptibleWork::InterruptibleWork()
{
    gInterruptibleLoops.fetch_add(1);
}

InterruptibleWork::~InterruptibleWork()
{
    gInterruptibleLoops.fetch_sub(1);
}

bool InterruptRequested()
{
    return gInterrupted.load(std::memory_order_relaxed);
}

void RequestInterruptForTesting(bool on)
{
    gInterrupted.store(on);
    gFirstSender.store(0);
    gFirstSignal.store(0);
}

} // namespace kx::base
