#include "DisplayFixture.h"
#include "support/WaitFor.h"
#include "browse/PictureDisplay.h"
#include "browse/PicturePreloader.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageView.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

using namespace kx::browse;

using kx::browse::testing::RequestAndWait;
using kx::browse::testing::writeJpeg;

qint64 timeOf(const QString& path)
{
    return QFileInfo(path).lastModified().toMSecsSinceEpoch();
}

// Stands in for the display: wants fit window in an 800 x 600 area and counts what it is told.
struct FakeHost : TPreloaderHost {
    TViewWants PreloadWants() const override { return wants; }
    void PreloadCacheChanged() override { ++changes; }
    void PreloadFinished(const QString& path) override { finished << path; }
    void PreloadDropped(const QString& path) override { dropped << path; }
    TViewWants wants{true, false, true, QSize(800, 600)};
    int changes = 0;
    QStringList finished;
    QStringList dropped;
};

// The match test decides every reuse of a decoded picture: shown again, taken from the cache,
// or not preloaded a second time.
TEST(PictureFacts, MatchesOnlyWhatServesTheViewAsWanted)
{
    TPictureFacts reduced;
    reduced.FileName = "/p/A.jpg";
    reduced.FileTime = 7;
    reduced.Orientation = 6;
    reduced.AutoRotate = true;
    reduced.Scale = 4;
    reduced.BitmapWidth = 750;
    reduced.BitmapHeight = 1000;
    const TViewWants fit{true, false, true, QSize(800, 600)};
    struct Case {
        const char* what;
        QString path;
        qint64 time;
        TViewWants wants;
        bool matches;
    } cases[] = {
        {"same picture, letter case aside", "/p/a.JPG", 7, fit, true},
        {"another file", "/p/b.jpg", 7, fit, false},
        {"changed on disk", "/p/A.jpg", 8, fit, false},
        {"full scale wanted", "/p/A.jpg", 7, {true, true, true, QSize(800, 600)}, false},
        {"decoded under the other AutoRotate", "/p/A.jpg", 7, {false, false, true, QSize(800, 600)}, false},
        {"another zoom mode needs full scale", "/p/A.jpg", 7, {true, false, false, QSize(800, 600)}, false},
        {"a larger view than the reduction fills", "/p/A.jpg", 7, {true, false, true, QSize(1600, 1200)}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(reduced.matches(c.path, c.time, c.wants), c.matches) << c.what;
    TPictureFacts upright = reduced;
    upright.Orientation = 1;
    upright.Scale = 1;
    EXPECT_TRUE(upright.matches("/p/A.jpg", 7, {false, true, false, QSize(10, 10)}))
        << "a full-scale picture that turns nothing serves every wish";
    EXPECT_FALSE(TPictureFacts().matches(QString(), 0, fit)) << "an empty cache holds nothing";
}

TEST(PicturePreloader, DecodesAheadTellsItsHostAndHandsThePictureOverOnce)
{
    QTemporaryDir dir;
    const QString a = writeJpeg(dir.filePath("a.jpg"), 1600, 1200);
    FakeHost host;
    TPicturePreloader preloader(host);
    preloader.Start(a);
    EXPECT_TRUE(preloader.Running());
    EXPECT_EQ(preloader.Pending(), a);
    KX_WAIT_TRUE(!preloader.Running(), 5000);
    EXPECT_EQ(host.finished, QStringList{a});
    EXPECT_GE(host.changes, 2);  // emptied for the decode, then filled
    const TPictureFacts& cached = preloader.Cache().Facts;
    EXPECT_EQ(cached.Scale, 2);
    EXPECT_EQ(QSize(cached.BitmapWidth, cached.BitmapHeight), QSize(800, 600));
    EXPECT_EQ(cached.BitsText, "24bit");
    EXPECT_TRUE(preloader.Cache().ReducedCopy().isNull()) << "800 x 600 fits as it is";

    // Asked again for what it holds, it decodes nothing.
    preloader.Start(a);
    EXPECT_FALSE(preloader.Running());

    // A wish the cache does not serve leaves it in place; one it serves moves it out.
    TDecodedPicture taken;
    EXPECT_FALSE(preloader.Take(a, timeOf(a), {true, true, true, QSize(800, 600)}, taken));
    EXPECT_EQ(preloader.Cache().Facts.FileName, a);
    ASSERT_TRUE(preloader.Take(a, timeOf(a), host.wants, taken));
    EXPECT_EQ(taken.Bitmap.size(), QSize(800, 600));
    EXPECT_TRUE(preloader.Cache().Facts.FileName.isEmpty());
    EXPECT_FALSE(preloader.Take(a, timeOf(a), host.wants, taken)) << "taken once only";

    // A stashed picture is the cached one.
    preloader.Stash(taken);
    EXPECT_EQ(preloader.Cache().Facts.FileName, a);
}

TEST(PicturePreloader, ThePictureBeingDecodedIsTakenOnceItHasComeAndFailuresLeaveTheCacheEmpty)
{
    QTemporaryDir dir;
    const QString big = writeJpeg(dir.filePath("big.jpg"), 3000, 2000);
    QFile junk(dir.filePath("junk.jpg"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write("no picture here");
    junk.close();
    FakeHost host;
    TPicturePreloader preloader(host);
    preloader.Start(big);
    TDecodedPicture taken;
    EXPECT_FALSE(preloader.Take(big, timeOf(big), host.wants, taken)) << "nothing to take while it decodes";
    KX_WAIT_TRUE(host.finished.contains(big), 10000);
    ASSERT_TRUE(preloader.Take(big, timeOf(big), host.wants, taken));
    EXPECT_FALSE(preloader.Running());
    EXPECT_EQ(taken.Facts.Scale, 2);

    preloader.Start(junk.fileName());
    KX_WAIT_TRUE(!preloader.Running(), 10000);
    EXPECT_TRUE(preloader.Cache().Facts.FileName.isEmpty());
    EXPECT_EQ(host.finished.last(), junk.fileName());
    preloader.Start(dir.filePath("gone.jpg"));
    EXPECT_FALSE(preloader.Running());
}

// Starting another picture or stashing one gives up the decode running without waiting for it;
// its late answer never reaches the cache.
TEST(PicturePreloader, ANewerStartOrAStashDropsTheRunningDecode)
{
    QTemporaryDir dir;
    const QString big = writeJpeg(dir.filePath("big.jpg"), 4000, 3000);
    const QString small = writeJpeg(dir.filePath("small.jpg"), 320, 240);
    FakeHost host;
    TPicturePreloader preloader(host);
    preloader.Start(big);
    ASSERT_TRUE(preloader.Running());
    preloader.Start(small);
    EXPECT_EQ(host.dropped, QStringList{big});
    EXPECT_EQ(preloader.Pending(), small);
    KX_WAIT_TRUE(host.finished.contains(small), 10000);
    EXPECT_EQ(host.finished, QStringList{small});
    EXPECT_EQ(preloader.Cache().Facts.FileName, small);

    preloader.Start(big);
    TDecodedPicture left;
    left.Facts.FileName = small;
    preloader.Stash(left);
    EXPECT_FALSE(preloader.Running());
    EXPECT_EQ(host.dropped, (QStringList{big, big}));
    EXPECT_EQ(preloader.Cache().Facts.FileName, small);
}

// A display over a fake list that has not delivered the picture yet: nothing is selected.
struct ListStillFilling : TPictureDisplayHost {
    int SelectedIndex() const override { return -1; }
    int PictureCount() const override { return 0; }
    int SelectedCount() const override { return 0; }
};

using AheadFixture = kx::browse::testing::DisplayOverView<ListStillFilling>;

TEST(PictureDisplay, ShowAheadShowsTheNamedPictureBeforeTheListHasIt)
{
    QTemporaryDir dir;
    const QString named = writeJpeg(dir.filePath("named.jpg"), 2400, 1800);
    AheadFixture f;
    int shown = 0;
    QObject::connect(&f.d, &TPictureDisplay::exifRefreshRequested, [&shown] { ++shown; });
    f.d.ShowAhead(named);
    EXPECT_FALSE(f.d.Loaded()) << "decoded on the worker, not inside the call";
    KX_WAIT_TRUE(f.d.Loaded(), 5000);
    EXPECT_EQ(f.d.FileName(), named);
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(f.view.bitmap().size(), QSize(1200, 900));
    const auto status = f.d.CurrentStatus();
    EXPECT_EQ(status.FileName, "named.jpg");
    EXPECT_EQ(status.Resolution, "2400x1800x24bit");
    EXPECT_EQ(status.Position, "0/0");
    // When the list gets there, showing it again decodes nothing.
    EXPECT_EQ(RequestAndWait(f.d, named), TPictureDisplay::Unchanged);
}

TEST(PictureDisplay, ALoadOrAClearBeforeTheAheadPictureArrivesWins)
{
    QTemporaryDir dir;
    const QString named = writeJpeg(dir.filePath("named.jpg"), 2400, 1800);
    const QString other = writeJpeg(dir.filePath("other.jpg"), 300, 200);
    AheadFixture f;
    f.d.ShowAhead(named);
    ASSERT_EQ(RequestAndWait(f.d, other), TPictureDisplay::Done);
    f.d.ShowPicture();
    KX_WAIT_TRUE(!f.d.PreloadRunning(), 10000);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.d.FileName(), other);
    EXPECT_EQ(f.view.bitmap().size(), QSize(300, 200));
    // The decoded picture stays preloaded for a later step.
    EXPECT_EQ(f.d.Cache().FileName, named);

    // Nothing to show in the list: the picture on its way is not shown.
    AheadFixture h;
    h.d.ShowAhead(named);
    h.d.ClearPicture();
    h.d.ShowPicture();
    KX_WAIT_TRUE(!h.d.PreloadRunning(), 10000);
    QCoreApplication::processEvents();
    EXPECT_FALSE(h.d.Loaded());
    EXPECT_TRUE(h.view.bitmap().isNull());

    // Display disabled: nothing is decoded ahead.
    AheadFixture g;
    g.d.SetDisplayDisabled(true);
    g.d.ShowAhead(named);
    EXPECT_FALSE(g.d.PreloadRunning());
    EXPECT_TRUE(g.d.Cache().FileName.isEmpty());
}

// The data module's two viewing bitmaps follow the shown and the preloaded picture, and the
// load meter hears only what the meter rule lets through, in order.
TEST(PictureDisplay, BitmapsAndLoadMeterReachTheirListeners)
{
    QTemporaryDir dir;
    const QString a = writeJpeg(dir.filePath("a.jpg"), 4000, 3000);
    const QString b = writeJpeg(dir.filePath("b.jpg"), 320, 240);
    AheadFixture f;
    kx::imaging::Bitmap shown, preloaded;
    QObject::connect(&f.d, &TPictureDisplay::bitmapsChanged,
                     [&](const kx::imaging::Bitmap& s, const kx::imaging::Bitmap& p) {
                         shown = s;
                         preloaded = p;
                     });
    QList<int> meter;
    QObject::connect(&f.d, &TPictureDisplay::meterChanged, [&meter](int percent) { meter << percent; });
    f.d.SetZoomMode(TPictureDisplay::ActualSize);
    ASSERT_EQ(RequestAndWait(f.d, a), TPictureDisplay::Done);
    EXPECT_EQ(shown.size(), QSize(4000, 3000));
    EXPECT_FALSE(meter.isEmpty()) << "a full-scale decode of 12 million pixels reports progress";
    // Empty again once the picture is in: the meter shows a decode under way, not the last one.
    ASSERT_EQ(meter.value(meter.size() - 1, -1), 0);
    meter.removeLast();
    for (int i = 0; i < meter.size(); ++i) {
        EXPECT_TRUE(meter[i] <= 2 || meter[i] == 100 || meter[i] % 20 == 0) << meter[i];
        if (i > 0)
            EXPECT_GT(meter[i], meter[i - 1]);
    }
    f.d.PreloadPicture(b);
    KX_WAIT_TRUE(!f.d.PreloadRunning(), 10000);
    EXPECT_EQ(shown.size(), QSize(4000, 3000));
    EXPECT_EQ(preloaded.size(), QSize(320, 240));
    ASSERT_EQ(RequestAndWait(f.d, b), TPictureDisplay::Done);
    EXPECT_EQ(shown.size(), QSize(320, 240));
    EXPECT_TRUE(preloaded.isNull());
}

} // namespace
