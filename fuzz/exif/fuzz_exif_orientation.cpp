// Arbitrary bytes taken as an EXIF APP1 segment given an Orientation entry: the edit either
// refuses and leaves the bytes as they were, or sets an entry that was there, or gives a longer
// segment whose length field agrees and whose added orientation reads back as asked.
#include "exif/ExifInfo.h"
#include "exif/ExifWriterSupport.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kx::exif::CExifInfo x;
    if (size < 2 || size > 65535)
        return 0;
    const int orientation = 1 + data[0] % 8;
    // The rest is the payload behind FF E1 and a length that fits it.
    const std::size_t payload = size - 1;
    std::vector<std::uint8_t> buffer(kx::exif::kMaxWrittenSegmentSize + 8, 0);
    const std::uint32_t segmentSize = std::uint32_t(std::min<std::size_t>(payload + 4, 65537));
    buffer[0] = 0xFF;
    buffer[1] = 0xE1;
    buffer[2] = std::uint8_t((segmentSize - 2) >> 8);
    buffer[3] = std::uint8_t(segmentSize - 2);
    std::memcpy(buffer.data() + 4, data + 1, segmentSize - 4);
    const std::vector<std::uint8_t> before = buffer;
    const int result = x.AddOrientationEntry(buffer, segmentSize, orientation);
    if (result < 0) {
        if (buffer != before)
            std::abort();  // a refusal changed the bytes
        return 0;
    }
    if (std::uint32_t(result) < segmentSize || std::uint32_t(result) > buffer.size())
        std::abort();
    // An entry that was there is set in place; in overlapping garbage that may hit other fields,
    // so only an added entry must read back.
    if (std::uint32_t(result) == segmentSize)
        return 0;
    if (((buffer[2] << 8) | buffer[3]) + 2 != result)
        std::abort();
    std::memcpy(x.Segment.data(), buffer.data(), std::size_t(result));
    x.LoadedSize = std::uint32_t(result);
    if (x.GetOrientation() != orientation)
        std::abort();
    return 0;
}
