// The quick shooting-date query (with thumbnail and make/model) on arbitrary bytes, both as a
// JPEG file and as the contents of an already loaded segment.
#include "exif/ExifInfo.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kx::exif::CExifInfo x;  // one engine for the whole run, as the program keeps one
    std::string shot;
    x.GetShotDateTimeFromMemory({data, size}, size % 2 == 0, shot, size % 3 == 0);

    // The same bytes as a segment already in the buffer.
    const std::size_t n = std::min(size, x.Segment.size());
    std::memcpy(x.Segment.data(), data, n);
    x.GetShotDateTime("", true, shot, int(n), true);
    x.GetOrientation();
    kx::exif::ZomaRecord rec;
    x.ReadOwnRecord(rec, x.Segment, std::uint32_t(n));
    return 0;
}
