#pragma once
// Numbers of the TIFF structure inside the EXIF segment that the code looks for by name: the
// field types of a directory entry, the tags read or written outside the item tables, and the
// compression value of a JPEG thumbnail.
#include <cstdint>

namespace kx::exif {

// The type field of a 12-byte directory entry.
enum TiffType : std::uint16_t {
    kTypeByte = 1,
    kTypeAscii = 2,
    kTypeShort = 3,
    kTypeLong = 4,
    kTypeRational = 5,
    kTypeSByte = 6,
    kTypeUndefined = 7,
    kTypeSShort = 8,
    kTypeSLong = 9,
    kTypeSRational = 10,
    kTypeFloat = 11,
    kTypeDouble = 12,
    kTypeIfd = 13,  // a directory offset (TIFF technical note 1)
};
inline constexpr std::uint16_t kLastKnownType = kTypeDouble;  // the types the value decoder reads

// The types a directory offset may be stored as.
constexpr bool IsOffsetType(std::uint16_t type)
{
    return type == kTypeShort || type == kTypeLong || type == kTypeSLong || type == kTypeIfd;
}

namespace tag {
inline constexpr std::uint16_t kCompression = 0x0103;
inline constexpr std::uint16_t kMake = 0x010F;
inline constexpr std::uint16_t kModel = 0x0110;
inline constexpr std::uint16_t kOrientation = 0x0112;
inline constexpr std::uint16_t kXResolution = 0x011A;
inline constexpr std::uint16_t kYResolution = 0x011B;
inline constexpr std::uint16_t kDateTime = 0x0132;
inline constexpr std::uint16_t kJpegInterchangeFormat = 0x0201;        // thumbnail offset
inline constexpr std::uint16_t kJpegInterchangeFormatLength = 0x0202;  // thumbnail length
inline constexpr std::uint16_t kExifIfdPointer = 0x8769;
inline constexpr std::uint16_t kGpsIfdPointer = 0x8825;
inline constexpr std::uint16_t kDateTimeOriginal = 0x9003;
inline constexpr std::uint16_t kDateTimeDigitized = 0x9004;
inline constexpr std::uint16_t kInteropIfdPointer = 0xA005;
} // namespace tag

// Compression of IFD1: its thumbnail is a JPEG ("old-style JPEG", as every camera writes it).
inline constexpr std::uint16_t kCompressionJpegThumbnail = 6;

} // namespace kx::exif
