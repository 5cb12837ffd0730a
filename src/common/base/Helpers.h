#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Small text, path and calendar helpers shared by every layer (plain C++, no Qt).
// Text is UTF-8; paths are native path bytes with '/' as the separator. Positions are in
// bytes, which equals characters for the ASCII separators and marks these helpers look for.
namespace kx::base {

// Trims blanks; an empty result stays empty, otherwise a '/' is appended unless already there.
std::string WithTrailingBackslash(std::string_view text);

// The trimmed path without its extension: the part from the last '.' that follows the last
// separator is dropped ("a/b.c.jpg" -> "a/b.c", "a.b/c" -> "a.b/c").
std::string NameWithoutExt(std::string_view path);

// The extension of the trimmed path, dot included, as NameWithoutExt cuts it ("" when none).
std::string ExtOf(std::string_view path);

// True for ".JPG", ".JPEG" and ".JPE" in any letter case; the leading dot may be missing.
bool IsJpegExt(std::string_view extension);

// "" for 0, otherwise the number followed by "bit" ("24bit").
std::string BitsText(int bits);

// 1-based position of `ch` in `text` at or after the 1-based position `start`; 0 when none.
int PosFrom(std::string_view text, char ch, int start);

// Days of the month in the Gregorian calendar; 0 for a month outside 1..12.
int DaysInMonth(int year, int month);

// Day of the week of a Gregorian date: 1 Monday .. 7 Sunday; 0 for a month outside 1..12.
int DayOfWeek(int year, int month, int day);

constexpr std::uint16_t SwapBytes16(std::uint16_t value)
{
    return static_cast<std::uint16_t>((value >> 8) | (value << 8));
}

// Writes all n bytes to fd, going on after short writes and interruptions; false on any error.
bool WriteAll(int fd, const void* data, std::size_t n);

// The file's size in bytes; 0 when it does not exist or is no regular file.
std::uint64_t FileSizeOf(const std::string& path);

// Opens a regular file for reading without ever waiting: the open itself does not block (a FIFO
// without a writer would hold it forever), and anything but a regular file is refused before a
// byte is read. Returns a blocking, close-on-exec descriptor, or -1 with the reason in *error
// (and errno): ENOENT, EACCES, ... as open() gives them, EISDIR for a folder, ENODEV for a FIFO,
// socket or device.
int OpenRegularFileForRead(const std::string& path, int* error = nullptr);

// "" for an empty path; otherwise base + "_(" + i + ")" + extension for the first i in
// 1..65536 (at least three digits) that names no existing file; the 65536 name when all exist.
// Repeated calls for one path go on after the name found last while that name still exists, so
// naming one picture n times costs n tests, not n * n / 2.
inline constexpr int kMaxFreeNameCounter = 65536;
std::string UniqueFileName(std::string_view path);

// Trims ASCII blanks (space, tab, CR, LF) at both ends.
std::string_view TrimBlanks(std::string_view text);

} // namespace kx::base
