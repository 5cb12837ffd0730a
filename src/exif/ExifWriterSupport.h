#pragma once
// Pieces of the EXIF writer that the batch tools and the tests use beside the CExifInfo members.
#include "exif/OwnRecord.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kx::exif {

class ExifTextCodec;

// The 90-byte segment a file without EXIF starts from (little-endian TIFF, IFD0 with an
// ImageDescription "Zoma" and the Exif IFD pointer, a sub-IFD with an empty DateTimeOriginal).
inline constexpr std::size_t kEmptyExifSegmentSize = 90;
extern const std::array<std::uint8_t, kEmptyExifSegmentSize> kEmptyExifSegment;

// Largest segment the own record may grow it to.
inline constexpr std::uint32_t kMaxWrittenSegmentSize = 65534;
// Bytes of the own record's comment and copyright that a reader keeps (in the picture code
// page); a longer text is cut there, after the last whole character that fits.
inline constexpr std::size_t kOwnRecordTextBytes = 255;
// How many bytes of `utf8` (a whole number of characters) fit in kOwnRecordTextBytes once
// written in the picture code page.
std::size_t OwnRecordTextFit(ExifTextCodec& codec, std::string_view utf8);
// `utf8` in the picture code page, cut to kOwnRecordTextBytes on a character boundary.
std::string OwnRecordText(ExifTextCodec& codec, std::string_view utf8);

// Writes the record at `start` (the end of the TIFF data) and sets the APP1 length field.
// Returns the new segment size; -1 when it would exceed kMaxWrittenSegmentSize (nothing written).
// A record without any text is not written: the size is `start`.
int AppendRawOwnRecord(std::span<std::uint8_t> buffer, std::uint32_t start, const RawOwnRecord& record);

// True when the segment starts with FF E1 and "Exif" (any letter case) up to its zero byte.
bool IsExifApp1Payload(std::span<const std::uint8_t> payload);

// Test hook of the file rewrite: called at each step with its number; returning true makes
// that step fail as if the disk had refused it. Null in production.
using WriteFaultHook = bool (*)(int step);
void SetWriteFaultHookForTesting(WriteFaultHook hook);

} // namespace kx::exif
