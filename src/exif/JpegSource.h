#pragma once
#include "exif/ExifTypes.h"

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
    // Opens without blocking and only a regular file (a FIFO named .jpg must not hang a read).
    explicit FileJpegSource(const std::string& fileName);
    // Reads an already open file; the descriptor stays the caller's.
    static FileJpegSource OverDescriptor(int fd);
    FileJpegSource(FileJpegSource&& other) noexcept;
    ~FileJpegSource() override;
    FileJpegSource(const FileJpegSource&) = delete;
    FileJpegSource& operator=(const FileJpegSource&) = delete;

    bool isOpen() const { return fd_ >= 0; }
    std::size_t readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t n) override;

    int fd() const { return fd_; }
    int openError() const { return openError_; }  // errno of a failed open, 0 when open

private:
    FileJpegSource() = default;
    int fd_ = -1;
    bool ownsFd_ = true;
    int openError_ = 0;
    std::uint8_t head_[4096];
    std::size_t headSize_ = 0;
    bool headRead_ = false;
};

// One step of the walk over a JPEG's segment heads. Any number of 0xFF fill bytes may stand
// before a marker (the JPEG standard allows it); they belong to the segment that follows.
struct JpegSegmentHead {
    enum Kind {
        Segment,    // a marker with a length: the segment spans [start, next)
        Standalone, // a marker without length (TEM, RSTn, a second SOI): [start, next)
        ScanStart,  // SOS: compressed data follow; the walk ends here
        End,        // EOI or the end of the data: the walk ends at start
        Broken,     // a byte that is no marker where one must be: the walk ends at start
    };
    Kind kind = End;
    std::uint64_t start = 0;      // first fill byte, or the marker when there are none
    std::uint64_t markerPos = 0;  // the 0xFF of the marker itself
    std::uint8_t code = 0;        // the marker code (0xE1 for APP1 ...)
    std::uint16_t length = 0;     // the length field of a Segment or ScanStart
    std::uint64_t next = 0;       // where the following marker (or its fill bytes) starts
};

// Reads the segment head at pos. This one rule is what both the EXIF reader and the writer
// follow, so the segment one of them calls EXIF is the segment the other replaces.
JpegSegmentHead ReadJpegSegmentHead(JpegSource& src, std::uint64_t pos);

// True when the segment at markerPos is an EXIF APP1 segment: marker FF E1, then "Exif" in any
// letter case and its terminating zero at +4.
bool IsExifApp1At(JpegSource& src, const JpegSegmentHead& head);

// Result of the marker scan for the EXIF APP1 segment.
struct ExifSegmentScan {
    int status = load::kNoExifSegment;  // 0 found, or load::kNoExifSegment, load::kNotJpeg
    std::uint64_t markerPos = 0;
    std::uint16_t length = 0;   // APP1 length field
};

// Walks the segment heads from the start marker to the first start of scan: the first APP1
// whose text at +4 is "Exif" (any letter case, up to its zero) is the EXIF segment; other APP1
// segments (XMP, "QVCI", ...) are skipped. markerPos is that of the marker itself, after any
// fill bytes. `head` receives the 10 bytes of the segment found.
ExifSegmentScan ScanForExifSegment(JpegSource& src, std::uint8_t head[10]);

} // namespace kx::exif
