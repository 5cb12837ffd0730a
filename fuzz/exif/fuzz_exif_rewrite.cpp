// The rewrite of arbitrary bytes taken as a JPEG file: it either fails and leaves the file as it
// was, or makes a file whose only EXIF segment, by the reader's own walk, is the new one; no EXIF
// segment the reader found survives, and nothing else is lost.
#include "exif/ExifInfo.h"
#include "exif/JpegSource.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

std::string folder()
{
    static std::string path = [] {
        char templ[] = "/tmp/kx-fuzz-rewrite-XXXXXX";
        return std::string(::mkdtemp(templ) ? templ : "/tmp");
    }();
    return path;
}

std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::vector<std::uint8_t> out;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return out;
    std::uint8_t buf[65536];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        out.insert(out.end(), buf, buf + n);
    std::fclose(f);
    return out;
}

// Bytes of the EXIF segments (with their fill bytes) the reader's walk finds.
std::size_t exifBytes(const std::vector<std::uint8_t>& jpeg)
{
    kx::exif::MemoryJpegSource src(jpeg);
    std::size_t total = 0;
    std::uint64_t pos = 2;
    for (int step = 0; step < 1 << 20; ++step) {
        const kx::exif::JpegSegmentHead head = kx::exif::ReadJpegSegmentHead(src, pos);
        if (head.kind != kx::exif::JpegSegmentHead::Segment && head.kind != kx::exif::JpegSegmentHead::Standalone)
            break;
        if (kx::exif::IsExifApp1At(src, head))
            total += std::size_t(std::min<std::uint64_t>(head.next, jpeg.size()) - head.start);
        pos = head.next;
    }
    return total;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kx::exif::CExifInfo x;
    const std::string file = folder() + "/p.jpg";
    const std::vector<std::uint8_t> input(data, data + size);
    FILE* f = std::fopen(file.c_str(), "wb");
    if (!f)
        return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    const int segmentSize = x.MakeEmptyExifSegment(x.Segment);
    const std::vector<std::uint8_t> segment(x.Segment.begin(), x.Segment.begin() + segmentSize);
    const int result = x.WriteExifSegment(file, file, std::uint32_t(segmentSize), segment);
    const std::vector<std::uint8_t> output = readFile(file);
    if (result != 0) {
        if (output != input)
            std::abort();  // a failed rewrite changed the file
        return 0;
    }
    if (output.size() != input.size() - exifBytes(input) + std::size_t(segmentSize))
        std::abort();  // something besides the EXIF segments was dropped, or they were kept
    if (std::memcmp(output.data() + 2, segment.data(), segment.size()) != 0)
        std::abort();
    kx::exif::CExifInfo reader;
    if (reader.LoadExifSegment(file) != segmentSize || reader.SegmentFilePos != 2)
        std::abort();
    return 0;
}
