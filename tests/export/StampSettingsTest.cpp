// The stamping settings: effect slots and their stored form, week names, the date format language.
#include "ExportFixtures.h"
#include "export/ExportPicAndVideoBase.h"

#include <gtest/gtest.h>

using namespace kx::exporter;

namespace {

// The built-in looks come straight from BuiltInSlot without any store, so these numbers are the
// defaults every load and reset falls back to.
TEST(StampSettings, BuiltInLooksOfPrintAndVideo)
{
    const TTextEffectSet printDate = CExportPicAndVideoBase::BuiltInSlot(ExportMode::Print, kSlotHD);
    EXPECT_EQ(printDate.DispPos, kPosBottomRight);
    EXPECT_EQ(printDate.FontSize, 12);
    EXPECT_EQ(printDate.FontColor, Rgb(253, 53, 53));
    EXPECT_TRUE(printDate.HasFrame);
    EXPECT_EQ(printDate.BackType, kBackSemiTransparent);
    EXPECT_EQ(printDate.CharDist, 1);
    EXPECT_EQ(printDate.BackColor, Rgb(255, 255, 230));
    const TTextEffectSet printMemoPortrait = CExportPicAndVideoBase::BuiltInSlot(ExportMode::Print, kSlotSM);
    EXPECT_EQ(printMemoPortrait.DispDirect, kDirectVertical);
    EXPECT_EQ(printMemoPortrait.FontSize, 30);
    EXPECT_EQ(printMemoPortrait.EdgeDist1, 50);
    EXPECT_EQ(printMemoPortrait.EdgeDist2, 35);
    const TTextEffectSet videoDatePortrait = CExportPicAndVideoBase::BuiltInSlot(ExportMode::Video, kSlotSD);
    EXPECT_EQ(videoDatePortrait.EdgeDist1, 40);
    EXPECT_EQ(videoDatePortrait.EdgeDist2, 60);
    EXPECT_TRUE(videoDatePortrait.FontShadow);
    EXPECT_EQ(videoDatePortrait.FontSC, Rgb(255, 0, 0));
    EXPECT_EQ(videoDatePortrait.EdgeBlankL, 2);
    // Every video slot shares the same bold style, the two font names and a 1-pixel frame,
    // whatever its placement or size.
    for (int slot = 0; slot < kSlotCount; ++slot) {
        const TTextEffectSet e = CExportPicAndVideoBase::BuiltInSlot(ExportMode::Video, slot);
        EXPECT_EQ(e.FontStyle, unsigned(kStyleBold));
        EXPECT_EQ(e.EnFontName, "Times New Roman");
        EXPECT_EQ(e.SCFontName, "宋体");
        EXPECT_EQ(e.FrameWidth, 1);
    }
}

// Only two values of the HD slot are stored; everything else must come from the built-in slot,
// except the style bits.
TEST(StampSettings, AFirstRunLoadsPlainStyleAndStoredValuesWin)
{
    auto store = kx::test::MemoryStore();
    store->WriteInteger("ExportVideo\\TextEffect\\HD", "FontSize", 40);
    store->WriteBool("ExportVideo\\TextEffect\\HD", "FontItalic", true);
    CExportPicAndVideoBase base(*store, ExportMode::Video);
    // HM has nothing stored, yet its style is 0 rather than the built-in bold, so on load the
    // style bits are rebuilt from stored flags and a missing flag counts as off.
    EXPECT_EQ(base.Slots[kSlotHM].FontStyle, 0u);
    EXPECT_EQ(base.Slots[kSlotHD].FontSize, 40);
    // The stored italic flag alone makes the style exactly italic; bold from the built-in slot
    // does not survive the load.
    EXPECT_EQ(base.Slots[kSlotHD].FontStyle, unsigned(kStyleItalic));
    EXPECT_EQ(base.Slots[kSlotHD].EdgeDist1, 60);  // the built-in value stays for what is not stored
    // A reset brings back the built-in size 16 and bold, discarding both stored values.
    base.ResetSlot(kSlotHD, false);
    EXPECT_EQ(base.Slots[kSlotHD].FontSize, 16);
    EXPECT_EQ(base.Slots[kSlotHD].FontStyle, unsigned(kStyleBold));
}

TEST(StampSettings, SavingASlotSkipsTheValuesItsOptionsDoNotUse)
{
    // The nine keys below are the ones whose writing depends on the slot's options; 777 marks a
    // key that SaveSlot left alone.
    auto store = kx::test::MemoryStore();
    const QString s = "ExportPic\\TextEffect\\SD";
    for (const char* name : {"EdgeDist1", "EdgeDist2", "FrameColor", "FrameWidth", "BackTranst", "BackColor", "FontSC",
                             "FontSOX", "FontSOY"})
        store->WriteInteger(s, name, 777);
    CExportPicAndVideoBase base(*store, ExportMode::Print);
    // A reference into the slot array, so each assignment to e changes what SaveSlot(kSlotSD)
    // writes.
    TTextEffectSet& e = base.Slots[kSlotSD];
    struct Case {
        int pos;
        bool frame;
        int back;
        bool shadow;
        std::vector<const char*> kept;     // stay 777
        std::vector<const char*> written;  // not 777 after saving
    };
    // Each case sets placement, frame, background type and shadow, then lists the dependent keys
    // that must be skipped and those that must be rewritten; for example, a transparent background
    // with no frame or shadow writes only EdgeDist1.
    const Case cases[] = {
        {kPosCentreFirst, false, kBackTransparent, false, {"EdgeDist2", "FrameColor", "FrameWidth", "BackTranst", "BackColor", "FontSC", "FontSOX"}, {"EdgeDist1"}},
        {kPosCentreSecond, true, kBackSolid, false, {"EdgeDist1", "BackTranst", "FontSOY"}, {"EdgeDist2", "FrameColor", "FrameWidth", "BackColor"}},
        {kPosTopLeft, false, kBackSemiTransparent, true, {"FrameColor"}, {"EdgeDist1", "EdgeDist2", "BackTranst", "BackColor", "FontSC", "FontSOX", "FontSOY"}},
    };
    for (const Case& c : cases) {
        // Reseeding before each case keeps one case's writes from showing up as another case's
        // rewritten keys.
        for (const char* name : {"EdgeDist1", "EdgeDist2", "FrameColor", "FrameWidth", "BackTranst", "BackColor",
                                 "FontSC", "FontSOX", "FontSOY"})
            store->WriteInteger(s, name, 777);
        e = CExportPicAndVideoBase::BuiltInSlot(ExportMode::Print, kSlotSD);
        e.DispPos = c.pos;
        e.HasFrame = c.frame;
        e.BackType = c.back;
        e.FontShadow = c.shadow;
        base.SaveSlot(kSlotSD);
        SCOPED_TRACE(c.pos);
        // The default 0 makes a missing key fail as well, so a kept key must still hold 777.
        for (const char* name : c.kept)
            EXPECT_EQ(store->ReadInteger(s, name, 0), 777) << name;
        // The default 777 makes a missing key fail too, so a written key must be present with a
        // new value.
        for (const char* name : c.written)
            EXPECT_NE(store->ReadInteger(s, name, 777), 777) << name;
    }
    // Everything that is written comes back as it was.
    e = CExportPicAndVideoBase::BuiltInSlot(ExportMode::Print, kSlotSD);
    // Two style bits at once check that a combined style is split into separate flags and joined
    // again on load.
    e.FontStyle = kStyleItalic | kStyleStrikeOut;
    e.SCFontName = QStringLiteral("黑体");
    e.BackColor = Rgb(1, 2, 3);
    e.FontShadow = true;
    e.FontSOX = 9;
    // Copied before saving, so the comparison does not depend on anything SaveSlot does to the
    // slot.
    const TTextEffectSet saved = e;
    base.SaveSlot(kSlotSD);
    // A fresh instance over the same store loads the slot, so equality means the whole written set
    // round-trips.
    CExportPicAndVideoBase reloaded(*store, ExportMode::Print);
    EXPECT_EQ(reloaded.Slots[kSlotSD], saved);
}

// Week names are indexed 1 to 7, and print and video start from different built-in names.
TEST(StampSettings, WeekNamesPerModeAndStored)
{
    auto store = kx::test::MemoryStore();
    CExportPicAndVideoBase print(*store, ExportMode::Print);
    EXPECT_EQ(print.WeekNames[1], "星期一");
    EXPECT_EQ(print.WeekNames[7], "星期日");
    CExportPicAndVideoBase video(*store, ExportMode::Video);
    EXPECT_EQ(video.WeekNames[7], "日");
    video.WeekNames[3] = QString();
    video.WeekNames[4] = "Thu";
    // Only the video names are saved; print in the same store must still give its own default
    // below.
    video.SaveWeekNames();
    CExportPicAndVideoBase again(*store, ExportMode::Video);
    EXPECT_EQ(again.WeekNames[3], QString());  // an empty name is kept
    EXPECT_EQ(again.WeekNames[4], "Thu");
    EXPECT_EQ(CExportPicAndVideoBase(*store, ExportMode::Print).WeekNames[4], "星期四");
    // The hint puts three names on each line as "n-[name] " followed by "\r\n", and the seventh
    // name ends it.
    EXPECT_EQ(CExportPicAndVideoBase(*store, ExportMode::Print).WeekNameHint(),
              "1-[星期一] 2-[星期二] 3-[星期三] \r\n4-[星期四] 5-[星期五] 6-[星期六] \r\n7-[星期日]");
    // FixedDateText zero-pads every field into the 19-character "YYYY/MM/DD hh:mm:ss" form that
    // FormatDateLines reads.
    EXPECT_EQ(CExportPicAndVideoBase::FixedDateText(2004, 2, 7, 12, 0, 0), "2004/02/07 12:00:00");
}

TEST(StampSettings, DateFieldsAndFormatErrors)
{
    // The table shows the field rules: outer spaces are trimmed and letters are case-insensitive;
    // Y needs :2 or :4; R needs a colon and then only digits, which may be absent; a lone letter
    // such as m or W is enough; unknown letters, doubled letters and empty text fail.
    const std::pair<const char*, bool> fields[] = {
        {"Y:4", true}, {" y:2 ", true}, {"Y:3", false}, {"Y", false}, {"Y4", false}, {"R:", true}, {"r:12", true},
        {"R", false}, {"R:1a", false}, {"R: 1", false}, {"m", true}, {"W", true}, {"X", false}, {"MM", false}, {"", false},
    };
    for (const auto& [field, valid] : fields)
        EXPECT_EQ(CExportPicAndVideoBase::CheckDateField(QString::fromUtf8(field)), valid) << field;

    auto store = kx::test::MemoryStore();
    CExportPicAndVideoBase base(*store, ExportMode::Print);
    // Each format maps to one error code: empty text, unbalanced or empty angle brackets, a bad
    // field inside brackets, nine line breaks where eight pass, and ten repeats of "a<D>" where
    // nine pass.
    const std::pair<QString, int> formats[] = {
        {"", kDateFormatEmpty},
        {CExportPicAndVideoBase::kDefaultPrintDateFormat, kDateFormatOk},
        {"<y:4>", kDateFormatOk},
        {"<Y:3>", kDateFormatBadField},
        {"<Y>", kDateFormatBadField},
        {"<R>", kDateFormatBadField},
        {"<Q>", kDateFormatBadField},
        {"a>b", kDateFormatBrackets},
        {"<M", kDateFormatBrackets},
        {"x<>", kDateFormatBrackets},
        {QString("<R:1>").repeated(8), kDateFormatOk},
        {QString("<R:1>").repeated(9), kDateFormatTooManyLines},
        {QString("a<D>").repeated(9), kDateFormatOk},
        {QString("a<D>").repeated(10), kDateFormatTooLong},
        {"text only", kDateFormatOk},
        // Gaps up to the line-gap box's top; anything past it, however many digits, is a bad field.
        {"<D><R:100000><M>", kDateFormatOk},
        {"<D><R:100001><M>", kDateFormatBadField},
        {"<D><R:99999999999><M>", kDateFormatBadField},
        {"<D><R:99999999999999999999999><M>", kDateFormatBadField},
    };
    for (const auto& [format, error] : formats)
        EXPECT_EQ(base.ParseDateFormat(format), error) << format.toStdString();
    // Parsing a rejected format leaves no pattern, so a later FormatDateLines cannot use a pattern
    // that did not pass.
    EXPECT_EQ(base.ParseDateFormat("<Y:3>"), kDateFormatBadField);
    EXPECT_TRUE(base.Pattern().empty());
}

// Collects each line's text in order, for comparison with a whole list at once.
QStringList texts(const TDateDispText& lines)
{
    QStringList out;
    for (const TOneDateDispLine& l : lines.Lines)
        out << l.Text;
    return out;
}

// Collects each line's gap in order; the last line's gap is expected to be 0.
std::vector<int> gaps(const TDateDispText& lines)
{
    std::vector<int> out;
    for (const TOneDateDispLine& l : lines.Lines)
        out.push_back(l.Gap);
    return out;
}

TEST(StampSettings, DateLinesFromAShootingDate)
{
    auto store = kx::test::MemoryStore();
    CExportPicAndVideoBase print(*store, ExportMode::Print);
    CExportPicAndVideoBase video(*store, ExportMode::Video);
    TDateDispText lines;
    // 0 is the success code, kDateFormatOk as used in the table above.
    ASSERT_EQ(print.ParseDateFormat(CExportPicAndVideoBase::kDefaultPrintDateFormat), 0);
    // 2005/01/02 is a Sunday, so the default print format gives date, time and the seventh week
    // name as three lines.
    print.FormatDateLines(lines, "2005/01/02 03:04:05", 300);
    EXPECT_EQ(texts(lines), (QStringList{"2005/01/02", "03:04:05", "星期日"}));
    ASSERT_EQ(video.ParseDateFormat("<W>"), 0);
    video.FormatDateLines(lines, "2005/01/02 03:04:05", 300);
    EXPECT_EQ(texts(lines), QStringList{"日"});

    ASSERT_EQ(print.ParseDateFormat("<Y:2>-<M>-<d><R:10><h>h<I><R:20><S>"), 0);
    // Outer spaces and colons inside the date are accepted; Y:2 keeps the last two digits, so 2004
    // becomes 04.
    print.FormatDateLines(lines, " 2004:07:09 23:59:58 ", 300);
    EXPECT_EQ(texts(lines), (QStringList{"04-07-09", "23h59", "58"}));
    EXPECT_EQ(gaps(lines), (std::vector<int>{12, 24, 0}));  // 11.81 and 23.62 rounded
    // Video gaps are pixels already.
    ASSERT_EQ(video.ParseDateFormat("<D><R:10><M>"), 0);
    video.FormatDateLines(lines, "2004/07/09 00:00:00", 300);
    // The video R:10 stays 10, while print turned it into 12 at 300 dpi: 1 mm is 300 / 25.4 =
    // 11.81 pixels.
    EXPECT_EQ(gaps(lines), (std::vector<int>{10, 0}));

    // No shooting date (18 characters or fewer): nothing to stamp.
    print.FormatDateLines(lines, "2004/07/09 00:00:0", 300);
    // The earlier lines are cleared, not left in place, when the date text is too short.
    EXPECT_TRUE(lines.Lines.empty());
    // A literal format gives the same line for every picture.
    ASSERT_EQ(print.ParseDateFormat("Holiday"), 0);
    print.FormatDateLines(lines, "1999/12/31 00:00:00", 300);
    EXPECT_EQ(texts(lines), QStringList{"Holiday"});
    // Eight breaks: the text after the eighth is dropped, eight lines are kept.
    ASSERT_EQ(print.ParseDateFormat("1<R:>2<R:>3<R:>4<R:>5<R:>6<R:>7<R:>8<R:>9"), 0);
    print.FormatDateLines(lines, "1999/12/31 00:00:00", 300);
    // Empty R: fields are valid breaks of zero length, and the ninth segment "9" is dropped.
    EXPECT_EQ(texts(lines), (QStringList{"1", "2", "3", "4", "5", "6", "7", "8"}));
    // Fields that are not numbers count as 0.
    ASSERT_EQ(print.ParseDateFormat("<Y:4>.<M>"), 0);
    print.FormatDateLines(lines, "20x5/ab/02 03:04:05", 300);
    // "20x5" and "ab" are not numbers, so they become 0, padded to four and two digits.
    EXPECT_EQ(texts(lines), QStringList{"0000.00"});
}

// With placement kept, the target holds its own position and edge distance while taking the
// source's font and frame.
TEST(StampSettings, CopyEffectCanKeepThePlacement)
{
    TTextEffectSet target = CExportPicAndVideoBase::BuiltInSlot(ExportMode::Print, kSlotHM);
    TTextEffectSet source = CExportPicAndVideoBase::BuiltInSlot(ExportMode::Print, kSlotSD);
    source.EdgeDist1 = 99;
    CExportPicAndVideoBase::CopyEffect(target, source, true);
    EXPECT_EQ(target.DispPos, kPosTopLeft);
    // 50 is the target's own built-in EdgeDist1, not the source's 99.
    EXPECT_EQ(target.EdgeDist1, 50);
    EXPECT_EQ(target.FontSize, 12);
    EXPECT_TRUE(target.HasFrame);
    CExportPicAndVideoBase::CopyEffect(target, source, false);
    // Without keeping the placement, every field is copied, so the two slots become equal.
    EXPECT_EQ(target, source);
}

} // namespace
