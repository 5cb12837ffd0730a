/*
 * Parses and formats UTC offsets, and patches the OffsetTimeOriginal value in a raw EXIF segment.
 * SetOffsetTimes finds the Exif IFD pointer in the IFD chain, then overwrites each matching value
 * in place, leaving the segment size unchanged.
 */
#include "exiftools/plain/TimeZoneShift.h"

#include "exif/IfdChain.h"

#include <cstdio>
#include <cstring>

namespace kx::exiftools {

namespace {

constexpr std::uint16_t kTagExifIfd = 0x8769;
constexpr std::uint16_t kTypeAscii = 2;
constexpr std::size_t kOffsetTextLength = 6;  // "+hh:mm"

bool digits(std::string_view s)
{
    if (s.empty())
        return false;
    for (char c : s) {
        if (c < '0' || c > '9')
            return false;
    }
    return true;
}

} // namespace

std::optional<int> ParseUtcOffset(std::string_view text)
{
    if (text.size() < 2 || (text[0] != '+' && text[0] != '-'))
        return std::nullopt;
    const int sign = text[0] == '-' ? -1 : 1;
    std::string_view rest = text.substr(1);
    // Without a colon, four characters are read as hhmm and any other length as hours alone, so
    // "+0800" and "+8" both give 480.
    std::string_view hours = rest, minutes;
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos) {
        hours = rest.substr(0, colon);
        minutes = rest.substr(colon + 1);
        if (minutes.size() != 2)
            return std::nullopt;
    } else if (rest.size() == 4) {
        hours = rest.substr(0, 2);
        minutes = rest.substr(2);
    }
    if (hours.size() > 2 || !digits(hours) || (!minutes.empty() && !digits(minutes)))
        return std::nullopt;
    const int h = std::stoi(std::string(hours));
    const int m = minutes.empty() ? 0 : std::stoi(std::string(minutes));
    // Minutes must be below 60 and the total at most 14:00, so "+14:30" fails.
    if (m >= 60 || h * 60 + m > kMaxUtcOffsetMinutes)
        return std::nullopt;
    return sign * (h * 60 + m);
}

std::string UtcOffsetText(int minutes)
{
    const int a = minutes < 0 ? -minutes : minutes;
    char text[16];
    // Hours are taken modulo 100 so the text always fits its two-digit field.
    std::snprintf(text, sizeof text, "%c%02d:%02d", minutes < 0 ? '-' : '+', a / 60 % 100, a % 60);
    return text;
}

int SetOffsetTimes(std::span<std::uint8_t> segment, std::uint32_t size, const std::string& offsetText)
{
    if (offsetText.size() != kOffsetTextLength || size > segment.size() || size < 14)
        return 0;
    // The byte-order mark at bytes 10 and 11 decides big-endian reading; TIFF offsets count from
    // byte 10 of the segment, hence each + 10 below.
    const bool big = segment[10] == 'M' && segment[11] == 'M';
    const base::ByteReader r(segment.data(), size, big);
    std::optional<std::uint64_t> exifIfd;
    for (std::uint64_t ifd : exif::IfdChain(r)) {
        const std::uint32_t count = exif::IfdEntryCount(r, ifd);
        // The first IFD of the chain that holds the Exif IFD pointer is used; later IFDs are not
        // searched.
        for (std::uint32_t i = 0; i < count && !exifIfd; ++i) {
            // Each 12-byte entry follows the IFD's two-byte entry count.
            const std::uint64_t e = ifd + 2 + std::uint64_t(i) * 12;
            if (r.read16(e) == kTagExifIfd)
                exifIfd = std::uint64_t(*r.read32(e + 8)) + 10;
        }
        if (exifIfd)
            break;
    }
    if (!exifIfd)
        return 0;
    int written = 0;
    const std::uint32_t count = exif::IfdEntryCount(r, *exifIfd);
    for (std::uint32_t i = 0; i < count; ++i) {
        const std::uint64_t e = *exifIfd + 2 + std::uint64_t(i) * 12;
        const std::uint16_t tag = *r.read16(e);
        // Only the zone of the date this tool moves; OffsetTime belongs to DateTime, which stays.
        if (tag != kTagOffsetTimeOriginal)
            continue;
        // Seven bytes: the text and its terminator, always stored outside the entry.
        if (r.read16(e + 2) != kTypeAscii || r.read32(e + 4) != kOffsetTextLength + 1)
            continue;
        const std::uint64_t at = std::uint64_t(*r.read32(e + 8)) + 10;
        // A value whose bytes reach outside segment[0, size) is skipped.
        if (!r.contains(at, kOffsetTextLength + 1))
            continue;
        std::memcpy(segment.data() + at, offsetText.c_str(), kOffsetTextLength + 1);
        ++written;
    }
    return written;
}

} // namespace kx::exiftools
