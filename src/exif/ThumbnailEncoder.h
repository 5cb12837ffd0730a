#pragma once
// What RebuildThumbnail needs from the picture side: load a picture and encode the small JPEG.
// The engine stays free of pixel code; the program and the CLI supply an implementation over
// the imaging layer (exiftools/ImagingThumbnailEncoder).
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace kx::exif {

class IThumbnailEncoder {
public:
    virtual ~IThumbnailEncoder() = default;

    // LoadPicture's results.
    static constexpr int kPictureLoaded = 0;
    static constexpr int kPictureTypeUnknown = 1;
    static constexpr int kPictureUnreadable = 2;  // cannot be opened or decoded, or no pixels
    // Loads the picture file as the held picture.
    virtual int LoadPicture(const std::string& fileName) = 0;
    // Encodes the held picture as a JPEG thumbnail (ThumbnailSize, Lanczos3, no APP segments)
    // into `jpeg`; false when there is no picture or the encoding failed.
    virtual bool EncodeThumbnail(std::vector<std::uint8_t>& jpeg) = 0;
};

// The embedded thumbnail's size: pictures of at most 160 x 120 keep theirs; otherwise scaled by
// the smaller of 120 / height and 160 / width, rounded (halves to even), at most 160 x 120.
inline std::pair<int, int> ThumbnailSize(int width, int height)
{
    if (width <= 0 || height <= 0)
        return {0, 0};
    if (width <= 160 && height <= 120)
        return {width, height};
    const double s = std::min(120.0 / height, 160.0 / width);
    const int w = std::min(160, int(std::nearbyint(width * s)));
    const int h = std::min(120, int(std::nearbyint(height * s)));
    return {std::max(1, w), std::max(1, h)};
}

// JPEG decode divisor for a thumbnail source: k = the larger of width / 160 and height / 120;
// full size below 2, half below 4, quarter below 8, else one eighth.
inline int ThumbnailDecodeScale(int width, int height)
{
    const double k = std::max(width / 160.0, height / 120.0);
    return k < 2 ? 1 : k < 4 ? 2 : k < 8 ? 4 : 8;
}

} // namespace kx::exif
