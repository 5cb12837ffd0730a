/*
 * Tests the data module's image loading and shared services. They cover the step rule that lets
 * only some percentages reach a load meter and loading a JPEG into the bound bitmap, including at
 * reduced scale. They also cover aborting a load, routing export progress to one chosen meter,
 * turning and swapping the view bitmaps, deleting to the trash and reusing the open dialog. passed
 * feeds 0 to 100 to a TImageIO with a given step and returns what reached Meter. writeJpeg saves a
 * gradient image of the given size into a temporary folder.
 */
#include "common/ui/KLX_DataModule.h"
#include "common/ui/OpenImageDialog.h"
#include "common/ui/LoadMeterRule.h"
#include "common/ui/ProcessHintDialog.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <vector>

using namespace kx::common;
using kx::imaging::ImageError;

namespace {

std::vector<int> passed(int step)
{
    TImageIO io(nullptr, step);
    std::vector<int> out;
    // Meter receives only the percentages the step rule lets through.
    io.Meter = [&](int p) { out.push_back(p); };
    for (int p = 0; p <= 100; ++p)
        io.ReportProgress(p);
    return out;
}

QString writeJpeg(const QTemporaryDir& dir, const QString& name, int w, int h)
{
    QImage img(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, qRgb(x % 256, y % 256, (x + y) % 256));
    const QString path = dir.filePath(name);
    img.save(path, "JPEG", 90);
    return path;
}

} // namespace

TEST(LoadMeterRule, OnlyZeroOneTwoHundredAndMultiplesOfTheStepPass)
{
    // With step 20, of 0 to 100 only 0, 1, 2 and the multiples of 20 pass; step 10 lets the
    // multiples of 10 through instead.
    EXPECT_EQ(passed(20), (std::vector<int>{0, 1, 2, 20, 40, 60, 80, 100}));
    EXPECT_EQ(passed(10), (std::vector<int>{0, 1, 2, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100}));
    // MeterAccepts is usable at compile time. Its one-argument form rejects 3 and 50, while a step
    // of 10 accepts 50.
    static_assert(!MeterAccepts(3) && !MeterAccepts(50) && MeterAccepts(50, 10));
}

TEST(DataModule, LoadsIntoTheBoundBitmapWithGatedProgressAndKeepsItOnFailure)
{
    QTemporaryDir tmp;
    const QString pic = writeJpeg(tmp, QStringLiteral("a.jpg"), 640, 480);
    TKLX_DataModule dm;
    std::vector<int> meter;
    QObject::connect(&dm, &TKLX_DataModule::loadMeter, [&](int p) { meter.push_back(p); });

    ASSERT_EQ(dm.ImageEnIO_MasterView.LoadFromFile(pic), ImageError::None);
    EXPECT_EQ(dm.DisplayBitmap.size(), QSize(640, 480));
    EXPECT_EQ(dm.DisplayBitmap.format(), QImage::Format_BGR888);
    for (int p : meter)
        EXPECT_TRUE(MeterAccepts(p, 20)) << p;

    // A scale of 4 loads at a quarter size: 640x480 becomes 160x120.
    dm.ImageEnIO_MasterView.JpegScale = 4;
    ASSERT_EQ(dm.ImageEnIO_MasterView.LoadFromFile(pic), ImageError::None);
    EXPECT_EQ(dm.DisplayBitmap.size(), QSize(160, 120));

    const QSize before = dm.DisplayBitmap.size();
    // A failed load leaves the previous bitmap, here still 160x120.
    EXPECT_NE(dm.ImageEnIO_MasterView.LoadFromFile(tmp.filePath(QStringLiteral("none.jpg"))), ImageError::None);
    EXPECT_EQ(dm.DisplayBitmap.size(), before);
}

TEST(DataModule, AbortStopsALoadAndTheBitmapStays)
{
    QTemporaryDir tmp;
    const QString pic = writeJpeg(tmp, QStringLiteral("big.jpg"), 1600, 1200);
    TKLX_DataModule dm;
    // Aborting from inside the progress callback once it passes 2 stops the load part way, and
    // ProcessBitmap stays null.
    dm.ImageEnIO_Process.Meter = [&](int p) {
        if (p > 2)
            dm.ImageEnIO_Process.Abort();
    };
    EXPECT_EQ(dm.ImageEnIO_Process.LoadFromFile(pic), ImageError::Aborted);
    EXPECT_TRUE(dm.ProcessBitmap.isNull());
    dm.ImageEnIO_Process.Meter = nullptr;
    // The abort must not carry over: with no meter the next load runs to the end.
    EXPECT_EQ(dm.ImageEnIO_Process.LoadFromFile(pic), ImageError::None) << "the next load starts unaborted";
}

TEST(DataModule, ExportIOFeedsOnlyTheChosenMeter)
{
    TKLX_DataModule dm;
    std::vector<int> got;
    // Export progress goes only to owner 2's callback, and 35 does not pass the rule. Once owner 0
    // is chosen, 40 reaches neither callback.
    dm.SetExportMeter(2, [&](int p) { got.push_back(p); });
    dm.ImageEnIO_Export.ReportProgress(30);
    dm.ImageEnIO_Export.ReportProgress(35);
    dm.SetExportMeter(0, [&](int p) { got.push_back(-p); });
    dm.ImageEnIO_Export.ReportProgress(40);
    EXPECT_EQ(got, (std::vector<int>{30}));
    EXPECT_EQ(dm.ExportMeterOwner(), 0);
}

TEST(DataModule, TurnUprightSwapAndSharedServices)
{
    TKLX_DataModule dm;
    EXPECT_EQ(dm.ShadeBitmap.size(), QSize(1, 1));
    dm.DisplayBitmap = kx::imaging::makeBitmap(30, 20);
    dm.DisplayBitmap.fill(Qt::white);
    // Value 9 leaves the 30x20 bitmap as it is, value 6 swaps it to 20x30; both calls return 0.
    EXPECT_EQ(TurnUpright(dm.ImageEnProc_View, 9), 0);
    EXPECT_EQ(dm.DisplayBitmap.size(), QSize(30, 20));
    EXPECT_EQ(TurnUpright(dm.ImageEnProc_View, 6), 0);
    EXPECT_EQ(dm.DisplayBitmap.size(), QSize(20, 30));

    dm.PreloadBitmap = kx::imaging::makeBitmap(5, 5);
    // Display and preload bitmaps change places, while the view processor still points at
    // DisplayBitmap, which now holds the 5x5 image.
    dm.SwapViewBitmaps();
    EXPECT_EQ(dm.DisplayBitmap.size(), QSize(5, 5));
    EXPECT_EQ(dm.PreloadBitmap.size(), QSize(20, 30));
    EXPECT_EQ(dm.ImageEnProc_View.Bitmap(), &dm.DisplayBitmap);

    EXPECT_FALSE(dm.FileOperation1.Delete({QStringLiteral("/nonexistent/kx-none.jpg")}));
    EXPECT_TRUE(dm.LastFileOpError().contains(QStringLiteral("kx-none.jpg")));

    // The shared file operation deletes into the user's trash, so a delete can be undone.
    QTemporaryDir data;
    const QByteArray oldDataHome = qgetenv("XDG_DATA_HOME");
    // Points the trash at the temporary folder. The old value is restored before the checks, so a
    // failure does not leave it changed.
    qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
    const QString victim = data.filePath(QStringLiteral("victim.jpg"));
    {
        QFile f(victim);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("picture");
    }
    EXPECT_TRUE(dm.FileOperation1.Delete({victim}));
    if (oldDataHome.isNull())
        qunsetenv("XDG_DATA_HOME");
    else
        qputenv("XDG_DATA_HOME", oldDataHome);
    EXPECT_FALSE(QFile::exists(victim));
    EXPECT_TRUE(QFile::exists(data.filePath(QStringLiteral("Trash/files/victim.jpg"))));

    // The open dialog is made once and keeps where the user last looked.
    dm.OpenImageDialog1()->setDirectory(data.path());
    // The same dialog comes back on each call, so the folder set on it is read back.
    EXPECT_EQ(dm.OpenImageDialog1()->directory().absolutePath(), QDir(data.path()).absolutePath());
}
