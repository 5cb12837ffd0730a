// Reading the program's own record (OwnRecord.h): the raw parser and the engine's decoded view.
#include "common/base/ByteReader.h"
#include "exif/ExifInfo.h"
#include "exif/OwnRecord.h"

#include <algorithm>

namespace kx::exif {

namespace {

// Segment positions: the APP1 marker and length, then "Exif\0\0"; the TIFF data start at 10 and
// its header with the first directory offset ends at 18.
constexpr std::uint64_t kTiffStart = 10;
constexpr std::uint64_t kTiffHeaderEnd = 18;
// Trailer at the segment's end, back to front: signature, version, size field.
constexpr std::uint64_t kVersionFromEnd = kOwnRecordSignature.size() + 1;
constexpr std::uint64_t kSizeFieldFromEnd = kVersionFromEnd + 2;
// The engine shows at most this many bytes of the comment and the copyright.
constexpr std::uint32_t kShownTextBytes = 255;

// Moves backwards through the record and never below its first byte.
class BackwardCursor {
public:
    BackwardCursor(const base::ByteReader& r, std::uint64_t start, std::uint64_t pos) : r_(r), start_(start), pos_(pos) {}

    bool Step(std::uint64_t n)
    {
        if (pos_ < start_ + n)
            return false;
        pos_ -= n;
        return true;
    }
    bool Text(std::uint32_t length, std::string& out)
    {
        if (!Step(length))
            return false;
        const auto bytes = r_.bytes(pos_, length);
        out.assign(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        return true;
    }
    // A two-byte length and its text; an absent text stays nullopt.
    bool OptionalText(std::optional<std::string>& out)
    {
        if (!Step(2))
            return false;
        const std::uint16_t length = r_.readLE16(pos_).value_or(0);
        if (length == kOwnRecordTextAbsent)
            return true;
        out.emplace();
        return Text(length, *out);
    }
    bool DateText(std::string& out)
    {
        return Step(1) && Text(r_.read8(pos_).value_or(0), out);
    }

private:
    const base::ByteReader& r_;
    std::uint64_t start_;
    std::uint64_t pos_;
};

} // namespace

std::uint32_t ReadRawOwnRecord(std::span<const std::uint8_t> segment, std::uint32_t segmentSize, RawOwnRecord& out)
{
    out = RawOwnRecord{};
    const std::uint64_t size = std::min<std::uint64_t>(segmentSize, segment.size());
    if (size < kTiffHeaderEnd + kOwnRecordFrameSize)
        return 0;
    const base::ByteReader r(segment.data(), std::size_t(size));
    const auto signature = r.bytes(size - kOwnRecordSignature.size(), kOwnRecordSignature.size());
    if (!signature || !std::equal(kOwnRecordSignature.begin(), kOwnRecordSignature.end(), signature->begin())
        || r.read8(size - kVersionFromEnd) != kOwnRecordVersion)
        return 0;
    const std::uint32_t recordSize = r.readLE16(size - kSizeFieldFromEnd).value_or(0) + std::uint32_t(kVersionFromEnd);  // the field leaves out version and signature
    if (recordSize > size - kTiffStart)
        return 0;  // larger than the segment after its header: not a record of ours

    BackwardCursor cursor(r, size - recordSize, size - kSizeFieldFromEnd);
    RawOwnRecord rec;
    if (!cursor.OptionalText(rec.Comment) || !cursor.DateText(rec.Date) || !cursor.OptionalText(rec.Copyright))
        return 0;
    out = std::move(rec);
    return recordSize;
}

int CExifInfo::ReadOwnRecord(ZomaRecord& record, std::span<const std::uint8_t> segment, std::uint32_t segmentSize)
{
    record = ZomaRecord{};
    RawOwnRecord raw;
    const std::uint32_t size = ReadRawOwnRecord(segment, segmentSize, raw);
    if (size == 0)
        return 0;
    auto shown = [this](const std::string& bytes) {
        return TextCodec.toUtf8(std::string_view(bytes).substr(0, kShownTextBytes));
    };
    if (raw.Comment) {
        record.CommentLength = std::int32_t(raw.Comment->size());
        record.Comment = shown(*raw.Comment);
    }
    if (raw.Copyright) {
        record.CopyrightLength = std::int32_t(raw.Copyright->size());
        record.Copyright = shown(*raw.Copyright);
    }
    record.DateText = TextCodec.toUtf8(raw.Date);
    if (record.DateText.size() >= 10) {
        record.DateText[4] = '/';
        record.DateText[7] = '/';
    }
    return int(size);
}

} // namespace kx::exif
