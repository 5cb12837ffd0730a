#include "workshop/ui/GlowbenchOrientation.h"

#include "exif/ExifInfo.h"

#include <span>

namespace kx::workshop {

namespace {
// The marker of the picture's EXIF block among its kept JPEG segments.
constexpr int kApp1 = 0xE1;
constexpr int kUpright = 1;
constexpr int kKeepResolution = -1;
} // namespace

void ResetGlowbenchOrientation(kx::imaging::JpegMarkers& markers)
{
    for (auto& marker : markers) {
        if (marker.code != kApp1 || !marker.data.startsWith(QByteArray("Exif\0\0", 6)))
            continue;
        // The writer works on the whole segment: marker and length in front of the payload.
        const int length = int(marker.data.size()) + 2;
        QByteArray segment;
        segment.append(char(0xFF)).append(char(kApp1)).append(char((length >> 8) & 0xFF)).append(char(length & 0xFF));
        segment.append(marker.data);
        kx::exif::CExifInfo exif;
        auto* bytes = reinterpret_cast<std::uint8_t*>(segment.data());
        // It changes the tag in place when there is one and leaves the block alone otherwise.
        exif.SetOrientationAndResolution(std::span<std::uint8_t>(bytes, size_t(segment.size())), kUpright, kKeepResolution);
        marker.data = segment.mid(4);
    }
}

} // namespace kx::workshop
