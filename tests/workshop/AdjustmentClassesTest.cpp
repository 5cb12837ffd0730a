// Levels, curves, colour balance, hue/saturation, channel mixer, brightness/contrast, histogram.
#include "WorkshopTestUtil.h"

#include "workshop/GlowbenchColor.h"
#include "workshop/Glowbench_ChannelMixerClass.h"
#include "workshop/Glowbench_ColorBalanceClass.h"
#include "workshop/Glowbench_CurveClass.h"
#include "workshop/Glowbench_HistogramBase.h"
#include "workshop/Glowbench_HueSaturationClass.h"
#include "workshop/Glowbench_LevelsClass.h"
#include "workshop/Glowbench_ProcModule.h"

#include <QPainter>
#include <gtest/gtest.h>
#include <array>
#include <cctype>
#include <cmath>
#include <string>
#include <vector>

using namespace kx::workshop;
using namespace kx::workshop::test;

// ---------------------------------------------------------------- identity settings

struct IdentityCase {
    // Label used in failure messages and turned into the parameter's test name.
    const char* name;
    // Runs one adjustment with its default settings on the image in place.
    std::function<void(QImage&)> apply;
};

class IdentitySettings : public ::testing::TestWithParam<IdentityCase> {};

TEST_P(IdentitySettings, LeaveEveryPixelUnchanged)
{
    // 301 x 257 is large enough for the threaded path and has padded rows.
    const QImage original = noise(301, 257);
    // copy() gives img a buffer of its own, so whatever apply does cannot reach original, and the
    // comparison stays meaningful.
    QImage img = original.copy();
    GetParam().apply(img);
    EXPECT_TRUE(samePixels(img, original)) << GetParam().name;
}

// Each case builds a fresh default object, so any default that is not neutral shows up as changed
// pixels. The curves case calls Prepare before Apply, as every curve test here does.
INSTANTIATE_TEST_SUITE_P(
    Adjustments, IdentitySettings,
    ::testing::Values(
        IdentityCase{"levels", [](QImage& i) { TGlowbench_LevelsClass().Apply(i); }},
        IdentityCase{"curves", [](QImage& i) { TGlowbench_CurveClass c; c.Prepare(); c.Apply(i); }},
        IdentityCase{"colour balance, luminosity kept", [](QImage& i) { TGlowbench_ColorBalanceClass().Apply(i); }},
        IdentityCase{"colour balance, plain", [](QImage& i) { TGlowbench_ColorBalanceClass c; c.preserveLuminosity = false; c.Apply(i); }},
        IdentityCase{"channel mixer", [](QImage& i) { TGlowbench_ChannelMixerClass().Apply(i); }},
        IdentityCase{"brightness/contrast", [](QImage& i) { TGlowbench_ProcModule().BrightnessContrastAll(i, 0, 0); }}),
    [](const auto& info) {
        // GoogleTest parameter names may hold only letters, digits and underscores. Every other
        // character becomes '_', so "colour balance, plain" turns into colour_balance__plain.
        std::string s = info.param.name;
        for (char& c : s)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return s;
    });

// ---------------------------------------------------------------- levels

TEST(Levels, SettersKeepTheirRanges)
{
    TGlowbench_LevelsClass lv;
    // The values are out of range on purpose, and the expectations show that each setter clamps
    // rather than rejects. A low input of 300 ends at 253, a high input of 0 ends at 2, the
    // outputs stay in 0..255, and gamma stops at 9.99.
    lv.SetLowInput(1, 300);
    lv.SetHighInput(1, 0);
    lv.SetLowOutput(2, -5);
    lv.SetHighOutput(2, 999);
    lv.SetGamma(3, 20.0f);
    lv.SetLowInput(4, 10);    // no such record
    // A negative index must also be ignored. Record 0's low input staying 0 shows the call was not
    // clamped onto record 0.
    lv.SetLowInput(-1, 10);
    EXPECT_EQ(lv.record(1).lowInput, 253);
    EXPECT_EQ(lv.record(1).highInput, 2);
    EXPECT_EQ(lv.record(2).lowOutput, 0);
    EXPECT_EQ(lv.record(2).highOutput, 255);
    EXPECT_FLOAT_EQ(lv.record(3).gamma, 9.99f);
    EXPECT_EQ(lv.record(0).lowInput, 0);
}

TEST(Levels, InvertedOutputRunsFromLowDownToHigh)
{
    TGlowbench_LevelsClass lv;
    lv.SetLowOutput(0, 200);
    lv.SetHighOutput(0, 50);
    // A 256-pixel ramp holds every value once, so pixel x has value x in all channels.
    QImage img = makeImage(256, 1, [](int x, int) { return Px{x, x, x}; });
    lv.Apply(img);
    for (int v : {0, 100, 128, 255}) {
        // The output runs linearly from the low output down to the high output. For v = 100: 200 -
        // 100/255*150 = 141.18, which rounds to 141.
        const int expected = roundEven(200.0 - v / 255.0 * 150.0);
        EXPECT_EQ(at(img, v, 0).r, expected) << v;
        EXPECT_EQ(at(img, v, 0).b, expected) << v;
    }
    // Green is checked only at its ends. Record 0 is the master, so it inverts every channel.
    EXPECT_EQ(at(img, 0, 0).g, 200);
    EXPECT_EQ(at(img, 255, 0).g, 50);
}

TEST(Levels, EqualInputEndsUseTheDifferenceWithoutDividing)
{
    TGlowbench_LevelsClass lv;
    lv.SetLowInput(0, 100);
    lv.SetHighInput(0, 100);
    // With both input ends at 100 the span is zero, and the table becomes a threshold: values
    // above 100 go to 255, and 100 or below go to 0. The pixel (101,100,99) therefore becomes
    // (255,0,0).
    QImage img = onePixel({101, 100, 99});
    lv.Apply(img);
    EXPECT_EQ(at(img, 0, 0), (Px{255, 0, 0}));
    EXPECT_EQ(lv.table(0)[99], 0);
    EXPECT_EQ(lv.table(0)[100], 0);
    EXPECT_EQ(lv.table(0)[101], 255);
    // Record 1 has no settings of its own, yet it gives 1.0. So Evaluate carries the value through
    // the master threshold too, on a 0..1 scale.
    EXPECT_NEAR(lv.Evaluate(1, 101 / 255.0), 1.0, 1e-12);
}

TEST(Levels, GoldenChannelThenMaster)
{
    TGlowbench_LevelsClass lv;
    lv.SetLowInput(1, 10);
    lv.SetHighInput(1, 240);
    lv.SetGamma(1, 2.0f);
    lv.SetHighOutput(0, 200);
    QImage img = onePixel({128, 128, 128});
    lv.Apply(img);
    // red: ((128-10)/230)^(1/2) * 255, then master 0..255 -> 0..200
    const double red = std::pow(118.0 / 230.0, 0.5) * 255.0 / 255.0 * 200.0;
    // Red: 118/230 = 0.5130; its square root is 0.7163; times 200 gives 143.25, which rounds to
    // 143.
    EXPECT_EQ(at(img, 0, 0).r, roundEven(red));
    // Green has no channel settings, so only the master's 0..200 output applies: 128/255*200 =
    // 100.39, which rounds to 100.
    EXPECT_EQ(at(img, 0, 0).g, roundEven(128.0 / 255.0 * 200.0));
}

TEST(Levels, GammaThumbPositions)
{
    // The argument orders differ: GammaToPosition takes (low, high, gamma), while PositionToGamma
    // takes (low, position, high). Gamma 1 puts the middle thumb half way between the ends, at 128
    // on 0..255.
    EXPECT_EQ(TGlowbench_LevelsClass::GammaToPosition(0, 255, 1.0f), 128);
    EXPECT_FLOAT_EQ(TGlowbench_LevelsClass::PositionToGamma(0, 128, 255), 1.0f);
    EXPECT_EQ(TGlowbench_LevelsClass::GammaToPosition(0, 255, 0.1f), 255);   // clamped to high
    EXPECT_EQ(TGlowbench_LevelsClass::GammaToPosition(0, 255, 10.0f), 0);    // clamped to low
    // Positions 2..253, in steps of 7, must give gammas strictly inside 0.1..10 and convert back
    // to the same position. This checks that the two conversions invert each other on whole
    // positions.
    for (int pos = 2; pos <= 253; pos += 7) {
        const float g = TGlowbench_LevelsClass::PositionToGamma(0, pos, 255);
        EXPECT_GT(g, 0.1f);
        EXPECT_LT(g, 10.0f);
        EXPECT_EQ(TGlowbench_LevelsClass::GammaToPosition(0, 255, g), pos);
    }
    // out of range positions are clamped to low..high first
    EXPECT_FLOAT_EQ(TGlowbench_LevelsClass::PositionToGamma(20, 500, 200),
                    TGlowbench_LevelsClass::PositionToGamma(20, 200, 200));
    // crossed thumbs: no slider to measure on
    EXPECT_FLOAT_EQ(TGlowbench_LevelsClass::PositionToGamma(10, 9, 8), 1.0f);
}

// ---------------------------------------------------------------- curves

TEST(Curves, PointAtZeroLiftsTheSegmentBelowTheNextPoint)
{
    TGlowbench_CurveClass cv;
    // Curve 0 is the master, and it is cleared first, so the two points added next are its only
    // ones.
    cv.ClearPoints(0);
    cv.AddPoint(0, 0, 21);
    cv.AddPoint(0, 255, 255);
    cv.Prepare();
    const auto& c = cv.curve(0).values;
    EXPECT_EQ(c[0], 21);
    EXPECT_EQ(c[255], 255);
    // With doubled end points the Catmull-Rom segment is the straight line between them.
    for (int j = 0; j < 256; ++j)
        EXPECT_NEAR(c[static_cast<size_t>(j)], 21.0 + j * 234.0 / 255.0, 1.0) << j;
    // table(0) is the red table. It takes the master curve on top of red's own identity curve, so
    // its zero entry is lifted as well. The >= keeps the check loose about how the two are
    // combined.
    EXPECT_GE(cv.table(0)[0], 21);
}

TEST(Curves, ControlPointsAreHitAndTheRestIsSmoothAndFlatOutside)
{
    TGlowbench_CurveClass cv;
    cv.ClearPoints(2);
    cv.AddPoint(2, 40, 10);
    cv.AddPoint(2, 200, 250);
    cv.AddPoint(2, 120, 160);   // inserted between the other two
    // AddPoint keeps points sorted by x, so 120 lands in slot 1, between 40 and 200.
    EXPECT_EQ(cv.curve(2).points[1].x, 120);
    cv.Prepare();
    const auto& c = cv.curve(2).values;
    EXPECT_EQ(c[40], 10);
    EXPECT_EQ(c[120], 160);
    EXPECT_EQ(c[200], 250);
    // Below the first point and above the last, the curve stays flat at the end values. Between
    // the points, steps of at most 4 per unit of x stand for smoothness.
    for (int j = 0; j < 40; ++j)
        EXPECT_EQ(c[static_cast<size_t>(j)], 10);
    for (int j = 200; j < 256; ++j)
        EXPECT_EQ(c[static_cast<size_t>(j)], 250);
    for (int j = 41; j < 200; ++j)
        EXPECT_LE(std::abs(c[static_cast<size_t>(j)] - c[static_cast<size_t>(j - 1)]), 4) << j;
    // green table goes through the green curve; red stays identity
    EXPECT_EQ(cv.table(1)[120], 160);
    EXPECT_EQ(cv.table(0)[120], 120);
}

TEST(Curves, FreeCurveIsNotRecomputed)
{
    TGlowbench_CurveClass cv;
    auto& c = cv.curve(1);
    // Type 1 marks a curve whose values are kept as set, so Prepare must not rebuild them from the
    // points. Curve 1 is red, so red inverts (30 becomes 225) while green and blue stay at 30.
    c.type = 1;
    for (int i = 0; i < 256; ++i)
        c.values[static_cast<size_t>(i)] = static_cast<uint8_t>(255 - i);
    cv.Prepare();
    QImage img = onePixel({30, 30, 30});
    cv.Apply(img);
    EXPECT_EQ(at(img, 0, 0), (Px{225, 30, 30}));
}

TEST(Curves, AddPointRefusesOffGridAndReplacesSameX)
{
    TGlowbench_CurveClass cv;
    // x 256 is off the 0..255 grid, and there is no curve 5, so both calls return false.
    EXPECT_FALSE(cv.AddPoint(0, 256, 10));
    EXPECT_FALSE(cv.AddPoint(5, 10, 10));
    // A point at an x already in use replaces the old one. The count of used slots (unused slots
    // hold x -1) stays at 2, and Prepare then gives 200 at 255.
    EXPECT_TRUE(cv.AddPoint(0, 255, 200));
    int used = 0;
    for (const auto& p : cv.curve(0).points)
        used += p.x != -1;
    EXPECT_EQ(used, 2);
    cv.Prepare();
    EXPECT_EQ(cv.curve(0).values[255], 200);
}

// ---------------------------------------------------------------- colour balance

TEST(ColorBalance, TransferTablesFollowBellAndRamp)
{
    TGlowbench_ColorBalanceClass cb;
    using T = TGlowbench_ColorBalanceClass;
    // Midtones-add is a bell that peaks at 0.667 at 127, and shadows-add is 0 at 0. Highlights-add
    // at 16 equals shadows-subtract at 255 - 16, so those two tables mirror each other end for
    // end.
    EXPECT_FLOAT_EQ(cb.transfer(T::MidtonesAdd)[127], 0.667f);
    EXPECT_FLOAT_EQ(cb.transfer(T::ShadowsAdd)[0], static_cast<float>(0.667 * (1 - 1.0)));
    EXPECT_FLOAT_EQ(cb.transfer(T::HighlightsAdd)[16], static_cast<float>(1.075 - 0.5));
    EXPECT_FLOAT_EQ(cb.transfer(T::ShadowsSub)[255 - 16], static_cast<float>(1.075 - 0.5));
}

TEST(ColorBalance, PixelTurnedBlackStaysBlackWithLuminosityKept)
{
    TGlowbench_ColorBalanceClass cb;
    // All three shadow sliders at -100 push a near-black grey down to black. preserveLuminosity is
    // on by default, and its step must not lift the pixel back.
    cb.SetCyanRed(TGlowbench_ColorBalanceClass::Shadows, -100);
    cb.SetMagentaGreen(TGlowbench_ColorBalanceClass::Shadows, -100);
    cb.SetYellowBlue(TGlowbench_ColorBalanceClass::Shadows, -100);
    QImage img = onePixel({2, 2, 2});
    cb.Apply(img);
    EXPECT_EQ(at(img, 0, 0), (Px{0, 0, 0}));
}

struct BalanceGolden {
    Px in;
    // keep sets preserveLuminosity.
    bool keep;
    Px out;
};

class ColorBalanceGolden : public ::testing::TestWithParam<BalanceGolden> {};

TEST_P(ColorBalanceGolden, MidtonesRedPlus50)
{
    TGlowbench_ColorBalanceClass cb;
    // Only midtones cyan-red moves, so in the plain case red alone changes. With luminosity kept,
    // the other channels drop as well (100 becomes 86).
    cb.SetCyanRed(TGlowbench_ColorBalanceClass::Midtones, 50);
    cb.preserveLuminosity = GetParam().keep;
    QImage img = onePixel(GetParam().in);
    cb.Apply(img);
    EXPECT_EQ(at(img, 0, 0), GetParam().out);
}

// By hand: bell(i) = 0.667 (1 - ((i-127)/127)^2); red' = round(i + 50 bell(i)).
//   128 -> 161;  100 -> 132 (dark: scaled by o/m = 100/116);  200 -> 222 (light: rebuilt from hue
//   0, saturation round(255*22/89) = 63 and lightness 200 -> m2 = .83760, m1 = .73103).
INSTANTIATE_TEST_SUITE_P(Hand, ColorBalanceGolden,
                         ::testing::Values(BalanceGolden{{128, 128, 128}, false, {161, 128, 128}},
                                           BalanceGolden{{100, 100, 100}, true, {114, 86, 86}},
                                           BalanceGolden{{200, 200, 200}, true, {214, 186, 186}}));

// ---------------------------------------------------------------- hue/saturation

TEST(HueSaturation, SaturationSumOfMinus200IsClampedAndGreysTheRange)
{
    // Slot 0 is the master and slots 1..6 are the six hue ranges. A range's effective setting is
    // the master plus its own, clamped, and its transfers are indexed from 0 (red).
    TGlowbench_HueSaturationClass hs;
    hs.saturation[0] = -100;
    hs.saturation[1] = -100;   // red range: c = -510 -> -255
    hs.BuildTransfers();
    // Every entry at 0 means full desaturation for pixels in the red range.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(hs.saturationTransfer(0)[static_cast<size_t>(i)], 0);
    QImage img = makeImage(2, 1, [](int x, int) { return x == 0 ? Px{200, 50, 50} : Px{50, 200, 50}; });
    hs.Apply(img);
    // (200,50,50) has lightness (200 + 50 + 1)/2 = 125, so greying it gives 125 in every channel.
    EXPECT_EQ(at(img, 0, 0), (Px{125, 125, 125}));
    EXPECT_EQ(at(img, 1, 0), (Px{125, 125, 125}));   // master -100 alone greys green too
}

TEST(HueSaturation, ZeroLightnessGivesBlack)
{
    TGlowbench_HueSaturationClass hs;
    hs.lightness[0] = -100;
    hs.lightness[1] = -100;   // a = round(-200 * 1.27) = -254: l' = round(l / 255)
    QImage img = makeImage(2, 1, [](int x, int) { return x == 0 ? Px{200, 50, 50} : Px{50, 200, 50}; });
    hs.Apply(img);
    // When the red range's lightness comes out 0, the pixel is plain black, as the formula test
    // below also expects.
    EXPECT_EQ(at(img, 0, 0), (Px{0, 0, 0}));
    EXPECT_NE(at(img, 1, 0), (Px{0, 0, 0}));   // green range only got the master's -127
}

TEST(HueSaturation, HueHalfTurnSendsRedToCyan)
{
    TGlowbench_HueSaturationClass hs;
    hs.hue[0] = 180;   // shift round(127.5) = 128
    QImage img = onePixel({255, 0, 0});
    hs.Apply(img);
    // h' = 128, s' = 254, l' = 128: m2 = .998047, m1 = .005875 (worked by hand)
    EXPECT_EQ(at(img, 0, 0), (Px{1, 252, 255}));
}

TEST(HueSaturation, RangesByRoundedHue)
{
    // The pairs pin both edges of each of the six ranges, and range 0 wraps round: both 234..255
    // and 0..20 map to it.
    const std::vector<std::pair<int, int>> cases = {{0, 0},   {20, 0},  {21, 1},  {63, 1},  {64, 2},  {105, 2},
                                                    {106, 3}, {148, 3}, {149, 4}, {191, 4}, {192, 5}, {233, 5},
                                                    {234, 0}, {255, 0}};
    for (const auto& [h, range] : cases)
        EXPECT_EQ(TGlowbench_HueSaturationClass::RangeOfHue(h), range) << h;
}

// The pass against the formula written out per pixel, for settings that reach every range and
// both signs; the picture holds colours of every hue, saturation and lightness, and greys.
struct HueSatSettings {
    // Turned into the parameter's test name.
    const char* name;
    // Slot 0 is the master; slots 1..6 hold the per-range settings.
    std::array<int32_t, 7> hue, saturation, lightness;
};

class HueSaturationPass : public ::testing::TestWithParam<HueSatSettings> {};

TEST_P(HueSaturationPass, EqualsTheFormulaForEveryPixel)
{
    TGlowbench_HueSaturationClass hs;
    hs.hue = GetParam().hue;
    hs.saturation = GetParam().saturation;
    hs.lightness = GetParam().lightness;
    constexpr int kStep = 5;   // 52 levels per channel: 140608 colours
    constexpr int kLevels = 255 / kStep + 1;
    // x packs red and green (red = x / 52 and green = x % 52, each times 5), and y gives blue. The
    // 2704 x 52 image therefore holds every colour on the 5-step grid exactly once.
    const QImage input = makeImage(kLevels * kLevels, kLevels, [](int x, int y) {
        return Px{(x / kLevels) * kStep, (x % kLevels) * kStep, y * kStep};
    });
    // out shares input's data until it is written to. Writing detaches it, so input keeps the
    // original pixels for the expected values.
    QImage out = input;
    hs.Apply(out);
    for (int y = 0; y < input.height(); ++y)
        for (int x = 0; x < input.width(); ++x) {
            const Px p = at(input, x, y);
            const int mx = std::max({p.r, p.g, p.b});
            const int mn = std::min({p.r, p.g, p.b});
            // Lightness is the mean of max and min, rounded up: max 200 and min 50 give 125.
            // Greys, where max equals min, keep hue and saturation at 0.
            const int l = (mx + mn + 1) / 2;
            int h = 0;
            int s = 0;
            if (mx != mn) {
                const HueSat f = RgbToHueSat(p.r, p.g, p.b, mx, mn, l);
                h = roundEven(f.hue);
                s = roundEven(f.saturation);
            }
            // The range comes from the rounded original hue. Hue, saturation and lightness then
            // each go through that range's table. A new lightness of 0 gives black without any HLS
            // conversion.
            const int range = TGlowbench_HueSaturationClass::RangeOfHue(h);
            const int l2 = hs.lightnessTransfer(range)[static_cast<size_t>(l)];
            Px expected{0, 0, 0};
            if (l2 != 0) {
                const RgbTriple t = HlsToRgb(hs.hueTransfer(range)[static_cast<size_t>(h)],
                                             hs.saturationTransfer(range)[static_cast<size_t>(s)], l2);
                expected = {t.red, t.green, t.blue};
            }
            // ASSERT stops at the first mismatch, so one wrong setting reports a single pixel
            // instead of up to 140608 failures.
            ASSERT_EQ(at(out, x, y), expected) << GetParam().name << " at " << p.r << "," << p.g << "," << p.b;
        }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, HueSaturationPass,
    ::testing::Values(HueSatSettings{"neutral", {}, {}, {}},
                      HueSatSettings{"master up", {40, 0, 0, 0, 0, 0, 0}, {60, 0, 0, 0, 0, 0, 0}, {30, 0, 0, 0, 0, 0, 0}},
                      HueSatSettings{"master down", {-150, 0, 0, 0, 0, 0, 0}, {-70, 0, 0, 0, 0, 0, 0}, {-45, 0, 0, 0, 0, 0, 0}},
                      HueSatSettings{"every range its own", {10, -180, 90, 45, -30, 180, -90},
                                     {-20, 100, -100, 35, 80, -60, 15}, {5, -100, 100, -50, 60, 20, -80}},
                      HueSatSettings{"extreme sums", {180, 180, 180, 180, 180, 180, 180},
                                     {100, 100, 100, 100, 100, 100, 100}, {-100, -100, -100, -100, -100, -100, -100}},
                      // beyond the sliders the new hue leaves 0..255
                      HueSatSettings{"hue beyond a turn", {300, 300, 0, 0, 0, 0, -300}, {}, {}}),
    [](const ::testing::TestParamInfo<HueSatSettings>& info) {
        // Same sanitising as the identity suite: only letters, digits and '_' are allowed in
        // parameter names.
        std::string n = info.param.name;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c)))
                c = '_';
        return n;
    });

TEST(HlsToRgbTest, GreyAndPrimaries)
{
    // With saturation 0 the hue is ignored, and every channel equals the lightness.
    const RgbTriple grey = HlsToRgb(77, 0, 90);
    EXPECT_EQ(grey.red, 90);
    EXPECT_EQ(grey.green, 90);
    EXPECT_EQ(grey.blue, 90);
    const RgbTriple red = HlsToRgb(0, 255, 128);   // m2 = 1.0039, m1 = 0.0039 -> clamped ends
    EXPECT_EQ(red.red, 255);
    EXPECT_EQ(red.green, 1);
    EXPECT_EQ(red.blue, 1);
}

// ---------------------------------------------------------------- channel mixer

TEST(ChannelMixer, RedAt200DoublesAndClamps)
{
    // Weights are percentages: weight[o][i] mixes input i (red, green, blue) into output o. The
    // default leaves green and blue as they are.
    TGlowbench_ChannelMixerClass mx;
    mx.weight[0][0] = 200;
    QImage img = makeImage(3, 1, [](int x, int) { return Px{x == 0 ? 100 : (x == 1 ? 127 : 150), 7, 9}; });
    mx.Apply(img);
    // 100 * 2 = 200 and 127 * 2 = 254; 150 * 2 = 300, which clamps to 255.
    EXPECT_EQ(at(img, 0, 0), (Px{200, 7, 9}));
    EXPECT_EQ(at(img, 1, 0), (Px{254, 7, 9}));
    EXPECT_EQ(at(img, 2, 0), (Px{255, 7, 9}));
}

TEST(ChannelMixer, GoldenAndHalfwayValues)
{
    TGlowbench_ChannelMixerClass mx;
    mx.weight[0] = {50, 30, 20};   // red out = 0.5 R + 0.3 G + 0.2 B
    mx.weight[1] = {50, 0, 0};     // green out = R / 2, halves to even
    mx.weight[2] = {-100, 0, 100};
    QImage img = makeImage(2, 1, [](int x, int) { return x == 0 ? Px{100, 50, 25} : Px{3, 0, 200}; });
    mx.Apply(img);
    // First pixel: red 50 + 15 + 5 = 70, green 100/2 = 50, and blue -100 + 25 = -75, which clamps
    // to 0.
    EXPECT_EQ(at(img, 0, 0), (Px{70, 50, 0}));
    // Second pixel: red 1.5 + 40 = 41.5 and green 3/2 = 1.5 both land on halves, which round to
    // even, giving 42 and 2.
    EXPECT_EQ(at(img, 1, 0), (Px{roundEven(1.5 + 40.0), 2, 197}));
}

TEST(ChannelMixer, MatchesTheFloatingPointSumEverywhere)
{
    // A fixed seed keeps the runs repeatable. Rounds 10..19 use multiples of 50, so p*w/100 often
    // lands on .5 and exercises round-half-to-even.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> wd(-200, 200);
    for (int round = 0; round < 20; ++round) {
        TGlowbench_ChannelMixerClass mx;
        for (auto& row : mx.weight)
            for (auto& w : row)
                w = static_cast<int16_t>(round < 10 ? wd(rng) : 50 * (wd(rng) / 50));   // many ties
        const QImage original = noise(64, 32, static_cast<unsigned>(round));
        QImage img = original.copy();
        mx.Apply(img);
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 64; ++x) {
                const Px p = at(original, x, y);
                const Px q = at(img, x, y);
                const int outs[3] = {q.r, q.g, q.b};
                for (int o = 0; o < 3; ++o) {
                    const auto& w = mx.weight[static_cast<size_t>(o)];
                    const double v = p.r * w[0] / 100.0 + p.g * w[1] / 100.0 + p.b * w[2] / 100.0;
                    // The reference clamps before rounding, so negative sums give 0 and sums of
                    // 255 or more give 255.
                    const int expected = v <= 0 ? 0 : (v >= 255 ? 255 : roundEven(v));
                    ASSERT_EQ(outs[o], expected) << "round " << round << " output " << o;
                }
            }
    }
}

// Every 24-bit colour once (the width is odd so rows end off the eight-pixel step), for random
// weights and for weights in steps of 50 that tie often, against the one-value definition.
TEST(ChannelMixer, EveryColourMatchesMixValue)
{
    constexpr int kW = 4099, kH = 4094;   // a little over 2^24 pixels
    QImage original(kW, kH, QImage::Format_BGR888);
    for (int y = 0; y < kH; ++y) {
        uint8_t* row = original.scanLine(y);
        for (int x = 0; x < kW; ++x) {
            // The pixel index, masked to 24 bits, becomes the colour. It is stored blue, green,
            // red, the byte order of Format_BGR888, and the last 4090 colours repeat the first.
            const uint32_t c = static_cast<uint32_t>(y * kW + x) & 0xFFFFFFu;
            row[3 * x] = static_cast<uint8_t>(c);
            row[3 * x + 1] = static_cast<uint8_t>(c >> 8);
            row[3 * x + 2] = static_cast<uint8_t>(c >> 16);
        }
    }
    std::mt19937 rng(2024);
    std::uniform_int_distribution<int> wd(-200, 200);
    for (int round = 0; round < 2; ++round) {
        TGlowbench_ChannelMixerClass mx;
        for (auto& row : mx.weight)
            for (auto& w : row)
                w = static_cast<int16_t>(round == 0 ? wd(rng) : 50 * (wd(rng) / 50) + (wd(rng) % 2));
        QImage img = original.copy();
        mx.Apply(img);
        for (int y = 0; y < kH; ++y) {
            const uint8_t* in = original.constScanLine(y);
            const uint8_t* out = img.constScanLine(y);
            for (int x = 0; x < kW; ++x) {
                const int b = in[3 * x], g = in[3 * x + 1], r = in[3 * x + 2];
                for (int o = 0; o < 3; ++o) {
                    const auto& w = mx.weight[static_cast<size_t>(o)];
                    const int expected = TGlowbench_ChannelMixerClass::MixValue(r, g, b, w[0], w[1], w[2]);
                    // Output o (0 red, 1 green, 2 blue) sits at byte 2 - o of the BGR pixel.
                    ASSERT_EQ(out[3 * x + 2 - o], expected)
                        << "round " << round << " output " << o << " at " << x << "," << y;
                }
            }
        }
    }
}

// ---------------------------------------------------------------- brightness/contrast

struct BcCase {
    int v, brightness, contrast, expected;
};

class BrightnessContrast : public ::testing::TestWithParam<BcCase> {};

TEST_P(BrightnessContrast, Value)
{
    const BcCase c = GetParam();
    EXPECT_EQ(TGlowbench_ProcModule::BrightnessContrastValue(c.v, c.brightness, c.contrast), c.expected)
        << c.v << " " << c.brightness << " " << c.contrast;
}

// Brightness -100 empties the value before contrast applies. Contrast -100 sends every non-zero
// value to 128 but keeps 0 at 0. Brightness +20 adds 20 and clamps, so 250 becomes 255.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrightnessContrast,
    ::testing::Values(BcCase{100, -100, 0, 0}, BcCase{100, -100, 100, 0},   // gone before contrast
                      BcCase{1, 0, -100, 128}, BcCase{127, 0, -100, 128}, BcCase{200, 0, -100, 128},
                      BcCase{255, 0, -100, 128}, BcCase{0, 0, -100, 0},
                      BcCase{250, 20, 0, 255}, BcCase{40, 20, 0, 60},
                      // 1 - 0.5 * (2 * 0.21569)^2, by hand
                      BcCase{200, 0, 50, 231},
                      // 0.5 * sqrt(2 * 0.196078)
                      BcCase{50, 0, -50, 80},
                      BcCase{100, 0, 100, 0}, BcCase{200, 0, 100, 255}));

TEST(BrightnessContrastChannel, TouchesOnlyItsChannelAndIgnoresOthers)
{
    TGlowbench_ProcModule m;
    QImage img = onePixel({100, 100, 100});
    // Channel 3 is outside red..blue, so the pixel stays unchanged. The last argument adds
    // straight to the chosen channel (100 + 50 = 150, 100 - 30 = 70), as brightness does with zero
    // contrast.
    m.BrightnessContrastChannel(img, 3, 0, 50);
    EXPECT_EQ(at(img, 0, 0), (Px{100, 100, 100}));
    m.BrightnessContrastChannel(img, 2, 0, 50);
    EXPECT_EQ(at(img, 0, 0), (Px{100, 100, 150}));
    m.BrightnessContrastChannel(img, 0, 0, -30);
    EXPECT_EQ(at(img, 0, 0), (Px{70, 100, 150}));
}

// ---------------------------------------------------------------- histogram

TEST(Histogram, CountsLargestAndMean)
{
    TGlowbench_HistogramBase hb;
    hb.Compute(makeImage(4, 2, [](int x, int) { return Px{x, 10, 10}; }));
    // Index 1 is red, 2 green and 3 blue, and index 0 pools all three. Value 10 appears 8 times in
    // green and 8 times in blue, 16 in all.
    EXPECT_EQ(hb.histogram(1).counts[0], 2);
    EXPECT_EQ(hb.histogram(2).counts[10], 8);
    EXPECT_EQ(hb.histogram(0).counts[10], 16);
    EXPECT_EQ(hb.histogram(0).largest, 16);
    // mean is the average count per bin, the total samples over 256: the pooled 24 samples give
    // 24/256.
    EXPECT_DOUBLE_EQ(hb.histogram(0).mean, 24.0 / 256.0);
    EXPECT_DOUBLE_EQ(hb.histogram(3).mean, 8.0 / 256.0);
}

namespace {
// The canvas is 256 wide, so each value gets one column, and any pixel the drawing leaves alone
// stays gray. Bars are drawn in black, and the highlight in white.
QImage drawn(const TGlowbench_HistogramBase& hb, int index, bool highlight, int height = 100)
{
    QImage canvas(256, height, QImage::Format_RGB32);
    canvas.fill(Qt::gray);
    QPainter p(&canvas);
    hb.Draw(p, height, index, highlight, Qt::black);
    return canvas;
}
} // namespace

TEST(Histogram, OneColourBarIsCutAtTheTopOfTheBox)
{
    TGlowbench_HistogramBase hb;
    hb.Compute(solid(64, 64, {90, 90, 90}));
    const QImage c = drawn(hb, 0, true);
    // All 4096 samples sit at 90, far above the scale. The bar fills column 90 over every row,
    // 0..99, and its neighbour stays gray.
    for (int y = 0; y < 100; ++y)
        EXPECT_EQ(c.pixel(90, y), QColor(Qt::black).rgb()) << y;
    EXPECT_EQ(c.pixel(89, 99), QColor(Qt::gray).rgb());
}

TEST(Histogram, EvenHistogramBarsAndHighlight)
{
    TGlowbench_HistogramBase hb;
    // A ramp gives one count per value in each channel, so largest equals mean.
    hb.Compute(makeImage(256, 1, [](int x, int) { return Px{x, x, x}; }));   // largest = mean
    const QImage c = drawn(hb, 1, true);
    // hgt = H - 1 = 99: rows 1..99, the top row of the bar white
    EXPECT_EQ(c.pixel(10, 0), QColor(Qt::gray).rgb());
    EXPECT_EQ(c.pixel(10, 1), QColor(Qt::white).rgb());
    EXPECT_EQ(c.pixel(10, 2), QColor(Qt::black).rgb());
    EXPECT_EQ(c.pixel(10, 99), QColor(Qt::black).rgb());
    const QImage plain = drawn(hb, 1, false);
    EXPECT_EQ(plain.pixel(10, 1), QColor(Qt::black).rgb());
    // Index 4 is past the four histograms, so nothing is drawn.
    const QImage none = drawn(hb, 4, true);
    EXPECT_EQ(none.pixel(10, 99), QColor(Qt::gray).rgb());
}

TEST(Histogram, TinyPictureDoesNotDivideByAZeroScale)
{
    TGlowbench_HistogramBase hb;
    hb.Compute(makeImage(2, 1, [](int x, int) { return Px{x * 200, 0, 0}; }));   // 4 * mean = 0.03
    const QImage c = drawn(hb, 1, false, 50);
    // scale falls back to one count: a full bar of H - 1 rows
    EXPECT_EQ(c.pixel(200, 49), QColor(Qt::black).rgb());
    EXPECT_EQ(c.pixel(200, 1), QColor(Qt::black).rgb());
    EXPECT_EQ(c.pixel(200, 0), QColor(Qt::gray).rgb());
}

TEST(HlsTablesTest, TablesGiveTheFormulasResultsEverywhere)
{
    // The tables must match the formulas for all 2^24 hue, saturation and lightness triples.
    // Saturation must also match for every max > min pair, both as a double and as a float rounded
    // the same way.
    const HlsTables& t = HlsTables::instance();
    for (int s = 0; s < 256; ++s)
        for (int l = 0; l < 256; ++l)
            for (int h = 0; h < 256; ++h) {
                const RgbTriple a = HlsToRgb(h, s, l);
                const RgbTriple b = t.toRgb(h, s, l);
                ASSERT_TRUE(a.red == b.red && a.green == b.green && a.blue == b.blue) << h << " " << s << " " << l;
            }
    for (int mx = 1; mx < 256; ++mx)
        for (int mn = 0; mn < mx; ++mn) {
            const int l = (mx + mn + 1) / 2;
            // Saturation depends only on max and min, so the pixel (mx, mn, mn) stands for every
            // pixel with those extremes.
            const HueSat hs = RgbToHueSat(mx, mn, mn, mx, mn, l);
            ASSERT_EQ(t.saturation(mx, mn), roundEven(hs.saturation));
            ASSERT_EQ(t.saturationViaFloat(mx, mn), roundEven(static_cast<float>(hs.saturation)));
        }
}

TEST(HlsTablesTest, RoundedHueMatchesTheFormula)
{
    // Hue is checked for all six orderings of max, middle and min. Max and min sit on a coarse
    // grid (steps of 3 and 2), and every middle value between them is tried.
    const HlsTables& t = HlsTables::instance();
    for (int mx = 1; mx < 256; mx += 3)
        for (int mn = 0; mn < mx; mn += 2)
            for (int mid = mn; mid <= mx; ++mid) {
                const int px[6][3] = {{mx, mid, mn}, {mx, mn, mid}, {mid, mx, mn}, {mn, mx, mid}, {mid, mn, mx}, {mn, mid, mx}};
                for (const auto& p : px)
                    ASSERT_EQ(t.roundedHue(p[0], p[1], p[2], mx, mn), roundEven(HueOf(p[0], p[1], p[2], mx, mn)));
            }
}
