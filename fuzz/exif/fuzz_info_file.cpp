// ".DEI" info files, which a user may carry between machines or edit: the loader reads them from
// disk, so each input is written to one scratch file first. What it accepts is read back as the
// EXIF of a JPEG, as the import does before writing it into a picture.
#include "exif/ExifInfo.h"
#include "exif/ExifInfoFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const std::string& scratchFile()
{
    static const std::string path = [] {
        std::string name = "/tmp/kx-fuzz-info-XXXXXX";
        const int fd = ::mkstemp(name.data());
        if (fd < 0)
            std::abort();
        ::close(fd);
        return name;
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static kx::exif::CExifInfo engine;
    static std::vector<std::uint8_t> buffer(kx::exif::kSegmentBufferSize);
    FILE* f = std::fopen(scratchFile().c_str(), "wb");
    if (!f)
        std::abort();
    if (size > 0 && std::fwrite(data, 1, size, f) != size)
        std::abort();
    std::fclose(f);
    const int loaded = kx::exif::LoadInfoFile(buffer, scratchFile());
    if (loaded <= 0)
        return 0;
    if (std::size_t(loaded) > buffer.size())
        std::abort();
    std::vector<std::uint8_t> jpeg = {0xFF, 0xD8};
    jpeg.insert(jpeg.end(), buffer.begin(), buffer.begin() + loaded);
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD9);
    engine.ReadExifInfoFromMemory(jpeg);
    std::string date;
    engine.GetPictureDateText(date);
    return 0;
}
