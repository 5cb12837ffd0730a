/*
 * Turns a three-byte-per-pixel bitmap into black and white. greyLevel weights blue, green and red
 * into one level. otsuThreshold builds a 256-bin histogram of those levels and picks the split
 * with the largest between-class variance. convertToBlackWhite uses the given threshold, or Otsu's
 * when it is negative, and writes 0 or 255 into all three bytes of each pixel.
 */
#include "imaging/Threshold.h"

#include <array>
#include <cstdint>

namespace kx::imaging {

int greyLevel(int blue, int green, int red)
{
    // The weights sum to 1000, so the result stays in 0..255, and +500 rounds to the nearest
    // level. Pure red 255 gives 76745 / 1000 = 76.
    return (red * 299 + green * 587 + blue * 114 + 500) / 1000;
}

int otsuThreshold(const Bitmap& bitmap)
{
    if (!isBitmap(bitmap))
        return 128;
    std::array<uint64_t, 256> hist{};
    for (int y = 0; y < bitmap.height(); ++y) {
        const uint8_t* p = bitmap.constScanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3)
            ++hist[size_t(greyLevel(p[0], p[1], p[2]))];
    }
    const double total = double(bitmap.width()) * bitmap.height();
    double sumAll = 0;
    for (int i = 0; i < 256; ++i)
        sumAll += double(i) * double(hist[size_t(i)]);
    double sumBelow = 0, weightBelow = 0, best = -1;
    int threshold = 128;
    // Threshold t: levels below t are dark, t and above light.
    for (int t = 1; t < 256; ++t) {
        // Moves level t-1 into the dark class, so each candidate costs constant time instead of a
        // pass over the histogram.
        weightBelow += double(hist[size_t(t - 1)]);
        sumBelow += double(t - 1) * double(hist[size_t(t - 1)]);
        const double weightAbove = total - weightBelow;
        // Splits with an empty class are skipped. If every pixel has the same level, none
        // qualifies and 128 is returned.
        if (weightBelow == 0 || weightAbove == 0)
            continue;
        const double meanBelow = sumBelow / weightBelow;
        const double meanAbove = (sumAll - sumBelow) / weightAbove;
        // Proportional to the between-class variance; the constant 1 / total² would not change
        // which t wins. The strict > keeps the lowest t on ties.
        const double between = weightBelow * weightAbove * (meanBelow - meanAbove) * (meanBelow - meanAbove);
        if (between > best) {
            best = between;
            threshold = t;
        }
    }
    return threshold;
}

bool convertToBlackWhite(Bitmap& bitmap, int threshold)
{
    if (!isBitmap(bitmap))
        return false;
    if (threshold < 0)
        threshold = otsuThreshold(bitmap);
    for (int y = 0; y < bitmap.height(); ++y) {
        uint8_t* p = bitmap.scanLine(y);
        for (int x = 0; x < bitmap.width(); ++x, p += 3) {
            // A level equal to the threshold becomes white.
            const uint8_t v = greyLevel(p[0], p[1], p[2]) >= threshold ? 255 : 0;
            p[0] = p[1] = p[2] = v;
        }
    }
    return true;
}

} // namespace kx::imaging
