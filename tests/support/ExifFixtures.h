#pragma once
// Small EXIF segments and JPEG files built byte by byte, so each test shows the layout it needs.
#include "support/TiffBuilder.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kx::test {

// Entries are TiffBuilder's TiffEntry: the value bytes in the file's byte order, stored inline
// when 4 bytes or fewer.

class TiffValues {
public:
    explicit TiffValues(bool bigEndian) : big_(bigEndian) {}
    Bytes u16(std::uint16_t v) const;
    Bytes u32(std::uint32_t v) const;
    Bytes rational(std::uint32_t num, std::uint32_t den) const;
    TiffEntry shortEntry(std::uint16_t tag, std::uint16_t v) const { return {tag, 3, 1, u16(v)}; }
    TiffEntry longEntry(std::uint16_t tag, std::uint32_t v) const { return {tag, 4, 1, u32(v)}; }
    TiffEntry byteEntry(std::uint16_t tag, std::uint8_t v) const { return {tag, 1, 1, Bytes{v}}; }
    TiffEntry rationalEntry(std::uint16_t tag, std::uint32_t n, std::uint32_t d) const { return {tag, 5, 1, rational(n, d)}; }
    // ASCII with the terminating zero counted unless `count` says otherwise.
    TiffEntry asciiEntry(std::uint16_t tag, const std::string& text, std::optional<std::uint32_t> count = {}) const;
    bool big() const { return big_; }

private:
    bool big_;
};

struct ExifLayout {
    bool bigEndian = false;
    std::vector<TiffEntry> ifd0;
    std::optional<std::vector<TiffEntry>> exifIfd;  // adds the 0x8769 pointer to IFD0
    std::optional<std::vector<TiffEntry>> ifd1;     // thumbnail directory
    Bytes thumbnail;                                // adds 0x0201/0x0202 to IFD1 and stores it
    Bytes tailAfterThumbnail;                       // data placed after the thumbnail
    Bytes ownRecord;                                // appended after everything
};

// A complete APP1 segment (FF E1, length, "Exif\0\0", TIFF data, own record).
Bytes MakeExifSegment(const ExifLayout& layout);

// An own record in its stored form; nullopt texts are absent (FFFF).
Bytes MakeOwnRecord(const std::string& date, std::optional<std::string> comment, std::optional<std::string> copyright);

// A small real JPEG (JFIF, w x h, quality 90) whose scan decodes.
Bytes MakeJpeg(int width, int height);
// Inserts whole segments right after FF D8.
Bytes InsertAfterSoi(const Bytes& jpeg, const std::vector<Bytes>& segments);
// An APP1 XMP packet segment.
Bytes MakeXmpSegment();

// The segments of a JPEG up to SOS, each whole (marker and any fill bytes before it included);
// `scan` gets SOS (with its fill bytes) to the end.
std::vector<Bytes> SplitSegments(const Bytes& jpeg, Bytes* scan = nullptr);
bool IsExifSegment(const Bytes& segment);

Bytes ReadAll(const QString& path);
void WriteAll(const QString& path, const Bytes& bytes);
std::string Native(const QString& path);

} // namespace kx::test
