// Every layout the PNG and TIFF decoders take, written by the libraries' own writers, decodes to
// the same picture however it is stored; JPEG files that are sound but of a kind we do not read
// say so, and files of repeated scans cost no more than their first scans.
#include "support/SampleFiles.h"
#include "support/TestImages.h"

#include "imaging/GridThumbnail.h"
#include "imaging/ImageCodecs.h"
#include "imaging/JpegCodec.h"
#include "imaging/JpegTransform.h"
#include "imaging/PngCodec.h"
#include "imaging/TiffCodec.h"
#include "imaging/ViewDecode.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstring>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// Full red and green with no blue, as 0xRRGGBB; the colour layouts are expected to show it at the
// pixels sampled below.
constexpr uint32_t kRedGreen = 0xFFFF00;

// Compares two 24-bit bitmaps row by row over width * 3 bytes only, so padding past the last pixel
// of a scan line never counts; both bitmaps are taken to hold three bytes per pixel.
bool samePixels(const Bitmap& a, const Bitmap& b)
{
    // Unequal sizes fail first, which also keeps the row loop from reading past the end of the
    // smaller bitmap.
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        if (std::memcmp(a.constScanLine(y), b.constScanLine(y), size_t(a.width()) * 3) != 0)
            return false;
    return true;
}

// Adapts a QByteArray to decodePng's pointer-and-length form.
DecodeResult decodePngBytes(const QByteArray& bytes)
{
    return decodePng(u8(bytes), size_t(bytes.size()));
}

} // namespace

TEST(DecoderLayouts, EveryPngLayoutDecodesTheSamePictureInterlacedOrNot)
{
    // Only non-interlaced layouts start a case; each is then rebuilt with interlacing switched on,
    // so every pair differs in that one flag alone.
    for (PngLayout layout : allPngLayouts()) {
        if (layout.interlaced)
            continue;
        const QByteArray plainFile = makePng(layout);
        layout.interlaced = true;
        const QByteArray adam7File = makePng(layout);
        // An empty file means a writer refused the layout; the test stops there rather than
        // comparing two failed decodes.
        ASSERT_FALSE(plainFile.isEmpty() || adam7File.isEmpty()) << layout.name().toStdString();
        const DecodeResult plain = decodePngBytes(plainFile);
        const DecodeResult adam7 = decodePngBytes(adam7File);
        ASSERT_TRUE(plain.clean()) << layout.name().toStdString() << plain.problem().toStdString();
        ASSERT_TRUE(adam7.clean()) << layout.name().toStdString() << adam7.problem().toStdString();
        // Adam7 delivers pixels in seven passes; equal bitmaps show every pass was put back in its
        // place.
        EXPECT_TRUE(samePixels(plain.bitmap, adam7.bitmap)) << layout.name().toStdString();
        // PNG colour types 0 and 4 carry grey only, so those layouts are expected to give white at
        // the sampled pixel instead of the red-green colour.
        const bool grey = layout.colourType == 0 || layout.colourType == 4;
        EXPECT_EQ(rgbAt(adam7.bitmap, 3, 0), grey ? 0xFFFFFFu : kRedGreen) << layout.name().toStdString();
    }
}

// The 16-bit interlaced picture reaches every reader of files the same way: the view, the grid's
// thumbnails and the decode that resize and convert use.
TEST(DecoderLayouts, SixteenBitInterlacedPngReadsRightThroughEveryPath)
{
    // The files go to disk because decodeFile, decodeForView and makeThumbnail all take paths.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath("deep.png");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The two layouts differ only in the third field, so the flat file is the reference the
    // interlaced file must match on every path.
    f.write(makePng({6, 16, true, false}, 40, 30));
    f.close();
    const QString flat = dir.filePath("flat.png");
    QFile g(flat);
    ASSERT_TRUE(g.open(QIODevice::WriteOnly));
    g.write(makePng({6, 16, false, false}, 40, 30));
    g.close();

    const DecodeResult decoded = decodeFile(path);
    ASSERT_TRUE(decoded.clean()) << decoded.problem().toStdString();
    EXPECT_EQ(rgbAt(decoded.bitmap, 0, 0), kRedGreen);
    // The flat file's decode is the reference: the interlaced 16-bit data must reduce to exactly
    // the same 24-bit pixels.
    EXPECT_TRUE(samePixels(decoded.bitmap, decodeFile(flat).bitmap));

    const ViewDecodeResult view = decodeForView(path, {});
    ASSERT_EQ(view.outcome, ViewDecodeOutcome::Decoded);
    EXPECT_TRUE(samePixels(view.bitmap, decoded.bitmap));

    // The cell is the picture's own 40 x 30 and the flat thumbnail is the reference, so any
    // difference comes from reading the interlaced data, not from scaling.
    const ThumbResult thumb = makeThumbnail(path, QSize(40, 30), {});
    const ThumbResult flatThumb = makeThumbnail(flat, QSize(40, 30), {});
    // Decoded rather than taken from an embedded thumbnail, so the compared pixels really came
    // through the decoder.
    ASSERT_EQ(thumb.source, ThumbSource::Decoded);
    EXPECT_TRUE(samePixels(thumb.image, flatThumb.image));
}

TEST(DecoderLayouts, EveryTiffLayoutDecodesCleanWithItsTopRow)
{
    for (const TiffLayout& layout : allTiffLayouts()) {
        const QByteArray file = makeTiff(layout);
        ASSERT_FALSE(file.isEmpty()) << layout.name().toStdString();
        const DecodeResult r = decodeTiff(u8(file), size_t(file.size()));
        ASSERT_TRUE(r.clean()) << layout.name().toStdString() << ": " << r.problem().toStdString();
        // In TIFF, photometric 2 is RGB and 3 is palette; only those layouts are checked for the
        // colour, and JPEG-compressed strips (compression 7) are lossy, so they are not checked to
        // the exact value.
        const bool colourRow = layout.photometric == 2 || layout.photometric == 3;
        if (colourRow && layout.compression != 7) {
            EXPECT_EQ(rgbAt(r.bitmap, 5, 0), kRedGreen) << layout.name().toStdString();
        }
    }
}

TEST(DecoderLayouts, SoundFilesOfKindsWeDoNotReadAreUnsupportedNotDamaged)
{
    // A sound file the decoder does not read must come back as Unsupported, not as damaged or
    // truncated.
    const QByteArray cmyk16 = makeTiff({5, 16, 1});
    ASSERT_FALSE(cmyk16.isEmpty());
    const DecodeResult tiff = decodeTiff(u8(cmyk16), size_t(cmyk16.size()));
    EXPECT_EQ(tiff.error, ImageError::Unsupported);
    // The message leads with the generic unsupported text, whatever detail follows it.
    EXPECT_TRUE(tiff.problem().startsWith(errorText(ImageError::Unsupported))) << tiff.problem().toStdString();

    QByteArray baseline;
    ASSERT_EQ(encodeBytes(smoothBitmap(32, 16), "jpg", {}, baseline), ImageError::None);
    // After the FF C0 marker come a two-byte length, the sample precision at +4, then height and
    // width; patching single bytes turns a sound baseline file into a sound file of another kind.
    const int sof = int(baseline.indexOf(QByteArray("\xFF\xC0", 2)));
    ASSERT_GT(sof, 0);
    QByteArray twelveBit = baseline;
    // Precision 12 declares a 12-bit JPEG.
    twelveBit[sof + 4] = 12;
    QByteArray lossless = baseline;
    // C3 turns the baseline frame marker into the lossless one.
    lossless[sof + 1] = char(0xC3);
    for (const QByteArray& file : {twelveBit, lossless}) {
        const DecodeResult r = decodeJpeg(u8(file), size_t(file.size()));
        EXPECT_EQ(r.error, ImageError::Unsupported) << r.problem().toStdString();
        // The lossless turn must refuse both files as the decoder does, with the same leading
        // unsupported text.
        const LosslessTurnResult turned = losslessTurnJpeg(file, Turn::Half, true);
        EXPECT_NE(turned.status, LosslessTurnStatus::Done);
        EXPECT_TRUE(turned.message.startsWith(errorText(ImageError::Unsupported))) << turned.message.toStdString();
    }
}

TEST(DecoderLayouts, RepeatedScansStopAtTheFirstSignOfDamage)
{
    const QByteArray clean = makeProgressiveJpeg(64, 48);
    // The progressive writer gives ten scans; the repeated file below is measured against this
    // count.
    EXPECT_EQ(walkJpegStream(u8(clean), size_t(clean.size())).scans, 10);
    const DecodeResult reference = decodeJpeg(u8(clean), size_t(clean.size()));
    ASSERT_TRUE(reference.clean());

    // A few dozen repeats of the last refinement scan: each would refine the picture again.
    const QByteArray bomb = repeatLastScan(clean, 40);
    ASSERT_FALSE(bomb.isEmpty());
    // Ten scans plus forty repeats: the walker counts every repeat, so repeats alone can reach the
    // scan cap used further down.
    EXPECT_EQ(walkJpegStream(u8(bomb), size_t(bomb.size())).scans, 50);
    const DecodeResult decoded = decodeJpeg(u8(bomb), size_t(bomb.size()));
    ASSERT_TRUE(decoded.ok());
    // Decoded, but flagged damaged: the first repeated scan is taken as damage.
    EXPECT_TRUE(decoded.damaged);
    // Pixels equal to the clean decode show that no repeat was applied on top of the first ten
    // scans.
    EXPECT_TRUE(samePixels(decoded.bitmap, reference.bitmap)) << "scans past the damage were read";
    // The lossless turn refuses such a file instead of copying its damage.
    EXPECT_NE(losslessTurnJpeg(bomb, Turn::Half, true).status, LosslessTurnStatus::Done);
    // The clean file does turn, so the refusal above comes from the repeats alone.
    EXPECT_EQ(losslessTurnJpeg(clean, Turn::Half, true).status, LosslessTurnStatus::Done);

    // More scans than any real file has are refused before decoding, by both.
    const QByteArray many = repeatLastScan(clean, kMaxJpegScans);
    // kMaxJpegScans repeats on top of ten scans exceed the cap, so the decode fails outright
    // instead of returning a damaged picture.
    const DecodeResult refused = decodeJpeg(u8(many), size_t(many.size()));
    EXPECT_FALSE(refused.ok());
    EXPECT_TRUE(refused.message.contains(QStringLiteral("scans"))) << refused.message.toStdString();
    const LosslessTurnResult turned = losslessTurnJpeg(many, Turn::Half, true);
    EXPECT_NE(turned.status, LosslessTurnStatus::Done);
    EXPECT_TRUE(turned.message.contains(QStringLiteral("scans"))) << turned.message.toStdString();
}

// A few hundred bytes whose frame header claims 14000 x 14000: refused from the header alone.
TEST(DecoderLayouts, LosslessTurnChecksTheClaimedSizeBeforeAllocating)
{
    QByteArray small;
    ASSERT_EQ(encodeBytes(smoothBitmap(16, 16), "jpg", {}, small), ImageError::None);
    const int sof = int(small.indexOf(QByteArray("\xFF\xC0", 2)));
    ASSERT_GT(sof, 0);
    constexpr int kClaimed = 14000;
    // 14000 is 54 * 256 + 176, written big-endian: bytes +5 and +6 hold the height, +7 and +8 the
    // width.
    small[sof + 5] = char(kClaimed >> 8);
    small[sof + 6] = char(kClaimed & 255);
    small[sof + 7] = char(kClaimed >> 8);
    small[sof + 8] = char(kClaimed & 255);
    // Far below what a 14000 x 14000 picture needs, so the refusal must come from comparing the
    // claimed size with the bytes present.
    ASSERT_LT(small.size(), 1000);
    const LosslessTurnResult r = losslessTurnJpeg(small, Turn::Clockwise90, true);
    EXPECT_EQ(r.status, LosslessTurnStatus::Failed);
    // Reported as truncated: the claimed picture cannot fit in the bytes that follow the header.
    EXPECT_TRUE(r.message.startsWith(errorText(ImageError::Truncated))) << r.message.toStdString();
    // No output bytes are produced on failure.
    EXPECT_TRUE(r.jpeg.isEmpty());
}
