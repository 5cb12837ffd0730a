// Grid thumbnails of pictures without an embedded one are shared with the desktop's thumbnail
// cache: made once, read back while the picture is unchanged, made again after it changed.
#include "support/TestImages.h"

#include "imaging/GridThumbnail.h"
#include "imaging/ImageCodecs.h"
#include "platform/ThumbnailCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/time.h>

using namespace kx::imaging;
using namespace kx::imaging::test;
using kx::platform::ThumbnailFlavor;
using kx::platform::TThumbnailCache;

namespace {

void setMTime(const QString& path, qint64 seconds)
{
    const timeval times[2] = {{seconds, 0}, {seconds, 0}};
    ASSERT_EQ(::utimes(QFile::encodeName(path).constData(), times), 0);
}

QRgb centre(const QImage& image)
{
    return image.pixel(image.width() / 2, image.height() / 2);
}

const EmbeddedThumbnailFn kNoEmbedded = [](const QString&) { return QByteArray(); };

} // namespace

TEST(DesktopThumbnail, MadeOnceStoredAndReadBackUntilThePictureChanges)
{
    QTemporaryDir dir;
    const TThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    const QString picture = dir.filePath(QStringLiteral("red.jpg"));
    ASSERT_EQ(encodeFile(picture, solidBitmap(1200, 900, 0, 0, 230)), ImageError::None);
    setMTime(picture, 1700000000);
    const QSize cell = thumbCellSize(3);

    const ThumbResult first = makeThumbnail(picture, cell, kNoEmbedded, &cache);
    ASSERT_EQ(first.source, ThumbSource::Decoded);
    EXPECT_EQ(first.image.size(), QSize(80, 60));
    const QByteArray stored = cache.Lookup(picture, ThumbnailFlavor::Normal);
    ASSERT_FALSE(stored.isEmpty()) << "the decoded thumbnail went into the desktop's cache";
    QImage shared;
    ASSERT_TRUE(shared.loadFromData(stored, "PNG"));
    EXPECT_EQ(shared.size(), QSize(128, 96)) << "at the cache's size, not the cell's";
    EXPECT_EQ(shared.text(QStringLiteral("Thumb::URI")), TThumbnailCache::FileUri(picture));
    EXPECT_EQ(shared.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000000"));

    // What the cache holds is what the grid shows: a blue one put there under the same keys.
    QImage blue(128, 96, QImage::Format_BGR888);
    blue.fill(QColor(0, 0, 255));
    const QByteArray bluePng = desktopThumbnailPng(picture, blue);
    ASSERT_TRUE(cache.Store(picture, ThumbnailFlavor::Normal, bluePng));
    const ThumbResult second = makeThumbnail(picture, cell, kNoEmbedded, &cache);
    EXPECT_EQ(qBlue(centre(second.image)), 255);
    EXPECT_EQ(second.image.size(), QSize(80, 60));

    // The picture changed: decoded again, and the cache holds the new one.
    setMTime(picture, 1700000100);
    const ThumbResult third = makeThumbnail(picture, cell, kNoEmbedded, &cache);
    EXPECT_GT(qRed(centre(third.image)), 200);
    EXPECT_LT(qBlue(centre(third.image)), 40);
    ASSERT_TRUE(shared.loadFromData(cache.Lookup(picture, ThumbnailFlavor::Normal), "PNG"));
    EXPECT_EQ(shared.text(QStringLiteral("Thumb::MTime")), QStringLiteral("1700000100"));
}

TEST(DesktopThumbnail, LargeCellsUseTheLargeFlavourAndDamagedPicturesAreNotShared)
{
    QTemporaryDir dir;
    const TThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    const QString picture = dir.filePath(QStringLiteral("big.jpg"));
    ASSERT_EQ(encodeFile(picture, solidBitmap(1200, 900, 0, 200, 0)), ImageError::None);
    EXPECT_EQ(makeThumbnail(picture, thumbCellSize(7), kNoEmbedded, &cache).source, ThumbSource::Decoded);
    QImage shared;
    ASSERT_TRUE(shared.loadFromData(cache.Lookup(picture, ThumbnailFlavor::Large), "PNG"));
    EXPECT_EQ(shared.size(), QSize(256, 192));

    // A cut file decodes in part: shown, but not handed to other programs as the picture.
    const QString cut = dir.filePath(QStringLiteral("cut.jpg"));
    QFile whole(picture);
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    QFile part(cut);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
    part.write(whole.readAll().left(int(whole.size() / 2)));
    part.close();
    EXPECT_EQ(makeThumbnail(cut, thumbCellSize(3), kNoEmbedded, &cache).source, ThumbSource::Damaged);
    EXPECT_TRUE(cache.Lookup(cut, ThumbnailFlavor::Normal).isEmpty());
}
