#pragma once
#include "imaging/Bitmap.h"

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace kx::imaging::test {

// A bitmap whose every pixel is different and predictable: blue = x * 7 + y, green = y * 11 + x,
// red = (x * y) & 255.
Bitmap patternBitmap(int width, int height);

// Smooth colours (JPEG-friendly): gradients in all three channels.
Bitmap smoothBitmap(int width, int height);

Bitmap solidBitmap(int width, int height, uint8_t b, uint8_t g, uint8_t r);

// Mean absolute difference per channel value; -1 when the sizes differ.
double meanAbsDiff(const Bitmap& a, const Bitmap& b);

// Pixel (x, y) as 0xRRGGBB.
uint32_t rgbAt(const Bitmap& bmp, int x, int y);

inline const uint8_t* u8(const QByteArray& a) { return reinterpret_cast<const uint8_t*>(a.constData()); }

// Little-endian writers for hand-built files.
void put16(std::vector<uint8_t>& v, uint32_t x);
void put32(std::vector<uint8_t>& v, uint32_t x);
QByteArray toBytes(const std::vector<uint8_t>& v);

} // namespace kx::imaging::test
