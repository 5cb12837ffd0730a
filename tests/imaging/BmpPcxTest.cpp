#include "support/TestImages.h"

#include "imaging/BmpCodec.h"
#include "imaging/ImageProbe.h"
#include "imaging/PcxCodec.h"

#include <gtest/gtest.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// A BMP with a 40-byte header; `pixels` are the rows as stored (already padded).
QByteArray bmpFile(int w, int h, int bits, uint32_t compression, const std::vector<uint32_t>& palette,
                   const std::vector<uint8_t>& pixels, const std::vector<uint32_t>& masks = {})
{
    const uint32_t extra = uint32_t(masks.size() * 4 + palette.size() * 4);
    std::vector<uint8_t> v = {'B', 'M'};
    put32(v, 54 + extra + uint32_t(pixels.size()));
    put32(v, 0);
    put32(v, 54 + extra);
    put32(v, 40);
    put32(v, uint32_t(w));
    put32(v, uint32_t(h));
    put16(v, 1);
    put16(v, uint32_t(bits));
    put32(v, compression);
    put32(v, uint32_t(pixels.size()));
    put32(v, 2835);
    put32(v, 2835);
    put32(v, uint32_t(palette.size()));
    put32(v, 0);
    for (uint32_t m : masks)
        put32(v, m);
    for (uint32_t c : palette)
        put32(v, c);
    v.insert(v.end(), pixels.begin(), pixels.end());
    return toBytes(v);
}

DecodeResult decode(const QByteArray& b)
{
    return decodeBmp(u8(b), size_t(b.size()));
}

} // namespace

TEST(Bmp, PaletteDepths)
{
    const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // 3 x 2, bottom-up. Bottom row first.
    struct Case { int bits; std::vector<uint8_t> pixels; };
    const std::vector<Case> cases = {
        // 1 bit: bottom row 1,0,1 ; top row 0,1,0
        {1, {0xA0, 0, 0, 0, 0x40, 0, 0, 0}},
        // 4 bits: bottom 1,2,3 ; top 3,2,1
        {4, {0x12, 0x30, 0, 0, 0x32, 0x10, 0, 0}},
        // 8 bits: bottom 1,2,3 ; top 3,2,1
        {8, {1, 2, 3, 0, 3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        const DecodeResult r = decode(bmpFile(3, 2, c.bits, 0, pal, c.pixels));
        ASSERT_TRUE(r.ok()) << c.bits << ": " << r.message.toStdString();
        EXPECT_FALSE(r.damaged);
        EXPECT_EQ(r.xDpi, 72);
        if (c.bits == 1) {
            EXPECT_EQ(rgbAt(r.bitmap, 0, 1), 0xFF0000u);
            EXPECT_EQ(rgbAt(r.bitmap, 1, 1), 0x000000u);
            EXPECT_EQ(rgbAt(r.bitmap, 1, 0), 0xFF0000u);
        } else {
            EXPECT_EQ(rgbAt(r.bitmap, 0, 1), 0xFF0000u) << c.bits;
            EXPECT_EQ(rgbAt(r.bitmap, 2, 1), 0x0000FFu) << c.bits;
            EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0x0000FFu) << c.bits;
            EXPECT_EQ(rgbAt(r.bitmap, 1, 0), 0x00FF00u) << c.bits;
        }
    }
}

TEST(Bmp, HighColourDepthsAndMasks)
{
    // 16 bit 5-5-5: one red pixel (0x7C00), row padded to 4 bytes.
    DecodeResult r = decode(bmpFile(1, 1, 16, 0, {}, {0x00, 0x7C, 0, 0}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0xFF0000u);
    // 16 bit 5-6-5 bit fields: pure green 0x07E0.
    r = decode(bmpFile(1, 1, 16, 3, {}, {0xE0, 0x07, 0, 0}, {0xF800, 0x07E0, 0x001F}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0x00FF00u);
    // 32 bit BGRX.
    r = decode(bmpFile(2, 1, 32, 0, {}, {1, 2, 3, 0, 4, 5, 6, 0}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(rgbAt(r.bitmap, 1, 0), 0x060504u);
    // 24 bit top-down (negative height).
    QByteArray top = bmpFile(1, 2, 24, 0, {}, {10, 20, 30, 0, 40, 50, 60, 0});
    top[22] = char(0xFE);
    top[23] = top[24] = top[25] = char(0xFF);
    r = decode(top);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0x1E140Au);
    EXPECT_EQ(rgbAt(r.bitmap, 0, 1), 0x3C3228u);
}

TEST(Bmp, RunLengthEncoded)
{
    const std::vector<uint32_t> pal = {0x000000, 0xFF0000, 0x00FF00, 0x0000FF};
    // RLE8, 4 x 2: bottom row: 3 x index1, then absolute run {2}; end of line; top row 4 x index3; end.
    const std::vector<uint8_t> rle8 = {3, 1, 0, 3, 2, 2, 2, 0, 0, 0, 4, 3, 0, 1};
    DecodeResult r = decode(bmpFile(4, 2, 8, 1, pal, rle8));
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(rgbAt(r.bitmap, 0, 1), 0xFF0000u);
    EXPECT_EQ(rgbAt(r.bitmap, 2, 1), 0xFF0000u);
    EXPECT_EQ(rgbAt(r.bitmap, 3, 1), 0x00FF00u);
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0x0000FFu);
    EXPECT_FALSE(r.damaged);
    // RLE4, 4 x 1: run of 4 alternating 1 and 2.
    r = decode(bmpFile(4, 1, 4, 2, pal, {4, 0x12, 0, 1}));
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0xFF0000u);
    EXPECT_EQ(rgbAt(r.bitmap, 1, 0), 0x00FF00u);
    EXPECT_EQ(rgbAt(r.bitmap, 2, 0), 0xFF0000u);
    // A run that stops in the middle is damage, not a crash.
    r = decode(bmpFile(4, 2, 8, 1, pal, {3, 1, 0}));
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.damaged);
}

TEST(Bmp, ShortAndBrokenFiles)
{
    const QByteArray good = bmpFile(2, 3, 24, 0, {}, std::vector<uint8_t>(24, 7));
    // The last row without its padding is whole; a missing row is a truncated file.
    DecodeResult r = decode(good.left(good.size() - 2));
    ASSERT_TRUE(r.clean()) << r.problem().toStdString();
    EXPECT_EQ(decode(good.left(good.size() - 3)).error, ImageError::Truncated);
    EXPECT_EQ(decode(good.left(good.size() - 8)).error, ImageError::Truncated);
    // Header only.
    EXPECT_EQ(decode(good.left(54)).error, ImageError::Truncated);
    EXPECT_FALSE(decode(good.left(20)).ok());
    // Unsupported compression (JPEG inside BMP).
    EXPECT_EQ(decode(bmpFile(2, 3, 24, 4, {}, std::vector<uint8_t>(24, 7))).error, ImageError::Unsupported);
    // Huge header size.
    QByteArray bad = good;
    bad[14] = char(0xFF);
    bad[15] = char(0xFF);
    EXPECT_EQ(decode(bad).error, ImageError::Corrupt);
}

TEST(Pcx, TrueColourAndPalette)
{
    auto header = [](int w, int h, int bits, int planes, int bpl) {
        std::vector<uint8_t> v(128, 0);
        v[0] = 0x0A;
        v[1] = 5;
        v[2] = 1;
        v[3] = uint8_t(bits);
        v[8] = uint8_t(w - 1);
        v[10] = uint8_t(h - 1);
        v[12] = 96;
        v[14] = 96;
        v[65] = uint8_t(planes);
        v[66] = uint8_t(bpl);
        return v;
    };
    // 24-bit, 2 x 1: planes R, G, B each 2 bytes; run of 2 x 0xFF in red.
    std::vector<uint8_t> v = header(2, 1, 8, 3, 2);
    for (uint8_t b : {0xC2, 0xFF, 0x00, 0x10, 0x20, 0x30})
        v.push_back(b);
    DecodeResult r = decodePcx(v.data(), v.size());
    ASSERT_TRUE(r.ok()) << r.message.toStdString();
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0xFF0020u);
    EXPECT_EQ(rgbAt(r.bitmap, 1, 0), 0xFF1030u);
    EXPECT_EQ(probeBytes(v.data(), v.size()).bitsPerPixel, 24);

    // 8-bit with a palette at the end.
    v = header(2, 1, 8, 1, 2);
    v.push_back(1);
    v.push_back(2);
    v.push_back(0x0C);
    for (int i = 0; i < 256; ++i) {
        v.push_back(uint8_t(i));
        v.push_back(uint8_t(255 - i));
        v.push_back(7);
    }
    r = decodePcx(v.data(), v.size());
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(rgbAt(r.bitmap, 0, 0), 0x01FE07u);
    EXPECT_EQ(rgbAt(r.bitmap, 1, 0), 0x02FD07u);

    // Data too short for even the tightest runs is truncated; runs that could have filled the
    // picture but do not are damage; a bad layout is unsupported.
    v = header(4, 4, 8, 3, 4);
    v.push_back(0x11);
    EXPECT_EQ(decodePcx(v.data(), v.size()).error, ImageError::Truncated);
    v.push_back(0x12);
    r = decodePcx(v.data(), v.size());
    ASSERT_TRUE(r.ok());
    EXPECT_TRUE(r.damaged);
    EXPECT_FALSE(r.clean());
    v = header(4, 4, 2, 2, 4);
    EXPECT_EQ(decodePcx(v.data(), v.size()).error, ImageError::Unsupported);
}
