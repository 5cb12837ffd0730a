/*
 * Checks the full-screen placement and mouse rules with table-driven cases, calling each free
 * function directly with a screen or view size and comparing the result. The placement cases clamp
 * the saved EXIF window, the thumbnail strip and the EXIF columns to the screen. The mouse cases
 * map a pointer position to show, hide or keep for each companion window, then cover a timed
 * right-edge gesture and the button actions. No window is created, so the numbers in each case are
 * the whole input.
 */
#include "browse/fullscreen/FullScreenRules.h"

#include <gtest/gtest.h>

namespace {

using namespace kx::fullscreen;

TEST(FullScreenPlacement, ExifWindowStaysOnTheScreen)
{
    struct Case {
        ExifWindowSettings saved;
        QSize screen;
        bool showsAll;
        QRect expected;
    };
    // Worked: a saved top of 900 with height 520 would end at 1420 on a 1024-high screen, so the
    // first case expects top 1024 - 520 = 504. A width of 500 on a 1200-wide screen is cut to a
    // third, 400, while 399 is kept as it is.
    const Case cases[] = {
        {{900, 520, 200}, {1280, 1024}, false, {0, 504, 200, 520}},   // moved up to fit
        {{100, 520, 200}, {1280, 1024}, false, {0, 100, 200, 520}},   // fits as saved
        {{100, 40, 200}, {1280, 1024}, false, {0, 100, 200, 100}},    // at least 100 high
        {{0, 5000, 200}, {1280, 1024}, false, {0, 0, 200, 1024}},     // at most the screen height
        {{100, 520, 20}, {1280, 1024}, false, {0, 100, 80, 520}},     // at least 80 wide
        {{100, 520, 500}, {1200, 1024}, false, {0, 100, 400, 520}},   // a third of the screen when reached
        {{100, 520, 399}, {1200, 1024}, false, {0, 100, 399, 520}},
        {{900, 520, 200}, {1280, 1024}, true, {0, 0, 200, 994}},      // shows all: the work area's height
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlaceExifWindow(c.saved, c.screen, 994, c.showsAll), c.expected)
            << c.saved.top << "/" << c.saved.height << "/" << c.saved.width;
    EXPECT_EQ(DefaultExifWindow(1024, 200).top, 257);
    EXPECT_EQ(DefaultExifWindow(1024, 200).height, 520);
}

TEST(FullScreenPlacement, StripHeightThumbSizeAndColumns)
{
    // Heights between 80 and a third of the work area pass through unchanged: 994 / 3 rounds down
    // to 331, and 20 is raised to 80.
    EXPECT_EQ(ClampStripHeight(137, 994), 137);
    EXPECT_EQ(ClampStripHeight(20, 994), 80);
    EXPECT_EQ(ClampStripHeight(600, 994), 331);
    for (int bad : {0, 8, -1})
        EXPECT_EQ(ClampThumbSize(bad), 4);
    EXPECT_EQ(ClampThumbSize(7), 7);
    // In both clamped cases the two column widths add up to the 200 given: 300 is cut to 188,
    // leaving 12, and 500 is cut to 200 - 67 = 133.
    EXPECT_EQ(ClampExifColumns(67, 99, 200), QSize(67, 99));
    EXPECT_EQ(ClampExifColumns(300, 99, 200), QSize(188, 12));
    EXPECT_EQ(ClampExifColumns(67, 500, 200), QSize(67, 133));
}

TEST(FullScreenPlacement, ViewIsOnePixelLowerWhenTheWorkAreaCoversTheScreen)
{
    // A work area shorter than the screen leaves the view at the full screen rect. A work area
    // that covers the whole screen makes the view one pixel shorter, 1079 instead of 1080.
    EXPECT_EQ(FullScreenViewRect({0, 0, 1920, 1080}, {0, 0, 1920, 1040}), QRect(0, 0, 1920, 1080));
    EXPECT_EQ(FullScreenViewRect({0, 0, 1920, 1080}, {0, 0, 1920, 1080}), QRect(0, 0, 1920, 1079));
}

TEST(FullScreenMouse, CompanionsFollowTheEdges)
{
    const QSize view(1200, 900);
    CompanionState base;
    base.stripHeight = 137;
    base.exifWidth = 250;
    base.infoBarHeight = 24;
    struct Case {
        QPoint pos;
        CompanionState state;
        Show strip, exif, bar;
        bool edge;
    };
    CompanionState allShown = base;
    allShown.stripShown = allShown.exifShown = allShown.infoBarShown = true;
    CompanionState forced = allShown;
    forced.exifForced = true;
    // Boundaries traced on the 1200 x 900 view: the strip shows at y 100 but not at 101, and EXIF
    // is kept rather than hidden past two thirds of the width (x 900 > 800). The bar zone starts
    // at 900 - 2 * 24 = 852. In these cases inRightEdgeZone is false exactly where some companion
    // is asked to show.
    const Case cases[] = {
        {{600, 100}, base, Show::Show, Show::Keep, Show::Keep, false},      // strip zone is at most 100
        {{600, 101}, base, Show::Keep, Show::Keep, Show::Keep, true},
        {{199, 400}, allShown, Show::Hide, Show::Show, Show::Keep, false},  // EXIF zone at most 200
        {{600, 400}, allShown, Show::Hide, Show::Hide, Show::Hide, true},
        {{600, 400}, forced, Show::Hide, Show::Keep, Show::Hide, true},      // forced EXIF stays
        {{900, 400}, allShown, Show::Hide, Show::Keep, Show::Hide, true},    // beyond two thirds it stays
        {{600, 852}, base, Show::Keep, Show::Keep, Show::Show, false},      // within twice the bar's height
        {{600, 851}, base, Show::Keep, Show::Keep, Show::Keep, true},
    };
    for (const Case& c : cases) {
        const CompanionChanges r = CompanionsForMouse(c.pos, view, c.state);
        EXPECT_EQ(r.strip, c.strip) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(r.exif, c.exif) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(r.infoBar, c.bar) << c.pos.x() << "," << c.pos.y();
        EXPECT_EQ(r.inRightEdgeZone, c.edge) << c.pos.x() << "," << c.pos.y();
    }
}

TEST(FullScreenMouse, RightEdgeGestureNeedsAQuickInAndOut)
{
    const QSize view(1200, 900);
    struct Case {
        int leaveAfterMs, y;
        TRightEdgeGesture::Result expected;
    };
    // Each run enters the edge at t 1000 and leaves at 1000 + leaveAfterMs. In the upper part, up
    // to 300 ms toggles zoom and 301 ms does nothing; the same quick pass low on the edge, at y
    // 700, toggles EXIF instead.
    const Case cases[] = {
        {100, 300, TRightEdgeGesture::ToggleZoom},
        {300, 300, TRightEdgeGesture::ToggleZoom},
        {301, 300, TRightEdgeGesture::Nothing},
        {100, 700, TRightEdgeGesture::ToggleExif},
    };
    for (const Case& c : cases) {
        TRightEdgeGesture g;
        EXPECT_EQ(g.Move({1000, c.y}, view, 0), TRightEdgeGesture::Nothing);
        EXPECT_EQ(g.Move({1150, c.y}, view, 1000), TRightEdgeGesture::Nothing);
        EXPECT_EQ(g.Move({1190, c.y}, view, 1000 + c.leaveAfterMs / 2), TRightEdgeGesture::Nothing);
        EXPECT_EQ(g.Move({1000, c.y}, view, 1000 + c.leaveAfterMs), c.expected) << c.leaveAfterMs << " " << c.y;
    }
}

TEST(FullScreenMouse, ButtonsInTheRightEdgeStepAndZoom)
{
    const QSize view(1200, 900);
    struct Case {
        QPoint pos;
        Qt::MouseButton button;
        ButtonAction expected;
    };
    // The right edge lies between x 1099 and 1150 here, and the double-click cases put its start
    // at 1100. Inside the edge, the upper part zooms and the lower part steps pictures, with left
    // going forward and right going back. Outside the edge, only the right button acts, opening
    // the picture menu.
    const Case cases[] = {
        {{1150, 100}, Qt::LeftButton, ButtonAction::ZoomIn},
        {{1150, 800}, Qt::LeftButton, ButtonAction::NextPicture},
        {{1150, 100}, Qt::RightButton, ButtonAction::ZoomOut},
        {{1150, 800}, Qt::RightButton, ButtonAction::PreviousPicture},
        {{500, 800}, Qt::RightButton, ButtonAction::PictureMenu},
        {{500, 800}, Qt::LeftButton, ButtonAction::None},
        {{1099, 100}, Qt::LeftButton, ButtonAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ActionForButton(c.pos, view, c.button), c.expected) << c.pos.x() << "," << c.pos.y();
    EXPECT_TRUE(DoubleClickRunsPictureAction({1099, 10}, view));
    EXPECT_FALSE(DoubleClickRunsPictureAction({1100, 10}, view));
}

TEST(FullScreenStrip, CaptionShowsFolderPositionAndCount)
{
    // The zero-based index 4 is shown one-based as 5, after the folder path and out of the count
    // 12.
    EXPECT_EQ(StripCaption("/photos/trip/", 4, 12), QStringLiteral("/photos/trip/  -  5/12"));
}

} // namespace
