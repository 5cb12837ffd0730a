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
    EXPECT_EQ(view.origin(), QPoint(100, 100));
    EXPECT_EQ(view.bitmapToView(QPointF(0, 0)), QPointF(100, 100));
    EXPECT_EQ(view.bitmapToView(QPointF(10, 5)), QPointF(120, 110));
    EXPECT_EQ(view.viewToBitmap(QPointF(120, 110)), QPointF(10, 5));

    view.setZoom(1000); // 1000 x 500: scrolls
    view.setScroll(250, 60);
    EXPECT_EQ(view.origin(), QPoint(0, 0));
    EXPECT_EQ(view.scrollX(), 250);
    EXPECT_EQ(view.bitmapToView(QPointF(30, 10)), QPointF(50, 40));
    EXPECT_EQ(view.viewToBitmap(QPointF(50, 40)), QPointF(30, 10));
}

TEST(ImageView, ShadingCornersFollowTheRoundingRule)
{
    // zoom 75, scroll 10: round(10 * 100 / 75) = round(13.33) = 13; x = 20 -> round(75 * 7 / 100) = 5.
    const QRect r = selectionToViewRect(QRect(20, 40, 40, 20), 75, 10, 0, QPoint(3, 4));
    EXPECT_EQ(r.left(), 5 + 3);
    EXPECT_EQ(r.top(), 30 + 4);
    EXPECT_EQ(r.right() + 1, int(std::nearbyint(75 * (60 - 13) / 100.0)) + 3);
    EXPECT_EQ(r.bottom() + 1, 45 + 4);
    // Halves go to even: zoom 50, x = 5 -> 2.5 -> 2; x = 7 -> 3.5 -> 4.
    EXPECT_EQ(selectionToViewRect(QRect(5, 7, 2, 2), 50, 0, 0, QPoint()).topLeft(), QPoint(2, 4));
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
        ShadeOutsideSelection(p, view);
    }
    const int dark = 255 - 96; // white under black at alpha 96
    EXPECT_NEAR(qRed(canvas.pixel(5, 5)), dark, 1);    // left band
    EXPECT_NEAR(qRed(canvas.pixel(90, 90)), dark, 1);  // right band
    EXPECT_NEAR(qRed(canvas.pixel(40, 10)), dark, 1);  // top band
    EXPECT_NEAR(qRed(canvas.pixel(40, 70)), dark, 1);  // bottom band
    EXPECT_EQ(qRed(canvas.pixel(40, 40)), 255);        // inside
    EXPECT_EQ(qRed(canvas.pixel(20, 30)), 255);        // corner pixel inside
    EXPECT_NEAR(qRed(canvas.pixel(19, 30)), dark, 1);
    // Bands do not overlap: a pixel in the corner region is shaded once.
    EXPECT_NEAR(qRed(canvas.pixel(10, 10)), dark, 1);
}

TEST(ImageView, FixedAspectBand)
{
    const QSize bounds(300, 200);
    struct Case { QPoint anchor, pointer; double aspect; QRect expected; };
    const Case cases[] = {
        {{10, 10}, {110, 30}, 0, QRect(10, 10, 100, 20)},       // free
        {{10, 10}, {110, 30}, 2.0, QRect(10, 10, 100, 50)},     // width leads
        {{10, 10}, {30, 110}, 2.0, QRect(10, 10, 200, 100)},    // height leads
        {{100, 100}, {40, 80}, 1.5, QRect(40, 60, 60, 40)},     // dragging up-left
        {{250, 10}, {299, 199}, 1.0, QRect(250, 10, 50, 50)},   // shrinks to stay inside
        {{10, 10}, {500, 500}, 0, QRect(10, 10, 290, 190)},     // free band clipped
    };
    for (const Case& c : cases) {
        const QRect r = ImageView::bandRect(c.anchor, c.pointer, c.aspect, bounds);
        EXPECT_EQ(r, c.expected) << c.anchor.x() << "," << c.anchor.y() << " -> " << c.pointer.x() << "," << c.pointer.y();
        if (c.aspect > 0 && !r.isEmpty()) {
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
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(view.viewport(), QPoint(90, 20));
    QMouseEvent move(QEvent::MouseMove, QPointF(90, 20), view.viewport()->mapToGlobal(QPointF(90, 20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(view.viewport(), &move);
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(90, 20));
    EXPECT_EQ(view.selection(), QRect(10, 10, 80, 40));
    EXPECT_GE(spy.count(), 1);

    int hookCalls = 0;
    view.setPaintHook([&](QPainter&, const ImageView& v) {
        ++hookCalls;
        EXPECT_EQ(&v, &view);
    });
    view.grab();
    EXPECT_GE(hookCalls, 1);
}

TEST(ImageView, DragScrolls)
{
    ImageView view;
    view.resize(100, 100);
    view.show();
    view.setBitmap(patternBitmap(400, 400));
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
    QImage marked(100, 50, QImage::Format_RGB32);
    marked.fill(QColor(255, 0, 255));
    view.setBitmap(bitmap, marked);
    const QPoint inside = view.origin() + QPoint(50, 25);
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(inside), QColor(255, 0, 255));
    EXPECT_EQ(view.scaledCopy().cacheKey(), marked.cacheKey());

    const QImage ownReduction = bitmap.scaled(QSize(50, 25), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                    .convertToFormat(QImage::Format_RGB32);
    view.setZoom(25);
    view.viewport()->grab();
    EXPECT_TRUE(view.scaledCopy() == ownReduction);

    // A copy of the wrong size is never painted.
    view.setBitmap(bitmap, marked);
    view.viewport()->grab();
    EXPECT_TRUE(view.scaledCopy() == ownReduction);

    // A new bitmap without a copy drops the old one.
    view.setZoom(50);
    view.setBitmap(bitmap, marked);
    view.setBitmap(patternBitmap(200, 100));
    EXPECT_TRUE(view.scaledCopy().isNull());
}
