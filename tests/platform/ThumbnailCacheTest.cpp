// The desktop's thumbnail cache: where a picture's thumbnail lives, when it counts as current,
// and how it is stored (private, whole or not at all).
#include "platform/ThumbnailCache.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>

using kx::platform::ThumbnailFlavor;
using kx::platform::TThumbnailCache;

namespace {

// Builds one PNG chunk: a 4-byte big-endian length, a 4-byte type, the data, then 4 bytes where
// the CRC goes. For 13 data bytes this gives 00 00 00 0D, then "IHDR", then the data, 25 bytes in
// all.
QByteArray chunk(const char* type, const QByteArray& data)
{
    QByteArray out;
    const quint32 n = quint32(data.size());
    out.append(char(n >> 24)).append(char(n >> 16)).append(char(n >> 8)).append(char(n));
    out.append(type, 4).append(data).append(QByteArray(4, '\0'));  // the CRC is not read
    return out;
}

// A PNG's frame with the given text keys (the picture data itself does not matter here).
QByteArray pngWithKeys(const QString& uri, const QString& mtime)
{
    // The 8-byte PNG signature; the explicit length keeps every byte.
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += chunk("IHDR", QByteArray(13, '\1'));
    // A null QString leaves the key out entirely. A tEXt chunk holds the keyword, a NUL byte and
    // then Latin-1 text.
    if (!uri.isNull())
        png += chunk("tEXt", "Thumb::URI" + QByteArray(1, '\0') + uri.toLatin1());
    if (!mtime.isNull())
        png += chunk("tEXt", "Thumb::MTime" + QByteArray(1, '\0') + mtime.toLatin1());
    png += chunk("IDAT", QByteArray(20, '\7'));
    png += chunk("IEND", {});
    return png;
}

mode_t modeOf(const QString& path)
{
    struct stat st {};
    // stat follows links; a failed call is reported with the path and leaves the mode 0.
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0) << qPrintable(path);
    // Only the permission bits are returned, so callers compare them with 0600 or 0700.
    return st.st_mode & 0777;
}

void setMTime(const QString& path, qint64 seconds)
{
    // Access and modification times are both set to whole seconds, the unit of the Thumb::MTime
    // values these tests use.
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

struct ThumbnailCacheTest : ::testing::Test {
    void SetUp() override
    {
        // The space and '#' in the name test percent-encoding in the file URI.
        picture = pictures.path() + QStringLiteral("/a picture #1.png");
        QFile f(picture);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not looked at");
        f.close();
        // Fixed at 1700000000, the same value given as Thumb::MTime for a current thumbnail.
        setMTime(picture, 1700000000);
    }
    QTemporaryDir pictures;
    QTemporaryDir home;
    QString picture;
    // Declared after home, so home.path() is valid when the cache is built. The cache root lies
    // outside the real user cache.
    TThumbnailCache cache{home.path() + QStringLiteral("/thumbnails")};
};

} // namespace

TEST_F(ThumbnailCacheTest, ThumbnailsAreNamedAfterTheFileUri)
{
    // A space becomes %20 and '#' becomes %23.
    EXPECT_EQ(TThumbnailCache::FileUri(picture), QStringLiteral("file://") + pictures.path() + QStringLiteral("/a%20picture%20%231.png"));
    // The file name is the hex MD5 of the URI's UTF-8 bytes.
    const QByteArray md5 = QCryptographicHash::hash(TThumbnailCache::FileUri(picture).toUtf8(), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(cache.ThumbnailPath(picture, ThumbnailFlavor::Normal), home.path() + "/thumbnails/normal/" + md5 + ".png");
    EXPECT_EQ(cache.ThumbnailPath(picture, ThumbnailFlavor::Large), home.path() + "/thumbnails/large/" + md5 + ".png");
    // 120 selects Normal and 160 selects Large.
    EXPECT_EQ(TThumbnailCache::FlavorFor(120), ThumbnailFlavor::Normal);
    EXPECT_EQ(TThumbnailCache::FlavorFor(160), ThumbnailFlavor::Large);
}

TEST_F(ThumbnailCacheTest, TheDesktopsFolderComesFromXdgCacheHome)
{
    const QByteArray old = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/some/cache");
    EXPECT_EQ(TThumbnailCache::DefaultRoot(), QStringLiteral("/some/cache/thumbnails"));
    qputenv("XDG_CACHE_HOME", "relative/is/ignored");
    // A relative XDG_CACHE_HOME is ignored, and the root falls back to ~/.cache/thumbnails.
    EXPECT_EQ(TThumbnailCache::DefaultRoot(), QDir::homePath() + QStringLiteral("/.cache/thumbnails"));
    qputenv("XDG_CACHE_HOME", old);
}

TEST_F(ThumbnailCacheTest, AStoredThumbnailIsPrivateAndFoundWhileThePictureIsUnchanged)
{
    const QByteArray png = pngWithKeys(TThumbnailCache::FileUri(picture), QStringLiteral("1700000000"));
    ASSERT_TRUE(cache.Store(picture, ThumbnailFlavor::Normal, png));
    const QString file = cache.ThumbnailPath(picture, ThumbnailFlavor::Normal);
    // The thumbnail is stored with mode 0600, and both folders above it get 0700.
    EXPECT_EQ(modeOf(file), mode_t(0600));
    EXPECT_EQ(modeOf(home.path() + "/thumbnails/normal"), mode_t(0700));
    EXPECT_EQ(modeOf(home.path() + "/thumbnails"), mode_t(0700));
    // Lookup returns exactly the stored bytes; the Large flavour was never stored, so it gives
    // nothing.
    EXPECT_EQ(cache.Lookup(picture, ThumbnailFlavor::Normal), png);
    EXPECT_TRUE(cache.Lookup(picture, ThumbnailFlavor::Large).isEmpty());
    EXPECT_TRUE(QDir(home.path() + "/thumbnails/normal").entryList(QDir::Files | QDir::Hidden).size() == 1)
        << "no temporary file stays";

    // One second later than Thumb::MTime is enough to make the thumbnail stale.
    setMTime(picture, 1700000001);
    EXPECT_TRUE(cache.Lookup(picture, ThumbnailFlavor::Normal).isEmpty()) << "the picture changed since";
}

TEST_F(ThumbnailCacheTest, ThumbnailsThatDoNotNameThePictureAsItIsAreNeitherStoredNorUsed)
{
    const QString uri = TThumbnailCache::FileUri(picture);
    const struct {
        const char* what;
        QByteArray png;
    } cases[] = {
        {"other file", pngWithKeys(uri + "x", "1700000000")},
        {"other time", pngWithKeys(uri, "1699999999")},
        {"no time", pngWithKeys(uri, QString())},
        {"no uri", pngWithKeys(QString(), "1700000000")},
        {"no PNG", QByteArray("GIF89a") + pngWithKeys(uri, "1700000000").mid(8)},
        {"cut in the keys", pngWithKeys(uri, "1700000000").left(40)},
        {"empty", QByteArray()},
    };
    const QString file = cache.ThumbnailPath(picture, ThumbnailFlavor::Normal);
    for (const auto& c : cases) {
        // A rejected Store leaves no file behind.
        EXPECT_FALSE(cache.Store(picture, ThumbnailFlavor::Normal, c.png)) << c.what;
        EXPECT_FALSE(QFile::exists(file)) << c.what;
        // Written by someone else, it is still not taken.
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path()));
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.png);
        f.close();
        EXPECT_TRUE(cache.Lookup(picture, ThumbnailFlavor::Normal).isEmpty()) << c.what;
        // Removed so the next case starts without a file.
        QFile::remove(file);
    }
}

TEST_F(ThumbnailCacheTest, AnUnwritableCacheFolderFailsTheStoreAndLeavesNothing)
{
    // root ignores the 0500 mode, so the store could not fail.
    if (::geteuid() == 0)
        GTEST_SKIP() << "root writes everywhere";
    ASSERT_TRUE(QDir().mkpath(home.path() + "/thumbnails/normal"));
    ::chmod(QFile::encodeName(home.path() + "/thumbnails/normal").constData(), 0500);
    EXPECT_FALSE(cache.Store(picture, ThumbnailFlavor::Normal, pngWithKeys(TThumbnailCache::FileUri(picture), "1700000000")));
    ::chmod(QFile::encodeName(home.path() + "/thumbnails/normal").constData(), 0700);
    // No whole file and no temporary file is left in the folder.
    EXPECT_TRUE(QDir(home.path() + "/thumbnails/normal").entryList(QDir::Files | QDir::Hidden).isEmpty());
}
