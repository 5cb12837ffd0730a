// The preview sums of the export windows: reduction factor (the picture display's rule), fitting zoom, area types, the area
// check against the print target and the placement of a dropped text block.
#include "export/ExportPreview.h"
#include "imaging/JpegScale.h"

#include <gtest/gtest.h>

using namespace kx::exporter;

TEST(ExportPreview, ReductionFollowsHowManyTimesThePictureExceedsTheView)
{
    const struct {
        QSize picture;
        int factor;
    } cases[] = {{{1000, 700}, 1}, {{1999, 600}, 1}, {{2000, 600}, 2}, {{3999, 2000}, 2},
                 {{4000, 3000}, 4}, {{600, 5599}, 4}, {{8000, 6000}, 8}, {{20000, 100}, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(kx::imaging::jpegScaleForView(c.picture.width(), c.picture.height(), 1000, 700), c.factor) << c.picture.width() << "x" << c.picture.height();
}

TEST(ExportPreview, ZoomFitsThePictureIntoTheViewLessTwoPixels)
{
    EXPECT_DOUBLE_EQ(FitZoomPercent(QSize(998, 698), QSize(1000, 700)), 100);
    EXPECT_DOUBLE_EQ(FitZoomPercent(QSize(999, 600), QSize(1000, 700)), 99800.0 / 999);
    EXPECT_DOUBLE_EQ(FitZoomPercent(QSize(1000, 1396), QSize(1000, 700)), 50);
}

TEST(ExportPreview, AreaTypesOfAPrintTarget)
{
    const QSize fourR(1800, 1200);
    EXPECT_EQ(AreaForType(kAreaLargest, fourR, 3000, 3000), QRect(0, 500, 3000, 2000));
    EXPECT_EQ(AreaForType(kAreaBest, fourR, 3000, 3000), QRect(600, 900, 1800, 1200));
    // A picture smaller than the target gets the largest area instead of the exact one.
    EXPECT_EQ(AreaForType(kAreaBest, fourR, 1500, 1500), QRect(0, 250, 1500, 1000));
    EXPECT_EQ(AreaForType(kAreaManual, fourR, 3000, 3000, QRect(10, 20, 300, 200)), QRect(10, 20, 300, 200));
    EXPECT_EQ(AreaForType(kAreaLargest, QSize(), 640, 480), QRect(0, 0, 640, 480));
}

TEST(ExportPreview, AreaCheckAgainstAnEighteenHundredPixelTarget)
{
    const QSize target(1800, 1200);
    const struct {
        int w, h;
        AreaSufficiency state;
        const char* text;
    } cases[] = {{1800, 1200, kAreaEnough, "6.00 x 4.00寸"}, {1000, 667, kAreaShort, "*3.33 x 2.22寸"},
                 {900, 600, kAreaShort, "*3.00 x 2.00寸"},   {899, 1200, kAreaUnderHalf, "**3.00 x 4.00寸"},
                 {800, 533, kAreaUnderHalf, "**2.67 x 1.78寸"}, {2400, 599, kAreaUnderHalf, "**8.00 x 2.00寸"}};
    for (const auto& c : cases) {
        const TAreaCheck check = CheckArea(c.w, c.h, target, 300);
        EXPECT_EQ(check.state, c.state) << c.w << "x" << c.h;
        EXPECT_EQ(check.text, QString::fromUtf8(c.text)) << c.w << "x" << c.h;
    }
    EXPECT_EQ(CheckArea(10, 10, QSize(), 300).state, kAreaEnough);
}

TEST(ExportPreview, ADroppedBlockTakesTheCornerOfItsQuarter)
{
    const TStampUnits print{ExportMode::Print, 300};
    const struct {
        int x, y, pos, d1, d2;
    } cases[] = {
        // area 1000 x 600, block 100 x 50, preview scale 0.5 (two output pixels a preview pixel)
        {30, 40, kPosTopLeft, 51, 68},          // 30 px -> 60 output px -> 60 x 254 / 300 = 50.8
        {700, 40, kPosTopRight, 339, 68},       // 1000 - 700 - 100 = 200 px
        {30, 500, kPosBottomLeft, 51, 85},      // 600 - 500 - 50 = 50 px
        {800, 400, kPosBottomRight, 169, 254},  // 100 px, 150 px
    };
    for (const auto& c : cases) {
        const TDropPlacement p = PlacementFromDrop(c.x, c.y, QSize(1000, 600), QSize(100, 50), 0.5, print);
        EXPECT_EQ(p.DispPos, c.pos) << c.x << "," << c.y;
        EXPECT_EQ(p.EdgeDist1, c.d1) << c.x << "," << c.y;
        EXPECT_EQ(p.EdgeDist2, c.d2) << c.x << "," << c.y;
    }
    const TDropPlacement video = PlacementFromDrop(30, 40, QSize(1000, 600), QSize(100, 50), 0.5, {ExportMode::Video, 0});
    EXPECT_EQ(video.EdgeDist1, 60);
    EXPECT_EQ(video.EdgeDist2, 80);
}
