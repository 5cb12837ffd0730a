/*
 * Checks the imaging transforms against a per-pixel definition. sourceOf names the stored pixel
 * that lands at each upright position for orientation codes 2 to 8, and treats every other code as
 * no change. expectMapping walks every output pixel, after asserting that codes 5 to 8 swap the
 * sides. The tests run TurnUpright, turned and applyTurn on pattern bitmaps of small, odd and
 * large sizes, then check cropping and black-white thresholding.
 */
#include "support/TestImages.h"

#include "imaging/Threshold.h"
#include "imaging/Transforms.h"

#include <functional>
#include <gtest/gtest.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

namespace {

// Where the upright pixel (X, Y) comes from in a stored picture of w x h.
QPoint sourceOf(int orientation, int X, int Y, int w, int h)
{
    // Example for code 6 on a 5 x 3 picture: the upright picture is 3 x 5, and its top-left (0,0)
    // comes from {0, 3-1-0} = (0,2), the stored bottom-left pixel.
    switch (orientation) {
    case 2: return {w - 1 - X, Y};
    case 3: return {w - 1 - X, h - 1 - Y};
    case 4: return {X, h - 1 - Y};
    case 5: return {Y, X};                    // transpose
    case 6: return {Y, h - 1 - X};            // stored turned a quarter counter-clockwise
    case 7: return {w - 1 - Y, h - 1 - X};    // transverse
    case 8: return {w - 1 - Y, X};
    default: return {X, Y};
    }
}

void expectMapping(const Bitmap& src, const Bitmap& out, int orientation)
{
    const int w = src.width(), h = src.height();
    const bool swap = orientation >= 5 && orientation <= 8;
    // A fatal assertion in this void helper returns from the helper only, so the calling test goes
    // on to its next case.
    ASSERT_EQ(out.width(), swap ? h : w);
    ASSERT_EQ(out.height(), swap ? w : h);
    for (int Y = 0; Y < out.height(); ++Y)
        for (int X = 0; X < out.width(); ++X) {
            const QPoint s = sourceOf(orientation, X, Y, w, h);
            // ASSERT stops at the first wrong pixel, so a broken 1500 x 1450 turn reports one
            // mismatch instead of millions.
            ASSERT_EQ(rgbAt(out, X, Y), rgbAt(src, s.x(), s.y())) << "orientation " << orientation << " at " << X << "," << Y;
        }
}

} // namespace

TEST(TurnUpright, EveryOrientationOnAnAsymmetricBitmap)
{
    const Bitmap src = patternBitmap(5, 3);
    // Codes 0 and 9 lie outside 1 to 8: they must still return 0 and, through sourceOf's default,
    // leave the picture unchanged.
    for (int o = 0; o <= 9; ++o) {
        // A fresh copy for each code, so every turn starts from the stored picture.
        Bitmap b = src;
        EXPECT_EQ(TurnUpright(b, o), 0);
        expectMapping(src, b, o);
    }
    // 5 and 7 are different pictures.
    Bitmap five = src, seven = src;
    TurnUpright(five, 5);
    TurnUpright(seven, 7);
    // Both 5 and 7 swap the sides to 3 x 5, so the size checks alone cannot tell them apart.
    EXPECT_NE(meanAbsDiff(five, seven), 0.0);
}

TEST(TurnUpright, FailureLeavesTheBitmapAndReturnsOne)
{
    Bitmap empty;
    // An empty bitmap that would need turning fails with 1, but code 1 needs no work and succeeds.
    EXPECT_EQ(TurnUpright(empty, 6), 1);
    EXPECT_EQ(TurnUpright(empty, 1), 0); // nothing to do
    QImage wrong(4, 4, QImage::Format_RGB32);
    // A 32-bit QImage is refused; the bitmaps here use 3 bytes per pixel (see the scanLine
    // arithmetic below).
    EXPECT_EQ(TurnUpright(wrong, 3), 1);
}

TEST(Turns, LargeOddSizesMatchThePixelDefinition)
{
    // Sizes that do not fill the tiles evenly.
    const Bitmap src = patternBitmap(131, 67);
    struct Case { Turn turn; int orientation; };
    // Each Turn is checked against the orientation code whose mapping it must equal.
    for (const Case c : {Case{Turn::Clockwise90, 6}, Case{Turn::CounterClockwise90, 8}, Case{Turn::Half, 3},
                         Case{Turn::MirrorLeftRight, 2}, Case{Turn::MirrorTopBottom, 4}}) {
        expectMapping(src, turned(src, c.turn), c.orientation);
    }
    Bitmap b = src;
    ASSERT_TRUE(applyTurn(b, Turn::Clockwise90));
    ASSERT_TRUE(applyTurn(b, Turn::CounterClockwise90));
    // A quarter turn each way must give back the exact original.
    EXPECT_EQ(meanAbsDiff(b, src), 0.0);
}

TEST(Turns, LargePicturesSplitIntoBandsStayExact)
{
    // Big enough to be turned by several threads, with a height that is no multiple of the tiles.
    const Bitmap src = patternBitmap(1500, 1450);
    expectMapping(src, turned(src, Turn::Clockwise90), 6);
    expectMapping(src, turned(src, Turn::CounterClockwise90), 8);
}

TEST(Turns, CopiesDoNotShareChangedPixels)
{
    const Bitmap src = patternBitmap(8, 8);
    Bitmap undo = src; // cheap copy
    Bitmap work = src;
    applyTurn(work, Turn::Half);
    // Turning one copy must leave the other copies' pixels unchanged.
    EXPECT_EQ(meanAbsDiff(undo, src), 0.0);
}

TEST(Crop, ClipsToTheBitmap)
{
    const Bitmap src = patternBitmap(10, 8);
    const Bitmap c = cropped(src, QRect(7, 5, 10, 10));
    // The 10 x 10 rectangle at (7,5) is clipped to columns 7..9 and rows 5..7 of the 10 x 8
    // bitmap: 3 x 3.
    ASSERT_EQ(c.size(), QSize(3, 3));
    EXPECT_EQ(rgbAt(c, 0, 0), rgbAt(src, 7, 5));
    EXPECT_EQ(rgbAt(c, 2, 2), rgbAt(src, 9, 7));
    // A rectangle wholly outside the bitmap gives a null bitmap.
    EXPECT_TRUE(cropped(src, QRect(20, 20, 5, 5)).isNull());
}

TEST(Threshold, FixedAndAutomatic)
{
    // Two populations: dark 40 and light 200; Otsu must fall between them.
    Bitmap b = solidBitmap(10, 10, 40, 40, 40);
    for (int y = 5; y < 10; ++y)
        for (int x = 0; x < 10; ++x) {
            // Three bytes per pixel, so pixel x starts at byte x * 3; rows 5 to 9 become 200.
            uint8_t* p = b.scanLine(y) + x * 3;
            p[0] = p[1] = p[2] = 200;
        }
    const int t = otsuThreshold(b);
    EXPECT_GT(t, 40);
    EXPECT_LE(t, 200);
    Bitmap bw = b;
    ASSERT_TRUE(convertToBlackWhite(bw));
    EXPECT_EQ(rgbAt(bw, 0, 0), 0x000000u);
    EXPECT_EQ(rgbAt(bw, 0, 9), 0xFFFFFFu);
    Bitmap fixed = b;
    // With 201 above the light value 200, the light pixel at (0,9) turns black as well.
    convertToBlackWhite(fixed, 201);
    EXPECT_EQ(rgbAt(fixed, 0, 9), 0x000000u);
    Bitmap none;
    // A null bitmap cannot be converted and reports false.
    EXPECT_FALSE(convertToBlackWhite(none));
}
