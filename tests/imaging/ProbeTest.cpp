/*
 * Checks that header probes report format, size and bit depth for each supported format and tell
 * unknown data apart from zero-sized pictures. Also checks that file probes seek past large JPEG
 * segments, that truncated headers give errors rather than crashes, and that the three JPEG scale
 * pickers match worked sizes. Inputs come from the codec's own encoder, Qt's image writers, a
 * hand-built BMP header and a fixed GIF byte string.
 */
#include "support/TestImages.h"

#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegScale.h"

#include <QBuffer>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// The encoder's return code is not checked; a failed encode only shows up when the later probe
// fails.
QByteArray encoded(const Bitmap& bmp, const char* ext)
{
    QByteArray out;
    encodeBytes(bmp, QString::fromLatin1(ext), {}, out);
    return out;
}

// Encodes through Qt's own writers, which provide the grey JPEG, the PNM variants and ICO that the
// codec's encoder is not asked to make here.
QByteArray qtEncoded(const QImage& img, const char* fmt)
{
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, fmt);
    return bytes;
}

} // namespace

TEST(Probe, ReadsSizeAndBitsOfEveryFormat)
{
    const Bitmap bmp = patternBitmap(21, 13);
    QImage grey(21, 13, QImage::Format_Grayscale8);
    grey.fill(3);
    QImage mono(21, 13, QImage::Format_Mono);
    mono.fill(0);
    struct Case {
        const char* name;
        QByteArray bytes;
        QString ext;
        ImageFormat format;
        int bits;
    };
    const QByteArray gif = QByteArray::fromHex(
        "47494638396115000d00800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    // Every case leaves the extension empty, so the probe must find the format from the bytes
    // alone; each one must read as 21x13.
    const std::vector<Case> cases = {
        {"jpeg", encoded(bmp, "jpg"), {}, ImageFormat::Jpeg, 24},
        {"grey jpeg", qtEncoded(grey, "JPEG"), {}, ImageFormat::Jpeg, 8},
        {"png", encoded(bmp, "png"), {}, ImageFormat::Png, 24},
        {"bmp", encoded(bmp, "bmp"), {}, ImageFormat::Bmp, 24},
        {"tiff", encoded(bmp, "tif"), {}, ImageFormat::Tiff, 24},
        {"ppm", qtEncoded(bmp, "PPM"), {}, ImageFormat::Pnm, 24},
        {"pgm", qtEncoded(grey, "PGM"), {}, ImageFormat::Pnm, 8},
        {"pbm", qtEncoded(mono, "PBM"), {}, ImageFormat::Pnm, 1},
        {"ico", qtEncoded(bmp, "ICO"), {}, ImageFormat::Ico, 32},
        {"gif", gif, {}, ImageFormat::Gif, 1},
    };
    for (const Case& c : cases) {
        const ImageInfo info = probeBytes(u8(c.bytes), size_t(c.bytes.size()), c.ext);
        ASSERT_TRUE(info.ok()) << c.name << ": " << errorText(info.error).toStdString();
        EXPECT_EQ(info.format, c.format) << c.name;
        EXPECT_EQ(info.width, 21) << c.name;
        EXPECT_EQ(info.height, 13) << c.name;
        EXPECT_EQ(info.bitsPerPixel, c.bits) << c.name;
    }
}

TEST(Probe, UnknownFormatAndZeroSizeAreDistinct)
{
    const QByteArray text("just some text, not a picture");
    EXPECT_EQ(probeBytes(u8(text), size_t(text.size())).error, ImageError::UnknownFormat);

    // A BMP header that says 0 x 10.
    std::vector<uint8_t> v = {'B', 'M'};
    // Little-endian fields in BMP order: file size, reserved, pixel-data offset, info-header size
    // 40, width 0 and height 10, then planes and bits per pixel. resize pads the header to 54
    // bytes with zeros.
    put32(v, 54);
    put32(v, 0);
    put32(v, 54);
    put32(v, 40);
    put32(v, 0);
    put32(v, 10);
    put16(v, 1);
    put16(v, 24);
    v.resize(54, 0);
    const QByteArray zero = toBytes(v);
    const ImageInfo info = probeBytes(u8(zero), size_t(zero.size()));
    EXPECT_EQ(info.error, ImageError::ZeroSize);
    // The format is still reported as Bmp, so the zero size is detected after the format has been
    // recognised.
    EXPECT_EQ(info.format, ImageFormat::Bmp);

    // A JPEG frame header with height 0.
    QByteArray jpg = encoded(patternBitmap(8, 8), "jpg");
    // After FF C0 come the segment length (2 bytes) and precision (1 byte), so the height sits at
    // sof+5 and sof+6; zeroing both makes it 0.
    const int sof = jpg.indexOf(QByteArray("\xFF\xC0", 2));
    jpg[sof + 5] = 0;
    jpg[sof + 6] = 0;
    EXPECT_EQ(probeBytes(u8(jpg), size_t(jpg.size())).error, ImageError::ZeroSize);
}

TEST(Probe, FileProbeSeeksOverLargeJpegSegments)
{
    QTemporaryDir dir;
    // A 60 KB APP2 segment pushes the frame header past the first read.
    EncodeOptions o;
    o.keepMarkers = true;
    o.markers = {{0xE2, QByteArray(60000, 'x')}, {0xE3, QByteArray(60000, 'y')}};
    QByteArray bytes;
    ASSERT_EQ(encodeBytes(patternBitmap(33, 17), "jpg", o, bytes), ImageError::None);
    const QString path = dir.filePath("big_segments.jpg");
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    // The frame header lies beyond both 60000-byte bodies, so probeFile must skip segments by
    // their length; a path that does not exist must give FileMissing.
    const ImageInfo info = probeFile(path);
    ASSERT_TRUE(info.ok());
    EXPECT_EQ(info.width, 33);
    EXPECT_EQ(info.height, 17);
    EXPECT_EQ(info.bitsPerSample, 8);
    EXPECT_EQ(info.samplesPerPixel, 3);
    EXPECT_EQ(probeFile(dir.filePath("missing.jpg")).error, ImageError::FileMissing);
}

TEST(Probe, TruncatedHeadersAreCorruptNotCrashes)
{
    const QByteArray jpg = encoded(patternBitmap(8, 8), "jpg");
    const QByteArray png = encoded(patternBitmap(8, 8), "png");
    // Prefixes of 0 to 39 bytes are probed with their results ignored; the loop only has to finish
    // without crashing.
    for (int n = 0; n < 40; ++n) {
        probeBytes(u8(jpg), size_t(std::min<int>(n, int(jpg.size()))));
        probeBytes(u8(png), size_t(std::min<int>(n, int(png.size()))));
    }
    EXPECT_EQ(probeBytes(u8(jpg), 20).error, ImageError::Corrupt);
}

// Expects the largest of 1, 2, 4 and 8 whose rounded-up quotient stays at or above each nonzero
// target. For 6000x4000 to 800x533, /8 gives 750 < 800 and /4 gives 1500x1000, so 4. For 801 wide
// to 102, ceil(801/8) = 101 < 102, so 4.
TEST(JpegScale, LargestDivisorThatStaysAtOrAboveTheTarget)
{
    struct Case { int sw, sh, tw, th, expected; };
    for (const Case c : {Case{6000, 4000, 800, 533, 4}, Case{6000, 4000, 1600, 1066, 2}, Case{6000, 4000, 750, 500, 8},
                         Case{6000, 4000, 751, 0, 4}, Case{1000, 1000, 2000, 2000, 1}, Case{801, 600, 102, 0, 4},
                         Case{801, 600, 100, 75, 8}, Case{4000, 3000, 160, 120, 8}}) {
        EXPECT_EQ(jpegScaleForTarget(c.sw, c.sh, c.tw, c.th), c.expected) << c.sw << "x" << c.sh << " -> " << c.tw;
    }
}

TEST(JpegScale, SmallestEighthsThatStayAtOrAboveTheTarget)
{
    struct Case { int sw, sh, tw, th, expected; };
    // Expects the smallest n from 1 to 8 for which ceil(side·n/8) reaches each nonzero target; 8
    // when even the whole picture falls short, and 1 when neither side asks.
    for (const Case c : {Case{3888, 2592, 1024, 683, 3},   // 1458 x 972; 2/8 would give 972 wide
                         Case{4288, 2848, 1024, 680, 2},   // exactly 1072 x 712
                         Case{4096, 3072, 1024, 768, 2},   // 1024 x 768 on the nose
                         Case{4097, 3072, 1024, 768, 2},   // ceil(4097 / 4) = 1025
                         Case{1280, 960, 1024, 768, 7},    // 1120 x 840
                         Case{640, 480, 1024, 768, 8},     // enlarging: the whole picture
                         Case{6000, 4000, 0, 400, 1},      // only the height asks: 750 x 500
                         Case{6000, 4000, 0, 0, 1}}) {
        EXPECT_EQ(jpegEighthsForTarget(c.sw, c.sh, c.tw, c.th), c.expected) << c.sw << "x" << c.sh << " -> " << c.tw;
    }
}

TEST(JpegScale, PictureDisplayRule)
{
    struct Case { int sw, sh, vw, vh, expected; };
    // The divisor is the largest of 1, 2, 4 and 8 not above how many times the source exceeds the
    // view on its larger ratio: 1599 against 800 gives 1, 1600 gives 2, 3200 gives 4, and 4800
    // high against 600 gives 8. A zero view width gives 1.
    for (const Case c : {Case{4000, 3000, 800, 600, 4}, Case{1599, 1000, 800, 600, 1}, Case{1600, 1000, 800, 600, 2},
                         Case{3199, 100, 800, 600, 2}, Case{3200, 100, 800, 600, 4}, Case{6400, 100, 800, 600, 8},
                         Case{100, 4800, 800, 600, 8}, Case{4000, 3000, 0, 600, 1}}) {
        EXPECT_EQ(jpegScaleForView(c.sw, c.sh, c.vw, c.vh), c.expected) << c.sw << "x" << c.sh;
    }
}
