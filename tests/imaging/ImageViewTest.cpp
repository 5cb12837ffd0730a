/*
 * Exercises the picture view widget: how it maps between view and bitmap coordinates at a zoom and
 * scroll, how a selection is rounded into view pixels, how the area outside it is shaded, and how
 * the mouse draws, moves and resizes the selection band, free or at a fixed aspect. Most tests
 * show a real widget with scroll bars hidden, drive it with QTest or hand-built mouse events, and
 * read back the selection, cursor, scroll position or reduced copy. The last tests pin down when a
 * reduced copy handed in with the bitmap is painted and when the view makes its own.
 */
#include "support/TestImages.h"

#include "imaging/ImageView.h"
#include "imaging/ShadeOutsideSelection.h"

#include <QPainter>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using namespace kx::imaging;
using namespace kx::imaging::test;

TEST(ImageView, CoordinatesRoundTripWhenCentredAndScrolled)
{
    ImageView view;
    view.setScrollBarsShown(false);
    view.resize(400, 300);
    view.show();
    view.setBitmap(patternBitmap(100, 50));
    view.setZoom(200); // 200 x 100 in a 400 x 300 view: centred
    EXPECT_EQ(view.displayedSize(), QSize(200, 100));
    // Centring splits the spare room equally: (400 - 200) / 2 = 100 across and (300 - 100) / 2 =
    // 100 down.
    EXPECT_EQ(view.origin(), QPoint(100, 100));
    EXPECT_EQ(view.bitmapToView(QPointF(0, 0)), QPointF(100, 100));
    // At 200% each bitmap pixel spans two view pixels: (10, 5) maps to 100 + 20, 100 + 10.
    EXPECT_EQ(view.bitmapToView(QPointF(10, 5)), QPointF(120, 110));
    EXPECT_EQ(view.viewToBitmap(QPointF(120, 110)), QPointF(10, 5));

    view.setZoom(1000); // 1000 x 500: scrolls
    view.setScroll(250, 60);
    // Once the picture is larger than the view no centring offset is left, so the origin is zero
    // and only the scroll shifts it.
    EXPECT_EQ(view.origin(), QPoint(0, 0));
    EXPECT_EQ(view.scrollX(), 250);
    // (30, 10) at 10x is (300, 100); less the scroll of (250, 60) that gives (50, 40).
    EXPECT_EQ(view.bitmapToView(QPointF(30, 10)), QPointF(50, 40));
    EXPECT_EQ(view.viewToBitmap(QPointF(50, 40)), QPointF(30, 10));
}

TEST(ImageView, ShadingCornersFollowTheRoundingRule)
{
    // zoom 75, scroll 10: round(10 * 100 / 75) = round(13.33) = 13; x = 20 -> round(75 * 7 / 100) = 5.
    const QRect r = selectionToViewRect(QRect(20, 40, 40, 20), 75, 10, 0, QPoint(3, 4));
    EXPECT_EQ(r.left(), 5 + 3);
    EXPECT_EQ(r.top(), 30 + 4);
    // QRect's right() is inclusive, hence the + 1. The right edge 60 less the scroll of 13 is 47
    // picture pixels; 75 * 47 / 100 = 35.25, rounded to 35, then moved by the offset's 3.
    EXPECT_EQ(r.right() + 1, int(std::nearbyint(75 * (60 - 13) / 100.0)) + 3);
    // No vertical scroll: 75 * 60 / 100 = 45, plus the offset's 4.
    EXPECT_EQ(r.bottom() + 1, 45 + 4);
    // Halves go to even: zoom 50, x = 5 -> 2.5 -> 2; x = 7 -> 3.5 -> 4.
    EXPECT_EQ(selectionToViewRect(QRect(5, 7, 2, 2), 50, 0, 0, QPoint()).topLeft(), QPoint(2, 4));
    // An empty selection maps to an empty view rectangle.
    EXPECT_TRUE(selectionToViewRect(QRect(), 100, 0, 0, QPoint()).isEmpty());
}

TEST(ImageView, ShadeDarkensOnlyOutsideTheSelection)
{
    ImageView view;
    view.setScrollBarsShown(false);
    view.resize(100, 100);
    view.show();
    view.setBitmap(solidBitmap(100, 100, 255, 255, 255));
    view.setSelection(QRect(20, 30, 40, 20));
    QImage canvas(100, 100, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        // The shader takes the selection and mapping from the view and paints into whatever
        // painter it is given, here an off-screen canvas that can be sampled pixel by pixel.
        ShadeOutsideSelection(p, view);
    }
    const int dark = 255 - 96; // white under black at alpha 96
    EXPECT_NEAR(qRed(canvas.pixel(5, 5)), dark, 1);    // left band
    EXPECT_NEAR(qRed(canvas.pixel(90, 90)), dark, 1);  // right band
    EXPECT_NEAR(qRed(canvas.pixel(40, 10)), dark, 1);  // top band
    EXPECT_NEAR(qRed(canvas.pixel(40, 70)), dark, 1);  // bottom band
    EXPECT_EQ(qRed(canvas.pixel(40, 40)), 255);        // inside
    EXPECT_EQ(qRed(canvas.pixel(20, 30)), 255);        // corner pixel inside
    // One pixel left of the selection's left edge is already outside, while the edge pixel itself
    // stays unshaded.
    EXPECT_NEAR(qRed(canvas.pixel(19, 30)), dark, 1);
    // Bands do not overlap: a pixel in the corner region is shaded once.
    EXPECT_NEAR(qRed(canvas.pixel(10, 10)), dark, 1);
}

TEST(ImageView, FixedAspectBand)
{
    const QSize bounds(300, 200);
    struct Case { QPoint anchor, pointer; double aspect; QRect expected; };
    // With aspect 2, a drag of 100 by 20 lets the width lead and makes the height 100 / 2 = 50; a
    // drag of 20 by 100 lets the height lead and makes the width 200. From (100, 100) to (40, 80)
    // at 1.5 the band is 60 by 40, its top left on the pointer's side.
    const Case cases[] = {
        {{10, 10}, {110, 30}, 0, QRect(10, 10, 100, 20)},       // free
        {{10, 10}, {110, 30}, 2.0, QRect(10, 10, 100, 50)},     // width leads
        {{10, 10}, {30, 110}, 2.0, QRect(10, 10, 200, 100)},    // height leads
        {{100, 100}, {40, 80}, 1.5, QRect(40, 60, 60, 40)},     // dragging up-left
        {{250, 10}, {299, 199}, 1.0, QRect(250, 10, 50, 50)},   // shrinks to stay inside
        {{10, 10}, {500, 500}, 0, QRect(10, 10, 290, 190)},     // free band clipped
    };
    for (const Case& c : cases) {
        // bandRect is static, so the geometry is tested without a widget. From (250, 10) only 50
        // pixels remain inside the 300 width, so at aspect 1 the band shrinks to 50 by 50; a free
        // band from (10, 10) stops at 290 by 190.
        const QRect r = ImageView::bandRect(c.anchor, c.pointer, c.aspect, bounds);
        EXPECT_EQ(r, c.expected) << c.anchor.x() << "," << c.anchor.y() << " -> " << c.pointer.x() << "," << c.pointer.y();
        if (c.aspect > 0 && !r.isEmpty()) {
            // Whole pixels only approximate the ratio, hence the tolerance; an empty band has no
            // ratio to check.
            EXPECT_NEAR(double(r.width()) / r.height(), c.aspect, 0.05);
        }
    }
}

TEST(ImageView, MouseDragSelectsWithAspectAndPaintHookRuns)
{
    ImageView view;
    view.setScrollBarsShown(false);
    view.resize(200, 200);
    view.show();
    view.setBitmap(patternBitmap(200, 200));
    view.setMouseMode(ImageView::MouseMode::Select);
    view.setSelectionAspect(2.0);
    QSignalSpy spy(&view, &ImageView::selectionChanged);
    // The drag from (10, 10) to (90, 20) is 80 by 10; at aspect 2 the width leads and the height
    // becomes 40.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(view.viewport(), QPoint(90, 20));
    // This hand-built move carries LeftButton as held, so the view is sure to see a move with the
    // button down.
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 20), view.viewport()->mapToGlobal(QPointF(90, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(90, 20));
    EXPECT_EQ(view.selection(), QRect(10, 10, 80, 40));
    // At least one change is reported; intermediate moves may add more.
    EXPECT_GE(spy.count(), 1);

    int hookCalls = 0;
    // The hook receives the painter and the view being painted; it runs while the view paints, so
    // grab() below must call it.
    view.setPaintHook([&](QPainter&, const ImageView& v) {
        ++hookCalls;
        EXPECT_EQ(&v, &view);
    });
    view.grab();
    EXPECT_GE(hookCalls, 1);
}

namespace {

// A 400 x 300 picture shown at 100% in a viewport of the same size: view and bitmap pixels agree,
// so every case reads in plain coordinates.
struct BandViewFixture {
    ImageView view;
    // Each fixture is a fresh view holding the given band, so every case starts from the same
    // state.
    BandViewFixture(double aspect, const QRect& band)
    {
        view.setScrollBarsShown(false);
        view.resize(400, 300);
        view.show();
        view.setBitmap(patternBitmap(400, 300));
        view.setMouseMode(ImageView::MouseMode::Select);
        view.setSelectionAspect(aspect);
        view.setSelection(band);
    }
    // Press, drag and release as a user does; returns the cursor shown while the button was down.
    Qt::CursorShape drag(QPoint from, QPoint to)
    {
        QTest::mousePress(view.viewport(), Qt::LeftButton, {}, from);
        // Read before any move: the cursor set on the press shows which grip the press took.
        const Qt::CursorShape pressed = view.viewport()->cursor().shape();
        // A click sends no move, so a press and release on one point is tested as a plain click.
        if (to != from)
            QTest::mouseMove(view.viewport(), to);
        QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, to);
        return pressed;
    }
};

} // namespace

TEST(ImageView, BandIsMovedResizedKeptOrClearedByTheMouse)
{
    const QRect band(100, 80, 200, 120);  // edges at x 100 and 300, y 80 and 200
    struct Case {
        const char* what;
        QPoint from, to;
        QRect expected;
        Qt::CursorShape cursor;
    };
    // A move by (30, -40) lands at (130, 40); a move 190 to the right would end at 490 and is held
    // at x = 400 - 200 = 200. The bottom edge dragged to 380 stops at the picture's 300, a height
    // of 220. Presses a few pixels outside an edge or corner still take that grip.
    const Case cases[] = {
        {"move", {200, 140}, {230, 100}, QRect(130, 40, 200, 120), Qt::SizeAllCursor},
        {"move stops at the picture's edge", {200, 140}, {390, 140}, QRect(200, 80, 200, 120), Qt::SizeAllCursor},
        {"left edge", {100, 140}, {60, 150}, QRect(60, 80, 240, 120), Qt::SizeHorCursor},
        {"right edge", {301, 140}, {350, 130}, QRect(100, 80, 250, 120), Qt::SizeHorCursor},
        {"top edge", {200, 79}, {210, 50}, QRect(100, 50, 200, 150), Qt::SizeVerCursor},
        {"bottom edge", {200, 202}, {190, 260}, QRect(100, 80, 200, 180), Qt::SizeVerCursor},
        {"bottom edge stops at the picture", {200, 200}, {200, 380}, QRect(100, 80, 200, 220), Qt::SizeVerCursor},
        {"bottom-right corner", {300, 200}, {340, 230}, QRect(100, 80, 240, 150), Qt::SizeFDiagCursor},
        {"top-left corner from just outside", {97, 78}, {90, 70}, QRect(90, 70, 210, 130), Qt::SizeFDiagCursor},
        {"top-right corner", {299, 81}, {320, 60}, QRect(100, 60, 220, 140), Qt::SizeBDiagCursor},
        {"click inside keeps it", {150, 150}, {150, 150}, band, Qt::SizeAllCursor},
        {"click 8 px right of it keeps it", {308, 140}, {308, 140}, band, Qt::ArrowCursor},
        {"click 7,7 px off its corner keeps it", {307, 207}, {307, 207}, band, Qt::ArrowCursor},
        {"click 12 px right of it clears it", {312, 140}, {312, 140}, QRect(), Qt::ArrowCursor},
        {"click 9,9 px off its corner clears it", {309, 209}, {309, 209}, QRect(), Qt::ArrowCursor},
        {"drag far outside draws a new band", {10, 10}, {60, 40}, QRect(10, 10, 50, 30), Qt::ArrowCursor},
    };
    for (const Case& c : cases) {
        // Aspect 0 leaves the band free, so a dragged edge moves on its own axis only.
        BandViewFixture f(0, band);
        QSignalSpy spy(&f.view, &ImageView::selectionChanged);
        const Qt::CursorShape cursor = f.drag(c.from, c.to);
        EXPECT_EQ(f.view.selection(), c.expected) << c.what;
        EXPECT_EQ(cursor, c.cursor) << c.what;
        // An unchanged band sends no selectionChanged; a changed one must send one, and the last
        // carries the final rectangle.
        if (c.expected == band) {
            EXPECT_EQ(spy.count(), 0) << c.what;  // nothing to report
        } else {
            ASSERT_GE(spy.count(), 1) << c.what;
            EXPECT_EQ(spy.last().at(0).toRect(), c.expected) << c.what;
        }
    }
}

TEST(ImageView, MovingAndResizingKeepTheOwnersAspect)
{
    const QRect band(100, 80, 200, 100);  // 2:1
    struct Case {
        const char* what;
        QPoint from, to;
        QRect expected;
    };
    // Right edge to 340: width 240, so height 120 about the middle y of 130, spanning 70 to 190.
    // Bottom edge to 230: height 150, width 300 about x 200, so 50 to 350. Top edge to 0: height
    // 180, width 360, 20 to 380. Right edge past the picture: width held at 400 - 100 = 300,
    // height 150 about 130, top 55. The move by (-50, 300) is held at y = 300 - 100 = 200.
    const Case cases[] = {
        {"right edge: height follows around the middle", {300, 130}, {340, 130}, QRect(100, 70, 240, 120)},
        {"bottom edge: width follows around the middle", {200, 180}, {200, 230}, QRect(50, 80, 300, 150)},
        {"top edge to the top: pushed inside", {200, 80}, {200, 0}, QRect(20, 0, 360, 180)},
        {"right edge past the picture: shrinks to fit", {300, 130}, {420, 130}, QRect(100, 55, 300, 150)},
        {"corner", {300, 180}, {360, 200}, QRect(100, 80, 260, 130)},
        {"move keeps the size", {150, 100}, {100, 400}, QRect(50, 200, 200, 100)},
    };
    for (const Case& c : cases) {
        BandViewFixture f(2.0, band);
        f.drag(c.from, c.to);
        const QRect r = f.view.selection();
        EXPECT_EQ(r, c.expected) << c.what;
        // Every result stays inside the 400 x 300 picture and keeps 2:1 within rounding.
        EXPECT_TRUE(QRect(0, 0, 400, 300).contains(r)) << c.what;
        EXPECT_NEAR(double(r.width()) / r.height(), 2.0, 0.02) << c.what;
    }
}

TEST(ImageView, BandFollowsThePointerAtAReducedZoomAndShowsGripCursorsOnHover)
{
    ImageView view;
    view.setScrollBarsShown(false);
    view.resize(400, 300);
    view.show();
    view.setBitmap(patternBitmap(800, 600));
    view.setZoom(50);
    view.setMouseMode(ImageView::MouseMode::Select);
    view.setSelection(QRect(200, 160, 400, 240));  // on screen: 100,80 to 300,200
    // Hovering with no button held shows the grip a press there would take, the left edge here.
    QTest::mouseMove(view.viewport(), QPoint(100, 140));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SizeHorCursor);
    QTest::mouseMove(view.viewport(), QPoint(200, 140));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::SizeAllCursor);
    QTest::mouseMove(view.viewport(), QPoint(350, 140));
    // Fifty screen pixels past the band's right edge no move grip is offered.
    EXPECT_NE(view.viewport()->cursor().shape(), Qt::SizeAllCursor);
    // Twenty screen pixels are forty picture pixels at 50%.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(200, 140));
    QTest::mouseMove(view.viewport(), QPoint(220, 150));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(220, 150));
    // (200, 160) moved by (40, 20) gives (240, 180), with the size unchanged.
    EXPECT_EQ(view.selection(), QRect(240, 180, 400, 240));
    // Leaving the band's mode keeps an owner's own hover tracking and cursor.
    view.setMouseMode(ImageView::MouseMode::Scroll);
    view.viewport()->setMouseTracking(true);
    view.viewport()->setCursor(Qt::CrossCursor);
    // Setting the same mode again must leave the tracking and cursor the owner set as they are.
    view.setMouseMode(ImageView::MouseMode::Scroll);
    EXPECT_TRUE(view.viewport()->hasMouseTracking());
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::CrossCursor);
}

TEST(ImageView, DragScrolls)
{
    ImageView view;
    view.resize(100, 100);
    view.show();
    view.setBitmap(patternBitmap(400, 400));
    // Dragging the content from (50, 50) to (20, 30) scrolls the other way: 30 across and 20 down.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(50, 50));
    QMouseEvent move(QEvent::MouseMove, QPointF(20, 30), view.viewport()->mapToGlobal(QPointF(20, 30)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_EQ(view.scrollX(), 30);
    EXPECT_EQ(view.scrollY(), 20);
}

// A reduced copy handed in with the bitmap is painted as is while its size is the displayed
// size; another zoom or another bitmap makes the view reduce for itself.
TEST(ImageView, GivenReducedCopyIsPaintedUntilZoomOrBitmapChanges)
{
    ImageView view;
    view.setScrollBarsShown(false);
    view.resize(400, 300);
    view.show();
    const Bitmap bitmap = patternBitmap(200, 100);
    view.setZoom(50); // 100 x 50
    // A solid magenta copy at exactly the displayed 100 x 50, so the view may paint it as given.
    QImage marked(100, 50, QImage::Format_RGB32);
    marked.fill(QColor(255, 0, 255));
    view.setBitmap(bitmap, marked);
    const QPoint inside = view.origin() + QPoint(50, 25);
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(inside), QColor(255, 0, 255));
    // An equal cacheKey shows the view keeps the given image itself, not a reduction of its own.
    EXPECT_EQ(view.scaledCopy().cacheKey(), marked.cacheKey());

    // The view's own reduction is expected to equal a smooth scale to 50 x 25 converted to RGB32.
    const QImage ownReduction = bitmap.scaled(QSize(50, 25), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
    view.setZoom(25);
    // grab() paints the viewport, which is when the view makes its own reduction here.
    view.viewport()->grab();
    EXPECT_TRUE(view.scaledCopy() == ownReduction);

    // A copy of the wrong size is never painted.
    view.setBitmap(bitmap, marked);
    view.viewport()->grab();
    EXPECT_TRUE(view.scaledCopy() == ownReduction);

    // A new bitmap without a copy drops the old one.
    view.setZoom(50);
    // Here the copy fits again; a bitmap then given without one must leave no copy at all, not the
    // stale magenta one.
    view.setBitmap(bitmap, marked);
    view.setBitmap(patternBitmap(200, 100));
    EXPECT_TRUE(view.scaledCopy().isNull());
}

// Setting the same pixels again (an owner re-setting its picture on a zoom or resize) keeps the
// reduced copy; pixels changed since, even in the same bitmap object, make a new one.
TEST(ImageView, ReducedCopySurvivesTheSamePixelsSetAgainButNotChangedOnes)
{
    ImageView view;
    view.setScrollBarsShown(false);
    view.resize(400, 300);
    view.show();
    Bitmap bitmap = patternBitmap(200, 100);
    view.setZoom(50);
    // The first paint at 50% makes the reduction whose cacheKey the later checks compare against.
    view.setBitmap(bitmap);
    view.viewport()->grab();
    const qint64 first = view.scaledCopy().cacheKey();
    ASSERT_FALSE(view.scaledCopy().isNull());

    // The same pixels set again keep the copy, both before and after the next paint.
    view.setBitmap(bitmap);
    EXPECT_EQ(view.scaledCopy().cacheKey(), first);
    view.viewport()->grab();
    EXPECT_EQ(view.scaledCopy().cacheKey(), first);

    // Filling changes the pixels of the same object; the view must notice and make a new
    // reduction, now black.
    bitmap.fill(Qt::black);
    view.setBitmap(bitmap);
    view.viewport()->grab();
    EXPECT_NE(view.scaledCopy().cacheKey(), first);
    EXPECT_EQ(view.scaledCopy().pixelColor(10, 10), QColor(Qt::black));
}
