/*
 * Finds a picture's shooting date text from the loaded Exif segment, optionally with camera make
 * and model and the place of an embedded JPEG thumbnail, and reads its orientation value. The
 * public entry points load a segment (or accept one already in Segment) and pass its size to
 * ShotDateFromLoaded. That function first consults the program's own record, then walks the IFD
 * chain through Reader and GetEntryValue, whose results arrive in ValuePresent, ValueNumber and
 * ValueText. SetByteOrderFromSegment changes ByteOrder for these walks, and OrderGuard puts the
 * previous value back on every return path. The date comes from the own record first, then
 * DateTimeOriginal, DateTimeDigitized and finally DateTime.
 */
#include "common/base/NumberFormat.h"
#include "exif/ExifInfo.h"
#include "exif/IfdChain.h"
#include "exif/TiffFormat.h"

#include <algorithm>
#include <climits>

namespace kx::exif {

namespace {

// Saves ByteOrder on construction and restores it in the destructor, so early returns inside a
// walk cannot leave the segment's order set.
struct OrderGuard {
    CExifInfo& x;
    std::uint16_t saved;
    explicit OrderGuard(CExifInfo& e) : x(e), saved(e.ByteOrder) {}
    ~OrderGuard() { x.ByteOrder = saved; }
};

} // namespace

// segmentSize 0 loads the file. A positive size means Segment is already filled, and it is capped
// at the buffer size (70000 becomes Segment.size()). A negative size is passed through unchanged,
// so the result stays empty.
void CExifInfo::GetShotDateTime(const std::string& fileName, bool wantThumbnail, std::string& result, int segmentSize,
                                bool wantMakeModel)
{
    int size = segmentSize;
    if (size == 0) {
        size = LoadExifSegment(fileName);
    } else if (size > 0) {
        size = int(std::min<std::size_t>(std::size_t(size), Segment.size()));
        LoadedSize = std::uint32_t(size);
    }
    ShotDateFromLoaded(size, wantThumbnail, wantMakeModel, result);
}

void CExifInfo::GetShotDateTimeFromMemory(std::span<const std::uint8_t> jpeg, bool wantThumbnail, std::string& result,
                                          bool wantMakeModel)
{
    ShotDateFromLoaded(LoadExifSegmentFromMemory(jpeg), wantThumbnail, wantMakeModel, result);
}

void CExifInfo::ShotDateFromLoaded(int size, bool wantThumbnail, bool wantMakeModel, std::string& result)
{
    result.clear();
    // -1 in all four marks "no thumbnail found" until a JPEGInterchangeFormat entry passes the
    // check below.
    ThumbPos = ThumbFilePos = ThumbRest = ThumbLength = -1;
    CameraMake.clear();
    CameraModel.clear();
    OwnRecordComment.clear();
    // Covers every negative load code and a segment of no more than its marker.
    if (size <= 2)
        return;

    ZomaRecord rec;
    ReadOwnRecord(rec, std::span<const std::uint8_t>(Segment.data(), LoadedSize), std::uint32_t(size));
    OwnRecordComment = rec.Comment;
    const std::string ownDate = DateText(rec.DateText);
    // The own-record date ends the work early only when neither thumbnail nor make/model is
    // wanted; otherwise the walk runs, but date tags are skipped.
    if (!ownDate.empty() && !wantThumbnail && !wantMakeModel) {
        result = ownDate;
        return;
    }

    OrderGuard guard(*this);
    SetByteOrderFromSegment();
    const base::ByteReader r = Reader();
    std::string original, digitized, modified;
    double compression = 1;
    const std::vector<std::uint64_t> chain = IfdChain(r);
    // Without a thumbnail request only IFD0 is walked; with one, every IFD in the chain is.
    const size_t walked = wantThumbnail ? chain.size() : std::min<size_t>(chain.size(), 1);
    for (size_t index = 0; index < walked; ++index) {
        const std::uint64_t ifd = chain[index];
        const std::uint32_t count = IfdEntryCount(r, ifd);
        for (std::uint32_t i = 0; i < count; ++i) {
            // Each entry is 12 bytes after the 2-byte count, so entry 3 of an IFD at 100 starts at
            // 100 + 2 + 36 = 138.
            const std::uint64_t entry = ifd + 2 + std::uint64_t(i) * 12;
            const std::uint16_t tag = *r.read16(entry);
            // compression is not reset between IFDs, so a Compression entry seen earlier still
            // applies to a later thumbnail pointer.
            if (tag == tag::kCompression) {
                GetEntryValue(entry, 2, 10, "0");
                if (ValuePresent)
                    compression = ValueNumber;
            } else if ((tag == tag::kMake || tag == tag::kModel) && wantMakeModel) {
                GetEntryValue(entry, 2, 10, "0");
                (tag == tag::kMake ? CameraMake : CameraModel) = Trim(ValueText);
            } else if (tag == tag::kDateTime && ownDate.empty()) {
                GetEntryValue(entry, 2, 10, "0");
                modified = ValueText;
            } else if (tag == tag::kExifIfdPointer && ownDate.empty()) {
                // Exif offsets count from the TIFF header, which sits 10 bytes into Segment after
                // the marker, the length and "Exif\0\0"; adding 10 turns the offset into a buffer
                // position.
                const std::uint64_t sub = std::uint64_t(r.read32(entry + 8).value_or(0)) + 10;
                const std::uint32_t subCount = IfdEntryCount(r, sub);
                for (std::uint32_t k = 0; k < subCount; ++k) {
                    const std::uint64_t e = sub + 2 + std::uint64_t(k) * 12;
                    const std::uint16_t t = *r.read16(e);
                    // A non-empty original date ends the sub-IFD scan, while a digitized date
                    // keeps the last one seen.
                    if (t == tag::kDateTimeOriginal) {
                        GetEntryValue(e, 2, 10, "0");
                        original = DateText(ValueText);
                        if (!original.empty())
                            break;
                    } else if (t == tag::kDateTimeDigitized) {
                        GetEntryValue(e, 2, 10, "0");
                        digitized = DateText(ValueText);
                    }
                }
                // This break leaves the current IFD's loop; later IFDs are still walked when a
                // thumbnail is wanted.
                break;  // entries after the pointer are not looked at
            } else if (tag == tag::kJpegInterchangeFormat) {
                const std::uint32_t offset = r.read32(entry + 8).value_or(0);
                // The thumbnail counts only when the compression seen so far matches
                // kCompressionJpegThumbnail and its start lies inside size. For an offset of 5000
                // and a size of 20000: ThumbPos is 5010, ThumbFilePos is SegmentFilePos + 5010
                // capped at INT32_MAX, and ThumbRest is 15000.
                if (compression == kCompressionJpegThumbnail && std::uint64_t(offset) + 10 < std::uint64_t(size)) {
                    ThumbPos = std::int32_t(offset + 10);
                    ThumbFilePos = std::int32_t(std::min<std::uint64_t>(std::uint64_t(SegmentFilePos) + offset + 10, INT32_MAX));
                    ThumbRest = std::int32_t(size) - std::int32_t(offset);
                    // The whole IFD is searched again for the length, because that entry can come
                    // before or after the pointer.
                    for (std::uint32_t k = 0; k < count; ++k) {
                        const std::uint64_t e = ifd + 2 + std::uint64_t(k) * 12;
                        if (*r.read16(e) == tag::kJpegInterchangeFormatLength) {
                            GetEntryValue(e, 2, 10, "0");
                            if (ValuePresent)
                                ThumbLength = std::int32_t(std::clamp(ValueNumber, 0.0, 2147483647.0));
                        }
                    }
                }
                // The walk of this IFD ends here whether or not the thumbnail passed the check.
                break;
            }
        }
    }

    // digitized is stored already filtered by DateText and passes through it once more here;
    // modified is filtered only here.
    if (!ownDate.empty())
        result = ownDate;
    else if (!original.empty())
        result = original;
    else if (!DateText(digitized).empty())
        result = DateText(digitized);
    else
        result = DateText(modified);
}

int CExifInfo::GetOrientation(const std::string& fileName)
{
    // Any load code, or a size of 0, gives -1.
    if (LoadExifSegment(fileName) <= 0)
        return -1;
    return OrientationFromLoaded();
}

// Reads the segment already in Segment, as loaded by an earlier call.
int CExifInfo::GetOrientation()
{
    return OrientationFromLoaded();
}

// Walks every IFD, and the first entry with tag 274 (0x0112, the orientation tag of the IFD rules)
// decides the result. An entry with no value gives -1; when ContainerTurnsPixels is set the answer
// is 1, otherwise the value is rounded and clamped to the int range. No such entry gives -1.
int CExifInfo::OrientationFromLoaded()
{
    if (LoadedSize <= 2)
        return -1;
    OrderGuard guard(*this);
    SetByteOrderFromSegment();
    const base::ByteReader r = Reader();
    for (std::uint64_t ifd : IfdChain(r)) {
        const std::uint32_t count = IfdEntryCount(r, ifd);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint64_t entry = ifd + 2 + std::uint64_t(i) * 12;
            if (*r.read16(entry) != 274)
                continue;
            GetEntryValue(entry, 2, 10, "0");
            if (!ValuePresent)
                return -1;
            if (ContainerTurnsPixels)
                return 1;
            return int(std::clamp<std::int64_t>(base::RoundToInt(ValueNumber), INT32_MIN, INT32_MAX));
        }
    }
    return -1;
}

} // namespace kx::exif
