// Preview pictures of the export windows: reduced by the view, corrected and turned, with their
// copy at the fitting zoom; made ahead on a worker and taken by the window.
#include "ExportFixtures.h"
#include "support/WaitFor.h"

#include "exif/ExifInfo.h"
#include "export/ExportPreview.h"
#include "export/ExportPreviewLoader.h"

#include <QFile>
#include <algorithm>
#include <vector>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::exporter;

namespace {

const QSize kView(900, 600);

TEST(ExportPreviewLoader, APictureIsReducedCorrectedAndZoomedForTheView)
{
    QTemporaryDir dir;
    // Stored lying with orientation 6: upright 1500 x 2000, r = 2000 / 600 > 2, so half size.
    const QString path = kx::test::WritePicture(dir.filePath("p.jpg"), {2000, 1500, QColor(40, 60, 200), 6});
    kx::exif::CExifInfo engine;
    const TPreviewPicture p = LoadPreviewPicture({path, true, kRotateNone, kView}, engine);
    ASSERT_TRUE(p.facts.ok);
    EXPECT_EQ(p.full, QSize(1500, 2000));
    EXPECT_EQ(p.factor, 2);
    EXPECT_EQ(p.bitmap.size(), QSize(750, 1000));
    EXPECT_DOUBLE_EQ(p.zoom, FitZoomPercent(QSize(750, 1000), kView));
    EXPECT_EQ(p.scaled.size(), ZoomedSize(p.bitmap.size(), p.zoom));
    EXPECT_EQ(p.scaled.format(), QImage::Format_RGB32);
    EXPECT_TRUE(kx::test::NearColour(p.bitmap, 375, 500, QColor(40, 60, 200), 16));

    // The user's turn and no correction: lying again, and turned clockwise to stand.
    const TPreviewPicture turned = LoadPreviewPicture({path, false, kRotateClockwise, kView}, engine);
    EXPECT_EQ(turned.full, QSize(1500, 2000));
    // A picture smaller than the view is shown as it is, with no reduced copy.
    const QString small = kx::test::WritePicture(dir.filePath("s.jpg"), {300, 200});
    const TPreviewPicture s = LoadPreviewPicture({small, true, kRotateNone, kView}, engine);
    EXPECT_EQ(s.factor, 1);
    EXPECT_DOUBLE_EQ(s.zoom, 100);
    EXPECT_TRUE(s.scaled.isNull());
    // What cannot be read gives no picture.
    const TPreviewPicture missing = LoadPreviewPicture({dir.filePath("none.jpg"), true, kRotateNone, kView}, engine);
    EXPECT_FALSE(missing.facts.ok);
    EXPECT_TRUE(missing.bitmap.isNull());
}

// The decode's progress reaches a load meter: through the callback when made at once, and
// through the future when made on a worker, whether asked for now or made ahead.
TEST(ExportPreviewLoader, TheDecodesProgressReachesTheCallerForALoadMeter)
{
    QTemporaryDir dir;
    const QString path = kx::test::WritePicture(dir.filePath("p.jpg"), {1600, 1200});
    kx::exif::CExifInfo engine;
    std::vector<int> heard;
    const TPreviewPicture p = LoadPreviewPicture({path, true, kRotateNone, kView}, engine, [&](int percent) {
        heard.push_back(percent);
        return true;
    });
    ASSERT_FALSE(p.bitmap.isNull());
    ASSERT_FALSE(heard.empty());
    EXPECT_TRUE(std::is_sorted(heard.begin(), heard.end()));
    EXPECT_EQ(heard.back(), 100);

    CExportPreviewLoader loader;
    const TPreviewRequest now{path, true, kRotateNone, kView};
    QFuture<TPreviewPicture> f = loader.Request(now);
    f.waitForFinished();
    EXPECT_FALSE(f.result().bitmap.isNull());
    EXPECT_EQ(f.progressMaximum(), 100);
    EXPECT_EQ(f.progressValue(), 100);
    const TPreviewRequest ahead{path, false, kRotateClockwise, kView};
    loader.Prefetch({ahead});
    QFuture<TPreviewPicture> g = loader.Request(ahead);
    g.waitForFinished();
    EXPECT_FALSE(g.result().bitmap.isNull());
    EXPECT_EQ(g.progressValue(), 100);
}

// A picture made ahead is handed over even when its file has gone since; a request that differs
// (another turn, another view) is made anew.
TEST(ExportPreviewLoader, PicturesMadeAheadServeOnlyTheirOwnRequest)
{
    QTemporaryDir dir;
    const QString a = kx::test::WritePicture(dir.filePath("a.jpg"), {1600, 1200});
    const QString b = kx::test::WritePicture(dir.filePath("b.jpg"), {1600, 1200});
    kx::exif::CExifInfo engine;
    CExportPreviewLoader loader;
    const TPreviewRequest ra{a, true, kRotateNone, kView}, rb{b, true, kRotateNone, kView};
    loader.Prefetch({ra, rb});
    KX_WAIT_TRUE(loader.Ready(ra) && loader.Ready(rb), 20000);
    ASSERT_TRUE(QFile::remove(a));
    ASSERT_TRUE(QFile::remove(b));

    const TPreviewPicture fromAhead = loader.Take(ra, engine);
    EXPECT_EQ(fromAhead.bitmap.size(), QSize(800, 600));
    EXPECT_FALSE(loader.Ready(ra)) << "a picture is handed over once";
    EXPECT_TRUE(loader.Take(ra, engine).bitmap.isNull());
    // Another turn of b is not the picture made ahead.
    EXPECT_TRUE(loader.Take({b, true, kRotateHalf, kView}, engine).bitmap.isNull());
    // Asking for other pictures drops b's.
    loader.Prefetch({});
    EXPECT_FALSE(loader.Ready(rb));
    EXPECT_TRUE(loader.Take(rb, engine).bitmap.isNull());
}

} // namespace
