/*
 * Plain per-file steps shared by the date tools. The segment is loaded, or replaced by an empty
 * template when the file has none. DateTimeOriginal is set in it and the file is rewritten, and
 * each step answers with a UTF-8 result text.
 */
#include "exiftools/plain/DateWrite.h"

#include "exif/ExifInfo.h"

#include <cstdio>
#include <span>

namespace kx::exiftools {

int LoadSegmentForDateChange(exif::CExifInfo& engine, const std::string& nativePath, const char*& failure)
{
    if (!exif::CExifInfo::IsJpegFileName(nativePath)) {
        failure = "不支持的文件类型";
        return 0;
    }
    const int size = engine.LoadExifSegment(nativePath);
    if (size == exif::load::kCannotOpen) {
        failure = "打开图形文件失败";
        return 0;
    }
    if (size == exif::load::kNotJpeg) {
        failure = "不支持的文件类型";
        return 0;
    }
    // Any other result of 0 or less means there is no EXIF segment; it is answered with the empty
    // template, and LoadedSize is set to match.
    if (size > 0)
        return size;
    const int made = engine.MakeEmptyExifSegment(engine.Segment);
    engine.LoadedSize = std::uint32_t(made);
    return made;
}

const char* WriteDateTimeOriginal(exif::CExifInfo& engine, const std::string& nativePath, int size,
                                  const std::string& date)
{
    const std::span<std::uint8_t> segment(engine.Segment.data(), size_t(size));
    // Any result other than kDateFieldWritten counts as a missing date field; no entry is added.
    if (engine.SetDateTimeOriginal(segment, date) != exif::kDateFieldWritten)
        return "无拍摄时间字段";
    if (engine.WriteExifSegment(nativePath, nativePath, std::uint32_t(size), segment) != 0)
        return "对图形文件操作失败";
    return kDateResultDone;
}

const char* SetDateInFile(exif::CExifInfo& engine, const std::string& nativePath, const DateSetOptions& options)
{
    const char* failure = nullptr;
    const int size = LoadSegmentForDateChange(engine, nativePath, failure);
    if (size <= 0)
        return failure;
    std::string date;
    if (options.zomaTime) {
        exif::ZomaRecord record;
        engine.ReadOwnRecord(record, engine.Segment, std::uint32_t(size));
        // The own record keeps its date with '/' at positions 4 and 7, so "2003/02/15 18:30:00"
        // becomes "2003:02:15 18:30:00"; any length other than 19 fails.
        if (record.DateText.size() != 19)
            return "无Zoma时间信息";
        date = record.DateText;
        date[4] = ':';
        date[7] = ':';
    } else {
        date = ExifDateString(options.year, options.month, options.day, options.hour, options.minute, options.second);
    }
    return WriteDateTimeOriginal(engine, nativePath, size, date);
}

std::string ExifDateString(int year, int month, int day, int hour, int minute, int second)
{
    char text[64];
    const int n = std::snprintf(text, sizeof text, "%04d:%02d:%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    // A negative snprintf result gives an empty string.
    return std::string(text, n > 0 ? size_t(n) : 0);
}

} // namespace kx::exiftools
