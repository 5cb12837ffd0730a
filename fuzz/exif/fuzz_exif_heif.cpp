// The EXIF block of a HEIF file: arbitrary bytes walked as the container, the block found handed to
// the engine as a segment, then the engine's reads on it.
#include "exif/ContainerExif.h"
#include "exif/ExifInfo.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kx::exif::CExifInfo x;
    kx::exif::MemoryJpegSource src({data, size});
    const kx::exif::ContainerExif found = kx::exif::ReadHeifExif(src, size);
    if (found.status == 0 && found.tiff.size() > kx::exif::kMaxContainerTiffBytes)
        __builtin_trap();
    if (kx::exif::LoadContainerExifSegment(x, src, size, kx::exif::ExifContainer::Heif) > 0) {
        x.GetOrientation();
        std::string date;
        x.GetShotDateTime(std::string(), true, date, int(x.LoadedSize), true);
    }
    return 0;
}
