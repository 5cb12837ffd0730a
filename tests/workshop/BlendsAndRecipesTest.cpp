// Fixed-point blends and the dialogs' recipes.
#include "WorkshopTestUtil.h"

#include "workshop/GlowbenchPixel.h"
#include "workshop/Glowbench_ProcModule.h"
#include "workshop/Glowbench_Recipes.h"

#include <gtest/gtest.h>
#include <functional>
#include <set>

using namespace kx::workshop;
using namespace kx::workshop::test;

// Mul255 is checked against rounded a·b/255 for all 65536 byte pairs, so the shift-based formula
// in the note above the cases must agree with true rounding everywhere. BlendWeight turns a
// percent into a byte weight: 0 gives 0, 50 gives 128 and 99 gives 253.
TEST(BlendArithmetic, MulIsRoundedProductOver255)
{
    for (int a = 0; a < 256; ++a)
        for (int b = 0; b < 256; ++b)
            ASSERT_EQ(Mul255(a, b), static_cast<int>(std::floor(a * b / 255.0 + 0.5))) << a << " " << b;
    EXPECT_EQ(BlendWeight(99), 253);
    EXPECT_EQ(BlendWeight(50), 128);
    EXPECT_EQ(BlendWeight(0), 0);
}

// Each case holds one base pixel, one layer pixel, a lambda that calls one blend on the module and
// returns its status, and the base pixel expected afterwards.
struct BlendCase {
    const char* name;
    Px base, layer;
    std::function<int(TGlowbench_ProcModule&, QImage&, const QImage&)> run;
    Px expected;
};

class Blend : public ::testing::TestWithParam<BlendCase> {};

// The base is blended in place, so the check reads the base image, and a status other than 0 fails
// the case. For example, "burn half" reaches target 116, then moves 200 toward it by mul(84, 128)
// = 42 to give 158.
TEST_P(Blend, OnePixel)
{
    const BlendCase& c = GetParam();
    TGlowbench_ProcModule m;
    QImage base = onePixel(c.base);
    const QImage layer = onePixel(c.layer);
    ASSERT_EQ(c.run(m, base, layer), 0) << c.name;
    EXPECT_EQ(at(base, 0, 0), c.expected) << c.name;
}

// All worked by hand from mul(a, b) = (t + (t >> 8)) >> 8, t = a b + 128.
INSTANTIATE_TEST_SUITE_P(
    Hand, Blend,
    ::testing::Values(
        BlendCase{"burn, layer 0", {200, 9, 9}, {0, 9, 9},
                  [](auto& m, auto& b, auto& l) { return m.BurnChannel(b, l, 0, 100); }, {0, 9, 9}},
        BlendCase{"burn full", {200, 9, 9}, {100, 9, 9},   // 255 - 14080 div 100
                  [](auto& m, auto& b, auto& l) { return m.BurnChannel(b, l, 0, 100); }, {115, 9, 9}},
        BlendCase{"burn half", {200, 9, 9}, {100, 9, 9},   // target 255 - 14080 div 101 = 116
                  [](auto& m, auto& b, auto& l) { return m.BurnChannel(b, l, 0, 50); }, {158, 9, 9}},
        BlendCase{"darken blue", {10, 20, 200}, {90, 90, 90},
                  [](auto& m, auto& b, auto& l) { return m.DarkenChannel(b, l, 2, 100); }, {10, 20, 90}},
        BlendCase{"multiply green half", {9, 200, 9}, {9, 100, 9},   // target 78
                  [](auto& m, auto& b, auto& l) { return m.MultiplyChannel(b, l, 1, 50); }, {9, 139, 9}},
        BlendCase{"multiply all", {200, 255, 0}, {100, 77, 255},
                  [](auto& m, auto& b, auto& l) { return m.MultiplyAll(b, l, 100); }, {78, 77, 0}},
        BlendCase{"multiply all 0 %", {200, 255, 0}, {100, 77, 255},
                  [](auto& m, auto& b, auto& l) { return m.MultiplyAll(b, l, 0); }, {200, 255, 0}},
        BlendCase{"overlay c 127, layer 0", {127, 127, 127}, {0, 0, 0},
                  [](auto& m, auto& b, auto& l) { return m.OverlayAll(b, l, 100); }, {0, 0, 0}},
        BlendCase{"overlay light and dark", {200, 50, 127}, {100, 100, 255},
                  [](auto& m, auto& b, auto& l) { return m.OverlayAll(b, l, 100); }, {189, 39, 255}},
        BlendCase{"overlay factor 0 counts as 1", {200, 200, 200}, {100, 100, 100},   // c = 128
                  [](auto& m, auto& b, auto& l) { return m.OverlayAll(b, l, 0); }, {101, 101, 101}},
        BlendCase{"overlay factor 300 stays in the byte", {0, 255, 10}, {200, 10, 255},
                  [](auto& m, auto& b, auto& l) { return m.OverlayAll(b, l, 300); }, {0, 255, 0}},
        BlendCase{"soft light v 0", {0, 0, 0}, {255, 100, 0},
                  [](auto& m, auto& b, auto& l) { return m.SoftLightAll(b, l); }, {0, 0, 0}},
        BlendCase{"soft light v 10 layer 255", {10, 10, 10}, {255, 255, 255},   // mul(10, 500)
                  [](auto& m, auto& b, auto& l) { return m.SoftLightAll(b, l); }, {20, 20, 20}},
        BlendCase{"soft light mix", {100, 100, 100}, {200, 200, 200},   // 78 + mul(100, 144)
                  [](auto& m, auto& b, auto& l) { return m.SoftLightMixAll(b, l, 100); }, {134, 134, 134}}),
    [](const auto& info) {
        // gtest accepts only letters, digits and underscores in parameter names, so every other
        // character becomes '_'. For example, "burn, layer 0" becomes "burn__layer_0".
        std::string s = info.param.name;
        for (char& ch : s)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return s;
    });

// Inverting green gives 255 - 20 = 235. Channel 3 and channel -1 are out of range, and a 2x1 layer
// does not match the 1x1 base. The last check shows that the three rejected calls leave the
// inverted pixel as it was.
TEST(Blend, InvertAndArgumentChecks)
{
    TGlowbench_ProcModule m;
    QImage img = onePixel({10, 20, 30});
    EXPECT_EQ(m.InvertChannel(img, 1), 0);
    EXPECT_EQ(at(img, 0, 0), (Px{10, 235, 30}));
    EXPECT_EQ(m.InvertChannel(img, 3), TGlowbench_ProcModule::BadArgument);
    const QImage other = solid(2, 1, {1, 1, 1});
    EXPECT_EQ(m.MultiplyAll(img, other, 50), TGlowbench_ProcModule::SizeMismatch);
    EXPECT_EQ(m.BurnChannel(img, onePixel({1, 1, 1}), -1, 50), TGlowbench_ProcModule::BadArgument);
    EXPECT_EQ(at(img, 0, 0), (Px{10, 235, 30}));
}

// Qt shares the pixel data until one image is written, so the blend must detach the base before
// writing or the layer would change too. Worked: t = 200·200 + 128 = 40128, (40128 + 156) >> 8 =
// 157.
TEST(Blend, BaseSharingDataWithTheLayerLeavesTheLayerAlone)
{
    TGlowbench_ProcModule m;
    QImage base = onePixel({200, 200, 200});
    const QImage layer = base;   // implicitly shared
    m.MultiplyAll(base, layer, 100);
    EXPECT_EQ(at(base, 0, 0), (Px{157, 157, 157}));
    EXPECT_EQ(at(layer, 0, 0), (Px{200, 200, 200}));
}

// ---------------------------------------------------------------- recipes

TEST(Recipes, SkinToneByHand)
{
    TGlowbench_ProcModule m;
    QImage img = onePixel({100, 100, 100});
    // The first field picks the tone and the second is 0 here, so only the channel shifts apply.
    ApplySkinTone(m, img, {3, 0});   // green + 6 % of red, blue + 12 % of green
    EXPECT_EQ(at(img, 0, 0), (Px{100, 106, 112}));
    QImage img2 = onePixel({100, 100, 100});
    ApplySkinTone(m, img2, {3, 4});
    // With a second field of 4, the expected red comes from BrightnessContrastValue(100, 4, 4).
    // The test ties the recipe to that helper instead of to a fixed number.
    EXPECT_EQ(at(img2, 0, 0).r, TGlowbench_ProcModule::BrightnessContrastValue(100, 4, 4));
}

TEST(Recipes, CameraCorrectionOnGrey)
{
    TGlowbench_ProcModule m;
    QImage img = onePixel({100, 100, 100});
    // On a grey pixel, red stays at 100 while green and blue both rise by 6.
    ApplyCameraCorrection(m, img, 10);
    EXPECT_EQ(at(img, 0, 0), (Px{100, 106, 106}));
}

TEST(Recipes, ColorCastMovesTheNamedChannel)
{
    TGlowbench_ProcModule m;
    struct Case {
        int type;
        std::function<bool(Px before, Px after)> check;
    };
    // Each check compares the gap between two channels before and after, so it holds however much
    // all channels shift together. Only the direction of the named cast matters.
    const Case cases[] = {
        {0, [](Px b, Px a) { return a.r - a.g < b.r - b.g; }},   // less red
        {1, [](Px b, Px a) { return a.b - a.r > b.b - b.r; }},   // more blue (against yellow)
        {2, [](Px b, Px a) { return a.b - a.r < b.b - b.r; }},   // less blue
        {3, [](Px b, Px a) { return a.g - a.r < b.g - b.r; }},   // less green
    };
    for (const Case& c : cases) {
        const Px before{200, 190, 180};
        QImage img = onePixel(before);
        ApplyColorCast(m, img, {c.type, 60});
        EXPECT_TRUE(c.check(before, at(img, 0, 0))) << c.type;
    }
}

TEST(Recipes, EveryPresetRunsAndOthersDoNothing)
{
    TGlowbench_ProcModule m;
    // The values stay within a byte: x·4 ≤ 252, y·5 ≤ 235, (x + y)·2 ≤ 220. The gradient gives
    // every preset something to change.
    const QImage original = makeImage(64, 48, [](int x, int y) { return Px{x * 4, y * 5, (x + y) * 2}; });
    EffectSettings s;
    for (int code : {1, 30, 32, 34, 37, 60, 61, 62, 63}) {
        EXPECT_TRUE(IsEffectCode(code));
        QImage img = original.copy();
        EXPECT_TRUE(ApplySpecialEffect(m, img, code, s)) << code;
        EXPECT_FALSE(samePixels(img, original)) << code;
    }
    // These are neighbours of valid codes and a negative code. Each must be rejected, and the
    // picture must not be touched.
    for (int code : {0, 2, 31, 64, -1}) {
        EXPECT_FALSE(IsEffectCode(code));
        QImage img = original.copy();
        EXPECT_FALSE(ApplySpecialEffect(m, img, code, s));
        EXPECT_TRUE(samePixels(img, original));
    }
}

TEST(Recipes, BlackAndWhitePresets)
{
    TGlowbench_ProcModule m;
    const QImage original = makeImage(64, 48, [](int x, int y) { return Px{x * 4, y * 5, (x + y) * 2}; });
    EffectSettings s;
    // Preset 62 must give r = g = b at every pixel.
    QImage grey = original.copy();
    ApplySpecialEffect(m, grey, 62, s);
    std::set<int> bw;
    QImage thresh = original.copy();
    // Preset 63 thresholds automatically. Comparing the set with {0, 255} requires both black and
    // white to occur, and nothing else.
    s.blackWhite.automatic = true;
    ApplySpecialEffect(m, thresh, 63, s);
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const Px g = at(grey, x, y);
            EXPECT_TRUE(g.r == g.g && g.g == g.b);
            bw.insert(at(thresh, x, y).r);
        }
    EXPECT_EQ(bw, (std::set<int>{0, 255}));
}

TEST(Recipes, SunsetWithNeutralBrightUsesGammaOne)
{
    // Bright 127 means gamma 1; red gain 0 keeps the red layer's high end at 255, and with a low
    // of 20 a value of 20 maps to 0 in the layer.
    TGlowbench_ProcModule m;
    EffectSettings s;
    // The fields are red gain, low and bright, in the order the comment above gives them.
    s.sunsetStrong = {0, 0, 127};
    QImage img = onePixel({20, 128, 255});
    ApplySpecialEffect(m, img, 61, s);
    // picture blue: levels 20..255 -> 255 stays; layer red: 20 -> 0; overlay at factor 100
    EXPECT_EQ(at(img, 0, 0).r, 2 * 20 * 0 / 255);
    EXPECT_EQ(at(img, 0, 0).b, 255);
}
