/*
 * Reads WebP through libwebp in three steps: a signature check, a header probe with
 * WebPGetFeatures, and a decode that takes one of three paths. An animation goes through the
 * animation decoder and yields its composed first frame. A still picture with alpha is decoded as
 * RGBA into a QImage and converted with toBitmap. An opaque still is decoded as BGR straight into
 * a Bitmap. Zero-sized, too large and too short inputs are refused before any pixel memory is
 * allocated.
 */
#include "imaging/WebpCodec.h"

#include <webp/decode.h>
#include <webp/demux.h>

#include <QImage>

#include <cstring>
#include <memory>

namespace kx::imaging {

namespace {

// Codes without wording of their own, such as VP8_STATUS_SUSPENDED or VP8_STATUS_OK, fall to the
// generic text.
QString statusWords(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return QStringLiteral("out of memory");
    case VP8_STATUS_INVALID_PARAM: return QStringLiteral("invalid parameter");
    case VP8_STATUS_BITSTREAM_ERROR: return QStringLiteral("bad WebP data");
    case VP8_STATUS_UNSUPPORTED_FEATURE: return QStringLiteral("unsupported WebP feature");
    case VP8_STATUS_NOT_ENOUGH_DATA: return QStringLiteral("WebP data cut short");
    default: return QStringLiteral("WebP decode failed");
    }
}

// Invalid parameters and bitstream errors both fall to Corrupt; only memory, unsupported features
// and short data get a kind of their own.
ImageError statusKind(VP8StatusCode status)
{
    switch (status) {
    case VP8_STATUS_OUT_OF_MEMORY: return ImageError::OutOfMemory;
    case VP8_STATUS_UNSUPPORTED_FEATURE: return ImageError::Unsupported;
    case VP8_STATUS_NOT_ENOUGH_DATA: return ImageError::Truncated;
    default: return ImageError::Corrupt;
    }
}

// Lets the unique_ptr below delete the animation decoder on every return from firstFrame.
struct AnimDecoderDeleter {
    void operator()(WebPAnimDecoder* d) const { WebPAnimDecoderDelete(d); }
};

// The first frame as the animation shows it: composed on the canvas, RGBA.
DecodeResult firstFrame(const uint8_t* data, size_t size, DecodeResult result)
{
    WebPAnimDecoderOptions options;
    if (!WebPAnimDecoderOptionsInit(&options)) {
        result.error = ImageError::Unsupported;
        return result;
    }
    options.color_mode = MODE_RGBA;
    // use_threads 0 keeps the frame decode on the calling thread.
    options.use_threads = 0;
    const WebPData input{data, size};
    // WebPAnimDecoderNew gives null on failure, which the test below catches before the decoder is
    // used.
    const std::unique_ptr<WebPAnimDecoder, AnimDecoderDeleter> decoder(WebPAnimDecoderNew(&input, &options));
    WebPAnimInfo info;
    if (!decoder || !WebPAnimDecoderGetInfo(decoder.get(), &info)) {
        result.error = ImageError::Corrupt;
        result.message = QStringLiteral("bad WebP animation");
        return result;
    }
    uint8_t* frame = nullptr;
    int timestamp = 0;
    if (!WebPAnimDecoderGetNext(decoder.get(), &frame, &timestamp) || !frame) {
        result.error = ImageError::Corrupt;
        result.message = QStringLiteral("the animation's first frame does not decode");
        return result;
    }
    // The QImage only borrows the frame memory, which belongs to the decoder and goes with it on
    // return, so result.bitmap is built from it first. The stride is canvas_width * 4: four bytes
    // per RGBA pixel, with no padding.
    const QImage view(frame, int(info.canvas_width), int(info.canvas_height), int(info.canvas_width) * 4,
                      QImage::Format_RGBA8888);
    result.bitmap = toBitmap(view);
    if (result.bitmap.isNull())
        result.error = ImageError::OutOfMemory;
    return result;
}

} // namespace

bool looksLikeWebp(const uint8_t* d, size_t n)
{
    // Sixteen bytes cover "RIFF" at 0, the size at 4..7 (not checked), "WEBP" at 8 and four more
    // bytes.
    return d && n >= 16 && std::memcmp(d, "RIFF", 4) == 0 && std::memcmp(d + 8, "WEBP", 4) == 0;
}

ImageInfo probeWebp(const uint8_t* data, size_t size)
{
    ImageInfo info;
    info.format = ImageFormat::Webp;
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status != VP8_STATUS_OK) {
        info.error = statusKind(status);
        info.message = statusWords(status);
        return info;
    }
    info.width = features.width;
    info.height = features.height;
    info.bitsPerSample = 8;
    // Samples are always 8 bits: 3 of them without alpha and 4 with it, so 24 or 32 bits per
    // pixel.
    info.samplesPerPixel = features.has_alpha ? 4 : 3;
    info.bitsPerPixel = info.bitsPerSample * info.samplesPerPixel;
    // The sides stay filled in even when the error marks them as zero, so a caller can still show
    // what the header said.
    if (info.width <= 0 || info.height <= 0)
        info.error = ImageError::ZeroSize;
    return info;
}

DecodeResult decodeWebp(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = ImageFormat::Webp;
    WebPBitstreamFeatures features;
    const VP8StatusCode status = WebPGetFeatures(data, size, &features);
    if (status != VP8_STATUS_OK) {
        result.error = statusKind(status);
        result.message = statusWords(status);
        return result;
    }
    if (features.width <= 0 || features.height <= 0) {
        result.error = ImageError::ZeroSize;
        return result;
    }
    // The checks run from cheapest to costliest: status, zero sides, size limit and file length,
    // all before any allocation.
    if (!bitmapSizeAllowed(features.width, features.height)) {
        result.error = ImageError::TooLarge;
        return result;
    }
    // The pixel count is widened to 64 bits before multiplying, so 50000 x 50000 does not
    // overflow. A header that claims a large canvas in a short file is refused as Truncated
    // instead of allocating for it.
    if (!dataCanHold(size, quint64(features.width) * quint64(features.height), kMaxPixelsPerDataByte)) {
        result.error = ImageError::Truncated;
        result.message = QStringLiteral("file too short for a %1 x %2 picture").arg(features.width).arg(features.height);
        return result;
    }
    // A progress callback that answers false at 0 aborts before libwebp decodes anything.
    if (options.progress && !options.progress(0)) {
        result.error = ImageError::Aborted;
        return result;
    }
    if (features.has_animation) {
        // result is passed in and handed back, so the format set above survives the animation
        // path.
        result = firstFrame(data, size, result);
    } else if (features.has_alpha) {
        QImage rgba(features.width, features.height, QImage::Format_RGBA8888);
        if (rgba.isNull()) {
            result.error = ImageError::OutOfMemory;
            return result;
        }
        // libwebp writes straight into the QImage buffer, using the image's own stride. The call
        // returns null on failure without a status, so a bitstream error is assumed.
        if (!WebPDecodeRGBAInto(data, size, rgba.bits(), size_t(rgba.sizeInBytes()), int(rgba.bytesPerLine()))) {
            result.error = ImageError::Corrupt;
            result.message = statusWords(VP8_STATUS_BITSTREAM_ERROR);
            return result;
        }
        result.bitmap = toBitmap(rgba);
        if (result.bitmap.isNull())
            result.error = ImageError::OutOfMemory;
    } else {
        Bitmap bitmap = makeBitmap(features.width, features.height);
        if (bitmap.isNull()) {
            result.error = ImageError::OutOfMemory;
            return result;
        }
        // Bitmap rows are blue, green, red: libwebp writes them in place.
        if (!WebPDecodeBGRInto(data, size, bitmap.bits(), size_t(bitmap.sizeInBytes()), int(bitmap.bytesPerLine()))) {
            result.error = ImageError::Corrupt;
            result.message = statusWords(VP8_STATUS_BITSTREAM_ERROR);
            return result;
        }
        result.bitmap = std::move(bitmap);
    }
    // 100 is reported only after success, and its answer is ignored because the work is already
    // done.
    if (result.ok() && options.progress)
        options.progress(100);
    return result;
}

} // namespace kx::imaging
