#include "DisplayFixture.h"
#include "support/WaitFor.h"
#include "browse/PictureDisplay.h"
#include "browse/ui/PictureOverlay.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QPainter>
#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using kx::browse::TPictureDisplay;

using kx::browse::testing::RequestAndWait;
using kx::browse::testing::writeJpeg;

// One picture, selected.
struct OnePicture : kx::browse::TPictureDisplayHost {
    int SelectedIndex() const override { return 0; }
    int PictureCount() const override { return 1; }
    int SelectedCount() const override { return 1; }
};

using Fixture = kx::browse::testing::DisplayOverView<OnePicture>;

TEST(PictureDisplay, LargeJpegInFitWindowDecodesAtQuarterScaleAndShowsTwentyPercent)
{
    QTemporaryDir dir;
    const QString path = writeJpeg(dir.filePath("big.jpg"), 4000, 3000);
    Fixture f;
    ASSERT_EQ(f.d.ViewArea(), QSize(800, 600));
    ASSERT_EQ(RequestAndWait(f.d, path), TPictureDisplay::Done);
    EXPECT_EQ(f.d.Shown().Scale, 4);
    EXPECT_EQ(f.d.Shown().BitmapWidth, 1000);
    EXPECT_EQ(f.d.Shown().BitmapHeight, 750);
    f.d.ShowPicture();
    EXPECT_DOUBLE_EQ(f.view.zoom(), 80);
    const auto s = f.d.CurrentStatus();
    EXPECT_EQ(s.Zoom, "20%");
    EXPECT_EQ(s.Resolution, "4000x3000x24bit");
    // Asking again for the same picture decodes nothing.
    EXPECT_EQ(RequestAndWait(f.d, path), TPictureDisplay::Unchanged);
    // Actual size reloads at full scale.
    f.d.SetZoomMode(TPictureDisplay::ActualSize);
    KX_WAIT_TRUE(f.d.Loaded() && !f.d.Loading(), 10000);
    EXPECT_EQ(f.d.Shown().Scale, 1);
    EXPECT_EQ(f.d.Shown().BitmapWidth, 4000);
    EXPECT_DOUBLE_EQ(f.view.zoom(), 100);
    EXPECT_EQ(f.d.CurrentStatus().Zoom, "100%");
}

TEST(PictureDisplay, ZoomStepsFollowTheLadder)
{
    const struct {
        double from;
        int in, out;
    } cases[] = {{20, 25, 10}, {100, 150, 66}, {149, 150, 50}, {150, 200, 100}, {110, 150, 50}, {66, 100, 50}, {4, 5, 5}};
    for (const auto& c : cases) {
        EXPECT_EQ(kx::browse::zoom::InTarget(c.from), c.in) << c.from;
        EXPECT_EQ(kx::browse::zoom::OutTarget(c.from), c.out) << c.from;
    }
}

TEST(PictureDisplay, ZoomOutAtFivePercentAndInAt1500DoNothing)
{
    QTemporaryDir dir;
    const QString path = writeJpeg(dir.filePath("small.jpg"), 200, 100);
    Fixture f;
    ASSERT_EQ(RequestAndWait(f.d, path), TPictureDisplay::Done);
    f.d.ShowPicture();
    f.view.setZoom(5);
    f.d.ZoomOut();
    EXPECT_DOUBLE_EQ(f.view.zoom(), 5);
    f.view.setZoom(1500);
    f.d.ZoomIn();
    EXPECT_DOUBLE_EQ(f.view.zoom(), 1500);
    f.view.setZoom(20);
    f.d.ZoomIn();
    EXPECT_DOUBLE_EQ(f.view.zoom(), 25);
}

TEST(PictureDisplay, DisabledDisplayKeepsFactsAndShowsTheRedNotice)
{
    QTemporaryDir dir;
    const QString path = writeJpeg(dir.filePath("a.jpg"), 640, 480);
    Fixture f;
    f.d.SetDisplayDisabled(true);
    EXPECT_EQ(RequestAndWait(f.d, path), TPictureDisplay::Done);
    EXPECT_FALSE(f.d.Loaded());
    EXPECT_TRUE(f.d.InfoValid());
    const auto s = f.d.CurrentStatus();
    EXPECT_EQ(s.FileName, QString::fromUtf8("[禁止显示图片!]"));
    EXPECT_TRUE(s.FileNameRed);
    EXPECT_EQ(s.Resolution, "640x480x24bit");
    EXPECT_FALSE(s.Size.isEmpty());
}

TEST(PictureDisplay, FailuresGiveTheirCodesAndTheFailedNotice)
{
    QTemporaryDir dir;
    Fixture f;
    EXPECT_EQ(RequestAndWait(f.d, dir.filePath("gone.jpg")), TPictureDisplay::FileMissing);
    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("this is not a picture at all");
    junk.close();
    EXPECT_EQ(RequestAndWait(f.d, junk.fileName()), TPictureDisplay::UnknownFormat);
    const auto s = f.d.CurrentStatus();
    EXPECT_EQ(s.FileName, QString::fromUtf8("[载入文件失败!]"));
    EXPECT_TRUE(s.FileNameRed);
}

TEST(PictureDisplay, PreloadedPictureIsTakenWithoutDecodingAndStashKeepsThePrevious)
{
    QTemporaryDir dir;
    const QString a = writeJpeg(dir.filePath("a.jpg"), 300, 200);
    const QString b = writeJpeg(dir.filePath("b.jpg"), 200, 300);
    Fixture f;
    ASSERT_EQ(RequestAndWait(f.d, a), TPictureDisplay::Done);
    const int io = f.d.ShownSlot();
    f.d.PreloadPicture(b);
    KX_WAIT_TRUE(!f.d.PreloadRunning(), 10000);
    EXPECT_EQ(f.d.Cache().FileName, b);
    EXPECT_EQ(f.d.Cache().BitmapWidth, 200);
    ASSERT_EQ(RequestAndWait(f.d, b), TPictureDisplay::Done);
    EXPECT_NE(f.d.ShownSlot(), io);  // the other bitmap took over
    EXPECT_TRUE(f.d.Cache().FileName.isEmpty());
    f.d.StashCurrent();
    EXPECT_EQ(f.d.Cache().FileName, b);
}

TEST(PictureDisplay, RotatingTheViewSwapsSidesAndOverlayFontSteps)
{
    QTemporaryDir dir;
    const QString a = writeJpeg(dir.filePath("a.jpg"), 300, 200);
    Fixture f;
    ASSERT_EQ(RequestAndWait(f.d, a), TPictureDisplay::Done);
    f.d.ShowPicture();
    ASSERT_TRUE(f.d.RotateView(true));
    EXPECT_EQ(f.d.Shown().FileWidth, 200);
    EXPECT_EQ(f.d.Shown().FileHeight, 300);
    EXPECT_EQ(f.view.bitmap().width(), 200);
    EXPECT_EQ(kx::browse::OverlayFontSize(800, false), 11);
    EXPECT_EQ(kx::browse::OverlayFontSize(1700, false), 16);
    EXPECT_EQ(kx::browse::OverlayFontSize(500, false), 11);
    EXPECT_EQ(kx::browse::OverlayFontSize(900, false), 12);  // 180 >= 179
    EXPECT_EQ(kx::browse::OverlayFontSize(500, true), 12);
}

} // namespace

namespace {

// The preload worker reduces the next picture for fit window; the view paints that very copy,
// and a turn of the view or another zoom mode leaves none behind.
TEST(PictureDisplay, PreloadedPictureComesWithTheReductionTheViewPaints)
{
    QTemporaryDir dir;
    const QString a = writeJpeg(dir.filePath("a.jpg"), 300, 200);
    const QString b = writeJpeg(dir.filePath("b.jpg"), 1200, 900);
    Fixture f;
    f.view.show();
    ASSERT_EQ(RequestAndWait(f.d, a), TPictureDisplay::Done);
    f.d.ShowPicture();
    EXPECT_TRUE(f.d.CurrentScaledCopy().isNull()); // decoded here, and it fits anyway
    f.d.PreloadPicture(b);
    ASSERT_EQ(RequestAndWait(f.d, b), TPictureDisplay::Done);
    ASSERT_EQ(f.d.Shown().BitmapWidth, 1200);
    const QImage copy = f.d.CurrentScaledCopy();
    ASSERT_EQ(copy.size(), QSize(800, 600));
    // In the screen's pixel format, so the paint is a plain copy.
    EXPECT_EQ(copy.format(), QImage::Format_RGB32);
    EXPECT_TRUE(copy == f.d.CurrentBitmap()
                            .scaled(QSize(800, 600), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_RGB32));
    f.d.ShowPicture();
    EXPECT_EQ(f.view.displayedSize(), QSize(800, 600));
    f.view.viewport()->grab();
    EXPECT_EQ(f.view.scaledCopy().cacheKey(), copy.cacheKey());

    // Stashed and taken back, the copy travels with its bitmap.
    f.d.StashCurrent();
    ASSERT_EQ(RequestAndWait(f.d, a), TPictureDisplay::Done);
    EXPECT_TRUE(f.d.CurrentScaledCopy().isNull());
    ASSERT_EQ(RequestAndWait(f.d, b), TPictureDisplay::Done);
    EXPECT_EQ(f.d.CurrentScaledCopy().cacheKey(), copy.cacheKey());

    // A turned bitmap no longer matches the copy.
    f.d.ShowPicture();
    ASSERT_TRUE(f.d.RotateView(true));
    EXPECT_TRUE(f.d.CurrentScaledCopy().isNull());
    EXPECT_EQ(f.view.displayedSize(), QSize(450, 600));
    f.view.viewport()->grab();
    EXPECT_EQ(f.view.scaledCopy().size(), QSize(450, 600));

    // Outside fit window the worker reduces nothing.
    Fixture g;
    g.d.SetZoomMode(TPictureDisplay::Percentage, 50);
    ASSERT_EQ(RequestAndWait(g.d, a), TPictureDisplay::Done);
    g.d.PreloadPicture(b);
    ASSERT_EQ(RequestAndWait(g.d, b), TPictureDisplay::Done);
    EXPECT_TRUE(g.d.CurrentScaledCopy().isNull());
}

// The next picture starts decoding only once the shown one has been painted, or after a short
// time limit when no paint comes.
TEST(PictureDisplay, PreloadAfterPaintWaitsForThePaintOfTheShownPicture)
{
    QTemporaryDir dir;
    const QString a = writeJpeg(dir.filePath("a.jpg"), 300, 200);
    const QString b = writeJpeg(dir.filePath("b.jpg"), 1200, 900);
    const QString c = writeJpeg(dir.filePath("c.jpg"), 640, 480);
    Fixture f;
    f.view.setPaintHook([&f](QPainter& p, const kx::imaging::ImageView& v) {
        f.d.PaintOverlay(p, v);
        f.d.ViewPainted();
    });
    f.view.show();
    ASSERT_EQ(RequestAndWait(f.d, a), TPictureDisplay::Done);
    f.d.ShowPicture();

    f.d.PreloadAfterPaint(b);
    QCoreApplication::processEvents();
    EXPECT_NE(f.d.Cache().FileName, b) << "nothing before the paint";
    f.view.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_EQ(f.d.Cache().FileName, b) << "started after the paint";
    KX_WAIT_TRUE(!f.d.PreloadRunning(), 10000);
    EXPECT_EQ(f.d.Cache().FileName, b);
    EXPECT_EQ(f.d.Cache().BitmapWidth, 1200);

    // No paint: the time limit starts it.
    f.d.PreloadAfterPaint(c);
    QElapsedTimer t;
    t.start();
    while (f.d.Cache().FileName != c && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(f.d.Cache().FileName, c);
    EXPECT_LT(t.elapsed(), 1000);

    // Held back again, it comes in all the same.
    f.d.PreloadAfterPaint(a);
    KX_WAIT_TRUE(f.d.Cache().FileName == a && !f.d.PreloadRunning(), 10000);

    // A picture shown before its preload could start is decoded once; no preload follows.
    f.d.PreloadAfterPaint(c);
    ASSERT_EQ(RequestAndWait(f.d, c), TPictureDisplay::Done);
    f.d.ShowPicture();
    f.view.viewport()->repaint();
    QCoreApplication::processEvents();
    EXPECT_NE(f.d.Cache().FileName, c);
    EXPECT_FALSE(f.d.PreloadRunning());

    // Without a visible view there is no paint to wait for.
    Fixture g;
    g.d.PreloadAfterPaint(b);
    EXPECT_EQ(g.d.Cache().FileName, b);
    KX_WAIT_TRUE(!g.d.PreloadRunning(), 10000);

    // A display gone before its held-back preload's time limit leaves the timer nothing to do.
    kx::imaging::ImageView view;
    view.resize(400, 300);
    view.show();
    {
        TPictureDisplay gone;
        gone.SetView(&view);
        gone.PreloadAfterPaint(c);
        EXPECT_NE(gone.Cache().FileName, c);
    }
    t.restart();
    while (t.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Loading a picture that needs a decode returns at once and the event loop goes on meanwhile; a
// newer load replaces it, and the older decode's late answer never replaces the newer picture.
TEST(PictureDisplay, ANewerPictureReplacesASlowDecodeStillOnItsWayWhileEventsGoOn)
{
    QTemporaryDir dir;
    const QString slow = writeJpeg(dir.filePath("slow.jpg"), 6000, 4000);
    const QString quick = writeJpeg(dir.filePath("quick.jpg"), 320, 240);
    Fixture f;
    f.d.SetZoomMode(TPictureDisplay::ActualSize);  // full scale: the slowest decode
    QList<QSize> shown;
    QObject::connect(&f.d, &TPictureDisplay::bitmapsChanged,
                     [&shown](const kx::imaging::Bitmap& s, const kx::imaging::Bitmap&) { shown << s.size(); });
    int ticksWhileLoading = 0;
    QTimer ticker;
    ticker.setInterval(1);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (f.d.Loading())
            ++ticksWhileLoading;
    });
    ticker.start();

    ASSERT_EQ(f.d.LoadPicture(slow), TPictureDisplay::Pending) << "the worker decodes it, not the caller";
    EXPECT_TRUE(f.d.Loading());
    KX_WAIT_TRUE(ticksWhileLoading >= 2 || !f.d.Loading(), 10000);
    EXPECT_GE(ticksWhileLoading, 2) << "a timer fired while the picture decoded";
    EXPECT_TRUE(f.d.Loading()) << "a 24-million-pixel decode is still under way";

    EXPECT_EQ(RequestAndWait(f.d, quick), TPictureDisplay::Done);
    EXPECT_EQ(f.d.FileName(), quick);
    EXPECT_FALSE(f.d.Loading());
    // The same decode again on the same pool: once it is done, so is the one given up.
    kx::browse::TDecodeJob job;
    job.Path = slow;
    job.Wants.FullScale = true;
    QFuture<kx::browse::TDecodeOutcome> again = kx::browse::StartDecode(job);
    KX_WAIT_TRUE(again.isFinished(), 20000);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.d.FileName(), quick);
    EXPECT_EQ(f.d.CurrentBitmap().size(), QSize(320, 240));
    EXPECT_FALSE(shown.contains(QSize(6000, 4000))) << "the late answer was dropped";
}

TEST(PictureDisplay, FitWindowSizeMatchesTheView)
{
    struct Case {
        QSize bitmap, area, shown;
    } cases[] = {
        {{1200, 900}, {800, 600}, {800, 600}},
        {{300, 200}, {800, 600}, {300, 200}},   // fits: own size
        {{1000, 3000}, {800, 600}, {200, 600}}, // height decides
        {{4000, 1000}, {800, 600}, {800, 200}}, // width decides
        {{1001, 999}, {800, 600}, {601, 600}},  // truncated like the view
    };
    for (const Case& c : cases) {
        EXPECT_EQ(kx::browse::FitWindowSize(c.bitmap, c.area), c.shown) << c.bitmap.width();
        kx::imaging::ImageView view;
        view.setBitmap(kx::imaging::makeBitmap(c.bitmap.width(), c.bitmap.height()));
        const double W = c.bitmap.width(), H = c.bitmap.height();
        const double zoom = (W <= c.area.width() && H <= c.area.height())
                                ? 100
                                : std::min(c.area.width() * 100 / W, c.area.height() * 100 / H);
        view.setZoom(zoom);
        EXPECT_EQ(view.displayedSize(), c.shown) << c.bitmap.width();
    }
}

} // namespace
