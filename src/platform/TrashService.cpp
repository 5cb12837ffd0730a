#include "platform/TrashService.h"

#include "common/base/Helpers.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::platform {

namespace {

// Names in the trash are tried as "name", "name.2", "name.3" ... up to this many.
constexpr int kMaxNameTries = 10000;

QByteArray native(const QString& path)
{
    return QFile::encodeName(path);
}

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

TrashResult failure(const QString& path, const QString& why)
{
    TrashResult r;
    r.error = QStringLiteral("无法移到回收站: %1 (%2)").arg(QDir::toNativeSeparators(path), why);
    return r;
}

QString parentOf(const QString& path)
{
    const int slash = path.lastIndexOf(QLatin1Char('/'));
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// Every missing folder of an absolute path is made with mode 0700 (the XDG base folders and the
// trash are private to the user).
bool makeFolders(const QString& path, QString* why)
{
    QString current;
    for (const QString& part : path.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        current += QLatin1Char('/') + part;
        struct stat st {};
        if (::stat(native(current).constData(), &st) == 0) {
            if (!S_ISDIR(st.st_mode)) {
                *why = QStringLiteral("%1 不是文件夹").arg(current);
                return false;
            }
            continue;
        }
        if (errno != ENOENT || (::mkdir(native(current).constData(), 0700) != 0 && errno != EEXIST)) {
            *why = QStringLiteral("%1: %2").arg(current, systemError(errno));
            return false;
        }
    }
    return true;
}

// A trash folder with its two sub-folders, made where missing.
bool prepareTrash(const QString& trash, QString* why)
{
    return makeFolders(trash + QStringLiteral("/files"), why) && makeFolders(trash + QStringLiteral("/info"), why);
}

// A trash of another file system must be the user's own real folder, not a link someone left.
bool ownTrashFolder(const QString& trash, QString* why)
{
    struct stat st {};
    if (::lstat(native(trash).constData(), &st) != 0)
        return prepareTrash(trash, why);
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *why = QStringLiteral("%1 不是本用户的回收站").arg(trash);
        return false;
    }
    return prepareTrash(trash, why);
}

// The device of the nearest existing folder on the way to path.
bool deviceOfNearest(QString path, dev_t* device)
{
    struct stat st {};
    while (::stat(native(path).constData(), &st) != 0) {
        if (path == QLatin1String("/"))
            return false;
        path = parentOf(path);
    }
    *device = st.st_dev;
    return true;
}

// The highest folder above `folder` on the same file system (its mount point).
QString topDirOf(const QString& folder, dev_t device)
{
    QString top = folder;
    while (top != QLatin1String("/")) {
        const QString up = parentOf(top);
        struct stat st {};
        if (::stat(native(up).constData(), &st) != 0 || st.st_dev != device)
            break;
        top = up;
    }
    return top;
}

// The trash of another file system: $topdir/.Trash/$uid when the administrator made a shared
// .Trash (a real folder with the sticky bit), else $topdir/.Trash-$uid.
QString topDirTrash(const QString& topDir, QString* why)
{
    const QString base = topDir == QLatin1String("/") ? QString() : topDir;
    const QString uid = QString::number(::getuid());
    const QString shared = base + QStringLiteral("/.Trash");
    struct stat st {};
    if (::lstat(native(shared).constData(), &st) == 0 && S_ISDIR(st.st_mode) && (st.st_mode & S_ISVTX)) {
        const QString own = shared + QLatin1Char('/') + uid;
        if (ownTrashFolder(own, why))
            return own;
    }
    const QString own = base + QStringLiteral("/.Trash-") + uid;
    if (ownTrashFolder(own, why))
        return own;
    return QString();
}

QByteArray trashInfo(const QString& absolutePath)
{
    QByteArray text("[Trash Info]\nPath=");
    text += native(absolutePath).toPercentEncoding("/");
    text += "\nDeletionDate=";
    text += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddThh:mm:ss")).toLatin1();
    text += '\n';
    return text;
}

} // namespace

QString HomeTrashFolder()
{
    QString data = qEnvironmentVariable("XDG_DATA_HOME");
    if (data.isEmpty() || !QDir::isAbsolutePath(data)) {
        QString home = qEnvironmentVariable("HOME");
        if (home.isEmpty() || !QDir::isAbsolutePath(home)) {
            const passwd* pw = ::getpwuid(::getuid());
            home = pw && pw->pw_dir ? QFile::decodeName(pw->pw_dir) : QString();
        }
        if (home.isEmpty() || !QDir::isAbsolutePath(home))
            return QString();
        data = home + QStringLiteral("/.local/share");
    }
    return QDir::cleanPath(data + QStringLiteral("/Trash"));
}

TrashResult MoveToTrash(const QString& path)
{
    if (path.isEmpty())
        return failure(path, QStringLiteral("没有文件名"));
    // Not through QFileInfo: a link is trashed itself, not what it points to.
    const QString absolute = QDir::cleanPath(QDir::current().absoluteFilePath(path));
    struct stat entry {};
    if (::lstat(native(absolute).constData(), &entry) != 0)
        return failure(absolute, systemError(errno));
    if (absolute == QLatin1String("/"))
        return failure(absolute, QStringLiteral("不能删除根文件夹"));
    const QString folder = parentOf(absolute);
    struct stat folderStat {};
    if (::stat(native(folder).constData(), &folderStat) != 0)
        return failure(absolute, systemError(errno));

    QString why;
    QString trash;
    const QString home = HomeTrashFolder();
    dev_t homeDevice = 0;
    if (!home.isEmpty() && deviceOfNearest(home, &homeDevice) && homeDevice == folderStat.st_dev) {
        if (!prepareTrash(home, &why))
            return failure(absolute, why);
        trash = home;
    } else {
        trash = topDirTrash(topDirOf(folder, folderStat.st_dev), &why);
        if (trash.isEmpty())
            return failure(absolute, why.isEmpty() ? QStringLiteral("找不到回收站") : why);
    }

    const QString name = absolute.mid(absolute.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray info = trashInfo(absolute);
    for (int n = 1; n <= kMaxNameTries; ++n) {
        const QString candidate = n == 1 ? name : name + QLatin1Char('.') + QString::number(n);
        const QString infoPath = trash + QStringLiteral("/info/") + candidate + QStringLiteral(".trashinfo");
        const QString target = trash + QStringLiteral("/files/") + candidate;
        // The info file is the claim on the name: made exclusively, before the entry moves.
        const int fd = ::open(native(infoPath).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno == EEXIST)
                continue;
            return failure(absolute, QStringLiteral("%1: %2").arg(infoPath, systemError(errno)));
        }
        struct stat taken {};
        if (::lstat(native(target).constData(), &taken) == 0) {
            ::close(fd);
            ::unlink(native(infoPath).constData());
            continue;
        }
        const bool written = kx::base::WriteAll(fd, info.constData(), std::size_t(info.size()));
        const int writeError = errno;
        if (::close(fd) != 0 || !written) {
            ::unlink(native(infoPath).constData());
            return failure(absolute, QStringLiteral("%1: %2").arg(infoPath, systemError(written ? errno : writeError)));
        }
        if (::rename(native(absolute).constData(), native(target).constData()) != 0) {
            const int err = errno;
            ::unlink(native(infoPath).constData());
            return failure(absolute, systemError(err));
        }
        // The entry must now be in the trash and gone from its folder.
        struct stat moved {};
        struct stat left {};
        if (::lstat(native(target).constData(), &moved) != 0 || ::lstat(native(absolute).constData(), &left) == 0)
            return failure(absolute, QStringLiteral("移动后未在回收站中找到: %1").arg(target));
        TrashResult r;
        r.ok = true;
        r.trashedPath = target;
        return r;
    }
    return failure(absolute, QStringLiteral("回收站中没有可用的名称"));
}

} // namespace kx::platform
