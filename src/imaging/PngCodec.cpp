#include "imaging/PngCodec.h"

#include "common/base/ByteReader.h"

#include <algorithm>
#include <cstring>

#include <png.h>

namespace kx::imaging {

namespace {

// Deflate codes at best a 258-byte match in two bits.
constexpr quint64 kDeflateBestRatio = 1032;

// Whether the image data chunks can hold the filtered rows the header claims.
bool idatCanHold(const uint8_t* data, size_t size, quint64 width, quint64 height)
{
    const base::ByteReader r(data, size);
    const auto depth = r.read8(24), colourType = r.read8(25);
    if (!depth || !colourType)
        return false;
    const int samples = *colourType == 2 ? 3 : *colourType == 4 ? 2 : *colourType == 6 ? 4 : 1;
    // Interlaced pictures have a few more filter bytes; the plain row count is the lower bound.
    const quint64 raw = height * (1 + (width * quint64(samples) * *depth + 7) / 8);
    quint64 idat = 0;
    for (uint64_t pos = 8; r.contains(pos, 8);) {
        const uint64_t length = *r.readBE32(pos);
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            idat += std::min<uint64_t>(length, size - pos - 8);
        pos += 12 + length;
    }
    return dataCanHold(idat, raw, kDeflateBestRatio);
}

} // namespace

DecodeResult decodePng(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = ImageFormat::Png;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) {
        result.error = ImageError::Corrupt;
        result.message = QString::fromLatin1(image.message);
        png_image_free(&image);
        return result;
    }
    if (image.width == 0 || image.height == 0) {
        png_image_free(&image);
        result.error = ImageError::ZeroSize;
        return result;
    }
    if (!bitmapSizeAllowed(image.width, image.height)) {
        png_image_free(&image);
        result.error = ImageError::TooLarge;
        return result;
    }
    if (!idatCanHold(data, size, image.width, image.height)) {
        png_image_free(&image);
        result.error = ImageError::Truncated;
        result.message = QStringLiteral("image data shorter than the header claims");
        return result;
    }
    if (options.progress && !options.progress(0)) {
        png_image_free(&image);
        result.error = ImageError::Aborted;
        return result;
    }
    result.bitmap = makeBitmap(int(image.width), int(image.height));
    if (result.bitmap.isNull()) {
        png_image_free(&image);
        result.error = ImageError::OutOfMemory;
        return result;
    }
    image.format = PNG_FORMAT_BGR;
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, result.bitmap.bits(), png_int_32(result.bitmap.bytesPerLine()), nullptr)) {
        result.bitmap = Bitmap();
        result.error = ImageError::Corrupt;
        result.message = QString::fromLatin1(image.message);
        png_image_free(&image);
        return result;
    }
    if (image.warning_or_error != 0) {
        result.damaged = true;
        result.message = QString::fromLatin1(image.message);
    }
    png_image_free(&image);
    if (options.progress)
        options.progress(100);
    return result;
}

ImageError encodePng(const Bitmap& bitmap, const EncodeOptions&, QByteArray& out)
{
    out.clear();
    if (!isBitmap(bitmap))
        return ImageError::InvalidBitmap;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(bitmap.width());
    image.height = png_uint_32(bitmap.height());
    image.format = PNG_FORMAT_BGR;
    png_alloc_size_t size = 0;
    const png_int_32 stride = png_int_32(bitmap.bytesPerLine());
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, bitmap.constBits(), stride, nullptr) || size == 0)
        return ImageError::WriteFailed;
    out.resize(qsizetype(size));
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, bitmap.constBits(), stride, nullptr)) {
        out.clear();
        return ImageError::WriteFailed;
    }
    out.resize(qsizetype(size));
    png_image_free(&image);
    return ImageError::None;
}

} // namespace kx::imaging
