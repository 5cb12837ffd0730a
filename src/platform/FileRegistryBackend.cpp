#include "platform/FileRegistryBackend.h"

#include "common/base/AtomicReplace.h"
#include "common/base/Helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::platform {

namespace {

const char* const kHiveFiles[3] = {"current_user.kxreg", "classes_root.kxreg", "local_machine.kxreg"};

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

// A longer chain of links than this is not one a user set up by hand.
constexpr int kMaxLinkHops = 8;

QByteArray parentOf(const QByteArray& path)
{
    const qsizetype slash = path.lastIndexOf('/');
    if (slash < 0)
        return QByteArrayLiteral(".");
    return slash == 0 ? QByteArrayLiteral("/") : path.left(slash);
}

// Where a hive file's bytes are (see FileRegistryBackend's class comment): `path` itself
// unless it is a link of the user's leading to a regular file of the user's, or to a missing
// file in a folder of the user's. A link that is not followed is handed back as it is, and the
// reads, which never follow a link, then find it unusable.
QString followUserLink(const QString& path)
{
    const uid_t me = ::geteuid();
    QByteArray current = native(path);
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        struct stat st {};
        if (::lstat(current.constData(), &st) != 0) {
            if (hop == 0 || errno != ENOENT)
                return path;
            struct stat dir {};
            if (::stat(parentOf(current).constData(), &dir) != 0 || !S_ISDIR(dir.st_mode) || dir.st_uid != me)
                return path;
            return QFile::decodeName(current);
        }
        if (!S_ISLNK(st.st_mode)) {
            if (hop == 0)
                return path;
            return S_ISREG(st.st_mode) && st.st_uid == me ? QFile::decodeName(current) : path;
        }
        if (st.st_uid != me)
            return path;
        char target[PATH_MAX];
        const ssize_t n = ::readlink(current.constData(), target, sizeof target);
        if (n <= 0 || size_t(n) >= sizeof target)
            return path;
        QByteArray next(target, n);
        current = next.startsWith('/') ? next : parentOf(current) + '/' + next;
    }
    return path;
}

// Holds an exclusive flock on a lock file for its lifetime; the kernel drops the lock if the
// process dies, so a killed writer never leaves the store locked.
class LockGuard {
public:
    explicit LockGuard(const QString& path)
    {
        fd_ = ::open(native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0) {
            error_ = errno;
            return;
        }
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
            error_ = errno;
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~LockGuard()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    LockGuard(const LockGuard&) = delete;
    LockGuard& operator=(const LockGuard&) = delete;
    bool held() const { return fd_ >= 0; }
    int error() const { return error_; }

private:
    int fd_ = -1;
    int error_ = 0;
};

// Appends up to `count` bytes from fd to `out`, fewer at the end of the file; false with errno
// kept on a read error.
bool readUpTo(int fd, qsizetype count, QByteArray& out)
{
    char buf[65536];
    while (count > 0) {
        const ssize_t n = ::read(fd, buf, size_t(std::min<qsizetype>(count, qsizetype(sizeof buf))));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, n);
        count -= n;
    }
    return true;
}

// Reads a store file as far as its header says it goes, plus one byte to show a file that goes
// on past that; a header that states more than any store file holds ends the read there.
// False with the reason when the file cannot be opened or read or its header is refused.
bool readStoreFile(const QString& path, QByteArray& out, QString& why)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        why = errno == ELOOP ? QStringLiteral("a link that does not lead to a regular file of the user's")
                             : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    out.clear();
    bool ok = readUpTo(fd, RegistryTree::kHeaderSize, out);
    if (ok && out.size() == RegistryTree::kHeaderSize) {
        const auto size = RegistryTree::fileSizeFromHeader(out, &why);
        if (!size) {
            ::close(fd);
            return false;
        }
        ok = readUpTo(fd, *size - RegistryTree::kHeaderSize + 1, out);
    }
    if (!ok)
        why = QString::fromLocal8Bit(std::strerror(errno));
    ::close(fd);
    return ok;
}

} // namespace

FileRegistryBackend::FileRegistryBackend(const QString& folder)
    : folder_(folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/'))
{
}

QString FileRegistryBackend::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/kaleidopix/");
}

QString FileRegistryBackend::filePath(RegHive hive) const
{
    return folder_ + QString::fromLatin1(kHiveFiles[static_cast<size_t>(hive)]);
}

bool FileRegistryBackend::ensureFolder(QString& why)
{
    QDir dir(folder_);
    if (dir.exists())
        return true;
    if (!QDir().mkpath(folder_)) {
        struct stat st {};
        const QByteArray path = native(folder_.chopped(1));
        why = ::stat(path.constData(), &st) == 0 && !S_ISDIR(st.st_mode)
                  ? QStringLiteral("a file, not a folder")
                  : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    ::chmod(native(folder_).constData(), 0700);
    return true;
}

FileRegistryBackend::Identity FileRegistryBackend::identityOf(RegHive hive) const
{
    Identity id;
    struct stat st {};
    if (::stat(native(filePath(hive)).constData(), &st) != 0)
        return id;
    id.exists = true;
    id.device = static_cast<quint64>(st.st_dev);
    id.inode = static_cast<quint64>(st.st_ino);
    id.size = static_cast<quint64>(st.st_size);
    id.mtimeSec = st.st_mtim.tv_sec;
    id.mtimeNsec = st.st_mtim.tv_nsec;
    return id;
}

QString FileRegistryBackend::storedFile(RegHive hive) const
{
    return followUserLink(filePath(hive));
}

bool FileRegistryBackend::quarantine(RegHive hive, const QString& why)
{
    const QString path = storedFile(hive);
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss"));
    QString aside;
    for (int n = 0; n < 1000; ++n) {
        aside = path + QStringLiteral(".damaged-") + stamp + (n ? QStringLiteral("-%1").arg(n) : QString());
        if (!QFile::exists(aside))
            break;
    }
    if (::rename(native(path).constData(), native(aside).constData()) == 0) {
        qWarning("kaleidopix: settings file %s is unusable (%s); kept as %s, starting on defaults",
                 qPrintable(path), qPrintable(why), qPrintable(aside));
        return true;
    }
    qWarning("kaleidopix: settings file %s is unusable (%s) and could not be moved aside (%s); "
             "using defaults and leaving it untouched",
             qPrintable(path), qPrintable(why), std::strerror(errno));
    return false;
}

void FileRegistryBackend::load(RegHive hive, bool locked)
{
    Hive& h = hives_[static_cast<size_t>(hive)];
    const Identity id = identityOf(hive);
    h.loaded = true;
    h.identity = id;
    if (!id.exists) {
        h.tree = RegistryTree();
        h.frozen = false;
        return;
    }
    QByteArray bytes;
    QString why;
    if (readStoreFile(storedFile(hive), bytes, why)) {
        if (auto tree = RegistryTree::deserialize(bytes, &why)) {
            h.tree = std::move(*tree);
            h.frozen = false;
            return;
        }
    }
    h.tree = RegistryTree();
    if (!locked) {
        // Move the file aside only under the lock, so a file that a writer is replacing right
        // now is not mistaken for a damaged one.
        LockGuard lock(filePath(hive) + QStringLiteral(".lock"));
        if (identityOf(hive) != id) {
            load(hive, true);
            return;
        }
        h.frozen = !quarantine(hive, why);
    } else {
        h.frozen = !quarantine(hive, why);
    }
    h.identity = identityOf(hive);
}

const RegistryTree& FileRegistryBackend::current(RegHive hive, bool locked)
{
    Hive& h = hives_[static_cast<size_t>(hive)];
    if (!h.loaded || identityOf(hive) != h.identity)
        load(hive, locked);
    return h.tree;
}

bool FileRegistryBackend::fail(const QString& why)
{
    lastWriteError_ = why;
    qWarning("kaleidopix: cannot save settings: %s", qPrintable(why));
    return false;
}

bool FileRegistryBackend::save(RegHive hive, const RegistryTree& tree)
{
    const QByteArray bytes = tree.serialize();
    if (bytes.size() > RegistryTree::kMaxFileSize)
        return fail(QStringLiteral("%1 would grow beyond %2 bytes, more than a settings file may hold")
                        .arg(filePath(hive))
                        .arg(RegistryTree::kMaxFileSize));
    // Through a link of the user's the file it leads to is replaced, so the link stays.
    const QString path = storedFile(hive);
    kx::base::AtomicReplace file(native(path).toStdString());
    bool ok = file.Begin();
    if (ok) {
        ::fchmod(file.Fd(), 0600);  // settings are the user's own business, whatever the umask
        if (!kx::base::WriteAll(file.Fd(), bytes.constData(), std::size_t(bytes.size()))) {
            file.SetWriteFailed(errno);
            ok = false;
        } else {
            ok = file.Commit();
        }
    }
    if (!ok)
        return fail(QStringLiteral("%1: %2").arg(path, QString::fromStdString(file.Reason())));
    return true;
}

bool FileRegistryBackend::modify(RegHive hive, const std::function<bool(RegistryTree&)>& change)
{
    lastWriteError_.clear();
    if (hive == RegHive::LocalMachine)
        return false;
    QString why;
    if (!ensureFolder(why))
        return fail(QStringLiteral("the settings folder %1 cannot be made: %2").arg(folder_, why));
    LockGuard lock(filePath(hive) + QStringLiteral(".lock"));
    if (!lock.held())
        return fail(QStringLiteral("the lock file %1.lock cannot be used: %2")
                        .arg(filePath(hive), QString::fromLocal8Bit(std::strerror(lock.error()))));
    Hive& h = hives_[static_cast<size_t>(hive)];
    RegistryTree tree = current(hive, true);
    if (h.frozen)
        return fail(QStringLiteral("%1 is unusable and could not be moved aside; it is left untouched")
                        .arg(storedFile(hive)));
    if (!change(tree))
        return false;
    if (!save(hive, tree))
        return false;
    h.tree = std::move(tree);
    h.identity = identityOf(hive);
    return true;
}

bool FileRegistryBackend::keyExists(RegHive hive, const QString& keyPath)
{
    return current(hive, false).keyExists(keyPath);
}

std::optional<RegValue> FileRegistryBackend::readValue(RegHive hive, const QString& keyPath, const QString& name)
{
    return current(hive, false).value(keyPath, name);
}

bool FileRegistryBackend::writeValue(RegHive hive, const QString& keyPath, const QString& name,
                                     const RegValue& value)
{
    return modify(hive, [&](RegistryTree& tree) {
        if (tree.keyExists(keyPath) && tree.value(keyPath, name) == std::optional<RegValue>(value))
            return false;  // nothing changes: spare the disk
        tree.setValue(keyPath, name, value);
        return true;
    }) || (current(hive, false).value(keyPath, name) == std::optional<RegValue>(value));
}

bool FileRegistryBackend::writeValues(RegHive hive, const std::vector<ValueWrite>& values)
{
    const auto allStored = [&] {
        const RegistryTree& tree = current(hive, false);
        return std::all_of(values.begin(), values.end(), [&](const ValueWrite& w) {
            return tree.value(w.KeyPath, w.Name) == std::optional<RegValue>(w.Value);
        });
    };
    return modify(hive, [&](RegistryTree& tree) {
        bool changed = false;
        for (const ValueWrite& w : values) {
            if (tree.keyExists(w.KeyPath) && tree.value(w.KeyPath, w.Name) == std::optional<RegValue>(w.Value))
                continue;
            tree.setValue(w.KeyPath, w.Name, w.Value);
            changed = true;
        }
        return changed;  // nothing changes: spare the disk
    }) || allStored();
}

bool FileRegistryBackend::deleteKey(RegHive hive, const QString& keyPath)
{
    return modify(hive, [&](RegistryTree& tree) { return tree.deleteKey(keyPath); });
}

bool FileRegistryBackend::deleteValue(RegHive hive, const QString& keyPath, const QString& name)
{
    return modify(hive, [&](RegistryTree& tree) { return tree.deleteValue(keyPath, name); });
}

} // namespace kx::platform
