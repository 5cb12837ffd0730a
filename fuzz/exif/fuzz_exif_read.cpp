// Full EXIF read of arbitrary bytes taken as a JPEG file, then the quick queries on the
// loaded segment. A second engine reads the bytes as a bare TIFF block wrapped in an APP1, so
// the fuzzer reaches the directory walks without having to find the JPEG framing first.
#include "exif/ExifInfo.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One engine for the whole run, as the program keeps one (its text converters open once).
    static kx::exif::CExifInfo x;
    x.ReadExifInfoFromMemory({data, size});
    x.ReadExifInfoFromMemory({data, size});  // the other value set
    std::string date;
    x.GetPictureDateText(date);
    x.GetCurrentOrientation();
    x.GetOrientation();

    if (size > 0 && size < 65000) {
        std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE1, 0, 0, 'E', 'x', 'i', 'f', 0, 0};
        jpeg.insert(jpeg.end(), data, data + size);
        const std::size_t length = jpeg.size() - 4;
        jpeg[4] = std::uint8_t(length >> 8);
        jpeg[5] = std::uint8_t(length);
        x.ReadExifInfoFromMemory(jpeg);
        x.GetShotDateTimeFromMemory(jpeg, true, date, true);
    }
    return 0;
}
