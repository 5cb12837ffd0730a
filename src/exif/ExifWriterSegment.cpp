// The in-place edits of the EXIF segment: template, thumbnail directory lookup, orientation and
// resolution, DateTimeOriginal, and the own record at the end.
#include "exif/ExifInfo.h"
#include "exif/ExifWriterSupport.h"
#include "exif/IfdChain.h"
#include "exif/TiffFormat.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace kx::exif {

const std::array<std::uint8_t, kEmptyExifSegmentSize> kEmptyExifSegment = {
    0xFF, 0xE1, 0x00, 0x58,                                      // APP1, length 88
    0x45, 0x78, 0x69, 0x66, 0x00, 0x00,                          // "Exif\0\0"
    0x49, 0x49, 0x2A, 0x00, 0x08, 0x00, 0x00, 0x00,              // "II", 42, IFD0 at 8
    0x02, 0x00,                                                  // IFD0: 2 entries
    0x0E, 0x01, 0x02, 0x00, 0x04, 0x00, 0x00, 0x00, 0x5A, 0x6F, 0x6D, 0x61, // ImageDescription "Zoma"
    0x69, 0x87, 0x04, 0x00, 0x01, 0x00, 0x00, 0x00, 0x26, 0x00, 0x00, 0x00, // Exif IFD at 38
    0x00, 0x00, 0x00, 0x00,                                      // no next IFD
    0x01, 0x00,                                                  // sub-IFD: 1 entry
    0x03, 0x90, 0x02, 0x00, 0x14, 0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00, // DateTimeOriginal at 56
    0x00, 0x00, 0x00, 0x00,                                      // no next IFD
    '0', '0', '0', '0', ':', '0', '0', ':', '0', '0', ' ', '0', '0', ':', '0', '0', ':', '0', '0', 0x00,
    0x00, 0x00, 0x00, 0x00,                                      // padding
};

namespace {

// Every walk takes its byte order from the segment and gives the engine's order back after.
struct OrderScope {
    CExifInfo& x;
    std::uint16_t saved;
    OrderScope(CExifInfo& e, std::span<const std::uint8_t> seg) : x(e), saved(e.ByteOrder)
    {
        // Bytes 10 and 11 follow the marker, the length and the six-byte Exif header. Only "MM"
        // selects big-endian; any other pair, or a segment shorter than 12 bytes, is walked as
        // little-endian.
        x.ByteOrder = (seg.size() >= 12 && seg[10] == 0x4D && seg[11] == 0x4D) ? 0x4D4D : 0x4949;
    }
    // Runs on every return path, including the early returns of the walks below, so the engine's
    // own ByteOrder is never left switched.
    ~OrderScope() { x.ByteOrder = saved; }
    bool big() const { return x.ByteOrder == 0x4D4D; }
};

// Always little-endian, whatever order the segment uses, and keeps only the low 16 bits: v =
// 0x10005 is stored as 05 00.
void putLE16(std::uint8_t* p, std::uint32_t v)
{
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

} // namespace

// Returns 0 and writes nothing when the buffer is too small. Otherwise it returns the template's
// size, which callers then pass on as the segment size.
int CExifInfo::MakeEmptyExifSegment(std::span<std::uint8_t> buffer)
{
    if (buffer.size() < kEmptyExifSegment.size())
        return 0;
    std::memcpy(buffer.data(), kEmptyExifSegment.data(), kEmptyExifSegment.size());
    return int(kEmptyExifSegment.size());
}

// Every early return leaves the location reset. TIFF offsets become segment positions by adding
// 10: an IFD0 offset of 8 is position 18. The reader is capped at 0xFFFF bytes, so each position
// that passed a read fits the 16-bit fields.
void CExifInfo::FindThumbnail(std::span<const std::uint8_t> buffer, ThumbnailLocation& location)
{
    location = ThumbnailLocation{};
    OrderScope order(*this, buffer);
    const base::ByteReader r(buffer.data(), std::min<std::size_t>(buffer.size(), 0xFFFF), order.big());
    const auto ifd0 = r.read32(14);
    if (!ifd0)
        return;
    const std::uint64_t ifd0Pos = std::uint64_t(*ifd0) + 10;
    const auto count0 = r.read16(ifd0Pos);
    if (!count0)
        return;
    // Position of IFD0's next-IFD link: IFD0 at 18 with 2 entries gives 18 + 2 + 24 = 44.
    const std::uint64_t link = ifd0Pos + 2 + std::uint64_t(*count0) * 12;
    const auto next = r.read32(link);
    if (!next)
        return;
    // Set even when there is no IFD1, so a caller still learns where the link lies.
    location.LinkPos = std::uint16_t(link);
    if (*next == 0)
        return;
    const std::uint64_t ifd1 = std::uint64_t(*next) + 10;
    const auto count1 = r.read16(ifd1);
    if (!count1 || ifd1 == ifd0Pos)
        return;  // a link that leads nowhere (or back) counts as no IFD1
    location.Ifd1Pos = std::uint16_t(ifd1);
    location.Ifd1Count = *count1;
    // Stays 0 when the link after IFD1's entries cannot be read.
    location.Ifd1Next = r.read32(ifd1 + 2 + std::uint64_t(*count1) * 12).value_or(0);
    std::optional<std::uint32_t> offset;
    std::uint32_t length = 0;
    const std::uint32_t entries = IfdEntryCount(r, ifd1);
    for (std::uint32_t i = 0; i < entries; ++i) {
        const std::uint64_t e = ifd1 + 2 + std::uint64_t(i) * 12;
        const std::uint16_t tag = *r.read16(e);
        if (tag != tag::kJpegInterchangeFormat && tag != tag::kJpegInterchangeFormatLength)
            continue;
        const std::uint16_t type = *r.read16(e + 2);
        // SHORT and SSHORT values are taken from the first two bytes of the value field, all other
        // types as 32 bits. If a tag appears twice, the later entry wins.
        const std::uint32_t value = (type == kTypeShort || type == kTypeSShort) ? *r.read16(e + 8) : *r.read32(e + 8);
        if (tag == tag::kJpegInterchangeFormat)
            offset = value;
        else
            length = value;
    }
    // A longer thumbnail is reported as 0xFFFF.
    location.ThumbLength = std::uint16_t(std::min<std::uint32_t>(length, 0xFFFF));
    // An offset of 0xFFF0 gives position 0xFFFA and is kept. An offset of 0xFFF6 would give
    // 0x10000, so ThumbPos stays unset, and it also stays unset when offset and length are both 0.
    if (offset && !(length == 0 && *offset == 0) && std::uint64_t(*offset) + 10 <= 0xFFFF)
        location.ThumbPos = std::uint16_t(*offset + 10);
}

// A value of -1 leaves that field alone. The result is true only when an orientation was asked for
// and no IFD in the chain holds an Orientation entry. With no resolution wanted, the walk stops at
// the first Orientation entry; otherwise every Orientation and resolution entry in the chain is
// rewritten.
bool CExifInfo::SetOrientationAndResolution(std::span<std::uint8_t> exifData, int orientation, int resolution)
{
    const bool wantOrientation = orientation != -1;
    const bool wantResolution = resolution != -1;
    bool orientationDone = false;
    OrderScope order(*this, exifData);
    const base::ByteReader r(exifData.data(), exifData.size(), order.big());
    base::ByteWriter w(exifData.data(), exifData.size(), order.big());

    for (std::uint64_t ifd : IfdChain(r)) {
        const std::uint32_t count = IfdEntryCount(r, ifd);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t e = ifd + 2 + std::uint64_t(i) * 12;
            const std::uint16_t tag = *r.read16(e);
            const std::uint16_t type = *r.read16(e + 2);
            if (tag == tag::kOrientation && wantOrientation) {
                // A count of 1 keeps the value inline in the entry's four-byte value field.
                w.write32(e + 4, 1);
                if (type == kTypeLong || type == kTypeSLong) {
                    w.write32(e + 8, std::uint32_t(orientation));
                } else {
                    // An entry of any other type, for example BYTE, is retyped as SHORT, with the
                    // value in the first two bytes and the other two zeroed.
                    if (type != kTypeShort && type != kTypeSShort)
                        w.write16(e + 2, kTypeShort);
                    w.write16(e + 8, std::uint16_t(orientation));
                    w.write16(e + 10, 0);
                }
                orientationDone = true;
                if (!wantResolution)
                    return false;
            } else if ((tag == tag::kXResolution || tag == tag::kYResolution) && wantResolution) {
                // SHORT and LONG values are written inline. RATIONAL values become resolution/1 at
                // their offset. Entries of any other type are left unchanged.
                if (type == kTypeShort || type == kTypeSShort) {
                    w.write32(e + 4, 1);
                    w.write16(e + 8, std::uint16_t(resolution));
                    w.write16(e + 10, 0);
                } else if (type == kTypeLong || type == kTypeSLong) {
                    w.write32(e + 4, 1);
                    w.write32(e + 8, std::uint32_t(resolution));
                } else if (type == kTypeRational || type == kTypeSRational) {
                    // The value lives at its offset; an offset outside the data leaves the entry alone.
                    const std::uint64_t at = std::uint64_t(*r.read32(e + 8)) + 10;
                    if (w.contains(at, 8)) {
                        w.write32(e + 4, 1);
                        w.write32(at, std::uint32_t(resolution));
                        w.write32(at + 4, 1);
                    }
                }
            }
        }
    }
    return wantOrientation && !orientationDone;
}

// Returns -1 for an orientation outside 1..8, for a segment that is not EXIF, or when the rebuilt
// segment would not fit. It returns segmentSize unchanged when an existing entry took the value.
// Otherwise IFD0 is copied with one more entry, the header is pointed at the copy, and the result
// is the new size.
int CExifInfo::AddOrientationEntry(std::span<std::uint8_t> buffer, std::uint32_t segmentSize, int orientation)
{
    if (orientation < 1 || orientation > 8 || segmentSize > buffer.size() || !IsExifApp1Payload(buffer.first(segmentSize)))
        return -1;
    const std::span<std::uint8_t> segment = buffer.first(segmentSize);
    if (!SetOrientationAndResolution(segment, orientation, -1))
        return int(segmentSize);

    OrderScope order(*this, segment);
    const base::ByteReader r(segment.data(), segment.size(), order.big());
    const auto ifd0Offset = r.read32(14);
    if (!ifd0Offset)
        return -1;
    const std::uint64_t ifd0 = std::uint64_t(*ifd0Offset) + 10;
    const auto count = r.read16(ifd0);
    // A count of 0xFFFF cannot grow by one in the 16-bit count field.
    if (!count || *count == 0xFFFF)
        return -1;
    const std::uint64_t linkPos = ifd0 + 2 + std::uint64_t(*count) * 12;
    const auto next = r.read32(linkPos);
    if (!next)
        return -1;  // only a directory that lies whole inside the segment is copied
    const auto entries = r.bytes(ifd0 + 2, std::uint64_t(*count) * 12);

    RawOwnRecord record;
    const std::uint32_t recordSize = ReadRawOwnRecord(segment, segmentSize, record);
    const std::uint64_t texts = record.Date.size() + (record.Comment ? record.Comment->size() : 0)
                                + (record.Copyright ? record.Copyright->size() : 0);
    // Matches the size AppendRawOwnRecord produces for the same texts, which is what lets the copy
    // overwrite an old record byte for byte.
    const std::uint64_t newRecordSize = texts == 0 ? 0 : texts + 16;
    // The copy goes where the own record was only when the record's size field covers exactly
    // its texts and the record lies behind the TIFF header and IFD0; otherwise the record's
    // bytes might be TIFF data, which then stays as it is.
    const std::uint64_t recordStart = segmentSize - recordSize;
    // Example: a 200-byte segment whose 40-byte record passes the test gives recordStart 160, so
    // the new IFD0 starts there instead of at 200.
    const bool reuseRecord = recordSize != 0 && recordSize == newRecordSize && recordStart >= std::max<std::uint64_t>(18, linkPos + 4);
    const std::uint64_t tiffEnd = reuseRecord ? recordStart : segmentSize;
    // TIFF directories start on a word boundary (positions and offsets differ by 10, an even number).
    const std::uint64_t newIfd = tiffEnd + (tiffEnd & 1);
    // Two count bytes, the old entries plus the new one, and the four-byte link: 5 old entries at
    // 162 give 162 + 2 + 72 + 4 = 240.
    const std::uint64_t newEnd = newIfd + 2 + (std::uint64_t(*count) + 1) * 12 + 4;
    if (newEnd + newRecordSize > std::min<std::uint64_t>(buffer.size(), kMaxWrittenSegmentSize))
        return -1;

    // The old directory may lie where the copy goes (or inside the record): take its bytes first.
    const std::vector<std::uint8_t> old(entries->begin(), entries->end());
    // The writer spans the whole buffer, not just the segment, because the copy and the record
    // reach past segmentSize.
    base::ByteWriter w(buffer.data(), buffer.size(), order.big());
    if (newIfd != tiffEnd)
        w.write8(tiffEnd, 0);
    w.write16(newIfd, std::uint16_t(*count + 1));
    std::uint64_t at = newIfd + 2;
    bool placed = false;
    const base::ByteReader oldReader(old.data(), old.size(), order.big());
    // Entries keep ascending tag order: Orientation goes before the first larger tag, or after all
    // of them. The extra last pass only places it.
    for (std::uint32_t i = 0; i <= *count; ++i) {
        const bool last = i == *count;
        const std::uint16_t tag = last ? 0 : *oldReader.read16(std::uint64_t(i) * 12);
        if (!placed && (last || tag > tag::kOrientation)) {
            w.write16(at, tag::kOrientation);
            w.write16(at + 2, kTypeShort);
            w.write32(at + 4, 1);
            w.write16(at + 8, std::uint16_t(orientation));
            w.write16(at + 10, 0);
            at += 12;
            placed = true;
        }
        if (last)
            break;
        std::memcpy(buffer.data() + at, old.data() + std::size_t(i) * 12, 12);
        at += 12;
    }
    // The old link is kept, so IFD1 and its thumbnail stay reachable. The old IFD0 bytes remain in
    // place, no longer referenced.
    w.write32(at, *next);
    // Positions go back to TIFF offsets by subtracting 10.
    w.write32(14, std::uint32_t(newIfd - 10));
    // The record is rebuilt at the new end, and this also rewrites the segment's length field.
    return AppendRawOwnRecord(buffer, std::uint32_t(newEnd), record);
}

// Accepts 19 characters, adding the terminator, or 20 ending in NUL. Only the first Exif IFD
// pointer in the chain is followed. A missing, non-ASCII or out-of-segment entry gives
// kNoDateField; a count other than 19 or 20 gives kDateFieldMismatch.
DateFieldResult CExifInfo::SetDateTimeOriginal(std::span<std::uint8_t> buffer, const std::string& dateText)
{
    std::string text = dateText;
    if (text.size() == 19)
        text.push_back('\0');
    if (text.size() != 20 || text[19] != '\0')
        return kDateFieldMismatch;

    OrderScope order(*this, buffer);
    const base::ByteReader r(buffer.data(), buffer.size(), order.big());
    std::optional<std::uint64_t> subIfd;
    for (std::uint64_t ifd : IfdChain(r)) {
        const std::uint32_t count = IfdEntryCount(r, ifd);
        for (std::uint32_t i = 0; i < count && !subIfd; ++i) {
            const std::uint64_t e = ifd + 2 + std::uint64_t(i) * 12;
            if (*r.read16(e) == tag::kExifIfdPointer)
                subIfd = std::uint64_t(*r.read32(e + 8)) + 10;
        }
        if (subIfd)
            break;
    }
    if (!subIfd)
        return kNoDateField;
    const std::uint32_t count = IfdEntryCount(r, *subIfd);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t e = *subIfd + 2 + std::uint64_t(i) * 12;
        if (*r.read16(e) != tag::kDateTimeOriginal)
            continue;
        if (*r.read16(e + 2) != kTypeAscii)
            return kNoDateField;
        const std::uint32_t n = *r.read32(e + 4);
        if (n != 19 && n != 20)
            return kDateFieldMismatch;
        const std::uint64_t at = std::uint64_t(*r.read32(e + 8)) + 10;
        if (!r.contains(at, n))
            return kNoDateField;  // the value lies outside the segment: nothing there to change
        // Copies exactly the entry's count, so a 19-byte field receives the text without its
        // terminator.
        std::memcpy(buffer.data() + at, text.data(), n);
        return kDateFieldWritten;
    }
    return kNoDateField;
}

int CExifInfo::AppendOwnRecord(std::span<std::uint8_t> buffer, std::uint32_t start, const ZomaRecord& record)
{
    RawOwnRecord raw;
    raw.Date = TextCodec.toSystem(record.DateText);
    const auto present = [](std::int32_t length) { return length >= 0 && length != 0xFFFF; };
    if (present(record.CommentLength))
        raw.Comment = TextCodec.toSystem(record.Comment);
    if (present(record.CopyrightLength))
        raw.Copyright = TextCodec.toSystem(record.Copyright);
    return AppendRawOwnRecord(buffer, start, raw);
}

// Returns how many UTF-8 bytes to keep so that the converted text fits kOwnRecordTextBytes. The
// whole string is kept when it already fits. Otherwise characters are added one at a time until
// the next one would pass the limit, so no character is ever split.
std::size_t OwnRecordTextFit(ExifTextCodec& codec, std::string_view utf8)
{
    if (codec.toSystem(utf8).size() <= kOwnRecordTextBytes)
        return utf8.size();
    // The picture code page has no shift states, so the characters can be sized one by one.
    const auto* begin = reinterpret_cast<const unsigned char*>(utf8.data());
    const auto* end = begin + utf8.size();
    std::size_t taken = 0, stored = 0;
    while (taken < utf8.size()) {
        // An invalid lead byte counts as one byte, so the loop always advances.
        const std::size_t length = std::max<std::size_t>(1, ExifTextCodec::utf8SequenceLength(begin + taken, end));
        const std::size_t bytes = codec.toSystem(utf8.substr(taken, length)).size();
        if (stored + bytes > kOwnRecordTextBytes)
            break;
        stored += bytes;
        taken += length;
    }
    return taken;
}

std::string OwnRecordText(ExifTextCodec& codec, std::string_view utf8)
{
    return codec.toSystem(utf8.substr(0, OwnRecordTextFit(codec, utf8)));
}

int AppendRawOwnRecord(std::span<std::uint8_t> buffer, std::uint32_t start, const RawOwnRecord& record)
{
    // Cut to 255 bytes so its length fits the single length byte.
    const std::string date = record.Date.substr(0, 255);
    const std::uint64_t l1 = record.Comment ? record.Comment->size() : 0;
    const std::uint64_t l2 = date.size();
    const std::uint64_t l3 = record.Copyright ? record.Copyright->size() : 0;
    const std::uint64_t texts = l1 + l2 + l3;
    const std::uint64_t size = texts == 0 ? start : start + texts + 16;
    // A start below 4 would put the record over the marker and the length field.
    if (size > kMaxWrittenSegmentSize || size > buffer.size() || start < 4)
        return -1;
    if (texts != 0) {
        std::uint8_t* p = buffer.data() + start;
        auto put = [&](const std::string& s) {
            std::memcpy(p, s.data(), s.size());
            p += s.size();
        };
        if (record.Copyright)
            put(*record.Copyright);
        putLE16(p, record.Copyright ? std::uint32_t(l3) : 0xFFFF);
        p += 2;
        put(date);
        *p++ = std::uint8_t(l2);
        if (record.Comment)
            put(*record.Comment);
        putLE16(p, record.Comment ? std::uint32_t(l1) : 0xFFFF);
        p += 2;
        putLE16(p, std::uint32_t(texts + 7));
        p += 2;
        *p++ = 1;
        std::memcpy(p, kOwnRecordSignature.data(), kOwnRecordSignature.size());
    }
    // The length field always follows the new end, also when the record went away.
    buffer[2] = std::uint8_t((size - 2) >> 8);
    buffer[3] = std::uint8_t(size - 2);
    return int(size);
}

// The marker and the four letters are checked, so "exif" followed by a zero passes. Bytes 2 and 3,
// the length field, are not checked.
bool IsExifApp1Payload(std::span<const std::uint8_t> segment)
{
    // Same test as the reader's scan: "Exif" in any letter case, then its terminating zero.
    if (segment.size() < 9 || segment[0] != 0xFF || segment[1] != 0xE1)
        return false;
    static constexpr char kExif[] = "EXIF";
    for (int i = 0; i < 4; ++i) {
        std::uint8_t c = segment[4 + std::size_t(i)];
        if (c >= 'a' && c <= 'z')
            c = std::uint8_t(c - 'a' + 'A');
        if (c != std::uint8_t(kExif[i]))
            return false;
    }
    return segment[8] == 0;
}

} // namespace kx::exif
