#include "platform/FileRegistryBackend.h"

#include "common/base/Helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtGlobal>

#include <cerrno>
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

// Holds an exclusive flock on a lock file for its lifetime; the kernel drops the lock if the
// process dies, so a killed writer never leaves the store locked.
class LockGuard {
public:
    explicit LockGuard(const QString& path)
    {
        fd_ = ::open(native(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd_ < 0)
            return;
        int rc;
        do {
            rc = ::flock(fd_, LOCK_EX);
        } while (rc != 0 && errno == EINTR);
        if (rc != 0) {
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

private:
    int fd_ = -1;
};

// Reads a whole file; false with errno kept when it cannot be opened or read.
bool readAll(const QString& path, QByteArray& out, int& error)
{
    const int fd = ::open(native(path).constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) {
        error = errno;
        return false;
    }
    out.clear();
    char buf[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            error = errno;
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        out.append(buf, n);
    }
    ::close(fd);
    return true;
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

bool FileRegistryBackend::ensureFolder()
{
    QDir dir(folder_);
    if (dir.exists())
        return true;
    if (!QDir().mkpath(folder_))
        return false;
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

bool FileRegistryBackend::quarantine(RegHive hive, const QString& why)
{
    const QString path = filePath(hive);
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
    int error = 0;
    QString why;
    if (readAll(filePath(hive), bytes, error)) {
        if (auto tree = RegistryTree::deserialize(bytes, &why)) {
            h.tree = std::move(*tree);
            h.frozen = false;
            return;
        }
    } else {
        why = QString::fromLocal8Bit(std::strerror(error));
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

bool FileRegistryBackend::save(RegHive hive, const RegistryTree& tree)
{
    const QString path = filePath(hive);
    const QByteArray bytes = tree.serialize();
    const QByteArray tmp = native(path + QStringLiteral(".tmp-%1").arg(::getpid()));
    ::unlink(tmp.constData());
    const int fd = ::open(tmp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        qWarning("kaleidopix: cannot write settings to %s: %s", qPrintable(path), std::strerror(errno));
        return false;
    }
    bool ok = kx::base::WriteAll(fd, bytes.constData(), std::size_t(bytes.size())) && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    if (ok)
        ok = ::rename(tmp.constData(), native(path).constData()) == 0;
    if (!ok) {
        qWarning("kaleidopix: cannot write settings to %s: %s", qPrintable(path), std::strerror(errno));
        ::unlink(tmp.constData());
        return false;
    }
    // Make the rename itself durable.
    const int dfd = ::open(native(folder_).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool FileRegistryBackend::modify(RegHive hive, const std::function<bool(RegistryTree&)>& change)
{
    if (hive == RegHive::LocalMachine || !ensureFolder())
        return false;
    LockGuard lock(filePath(hive) + QStringLiteral(".lock"));
    if (!lock.held()) {
        qWarning("kaleidopix: cannot lock the settings file %s", qPrintable(filePath(hive)));
        return false;
    }
    Hive& h = hives_[static_cast<size_t>(hive)];
    RegistryTree tree = current(hive, true);
    if (h.frozen)
        return false;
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

bool FileRegistryBackend::deleteKey(RegHive hive, const QString& keyPath)
{
    return modify(hive, [&](RegistryTree& tree) { return tree.deleteKey(keyPath); });
}

bool FileRegistryBackend::deleteValue(RegHive hive, const QString& keyPath, const QString& name)
{
    return modify(hive, [&](RegistryTree& tree) { return tree.deleteValue(keyPath, name); });
}

} // namespace kx::platform
