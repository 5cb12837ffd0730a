#include "support/TestImages.h"

#include "imaging/Resample.h"

#include <cmath>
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
