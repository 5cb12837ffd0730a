/*
 * Tests the pure zoom rules shared by the window and the loading worker. They cover stepping
 * between fixed zoom stops, fitting or filling an 800x600 view, choosing a percent per zoom mode,
 * and sizing a reduced copy of a large picture along with its scale factor.
 */
#include "workshop/GlowbenchZoom.h"

#include <gtest/gtest.h>

namespace kx::workshop {
namespace {

// The start percent, followed by the expected result of one zoom-in step and one zoom-out step
// from it.
struct Step {
    double from, in, out;
};

TEST(GlowbenchZoomTest, StepsInAndOut)
{
    // Values between stops move to the next stop in each direction. For example, 80 moves to 100
    // or 66. At 1500, zooming in stays at 1500, so that is the top.
    const Step steps[] = {
        {125, 150, 50}, {100, 150, 66}, {80, 100, 66}, {66, 100, 50}, {40, 50, 33}, {30, 33, 25},
        {22, 25, 20}, {12, 20, 10}, {7, 10, 5}, {5, 10, 5}, {3, 5, 3}, {1500, 1500, 1450}, {1499, 1500, 1400},
    };
    for (const Step& s : steps) {
        EXPECT_DOUBLE_EQ(GlowbenchZoomIn(s.from), s.in) << s.from;
        EXPECT_DOUBLE_EQ(GlowbenchZoomOut(s.from), s.out) << s.from;
    }
}

TEST(GlowbenchZoomTest, FitNeverEnlargesButFillDoes)
{
    // Fit is min(800/400, 600/300) = 2, capped at 100 % unless the last argument asks to fill. For
    // 1600x1000, min(0.5, 0.6) gives 50. For 1000x1200, min(0.8, 0.5) also gives 50.
    EXPECT_DOUBLE_EQ(GlowbenchFitPercent({800, 600}, {400, 300}, false), 100);
    EXPECT_DOUBLE_EQ(GlowbenchFitPercent({800, 600}, {400, 300}, true), 200);
    EXPECT_DOUBLE_EQ(GlowbenchFitPercent({800, 600}, {1600, 1000}, false), 50);
    EXPECT_DOUBLE_EQ(GlowbenchFitPercent({800, 600}, {1000, 1200}, false), 50);
}

// The window and the loading worker take the zoom of a mode from this one rule.
TEST(GlowbenchZoomTest, EachModeGivesItsZoom)
{
    struct Case {
        GlowbenchZoomMode mode;
        QSize picture;
        double expected;
    };
    const Case cases[] = {
        {GlowbenchZoomMode::ActualSize, {1600, 1000}, 100},
        {GlowbenchZoomMode::FitWindow, {1600, 1000}, 50},
        {GlowbenchZoomMode::FitWindow, {400, 300}, 100},
        {GlowbenchZoomMode::FillWindow, {400, 300}, 200},
        {GlowbenchZoomMode::Fixed, {400, 300}, 75},
    };
    // Fixed mode returns the 75 passed in, whatever the picture size.
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(GlowbenchZoomPercent(c.mode, {800, 600}, c.picture, 75), c.expected) << int(c.mode);
}

TEST(GlowbenchZoomTest, ReducedCopyFillsTheViewAlongTheTighterSide)
{
    struct Case {
        QSize view, picture, copy;
        double factor;
    };
    // The factor is the larger of picture/view per side, floored at 1. For 900x500, 900/800 =
    // 1.125 while 500/600 < 1, so the height is 500/1.125 = 444.4, which becomes 444.
    const Case cases[] = {
        {{800, 600}, {400, 300}, {400, 300}, 1.0},     // fits: no copy
        {{800, 600}, {1600, 1000}, {800, 500}, 2.0},   // width is tighter
        {{800, 600}, {1000, 1200}, {500, 600}, 2.0},   // height is tighter
        {{800, 600}, {900, 500}, {800, 444}, 1.125},   // only one side too large
    };
    for (const Case& c : cases) {
        const auto r = GlowbenchReducedSize(c.view, c.picture);
        EXPECT_EQ(r.size, c.copy) << c.picture.width() << "x" << c.picture.height();
        EXPECT_DOUBLE_EQ(r.factor, c.factor);
    }
}

} // namespace
} // namespace kx::workshop
