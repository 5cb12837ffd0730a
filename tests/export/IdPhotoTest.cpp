// ID-photo sheets: cell sizes with and without shrinking, the arrangements, the mixed mode's
// round robin, and composed sheets.
#include "ExportFixtures.h"
#include "common/batch/UnattendedBatchHost.h"
#include "exif/ExifInfo.h"
#include "export/IdPhotoExport.h"
#include "export/IdPhotoLayout.h"
#include "imaging/ImageCodecs.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace kx::exporter;

namespace {

TEST(IdPhotoLayout, FixedLayoutOn4RWithTwoInchPhotos)
{
    const TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, false);
    EXPECT_EQ(d.SheetBlankL, 59);
    EXPECT_EQ(d.SheetBlankT, 47);
    EXPECT_EQ(d.GapPx, 4);
    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper4R, kIdSize2Inch);
    EXPECT_EQ(l.cell, QSize(450, 600));
    EXPECT_EQ(l.columns, 2);  // (1800 - 118) / 604
    EXPECT_EQ(l.rows, 2);     // (1200 - 94) / 454
    ASSERT_EQ(l.positions.size(), 4u);
    const int mt = 11, mr = 9, L = 59, T = 47, g2 = 2;
    for (int p = 0; p < 4; ++p) {
        EXPECT_TRUE(l.positions[size_t(p)].turned);
        EXPECT_EQ(l.positions[size_t(p)].x, mt + L + g2 + (p % 2) * 604) << p;
        EXPECT_EQ(l.positions[size_t(p)].y, mr + T + g2 + (p / 2) * 454) << p;
    }
}

TEST(IdPhotoLayout, ShrunkCellsFromTheUsableSheet)
{
    const TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    EXPECT_EQ((std::vector<int>{d.SheetBlankL, d.SheetBlankT, d.SheetBlankR, d.SheetBlankB}),
              (std::vector<int>{11, 6, 18, 6}));
    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper3R, kIdSize1Inch);
    EXPECT_EQ(l.usableWidth, 1471);
    EXPECT_EQ(l.usableHeight, 1038);
    EXPECT_EQ(l.unit, 294);
    EXPECT_EQ(l.cell, QSize(290, 437));
    struct Case {
        int paper, size, regular, small;
    };
    const Case cases[] = {{kIdPaper3R, kIdSize1Inch, 11, 0}, {kIdPaper4R, kIdSize1Inch, 16, 0}, {kIdPaper5R, kIdSize1Inch, 23, 0},
                          {kIdPaper3R, kIdSize2Inch, 5, 1},  {kIdPaper4R, kIdSize2Inch, 8, 0},  {kIdPaper5R, kIdSize2Inch, 10, 3}};
    for (const Case& c : cases) {
        const TIdSheetLayout s = IdSheetLayout(d, c.paper, c.size);
        EXPECT_EQ(s.Regular(), c.regular);
        EXPECT_EQ(s.Small(), c.small);
        EXPECT_LE(s.smallCell.width(), 300);
    }
}

// Every photo of every arrangement lies on its sheet and no two photos overlap.
TEST(IdPhotoLayout, PhotosStayOnTheSheetAndApart)
{
    for (bool adjust : {true, false}) {
        const TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, adjust);
        for (int paper = 0; paper < 3; ++paper) {
            for (int size = 0; size < 2; ++size) {
                const TIdSheetLayout l = IdSheetLayout(d, paper, size);
                std::vector<QRect> rects;
                for (const TIdPosition& p : l.positions) {
                    QSize s = IdPhotoTarget(l, d, size, p.small);
                    if (p.turned)
                        s.transpose();
                    rects.push_back(QRect(QPoint(p.x, p.y), s));
                }
                SCOPED_TRACE(testing::Message() << "paper " << paper << " size " << size << " adjust " << adjust);
                for (size_t i = 0; i < rects.size(); ++i) {
                    EXPECT_TRUE(QRect(QPoint(0, 0), l.sheet).contains(rects[i])) << "position " << i + 1;
                    for (size_t j = i + 1; j < rects.size(); ++j)
                        EXPECT_FALSE(rects[i].intersects(rects[j])) << "positions " << i + 1 << " and " << j + 1;
                }
            }
        }
    }
}

TEST(IdPhotoLayout, MixedModeFillsPositionsRoundRobin)
{
    const TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper4R, kIdSize1Inch);
    EXPECT_EQ(IdSheetCount(l, kIdMixed, 3), 1);
    for (int p = 1; p <= 16; ++p)
        EXPECT_EQ(IdMixedEntry(l, 0, p, 3), (p - 1) % 3) << p;
    EXPECT_EQ(IdSheetCount(l, kIdMixed, 20), 2);
    std::vector<int> second;
    for (int p = 1; p <= 16; ++p)
        second.push_back(IdMixedEntry(l, 1, p, 20));
    EXPECT_EQ(second, (std::vector<int>{16, 17, 18, 19, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}));
    const TIdSheetLayout five = IdSheetLayout(d, kIdPaper5R, kIdSize2Inch);
    EXPECT_EQ(IdMixedEntry(five, 1, 11, 20), 3);
    EXPECT_EQ(IdMixedEntry(five, 1, 13, 20), 5);
    const TIdSheetLayout three = IdSheetLayout(d, kIdPaper3R, kIdSize2Inch);
    EXPECT_EQ(IdMixedEntry(three, 2, 6, 20), 2);
    EXPECT_EQ(IdSheetCount(l, kIdOnePerson, 20), 20);
}

TEST(IdPhotoExport, OnePersonSheetsShowThePersonEverywhereAndCarryTheExifBlock)
{
    QTemporaryDir dir;
    const QColor red(200, 40, 40);
    const QString path = kx::test::WritePicture(dir.filePath("IMG_0001.jpg"), {1000, 1400, red, 3});
    TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    d.ComboSize = kIdPaper5R;
    d.RegSize = kIdSize2Inch;
    kx::exif::CExifInfo engine;
    TRegExportProcess process;
    CIdPhotoExport exporter(engine, d, process);
    std::vector<TRegExportFileSet> list(1);
    list[0].Path = path;
    kx::common::TUnattendedBatchHost host;
    const auto report = exporter.Run(list, host);
    ASSERT_EQ(list[0].Status, "v") << list[0].Reason.toStdString();
    EXPECT_FALSE(report.AnyFailed());
    const QString sheet = dir.filePath("5R2_IMG_0001.JPG");
    const auto decoded = kx::imaging::decodeFile(sheet);
    ASSERT_TRUE(decoded.clean());
    EXPECT_EQ(decoded.bitmap.size(), QSize(2100, 1500));
    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper5R, kIdSize2Inch);
    for (const TIdPosition& p : l.positions) {
        QSize s = IdPhotoTarget(l, d, kIdSize2Inch, p.small);
        if (p.turned)
            s.transpose();
        EXPECT_TRUE(kx::test::NearColour(decoded.bitmap, p.x + s.width() / 2, p.y + s.height() / 2, red, 16))
            << p.x << "," << p.y;
    }
    EXPECT_TRUE(kx::test::NearColour(decoded.bitmap, 2, 2, QColor(255, 255, 255), 4));
    kx::exif::CExifInfo reader;
    EXPECT_EQ(reader.GetOrientation(QFile::encodeName(sheet).toStdString()), 1);
}

TEST(IdPhotoExport, TheSmallPhotoCoversItsOwnShapeInsideAChosenArea)
{
    QTemporaryDir dir;
    // A green strip along the left edge, narrower than what the small photo's shape cuts away.
    kx::imaging::Bitmap bitmap = kx::imaging::makeBitmap(1500, 2000);
    bitmap.fill(QColor(200, 40, 40));
    for (int y = 0; y < 2000; ++y)
        for (int x = 0; x < 60; ++x)
            bitmap.setPixelColor(x, y, QColor(40, 200, 40));
    const QString path = dir.filePath("strip.bmp");
    ASSERT_EQ(kx::imaging::encodeFile(path, bitmap), kx::imaging::ImageError::None);
    TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    d.ComboSize = kIdPaper3R;
    d.RegSize = kIdSize2Inch;
    kx::exif::CExifInfo engine;
    CIdPhotoExport exporter(engine, d, TRegExportProcess{});
    std::vector<TRegExportFileSet> list(1);
    list[0].Path = path;
    list[0].HasSelection = true;
    list[0].SelRight = 1500;
    list[0].SelBottom = 2000;
    ASSERT_TRUE(exporter.ComposeSheet(list, 0));
    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper3R, kIdSize2Inch);
    const TIdPosition& large = l.positions[0];
    const TIdPosition& small = l.positions.back();
    ASSERT_TRUE(small.small);
    const QSize smallSize = IdPhotoTarget(l, d, kIdSize2Inch, true);
    // The large photo is the chosen area stretched: its left edge is green.
    EXPECT_TRUE(kx::test::NearColour(exporter.Sheet(), large.x, large.y + 100, QColor(40, 200, 40), 30));
    // The small one is cut to its shape from the middle of the area: no green at its edge.
    EXPECT_TRUE(kx::test::NearColour(exporter.Sheet(), small.x, small.y + smallSize.height() / 2, QColor(200, 40, 40), 30));
}

TEST(IdPhotoExport, MixedSheetsAreNamedByStartTimeAndMarkEveryShownEntry)
{
    QTemporaryDir dir;
    TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    d.MixMode = kIdMixed;
    d.ComboSize = kIdPaper4R;
    d.RegSize = kIdSize1Inch;
    std::vector<TRegExportFileSet> list(3);
    for (int i = 0; i < 3; ++i)
        list[size_t(i)].Path = kx::test::WritePicture(dir.filePath(QStringLiteral("%1.jpg").arg(i)), {200, 300});
    kx::exif::CExifInfo engine;
    TRegExportProcess process;
    process.NewFolder = dir.path() + "/";
    CIdPhotoExport exporter(engine, d, process);
    kx::common::TUnattendedBatchHost host;
    exporter.Run(list, host, QDateTime(QDate(2005, 12, 31), QTime(23, 59, 59)));
    for (const auto& e : list)
        EXPECT_EQ(e.Status, "v");
    EXPECT_TRUE(QFile::exists(dir.filePath("41_20051231235959_001.JPG")));
}

} // namespace
