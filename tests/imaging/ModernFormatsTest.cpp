// HEIF (HEIC, AVIF) and WebP pictures: detected by content, listed by name, decoded upright,
// thumbnailed from HEIF's own thumbnail item, and refused cleanly when damaged or lying.
#include "support/ModernPictures.h"
#include "support/OrientedPictures.h"
#include "support/TestSupport.h"

#include "exif/ExifInfo.h"
#include "imaging/GridThumbnail.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/Transforms.h"
#include "imaging/ViewDecode.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::imaging;

namespace {

// Returns true only if the file opens and every byte is written. Callers ASSERT on it, so a failed
// write stops the test instead of turning into a misleading decode failure.
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Only the pointer and length are passed, with no file name, so the format has to be found from
// the content.
DecodeResult decoded(const QByteArray& bytes)
{
    return decodeBytes(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// Reads the orientation the EXIF engine reports for the file on disk, passing the path in the
// platform's file-name encoding. The tests expect 1 where decoding has already turned the picture.
int exifOrientation(const QString& path)
{
    kx::exif::CExifInfo engine;
    return engine.GetOrientation(QFile::encodeName(path).toStdString());
}

// Returns empty when no corpus directory is configured; the corpus test turns that into a skip.
QString modernCorpus()
{
    const QString corpus = kx::test::corpusDir();
    return corpus.isEmpty() ? QString() : corpus + QStringLiteral("/modern");
}

} // namespace

// The name filters must accept every letter case of the listed suffixes, plus jpg, while rejecting
// notes.heics, whose suffix only begins with a listed one. The expected list is already in
// case-insensitive name order, matching the sorting set on the listing.
TEST(ModernFormats, EveryLetterCaseOfTheNewExtensionsIsListed)
{
    QTemporaryDir dir;
    const QStringList pictures = {"a.heic", "B.HEIC", "c.Heif", "d.hif", "e.AVIF", "f.webp", "g.WebP", "h.jpg"};
    for (const QString& name : pictures)
        ASSERT_TRUE(writeFile(dir.filePath(name), "x"));
    ASSERT_TRUE(writeFile(dir.filePath("notes.heics"), "x"));
    QDir listing(dir.path());
    listing.setNameFilters(pictureNameFilters());
    listing.setFilter(QDir::Files);
    listing.setSorting(QDir::Name | QDir::IgnoreCase);
    EXPECT_EQ(listing.entryList(), pictures);
}

TEST(ModernFormats, RotatedHeifIsShownUprightOnceAndNotTurnedAgainByItsExif)
{
    QTemporaryDir dir;
    // Coded lying; irot and EXIF Orientation 6 both say to turn it a quarter clockwise.
    const Bitmap coded = kx::test::QuarterBitmap(128, 64);
    // shown is the expected upright result: the 128x64 coded picture turned for orientation 6,
    // which makes it 64x128.
    Bitmap shown = coded.copy();
    TurnUpright(shown, 6);
    kx::test::HeifRecipe recipe;
    recipe.coded = coded;
    recipe.orientation = 6;
    recipe.exifTiff = kx::test::ExifTiff(6, "samsung", "SM-G975F", "2020:06:30 11:27:59");
    const QByteArray heif = kx::test::MakeHeif(recipe);
    ASSERT_FALSE(heif.isEmpty());
    const QString path = dir.filePath("rotated.heic");
    ASSERT_TRUE(writeFile(path, heif));

    const ImageInfo info = probeFile(path);
    ASSERT_TRUE(info.ok()) << info.message.toStdString();
    EXPECT_EQ(info.format, ImageFormat::Heif);
    // The probe must report the size after the turn, not the coded 128x64.
    EXPECT_EQ(QSize(info.width, info.height), QSize(64, 128));
    const DecodeResult r = decodeFile(path);
    ASSERT_TRUE(r.clean()) << r.problem().toStdString();
    EXPECT_EQ(r.bitmap.size(), QSize(64, 128));
    EXPECT_EQ(kx::test::QuarterColours(r.bitmap), kx::test::QuarterColours(shown));
    // The decode already turned it: the EXIF engine asks for no further turn.
    EXPECT_EQ(exifOrientation(path), 1);
    // Both thumbnail tests get results 60 high from thumbCellSize(3): 64x128 becomes 30x60 here
    // and 640x480 becomes 80x60 below. The quadrant colours prove the thumbnail is upright as
    // well.
    const ThumbResult thumb = makeThumbnail(path, thumbCellSize(3), defaultEmbeddedThumbnailReader());
    ASSERT_NE(thumb.source, ThumbSource::Failed) << thumb.message.toStdString();
    EXPECT_EQ(thumb.image.size(), QSize(30, 60));
    EXPECT_EQ(kx::test::QuarterColours(thumb.image), kx::test::QuarterColours(shown));
    // The view decode path must also apply the turn exactly once, giving the same quadrant colours
    // as the plain decode.
    ViewDecodeRequest view;
    view.view = QSize(200, 200);
    const ViewDecodeResult v = decodeForView(path, view);
    ASSERT_EQ(v.outcome, ViewDecodeOutcome::Decoded);
    EXPECT_EQ(kx::test::QuarterColours(v.bitmap), kx::test::QuarterColours(shown));
}

// thumbnailEdge 160 stores a thumbnail item, which the grid must use (Embedded). With 0 there is
// none, and the main image is decoded instead (Decoded). Both must give the same 80x60 size and
// RGBW quadrants, so the embedded picture is fitted to the cell just like a decode.
TEST(ModernFormats, HeifThumbnailItemServesTheGridAndAPlainDecodeOtherwise)
{
    QTemporaryDir dir;
    kx::test::HeifRecipe recipe;
    recipe.coded = kx::test::QuarterBitmap(640, 480);
    recipe.thumbnailEdge = 160;
    const QString with = dir.filePath("with.HEIC");
    ASSERT_TRUE(writeFile(with, kx::test::MakeHeif(recipe)));
    recipe.thumbnailEdge = 0;
    const QString without = dir.filePath("without.heic");
    ASSERT_TRUE(writeFile(without, kx::test::MakeHeif(recipe)));
    for (const auto& [path, source] : {std::pair{with, ThumbSource::Embedded}, std::pair{without, ThumbSource::Decoded}}) {
        const ThumbResult r = makeThumbnail(path, thumbCellSize(3), defaultEmbeddedThumbnailReader());
        EXPECT_EQ(r.source, source) << path.toStdString() << " " << r.message.toStdString();
        EXPECT_EQ(r.image.size(), QSize(80, 60));
        EXPECT_EQ(kx::test::QuarterColours(r.image), QStringLiteral("RGBW"));
    }
}

TEST(ModernFormats, AvifDecodes)
{
    kx::test::HeifRecipe recipe;
    recipe.coded = kx::test::QuarterBitmap(96, 64);
    recipe.avif = true;
    const QByteArray avif = kx::test::MakeHeif(recipe);
    ASSERT_FALSE(avif.isEmpty());
    const DecodeResult r = decoded(avif);
    ASSERT_TRUE(r.clean()) << r.problem().toStdString();
    // AVIF uses the same container builder, and the decoder reports it as ImageFormat::Heif rather
    // than as a format of its own.
    EXPECT_EQ(r.format, ImageFormat::Heif);
    EXPECT_EQ(kx::test::QuarterColours(r.bitmap), QStringLiteral("RGBW"));
}

TEST(ModernFormats, WebpStillAlphaAndAnimation)
{
    const Bitmap picture = kx::test::QuarterBitmap(64, 48);
    const DecodeResult still = decoded(kx::test::MakeWebp(picture, false));
    ASSERT_TRUE(still.clean()) << still.problem().toStdString();
    EXPECT_EQ(still.format, ImageFormat::Webp);
    EXPECT_EQ(kx::test::QuarterColours(still.bitmap), QStringLiteral("RGBW"));

    const QByteArray alphaBytes = kx::test::MakeWebp(picture, true);
    const ImageInfo alphaInfo = probeBytes(reinterpret_cast<const uint8_t*>(alphaBytes.constData()), size_t(alphaBytes.size()));
    // The probe must still report four samples per pixel for the alpha variant, even though the
    // decoded bitmap is composited as the next check describes.
    EXPECT_EQ(alphaInfo.samplesPerPixel, 4);
    const DecodeResult alpha = decoded(alphaBytes);
    ASSERT_TRUE(alpha.clean());
    // The transparent left half is laid over white, as every other transparent picture.
    EXPECT_EQ(kx::test::QuarterColours(alpha.bitmap), QStringLiteral("WGWW"));

    // The second frame is the mirror of the first, so seeing RGBW rather than the mirrored order
    // proves that only the first frame is returned.
    const DecodeResult animation = decoded(kx::test::MakeAnimatedWebp({picture, kx::test::QuarterBitmap(64, 48).mirrored(true, false)}));
    ASSERT_TRUE(animation.clean()) << animation.problem().toStdString();
    EXPECT_EQ(animation.bitmap.size(), QSize(64, 48));
    EXPECT_EQ(kx::test::QuarterColours(animation.bitmap), QStringLiteral("RGBW")) << "the first frame";
}

TEST(ModernFormats, WebpIsTurnedByItsExifOrientationLikeAJpeg)
{
    QTemporaryDir dir;
    const Bitmap stored = kx::test::QuarterBitmap(128, 64);
    const QString path = dir.filePath("phone.webp");
    ASSERT_TRUE(writeFile(path, kx::test::MakeWebp(stored, false, kx::test::ExifTiff(6, "HTC", "HTC Desire", "2011:05:06 09:59:48"))));
    // Unlike the HEIF case, the EXIF engine still reports 6 here. The thumbnail code must
    // therefore apply that turn itself: the stored 128x64 becomes 30x60.
    EXPECT_EQ(exifOrientation(path), 6);
    Bitmap upright = stored.copy();
    TurnUpright(upright, 6);
    const ThumbResult thumb = makeThumbnail(path, thumbCellSize(3), defaultEmbeddedThumbnailReader());
    ASSERT_EQ(thumb.source, ThumbSource::Decoded);
    EXPECT_EQ(thumb.image.size(), QSize(30, 60));
    EXPECT_EQ(kx::test::QuarterColours(thumb.image), kx::test::QuarterColours(upright));
}

TEST(ModernFormats, LyingSizesAreRefusedBeforeAnythingIsAllocated)
{
    // A HEIF whose ispe claims 20000 x 20000 in about a kilobyte.
    kx::test::HeifRecipe recipe;
    recipe.coded = kx::test::QuarterBitmap(64, 64);
    QByteArray heif = kx::test::MakeHeif(recipe);
    // indexOf points at the box type. Version and flags take the 4 bytes after it, so width starts
    // at ispe+8 and height at ispe+12, each 32-bit big-endian; both are overwritten with 20000,
    // leaving the top two bytes zero.
    const qsizetype ispe = heif.indexOf("ispe");
    ASSERT_GT(ispe, 0);
    for (int i = 0; i < 2; ++i) {
        const qsizetype at = ispe + 8 + 4 * i;
        heif[at] = 0; heif[at + 1] = 0; heif[at + 2] = char(20000 >> 8); heif[at + 3] = char(20000 & 0xFF);
    }
    // The file stays under 4 KB, so honouring the header would mean an allocation far beyond what
    // the input could fill. Either Truncated or TooLarge is accepted.
    ASSERT_LT(heif.size(), 4096);
    QElapsedTimer timer;
    timer.start();
    const DecodeResult big = decoded(heif);
    EXPECT_FALSE(big.ok());
    EXPECT_TRUE(big.error == ImageError::Truncated || big.error == ImageError::TooLarge) << errorText(big.error, big.message).toStdString();

    // A WebP header claiming a 16000 x 16000 canvas (VP8X) with nothing behind it.
    QByteArray webp("RIFF\0\0\0\0WEBPVP8X\x0a\0\0\0\0\0\0\0", 24);
    // VP8X stores the canvas width and height minus one as 24-bit little-endian values, so 15999
    // is appended low byte first with a zero top byte.
    const int side = 16000 - 1;
    webp.append(char(side & 0xFF)).append(char(side >> 8)).append(char(0));
    webp.append(char(side & 0xFF)).append(char(side >> 8)).append(char(0));
    webp.append(QByteArray(1000, '\0'));
    // The RIFF size counts every byte after its own 8-byte header. It is patched in little-endian
    // only after the 1000 zero bytes have been appended.
    const quint32 riff = quint32(webp.size() - 8);
    for (int i = 0; i < 4; ++i)
        webp[4 + i] = char((riff >> (8 * i)) & 0xFF);
    const DecodeResult canvas = decoded(webp);
    EXPECT_FALSE(canvas.ok());
    // Unlike the HEIF case, only Truncated is accepted for the empty canvas.
    EXPECT_EQ(canvas.error, ImageError::Truncated);
}

TEST(ModernFormats, CutAndFlippedFilesFailCleanly)
{
    kx::test::HeifRecipe recipe;
    recipe.coded = kx::test::QuarterBitmap(64, 64);
    recipe.exifTiff = kx::test::ExifTiff(1, "Apple", "iPhone", "2020:01:02 03:04:05");
    const QByteArray heif = kx::test::MakeHeif(recipe);
    const QByteArray webp = kx::test::MakeWebp(recipe.coded, true, recipe.exifTiff);
    for (const QByteArray& whole : {heif, webp}) {
        // The step is the larger of 1 and size/40, so files under 40 bytes still advance; roughly
        // 40 prefixes are tried. A prefix may fail or decode, but never wider than the 64-pixel
        // source.
        for (qsizetype cut = 0; cut < whole.size(); cut += std::max<qsizetype>(1, whole.size() / 40)) {
            const DecodeResult r = decoded(whole.left(cut));
            EXPECT_TRUE(!r.ok() || r.bitmap.width() <= 64) << cut;
        }
        // Every seventh byte is XORed with 0x5A in its own copy. A damaged file may still decode,
        // but never to more than four times the source edge on either side.
        for (qsizetype at = 0; at < whole.size(); at += 7) {
            QByteArray flipped = whole;
            flipped[at] = char(flipped[at] ^ 0x5A);
            const DecodeResult r = decoded(flipped);
            EXPECT_TRUE(!r.ok() || (r.bitmap.width() <= 64 * 4 && r.bitmap.height() <= 64 * 4)) << at;
        }
    }
}

TEST(ModernFormats, CorpusPicturesDecodeUprightAtTheReferenceSizes)
{
    const QString corpus = modernCorpus();
    if (corpus.isEmpty() || !QDir(corpus).exists())
        GTEST_SKIP() << "phone and web picture corpus not available beside the checkout";
    struct Want {
        const char* name;
        QSize shown;
        // An entry of 1 means the decode already turned the picture. The other entries are the
        // engine's fixed answers for those files.
        int orientationLeft;  // what the EXIF engine still asks for
    } const wants[] = {
        {"iphone_img_1034.heic", {4032, 3024}, 1}, {"exif_at_eof.heic", {3024, 4032}, 1},
        {"samsung_rotated.heic", {3024, 4032}, 1}, {"cheers_1440x960.heic", {1440, 960}, -1},
        {"srgb_800x600.avif", {800, 600}, 1},      {"htc_desire.webp", {776, 909}, 1},
        {"nikon_d1x.webp", {600, 391}, -1},        {"photo_1.webp", {1024, 772}, -1},
        {"alpha_lossy.webp", {400, 301}, -1},
    };
    for (const Want& w : wants) {
        const QString path = corpus + QLatin1Char('/') + QLatin1String(w.name);
        const ImageInfo info = probeFile(path);
        ASSERT_TRUE(info.ok()) << w.name << " " << info.message.toStdString();
        EXPECT_EQ(QSize(info.width, info.height), w.shown) << w.name;
        const DecodeResult r = decodeFile(path);
        ASSERT_TRUE(r.clean()) << w.name << " " << r.problem().toStdString();
        EXPECT_EQ(r.bitmap.size(), w.shown) << w.name;
        EXPECT_EQ(exifOrientation(path), w.orientationLeft) << w.name;
        const ThumbResult t = makeThumbnail(path, thumbCellSize(3), defaultEmbeddedThumbnailReader());
        // The thumbnail is compared with fitIntoCell of the upright size, so thumbnails of turned
        // pictures must come out upright too.
        EXPECT_EQ(t.image.size(), fitIntoCell(w.shown, thumbCellSize(3))) << w.name;
    }
}
