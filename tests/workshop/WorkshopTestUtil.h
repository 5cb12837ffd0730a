/*
 * Builds and reads 24-bit test images in Format_BGR888, so each row stores blue, green, red while
 * Px holds red, green, blue. makeImage fills pixels through a callback in row-major order, and
 * solid, onePixel and noise build on it. at and samePixels read through scan lines, so row padding
 * never enters a comparison. roundEven gives a half-to-even rounding for expected values.
 */
#pragma once
#include <QImage>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>

namespace kx::workshop::test {

struct Px {
    int r, g, b;
    bool operator==(const Px& o) const { return r == o.r && g == o.g && b == o.b; }
};

inline QImage makeImage(int w, int h, const std::function<Px(int x, int y)>& f)
{
    QImage img(w, h, QImage::Format_BGR888);
    for (int y = 0; y < h; ++y) {
        uint8_t* p = img.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const Px v = f(x, y);
            p[3 * x] = static_cast<uint8_t>(v.b);
            p[3 * x + 1] = static_cast<uint8_t>(v.g);
            p[3 * x + 2] = static_cast<uint8_t>(v.r);
        }
    }
    return img;
}

inline QImage solid(int w, int h, Px v)
{
    return makeImage(w, h, [v](int, int) { return v; });
}

inline QImage onePixel(Px v) { return solid(1, 1, v); }

inline Px at(const QImage& img, int x, int y)
{
    const uint8_t* p = img.constScanLine(y) + 3 * x;
    return {p[2], p[1], p[0]};
}

// Odd width, so rows carry padding; every byte value appears.
inline QImage noise(int w, int h, unsigned seed = 7)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> d(0, 255);
    // The values are drawn row by row, and inside the braced list red, green, blue in that order,
    // so a given seed always yields the same image.
    return makeImage(w, h, [&](int, int) { return Px{d(rng), d(rng), d(rng)}; });
}

inline bool samePixels(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return false;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (!(at(a, x, y) == at(b, x, y)))
                return false;
    return true;
}

// Round half to even, written out independently of the engine's helper.
inline int roundEven(double x)
{
    const double f = std::floor(x);
    const double d = x - f;
    if (d > 0.5)
        return static_cast<int>(f) + 1;
    if (d < 0.5)
        return static_cast<int>(f);
    // An exact half goes to the even neighbour: 2.5 gives 2, 3.5 gives 4, and -0.5 gives 0 because
    // floor -1 is odd.
    return static_cast<int>(f) % 2 == 0 ? static_cast<int>(f) : static_cast<int>(f) + 1;
}

} // namespace kx::workshop::test
