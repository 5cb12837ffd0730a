// The export defaults read from the settings store: defaults, limits and derived pixels.
#include "ExportFixtures.h"
#include "export/ExportSettings.h"

#include <gtest/gtest.h>

using namespace kx::exporter;

namespace {

// With an empty store each loader falls back to its own defaults. At 300 dpi the default gap comes
// out as 4 px. The ID sheet margins equal those of TRegExportDefaultSet::Defaults(300, true), the
// shrinking arrangement.
TEST(ExportSettings, NothingStoredGivesTheDefaults)
{
    auto store = kx::test::MemoryStore();
    const TExportPicDefaultSet print = LoadExportPicDefaults(*store, 9);
    EXPECT_EQ(print.ExportDPI, 300);
    EXPECT_EQ(print.PhotoSize, 2);
    EXPECT_FALSE(print.TwoInOne);
    EXPECT_EQ(print.GapPx, 4);
    EXPECT_TRUE(print.AutoRotate);
    EXPECT_FALSE(print.AddBlank);
    EXPECT_TRUE(print.AddDate);
    EXPECT_TRUE(print.NoDateText.isEmpty());
    const TExportVideoDefaultSet video = LoadExportVideoDefaults(*store);
    EXPECT_EQ(QSize(video.VideoWidth, video.VideoHeight), QSize(720, 576));
    EXPECT_EQ(video.FillColor, Rgb(0, 0, 255));
    EXPECT_TRUE(video.NoAspectSP);
    const TRegExportDefaultSet id = LoadRegExportDefaults(*store);
    EXPECT_EQ((std::vector<int>{id.SheetBlankL, id.SheetBlankT, id.SheetBlankR, id.SheetBlankB}),
              (std::vector<int>{11, 6, 18, 6}));
    EXPECT_EQ(id.PhotoMargins[kIdSize2Inch].left, 9);
    EXPECT_EQ(id.PhotoMargins[kIdSize2Inch].top, 11);
    EXPECT_EQ(id.ComboSize, kIdPaper4R);
    // The section is passed in rather than fixed, so the print section is only one of the places
    // these options can be read from.
    const TExportProcessOptions process = LoadExportProcessOptions(*store, kPrintSection);
    EXPECT_EQ(process.ResampleFilter, kResampleLanczos3);
    EXPECT_EQ(process.Extension, ".BMP");
    EXPECT_EQ(process.JpegQuality, 95);
}

// Out-of-range stored values are clamped on load: ExportDPI 5 is raised to 10 and PhotoSize 40 is
// lowered to 8. GapPx is derived after clamping, from BlankBP in tenths of a millimetre at the
// clamped 10 dpi, not at the default 300.
TEST(ExportSettings, StoredValuesWithTheirLimits)
{
    auto store = kx::test::MemoryStore();
    store->WriteInteger(kPrintSection, "ExportDPI", 5);
    store->WriteInteger(kPrintSection, "PhotoSize", 40);
    store->WriteInteger(kPrintSection, "BlankBP", 20);
    store->WriteBool(kPrintSection, "AddDateNP", true);
    // Only the year of the fixed date is written. With AddDateNP on, NoDateText is filled, and its
    // month, day and time come from the keys left unwritten.
    store->WriteInteger(kPrintSection, "SYear", 2001);
    store->WriteInteger(kPrintSection, "ExtIndex", 7);
    store->WriteString(kPrintSection, "FileSavePath01", "/tmp/prints");
    store->WriteInteger(kVideoSection, "VideoType", kCustomVideoType);
    store->WriteInteger(kVideoSection, "CustomVWidth", 704);
    store->WriteBool(kIdSection, "AdjustRS", false);
    // With AdjustRS off, the fixed-layout key ComboLBlankN applies: 254 tenths of a millimetre is
    // 25.4 mm, one inch, or 300 px at the default 300 dpi. ComboLBlankS plays no part, and the top
    // margin keeps its fixed default of 47.
    store->WriteInteger(kIdSection, "ComboLBlankN", 254);
    store->WriteInteger(kIdSection, "ComboLBlankS", 1);
    const TExportPicDefaultSet print = LoadExportPicDefaults(*store, 9);
    EXPECT_EQ(print.ExportDPI, 10);
    EXPECT_EQ(print.PhotoSize, 8);
    EXPECT_EQ(print.GapPx, 1);  // 20 tenths at 10 dpi: 0.79
    EXPECT_EQ(print.NoDateText, "2001/02/07 12:00:00");
    const TExportProcessOptions process = LoadExportProcessOptions(*store, kPrintSection);
    EXPECT_EQ(process.Extension, ".BMP");  // values outside the list read as the default
    // The stored folder gains a trailing slash, so a file name can be appended to it directly.
    EXPECT_EQ(process.NewFolder, "/tmp/prints/");
    const TExportVideoDefaultSet video = LoadExportVideoDefaults(*store);
    // With the custom video type the width comes from CustomVWidth, while the height, never
    // written, keeps its default of 576.
    EXPECT_EQ(QSize(video.VideoWidth, video.VideoHeight), QSize(704, 576));
    const TRegExportDefaultSet id = LoadRegExportDefaults(*store);
    EXPECT_FALSE(id.AdjustRS);
    EXPECT_EQ(id.SheetBlankL, 300);  // the fixed-layout margins: 1 inch
    EXPECT_EQ(id.SheetBlankT, 47);
}

} // namespace
