/*
 * Exercises the codec layer on bytes and files. Lossless formats must round-trip exactly. JPEG
 * must keep density, markers and the picture within tolerances at every scale. Grey, CMYK and
 * alpha PNG inputs must come out as BGR888. Damaged, truncated, oversized and garbage inputs must
 * end in an error or a bitmap flagged as damaged, and the tests pair success with a non-null
 * bitmap. Also covered are formats read through Qt, TGA chosen by extension, embedded thumbnails,
 * which extensions have writers, and an optional photo corpus.
 */
#include "support/TestImages.h"
#include "support/TestSupport.h"

#include "imaging/ImageCodecs.h"
#include "imaging/JpegCodec.h"
#include "imaging/Resample.h"
#include "imaging/PngCodec.h"
#include "imaging/TiffCodec.h"

#include <QBuffer>
#include <QImageWriter>
#include <csetjmp>
#include <cstdio>
#include <gtest/gtest.h>

extern "C" {
#include <jpeglib.h>
}

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// The check is non-fatal, so on failure the test keeps running with whatever is in out and fails
// at its next assertion.
QByteArray encodeOrFail(const Bitmap& bmp, const QString& ext, const EncodeOptions& o = {})
{
    QByteArray out;
    EXPECT_EQ(encodeBytes(bmp, ext, o, out), ImageError::None) << ext.toStdString();
    return out;
}

// A CMYK JPEG as Adobe applications write it (inverted samples, Adobe marker).
QByteArray cmykJpeg(int w, int h, uint8_t c, uint8_t m, uint8_t y, uint8_t k)
{
    jpeg_compress_struct ci;
    jpeg_error_mgr jerr;
    ci.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&ci);
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // jpeg_mem_dest allocates the output buffer itself; it is copied into a QByteArray before the
    // compressor is destroyed and then released with free.
    jpeg_mem_dest(&ci, &buf, &size);
    ci.image_width = JDIMENSION(w);
    ci.image_height = JDIMENSION(h);
    ci.input_components = 4;
    ci.in_color_space = JCS_CMYK;
    jpeg_set_defaults(&ci);
    // jpeg_set_quality comes after jpeg_set_defaults, which sets the default quality tables.
    jpeg_set_quality(&ci, 95, TRUE);
    jpeg_start_compress(&ci, TRUE);
    std::vector<uint8_t> row(size_t(w) * 4);
    for (int x = 0; x < w; ++x) {
        row[size_t(x) * 4] = uint8_t(255 - c);
        row[size_t(x) * 4 + 1] = uint8_t(255 - m);
        row[size_t(x) * 4 + 2] = uint8_t(255 - y);
        row[size_t(x) * 4 + 3] = uint8_t(255 - k);
    }
    // Every scanline is the same uniform row, so any pixel of the decoded image shows the colour
    // conversion.
    while (ci.next_scanline < ci.image_height) {
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&ci, &r, 1);
    }
    jpeg_finish_compress(&ci);
    QByteArray out(reinterpret_cast<const char*>(buf), qsizetype(size));
    jpeg_destroy_compress(&ci);
    free(buf);
    return out;
}

} // namespace

TEST(Codecs, LosslessFormatsRoundTripExactly)
{
    const Bitmap src = patternBitmap(37, 23); // odd width: rows need padding in BMP
    // Besides the main names, the alias extensions tiff and dib must be accepted by the writer.
    for (const char* ext : {"bmp", "png", "tif", "tiff", "dib"}) {
        const QByteArray bytes = encodeOrFail(src, QString::fromLatin1(ext));
        const DecodeResult r = decodeBytes(u8(bytes), size_t(bytes.size()));
        ASSERT_TRUE(r.ok()) << ext << ": " << errorText(r.error).toStdString();
        EXPECT_FALSE(r.damaged) << ext;
        // Whatever the source format, decoded bitmaps are three-byte BGR.
        EXPECT_EQ(r.bitmap.format(), QImage::Format_BGR888);
        EXPECT_EQ(meanAbsDiff(r.bitmap, src), 0.0) << ext;
    }
}

TEST(Codecs, JpegRoundTripKeepsThePictureAndDensity)
{
    const Bitmap src = smoothBitmap(160, 120);
    EncodeOptions o;
    o.jpegQuality = 95;
    // Different x and y densities make a swapped pair fail, and the upper-case "JPG" extension
    // must be accepted too.
    o.xDpi = 72;
    o.yDpi = 144;
    const QByteArray bytes = encodeOrFail(src, QStringLiteral("JPG"), o);
    const DecodeResult r = decodeJpeg(u8(bytes), size_t(bytes.size()));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.format, ImageFormat::Jpeg);
    EXPECT_EQ(r.bitmap.size(), src.size());
    EXPECT_LT(meanAbsDiff(r.bitmap, src), 2.5);
    EXPECT_EQ(r.xDpi, 72);
    EXPECT_EQ(r.yDpi, 144);
    EXPECT_FALSE(r.damaged);
}

TEST(Codecs, JpegQualityChangesTheSize)
{
    const Bitmap src = patternBitmap(128, 128);
    EncodeOptions lo, hi;
    lo.jpegQuality = 10;
    hi.jpegQuality = 100;
    EXPECT_LT(encodeOrFail(src, "jpg", lo).size(), encodeOrFail(src, "jpg", hi).size());
}

TEST(Codecs, JpegDecodesAtEveryDctScale)
{
    const Bitmap src = smoothBitmap(203, 101);
    const QByteArray bytes = encodeOrFail(src, "jpg");
    struct Case { int scale, w, h; };
    // Sizes round up: at scale 8, 203 / 8 = 25.4 gives 26 and 101 / 8 = 12.6 gives 13. Scale 3 is
    // not a power of two, so the decode stays full size and reports scale 1.
    for (const Case c : {Case{1, 203, 101}, Case{2, 102, 51}, Case{4, 51, 26}, Case{8, 26, 13}, Case{3, 203, 101}}) {
        DecodeOptions o;
        o.jpegScale = c.scale;
        const DecodeResult r = decodeJpeg(u8(bytes), size_t(bytes.size()), o);
        ASSERT_TRUE(r.ok());
        EXPECT_EQ(r.bitmap.width(), c.w) << c.scale;
        EXPECT_EQ(r.bitmap.height(), c.h) << c.scale;
        EXPECT_EQ(r.scale, c.scale == 3 ? 1 : c.scale);
    }
}

TEST(Codecs, JpegDecodesAtEighths)
{
    const Bitmap src = smoothBitmap(203, 101);
    const QByteArray bytes = encodeOrFail(src, "jpg");
    struct Case { int eighths, w, h, scale; };
    // Each side becomes the rounded-up value of side * eighths / 8; for example, 3/8 of 203 is
    // 76.1, giving 77. The reported scale is 2 for four eighths, 8 for one eighth and 1 for the
    // rest.
    for (const Case c : {Case{3, 77, 38, 1}, Case{5, 127, 64, 1}, Case{7, 178, 89, 1}, Case{4, 102, 51, 2},
                         Case{1, 26, 13, 8}, Case{8, 203, 101, 1}}) {
        DecodeOptions o;
        o.jpegEighths = c.eighths;
        o.jpegScale = 4;  // the eighths win
        const DecodeResult r = decodeJpeg(u8(bytes), size_t(bytes.size()), o);
        ASSERT_TRUE(r.clean()) << c.eighths;
        EXPECT_EQ(r.bitmap.size(), QSize(c.w, c.h)) << c.eighths;
        EXPECT_EQ(r.eighths, c.eighths);
        EXPECT_EQ(r.scale, c.scale) << c.eighths;
        // Still the same picture, only smaller (an eighth is little more than block averages).
        const Bitmap expected = resampled(src, c.w, c.h, ResampleFilter::Lanczos3);
        EXPECT_LT(meanAbsDiff(r.bitmap, expected), c.eighths == 1 ? 8.0 : 3.0) << c.eighths;
    }
}

TEST(Codecs, GreyJpegComesOutAsBgr)
{
    QImage grey(40, 30, QImage::Format_Grayscale8);
    grey.fill(200);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(grey.save(&buf, "JPEG", 95));
    const DecodeResult r = decodeBytes(u8(bytes), size_t(bytes.size()));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bitmap.format(), QImage::Format_BGR888);
    const uint32_t p = rgbAt(r.bitmap, 20, 15);
    // JPEG loss may move the grey level by up to 2, but all three channels must be equal.
    EXPECT_NEAR(int(p & 255), 200, 2);
    EXPECT_EQ(p & 255, (p >> 8) & 255);
    EXPECT_EQ(p & 255, (p >> 16) & 255);
}

TEST(Codecs, CmykJpegIsConverted)
{
    // Pure cyan at full strength with no black: red gone, green and blue full.
    const QByteArray bytes = cmykJpeg(16, 16, 255, 0, 0, 0);
    const DecodeResult r = decodeBytes(u8(bytes), size_t(bytes.size()));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    const uint32_t p = rgbAt(r.bitmap, 8, 8);
    // Cyan must leave red near 0 and green and blue near 255; the thresholds allow for JPEG loss.
    EXPECT_LT(int((p >> 16) & 255), 10);
    EXPECT_GT(int((p >> 8) & 255), 245);
    EXPECT_GT(int(p & 255), 245);
}

TEST(Codecs, JpegMarkersAreKeptAndWrittenBack)
{
    EncodeOptions o;
    o.keepMarkers = true;
    const QByteArray exif = QByteArray("Exif\0\0MM\0*\0\0\0\x08\0\0", 16);
    // 0xE1 is the APP1 marker and 0xFE the comment marker; both payloads are passed as raw bytes.
    o.markers = {{0xE1, exif}, {0xFE, QByteArray("a comment")}};
    const QByteArray bytes = encodeOrFail(smoothBitmap(32, 32), "jpg", o);
    const DecodeResult r = decodeJpeg(u8(bytes), size_t(bytes.size()));
    ASSERT_TRUE(r.ok());
    // The kept ones in order; our JFIF header is not kept, since every encode writes its own.
    ASSERT_EQ(r.markers.size(), 2u);
    EXPECT_EQ(r.markers[0].code, 0xE1);
    EXPECT_EQ(r.markers[0].data, exif);
    EXPECT_EQ(r.markers[1].code, 0xFE);
    EXPECT_EQ(r.markers[1].data, QByteArray("a comment"));

    // Re-encoding with the decoded markers must not double the JFIF header.
    EncodeOptions again;
    again.keepMarkers = true;
    again.markers = r.markers;
    const QByteArray bytes2 = encodeOrFail(r.bitmap, "jpg", again);
    const DecodeResult r2 = decodeJpeg(u8(bytes2), size_t(bytes2.size()));
    ASSERT_TRUE(r2.ok());
    EXPECT_EQ(r2.markers.size(), 2u);
    // A single JFIF string in the output shows that the decoded marker list did not bring a second
    // one back.
    EXPECT_EQ(bytes2.count(QByteArray("JFIF")), 1);

    // Without keepMarkers only the JFIF header is written.
    EncodeOptions none = again;
    none.keepMarkers = false;
    const QByteArray bytes3 = encodeOrFail(r.bitmap, "jpg", none);
    // markers is still filled here, yet nothing is kept, and the output holds only the encoder's
    // own JFIF header.
    EXPECT_TRUE(decodeJpeg(u8(bytes3), size_t(bytes3.size())).markers.empty());
    EXPECT_EQ(bytes3.count(QByteArray("JFIF")), 1);
}

TEST(Codecs, JpegProgressRunsToTheEndAndAbortStops)
{
    const QByteArray bytes = encodeOrFail(smoothBitmap(640, 480), "jpg");
    std::vector<int> seen;
    DecodeOptions o;
    // Returning true lets decoding continue, and each percentage reported is recorded.
    o.progress = [&](int p) { seen.push_back(p); return true; };
    ASSERT_TRUE(decodeJpeg(u8(bytes), size_t(bytes.size()), o).ok());
    ASSERT_GE(seen.size(), 3u);
    EXPECT_EQ(seen.front(), 0);
    EXPECT_EQ(seen.back(), 100);
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));

    DecodeOptions stop;
    // The callback refuses once progress reaches 30, which must give Aborted with no partial
    // bitmap.
    stop.progress = [](int p) { return p < 30; };
    const DecodeResult r = decodeJpeg(u8(bytes), size_t(bytes.size()), stop);
    EXPECT_EQ(r.error, ImageError::Aborted);
    EXPECT_TRUE(r.bitmap.isNull());
}

TEST(Codecs, TruncatedJpegGivesItsRowsAndReportsDamage)
{
    const QByteArray bytes = encodeOrFail(smoothBitmap(256, 256), "jpg");
    const QByteArray half = bytes.left(bytes.size() / 2);
    const DecodeResult r = decodeBytes(u8(half), size_t(half.size()));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.damaged);
    EXPECT_FALSE(r.message.isEmpty());
    // The damaged result keeps the full frame size rather than only the rows that arrived.
    EXPECT_EQ(r.bitmap.size(), QSize(256, 256));
    // The top rows are still the picture.
    const DecodeResult full = decodeBytes(u8(bytes), size_t(bytes.size()));
    // Only the top 32 of 256 rows are compared against a full decode.
    EXPECT_LT(meanAbsDiff(r.bitmap.copy(0, 0, 256, 32), full.bitmap.copy(0, 0, 256, 32)), 1.0);
}

TEST(Codecs, DamagedInputsEndWithAnErrorNeverACrash)
{
    const Bitmap src = patternBitmap(50, 40);
    for (const char* ext : {"jpg", "png", "bmp", "tif"}) {
        const QByteArray good = encodeOrFail(src, QString::fromLatin1(ext));
        // Cut at many places and flip bytes: every outcome is a value, and a success has a bitmap.
        for (int cut : {4, 10, 20, 60, 200, int(good.size()) - 1}) {
            const QByteArray part = good.left(cut);
            const DecodeResult r = decodeBytes(u8(part), size_t(part.size()));
            // Either outcome is allowed; only a success without a bitmap, or an error with one,
            // fails.
            if (r.error == ImageError::None) {
                EXPECT_FALSE(r.bitmap.isNull()) << ext << " cut " << cut;
            } else {
                EXPECT_TRUE(r.bitmap.isNull()) << ext << " cut " << cut;
            }
        }
        QByteArray flipped = good;
        // Every seventh byte from offset 8 is XORed with 0x5A, and here only a success without a
        // bitmap counts as a failure.
        for (int i = 8; i < flipped.size(); i += 7)
            flipped[i] = char(flipped[i] ^ 0x5A);
        const DecodeResult r = decodeBytes(u8(flipped), size_t(flipped.size()));
        EXPECT_TRUE(r.error != ImageError::None || !r.bitmap.isNull()) << ext;
    }
    static const char kGarbage[] = "\xFF\xD8\xFF\xC0\x00\x11\x08\xFF\xFF\xFF\xFF\x03garbage";
    const QByteArray garbage(kGarbage, sizeof kGarbage - 1);
    // A short hand-made buffer must be refused with an error.
    EXPECT_NE(decodeBytes(u8(garbage), size_t(garbage.size())).error, ImageError::None);
    // A null pointer with zero length is accepted and reported as UnknownFormat.
    EXPECT_EQ(decodeBytes(nullptr, 0).error, ImageError::UnknownFormat);
}

TEST(Codecs, JpegHeaderAskingForTooManyPixelsIsRefused)
{
    // A valid small JPEG whose frame header is patched to 65000 x 65000.
    QByteArray bytes = encodeOrFail(smoothBitmap(16, 16), "jpg");
    // The assertion keeps the patch below from running when the frame marker is not found.
    const int sof = bytes.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    bytes[sof + 5] = char(0xFD);
    bytes[sof + 6] = char(0xE8);
    bytes[sof + 7] = char(0xFD);
    bytes[sof + 8] = char(0xE8);
    const DecodeResult r = decodeBytes(u8(bytes), size_t(bytes.size()));
    // The patched header must be refused with TooLarge rather than any other error.
    EXPECT_EQ(r.error, ImageError::TooLarge);
}

TEST(Codecs, PngWithAlphaLiesOverWhite)
{
    QImage img(4, 4, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    img.setPixel(1, 1, qRgba(255, 0, 0, 255));
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    ASSERT_TRUE(img.save(&buf, "PNG"));
    const DecodeResult r = decodePng(u8(bytes), size_t(bytes.size()));
    ASSERT_TRUE(r.ok());
    // Transparent pixels are composited over white, and the opaque red pixel keeps its colour.
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0xFFFFFFu);
    EXPECT_EQ(rgbAt(r.bitmap, 1, 1), 0xFF0000u);
}

TEST(Codecs, QtReadFormatsDecode)
{
    const Bitmap src = patternBitmap(9, 7);
    for (const char* fmt : {"PPM", "ICO", "PGM"}) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImage(src).save(&buf, fmt)) << fmt;
        const DecodeResult r = decodeBytes(u8(bytes), size_t(bytes.size()));
        ASSERT_TRUE(r.ok()) << fmt << " " << errorText(r.error).toStdString();
        EXPECT_EQ(r.bitmap.size(), src.size()) << fmt;
        // PGM stores grey only, so for it the colour pattern is compared by size alone.
        if (QByteArray(fmt) != "PGM") {
            EXPECT_EQ(meanAbsDiff(r.bitmap, src), 0.0) << fmt;
        }
    }
    // The smallest GIF: 1 x 1, one white pixel.
    const QByteArray gif = QByteArray::fromHex(
        "47494638396101000100800000ffffff00000021f90401000000002c00000000010001000002024401003b");
    const DecodeResult g = decodeBytes(u8(gif), size_t(gif.size()));
    ASSERT_TRUE(g.ok());
    // The format is detected from the bytes and reported as Gif.
    EXPECT_EQ(g.format, ImageFormat::Gif);
    EXPECT_EQ(rgbAt(g.bitmap, 0, 0), 0xFFFFFFu);
}

TEST(Codecs, TruncatedQtReadFormatsEndWithAValue)
{
    const Bitmap src = patternBitmap(20, 20);
    for (const char* fmt : {"PPM", "ICO", "PBM"}) {
        QByteArray bytes;
        QBuffer buf(&bytes);
        buf.open(QIODevice::WriteOnly);
        ASSERT_TRUE(QImage(src).save(&buf, fmt));
        for (int cut : {3, 10, 30, int(bytes.size()) / 2, int(bytes.size()) - 1}) {
            const QByteArray part = bytes.left(cut);
            const DecodeResult r = decodeBytes(u8(part), size_t(part.size()));
            // The equality holds both ways: success exactly when there is a bitmap.
            EXPECT_EQ(r.error == ImageError::None, !r.bitmap.isNull()) << fmt << " cut " << cut;
        }
    }
    const QByteArray gif = QByteArray::fromHex("4749463839610a000a00800000ffffff000000");
    // This buffer is decoded twice to check the same pairing of error and bitmap.
    EXPECT_EQ(decodeBytes(u8(gif), size_t(gif.size())).error == ImageError::None,
              !decodeBytes(u8(gif), size_t(gif.size())).bitmap.isNull());
}

TEST(Codecs, TgaIsReadByItsExtension)
{
    // Uncompressed 24-bit TGA, 2 x 1, bottom-up: blue then red.
    std::vector<uint8_t> v = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(v, 2);
    put16(v, 1);
    v.push_back(24);
    v.push_back(0);
    for (uint8_t b : {255, 0, 0, 0, 0, 255})
        v.push_back(b);
    const QByteArray bytes = toBytes(v);
    // Without an extension hint these bytes are UnknownFormat; ".TGA" and "tga" show that the hint
    // ignores case and the leading dot.
    EXPECT_EQ(decodeBytes(u8(bytes), size_t(bytes.size())).error, ImageError::UnknownFormat);
    const DecodeResult r = decodeBytes(u8(bytes), size_t(bytes.size()), {}, QStringLiteral(".TGA"));
    ASSERT_TRUE(r.ok()) << errorText(r.error).toStdString() << " " << r.message.toStdString();
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0x0000FFu);
    EXPECT_EQ(rgbAt(r.bitmap, 1, 0), 0xFF0000u);

    // Run-length encoded, top-down, 32 bits with half alpha over white: a run of 2.
    std::vector<uint8_t> rle = {0, 0, 10, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    put16(rle, 2);
    put16(rle, 1);
    rle.push_back(32);
    rle.push_back(0x28);
    for (uint8_t b : {0x81, 0, 0, 0, 128})
        rle.push_back(b);
    const QByteArray rleBytes = toBytes(rle);
    const DecodeResult r2 = decodeBytes(u8(rleBytes), size_t(rleBytes.size()), {}, QStringLiteral("tga"));
    ASSERT_TRUE(r2.ok());
    EXPECT_FALSE(r2.damaged);
    // A black pixel at alpha 128 over white gives 255 * (255 - 128) / 255 = 127, that is 0x7F in
    // each channel.
    EXPECT_EQ(rgbAt(r2.bitmap, 1, 0), 0x7F7F7Fu);
    // Cut short: damage, not a crash.
    const QByteArray cut = rleBytes.left(19);
    const DecodeResult r3 = decodeBytes(u8(cut), size_t(cut.size()), {}, QStringLiteral("tga"));
    EXPECT_TRUE(r3.damaged);
}

TEST(Codecs, EmbeddedThumbnailBytesDecode)
{
    const QByteArray thumb = encodeOrFail(smoothBitmap(160, 120), "jpg");
    const DecodeResult r = decodeEmbeddedThumbnail(thumb);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.bitmap.size(), QSize(160, 120));
    // Four bytes with no image after them must fail.
    EXPECT_FALSE(decodeEmbeddedThumbnail(QByteArray("\xFF\xD8\xFF\xE0", 4)).ok());
}

TEST(Codecs, UnknownExtensionHasNoWriter)
{
    QByteArray out;
    // gif is decoded elsewhere in these tests but has no writer; an empty Bitmap is refused with
    // InvalidBitmap even for a writable extension.
    EXPECT_EQ(encodeBytes(patternBitmap(2, 2), "gif", {}, out), ImageError::UnknownExtension);
    EXPECT_EQ(encodeBytes(Bitmap(), "jpg", {}, out), ImageError::InvalidBitmap);
    // Extensions match regardless of case and a leading dot.
    EXPECT_TRUE(canWriteExtension(".JPG"));
    EXPECT_TRUE(canWriteExtension("tif"));
    EXPECT_FALSE(canWriteExtension("pcx"));
}

TEST(Codecs, CorpusJpegsDecodeAtAllScales)
{
    KX_REQUIRE_CORPUS();
    int decoded = 0;
    for (const std::string& path : kx::test::corpusJpegs()) {
        // Each file is decoded at full size and at one eighth.
        for (int scale : {1, 8}) {
            DecodeOptions o;
            o.jpegScale = scale;
            const DecodeResult r = decodeFile(QString::fromStdString(path), o);
            // A corpus file may fail to decode, but only with a null bitmap.
            if (r.ok()) {
                ++decoded;
                EXPECT_EQ(r.bitmap.format(), QImage::Format_BGR888);
            } else {
                EXPECT_TRUE(r.bitmap.isNull());
            }
        }
    }
    // More than 20 successful decodes are required, counting both scales.
    EXPECT_GT(decoded, 20);
}
