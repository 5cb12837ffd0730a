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

// Without shrinking, a 2寸 cell is a fixed 450 x 600 px at 300 dpi and lies turned on the 1800 x
// 1200 4R sheet. Each cell takes 600 + 4 px across and 450 + 4 px down, so after the 59 and 47 px
// sheet margins on both sides two fit each way.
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
    // On a turned cell the photo's top margin (11) lies on its left and its right margin (9) on
    // its top. Half the gap, 2 px, comes before each cell, so position 1 starts at x 11 + 59 + 2 =
    // 72 and y 9 + 47 + 2 = 58.
    const int mt = 11, mr = 9, L = 59, T = 47, g2 = 2;
    for (int p = 0; p < 4; ++p) {
        EXPECT_TRUE(l.positions[size_t(p)].turned);
        EXPECT_EQ(l.positions[size_t(p)].x, mt + L + g2 + (p % 2) * 604) << p;
        EXPECT_EQ(l.positions[size_t(p)].y, mr + T + g2 + (p / 2) * 454) << p;
    }
}

TEST(IdPhotoLayout, ShrunkCellsFromTheUsableSheet)
{
    // Shrinking uses narrower sheet margins. On 3R (1500 x 1050) the usable area is 1500 - 11 - 18
    // = 1471 by 1050 - 6 - 6 = 1038, and the cell width 290 is the 294 px unit less the 4 px gap.
    const TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    EXPECT_EQ((std::vector<int>{d.SheetBlankL, d.SheetBlankT, d.SheetBlankR, d.SheetBlankB}),
              (std::vector<int>{11, 6, 18, 6}));
    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper3R, kIdSize1Inch);
    EXPECT_EQ(l.usableWidth, 1471);
    EXPECT_EQ(l.usableHeight, 1038);
    EXPECT_EQ(l.unit, 294);
    EXPECT_EQ(l.cell, QSize(290, 437));
    // Regular counts the full-size cells and Small the extra cells fitted into what is left. A
    // small cell is never wider than 300 px, and among these cases only 3R and 5R with 2寸 photos
    // have room for any.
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
    // Each photo's rectangle is its target size, swapped for a turned position, placed at the
    // position's corner. The sheet rectangle must contain it and no other rectangle may meet it.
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

// Regular positions run one round robin across sheets: position p of sheet s shows entry (s x
// Regular + p - 1) mod n. On 4R 1寸 there are 16 regular and no small positions, so 3 entries fill
// one sheet as 0, 1, 2, 0, and so on. Twenty entries need two sheets, the second starting at entry
// 16 and wrapping to 0 after 19.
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
    // Small positions keep their own round robin, numbered after the regular ones: the k-th small
    // position of sheet s shows entry (s x Small + k) mod n. On 5R 2寸 (10 regular, 3 small),
    // positions 11 and 13 of sheet 1 are small 0 and small 2, giving entries 3 and 5. On 3R 2寸 (5
    // regular, 1 small), position 6 of sheet 2 gives 2 x 1 + 0 = 2.
    const TIdSheetLayout five = IdSheetLayout(d, kIdPaper5R, kIdSize2Inch);
    EXPECT_EQ(IdMixedEntry(five, 1, 11, 20), 3);
    EXPECT_EQ(IdMixedEntry(five, 1, 13, 20), 5);
    const TIdSheetLayout three = IdSheetLayout(d, kIdPaper3R, kIdSize2Inch);
    EXPECT_EQ(IdMixedEntry(three, 2, 6, 20), 2);
    // One-person mode gives every entry its own sheet, so 20 entries make 20 sheets.
    EXPECT_EQ(IdSheetCount(l, kIdOnePerson, 20), 20);
}

// A 1寸 photo in a 2寸 cell: a nominal 1寸 photo with its own margins centred, the odd pixel to
// the right and bottom; the photo is drawn where the cell starts plus the margin that lies on its
// left and top after a turn.
TEST(IdPhotoLayout, AOneInchPhotoIsCentredInATwoInchCell)
{
    // The 2寸 cell here is 438 x 585 and a nominal 1寸 photo is 300 x 450. That leaves 138 px
    // across, split 69 and 69, and 135 px down, split 67 above and 68 below. The photo's own
    // margins are then added: 5 tenths come to 6 px at 300 dpi, giving 75, 73, 75 and 74.
    struct Case {
        TIdMargins oneInchTenths;
        TIdMargins expected;
    } cases[] = {{{0, 0, 0, 0}, {69, 67, 69, 68}}, {{5, 5, 5, 5}, {75, 73, 75, 74}}};
    for (const Case& c : cases) {
        TRegExportDefaultSet d = TRegExportDefaultSet::FromTenths(300, 3, {9, 5, 15, 5}, c.oneInchTenths, {8, 9, 8, 9});
        const TIdSheetLayout l = IdSheetLayout(d, kIdPaper4R, kIdSize2Inch);
        // Asserted first because every expected margin is computed from this cell size.
        ASSERT_EQ(l.cell, QSize(438, 585));
        const TIdMargins m = IdPhotoMarginsIn(l, d, kIdSize2Inch, kIdSize1Inch);
        EXPECT_EQ((std::vector<int>{m.left, m.top, m.right, m.bottom}),
                  (std::vector<int>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
        const TIdMargins& own = d.PhotoMargins[kIdSize1Inch];
        // The drawn size is the cell less these margins: 438 - 69 - 69 = 300 with no own margins,
        // or the nominal size less the photo's own margins otherwise.
        EXPECT_EQ(IdPhotoTarget(l.cell, m), QSize(300 - own.left - own.right, 450 - own.top - own.bottom));
        // A photo of the sheet's own size keeps the defaults of its size.
        const TIdMargins same = IdPhotoMarginsIn(l, d, kIdSize2Inch, kIdSize2Inch);
        EXPECT_EQ(same.left, d.PhotoMargins[kIdSize2Inch].left);
    }
    // A cell narrower than the nominal photo adds nothing on that side.
    TRegExportDefaultSet tight = TRegExportDefaultSet::Defaults(300, true);
    TIdSheetLayout small;
    small.cell = QSize(280, 500);
    // The 500 px height leaves 50 px to centre the 450 px photo, so the target height is exactly
    // 450.
    const TIdMargins m = IdPhotoMarginsIn(small, tight, kIdSize2Inch, kIdSize1Inch);
    EXPECT_EQ(IdPhotoTarget(small.cell, m), QSize(280, 450));

    const TIdMargins layoutMargins{8, 9, 10, 11}, own{1, 2, 3, 4};
    // An upright position moves back by the layout's left and top margins and forward by the
    // photo's own. A turned one uses the top margins along x and the right margins along y,
    // matching the fixed layout test above.
    EXPECT_EQ(IdPhotoOrigin({100, 200, false, false}, layoutMargins, own), QPoint(100 - 8 + 1, 200 - 9 + 2));
    EXPECT_EQ(IdPhotoOrigin({100, 200, true, false}, layoutMargins, own), QPoint(100 - 9 + 2, 200 - 10 + 3));
}

// A mixed run on 5R 2寸 sheets with one picture set to 1寸: it keeps its place in the round robin,
// upright and turned, each time as a nominal 1寸 photo centred in the 2寸 cell.
TEST(IdPhotoExport, APictureSetToOneInchInAMixedTwoInchRunIsCentredInItsCells)
{
    QTemporaryDir dir;
    const QColor red(200, 40, 40), blue(40, 60, 200), white(255, 255, 255);
    TRegExportDefaultSet d = TRegExportDefaultSet::Defaults(300, true);
    d.MixMode = kIdMixed;
    d.ComboSize = kIdPaper5R;
    d.RegSize = kIdSize2Inch;
    // Entry 0 takes the sheet's paper and its 2寸 size. Only entry 1 is Initialized and carries its
    // own 1寸 size, on the same 5R paper.
    std::vector<TRegExportFileSet> list(2);
    list[0].Path = kx::test::WritePicture(dir.filePath("a.jpg"), {900, 1200, red});
    list[1].Path = kx::test::WritePicture(dir.filePath("b.jpg"), {900, 1200, blue});
    list[1].Initialized = true;  // as the window leaves a picture switched to 1寸
    list[1].ComboSize = kIdPaper5R;
    list[1].RegSize = kIdSize1Inch;
    kx::exif::CExifInfo engine;
    CIdPhotoExport exporter(engine, d, TRegExportProcess{});
    // ComposeSheet draws sheet 0 only; if it fails, the assertion prints entry 1's Status.
    ASSERT_TRUE(exporter.ComposeSheet(list, 0)) << list[1].Status.toStdString();

    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper5R, kIdSize2Inch);
    // IdEntryFrame resolves an entry's own photo size and target. For entry 1 that is the nominal
    // 1寸 300 x 450; for entry 0 it is the ordinary 2寸 target of a regular cell.
    const TIdEntryFrame frame = IdEntryFrame(d, list[1]);
    EXPECT_EQ(frame.photoSize, kIdSize1Inch);
    EXPECT_EQ(frame.target, QSize(300, 450));
    EXPECT_EQ(IdEntryFrame(d, list[0]).target, IdPhotoTarget(l, d, kIdSize2Inch, false));
    const TIdMargins& two = d.PhotoMargins[kIdSize2Inch];
    for (int p = 1; p <= l.Regular(); ++p) {
        SCOPED_TRACE(testing::Message() << "position " << p);
        const TIdPosition& pos = l.positions[size_t(p - 1)];
        // The cell's corner: the position less the 2寸 margins on its left and top.
        const QPoint cell = IdPhotoOrigin(pos, two, TIdMargins{});
        // With two entries the round robin puts entry 0 at odd positions and entry 1 at even ones.
        if (p % 2 == 1) {
            // Entry 0 fills its cell less the 2寸 margins, as always.
            EXPECT_TRUE(kx::test::NearColour(exporter.Sheet(), pos.x + 2, pos.y + 2, red, 30));
            continue;
        }
        // The 1寸 photo starts where the cell starts plus the centring margins. For a turned
        // position the target is drawn with its sides swapped.
        const QPoint at = IdPhotoOrigin(pos, two, frame.margins);
        const QSize drawn = pos.turned ? frame.target.transposed() : frame.target;
        const auto& sheet = exporter.Sheet();
        EXPECT_TRUE(kx::test::NearColour(sheet, at.x() + drawn.width() / 2, at.y() + drawn.height() / 2, blue, 30));
        EXPECT_TRUE(kx::test::NearColour(sheet, at.x() + 2, at.y() + 2, blue, 30));
        EXPECT_TRUE(kx::test::NearColour(sheet, at.x() + drawn.width() - 3, at.y() + drawn.height() - 3, blue, 30));
        // Where a 2寸 photo would begin, the cell is white.
        EXPECT_TRUE(kx::test::NearColour(sheet, cell.x() + 20, cell.y() + 20, white, 4));
        EXPECT_TRUE(kx::test::NearColour(sheet, at.x() - 3, at.y() + drawn.height() / 2, white, 4));
    }
    // The small positions of sheet 0 show entries 0, 1, 0 at the small cell's own size.
    const QSize smallTarget = IdPhotoTarget(l, d, kIdSize2Inch, true);
    const QColor expected[] = {red, blue, red};
    for (int k = 0; k < 3; ++k) {
        // Small positions follow the regular ones in positions, so the k-th small one sits at
        // index Regular() + k.
        const TIdPosition& pos = l.positions[size_t(l.Regular() + k)];
        EXPECT_TRUE(kx::test::NearColour(exporter.Sheet(), pos.x + smallTarget.width() / 2, pos.y + smallTarget.height() / 2,
                                         expected[k], 30))
            << "small " << k;
    }
}

// With no output folder set, Run writes the sheet beside its source as 5R2_IMG_0001.JPG, sized
// 2100 x 1500. The source carries orientation 3, yet every cell shows red at its centre, the
// sheet's margin stays white, and the saved sheet reads orientation 1.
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
    // SelRight and SelBottom equal the bitmap's size, so the chosen area covers the whole picture,
    // green strip included.
    list[0].HasSelection = true;
    list[0].SelRight = 1500;
    list[0].SelBottom = 2000;
    ASSERT_TRUE(exporter.ComposeSheet(list, 0));
    const TIdSheetLayout l = IdSheetLayout(d, kIdPaper3R, kIdSize2Inch);
    const TIdPosition& large = l.positions[0];
    const TIdPosition& small = l.positions.back();
    // The last position must be small, so that the second check really looks at a small cell.
    ASSERT_TRUE(small.small);
    const QSize smallSize = IdPhotoTarget(l, d, kIdSize2Inch, true);
    // The large photo is the chosen area stretched: its left edge is green.
    EXPECT_TRUE(kx::test::NearColour(exporter.Sheet(), large.x, large.y + 100, QColor(40, 200, 40), 30));
    // The small one is cut to its shape from the middle of the area: no green at its edge.
    EXPECT_TRUE(kx::test::NearColour(exporter.Sheet(), small.x, small.y + smallSize.height() / 2, QColor(200, 40, 40), 30));
}

// A mixed sheet holds several entries, so its file is named from the start time passed to Run,
// written as year, month, day, hour, minute and second, followed by a three-digit sheet number.
// Every entry that appears on the sheet is marked v.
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
    // Three entries fill a single 4R 1寸 sheet, so only sheet _001 is written.
    exporter.Run(list, host, QDateTime(QDate(2005, 12, 31), QTime(23, 59, 59)));
    for (const auto& e : list)
        EXPECT_EQ(e.Status, "v");
    EXPECT_TRUE(QFile::exists(dir.filePath("41_20051231235959_001.JPG")));
}

} // namespace
