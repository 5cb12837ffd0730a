#pragma once
// The program's own record at the end of an EXIF APP1 segment: the shooting date, comment and
// copyright the EXIF tools set, kept behind the TIFF data where other programs do not look.
// Stored front to back (every text in the picture's code page, lengths little-endian):
//
//   copyright | copyright length (2, FFFF = absent) | date | date length (1)
//   | comment | comment length (2, FFFF = absent) | texts + 7 (2) | version (1) | signature (8)
//
// so it is read backwards from the segment's end. ReadRawOwnRecord is the one parser of it.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace kx::exif {

// The eight bytes that end the record.
inline constexpr std::array<std::uint8_t, 8> kOwnRecordSignature = {0xB3, 0xD5, 0xC2, 0x5D, 0x4D, 0x2B, 0x3E, 0xA3};
inline constexpr std::uint8_t kOwnRecordVersion = 1;
// The length a text that is absent (not merely empty) stores.
inline constexpr std::uint16_t kOwnRecordTextAbsent = 0xFFFF;
// Bytes of a record around its texts: three lengths (2 + 1 + 2), the size field, version and
// signature. The size field counts the texts and its own first seven of these.
inline constexpr std::uint32_t kOwnRecordFrameSize = 16;
inline constexpr std::uint32_t kOwnRecordSizeFieldBias = 7;

// The own record's texts exactly as stored (picture code page bytes, never cut), so that a
// rewrite keeps what the user did not ask to change.
struct RawOwnRecord {
    std::string Date;
    std::optional<std::string> Comment;    // nullopt = absent (length FFFF)
    std::optional<std::string> Copyright;
};

// Size of the own record at the end of segment[0, segmentSize) (0 = none) and its raw texts.
// A record whose size field or any length reaches outside it, or into the segment's "Exif"
// header, is no record of ours: 0, and `out` is empty.
std::uint32_t ReadRawOwnRecord(std::span<const std::uint8_t> segment, std::uint32_t segmentSize, RawOwnRecord& out);

} // namespace kx::exif
