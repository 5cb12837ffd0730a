#include "exif/JpegSource.h"

#include "common/base/Helpers.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kx::exif {

std::size_t MemoryJpegSource::readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t n)
{
    if (pos >= data_.size())
        return 0;
    const std::size_t got = std::min<std::uint64_t>(n, data_.size() - pos);
    std::memcpy(dst, data_.data() + pos, got);
    return got;
}

FileJpegSource::FileJpegSource(const std::string& fileName)
{
    fd_ = base::OpenRegularFileForRead(fileName, &openError_);
}

FileJpegSource FileJpegSource::OverDescriptor(int fd)
{
    FileJpegSource src;
    src.fd_ = fd;
    src.ownsFd_ = false;
    return src;
}

FileJpegSource::FileJpegSource(FileJpegSource&& other) noexcept
    : fd_(other.fd_), ownsFd_(other.ownsFd_), openError_(other.openError_), headSize_(other.headSize_),
      headRead_(other.headRead_)
{
    std::memcpy(head_, other.head_, headSize_);
    other.fd_ = -1;
}

FileJpegSource::~FileJpegSource()
{
    if (fd_ >= 0 && ownsFd_)
        ::close(fd_);
}

namespace {
std::size_t preadAll(int fd, std::uint8_t* dst, std::size_t n, std::uint64_t pos)
{
    std::size_t got = 0;
    while (got < n) {
        const ssize_t r = ::pread(fd, dst + got, n - got, off_t(pos + got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += std::size_t(r);
    }
    return got;
}
} // namespace

std::size_t FileJpegSource::readAt(std::uint64_t pos, std::uint8_t* dst, std::size_t n)
{
    if (fd_ < 0)
        return 0;
    if (!headRead_) {
        headSize_ = preadAll(fd_, head_, sizeof head_, 0);
        headRead_ = true;
    }
    if (pos < headSize_ && (pos + n <= headSize_ || headSize_ < sizeof head_)) {
        // Wholly inside the first block, or the file is smaller than one block.
        const std::size_t got = std::min<std::uint64_t>(n, headSize_ - pos);
        std::memcpy(dst, head_ + pos, got);
        return got;
    }
    if (headSize_ < sizeof head_ && pos >= headSize_)
        return 0;
    if (pos > std::uint64_t(INT64_MAX) - n)
        return 0;
    if (pos < headSize_) {
        // Starts in the first block (an EXIF segment usually does): only the rest is read.
        const std::size_t have = headSize_ - std::size_t(pos);
        std::memcpy(dst, head_ + pos, have);
        return have + preadAll(fd_, dst + have, n - have, headSize_);
    }
    return preadAll(fd_, dst, n, pos);
}

JpegSegmentHead ReadJpegSegmentHead(JpegSource& src, std::uint64_t pos)
{
    JpegSegmentHead head;
    head.start = pos;
    head.next = pos;
    std::uint8_t chunk[16];
    std::size_t got = src.readAt(pos, chunk, sizeof chunk);
    if (got == 0)
        return head;  // End at the end of the data
    if (chunk[0] != 0xFF) {
        head.kind = JpegSegmentHead::Broken;
        return head;
    }
    // Fill bytes: every 0xFF up to the last one before the code is padding.
    std::uint64_t p = pos;
    std::size_t i = 0;
    for (;;) {
        if (i + 1 >= got) {
            p += i;
            got = src.readAt(p, chunk, sizeof chunk);
            i = 0;
            if (got < 2)
                return head;  // the data end inside the fill bytes
        }
        if (chunk[i + 1] != 0xFF)
            break;
        ++i;
    }
    head.markerPos = p + i;
    head.code = chunk[i + 1];
    const std::uint8_t code = head.code;
    if (code == 0x00) {
        head.kind = JpegSegmentHead::Broken;  // an escaped 0xFF belongs to scan data, not here
        return head;
    }
    if (code == 0xD9)
        return head;  // EOI
    if (code == 0x01 || (code >= 0xD0 && code <= 0xD8)) {
        head.kind = JpegSegmentHead::Standalone;
        head.next = head.markerPos + 2;
        return head;
    }
    std::uint8_t length[2];
    if (src.readAt(head.markerPos + 2, length, 2) != 2)
        return head;  // End: the data stop inside the marker
    head.length = std::uint16_t((length[0] << 8) | length[1]);
    head.kind = code == 0xDA ? JpegSegmentHead::ScanStart : JpegSegmentHead::Segment;
    head.next = head.markerPos + 2 + head.length;
    return head;
}

bool IsExifApp1At(JpegSource& src, const JpegSegmentHead& head)
{
    if (head.kind != JpegSegmentHead::Segment || head.code != 0xE1)
        return false;
    std::uint8_t text[5];
    if (src.readAt(head.markerPos + 4, text, 5) != 5)
        return false;
    static constexpr char kExif[] = "EXIF";  // with its terminating zero
    for (int i = 0; i < 5; ++i) {
        std::uint8_t c = text[i];
        if (c >= 'a' && c <= 'z')
            c = std::uint8_t(c - 'a' + 'A');
        if (c != std::uint8_t(kExif[i]))
            return false;
    }
    return true;
}

ExifSegmentScan ScanForExifSegment(JpegSource& src, std::uint8_t head[10])
{
    ExifSegmentScan scan;
    std::uint8_t soi[2];
    if (src.readAt(0, soi, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) {
        scan.status = load::kNotJpeg;
        return scan;
    }
    std::uint64_t pos = 2;
    // Every step moves on by at least 2 bytes and reads stop at the end of the file, so the
    // scan always ends; the step cap only bounds pathological files made of empty segments.
    for (int step = 0; step < 1 << 20; ++step) {
        const JpegSegmentHead segment = ReadJpegSegmentHead(src, pos);
        if (segment.kind != JpegSegmentHead::Segment && segment.kind != JpegSegmentHead::Standalone)
            return scan;
        if (IsExifApp1At(src, segment)) {
            if (src.readAt(segment.markerPos, head, 10) != 10)
                return scan;
            scan.status = 0;
            scan.markerPos = segment.markerPos;
            scan.length = segment.length;
            return scan;
        }
        pos = segment.next;
    }
    return scan;
}

} // namespace kx::exif
