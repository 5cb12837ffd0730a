#pragma once
// Moving shooting dates from one UTC offset to another, and the EXIF offset tags that go with
// them (OffsetTime 0x9010, OffsetTimeOriginal 0x9011). The tags are changed in place only: a
// picture without them gets none, and a value of another length is left as it is.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace kx::exiftools {

inline constexpr int kMaxUtcOffsetMinutes = 14 * 60;
inline constexpr std::uint16_t kTagOffsetTime = 0x9010;
inline constexpr std::uint16_t kTagOffsetTimeOriginal = 0x9011;

// "+08:00", "-05:30", "+0800" or "+8" as minutes east of UTC; nothing for anything else or
// beyond ±14:00.
std::optional<int> ParseUtcOffset(std::string_view text);
// Minutes east of UTC as EXIF writes them: "+08:00", "-05:30".
std::string UtcOffsetText(int minutes);

// Sets the OffsetTimeOriginal entry (the zone of DateTimeOriginal, the date the shift moves) of the
// Exif IFD in segment[0, size) to `offsetText` when its value is ASCII of the same length ("+hh:mm"
// and its terminator). OffsetTime belongs to DateTime, which the shift leaves alone, so it stays.
// Returns how many entries were written.
int SetOffsetTimes(std::span<std::uint8_t> segment, std::uint32_t size, const std::string& offsetText);

} // namespace kx::exiftools
