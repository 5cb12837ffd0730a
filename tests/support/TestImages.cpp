/*
 * Builds predictable test bitmaps: a pattern where every pixel differs, smooth gradients, and a
 * single colour. It also compares two bitmaps, reads one pixel back, and writes little-endian
 * integers for hand-built files. Each bitmap comes from makeBitmap and is filled row by row
 * through scanLine, three bytes per pixel, in the order blue, green, red. rgbAt and meanAbsDiff
 * read that same layout back.
 */
#include "support/TestImages.h"

#include <cmath>
#include <cstdlib>

namespace kx::imaging::test {

Bitmap patternBitmap(int width, int height)
{
    Bitmap b = makeBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = b.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // The uint8_t cast wraps modulo 256: x 40, y 0 gives 280, stored as 24.
            p[0] = uint8_t(x * 7 + y);
            p[1] = uint8_t(y * 11 + x);
            p[2] = uint8_t((x * y) & 255);
        }
    }
    return b;
}

Bitmap smoothBitmap(int width, int height)
{
    Bitmap b = makeBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = b.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            // max(1, width - 1) keeps a one-pixel-wide bitmap from dividing by zero, and the last
            // column reaches exactly 255.
            p[0] = uint8_t(x * 255 / std::max(1, width - 1));
            p[1] = uint8_t(y * 255 / std::max(1, height - 1));
            // The sine stays within ±100, so blue runs from 28 to 228 and never wraps.
            p[2] = uint8_t(128 + 100 * std::sin((x + y) * 0.05));
        }
    }
    return b;
}

Bitmap solidBitmap(int width, int height, uint8_t b, uint8_t g, uint8_t r)
{
    Bitmap bmp = makeBitmap(width, height);
    for (int y = 0; y < height; ++y) {
        uint8_t* p = bmp.scanLine(y);
        for (int x = 0; x < width; ++x, p += 3) {
            p[0] = b;
            p[1] = g;
            p[2] = r;
        }
    }
    return bmp;
}

double meanAbsDiff(const Bitmap& a, const Bitmap& b)
{
    if (a.size() != b.size())
        return -1;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y) {
        const uint8_t* p = a.constScanLine(y);
        const uint8_t* q = b.constScanLine(y);
        for (int i = 0; i < a.width() * 3; ++i)
            sum += std::abs(int(p[i]) - int(q[i]));
    }
    return sum / (double(a.width()) * a.height() * 3);
}

uint32_t rgbAt(const Bitmap& bmp, int x, int y)
{
    const uint8_t* p = bmp.constScanLine(y) + x * 3;
    // Bytes are stored blue, green, red, so p[2] becomes the top byte of 0xRRGGBB.
    return (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
}

void put16(std::vector<uint8_t>& v, uint32_t x)
{
    v.push_back(uint8_t(x));
    v.push_back(uint8_t(x >> 8));
}

void put32(std::vector<uint8_t>& v, uint32_t x)
{
    // Low half first: 0x12345678 is appended as 78 56 34 12.
    put16(v, x & 0xFFFF);
    put16(v, x >> 16);
}

QByteArray toBytes(const std::vector<uint8_t>& v)
{
    return QByteArray(reinterpret_cast<const char*>(v.data()), qsizetype(v.size()));
}

} // namespace kx::imaging::test
