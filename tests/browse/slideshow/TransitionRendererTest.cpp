/*
 * Checks the transition renderer and its catalogue against every effect number from 1 to
 * kEffectCount. Each effect starts exactly on the old picture, ends exactly on the new one, and at
 * 0.5 matches neither. Mask effects only ever show one of the two pictures' pixels and never turn
 * a pixel back. Numbers outside the range map to family None. Effect 0 jumps to the new picture as
 * soon as progress passes 0. A smaller new picture is centred on black, and set directions uncover
 * the expected side first.
 */
#include "browse/slideshow/TransitionCatalogue.h"
#include "browse/slideshow/TransitionRenderer.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>
#include <vector>

namespace {

using namespace kx::slideshow;

// Two pictures that differ at every pixel and change along both axes, so a shifted or scaled
// copy is told apart from the original.
QImage Pattern(int w, int h, int seed)
{
    // The blue channel alone separates the two pictures everywhere: 20 for seed 0 and 200 for seed
    // 1. So any pixel can be traced to the picture it came from.
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb((x * 3 + seed * 7) & 0x7F, (y * 5 + seed) & 0xFF, seed ? 200 : 20));
    return img;
}

class EveryEffect : public ::testing::TestWithParam<int> {
protected:
    QImage from = Pattern(160, 120, 0);
    QImage to = Pattern(160, 120, 1);
};

TEST_P(EveryEffect, StartsOnTheOldPictureEndsOnTheNewAndShowsBothHalfway)
{
    TTransitionRenderer r;
    r.Begin(from, to, GetParam());
    EXPECT_EQ(r.Frame(0), from);
    // copy() keeps the halfway frame apart from whatever later Frame calls return.
    const QImage half = r.Frame(0.5).copy();
    EXPECT_NE(half, from);
    EXPECT_NE(half, to);
    EXPECT_EQ(r.Frame(1), to);
}

std::vector<int> MaskEffectNumbers()
{
    std::vector<int> numbers;
    // Only effects whose family UsesMask reports true are gathered for the mask test.
    for (int n = 1; n <= kEffectCount; ++n)
        if (TTransitionRenderer::UsesMask(EffectOf(n).family))
            numbers.push_back(n);
    return numbers;
}

class EveryMaskEffect : public EveryEffect {};

TEST_P(EveryMaskEffect, OnlyEverPicksPixelsAndNeverTakesThemBack)
{
    TTransitionRenderer r;
    r.Begin(from, to, GetParam());
    QImage previous = r.Frame(0).copy();
    for (int step = 1; step <= 10; ++step) {
        const QImage& frame = r.Frame(step / 10.0);
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x) {
                const QRgb p = frame.pixel(x, y);
                ASSERT_TRUE(p == from.pixel(x, y) || p == to.pixel(x, y)) << x << "," << y;
                // Once a pixel shows the new picture it must keep doing so at every later step.
                if (previous.pixel(x, y) == to.pixel(x, y))
                    ASSERT_EQ(p, to.pixel(x, y)) << "pixel went back at " << x << "," << y << " step " << step;
            }
        previous = frame.copy();
    }
}

// Range is half-open, so the upper bound kEffectCount + 1 still includes the last effect.
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryEffect, ::testing::Range(1, kEffectCount + 1));
INSTANTIATE_TEST_SUITE_P(Catalogue, EveryMaskEffect, ::testing::ValuesIn(MaskEffectNumbers()));

TEST(TransitionCatalogue, NumbersOneToOneHundredFiftyAreEffectsAndOthersNone)
{
    EXPECT_EQ(EffectOf(0).family, EffectFamily::None);
    EXPECT_EQ(EffectOf(kEffectCount + 1).family, EffectFamily::None);
    EXPECT_EQ(EffectOf(-3).family, EffectFamily::None);
    for (int n = 1; n <= kEffectCount; ++n)
        EXPECT_NE(EffectOf(n).family, EffectFamily::None) << n;
}

TEST(TransitionRenderer, EffectZeroIsTheNewPictureAtOnce)
{
    const QImage from = Pattern(40, 30, 0), to = Pattern(40, 30, 1);
    EXPECT_EQ(RenderTransition(from, to, 0, 0.0), from);
    // Even a small progress of 0.05 already gives the whole new picture.
    EXPECT_EQ(RenderTransition(from, to, 0, 0.05), to);
}

TEST(TransitionRenderer, SmallerNewPictureIsCentredOnBlack)
{
    const QImage from = Pattern(40, 30, 0);
    QImage to(20, 10, QImage::Format_RGB32);
    to.fill(Qt::white);
    // The 20x10 picture is centred in the 40x30 frame at offset ((40-20)/2, (30-10)/2) = (10,10),
    // covering x 10..29 and y 10..19. So (10,10) is its top-left pixel and (9,10) is black just
    // outside it.
    const QImage last = RenderTransition(from, to, 2, 1.0);
    EXPECT_EQ(last.pixel(0, 0), qRgb(0, 0, 0));
    EXPECT_EQ(last.pixel(20, 15), qRgb(255, 255, 255));
    EXPECT_EQ(last.pixel(10, 10), qRgb(255, 255, 255));
    EXPECT_EQ(last.pixel(9, 10), qRgb(0, 0, 0));
}

// Directions are what the user sees: a wipe to the right uncovers the left side first.
TEST(TransitionRenderer, DirectionsReachTheExpectedSideFirst)
{
    const QImage from = Pattern(100, 80, 0), to = Pattern(100, 80, 1);
    struct Case {
        int effect;
        QPoint early, late;
    };
    const Case cases[] = {
        {2, {5, 40}, {95, 40}},   // wipe right
        {3, {95, 40}, {5, 40}},   // wipe left
        {4, {50, 5}, {50, 75}},   // wipe down
        {5, {50, 75}, {50, 5}},   // wipe up
        {58, {50, 40}, {2, 2}},   // circle opening from the middle
        {59, {2, 2}, {50, 40}},   // circle closing to the middle
        {10, {50, 40}, {2, 40}},  // barn door opening
    };
    for (const Case& c : cases) {
        // At progress 0.3 the early point must already show the new picture and the late point
        // must still show the old one.
        const QImage f = RenderTransition(from, to, c.effect, 0.3);
        EXPECT_EQ(f.pixel(c.early), to.pixel(c.early)) << "effect " << c.effect;
        EXPECT_EQ(f.pixel(c.late), from.pixel(c.late)) << "effect " << c.effect;
    }
}

} // namespace
