// The print size list: defaults, persistence, pixels at a resolution and the line formats.
#include "ExportFixtures.h"
#include "export/ExportPicSizeDefine.h"

#include <gtest/gtest.h>

using namespace kx::exporter;

namespace {

// Keys in this section carry two-digit slot numbers, such as Name05 and Width05.
const QString kSection = QStringLiteral("ExportPic\\SizeDef");

// Slots are numbered from 1: Slot(1) is 原始尺寸 and Slot(3) is 4R. Widths are in ten-thousandths of
// an inch, so 60000 is 6 inches, and margins are in tenths of a millimetre. An empty slot still
// holds the default 50000 x 35000.
TEST(ExportPicSizeDefine, FirstRunHasTheNineDefaultsWithTheAsymmetric4RMargins)
{
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    const QStringList names = {"原始尺寸", "3R", "4R", "5R", "6R", "8R", "8R+", "10R", "10R+"};
    const auto list = sizes.Occupied();
    ASSERT_EQ(list.size(), size_t(names.size()));
    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ(list[size_t(i)]->Name, names[i]);
    const TOneExportPicSizeDefine& r4 = sizes.Slot(3);
    EXPECT_EQ(r4.Width, 60000);
    EXPECT_EQ(r4.Height, 40000);
    EXPECT_EQ((std::vector<int>{r4.BLeft, r4.BTop, r4.BRight, r4.BBottom}), (std::vector<int>{8, 4, 14, 4}));
    EXPECT_FALSE(sizes.Slot(10).Occupied());
    EXPECT_EQ(sizes.Slot(10).Width, 50000);
    EXPECT_EQ(sizes.Slot(10).Height, 35000);
}

// Pixels are size × dpi, truncated. Margins are tenths of a millimetre ÷ 254 × dpi, rounded half
// to even: 3 at 300 dpi is 3.54, which gives 4, while 0.5, 1.5 and 2.5 give 0, 2 and 2.
TEST(ExportPicSizeDefine, PaperPixelsAreTruncatedAndMarginsRoundedHalfToEven)
{
    struct Case {
        std::int64_t width, height;  // currency
        int margin;                  // tenths of a millimetre, all four sides
        int dpi;
        int widthPx, heightPx, marginPx;
    };
    const Case cases[] = {
        {50000, 35000, 3, 300, 1500, 1050, 4},   // 3.54 -> 4
        {50000, 35000, 3, 254, 1270, 889, 3},    // exactly 3; 3.5 x 254 = 889
        {33333, 10000, 1, 127, 423, 127, 0},     // 423.329 truncated; 0.5 -> 0
        {10000, 10000, 3, 127, 127, 127, 2},     // 1.5 -> 2
        {10000, 10000, 5, 127, 127, 127, 2},     // 2.5 -> 2
        {12345, 67890, 14, 300, 370, 2036, 17},  // 16.54 -> 17
    };
    for (const Case& c : cases) {
        auto store = kx::test::MemoryStore();
        CExportPicSizeDefine sizes(*store);
        // Slot 12 is empty in a fresh store, and each case gets its own store, so no earlier case
        // leaks into the next.
        TOneExportPicSizeDefine& s = sizes.Slot(12);
        s.Name = QStringLiteral("X");
        s.Width = c.width;
        s.Height = c.height;
        s.BLeft = s.BTop = s.BRight = s.BBottom = c.margin;
        sizes.ComputePixels(c.dpi);
        SCOPED_TRACE(c.dpi);
        EXPECT_EQ(s.WidthPx, c.widthPx);
        EXPECT_EQ(s.HeightPx, c.heightPx);
        EXPECT_EQ((std::vector<int>{s.BLeftPx, s.BTopPx, s.BRightPx, s.BBottomPx}), std::vector<int>(4, c.marginPx));
    }
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    sizes.ComputePixels(300);
    const TOneExportPicSizeDefine& r4 = sizes.Slot(3);
    EXPECT_EQ(QSize(r4.WidthPx, r4.HeightPx), QSize(1800, 1200));
    // 4R margins of 8, 4, 14 and 4 tenths of a millimetre come to 9.45, 4.72, 16.54 and 4.72 px at
    // 300 dpi, which round to 9, 5, 17 and 5.
    EXPECT_EQ((std::vector<int>{r4.BLeftPx, r4.BTopPx, r4.BRightPx, r4.BBottomPx}), (std::vector<int>{9, 5, 17, 5}));
}

// An empty Name05 leaves slot 5 unoccupied, so its stored width is ignored. Slot 6 has no Height,
// so it takes the default 35000. Only named slots appear in the lists.
TEST(ExportPicSizeDefine, LoadSkipsUnnamedSlotsAndSaveKeepsTheirOtherValues)
{
    auto store = kx::test::MemoryStore();
    store->WriteString(kSection, "Name05", "");
    store->WriteCurrency(kSection, "Width05", 123456);
    store->WriteString(kSection, "Name06", "Six");
    store->WriteCurrency(kSection, "Width06", 75000);
    store->WriteInteger(kSection, "BRight06", 12);
    store->WriteString(kSection, "Name01", "One");
    CExportPicSizeDefine sizes(*store);
    EXPECT_FALSE(sizes.Slot(5).Occupied());
    EXPECT_EQ(sizes.Slot(5).Width, 50000);
    EXPECT_EQ(sizes.Slot(6).Width, 75000);
    EXPECT_EQ(sizes.Slot(6).Height, 35000);  // the default of a missing value
    EXPECT_EQ(sizes.Slot(6).BRight, 12);
    EXPECT_EQ(sizes.ComboLines(), (QStringList{"One(5 x 3.5寸)", "Six(7.5 x 3.5寸)"}));
    // The lookup ignores case and gives the 0-based position among named slots, where One is at 0
    // and Six at 1.
    EXPECT_EQ(sizes.PositionOf("six"), 1);

    // Saving writes an empty name for each unnamed slot up to 30 but leaves their other keys
    // alone. Slot 1 gets the default width because only its name was stored.
    sizes.SaveSizes();
    EXPECT_EQ(store->ReadString(kSection, "Name05", "?"), QString());
    EXPECT_EQ(store->ReadCurrency(kSection, "Width05", 0), 123456);  // not deleted
    EXPECT_EQ(store->ReadString(kSection, "Name30", "?"), QString());
    EXPECT_EQ(store->ReadCurrency(kSection, "Width01", 0), 50000);
    CExportPicSizeDefine again(*store);
    EXPECT_EQ(again.Slot(6).Name, "Six");
    EXPECT_EQ(again.Slot(6).BRight, 12);
}

TEST(ExportPicSizeDefine, LinesOfTheListsAndTheTooltip)
{
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    const QStringList combo = sizes.ComboLines();
    EXPECT_EQ(combo.value(0), "原始尺寸");
    EXPECT_EQ(combo.value(1), "3R(5 x 3.5寸)");
    EXPECT_EQ(combo.value(2), "4R(6 x 4寸)");
    const auto rows = sizes.SummaryRows();
    EXPECT_EQ(rows[0], (QStringList{"原始尺寸", "-", "-"}));
    // Margins in the summary run left, right, top, bottom: 4R's 8/4/14/4 is shown as "8,14,4,4".
    EXPECT_EQ(rows[2], (QStringList{"4R", "6x4寸", "8,14,4,4"}));
    EXPECT_EQ(sizes.SummaryTooltip(0), "原始尺寸\r\n-");
    EXPECT_EQ(sizes.SummaryTooltip(1),
              "3R\r\n5x3.5寸\r\n左边边缘空白: 0.3mm\r\n右边边缘空白: 0.3mm\r\n上边边缘空白: 0.3mm\r\n下边边缘空白: 0.3mm");
    // Inch text keeps at most three decimals, rounded, and drops trailing zeros: 12346 is 1.2346,
    // which shows as "1.235", and 120000 shows as "12".
    EXPECT_EQ(CExportPicSizeDefine::InchText(12346), "1.235");
    EXPECT_EQ(CExportPicSizeDefine::InchText(120000), "12");
    EXPECT_TRUE(sizes.IsOriginalSize(0));
    EXPECT_FALSE(sizes.IsOriginalSize(1));
}

TEST(ExportPicSizeDefine, TakingTheDialogRowsRebuildsAndSavesTheSlots)
{
    auto store = kx::test::MemoryStore();
    CExportPicSizeDefine sizes(*store);
    std::vector<TSizeEditRow> rows = sizes.EditRows();
    EXPECT_EQ(rows[0].width, "-");
    // Move 4R up, as the dialog's buttons do with whole rows.
    std::swap(rows[1], rows[2]);
    // A row is name, width, height, then margins in the order left, right, top, bottom. The name
    // is trimmed, "7.33333" is stored as 73333, and the row lands in slot 10 after the nine
    // defaults.
    rows.push_back({"  Wide ", "7.33333", "2", "1", "2", "3", "4"});
    sizes.TakeFromEditList(rows);
    // Reading a new instance from the store proves that taking the rows also saved them.
    CExportPicSizeDefine reloaded(*store);
    EXPECT_EQ(reloaded.Slot(2).Name, "4R");
    EXPECT_EQ(reloaded.Slot(2).BRight, 14);
    EXPECT_EQ(reloaded.Slot(3).Name, "3R");
    EXPECT_EQ(reloaded.Slot(10).Name, "Wide");
    EXPECT_EQ(reloaded.Slot(10).Width, 73333);
    EXPECT_EQ((std::vector<int>{reloaded.Slot(10).BLeft, reloaded.Slot(10).BRight, reloaded.Slot(10).BTop,
                                reloaded.Slot(10).BBottom}),
              (std::vector<int>{1, 2, 3, 4}));

    // Only "原始尺寸" left: one name and 29 empty names are stored.
    sizes.TakeFromEditList({rows[0]});
    int named = 0;
    // A key that is missing reads as "?" and so counts as named, which means the test also checks
    // that all 30 names were written.
    for (int n = 1; n <= 30; ++n)
        named += !store->ReadString(kSection, QStringLiteral("Name%1").arg(n, 2, 10, QLatin1Char('0')), "?").isEmpty();
    EXPECT_EQ(named, 1);
    // No rows at all: the defaults come back.
    sizes.TakeFromEditList({});
    EXPECT_EQ(sizes.Occupied().size(), 9u);
}

} // namespace
