#pragma once
// The picture side of the thumbnail rebuild over the imaging layer: loads a picture at the JPEG
// scale the thumbnail needs, or takes a picture already in memory, and encodes the small JPEG.
#include "exif/ThumbnailEncoder.h"
#include "imaging/Bitmap.h"

namespace kx::exiftools {

class ImagingThumbnailEncoder : public exif::IThumbnailEncoder {
public:
    int jpegQuality = 95;

    // The picture used when the rebuild is asked not to load the file.
    void SetPicture(const imaging::Bitmap& picture) { m_picture = picture; }
    void Clear() { m_picture = imaging::Bitmap(); }

    int LoadPicture(const std::string& fileName) override;
    bool EncodeThumbnail(std::vector<std::uint8_t>& jpeg) override;

private:
    imaging::Bitmap m_picture;
};

} // namespace kx::exiftools
