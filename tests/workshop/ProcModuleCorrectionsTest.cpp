// White balance by point, fill light, automatic levels, grey and black-and-white.
#include "WorkshopTestUtil.h"

#include "workshop/Glowbench_ProcModule.h"

#include <gtest/gtest.h>

using namespace kx::workshop;
using namespace kx::workshop::test;

TEST(WhiteBalance, GreyPickChangesNothing)
{
    TGlowbench_ProcModule m;
    const QImage original = noise(61, 17);
    // A pick with r = g = b gives zero offsets, including at the ends 0 and 255.
    for (int g : {0, 77, 255}) {
        QImage img = original.copy();
        m.WhiteBalanceByPoint(img, g, g, g);
        EXPECT_TRUE(samePixels(img, original)) << g;
    }
}

TEST(WhiteBalance, ShiftsEachChannelToThePickedGrey)
{
    TGlowbench_ProcModule m;
    // grey = round(63 + 88.5 + 9.9) = 161: offsets -49, +11, +71
    QImage img = makeImage(3, 1, [](int x, int) {
        return x == 0 ? Px{210, 150, 90} : (x == 1 ? Px{100, 100, 100} : Px{30, 250, 200});
    });
    m.WhiteBalanceByPoint(img, 210, 150, 90);
    EXPECT_EQ(at(img, 0, 0), (Px{161, 161, 161}));
    EXPECT_EQ(at(img, 1, 0), (Px{51, 111, 171}));
    // 30 - 49 clamps to 0, while 250 + 11 and 200 + 71 clamp to 255.
    EXPECT_EQ(at(img, 2, 0), (Px{0, 255, 255}));
}

TEST(FillLight, ThresholdZeroWithoutFeatherLeavesThePicture)
{
    TGlowbench_ProcModule m;
    // every pixel has a luminance of at least 1, or is pure black
    const QImage original = makeImage(80, 40, [](int x, int y) {
        return (x + y) % 7 == 0 ? Px{0, 0, 0} : Px{(x * 3) % 256, 1 + (y * 5) % 255, (x * y) % 256};
    });
    QImage img = original.copy();
    // The arguments are threshold, passes, opacity and feather. With threshold 0, every lit pixel
    // is masked out. The black pixels are screened with themselves, and the screen of 0 is 0, so
    // they stay black.
    m.AddSomeLight(img, 0, 4, 100, 0);
    EXPECT_TRUE(samePixels(img, original));
}

TEST(FillLight, OnePassByHand)
{
    TGlowbench_ProcModule m;
    QImage img = makeImage(2, 1, [](int x, int) { return x == 0 ? Px{100, 100, 100} : Px{200, 200, 200}; });
    // lum 100 -> mask 100; alpha = mul(round(127.5) = 128, 155) = 78; screen(100) = 161;
    // t = 61 * 78 + 128 = 4886 -> 100 + 19. The 200 pixel is above the threshold: mask 255.
    m.AddSomeLight(img, 150, 1, 50, 0);
    // The 100 pixel is lifted by mul(61, 78) = 19.
    EXPECT_EQ(at(img, 0, 0), (Px{119, 119, 119}));
    EXPECT_EQ(at(img, 1, 0), (Px{200, 200, 200}));
}

TEST(FillLight, FeatherOfAnEvenMaskChangesNothingAndMask255IsNeverTouched)
{
    TGlowbench_ProcModule m;
    QImage a = solid(30, 20, {60, 70, 80});
    QImage b = a.copy();
    // A uniform picture gives a uniform mask, and blurring a constant mask leaves it as it is. So
    // feather 7 must match feather 0, while the light itself still changes the pixels.
    m.AddSomeLight(a, 200, 2, 60, 0);
    m.AddSomeLight(b, 200, 2, 60, 7);
    EXPECT_TRUE(samePixels(a, b));
    EXPECT_NE(at(a, 0, 0), (Px{60, 70, 80}));

    QImage bright = solid(30, 20, {150, 160, 170});
    // Every luminance is above the threshold of 100, so the mask is 255 and the alpha is 0, even
    // after 5 passes.
    m.AddSomeLight(bright, 100, 5, 100, 3);
    EXPECT_EQ(at(bright, 5, 5), (Px{150, 160, 170}));
}

TEST(FillLight, FeatherSoftensTheMaskEdge)
{
    TGlowbench_ProcModule m;
    // left half dark (lit), right half bright (masked out): feathering lets light spill
    // a little into the bright side's border and less into the dark side's
    const auto pic = [](int x, int) { return x < 20 ? Px{40, 40, 40} : Px{120, 120, 120}; };
    QImage hard = makeImage(40, 20, pic);
    QImage soft = makeImage(40, 20, pic);
    m.AddSomeLight(hard, 100, 1, 100, 0);
    m.AddSomeLight(soft, 100, 1, 100, 2);
    // Without feathering, column 21 is fully masked. With feather 2, the blurred mask lets some
    // light reach it, and column 19 gets less than its hard-edged value.
    EXPECT_EQ(at(hard, 21, 10), (Px{120, 120, 120}));
    EXPECT_GT(at(soft, 21, 10).g, 120);
    EXPECT_LT(at(soft, 19, 10).g, at(hard, 19, 10).g);
}

TEST(AutoLevels, BalancedFullRangeDoesNothing)
{
    TGlowbench_ProcModule m;
    // luminance spans 0..255 evenly
    const QImage ramp = makeImage(256, 8, [](int x, int) { return Px{x, x, x}; });
    QImage img = ramp.copy();
    // The 5 sets how many pixels are cut at each end, as worked in the next test. A ramp that
    // already spans 0..255 must come out unchanged.
    m.AutoExposure(img, 5);
    EXPECT_TRUE(samePixels(img, ramp));
    // every channel spans 0..255 evenly, though their luminance does not
    const QImage mixed = makeImage(256, 8, [](int x, int y) { return Px{x, (x + 3 * y) % 256, 255 - x}; });
    img = mixed.copy();
    // The per-channel variant looks at each channel alone, so the uneven luminance does not
    // matter.
    m.AutoWhiteBalance(img, 5);
    EXPECT_TRUE(samePixels(img, mixed));
}

TEST(AutoLevels, DarkGreyPictureByHand)
{
    // values 0..100, 100 pixels each; cut = round(10100 * 5 / 25600) = 2.
    // lighten A = round(39525 / 410) = 96: 0 -> 96, 50 -> 127, 100 -> 158 (lo + hi = 254);
    // stretch A = round(96 * 255 / 31) = 790: 96 -> 0, 127 stays, 158 -> 254.
    const QImage original = makeImage(101, 100, [](int x, int) { return Px{x, x, x}; });
    // All three channels are equal, so the per-channel histograms match the luminance histogram,
    // and both modes must give the same numbers.
    for (bool perChannel : {false, true}) {
        TGlowbench_ProcModule m;
        QImage img = original.copy();
        if (perChannel)
            m.AutoWhiteBalance(img, 5);
        else
            m.AutoExposure(img, 5);
        EXPECT_EQ(at(img, 0, 0), (Px{0, 0, 0}));
        EXPECT_EQ(at(img, 50, 0), (Px{127, 127, 127}));
        EXPECT_EQ(at(img, 100, 0), (Px{254, 254, 254}));
    }
}

TEST(AutoLevels, DarkEndAt127DoesNotFail)
{
    // 127..140: hi - lo = 13 skips the balancing, so the stretch meets lo = 127 (its divisor is
    // 127 - lo) and takes the limit: 127 stays, everything above goes to white.
    EXPECT_EQ(TGlowbench_ProcModule::StretchAmount(127), 65025);
    // Away from 127, the amount is round(255·lo / |127 - lo|): 126 gives 32130 and 128 gives
    // 32640. At 127 the division by zero is replaced by 65025.
    EXPECT_EQ(TGlowbench_ProcModule::StretchAmount(126), 32130);
    EXPECT_EQ(TGlowbench_ProcModule::StretchAmount(128), 32640);
    TGlowbench_ProcModule m;
    QImage img = makeImage(14, 10, [](int x, int) { return Px{127 + x, 127 + x, 127 + x}; });
    EXPECT_EQ(m.AutoExposure(img, 5), 0);
    EXPECT_EQ(at(img, 0, 0), (Px{127, 127, 127}));
    for (int x = 1; x < 14; ++x)
        EXPECT_EQ(at(img, x, 3), (Px{255, 255, 255})) << x;
}

TEST(AutoLevels, WhiteBalanceWorksPerChannel)
{
    TGlowbench_ProcModule m;
    // red already spans the range; blue is squeezed into the shadows
    QImage img = makeImage(256, 4, [](int x, int) { return Px{x, x, x * 100 / 255}; });
    m.AutoWhiteBalance(img, 5);
    // Red already spans the full range, so its midpoint stays at 128. Blue, which tops out at 100,
    // is stretched to above 240.
    EXPECT_EQ(at(img, 128, 0).r, 128);
    EXPECT_GT(at(img, 255, 0).b, 240);
}

TEST(Grey, LuminanceByHand)
{
    TGlowbench_ProcModule m;
    QImage img = onePixel({200, 100, 50});   // 3.60845 + 71.516 + 42.5342 = 117.66
    m.ToGrey(img);
    // The weighted sum 117.66 rounds to 118. White staying at 255 shows that the weights add up to
    // a full byte without overflow.
    EXPECT_EQ(at(img, 0, 0), (Px{118, 118, 118}));
    QImage white = onePixel({255, 255, 255});
    m.ToGrey(white);
    EXPECT_EQ(at(white, 0, 0), (Px{255, 255, 255}));
}

TEST(ProcModule, NullPictureIsReported)
{
    TGlowbench_ProcModule m;
    QImage none;
    // A null QImage is reported through the status, not processed, on each entry point tried.
    EXPECT_EQ(m.AutoExposure(none), TGlowbench_ProcModule::NoPicture);
    EXPECT_EQ(m.AddSomeLight(none, 1, 1, 1, 1), TGlowbench_ProcModule::NoPicture);
    EXPECT_EQ(m.ToGrey(none), TGlowbench_ProcModule::NoPicture);
}

TEST(ProcModule, OtherFormatsAreTurnedInto24Bits)
{
    TGlowbench_ProcModule m;
    QImage img(3, 2, QImage::Format_ARGB32);
    img.fill(qRgb(200, 100, 50));
    m.ToGrey(img);
    // The ARGB32 input is converted in place to BGR888 before processing. The grey value matches
    // the 24-bit case because the fill colour is the same.
    EXPECT_EQ(img.format(), QImage::Format_BGR888);
    EXPECT_EQ(at(img, 2, 1), (Px{118, 118, 118}));
}

TEST(FillLight, DialogArguments)
{
    struct Case {
        int strength, feather;
        bool off;
        double reduction;
        int passes, opacity, outFeather;
    };
    // Strengths above 100 are split into passes. For example, 250 gives 3 passes at 83 each, and
    // even 100 gives 2 passes at 50. When the feather is off, the result is 0. A reduction of 1.49
    // leaves a feather of 5, while 1.5 gives 2, with 2.5 rounded to even.
    const Case cases[] = {
        {60, 5, false, 1.0, 1, 60, 5},    {60, 5, false, 1.5, 1, 60, 2},   // 2.5 to even
        {60, 7, false, 2.0, 1, 60, 4},    {60, 5, true, 2.0, 1, 60, 0},
        {150, 5, false, 1.49, 2, 75, 5},  {400, 5, false, 1.0, 5, 80, 5},
        {250, 5, false, 1.0, 3, 83, 5},   {100, 5, false, 1.0, 2, 50, 5},
    };
    for (const Case& c : cases) {
        const auto a = TGlowbench_ProcModule::FillLightFromDialog(c.strength, c.feather, c.off, c.reduction);
        EXPECT_EQ(a.passes, c.passes) << c.strength;
        EXPECT_EQ(a.opacity, c.opacity) << c.strength;
        EXPECT_EQ(a.feather, c.outFeather) << c.strength << " " << c.reduction;
    }
}
