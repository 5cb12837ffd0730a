/*
 * Finds, checks and stores PNG thumbnails in a cache folder laid out by flavour and named by the
 * MD5 of the picture's file URI. Lookup and Store both go through matches, which compares the
 * Thumb::URI and Thumb::MTime text keys that ReadKeys finds in the chunks before the picture data
 * with the picture's URI and whole-second modification time as they are now. Store also makes the
 * root and flavour folders private before it writes the file through an atomic replace, with mode
 * 0600.
 */
#include "platform/ThumbnailCache.h"

#include "common/base/AtomicReplace.h"
#include "common/base/ByteReader.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kx::platform {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// Thumbnails are small; anything larger is no thumbnail of ours or the file manager's.
constexpr qint64 kMaxThumbnailBytes = 8 * 1024 * 1024;
// Text chunks come before the picture data; a walk never needs more chunks than this.
constexpr int kMaxChunks = 4096;

// Any flavour other than Large maps to "normal".
QString flavorFolder(ThumbnailFlavor flavor)
{
    return flavor == ThumbnailFlavor::Large ? QStringLiteral("large") : QStringLiteral("normal");
}

// Creates the folder and its missing parents, each new one private.
bool makePrivateFolder(const QString& folder)
{
    // mkpath makes missing parents as well; the stat afterwards confirms that the path is a folder
    // (following links), also when it already existed.
    QDir dir(folder);
    if (!dir.exists() && !QDir().mkpath(folder))
        return false;
    const QByteArray native = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    // The thumbnails show what the user's pictures are: only the user may read the folder.
    if ((st.st_mode & 0777) != 0700 && st.st_uid == ::geteuid())
        ::chmod(native.constData(), 0700);
    return true;
}

} // namespace

// An empty root is replaced by DefaultRoot() here, so root_ is never empty afterwards.
TThumbnailCache::TThumbnailCache(QString root) : root_(root.isEmpty() ? DefaultRoot() : std::move(root)) {}

QString TThumbnailCache::DefaultRoot()
{
    // A relative XDG_CACHE_HOME is ignored like an unset one, and the cache falls back to
    // ~/.cache.
    QString cache = qEnvironmentVariable("XDG_CACHE_HOME");
    if (cache.isEmpty() || !QDir::isAbsolutePath(cache))
        cache = QDir::homePath() + QStringLiteral("/.cache");
    return cache + QStringLiteral("/thumbnails");
}

QString TThumbnailCache::FileUri(const QString& path)
{
    return QString::fromLatin1(QUrl::fromLocalFile(QFileInfo(path).absoluteFilePath()).toEncoded(QUrl::FullyEncoded));
}

qint64 TThumbnailCache::FileMTime(const QString& path)
{
    struct stat st {};
    if (::stat(QFile::encodeName(path).constData(), &st) != 0)
        return -1;
    // Sub-second precision is dropped so the value can be compared with the whole-second
    // Thumb::MTime key.
    return qint64(st.st_mtim.tv_sec);
}

QString TThumbnailCache::ThumbnailPath(const QString& picture, ThumbnailFlavor flavor) const
{
    // The hash is over the UTF-8 URI and gives 32 lowercase hex digits, so the path is root_ +
    // "/normal/" or "/large/" + those digits + ".png".
    const QByteArray md5 = QCryptographicHash::hash(FileUri(picture).toUtf8(), QCryptographicHash::Md5).toHex();
    return root_ + QLatin1Char('/') + flavorFolder(flavor) + QLatin1Char('/') + QString::fromLatin1(md5) +
           QStringLiteral(".png");
}

TThumbnailCache::Keys TThumbnailCache::ReadKeys(const QByteArray& png)
{
    Keys keys;
    const kx::base::ByteReader r(reinterpret_cast<const std::uint8_t*>(png.constData()), std::size_t(png.size()), true);
    const auto signature = r.bytes(0, sizeof kPngSignature);
    if (!signature || std::memcmp(signature->data(), kPngSignature, sizeof kPngSignature) != 0)
        return keys;
    // After the signature each chunk is a 4-byte big-endian length, a 4-byte type, the data and a
    // 4-byte CRC.
    std::uint64_t pos = sizeof kPngSignature;
    for (int n = 0; n < kMaxChunks; ++n) {
        const auto length = r.readBE32(pos);
        const auto type = r.bytes(pos + 4, 4);
        // The walk stops at the first chunk whose header or data the reader cannot return, keeping
        // the keys found so far.
        if (!length || !type)
            break;
        const auto data = r.bytes(pos + 8, *length);
        if (!data)
            break;
        const std::string kind(reinterpret_cast<const char*>(type->data()), 4);
        if (kind == "IDAT" || kind == "IEND")
            break;
        if (kind == "tEXt") {
            // keyword, a zero byte, then the Latin-1 text.
            const char* text = reinterpret_cast<const char*>(data->data());
            const void* zero = std::memchr(text, 0, data->size());
            if (zero) {
                // Example: data "Thumb::MTime", a zero byte, then "42" is 15 bytes; keyLength is
                // 12 and the value is the last 2 bytes, "42". A tEXt chunk without a zero byte is
                // ignored, and a repeated key keeps its later value.
                const std::size_t keyLength = std::size_t(static_cast<const char*>(zero) - text);
                const QByteArray key(text, qsizetype(keyLength));
                const QString value = QString::fromLatin1(text + keyLength + 1, qsizetype(data->size() - keyLength - 1));
                if (key == "Thumb::URI")
                    keys.uri = value;
                else if (key == "Thumb::MTime")
                    keys.mtime = value;
            }
        }
        // The CRC is stepped over, not checked.
        pos += 12 + std::uint64_t(*length);  // length, type, data, CRC
    }
    return keys;
}

bool TThumbnailCache::matches(const QString& picture, const QByteArray& png) const
{
    // A picture whose time cannot be read never matches, whatever the PNG holds.
    const qint64 mtime = FileMTime(picture);
    if (mtime < 0)
        return false;
    const Keys keys = ReadKeys(png);
    // Both keys must be equal as text: mtime 42 needs exactly "42", so "42.0" or "042" counts as
    // stale.
    return keys.uri == FileUri(picture) && keys.mtime == QString::number(mtime);
}

QByteArray TThumbnailCache::Lookup(const QString& picture, ThumbnailFlavor flavor) const
{
    QFile file(ThumbnailPath(picture, flavor));
    // The size is checked before reading, so an oversized file is never loaded; a missing file
    // also gives an empty result.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxThumbnailBytes)
        return {};
    const QByteArray png = file.readAll();
    return matches(picture, png) ? png : QByteArray();
}

bool TThumbnailCache::Store(const QString& picture, ThumbnailFlavor flavor, const QByteArray& png) const
{
    // A PNG is stored only when its keys already name the picture as it is now, so the stored file
    // passes Lookup until the picture changes.
    if (png.isEmpty() || png.size() > kMaxThumbnailBytes || !matches(picture, png))
        return false;
    // The root is made before the flavour folder, so both get the private mode.
    if (!makePrivateFolder(root_) || !makePrivateFolder(root_ + QLatin1Char('/') + flavorFolder(flavor)))
        return false;
    const std::string target = QFile::encodeName(ThumbnailPath(picture, flavor)).toStdString();
    return kx::base::WriteFileAtomically(target, [&png](int fd) {
        // A new file gets the mode of the one it replaces, or the process's default: private here.
        if (::fchmod(fd, 0600) != 0)
            return false;
        qsizetype done = 0;
        // write may take fewer bytes than asked; the loop goes on from where it stopped and
        // retries after a signal interrupts it. Any other error makes the callback, and so the
        // replace, fail.
        while (done < png.size()) {
            const ssize_t n = ::write(fd, png.constData() + done, size_t(png.size() - done));
            if (n < 0) {
                if (errno == EINTR)
                    continue;
                return false;
            }
            done += n;
        }
        return true;
    });
}

} // namespace kx::platform
