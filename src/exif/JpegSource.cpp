#include "exif/JpegSource.h"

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
    do {
        fd_ = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd_ < 0 && errno == EINTR);
}

FileJpegSource::~FileJpegSource()
{
    if (fd_ >= 0)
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

ExifSegmentScan ScanForExifSegment(JpegSource& src, std::uint8_t head[10])
{
    ExifSegmentScan scan;
    std::uint8_t soi[2];
    if (src.readAt(0, soi, 2) != 2 || soi[0] != 0xFF || soi[1] != 0xD8) {
        scan.status = -3;
        return scan;
    }
    std::uint64_t pos = 2;
    // Every step moves on by at least 2 bytes and reads stop at the end of the file, so the
    // scan always ends; the step cap only bounds pathological files made of empty segments.
    for (int step = 0; step < 1 << 20; ++step) {
        if (src.readAt(pos, head, 10) != 10)
            return scan;  // end of file before any EXIF segment
        const std::uint16_t length = std::uint16_t((head[2] << 8) | head[3]);
        if (head[0] == 0xFF && head[1] == 0xDA)
            return scan;
        if (head[0] == 0xFF && head[1] == 0xE1) {
            static constexpr char exif[] = "EXIF";
            bool match = true;
            for (int i = 0; i < 5 && match; ++i) {
                std::uint8_t c = head[4 + i];
                if (c >= 'a' && c <= 'z')
                    c = std::uint8_t(c - 'a' + 'A');
                match = c == std::uint8_t(exif[i]);
            }
            if (match) {
                scan.status = 0;
                scan.markerPos = pos;
                scan.length = length;
                return scan;
            }
        }
        pos += 2 + std::uint64_t(length);
    }
    return scan;
}

} // namespace kx::exif
