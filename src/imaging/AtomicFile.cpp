#include "imaging/AtomicFile.h"

#include "common/base/Helpers.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::imaging {

static void setError(QString* out, const QString& text)
{
    if (out)
        *out = text;
}

bool writeFileAtomically(const QString& path, const std::function<bool(int fd)>& write, QString* errorMessage)
{
    const QFileInfo target(path);
    const QByteArray finalName = QFile::encodeName(target.absoluteFilePath());
    QByteArray templ = QFile::encodeName(target.absolutePath()) + "/." + QFile::encodeName(target.fileName())
                       + ".kxtmp-XXXXXX";
    const int fd = ::mkstemp(templ.data());
    if (fd < 0) {
        setError(errorMessage, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    auto fail = [&](const QString& why) {
        ::close(fd);
        ::unlink(templ.constData());
        setError(errorMessage, why);
        return false;
    };

    // New files get the usual mode (0666 less the umask); replaced files keep theirs.
    struct stat st {};
    mode_t mode;
    if (::stat(finalName.constData(), &st) == 0) {
        mode = st.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::fchmod(fd, mode);

    if (!write(fd))
        return fail(QStringLiteral("writing the picture failed"));
    if (::fsync(fd) != 0)
        return fail(QString::fromLocal8Bit(std::strerror(errno)));
    if (::close(fd) != 0) {
        ::unlink(templ.constData());
        setError(errorMessage, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    if (::rename(templ.constData(), finalName.constData()) != 0) {
        const int e = errno;
        ::unlink(templ.constData());
        setError(errorMessage, QString::fromLocal8Bit(std::strerror(e)));
        return false;
    }
    return true;
}

bool writeBytesAtomically(const QString& path, const QByteArray& bytes, QString* errorMessage)
{
    return writeFileAtomically(
        path, [&](int fd) { return base::WriteAll(fd, bytes.constData(), size_t(bytes.size())); }, errorMessage);
}

} // namespace kx::imaging
