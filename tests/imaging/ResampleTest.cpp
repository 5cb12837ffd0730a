#include "support/TestImages.h"

#include "imaging/Resample.h"

#include <algorithm>
#include <cmath>
#include <vector>
#include <gtest/gtest.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

TEST(Lanczos3, KernelShape)
{
    EXPECT_DOUBLE_EQ(lanczos3(0), 1.0);
    EXPECT_NEAR(lanczos3(1), 0.0, 1e-12);
    EXPECT_NEAR(lanczos3(2), 0.0, 1e-12);
    EXPECT_EQ(lanczos3(3), 0.0);
    EXPECT_EQ(lanczos3(-4), 0.0);
    EXPECT_LT(lanczos3(1.5), 0.0); // the negative lobe
    EXPECT_DOUBLE_EQ(lanczos3(0.7), lanczos3(-0.7));
}

TEST(Lanczos3, ConstantStaysConstant)
{
    const Bitmap src = solidBitmap(97, 61, 10, 128, 250);
    struct Size { int w, h; };
    for (const Size s : {Size{20, 13}, Size{300, 200}, Size{97, 30}, Size{1, 1}, Size{50, 61}}) {
        const Bitmap out = resampled(src, s.w, s.h, ResampleFilter::Lanczos3);
        ASSERT_EQ(out.size(), QSize(s.w, s.h));
        EXPECT_EQ(meanAbsDiff(out, solidBitmap(s.w, s.h, 10, 128, 250)), 0.0) << s.w << "x" << s.h;
    }
}

TEST(Lanczos3, RampStaysARamp)
{
    // Blue rises by 1 per pixel over 256 columns; shrinking by 4 keeps a ramp of slope 4
    // away from the edges, and the result is monotone.
    Bitmap src = makeBitmap(256, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 256; ++x) {
            uint8_t* p = src.scanLine(y) + x * 3;
            p[0] = uint8_t(x);
            p[1] = 100;
            p[2] = uint8_t(255 - x);
        }
    const Bitmap out = resampled(src, 64, 2, ResampleFilter::Lanczos3, 1);
    for (int x = 4; x < 60; ++x) {
        const double expected = (x + 0.5) * 4 - 0.5;
        EXPECT_NEAR(out.constScanLine(1)[x * 3], expected, 1.0) << x;
        EXPECT_EQ(out.constScanLine(1)[x * 3 + 1], 100);
    }
    for (int x = 1; x < 64; ++x)
        EXPECT_GE(out.constScanLine(0)[x * 3], out.constScanLine(0)[(x - 1) * 3]);
    // Threads give the same pixels as one thread.
    EXPECT_EQ(meanAbsDiff(resampled(src, 64, 2, ResampleFilter::Lanczos3, 4), out), 0.0);
}

// The separable filter worked out in floating point: each side's taps fold onto the edge pixels.
std::vector<std::vector<std::pair<int, double>>> referenceTaps(int inN, int outN)
{
    const double ratio = double(inN) / outN, scale = std::max(ratio, 1.0), support = 3 * scale;
    std::vector<std::vector<std::pair<int, double>>> taps(static_cast<size_t>(outN));
    for (int i = 0; i < outN; ++i) {
        const double centre = (i + 0.5) * ratio - 0.5;
        double sum = 0;
        std::vector<double> w(static_cast<size_t>(inN), 0.0);
        for (int j = int(std::floor(centre - support)) + 1; j <= int(std::ceil(centre + support)) - 1; ++j) {
            const double v = lanczos3((j - centre) / scale);
            w[static_cast<size_t>(std::clamp(j, 0, inN - 1))] += v;
            sum += v;
        }
        for (int j = 0; j < inN; ++j)
            if (w[static_cast<size_t>(j)] != 0)
                taps[static_cast<size_t>(i)].push_back({j, w[static_cast<size_t>(j)] / sum});
    }
    return taps;
}

TEST(Lanczos3, MatchesTheFilterWorkedOutInFloatingPoint)
{
    // Noise shows a channel or a tap taken from the wrong place; odd widths and enlargements put
    // taps at the right edge of the row, where the loads of the fast pass would overrun. The noise
    // stays around mid-grey so that no overshoot is clipped between the two passes.
    Bitmap src = makeBitmap(83, 29);
    uint32_t seed = 12345;
    for (int y = 0; y < src.height(); ++y)
        for (int x = 0; x < src.width() * 3; ++x) {
            seed = seed * 1103515245u + 12345u;
            src.scanLine(y)[x] = uint8_t(96 + (seed >> 26));
        }
    struct Size { int w, h; };
    for (const Size s : {Size{40, 29}, Size{31, 11}, Size{83, 7}, Size{120, 29}, Size{61, 40}, Size{9, 3}}) {
        const Bitmap out = resampled(src, s.w, s.h, ResampleFilter::Lanczos3, 1);
        ASSERT_EQ(out.size(), QSize(s.w, s.h));
        const auto tx = referenceTaps(src.width(), s.w), ty = referenceTaps(src.height(), s.h);
        int worst = 0;
        for (int y = 0; y < s.h; ++y)
            for (int x = 0; x < s.w; ++x)
                for (int c = 0; c < 3; ++c) {
                    double v = 0;
                    for (const auto& [sy, wy] : ty[static_cast<size_t>(y)])
                        for (const auto& [sx, wx] : tx[static_cast<size_t>(x)])
                            v += wy * wx * src.constScanLine(sy)[sx * 3 + c];
                    const int expected = std::clamp(int(std::lround(v)), 0, 255);
                    worst = std::max(worst, std::abs(int(out.constScanLine(y)[x * 3 + c]) - expected));
                }
        // The passes round to whole bytes in between and at the end.
        EXPECT_LE(worst, 2) << s.w << "x" << s.h;
    }
}

TEST(Lanczos3, EnlargingARampStaysSmooth)
{
    Bitmap src = makeBitmap(16, 4);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 16; ++x) {
            uint8_t* p = src.scanLine(y) + x * 3;
            p[0] = p[1] = p[2] = uint8_t(x * 16);
        }
    const Bitmap out = resampled(src, 64, 16, ResampleFilter::Lanczos3);
    for (int x = 12; x < 52; ++x) {
        const double srcX = (x + 0.5) / 4 - 0.5;
        EXPECT_NEAR(out.constScanLine(8)[x * 3], srcX * 16, 1.5) << x;
    }
}

TEST(ResampleNone, TakesNearestPixels)
{
    const Bitmap src = patternBitmap(4, 4);
    const Bitmap out = resampled(src, 2, 2, ResampleFilter::None);
    ASSERT_EQ(out.size(), QSize(2, 2));
    EXPECT_EQ(rgbAt(out, 0, 0), rgbAt(src, 1, 1));
    EXPECT_EQ(rgbAt(out, 1, 1), rgbAt(src, 3, 3));
    const Bitmap up = resampled(src, 8, 8, ResampleFilter::None);
    EXPECT_EQ(rgbAt(up, 7, 7), rgbAt(src, 3, 3));
    EXPECT_EQ(rgbAt(up, 0, 1), rgbAt(src, 0, 0));
}

TEST(Resample, RejectsBadSizes)
{
    const Bitmap src = patternBitmap(4, 4);
    EXPECT_TRUE(resampled(src, 0, 4, ResampleFilter::Lanczos3).isNull());
    EXPECT_TRUE(resampled(Bitmap(), 4, 4, ResampleFilter::None).isNull());
    EXPECT_EQ(meanAbsDiff(resampled(src, 4, 4, ResampleFilter::Lanczos3), src), 0.0);
}
