// Replacing the embedded JPEG thumbnail (IFD1) by a new one made from the picture.
#include "exif/ExifInfo.h"
#include "exif/ThumbnailEncoder.h"
#include "exif/ExifWriterSupport.h"
#include "exif/TiffFormat.h"

#include <cstring>

namespace kx::exif {

// Rebuilds IFD1 inside the loaded segment and only then writes the file back. Every failure before
// the final write returns a result code, and the file itself is only written at the last step,
// though Segment and LoadedSize may already have changed.
ThumbnailRebuildResult CExifInfo::RebuildThumbnail(const std::string& fileName, IThumbnailEncoder& maker,
                                                   bool loadFromFile, bool resetOrientation)
{
    if (!IsJpegFileName(fileName))
        return kThumbnailUnsupportedFile;
    const int loaded = LoadExifSegment(fileName);
    if (loaded == load::kCannotOpen)
        return kThumbnailPictureNotLoaded;
    if (loaded == load::kNotJpeg)
        return kThumbnailUnsupportedFile;

    // The own record is kept byte for byte and put back after the new thumbnail.
    std::vector<std::uint8_t> record;
    // end is where the TIFF data stop: the loaded size minus the kept record, or the size of a
    // freshly built empty segment.
    std::uint32_t end;
    if (loaded > 0) {
        RawOwnRecord raw;
        const std::uint32_t recordSize = ReadRawOwnRecord(Segment, std::uint32_t(loaded), raw);
        end = std::uint32_t(loaded) - recordSize;
        record.assign(Segment.begin() + end, Segment.begin() + loaded);
    } else {
        end = std::uint32_t(MakeEmptyExifSegment(Segment));
    }
    LoadedSize = end;

    if (loadFromFile) {
        const int pictureResult = maker.LoadPicture(fileName);
        if (pictureResult != IThumbnailEncoder::kPictureLoaded)
            return pictureResult == IThumbnailEncoder::kPictureTypeUnknown ? kThumbnailUnsupportedFile
                                                                           : kThumbnailPictureNotLoaded;
    }
    std::vector<std::uint8_t> thumb;
    // The new JPEG must be non-empty and below 65535 bytes, the largest size a 16-bit APP1 length
    // field can describe.
    if (!maker.EncodeThumbnail(thumb) || thumb.empty() || thumb.size() >= 65535)
        return kThumbnailNotEncoded;
    const std::uint32_t t = std::uint32_t(thumb.size());
    const std::uint32_t r = std::uint32_t(record.size());

    ThumbnailLocation loc;
    FindThumbnail(std::span<const std::uint8_t>(Segment.data(), end), loc);
    if (loc.LinkPos == 0)
        return kThumbnailUnsupportedExif;  // no IFD0 to hang a thumbnail directory on
    // An existing IFD1 with one or two entries is refused; only a missing IFD1 or one with at
    // least three entries goes on.
    if (loc.Ifd1Count == 1 || loc.Ifd1Count == 2)
        return kThumbnailUnsupportedExif;

    std::uint32_t ifd1Pos = loc.Ifd1Pos;
    std::uint32_t thumbPos;
    std::uint32_t recordedLength = t;
    std::uint32_t newEnd;
    bool inPlace = false;
    // With no IFD1 yet, a 42-byte directory (2-byte count, three 12-byte entries, 4-byte next
    // offset) is appended at end and the picture follows it. For example, end 1000 puts IFD1 at
    // 1000, the picture at 1042 and newEnd at 1042 + t.
    if (loc.Ifd1Count == 0) {
        ifd1Pos = end;
        thumbPos = end + 42;
        newEnd = thumbPos + t;
    } else if (loc.ThumbPos == 0 || loc.ThumbPos > end) {
        thumbPos = end;
        newEnd = end + t;
    } else if (std::uint32_t(loc.ThumbPos) + loc.ThumbLength >= end) {
        thumbPos = loc.ThumbPos;
        newEnd = thumbPos + t;
    } else if (t <= loc.ThumbLength) {
        thumbPos = loc.ThumbPos;
        recordedLength = loc.ThumbLength;
        newEnd = end;
        inPlace = true;
    } else {
        thumbPos = end;
        newEnd = end + t;
    }
    // The picture plus the kept record must end below 65535; an in-place picture cannot grow the
    // segment, so it skips this check.
    if (!inPlace && std::uint64_t(thumbPos) + t + r >= 65535)
        return kThumbnailNoRoom;
    // The directory must lie inside the segment as it will be.
    if (std::uint64_t(ifd1Pos) + 42 > newEnd || ifd1Pos < 18)
        return kThumbnailUnsupportedExif;

    // The directory is written in the segment's own byte order, and ByteOrder is restored
    // afterwards so the object's setting is unchanged.
    std::uint16_t savedOrder = ByteOrder;
    SetByteOrderFromSegment();
    base::ByteWriter w(Segment.data(), Segment.size(), IsBigEndian());
    w.write16(ifd1Pos, 3);
    const std::uint64_t e = ifd1Pos + 2;
    w.write16(e, tag::kCompression);
    w.write16(e + 2, kTypeShort);
    w.write32(e + 4, 1);
    w.write16(e + 8, kCompressionJpegThumbnail);
    // Pads the SHORT value to fill its 4-byte value field.
    w.write16(e + 10, 0);
    w.write16(e + 12, tag::kJpegInterchangeFormat);
    w.write16(e + 14, kTypeLong);
    w.write32(e + 16, 1);
    // TIFF offsets count from the header at segment position 10. In the example above, the picture
    // at 1042 is recorded as 1032 and IFD1 at 1000 is linked as 990.
    w.write32(e + 20, thumbPos - 10);
    w.write16(e + 24, tag::kJpegInterchangeFormatLength);
    w.write16(e + 26, kTypeLong);
    w.write32(e + 28, 1);
    w.write32(e + 32, recordedLength);
    // The old next-IFD offset is carried over, so any directory that followed IFD1 stays in the
    // chain.
    w.write32(e + 36, loc.Ifd1Next);
    w.write32(loc.LinkPos, ifd1Pos - 10);
    ByteOrder = savedOrder;

    std::memcpy(Segment.data() + thumbPos, thumb.data(), t);
    if (r > 0)
        std::memcpy(Segment.data() + newEnd, record.data(), r);
    const std::uint32_t size = newEnd + r;
    // The APP1 length leaves out the two marker bytes: a size of 4042 stores 4040, written as the
    // bytes 0x0F and 0xC8.
    Segment[2] = std::uint8_t((size - 2) >> 8);
    Segment[3] = std::uint8_t(size - 2);
    LoadedSize = size;

    if (resetOrientation)
        SetOrientationAndResolution(std::span<std::uint8_t>(Segment.data(), size), 1, -1);
    return WriteExifSegment(fileName, fileName, size, Segment) == 0 ? kThumbnailRebuilt : kThumbnailNotWritten;
}

} // namespace kx::exif
