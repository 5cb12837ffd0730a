// The EXIF writer: template, in-place edits, the own record, the file rewrite and the thumbnail.
#include "support/ExifFixtures.h"

#include "exif/ExifInfo.h"
#include "exif/ThumbnailEncoder.h"
#include "exif/ExifWriterSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace kx::test;
using kx::exif::CExifInfo;
using kx::exif::ExifTextCodec;
using kx::exif::kOwnRecordTextBytes;
using kx::exif::OwnRecordText;
using kx::exif::OwnRecordTextFit;

namespace {

// Copies a built segment into the engine's own buffer and sets LoadedSize. It returns a span over
// only the copied bytes, so writers given this span see the segment's true end.
std::span<std::uint8_t> Load(CExifInfo& x, const Bytes& seg)
{
    std::copy(seg.begin(), seg.end(), x.Segment.begin());
    x.LoadedSize = std::uint32_t(seg.size());
    return std::span<std::uint8_t>(x.Segment.data(), seg.size());
}

// Reads an n-byte unsigned value in the given byte order. For bytes 01 02 with n = 2, big-endian
// gives 0x0102 and little-endian gives 0x0201.
std::uint32_t Rd(const std::uint8_t* p, int n, bool big)
{
    std::uint32_t v = 0;
    for (int i = 0; i < n; ++i)
        v |= std::uint32_t(p[big ? i : n - 1 - i]) << (8 * (n - 1 - i));
    return v;
}

// Entry position of `tag` in the first IFD that has it (IFD0 at TIFF offset 8 as the fixtures lay out).
long FindEntry(const std::span<std::uint8_t> seg, std::uint16_t tag, bool big, int ifdIndex = 0)
{
    // Segment bytes 14 to 17 hold the TIFF header's IFD0 offset. Adding 10 turns a TIFF offset
    // into a segment index, because the TIFF header follows the marker, the length field and the
    // six-byte Exif identifier.
    std::uint32_t ifd = Rd(&seg[14], 4, big) + 10;
    for (int k = 0; k < ifdIndex; ++k) {
        const std::uint32_t n = Rd(&seg[ifd], 2, big);
        // Each directory is a 2-byte count, then count × 12-byte entries, then the 4-byte next-IFD
        // link; this follows that link ifdIndex times.
        ifd = Rd(&seg[ifd + 2 + n * 12], 4, big) + 10;
    }
    // Returns the segment index of the first matching entry, or -1 when the chosen directory has
    // no entry for the tag.
    const std::uint32_t n = Rd(&seg[ifd], 2, big);
    for (std::uint32_t i = 0; i < n; ++i)
        if (Rd(&seg[ifd + 2 + i * 12], 2, big) == tag)
            return long(ifd + 2 + i * 12);
    return -1;
}

} // namespace

TEST(ExifWriterTemplate, IsTheNinetyByteSegmentByteForByte)
{
    const Bytes expected = {
        0xFF, 0xE1, 0x00, 0x58, 0x45, 0x78, 0x69, 0x66, 0x00, 0x00, 0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,
        0x02, 0x00, 0x0E, 0x01, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x5A, 0x6F, 0x6D, 0x61, 0x69, 0x87, 0x04, 0x00,
        0x01, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x03, 0x90, 0x02, 0x00,
        0x14, 0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, '0', '0', '0', '0', ':', '0',
        '0', ':', '0', '0', ' ', '0', '0', ':', '0', '0', ':', '0', '0', 0x00, 0x00, 0x00, 0x00, 0x00};
    CExifInfo x;
    // MakeEmptyExifSegment writes the fixed template into the buffer and returns its length.
    ASSERT_EQ(x.MakeEmptyExifSegment(x.Segment), 90);
    EXPECT_EQ(Bytes(x.Segment.begin(), x.Segment.begin() + 90), expected);
    // The template is a segment the date writer can fill.
    EXPECT_EQ(x.SetDateTimeOriginal(std::span<std::uint8_t>(x.Segment.data(), 90), "2004:05:06 07:08:09"), 0);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&x.Segment[66]), 19), "2004:05:06 07:08:09");
}

// One orientation write case. type is the TIFF field type of the existing entry (1 BYTE, 3 SHORT,
// 4 LONG); expectType is the type after the write.
struct OrientationCase {
    const char* name;
    bool big;
    std::uint16_t type;
    std::uint16_t expectType;
    // Width in bytes of the stored value, read left-aligned in the entry's 4-byte value field.
    int valueBytes;  // 2 or 4
};

class OrientationTypes : public ::testing::TestWithParam<OrientationCase> {};

TEST_P(OrientationTypes, StoresTheValueByTheEntryType)
{
    const OrientationCase c = GetParam();
    TiffValues v(c.big);
    ExifLayout l;
    l.bigEndian = c.big;
    // Builds the value field to match the declared type, so each type starts from a well-formed
    // entry.
    TiffEntry e{274, c.type, 1, c.type == 4 ? v.u32(8) : c.type == 1 ? Bytes{8} : v.u16(8)};
    l.ifd0 = {v.asciiEntry(271, "Make"), e};
    CExifInfo x;
    const std::uint16_t before = x.ByteOrder;
    auto seg = Load(x, MakeExifSegment(l));
    // A false return means the entry was found and written. -1 as the resolution leaves the
    // resolution entries alone.
    EXPECT_FALSE(x.SetOrientationAndResolution(seg, 6, -1));
    // Writing must not change the byte order the engine recorded; the check compares it with the
    // value from before the write.
    EXPECT_EQ(x.ByteOrder, before);
    const long at = FindEntry(seg, 274, c.big);
    ASSERT_GT(at, 0);
    // A BYTE entry is rewritten as SHORT; SHORT and LONG keep their type.
    EXPECT_EQ(Rd(&seg[at + 2], 2, c.big), c.expectType);
    EXPECT_EQ(Rd(&seg[at + 4], 4, c.big), 1u);
    EXPECT_EQ(Rd(&seg[at + 8], c.valueBytes, c.big), 6u);
    // Reading back through the engine must agree with the raw bytes.
    EXPECT_EQ(x.GetOrientation(), 6);
}

INSTANTIATE_TEST_SUITE_P(Writer, OrientationTypes,
                         ::testing::Values(OrientationCase{"ShortLE", false, 3, 3, 2},
                                           OrientationCase{"ShortBE", true, 3, 3, 2},
                                           OrientationCase{"LongKeepsType", false, 4, 4, 4},
                                           OrientationCase{"LongBE", true, 4, 4, 4},
                                           OrientationCase{"ByteBecomesShort", false, 1, 3, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// With no orientation entry, SetOrientationAndResolution returns true (not found) and leaves every
// byte as it was.
TEST(ExifWriterOrientation, WithoutAnEntryNothingIsAddedAndNotFoundIsReported)
{
    TiffValues v(false);
    ExifLayout l;
    l.ifd0 = {v.asciiEntry(271, "Make"), v.rationalEntry(282, 72, 1)};
    l.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, "2001:02:03 04:05:06")};
    const Bytes original = MakeExifSegment(l);
    CExifInfo x;
    auto seg = Load(x, original);
    EXPECT_TRUE(x.SetOrientationAndResolution(seg, 6, -1));
    EXPECT_EQ(Bytes(seg.begin(), seg.end()), original);
}

// Adding the entry moves IFD0 behind the TIFF data; every tag, the IFD1 link and the own record
// must still be found where a reader looks for them.
TEST(ExifWriterAddOrientation, AddsTheEntryInTagOrderAndKeepsEverythingElse)
{
    // Each case varies byte order, whether an own record follows the TIFF data, and whether the
    // TIFF data ends on an odd position.
    struct Case {
        const char* what;
        bool big;
        bool withRecord;
        Bytes thumbnail;  // 3 bytes end the TIFF data on an odd position
    } cases[] = {{"little endian", false, false, {}},
                 {"big endian", true, false, {}},
                 {"with own record", false, true, {}},
                 {"odd end, big endian, own record", true, true, {0xFF, 0xD8, 0xD9}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TiffValues v(c.big);
        ExifLayout l;
        l.bigEndian = c.big;
        l.ifd0 = {v.asciiEntry(271, "MakeCorp"), v.rationalEntry(282, 72, 1), v.rationalEntry(283, 72, 1)};
        l.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, "2001:02:03 04:05:06")};
        l.ifd1 = std::vector<TiffEntry>{v.shortEntry(259, 6)};
        l.thumbnail = c.thumbnail;
        if (c.withRecord)
            l.ownRecord = MakeOwnRecord("2005:01:02 03:04:05", std::string("note"), std::nullopt);
        const Bytes original = MakeExifSegment(l);
        CExifInfo x;
        Load(x, original);
        const std::uint16_t before = x.ByteOrder;
        // Takes the full buffer, so the method has room to grow the segment beyond the original
        // end; the return value is the new segment size.
        const int size = x.AddOrientationEntry(x.Segment, std::uint32_t(original.size()), 6);
        ASSERT_GT(size, int(original.size()));
        EXPECT_EQ(x.ByteOrder, before);
        const std::span<std::uint8_t> seg(x.Segment.data(), std::size_t(size));
        // The APP1 length field is big-endian and counts from itself, so the segment size is that
        // value plus the two marker bytes.
        EXPECT_EQ((seg[2] << 8 | seg[3]) + 2, size) << "APP1 length follows the new end";
        // The moved IFD0 is padded to an even TIFF offset, which matters in the odd-end case.
        EXPECT_EQ(Rd(&seg[14], 4, c.big) % 2, 0u) << "IFD0 on a word boundary";
        // Tags in order, the new one between Make (271) and XResolution (282).
        const long orientation = FindEntry(seg, 274, c.big);
        ASSERT_GT(orientation, 0);
        // Make (271) directly before and XResolution (282) directly after the new entry show that
        // tag order is kept in the copied directory.
        EXPECT_EQ(FindEntry(seg, 271, c.big) + 12, orientation);
        EXPECT_EQ(FindEntry(seg, 282, c.big) - 12, orientation);
        EXPECT_EQ(Rd(&seg[orientation + 2], 2, c.big), 3u);
        // IFD1 is found through the new IFD0's next link, so the link was carried over into the
        // copy.
        EXPECT_EQ(FindEntry(seg, 259, c.big, 1) > 0, true) << "the IFD1 link survives";
        // The reader sees the new value and every old fact.
        x.LoadedSize = std::uint32_t(size);
        EXPECT_EQ(x.GetOrientation(), 6);
        std::string date;
        x.GetShotDateTime("", false, date, size, true);
        // When an own record is present, its date is reported instead of DateTimeOriginal; both
        // are shown with slashes.
        EXPECT_EQ(date, c.withRecord ? "2005/01/02 03:04:05" : "2001/02/03 04:05:06");
        EXPECT_EQ(x.CameraMake, "MakeCorp");
        kx::exif::RawOwnRecord record;
        // The own record must still be found at the end of the grown segment, and only in the
        // cases that wrote one.
        EXPECT_EQ(kx::exif::ReadRawOwnRecord(seg, std::uint32_t(size), record) > 0, c.withRecord);
        if (c.withRecord)
            EXPECT_EQ(record.Comment.value_or(""), "note");
    }
}

// An own record whose size field claims more than its texts may cover TIFF data: the directory
// copy then goes behind the whole segment, every old byte but the IFD0 offset and the length stays,
// and the record's texts follow at the new end.
TEST(ExifWriterAddOrientation, ARecordClaimingMoreThanItsTextsKeepsTheBytesItCovers)
{
    TiffValues v(false);
    ExifLayout l;
    l.ifd0 = {v.asciiEntry(271, "MakeCorp")};
    l.ownRecord = MakeOwnRecord("2005:01:02 03:04:05", std::string("note"), std::nullopt);
    Bytes original = MakeExifSegment(l);
    // The record's little-endian size field sits 11 bytes before the segment end, the same place
    // the round-trip test reads it from.
    const std::size_t sizeField = original.size() - 11;
    // Enlarging the claimed size by 4 makes the record reach back over the last bytes of the TIFF
    // data.
    const int claimed = (original[sizeField] | original[sizeField + 1] << 8) + 4;
    original[sizeField] = std::uint8_t(claimed);
    original[sizeField + 1] = std::uint8_t(claimed >> 8);
    CExifInfo x;
    Load(x, original);
    const int size = x.AddOrientationEntry(x.Segment, std::uint32_t(original.size()), 6);
    ASSERT_GT(size, int(original.size()));
    // Bytes 2 to 3 (the APP1 length), 14 to 17 (the IFD0 offset) and the size field are the only
    // original bytes allowed to change.
    for (std::size_t i = 0; i < original.size(); ++i)
        if ((i < 2 || i > 3) && (i < 14 || i > 17) && i != sizeField && i != sizeField + 1)
            ASSERT_EQ(x.Segment[i], original[i]) << "byte " << i;
    x.LoadedSize = std::uint32_t(size);
    EXPECT_EQ(x.GetOrientation(), 6);
    kx::exif::RawOwnRecord record;
    ASSERT_GT(kx::exif::ReadRawOwnRecord(x.Segment, std::uint32_t(size), record), 0u);
    EXPECT_EQ(record.Comment.value_or(""), "note");
}

TEST(ExifWriterAddOrientation, SetsAnExistingEntryAndRefusesWhatCannotBeCopied)
{
    TiffValues v(false);
    ExifLayout with;
    with.ifd0 = {v.asciiEntry(271, "Make"), v.shortEntry(274, 1)};
    const Bytes hasEntry = MakeExifSegment(with);
    CExifInfo x;
    Load(x, hasEntry);
    // With an entry already present, the value is set in place and the size stays the same.
    EXPECT_EQ(x.AddOrientationEntry(x.Segment, std::uint32_t(hasEntry.size()), 8), int(hasEntry.size()));
    EXPECT_EQ(x.GetOrientation(), 8);

    ExifLayout without;
    without.ifd0 = {v.asciiEntry(271, "Make")};
    const Bytes noEntry = MakeExifSegment(without);
    // Reloads the clean segment before each call and checks that a refused call returns -1 and
    // leaves the segment bytes untouched.
    const auto unchanged = [&](std::span<std::uint8_t> buffer, int orientation) {
        Load(x, noEntry);
        EXPECT_EQ(x.AddOrientationEntry(buffer, std::uint32_t(noEntry.size()), orientation), -1);
        EXPECT_EQ(Bytes(x.Segment.begin(), x.Segment.begin() + long(noEntry.size())), noEntry);
    };
    // No room behind the segment for the copied directory.
    unchanged(std::span<std::uint8_t>(x.Segment.data(), noEntry.size() + 10), 6);
    // Orientations 0 and 9 are refused, while 6 and 8 are accepted elsewhere in this file.
    unchanged(x.Segment, 0);
    unchanged(x.Segment, 9);
    // A directory count that runs past the segment.
    Bytes broken = noEntry;
    // Segment bytes 18 to 19 are IFD0's entry count (TIFF offset 8 plus 10). 0x00FF little-endian
    // claims 255 entries, 3060 bytes, far past the segment.
    broken[18] = 0xFF;
    broken[19] = 0x00;
    Load(x, broken);
    EXPECT_EQ(x.AddOrientationEntry(x.Segment, std::uint32_t(broken.size()), 6), -1);
}

TEST(ExifWriterOrientation, ResolutionReachesEveryIfdAndOrientationAloneStopsAtTheFirst)
{
    TiffValues v(true);
    ExifLayout l;
    l.bigEndian = true;
    l.ifd0 = {v.shortEntry(274, 1), v.rationalEntry(282, 72, 1), v.rationalEntry(283, 72, 1)};
    l.ifd1 = std::vector<TiffEntry>{v.shortEntry(259, 6), v.shortEntry(274, 1), v.shortEntry(282, 72),
                                    v.longEntry(283, 72)};
    CExifInfo x;
    auto seg = Load(x, MakeExifSegment(l));
    // An orientation-only call changes IFD0 and stops there, so IFD1's orientation keeps its 1.
    EXPECT_FALSE(x.SetOrientationAndResolution(seg, 3, -1));
    EXPECT_EQ(Rd(&seg[FindEntry(seg, 274, true, 1) + 8], 2, true), 1u) << "IFD1 orientation untouched";

    // A resolution-only call reaches IFD0 and IFD1, whatever the entry type.
    EXPECT_FALSE(x.SetOrientationAndResolution(seg, -1, 300));
    const long xr0 = FindEntry(seg, 282, true);
    // IFD0's XResolution is a RATIONAL stored out of line; its value field holds a TIFF offset to
    // the numerator and denominator, which must now be 300 and 1.
    const std::uint32_t off = Rd(&seg[xr0 + 8], 4, true) + 10;
    EXPECT_EQ(Rd(&seg[off], 4, true), 300u);
    EXPECT_EQ(Rd(&seg[off + 4], 4, true), 1u);
    // IFD1's SHORT and LONG resolution entries keep 300 inline in their value fields.
    EXPECT_EQ(Rd(&seg[FindEntry(seg, 282, true, 1) + 8], 2, true), 300u);
    EXPECT_EQ(Rd(&seg[FindEntry(seg, 283, true, 1) + 8], 4, true), 300u);
}

TEST(ExifWriterDate, LengthsTypesAndMissingEntries)
{
    TiffValues v(false);
    // Builds a segment whose Exif sub-IFD holds an ISO entry plus the given date entry, or no
    // sub-IFD at all when dto is empty.
    auto segmentWith = [&](std::optional<TiffEntry> dto) {
        ExifLayout l;
        l.ifd0 = {v.asciiEntry(271, "Make")};
        if (dto)
            l.exifIfd = std::vector<TiffEntry>{v.shortEntry(0x8827, 100), *dto};
        return MakeExifSegment(l);
    };
    // expected is the return of SetDateTimeOriginal: 0 written; 2 for a text or count of the wrong
    // length; 1 for a date entry that is not ASCII or a segment with no Exif sub-IFD.
    struct Case {
        const char* what;
        std::optional<TiffEntry> entry;
        std::string text;
        int expected;
    } cases[] = {
        {"ok 20", v.asciiEntry(0x9003, "2001:02:03 04:05:06"), "2010:11:12 13:14:15", 0},
        {"ok 19", v.asciiEntry(0x9003, "2001:02:03 04:05:06", 19), "2010:11:12 13:14:15", 0},
        {"text 18", v.asciiEntry(0x9003, "2001:02:03 04:05:06"), "2010:11:12 13:14:1", 2},
        {"count 26", v.asciiEntry(0x9003, "2001:02:03 04:05:06", 26), "2010:11:12 13:14:15", 2},
        {"not ascii", TiffEntry{0x9003, 7, 20, Bytes(20, '1')}, "2010:11:12 13:14:15", 1},
        {"no exif ifd", std::nullopt, "2010:11:12 13:14:15", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const Bytes original = segmentWith(c.entry);
        CExifInfo x;
        auto seg = Load(x, original);
        EXPECT_EQ(x.SetDateTimeOriginal(seg, c.text), c.expected);
        // Any refusal must leave the segment byte for byte as it was.
        if (c.expected != 0) {
            EXPECT_EQ(Bytes(seg.begin(), seg.end()), original);
            continue;
        }
        std::string shot;
        // Reads the date back from the in-memory segment; the empty path makes the reader use the
        // buffer.
        x.GetShotDateTime("", false, shot, int(original.size()));
        EXPECT_EQ(shot, "2010/11/12 13:14:15");
        EXPECT_EQ(x.LoadedSize, original.size());
    }
}

TEST(ExifWriterOwnRecord, SizesAndRoundTrip)
{
    CExifInfo x;
    const int start = x.MakeEmptyExifSegment(x.Segment);
    kx::exif::ZomaRecord none;
    // A record with nothing set appends nothing and returns the unchanged size.
    EXPECT_EQ(x.AppendOwnRecord(x.Segment, std::uint32_t(start), none), start);

    kx::exif::ZomaRecord comment;
    comment.Comment = "hello";
    // The record holds only "hello", and the result is start + 21. The 40-character comment below
    // gives 56 bytes, so a record with only a comment takes 16 bytes plus the text's length.
    comment.CommentLength = 3;  // disagrees: the text's length wins
    EXPECT_EQ(x.AppendOwnRecord(x.Segment, std::uint32_t(start), comment), start + 21);
    // The APP1 length field follows the appended record: size minus the two marker bytes.
    EXPECT_EQ((x.Segment[2] << 8) | x.Segment[3], start + 21 - 2);

    kx::exif::ZomaRecord full;
    full.DateText = "2005:01:02 03:04:05";
    full.Comment = "第一行\r\n第二行";
    // Length fields of 0 and 1 that do not match the texts are not used when the record is
    // written; the round trip still returns the full texts.
    full.CommentLength = 0;
    full.Copyright = "© Zoma";
    full.CopyrightLength = 1;
    const int size = x.AppendOwnRecord(x.Segment, std::uint32_t(start), full);
    ASSERT_GT(size, start);
    kx::exif::ZomaRecord back;
    // ReadOwnRecord returns the record's byte count, which is everything appended after start.
    EXPECT_EQ(x.ReadOwnRecord(back, x.Segment, std::uint32_t(size)), size - start);
    EXPECT_EQ(back.DateText, "2005/01/02 03:04:05");
    EXPECT_EQ(back.Comment, full.Comment);
    EXPECT_EQ(back.Copyright, full.Copyright);
    // The record is little-endian even behind big-endian TIFF data.
    EXPECT_EQ(x.Segment[size - 11] | (x.Segment[size - 10] << 8), size - start - 9);
}

// Texts are cut in the picture code page, after the last whole character that fits in the
// bytes a reader keeps: never in the middle of one.
TEST(ExifWriterOwnRecord, LongTextsAreCutOnACharacterBoundaryToWhatTheReaderKeeps)
{
    const std::string zhong = "\xE4\xB8\xAD";    // U+4E2D, two bytes in the code page
    const std::string smile = "\xF0\x9F\x98\x80"; // U+1F600, four bytes
    auto times = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    struct Case {
        std::string text;
        std::size_t storedBytes;
        std::size_t keptCharacters;  // of the repeated character after the prefix
        std::size_t prefix;
    };
    // The cases show a 255-byte limit. Two-byte characters stop at 127 (254 bytes), so "a" plus
    // 127 of them fills exactly 255, while "ab" leaves room for only 126. Four-byte characters
    // stop at 63, which is 252 bytes.
    const Case cases[] = {
        {times(zhong, 200), 254, 127, 0},
        {"a" + times(zhong, 200), 255, 127, 1},
        {"ab" + times(zhong, 200), 254, 126, 2},
        {times(smile, 100), 252, 63, 0},
        {std::string(300, 'x'), 255, 255, 0},
        {times(zhong, 127), 254, 127, 0},  // fits: left whole
    };
    ExifTextCodec codec;
    for (const Case& c : cases) {
        const std::string stored = OwnRecordText(codec, c.text);
        EXPECT_EQ(stored.size(), c.storedBytes) << c.text;
        const std::size_t fit = OwnRecordTextFit(codec, c.text);
        // fit counts UTF-8 bytes of the input: 1 for 'x', 4 when the lead byte is 0xF0, otherwise
        // 3. For example, "ab" followed by the three-byte character gives 2 + 126 × 3 = 380.
        const std::size_t unit = c.text.substr(c.prefix, 1) == "x" ? 1 : c.text[c.prefix] == '\xF0' ? 4 : 3;
        EXPECT_EQ(fit, c.prefix + c.keptCharacters * unit) << c.text;
        // What a reader takes back is the same text, whole.
        EXPECT_EQ(codec.toUtf8(std::string_view(stored).substr(0, kOwnRecordTextBytes)), c.text.substr(0, fit));
    }
}

TEST(ExifWriterOwnRecord, RefusesToGrowBeyondTheLimit)
{
    CExifInfo x;
    x.MakeEmptyExifSegment(x.Segment);
    const Bytes before(x.Segment.begin(), x.Segment.begin() + 100);
    kx::exif::ZomaRecord r;
    r.Comment = std::string(40, 'c');
    r.CommentLength = 40;
    // The 56-byte record is refused at 65500, because 65500 + 56 is more than 65534. Starting at
    // 65534 - 56 it fits exactly and returns 65534.
    EXPECT_EQ(x.AppendOwnRecord(x.Segment, 65500, r), -1);
    EXPECT_EQ(x.AppendOwnRecord(x.Segment, 65534 - 56, r), 65534);
    x.MakeEmptyExifSegment(x.Segment);
    EXPECT_EQ(x.AppendOwnRecord(x.Segment, 65500, r), -1);
    // The first 100 bytes are compared with a copy of the template taken before any call, which
    // shows that the refusal after the reset wrote nothing.
    EXPECT_EQ(Bytes(x.Segment.begin(), x.Segment.begin() + 100), before) << "nothing written on refusal";
}

// ---- File rewrite ------------------------------------------------------------------------------

class ExifWriterFile : public ::testing::Test {
protected:
    // Each test gets its own temporary directory, so file names can repeat between tests.
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    Bytes cameraSegment(const std::string& date = "2001:02:03 04:05:06") const
    {
        TiffValues v(false);
        ExifLayout l;
        l.ifd0 = {v.asciiEntry(271, "Cam"), v.shortEntry(274, 1)};
        l.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, date)};
        return MakeExifSegment(l);
    }
    // Lists files whose names contain the writer's temporary prefix, including hidden ones; an
    // empty list means no temporary file was left behind.
    QStringList leftovers() const
    {
        return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden | QDir::System).filter(QString::fromLatin1(kx::base::kTempPrefix));
    }
};

TEST_F(ExifWriterFile, ReplacesOnlyTheExifSegmentAndKeepsXmpAndScanData)
{
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(40, 30), {cameraSegment(), MakeXmpSegment()});
    const QString file = path("a.jpg");
    WriteAll(file, jpeg);
    ::chmod(Native(file).c_str(), 0640);

    CExifInfo x;
    const int size = x.LoadExifSegment(Native(file));
    ASSERT_GT(size, 0);
    ASSERT_EQ(x.SetDateTimeOriginal(std::span<std::uint8_t>(x.Segment.data(), std::size_t(size)), "2010:01:01 00:00:00"), 0);
    // Source and target are the same file, so the picture is rewritten in place; 0 means success.
    ASSERT_EQ(x.WriteExifSegment(Native(file), Native(file), std::uint32_t(size), x.Segment), 0);

    const Bytes after = ReadAll(file);
    Bytes scanBefore, scanAfter;
    // Splits each file into its segments and the scan data after them, so each part can be
    // compared separately.
    std::vector<Bytes> segsBefore = SplitSegments(jpeg, &scanBefore);
    std::vector<Bytes> segsAfter = SplitSegments(after, &scanAfter);
    EXPECT_EQ(scanAfter, scanBefore);
    ASSERT_FALSE(segsAfter.empty());
    EXPECT_EQ(segsAfter[0], Bytes(x.Segment.begin(), x.Segment.begin() + size)) << "new EXIF right after SOI";
    // Apart from the EXIF segment, the segments must survive unchanged and in their original
    // order.
    segsBefore.erase(std::remove_if(segsBefore.begin(), segsBefore.end(), IsExifSegment), segsBefore.end());
    segsAfter.erase(segsAfter.begin());
    EXPECT_EQ(segsAfter, segsBefore) << "XMP and every other segment kept in order";
    struct stat st {};
    ::stat(Native(file).c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_TRUE(leftovers().isEmpty());
}

TEST_F(ExifWriterFile, EveryExifSegmentIsReplacedWhereverItStands)
{
    // Two EXIF segments stand after an XMP segment. Both are dropped, and the single new one is
    // placed first, directly after SOI.
    Bytes jpeg = InsertAfterSoi(MakeJpeg(16, 16), {MakeXmpSegment(), cameraSegment(), cameraSegment("1999:01:01 00:00:00")});
    WriteAll(path("b.jpg"), jpeg);
    CExifInfo x;
    const int size = x.MakeEmptyExifSegment(x.Segment);
    ASSERT_EQ(x.WriteExifSegment(Native(path("b.jpg")), Native(path("b.jpg")), std::uint32_t(size), x.Segment), 0);
    const std::vector<Bytes> segs = SplitSegments(ReadAll(path("b.jpg")));
    EXPECT_EQ(std::count_if(segs.begin(), segs.end(), IsExifSegment), 1);
    EXPECT_TRUE(IsExifSegment(segs[0]));
    EXPECT_EQ(segs[1], MakeXmpSegment());
}

TEST_F(ExifWriterFile, AnotherTargetLeavesTheSourceAlone)
{
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(16, 16), {cameraSegment()});
    WriteAll(path("src.jpg"), jpeg);
    CExifInfo x;
    const int size = x.MakeEmptyExifSegment(x.Segment);
    // With a different target, the source keeps its bytes and the new file is built from it.
    ASSERT_EQ(x.WriteExifSegment(Native(path("src.jpg")), Native(path("dst.jpg")), std::uint32_t(size), x.Segment), 0);
    EXPECT_EQ(ReadAll(path("src.jpg")), jpeg);
    const Bytes dst = ReadAll(path("dst.jpg"));
    ASSERT_GT(dst.size(), 92u);
    // The new segment starts right after the two-byte SOI marker of the target.
    EXPECT_EQ(Bytes(dst.begin() + 2, dst.begin() + 92), Bytes(x.Segment.begin(), x.Segment.begin() + 90));
}

TEST_F(ExifWriterFile, FailuresReportTheirCodeAndLeaveTheSourceUntouched)
{
    CExifInfo x;
    const std::uint32_t size = std::uint32_t(x.MakeEmptyExifSegment(x.Segment));
    // Return codes: 1 for a missing file, 2 for a file that is not a JPEG, 5 for a file cut inside
    // a segment, 4 when the segment to write does not match its own length field.
    EXPECT_EQ(x.WriteExifSegment(Native(path("missing.jpg")), Native(path("missing.jpg")), size, x.Segment), 1);

    WriteAll(path("text.jpg"), Bytes{'h', 'e', 'l', 'l', 'o'});
    EXPECT_EQ(x.WriteExifSegment(Native(path("text.jpg")), Native(path("text.jpg")), size, x.Segment), 2);

    Bytes jpeg = InsertAfterSoi(MakeJpeg(16, 16), {cameraSegment()});
    const Bytes cut(jpeg.begin(), jpeg.begin() + 40);  // ends inside the EXIF segment
    WriteAll(path("cut.jpg"), cut);
    EXPECT_EQ(x.WriteExifSegment(Native(path("cut.jpg")), Native(path("cut.jpg")), size, x.Segment), 5);
    EXPECT_EQ(ReadAll(path("cut.jpg")), cut);

    // A segment whose length field disagrees with its size would make a broken file.
    WriteAll(path("ok.jpg"), jpeg);
    // Changes the low byte of the template's APP1 length so that it no longer equals size minus 2.
    x.Segment[3] = 0x50;
    EXPECT_EQ(x.WriteExifSegment(Native(path("ok.jpg")), Native(path("ok.jpg")), size, x.Segment), 4);
    EXPECT_EQ(ReadAll(path("ok.jpg")), jpeg);
    EXPECT_TRUE(leftovers().isEmpty());
}

namespace {
// The write step at which the fault hook reports a failure; the tests set it before installing the
// hook.
int gFailStep = 0;
// Handed to SetWriteFaultHookForTesting; it returns true only for the step stored in gFailStep.
bool failAt(int step) { return step == gFailStep; }
} // namespace

TEST_F(ExifWriterFile, AFailureAtAnyStepOfTheRewriteKeepsTheSourceAndLeavesNoTemporaryFile)
{
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(64, 48), {cameraSegment(), MakeXmpSegment()});
    CExifInfo x;
    const std::uint32_t size = std::uint32_t(x.MakeEmptyExifSegment(x.Segment));
    // Fails each of the six steps in turn. Each must return 4, keep the source's bytes and remove
    // its temporary file.
    for (int step = 1; step <= 6; ++step) {
        SCOPED_TRACE(step);
        WriteAll(path("f.jpg"), jpeg);
        gFailStep = step;
        kx::exif::SetWriteFaultHookForTesting(failAt);
        EXPECT_EQ(x.WriteExifSegment(Native(path("f.jpg")), Native(path("f.jpg")), size, x.Segment), 4);
        // The hook is removed after each call so later writes and other tests run without faults.
        kx::exif::SetWriteFaultHookForTesting(nullptr);
        EXPECT_EQ(ReadAll(path("f.jpg")), jpeg);
        EXPECT_TRUE(leftovers().isEmpty());
    }
}

TEST_F(ExifWriterFile, ASymbolicLinkIsFollowedToTheFileItNames)
{
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(16, 16), {cameraSegment()});
    WriteAll(path("real.jpg"), jpeg);
    ASSERT_TRUE(QFile::link(path("real.jpg"), path("link.jpg")));
    CExifInfo x;
    const std::uint32_t size = std::uint32_t(x.MakeEmptyExifSegment(x.Segment));
    ASSERT_EQ(x.WriteExifSegment(Native(path("link.jpg")), Native(path("link.jpg")), size, x.Segment), 0);
    // The link stays a link and the file it names receives the new content.
    EXPECT_TRUE(QFileInfo(path("link.jpg")).isSymLink());
    EXPECT_NE(ReadAll(path("real.jpg")), jpeg);
}

// ---- Write groups ------------------------------------------------------------------------------

namespace {

// The group holds the temporary files and the pictures they replace open until the commit.
int openFdCount()
{
    // Counts this process's open descriptors on Linux, so a count taken before a group can be
    // compared with one taken after it.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::Files | QDir::System | QDir::NoDotAndDotDot).size());
}

} // namespace

TEST_F(ExifWriterFile, AGroupReplacesItsFilesOnlyWhenCommitted)
{
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(32, 24), {cameraSegment(), MakeXmpSegment()});
    CExifInfo x;
    const std::uint32_t size = std::uint32_t(x.MakeEmptyExifSegment(x.Segment));
    const int count = 5;
    for (int i = 0; i < count; ++i)
        WriteAll(path(QStringLiteral("g%1.jpg").arg(i)), jpeg);
    const int fdsBefore = openFdCount();
    // While a group is open, each write leaves its result in a temporary file beside the picture
    // until the commit.
    x.BeginWriteGroup();
    for (int i = 0; i < count; ++i) {
        const std::string f = Native(path(QStringLiteral("g%1.jpg").arg(i)));
        ASSERT_EQ(x.WriteExifSegment(f, f, size, x.Segment), 0);
    }
    // Until the commit every picture is still the old one; the new ones wait beside them.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ(ReadAll(path(QStringLiteral("g%1.jpg").arg(i))), jpeg);
    // One temporary file per picture is waiting.
    EXPECT_EQ(leftovers().size(), count);
    // An empty list from CommitWriteGroup means every file was replaced.
    EXPECT_TRUE(x.CommitWriteGroup().empty());
    EXPECT_TRUE(leftovers().isEmpty());
    // After the commit, all temporary files and pictures that were held open are closed again.
    EXPECT_EQ(openFdCount(), fdsBefore);
    for (int i = 0; i < count; ++i) {
        const std::vector<Bytes> segs = SplitSegments(ReadAll(path(QStringLiteral("g%1.jpg").arg(i))));
        ASSERT_FALSE(segs.empty());
        EXPECT_EQ(segs[0], Bytes(x.Segment.begin(), x.Segment.begin() + size));
        EXPECT_EQ(segs[1], MakeXmpSegment());
    }
    // After the commit the engine writes file by file again.
    WriteAll(path("after.jpg"), jpeg);
    ASSERT_EQ(x.WriteExifSegment(Native(path("after.jpg")), Native(path("after.jpg")), size, x.Segment), 0);
    EXPECT_NE(ReadAll(path("after.jpg")), jpeg);
}

TEST_F(ExifWriterFile, AGroupCommitsByItselfWhenFullOrWhenAFileComesAgain)
{
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(16, 16), {cameraSegment()});
    CExifInfo x;
    const std::uint32_t size = std::uint32_t(x.MakeEmptyExifSegment(x.Segment));
    x.BeginWriteGroup();
    // Writing exactly kWriteGroupSize files commits the group by itself, with no CommitWriteGroup
    // call.
    for (std::size_t i = 0; i < CExifInfo::kWriteGroupSize; ++i) {
        const QString f = path(QStringLiteral("full%1.jpg").arg(i));
        WriteAll(f, jpeg);
        ASSERT_EQ(x.WriteExifSegment(Native(f), Native(f), size, x.Segment), 0);
    }
    EXPECT_TRUE(leftovers().isEmpty()) << "the full group was committed";
    EXPECT_NE(ReadAll(path("full0.jpg")), jpeg);

    // The second write of one file must read and replace the result of the first.
    WriteAll(path("twice.jpg"), jpeg);
    // The second write of the same file within the group commits the pending first one, so it
    // reads the result of the first write. Only the second write's temporary file is then waiting.
    ASSERT_EQ(x.WriteExifSegment(Native(path("twice.jpg")), Native(path("twice.jpg")), size, x.Segment), 0);
    // Changes the date in the buffer so the second write differs from the first; the final file
    // must hold this version.
    ASSERT_EQ(x.SetDateTimeOriginal(std::span<std::uint8_t>(x.Segment.data(), size), "2020:01:01 00:00:00"), 0);
    ASSERT_EQ(x.WriteExifSegment(Native(path("twice.jpg")), Native(path("twice.jpg")), size, x.Segment), 0);
    EXPECT_EQ(leftovers().size(), 1);
    EXPECT_TRUE(x.CommitWriteGroup().empty());
    const std::vector<Bytes> segs = SplitSegments(ReadAll(path("twice.jpg")));
    EXPECT_EQ(std::count_if(segs.begin(), segs.end(), IsExifSegment), 1);
    EXPECT_EQ(segs[0], Bytes(x.Segment.begin(), x.Segment.begin() + size));
}

TEST_F(ExifWriterFile, AFailureAtTheCommitIsReportedAndKeepsThatSource)
{
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(16, 16), {cameraSegment()});
    CExifInfo x;
    const std::uint32_t size = std::uint32_t(x.MakeEmptyExifSegment(x.Segment));
    // Step 5 is the flush and step 6 the rename, both reached only during the commit.
    for (int step : {5, 6}) {   // the flush, the rename
        SCOPED_TRACE(step);
        WriteAll(path("c0.jpg"), jpeg);
        WriteAll(path("c1.jpg"), jpeg);
        const int fdsBefore = openFdCount();
        x.BeginWriteGroup();
        ASSERT_EQ(x.WriteExifSegment(Native(path("c0.jpg")), Native(path("c0.jpg")), size, x.Segment), 0);
        ASSERT_EQ(x.WriteExifSegment(Native(path("c1.jpg")), Native(path("c1.jpg")), size, x.Segment), 0);
        gFailStep = step;
        kx::exif::SetWriteFaultHookForTesting(failAt);
        const std::vector<std::string> failed = x.CommitWriteGroup();
        kx::exif::SetWriteFaultHookForTesting(nullptr);
        // Every file of the failed commit is reported by path, in the order it was written.
        EXPECT_EQ(failed, (std::vector<std::string>{Native(path("c0.jpg")), Native(path("c1.jpg"))}));
        EXPECT_EQ(ReadAll(path("c0.jpg")), jpeg);
        EXPECT_EQ(ReadAll(path("c1.jpg")), jpeg);
        EXPECT_TRUE(leftovers().isEmpty());
        EXPECT_EQ(openFdCount(), fdsBefore);
    }
}

TEST_F(ExifWriterFile, AnEngineDroppedWithFilesWaitingStillReplacesThem)
{
    const Bytes jpeg = InsertAfterSoi(MakeJpeg(16, 16), {cameraSegment()});
    WriteAll(path("d.jpg"), jpeg);
    {
        CExifInfo x;
        const std::uint32_t size = std::uint32_t(x.MakeEmptyExifSegment(x.Segment));
        x.BeginWriteGroup();
        ASSERT_EQ(x.WriteExifSegment(Native(path("d.jpg")), Native(path("d.jpg")), size, x.Segment), 0);
    }
    EXPECT_NE(ReadAll(path("d.jpg")), jpeg);
    EXPECT_TRUE(leftovers().isEmpty());
}

// ---- Thumbnail ---------------------------------------------------------------------------------

namespace {

// A thumbnail encoder stub. LoadPicture returns the given code without reading the file, and
// EncodeThumbnail hands out the fixed bytes, failing only when they are empty.
class FixedThumbnail : public kx::exif::IThumbnailEncoder {
public:
    explicit FixedThumbnail(Bytes jpeg, int load = 0) : jpeg_(std::move(jpeg)), load_(load) {}
    int LoadPicture(const std::string&) override { return load_; }
    bool EncodeThumbnail(std::vector<std::uint8_t>& out) override
    {
        out = jpeg_;
        return !jpeg_.empty();
    }

private:
    Bytes jpeg_;
    int load_;
};

// count, offset and length come from IFD1's JPEGInterchangeFormat (0x201) and its length tag
// (0x202); next is IFD1's own next-IFD link. offset and length stay 0 when their tags are missing.
struct Ifd1View {
    std::uint32_t count = 0, offset = 0, length = 0, next = 0;
    bool ok = false;
};

Ifd1View ReadIfd1(const Bytes& seg)
{
    // Byte 10 of the segment is the first byte of the TIFF byte-order mark: 'M' for big-endian,
    // otherwise little-endian.
    const bool big = seg[10] == 'M';
    Ifd1View v;
    const std::uint32_t ifd0 = Rd(&seg[14], 4, big) + 10;
    const std::uint32_t n0 = Rd(&seg[ifd0], 2, big);
    const std::uint32_t link = Rd(&seg[ifd0 + 2 + n0 * 12], 4, big);
    // When IFD0 links to no further directory there is no IFD1, and ok stays false.
    if (link == 0)
        return v;
    const std::uint32_t ifd1 = link + 10;
    v.count = Rd(&seg[ifd1], 2, big);
    for (std::uint32_t i = 0; i < v.count; ++i) {
        const std::uint8_t* e = &seg[ifd1 + 2 + i * 12];
        if (Rd(e, 2, big) == 0x201)
            v.offset = Rd(e + 8, 4, big);
        if (Rd(e, 2, big) == 0x202)
            v.length = Rd(e + 8, 4, big);
    }
    v.next = Rd(&seg[ifd1 + 2 + v.count * 12], 4, big);
    v.ok = true;
    return v;
}

// Builds a payload of n bytes that starts with the JPEG SOI marker and ends with EOI, so its
// length is easy to check.
Bytes FakeThumb(std::size_t n, std::uint8_t fill)
{
    Bytes b(n, fill);
    b[0] = 0xFF;
    b[1] = 0xD8;
    b[n - 2] = 0xFF;
    b[n - 1] = 0xD9;
    return b;
}

} // namespace

class ExifWriterThumb : public ExifWriterFile {
protected:
    // Writes a JPEG with the given segment and rebuilds its thumbnail; returns the new segment.
    Bytes Rebuild(const Bytes& segment, const Bytes& thumb, int expected, bool reset = false)
    {
        const Bytes jpeg = segment.empty() ? MakeJpeg(32, 24) : InsertAfterSoi(MakeJpeg(32, 24), {segment});
        WriteAll(path("t.jpg"), jpeg);
        CExifInfo x;
        FixedThumbnail maker(thumb);
        // reset is passed through; with it set, the orientation test below finds the orientation
        // reset to 1.
        EXPECT_EQ(x.RebuildThumbnail(Native(path("t.jpg")), maker, true, reset), expected);
        const std::vector<Bytes> segs = SplitSegments(ReadAll(path("t.jpg")));
        if (expected != 0) {
            EXPECT_EQ(ReadAll(path("t.jpg")), jpeg) << "file unchanged on failure";
            return {};
        }
        EXPECT_TRUE(IsExifSegment(segs[0]));
        return segs[0];
    }
};

TEST_F(ExifWriterThumb, AJpegWithoutExifGetsTheTemplateAndANewIfd1)
{
    const Bytes thumb = FakeThumb(300, 0x11);
    const Bytes seg = Rebuild({}, thumb, 0);
    // The IFD1 is 42 bytes: a 2-byte count, three 12-byte entries and a 4-byte next link. It is
    // added after the 90-byte template, and the thumbnail follows it.
    ASSERT_EQ(seg.size(), 90u + 42 + 300);
    // Bytes 2 to 3 (the APP1 length) are left out of the comparison, because the added IFD1 and
    // thumbnail change it.
    EXPECT_EQ(Bytes(seg.begin() + 4, seg.begin() + 44), Bytes(kx::exif::kEmptyExifSegment.begin() + 4, kx::exif::kEmptyExifSegment.begin() + 44));
    const Ifd1View v = ReadIfd1(seg);
    ASSERT_TRUE(v.ok);
    EXPECT_EQ(v.count, 3u);
    // The thumbnail offset is TIFF-relative: segment position 132 minus the 10 bytes before the
    // TIFF header.
    EXPECT_EQ(v.offset, 90u + 42 - 10);
    EXPECT_EQ(v.length, 300u);
    EXPECT_EQ(Bytes(seg.end() - 300, seg.end()), thumb);
    CExifInfo x;
    std::string shot;
    x.GetShotDateTime(Native(path("t.jpg")), true, shot);
    EXPECT_EQ(shot, "") << "0000:00:00 00:00:00 reads as no date";
    // ThumbPos, by contrast, counts from the start of the segment.
    EXPECT_EQ(x.ThumbPos, 90 + 42);
}

TEST_F(ExifWriterThumb, PlacementFollowsWhereTheOldThumbnailStood)
{
    TiffValues v(true);
    // Builds a big-endian segment with an IFD1 and, optionally, an old thumbnail, bytes after it
    // and an own record, so each placement rule can be checked.
    const auto layout = [&](Bytes oldThumb, Bytes tail, bool withRecord) {
        ExifLayout l;
        l.bigEndian = true;
        l.ifd0 = {v.asciiEntry(271, "Cam"), v.shortEntry(274, 6)};
        l.ifd1 = std::vector<TiffEntry>{v.shortEntry(259, 6), v.rationalEntry(282, 72, 1), v.rationalEntry(283, 72, 1),
                                        v.shortEntry(296, 2)};
        l.thumbnail = std::move(oldThumb);
        l.tailAfterThumbnail = std::move(tail);
        if (withRecord)
            l.ownRecord = MakeOwnRecord("2005:01:02 03:04:05", std::string("note"), std::nullopt);
        return MakeExifSegment(l);
    };

    {
        SCOPED_TRACE("last in the segment: written at the old place, the end follows it");
        const Bytes before = layout(FakeThumb(500, 1), {}, true);
        const Bytes record = MakeOwnRecord("2005:01:02 03:04:05", std::string("note"), std::nullopt);
        const Ifd1View old = ReadIfd1(before);
        const Bytes seg = Rebuild(before, FakeThumb(200, 2), 0, true);
        const Ifd1View now = ReadIfd1(seg);
        EXPECT_EQ(now.count, 3u);
        // When the old thumbnail was the last TIFF data, the new one takes its offset, and the own
        // record is moved to follow the new end.
        EXPECT_EQ(now.offset, old.offset);
        EXPECT_EQ(now.length, 200u);
        // 10 turns the TIFF offset into a segment index; after the 200 thumbnail bytes only the
        // record remains.
        EXPECT_EQ(seg.size(), old.offset + 10 + 200 + record.size());
        EXPECT_EQ(Bytes(seg.end() - long(record.size()), seg.end()), record) << "own record kept at the end";
        CExifInfo x;
        EXPECT_EQ(x.GetOrientation(Native(path("t.jpg"))), 1) << "orientation reset";
    }
    {
        SCOPED_TRACE("followed by data, smaller: in place, the recorded length stays");
        const Bytes before = layout(FakeThumb(500, 1), Bytes(64, 0x77), false);
        const Ifd1View old = ReadIfd1(before);
        const Bytes seg = Rebuild(before, FakeThumb(200, 2), 0);
        const Ifd1View now = ReadIfd1(seg);
        EXPECT_EQ(seg.size(), before.size());
        EXPECT_EQ(now.offset, old.offset);
        // A smaller thumbnail that is followed by other data is written in place; IFD1 keeps the
        // old length of 500, and the segment keeps its size.
        EXPECT_EQ(now.length, 500u);
        EXPECT_EQ(Bytes(seg.begin() + now.offset + 10, seg.begin() + now.offset + 210), FakeThumb(200, 2));
    }
    {
        SCOPED_TRACE("followed by data, larger: appended at the end");
        const Bytes before = layout(FakeThumb(100, 1), Bytes(64, 0x77), false);
        const Bytes seg = Rebuild(before, FakeThumb(300, 2), 0);
        const Ifd1View now = ReadIfd1(seg);
        // A larger thumbnail would overwrite the data after the old one, so it is appended at the
        // segment's end instead.
        EXPECT_EQ(now.offset + 10, before.size());
        EXPECT_EQ(seg.size(), before.size() + 300);
        EXPECT_EQ(now.length, 300u);
    }
    {
        SCOPED_TRACE("IFD1 without a thumbnail: appended at the end");
        const Bytes before = layout({}, {}, false);
        const Bytes seg = Rebuild(before, FakeThumb(120, 3), 0);
        const Ifd1View now = ReadIfd1(seg);
        // Without an old thumbnail, IFD1 gets its thumbnail entries and the bytes are appended, as
        // in the larger case.
        EXPECT_EQ(now.count, 3u);
        EXPECT_EQ(now.offset + 10, before.size());
        EXPECT_EQ(seg.size(), before.size() + 120);
    }
}

TEST_F(ExifWriterThumb, RefusalsKeepTheFile)
{
    TiffValues v(false);
    ExifLayout two;
    two.ifd0 = {v.asciiEntry(271, "Cam")};
    two.ifd1 = std::vector<TiffEntry>{v.shortEntry(259, 6)};
    two.thumbnail = FakeThumb(50, 1);  // IFD1 with two entries besides... 259 + 513 + 514 = 3; drop one
    // IFD1 is left with no given entries, so only the thumbnail's two tags are expected in it;
    // such a directory is refused with code 4.
    two.ifd1 = std::vector<TiffEntry>{};
    Bytes seg = MakeExifSegment(two);  // IFD1: 513, 514 only
    Rebuild(seg, FakeThumb(100, 2), 4);

    ExifLayout big;
    // A 65000-byte value leaves no room for a 600-byte thumbnail within one segment, so the
    // rebuild is refused with code 5.
    big.ifd0 = {v.asciiEntry(271, "Cam"), TiffEntry{0x927C, 7, 65000, Bytes(65000, 0x5A)}};
    Rebuild(MakeExifSegment(big), FakeThumb(600, 2), 5);

    // An empty thumbnail and one of 65535 bytes are both refused with code 3.
    Rebuild({}, Bytes{}, 3);
    Rebuild({}, FakeThumb(65535, 1), 3);

    WriteAll(path("t.png"), MakeJpeg(8, 8));
    CExifInfo x;
    FixedThumbnail maker(FakeThumb(10, 1));
    // The file holds JPEG data but is named .png, and it is still refused with code 1.
    EXPECT_EQ(x.RebuildThumbnail(Native(path("t.png")), maker, true, false), 1);
    FixedThumbnail unreadable(FakeThumb(10, 1), 2);
    WriteAll(path("u.jpg"), MakeJpeg(8, 8));
    // Code 2 comes both from an encoder that cannot load the picture and from a path that does not
    // exist.
    EXPECT_EQ(x.RebuildThumbnail(Native(path("u.jpg")), unreadable, true, false), 2);
    EXPECT_EQ(x.RebuildThumbnail(Native(path("none.jpg")), maker, true, false), 2);
}

TEST(ExifWriterThumbSize, FitsInto160By120)
{
    using kx::exif::ThumbnailSize;
    // The size keeps the aspect ratio within 160 × 120. For example, 2448 × 120 / 3264 = 90, and
    // 160 × 120 / 121 = 158.7, which rounds to 159; a picture already inside the box keeps its
    // size.
    EXPECT_EQ(ThumbnailSize(3264, 2448), std::make_pair(160, 120));
    EXPECT_EQ(ThumbnailSize(2448, 3264), std::make_pair(90, 120));
    EXPECT_EQ(ThumbnailSize(100, 80), std::make_pair(100, 80));
    EXPECT_EQ(ThumbnailSize(160, 121), std::make_pair(159, 120));
    // Widths of 319, 320, 1000 and 3264 give scales 1, 2, 4 and 8; 320 is the smallest of these
    // widths that gives 2.
    EXPECT_EQ(kx::exif::ThumbnailDecodeScale(3264, 2448), 8);
    EXPECT_EQ(kx::exif::ThumbnailDecodeScale(319, 200), 1);
    EXPECT_EQ(kx::exif::ThumbnailDecodeScale(320, 200), 2);
    EXPECT_EQ(kx::exif::ThumbnailDecodeScale(1000, 200), 4);
}
