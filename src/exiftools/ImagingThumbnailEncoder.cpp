/*
 * Supplies the picture side of the EXIF thumbnail rebuild. LoadPicture decodes the file into
 * m_picture, or SetPicture sets it directly. EncodeThumbnail then scales m_picture to the
 * thumbnail size and returns a JPEG with no APP segments.
 */
#include "exiftools/ImagingThumbnailEncoder.h"

#include "exiftools/ExifBatch.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/JpegCodec.h"
#include "imaging/Resample.h"

namespace kx::exiftools {

int ImagingThumbnailEncoder::LoadPicture(const std::string& fileName)
{
    // Cleared first, so that after any failure EncodeThumbnail finds no picture and returns false.
    m_picture = imaging::Bitmap();
    const QString path = QtPath(fileName);
    const imaging::ImageInfo info = imaging::probeFile(path);
    if (info.error == imaging::ImageError::UnknownFormat)
        return kPictureTypeUnknown;
    if (!info.ok() || info.width <= 0 || info.height <= 0)
        return kPictureUnreadable;
    imaging::DecodeOptions options;
    options.keepMarkers = false;
    if (info.format == imaging::ImageFormat::Jpeg)
        options.jpegScale = exif::ThumbnailDecodeScale(info.width, info.height);
    imaging::DecodeResult decoded = imaging::decodeFile(path, options);
    // A thumbnail of a damaged picture would show the damage as if it were the picture.
    if (!decoded.clean())
        return kPictureUnreadable;
    m_picture = std::move(decoded.bitmap);
    return kPictureLoaded;
}

bool ImagingThumbnailEncoder::EncodeThumbnail(std::vector<std::uint8_t>& jpeg)
{
    jpeg.clear();
    if (m_picture.isNull())
        return false;
    const auto [w, h] = exif::ThumbnailSize(m_picture.width(), m_picture.height());
    imaging::Bitmap small = m_picture;
    // Resampled only when the size from ThumbnailSize differs from the picture's own size.
    if (w != m_picture.width() || h != m_picture.height())
        small = imaging::resampled(m_picture, w, h, imaging::ResampleFilter::Lanczos3, 1);
    if (small.isNull())
        return false;
    imaging::EncodeOptions options;
    options.jpegQuality = jpegQuality;
    options.keepMarkers = false;
    QByteArray out;
    // Output shorter than 4 bytes is treated as an encode failure, like an error code.
    if (imaging::encodeJpeg(small, options, out) != imaging::ImageError::None || out.size() < 4)
        return false;
    // The thumbnail carries no APP segments: the encoder's JFIF header goes.
    qsizetype from = 2;
    // Skips each APPn segment that follows the start-of-image marker. Its big-endian length counts
    // its own two bytes, so an APP0 of length 16 at offset 2 moves from to 20.
    while (from + 4 <= out.size() && quint8(out[from]) == 0xFF && quint8(out[from + 1]) >= 0xE0
           && quint8(out[from + 1]) <= 0xEF)
        from += 2 + ((quint8(out[from + 2]) << 8) | quint8(out[from + 3]));
    jpeg.reserve(size_t(out.size() - from + 2));
    // The start-of-image marker is written again before the rest of the encoded data.
    jpeg.push_back(0xFF);
    jpeg.push_back(0xD8);
    jpeg.insert(jpeg.end(), reinterpret_cast<const std::uint8_t*>(out.constData()) + from,
                reinterpret_cast<const std::uint8_t*>(out.constData()) + out.size());
    return true;
}

} // namespace kx::exiftools
