#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kx::exif {

// Random-access bytes of a JPEG file: a file on disk (read with pread, the first block cached
// so that the segment heads cost no extra system calls) or a buffer in memory.
class JpegSource {
public:
    virtual ~JpegSource() = default;
    // Copies up to n bytes from pos; returns how many arrived (fewer at end of data).
    virtual std::size_t readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t n) = 0;
};

class MemoryJpegSource final : public JpegSource {
public:
    explicit MemoryJpegSource(std::span<const std::uint8_t> data) : data_(data) {}
    std::size_t readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t n) override;

private:
    std::span<const std::uint8_t> data_;
};

class FileJpegSource final : public JpegSource {
public:
    explicit FileJpegSource(const std::string& fileName);
    ~FileJpegSource() override;
    FileJpegSource(const FileJpegSource&) = delete;
    FileJpegSource& operator=(const FileJpegSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::size_t readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t n) override;

private:
    int fd_ = -1;
    std::uint8_t head_[4096];
    std::size_t headSize_ = 0;
    bool headRead_ = false;
};

// Result of the marker scan for the EXIF APP1 segment.
struct ExifSegmentScan {
    int status = -2;            // 0 found, -2 no EXIF segment, -3 not a JPEG
    std::uint64_t markerPos = 0;
    std::uint16_t length = 0;   // APP1 length field
};

// Walks the segment heads from the start marker to the first start of scan: the first APP1
// whose text at +4 is "Exif" (any letter case, up to its zero) is the EXIF segment; other APP1
// segments (XMP, "QVCI", ...) are skipped. `head` receives the 10 bytes of the segment found.
ExifSegmentScan ScanForExifSegment(JpegSource& src, std::uint8_t head[10]);

} // namespace kx::exif
