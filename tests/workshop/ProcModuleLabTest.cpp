// Colour tables, L*a*b* conversion, Gaussian blur and the unsharp mask.
#include "WorkshopTestUtil.h"

#include "workshop/Glowbench_LabPlanes.h"
#include "workshop/Glowbench_ProcModule.h"

#include <gtest/gtest.h>
#include <cmath>
#include <vector>

using namespace kx::workshop;
using namespace kx::workshop::test;

// Checks the lookup tables, which index linear values in units of 1/10000. cubeRoot(1000) is
// cbrt(0.1). encode uses its linear slope up to index 30, so 30 maps to 10, and from 31 on it
// follows the power curve.
TEST(ProcTables, CubeRootEncodingDecoding)
{
    TGlowbench_ProcModule m;
    ASSERT_TRUE(m.IsReady());
    EXPECT_FLOAT_EQ(m.cubeRoot(1000), static_cast<float>(std::cbrt(0.1)));
    EXPECT_FLOAT_EQ(m.cubeRoot(10000), 1.0f);
    EXPECT_EQ(m.encode(0), 0);
    EXPECT_EQ(m.encode(30), 10);   // round(30 * 0.32946)
    EXPECT_EQ(m.encode(31), roundEven(269.025 * std::pow(0.0031, 1 / 2.4) - 14.025));
    EXPECT_EQ(m.encode(10000), 255);
    // decode is the inverse slope on the linear part, so byte 10 gives 10/3294.6, about 0.003035.
    EXPECT_FLOAT_EQ(m.decode(10), static_cast<float>(10 / 3294.6));
    EXPECT_FLOAT_EQ(m.decode(255), 1.0f);
    // encoding undoes decoding for every byte
    for (int v = 0; v < 256; ++v)
        EXPECT_EQ(m.encode(roundEven(m.decode(v) * 10000.0)), v) << v;
}

// Each row of rgbToXyz applied to RGB white (1,1,1) must sum to the white point that later
// normalises X and Z. The product with xyzToRgb, accumulated in double, must give the identity
// within 1e-5.
TEST(ProcTables, MatrixMapsWhiteToTheWhitePointAndInvertsBack)
{
    TGlowbench_ProcModule m;
    const double white[3] = {0.9504492, 1.0, 1.0889167};
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(m.rgbToXyz(i, 0) + m.rgbToXyz(i, 1) + m.rgbToXyz(i, 2), white[i], 1e-6);
    EXPECT_NEAR(m.rgbToXyz(0, 0), 0.4124, 1e-3);   // the familiar sRGB red column
    EXPECT_NEAR(m.rgbToXyz(1, 0), 0.2126, 1e-3);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            double s = 0;
            for (int k = 0; k < 3; ++k)
                s += static_cast<double>(m.rgbToXyz(i, k)) * m.xyzToRgb(k, j);
            EXPECT_NEAR(s, i == j ? 1.0 : 0.0, 1e-5);
        }
}

// Invert3x3 returns false for a zero determinant (the second row is twice the first) and for a
// negative one, and leaves the output untouched, as the surviving 7 shows. The diagonal case
// inverts each entry: 2 to 0.5, 4 to 0.25 and 0.5 to 2.
TEST(ProcTables, InverseFailsOnNonPositiveDeterminant)
{
    const float singular[3][3] = {{1, 2, 3}, {2, 4, 6}, {0, 1, 1}};
    const float negative[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
    const float scaled[3][3] = {{2, 0, 0}, {0, 4, 0}, {0, 0, 0.5f}};
    float out[3][3] = {{7, 7, 7}, {7, 7, 7}, {7, 7, 7}};
    EXPECT_FALSE(TGlowbench_ProcModule::Invert3x3(singular, out));
    EXPECT_FALSE(TGlowbench_ProcModule::Invert3x3(negative, out));
    EXPECT_EQ(out[0][0], 7.0f);
    ASSERT_TRUE(TGlowbench_ProcModule::Invert3x3(scaled, out));
    EXPECT_FLOAT_EQ(out[0][0], 0.5f);
    EXPECT_FLOAT_EQ(out[1][1], 0.25f);
    EXPECT_FLOAT_EQ(out[2][2], 2.0f);
    EXPECT_FLOAT_EQ(out[0][1], 0.0f);
}

namespace {

// Runs the L*a*b* round trip with a chosen blurred plane.
QImage roundTrip(TGlowbench_ProcModule& m, const QImage& in, int threshold, int amount, double sigma)
{
    // Converts to Lab, copies L into Blurred, blurs only when sigma > 0, then runs UnsharpLab on a
    // copy so the input image stays as it was. With sigma 0 the blurred plane equals L, so the
    // result is the plain conversion there and back.
    TGlowbench_LabPlanes planes;
    EXPECT_TRUE(planes.Allocate(in.width(), in.height()));
    EXPECT_EQ(m.RgbToLab(in, planes), 0);
    // Blurred must start as a copy of L because BlurPlane rewrites the plane it is given in place.
    std::copy(planes.L(), planes.L() + in.width() * in.height(), planes.Blurred());
    if (sigma > 0) {
        EXPECT_EQ(m.BlurPlane(planes.Blurred(), in.width(), sigma, in.height()), 0);
    }
    QImage out = in.copy();
    EXPECT_EQ(m.UnsharpLab(out, planes, threshold, amount, planes.Blurred()), 0);
    return out;
}

} // namespace

// Black and white sit at the ends of the tables (encode(0) is 0, encode(10000) is 255), so without
// sharpening they must come back exactly.
TEST(Lab, BlackAndWhiteSurviveTheRoundTrip)
{
    TGlowbench_ProcModule m;
    const QImage img = makeImage(2, 1, [](int x, int) { return x == 0 ? Px{0, 0, 0} : Px{255, 255, 255}; });
    const QImage out = roundTrip(m, img, 0, 100, 0);
    EXPECT_EQ(at(out, 0, 0), (Px{0, 0, 0}));
    EXPECT_EQ(at(out, 1, 0), (Px{255, 255, 255}));
}

// Byte 128 decodes to a linear Y of about 0.21586. Y is rounded to four places before the cube
// root to follow the 1/10000 table. L is stored times 200, so L* 0..100 fills 0..20000.
TEST(Lab, MidGreyPlanesByHand)
{
    TGlowbench_ProcModule m;
    TGlowbench_LabPlanes planes;
    ASSERT_TRUE(planes.Allocate(1, 1));
    ASSERT_EQ(m.RgbToLab(onePixel({128, 128, 128}), planes), 0);
    const double Y = std::pow((128 / 255.0 + 0.055) / 1.055, 2.4);        // 0.21586
    const double fy = std::cbrt(roundEven(Y * 10000) / 10000.0);          // through the table
    EXPECT_EQ(planes.L()[0], roundEven((116 * fy - 16) * 200));
    EXPECT_LE(std::abs(planes.A()[0]), 2);   // grey has next to no colour
    EXPECT_LE(std::abs(planes.B()[0]), 2);
}

// RgbToLab and UnsharpLab both compare the image with the planes and return SizeMismatch for a 4x3
// image against 3x3 planes. Allocate refuses a zero width.
TEST(Lab, PlanesOfAnotherSizeAreRefused)
{
    TGlowbench_ProcModule m;
    TGlowbench_LabPlanes planes;
    ASSERT_TRUE(planes.Allocate(3, 3));
    EXPECT_EQ(m.RgbToLab(solid(4, 3, {1, 2, 3}), planes), TGlowbench_ProcModule::SizeMismatch);
    QImage img = solid(4, 3, {1, 2, 3});
    EXPECT_EQ(m.UnsharpLab(img, planes, 0, 100, planes.Blurred()), TGlowbench_ProcModule::SizeMismatch);
    EXPECT_FALSE(planes.Allocate(0, 5));
}

// One row of the SharpenedL table: L and blurred on the 0..20000 scale, threshold and amount as
// plain integers, and the expected L.
struct SharpenCase {
    int l, blurred, threshold, amount, expected;
};

class SharpenedL : public ::testing::TestWithParam<SharpenCase> {};

TEST_P(SharpenedL, Value)
{
    const SharpenCase c = GetParam();
    EXPECT_EQ(TGlowbench_ProcModule::SharpenedL(c.l, c.blurred, c.threshold, c.amount), c.expected);
}

// With 10000 against 9000 and amount 100, the full difference is added, giving 11000. With blurred
// 10001 and amount 150 the step is -1.5, which truncates to -1. Twice the difference is compared
// with threshold times 200: for threshold 10 it needs 2000, so d = 1000 passes and d = 999 leaves
// L alone. Threshold 255 needs 51000, so 2 * 20000 stays below it. Results clamp to 0..20000.
INSTANTIATE_TEST_SUITE_P(
    Cases, SharpenedL,
    ::testing::Values(SharpenCase{10000, 9000, 0, 100, 11000},
                      SharpenCase{10000, 10001, 0, 150, 9999},     // -1.5 truncates toward zero
                      SharpenCase{10000, 10000, 0, 500, 10000},
                      SharpenCase{10000, 9000, 255, 500, 10000},   // |2 d| = 2000 < 51000
                      SharpenCase{20000, 0, 255, 100, 20000},      // even the largest step stays below 255
                      SharpenCase{10000, 9000, 10, 100, 11000},    // 2000 >= 2000
                      SharpenCase{10000, 9001, 10, 100, 10000},
                      SharpenCase{19000, 10000, 0, 500, 20000},    // clamped
                      SharpenCase{1000, 5000, 0, 100, 0}));

// At threshold 255 no step reaches 255 * 200, so blur with amount 500 must match the plain round
// trip. At threshold 0 and amount 200, the columns either side of the edge at x = 20 move apart in
// green. Column 0, 19 pixels from the edge and beyond the kernel radius at sigma 2, stays
// unchanged.
TEST(Unsharp, Threshold255LeavesOnlyTheRoundTripAndThreshold0Sharpens)
{
    TGlowbench_ProcModule m;
    const QImage edge = makeImage(40, 30, [](int x, int) { return x < 20 ? Px{60, 80, 100} : Px{180, 170, 160}; });
    const QImage plain = roundTrip(m, edge, 0, 100, 0);   // blurred == L: nothing to sharpen
    EXPECT_TRUE(samePixels(roundTrip(m, edge, 255, 500, 2.0), plain));
    const QImage sharp = roundTrip(m, edge, 0, 200, 2.0);
    EXPECT_LT(at(sharp, 19, 10).g, at(plain, 19, 10).g);   // dark side of the edge darker
    EXPECT_GT(at(sharp, 20, 10).g, at(plain, 20, 10).g);   // light side lighter
    EXPECT_EQ(at(sharp, 0, 10), at(plain, 0, 10));         // far from the edge L == blurred
}

// MakeKernel returns taps centred on index 100, with radius taps on each side. For every sigma
// tried, even 0.1, the radius is at least 1, the taps sum to 1 within 1e-5, and they mirror about
// the centre.
TEST(Blur, KernelIsNormalisedSymmetricAndSized)
{
    for (double sigma : {0.1, 1.0, 2.0, 4.0, 30.0}) {
        const auto k = TGlowbench_ProcModule::MakeKernel(sigma);
        ASSERT_GE(k.radius, 1);
        double sum = 0;
        for (int i = 100 - k.radius; i <= 100 + k.radius; ++i)
            sum += k.taps[static_cast<size_t>(i)];
        EXPECT_NEAR(sum, 1.0, 1e-5) << sigma;
        for (int e = 1; e <= k.radius; ++e)
            EXPECT_FLOAT_EQ(k.taps[static_cast<size_t>(100 - e)], k.taps[static_cast<size_t>(100 + e)]);
    }
    EXPECT_EQ(TGlowbench_ProcModule::MakeKernel(0.1).radius, 1);
    // about three sigma: the dropped tails carry at least 1/510 of the weight
    const int r2 = TGlowbench_ProcModule::MakeKernel(2.0).radius;
    EXPECT_GE(r2, 5);
    EXPECT_LE(r2, 7);
}

class BlurReference : public ::testing::TestWithParam<double> {};

// 0.1 has taps too small for exact sums (the ordered path); the others take the paired path.
INSTANTIATE_TEST_SUITE_P(Sigmas, BlurReference, ::testing::Values(0.1, 0.3, 1.7, 4.0));

// The reference runs in double: a pass along each row, then along each column. Each sample is a
// weighted sum over the taps, with indices clamped to the ends, rounded half to even to int16
// after every pass. BlurPlane must equal it bit for bit, so no threading or regrouping of taps
// inside it may change a single value.
TEST_P(BlurReference, MatchesAPlainTwoPassReference)
{
    // 300 x 240 runs threaded, with several column bands.
    const int w = 300, h = 240;
    std::mt19937 rng(3);
    std::uniform_int_distribution<int> d(-32768, 32767);   // the full range: a* and b* are signed
    std::vector<int16_t> plane(static_cast<size_t>(w * h));
    for (auto& v : plane)
        v = static_cast<int16_t>(d(rng));
    // ref starts equal to plane; the reference blurs ref while plane goes to BlurPlane.
    std::vector<int16_t> ref = plane;

    const double sigma = GetParam();
    const auto k = TGlowbench_ProcModule::MakeKernel(sigma);
    const int r = k.radius;
    // The line is copied first because results are written back into the same vector while later
    // samples still need their unblurred neighbours.
    auto line = [&](std::vector<int16_t>& p, int start, int stride, int n) {
        std::vector<int16_t> copy(static_cast<size_t>(n));
        for (int i = 0; i < n; ++i)
            copy[static_cast<size_t>(i)] = p[static_cast<size_t>(start + i * stride)];
        for (int i = 0; i < n; ++i) {
            double s = 0;
            for (int e = -r; e <= r; ++e)
                s += static_cast<double>(k.taps[static_cast<size_t>(100 + e)]) *
                     copy[static_cast<size_t>(std::clamp(i + e, 0, n - 1))];
            p[static_cast<size_t>(start + i * stride)] = static_cast<int16_t>(roundEven(s));
        }
    };
    for (int y = 0; y < h; ++y)
        line(ref, y * w, 1, w);
    for (int x = 0; x < w; ++x)
        line(ref, x, w, h);

    TGlowbench_ProcModule m;
    ASSERT_EQ(m.BlurPlane(plane.data(), w, sigma, h), 0);
    EXPECT_EQ(plane, ref);
}

// Sigma 0 and -1 are refused with a non-zero result and leave the plane unchanged. For sigma 1 the
// spike of 20000 is rounded once after the first pass, hence the tolerance of 1 on the centre. The
// kernel's symmetry makes the neighbours above and below, and left and right, equal.
TEST(Blur, ImpulseAndNonPositiveSigma)
{
    const int n = 21;
    std::vector<int16_t> plane(static_cast<size_t>(n * n), 0);
    plane[static_cast<size_t>(10 * n + 10)] = 20000;
    std::vector<int16_t> untouched = plane;
    TGlowbench_ProcModule m;
    EXPECT_NE(m.BlurPlane(plane.data(), n, 0.0, n), 0);
    EXPECT_NE(m.BlurPlane(plane.data(), n, -1.0, n), 0);
    EXPECT_EQ(plane, untouched);
    ASSERT_EQ(m.BlurPlane(plane.data(), n, 1.0, n), 0);
    // centre = k0 * round(k0 * 20000), k0 the middle of the bell cut at the kernel's radius
    const int r = TGlowbench_ProcModule::MakeKernel(1.0).radius;
    double sum = 0;
    for (int e = -r; e <= r; ++e)
        sum += std::exp(-e * e / 2.0);
    const double k0 = 1.0 / sum;
    EXPECT_NEAR(plane[static_cast<size_t>(10 * n + 10)], k0 * roundEven(k0 * 20000), 1.0);
    EXPECT_EQ(plane[static_cast<size_t>(9 * n + 10)], plane[static_cast<size_t>(11 * n + 10)]);
    EXPECT_EQ(plane[static_cast<size_t>(10 * n + 9)], plane[static_cast<size_t>(10 * n + 11)]);
}

// A constant plane must stay constant. At sigma 3 the taps reach past both ends of a 2-wide row
// and a 1 to 3 tall column and read clamped edge samples. Because the taps sum to 1, every output
// stays 500.
TEST(Blur, TinyPlanesClampAtTheEdges)
{
    for (int h : {1, 2, 3}) {
        std::vector<int16_t> plane(static_cast<size_t>(2 * h), 500);
        TGlowbench_ProcModule m;
        ASSERT_EQ(m.BlurPlane(plane.data(), 2, 3.0, h), 0);
        for (int16_t v : plane)
            EXPECT_EQ(v, 500);
    }
}

namespace {

// The conversions written out plainly per pixel from the module's own tables and matrices.
struct LabRef {
    int l, a, b;
};

// Recomputes one pixel's L, a and b step by step. Each byte is decoded to linear, multiplied by
// the module's own matrix in double, and passed through the cube-root table above the threshold or
// the linear segment below it. All three values are scaled by 200 with round half to even. Because
// the module's own tables and matrix are used, only the per-pixel arithmetic is under test.
LabRef labOf(const TGlowbench_ProcModule& m, int r, int g, int b)
{
    const double R = m.decode(r), G = m.decode(g), B = m.decode(b);
    double xyz[3];
    for (int i = 0; i < 3; ++i)
        xyz[i] = static_cast<double>(m.rgbToXyz(i, 0)) * R + static_cast<double>(m.rgbToXyz(i, 1)) * G +
                 static_cast<double>(m.rgbToXyz(i, 2)) * B;
    auto f = [&](double t) {
        if (t <= 0.008856)
            return 7.787 * t + 16.0 / 116.0;
        // Values of 1 or more, such as white or X and Z just above the white point, read the last
        // table index, 10000.
        return static_cast<double>(m.cubeRoot(t >= 1.0 ? 10000 : roundEven(t * 10000.0)));
    };
    const double Y = xyz[1];
    const double fy = f(Y);
    const double L = Y <= 0.008856 ? (Y <= 0 ? 0.0 : 903.3 * Y) : 116.0 * fy - 16.0;
    const double fx = f(xyz[0] / 0.9504492);
    const double fz = f(xyz[2] / 1.0889167);
    // a is 500 * (fx - fy) and b is 200 * (fy - fz), each then scaled by 200 like L.
    return {roundEven(L * 200.0), roundEven(500.0 * (fx - fy) * 200.0), roundEven(200.0 * (fy - fz) * 200.0)};
}

// Inverts the stored planes. L/200 chooses the cube or the linear branch for Y. X and Z come from
// fy plus a/500 and fy minus b/200, times the white point. The inverse matrix, a clamp to 0..1 and
// the 1/10000 encode table then give the bytes.
Px rgbOf(const TGlowbench_ProcModule& m, int L, int a, int b)
{
    // The division is in float; pixels are compared exactly below, so doing it in double could
    // shift expected bytes.
    const float l = static_cast<float>(L) / 200.0f;
    double fy, Y;
    if (l > 7.999592) {
        fy = (l + 16.0) / 116.0;
        Y = fy * fy * fy;
    } else {
        Y = l / 903.3;
        fy = 7.787 * Y + 16.0 / 116.0;
    }
    // inv undoes the forward function: a cube above its threshold, the linear segment below it.
    auto inv = [](double f) { return f > 0.206893 ? f * f * f : (f - 16.0 / 116.0) / 7.787; };
    const double X = 0.9504492 * inv(fy + (a / 200.0) / 500.0);
    const double Z = 1.0889167 * inv(fy - (b / 200.0) / 200.0);
    int out[3];
    for (int i = 0; i < 3; ++i) {
        double v = static_cast<double>(m.xyzToRgb(i, 0)) * X + static_cast<double>(m.xyzToRgb(i, 1)) * Y +
                   static_cast<double>(m.xyzToRgb(i, 2)) * Z;
        // Values outside the gamut are clamped before rounding, so encode only receives indices
        // 0..10000.
        v = std::clamp(v, 0.0, 1.0);
        out[i] = m.encode(roundEven(v * 10000.0));
    }
    return {out[0], out[1], out[2]};
}

} // namespace

// RgbToLab must agree with labOf on every pixel of a threaded, odd-width image. Then a blurred
// plane made from L plus up to 900 of random jitter, clamped to 0..20000, drives UnsharpLab at
// threshold 3 and amount 170. Each output pixel must equal rgbOf of SharpenedL with that pixel's
// own a and b.
TEST(Lab, EveryPixelMatchesThePlainFormulasBothWays)
{
    TGlowbench_ProcModule m;
    // 301 x 233: threaded, odd row length, all byte values, plus the darkest corner of the cube
    QImage img = noise(301, 233, 5);
    // Overwrites 256 distinct pixels, spread over every row and the first 50 columns, with channel
    // values below 7, so the linear branch near black is exercised.
    for (int i = 0; i < 256; ++i) {
        uint8_t* p = img.scanLine(i % 233) + 3 * (i % 50);
        p[0] = static_cast<uint8_t>(i % 4);
        p[1] = static_cast<uint8_t>(i % 7);
        p[2] = static_cast<uint8_t>(i % 3);
    }
    TGlowbench_LabPlanes planes;
    ASSERT_TRUE(planes.Allocate(img.width(), img.height()));
    ASSERT_EQ(m.RgbToLab(img, planes), 0);
    const int w = img.width();
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < w; ++x) {
            const Px p = at(img, x, y);
            const LabRef e = labOf(m, p.r, p.g, p.b);
            const size_t i = static_cast<size_t>(y * w + x);
            ASSERT_EQ(planes.L()[i], e.l) << x << "," << y;
            ASSERT_EQ(planes.A()[i], e.a) << x << "," << y;
            ASSERT_EQ(planes.B()[i], e.b) << x << "," << y;
        }
    // sharpen with a blurred plane of our own making, then compare the way back
    std::mt19937 rng(9);
    std::uniform_int_distribution<int> jitter(-900, 900);
    // Blurred is filled by hand, not by BlurPlane, so this part checks only UnsharpLab.
    for (size_t i = 0; i < static_cast<size_t>(w * img.height()); ++i)
        planes.Blurred()[i] = static_cast<int16_t>(std::clamp(planes.L()[i] + jitter(rng), 0, 20000));
    QImage out = img.copy();
    ASSERT_EQ(m.UnsharpLab(out, planes, 3, 170, planes.Blurred()), 0);
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y * w + x);
            const int L = TGlowbench_ProcModule::SharpenedL(planes.L()[i], planes.Blurred()[i], 3, 170);
            ASSERT_EQ(at(out, x, y), rgbOf(m, L, planes.A()[i], planes.B()[i])) << x << "," << y;
        }
}
