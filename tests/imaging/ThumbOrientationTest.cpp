// Grid thumbnails stand upright as the picture view shows them: the EXIF orientation turns the
// decoded picture, the embedded thumbnail (stored unturned, like the picture) and what goes into
// the desktop's thumbnail cache.
#include "support/OrientedPictures.h"

#include "imaging/GridThumbnail.h"
#include "imaging/Transforms.h"
#include "platform/ThumbnailCache.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::imaging;
using kx::platform::TThumbnailCache;

namespace {

// What the cell should show: the colours of the picture's quadrants and its fitted size.
struct Shown {
    QString colours;
    QSize size;
};

Shown uprightView(const Bitmap& stored, int orientation, QSize cell)
{
    // Turned on a copy, so the caller's stored bitmap stays as it was.
    Bitmap turned = stored.copy();
    TurnUpright(turned, orientation);
    // Quarter turns swap width and height before fitting, e.g. 160x80 becomes 80x160 for
    // orientation 6.
    return {kx::test::QuarterColours(turned), fitIntoCell(turned.size(), cell)};
}

bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // True only if the file opened and every byte was written.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// The parameter is the EXIF orientation value written into the JPEG.
class ThumbOrientation : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(ThumbOrientation, DecodedPictureIsTurnedAsTheViewTurnsIt)
{
    const int orientation = GetParam();
    QTemporaryDir dir;
    const Bitmap stored = kx::test::QuarterBitmap(160, 80);
    const QString path = dir.filePath(QStringLiteral("orient_%1.jpg").arg(orientation));
    // No thumbnail is passed here, so the result has to come from decoding.
    ASSERT_TRUE(writeFile(path, kx::test::OrientedJpeg(stored, orientation)));
    const QSize cell = thumbCellSize(3);
    const Shown want = uprightView(stored, orientation, cell);

    const ThumbResult r = makeThumbnail(path, cell, defaultEmbeddedThumbnailReader());
    // On failure the result's message is shown to explain why decoding was not used.
    ASSERT_EQ(r.source, ThumbSource::Decoded) << r.message.toStdString();
    EXPECT_EQ(r.image.size(), want.size);
    EXPECT_EQ(kx::test::QuarterColours(r.image), want.colours);
}

TEST_P(ThumbOrientation, EmbeddedThumbnailIsTurnedLikeThePicture)
{
    const int orientation = GetParam();
    QTemporaryDir dir;
    // The picture itself is plain grey: colours in the cell can only come from the thumbnail.
    Bitmap grey(320, 160, kBitmapFormat);
    grey.fill(qRgb(128, 128, 128));
    const Bitmap thumb = kx::test::QuarterBitmap(160, 80);
    const QString path = dir.filePath(QStringLiteral("thumb_%1.jpg").arg(orientation));
    // The coloured quarters are passed only as the embedded thumbnail.
    ASSERT_TRUE(writeFile(path, kx::test::OrientedJpeg(grey, orientation, thumb)));
    const QSize cell = thumbCellSize(3);
    const Shown want = uprightView(thumb, orientation, cell);

    const ThumbResult r = makeThumbnail(path, cell, defaultEmbeddedThumbnailReader());
    ASSERT_EQ(r.source, ThumbSource::Embedded);
    EXPECT_EQ(r.image.size(), want.size);
    EXPECT_EQ(kx::test::QuarterColours(r.image), want.colours);
}

TEST_P(ThumbOrientation, DesktopCacheKeepsThePictureUpright)
{
    const int orientation = GetParam();
    QTemporaryDir dir;
    // The cache lives in the temporary directory, so each run starts empty.
    const TThumbnailCache cache(dir.filePath(QStringLiteral("thumbnails")));
    const Bitmap stored = kx::test::QuarterBitmap(400, 200);
    const QString path = dir.filePath(QStringLiteral("cached_%1.jpg").arg(orientation));
    ASSERT_TRUE(writeFile(path, kx::test::OrientedJpeg(stored, orientation)));
    const QSize cell = thumbCellSize(3);
    const Shown want = uprightView(stored, orientation, cell);

    const ThumbResult made = makeThumbnail(path, cell, defaultEmbeddedThumbnailReader(), &cache);
    ASSERT_EQ(made.source, ThumbSource::Decoded);
    EXPECT_EQ(kx::test::QuarterColours(made.image), want.colours);
    QImage png;
    // The cache holds a PNG of the Normal flavor for the picture's path.
    ASSERT_TRUE(png.loadFromData(cache.Lookup(path, kx::platform::ThumbnailFlavor::Normal), "PNG"));
    EXPECT_EQ(kx::test::QuarterColours(png), want.colours);
    // Landscape or portrait must match the upright view, not the stored picture.
    EXPECT_EQ(png.width() > png.height(), want.size.width() > want.size.height());
    // Read back from the cache: still upright, and not turned a second time.
    const ThumbResult again = makeThumbnail(path, cell, defaultEmbeddedThumbnailReader(), &cache);
    EXPECT_EQ(again.image.size(), want.size);
    EXPECT_EQ(kx::test::QuarterColours(again.image), want.colours);
}

// EXIF 1 is unturned, 3 a half turn, 6 and 8 quarter turns, and 5 a mirrored turn; 5, 6 and 8 swap
// width and height.
INSTANTIATE_TEST_SUITE_P(Orientations, ThumbOrientation, ::testing::Values(1, 3, 5, 6, 8));
