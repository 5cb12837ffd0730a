/*
 * Picks a per-user temporary folder by trying candidate paths in order and taking the first one
 * that EnsurePrivateFolder accepts. EnsurePrivateFolder creates the folder with mode 0700 when it
 * is missing. It then opens the folder without following a final link and checks the opened
 * descriptor rather than the path, so the owner check and the chmod apply to the same object. The
 * failure reason of each rejected candidate is collected and joined for the caller.
 */
#include "platform/PrivateTempFolder.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::platform {

bool EnsurePrivateFolder(const QString& path, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = path + QStringLiteral(": ") + why;
        return false;
    };
    if (path.isEmpty() || !QDir::isAbsolutePath(path))
        return fail(QStringLiteral("not an absolute path"));
    // cleanPath removes a trailing slash, which would otherwise make the final name resolve
    // through a link despite O_NOFOLLOW.
    const QByteArray native = QFile::encodeName(QDir::cleanPath(path));
    // EEXIST is accepted because an existing folder is checked below; mkdir leaves the mode of an
    // existing folder unchanged.
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    // Open without following a link, then check what was really opened.
    const int fd = ::open(native.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
    // A folder of another user is refused outright, before any attempt to chmod it.
    if (ok && st.st_uid != ::geteuid()) {
        ::close(fd);
        return fail(QStringLiteral("owned by another user"));
    }
    // Any group or other bit is tightened away, e.g. mode 0755 becomes 0700; a failed fstat or
    // fchmod ends as "not a private folder".
    if (ok && (st.st_mode & 077) != 0)
        ok = ::fchmod(fd, 0700) == 0;
    ::close(fd);
    if (!ok)
        return fail(QStringLiteral("not a private folder"));
    return true;
}

QString PrivateTempFolder(QString* error)
{
    QStringList candidates;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime))
        candidates << runtime + QStringLiteral("/kaleidopix");
    QString tmp = qEnvironmentVariable("TMPDIR");
    if (tmp.isEmpty() || !QDir::isAbsolutePath(tmp))
        tmp = QStringLiteral("/tmp");
    // The uid suffix keeps users who share one /tmp apart, e.g. uid 1000 gives
    // /tmp/kaleidopix-1000.
    candidates << tmp + QStringLiteral("/kaleidopix-%1").arg(::geteuid());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (!cache.isEmpty())
        candidates << cache + QStringLiteral("/kaleidopix/tmp");

    QStringList reasons;
    for (const QString& c : candidates) {
        QString why;
        // EnsurePrivateFolder creates only the last level, so the cache candidate's parent folder
        // is made first.
        if (c.endsWith(QStringLiteral("/kaleidopix/tmp")))
            QDir().mkpath(cache + QStringLiteral("/kaleidopix"));
        if (EnsurePrivateFolder(c, &why))
            return QDir::cleanPath(c) + QLatin1Char('/');
        reasons << why;
    }
    if (error)
        *error = reasons.join(QStringLiteral("; "));
    return QString();
}

} // namespace kx::platform
