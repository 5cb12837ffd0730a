// The one parser of the program's own record and the engine's decoded view of it.
#include "exif/ExifInfo.h"
#include "exif/OwnRecord.h"
#include "support/ExifFixtures.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using namespace kx::test;
using kx::exif::CExifInfo;
using kx::exif::RawOwnRecord;
using kx::exif::ReadRawOwnRecord;
using kx::exif::ZomaRecord;

namespace {

using Text = std::optional<std::string>;

// `lead` bytes of TIFF data stand-in, then the record.
Bytes SegmentWith(const Bytes& record, std::size_t lead = 40)
{
    Bytes seg(lead, 0);
    seg.insert(seg.end(), record.begin(), record.end());
    return seg;
}

TEST(ExifOwnRecord, BothReadersAgreeOnEveryShapeOfRecord)
{
    const std::string gbkHello = "\xC4\xE3\xBA\xC3";  // 你好 in the picture code page
    const std::string longComment(300, 'm');
    const struct {
        const char* name;
        std::string date;
        Text comment, copyright;
        const char* shownDate, *shownComment, *shownCopyright;
    } cases[] = {
        {"all three", "2005:01:02 03:04:05", "note", "(c) me", "2005/01/02 03:04:05", "note", "(c) me"},
        {"no comment", "2005:01:02 03:04:05", std::nullopt, "(c)", "2005/01/02 03:04:05", "", "(c)"},
        {"no copyright", "2005:01:02 03:04:05", "note", std::nullopt, "2005/01/02 03:04:05", "note", ""},
        {"empty texts are present", "", "", "", "", "", ""},
        {"only absent texts", "", std::nullopt, std::nullopt, "", "", ""},
        {"short date keeps its colons", "2005:01", "x", std::nullopt, "2005:01", "x", ""},
        {"code page text", "2005:01:02 03:04:05", gbkHello, gbkHello, "2005/01/02 03:04:05", "你好", "你好"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Bytes record = MakeOwnRecord(c.date, c.comment, c.copyright);
        const Bytes seg = SegmentWith(record);

        RawOwnRecord raw;
        ASSERT_EQ(ReadRawOwnRecord(seg, std::uint32_t(seg.size()), raw), record.size());
        EXPECT_EQ(raw.Date, c.date);
        EXPECT_EQ(raw.Comment, c.comment);
        EXPECT_EQ(raw.Copyright, c.copyright);

        CExifInfo x;
        ZomaRecord shown;
        ASSERT_EQ(x.ReadOwnRecord(shown, seg, std::uint32_t(seg.size())), int(record.size()));
        EXPECT_EQ(shown.DateText, c.shownDate);
        EXPECT_EQ(shown.Comment, c.shownComment);
        EXPECT_EQ(shown.Copyright, c.shownCopyright);
        EXPECT_EQ(shown.CommentLength, c.comment ? int(c.comment->size()) : -1);
        EXPECT_EQ(shown.CopyrightLength, c.copyright ? int(c.copyright->size()) : -1);
    }

    // The raw view keeps a long text whole (a rewrite must not cut it); the shown one stops at
    // 255 bytes but reports the stored length.
    const Bytes seg = SegmentWith(MakeOwnRecord("2005:01:02 03:04:05", longComment, std::nullopt));
    RawOwnRecord raw;
    ASSERT_GT(ReadRawOwnRecord(seg, std::uint32_t(seg.size()), raw), 0u);
    EXPECT_EQ(raw.Comment, longComment);
    CExifInfo x;
    ZomaRecord shown;
    ASSERT_GT(x.ReadOwnRecord(shown, seg, std::uint32_t(seg.size())), 0);
    EXPECT_EQ(shown.Comment, std::string(255, 'm'));
    EXPECT_EQ(shown.CommentLength, 300);
}

TEST(ExifOwnRecord, ALengthReachingOutsideTheRecordMeansNoRecord)
{
    const Bytes good = SegmentWith(MakeOwnRecord("2005:01:02 03:04:05", std::string("note"), std::string("(c)")));
    const std::size_t end = good.size();
    // Low bytes of the fields, counted from the end: signature 8, version 1, then the size field
    // at 11, the comment length at 13 (behind "note"), the date length at 18 and the copyright
    // length at 39 (behind the 19-byte date).
    const struct {
        const char* field;
        std::size_t fromEnd;
        std::uint8_t low, high;
    } cases[] = {
        {"size field beyond the segment's header", 11, 0xF0, 0xFF},
        {"size field shorter than the texts", 11, 0x08, 0x00},
        {"comment length", 13, 0x40, 0x00},
        {"date length", 18, 0x7F, 0},
        {"copyright length", 39, 0x30, 0x00},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        Bytes bad = good;
        bad[end - c.fromEnd] = c.low;
        if (c.fromEnd != 18)
            bad[end - c.fromEnd + 1] = c.high;
        RawOwnRecord raw;
        raw.Date = "stale";
        EXPECT_EQ(ReadRawOwnRecord(bad, std::uint32_t(bad.size()), raw), 0u);
        EXPECT_TRUE(raw.Date.empty() && !raw.Comment && !raw.Copyright);
        CExifInfo x;
        ZomaRecord shown;
        EXPECT_EQ(x.ReadOwnRecord(shown, bad, std::uint32_t(bad.size())), 0);
        EXPECT_EQ(shown.CommentLength, -1);
    }
}

TEST(ExifOwnRecord, TheSegmentMustHoldItsHeadersBeforeTheRecord)
{
    // An empty record is 16 bytes; the segment needs its 18 bytes of APP1 and TIFF headers first.
    const Bytes empty = MakeOwnRecord("", std::nullopt, std::nullopt);
    ASSERT_EQ(empty.size(), 16u);
    RawOwnRecord raw;
    const Bytes fits = SegmentWith(empty, 18);
    EXPECT_EQ(ReadRawOwnRecord(fits, std::uint32_t(fits.size()), raw), 16u);
    const Bytes tooShort = SegmentWith(empty, 17);
    EXPECT_EQ(ReadRawOwnRecord(tooShort, std::uint32_t(tooShort.size()), raw), 0u);
    // A record that would begin inside "Exif\0\0" is none of ours.
    const Bytes record = MakeOwnRecord("2005:01:02 03:04:05", std::string("note"), std::nullopt);
    const Bytes intoHeader = SegmentWith(record, 9);
    EXPECT_EQ(ReadRawOwnRecord(intoHeader, std::uint32_t(intoHeader.size()), raw), 0u);
    const Bytes atTiff = SegmentWith(record, 10);
    EXPECT_EQ(ReadRawOwnRecord(atTiff, std::uint32_t(atTiff.size()), raw), record.size());
}

TEST(ExifOwnRecord, TheRecordEndsWhereTheGivenSizeSaysNotWhereTheBufferEnds)
{
    const Bytes record = MakeOwnRecord("2005:01:02 03:04:05", std::string("note"), std::nullopt);
    Bytes buffer = SegmentWith(record);
    const std::uint32_t size = std::uint32_t(buffer.size());
    buffer.resize(buffer.size() + 100, 0xEE);  // the rest of a 64 KB segment buffer
    RawOwnRecord raw;
    EXPECT_EQ(ReadRawOwnRecord(buffer, size, raw), record.size());
    EXPECT_EQ(raw.Comment, "note");
    EXPECT_EQ(ReadRawOwnRecord(buffer, std::uint32_t(buffer.size()), raw), 0u);
    // A size beyond the buffer reads the buffer's end.
    const Bytes exact = SegmentWith(record);
    EXPECT_EQ(ReadRawOwnRecord(exact, std::uint32_t(exact.size() + 500), raw), record.size());
}

} // namespace
