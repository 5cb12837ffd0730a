#pragma once
// The per-file steps of the date tools on the EXIF engine alone (no Qt): loading the segment or the
// empty template, writing DateTimeOriginal and the rewrite, with the tools' result texts (UTF-8).
#include <cstdint>
#include <string>

namespace kx::exif {
class CExifInfo;
}

namespace kx::exiftools {

inline constexpr const char* kDateResultDone = "v";

struct DateSetOptions {
    bool zomaTime = false;  // use the own record's date instead of the given one
    int year = 2003, month = 2, day = 15, hour = 18, minute = 30, second = 0;
};

// Loads the file's segment (or the empty template) into the engine. Returns the segment size, or
// 0 with `failure` set to the result text.
int LoadSegmentForDateChange(exif::CExifInfo& engine, const std::string& nativePath, const char*& failure);
// SetDateTimeOriginal on the loaded segment and the rewrite; returns "v" or the failure text.
const char* WriteDateTimeOriginal(exif::CExifInfo& engine, const std::string& nativePath, int size,
                                  const std::string& date);
// The whole date set of one file.
const char* SetDateInFile(exif::CExifInfo& engine, const std::string& nativePath, const DateSetOptions& options);

// "YYYY:MM:DD HH:MM:SS" with at least four digits of year and two of the rest.
std::string ExifDateString(int year, int month, int day, int hour, int minute, int second);

} // namespace kx::exiftools
