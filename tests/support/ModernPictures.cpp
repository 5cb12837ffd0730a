/*
 * Builds HEIF, AVIF and WebP test pictures in memory with the libheif and libwebp encoders, plus
 * the bare TIFF part of an EXIF block to embed in them. ExifTiff reuses the byte-level EXIF
 * builder and cuts off the JPEG segment framing, and MakeHeif and MakeWebp take that TIFF data as
 * an Exif item or chunk. Each encoder buffer is copied into a QByteArray and released before
 * return. A failing encoder setup yields an empty result rather than an error.
 */
#include "support/ModernPictures.h"

#include "support/ExifFixtures.h"

#include <libheif/heif.h>
#include <webp/encode.h>
#include <webp/mux.h>

#include <cstring>

namespace kx::test {

QByteArray ExifTiff(int orientation, const std::string& make, const std::string& model, const std::string& date)
{
    // Little-endian TIFF; the own record is left empty, so nothing follows the TIFF data in the
    // segment.
    const TiffValues v(false);
    ExifLayout layout;
    layout.ifd0 = {v.asciiEntry(271, make), v.asciiEntry(272, model)};
    // Any value of 0 or below leaves the Orientation tag out, not only 0.
    if (orientation > 0)
        layout.ifd0.push_back(v.shortEntry(274, std::uint16_t(orientation)));
    layout.exifIfd = std::vector<TiffEntry>{v.asciiEntry(0x9003, date)};
    const Bytes segment = MakeExifSegment(layout);
    // The segment starts with FF E1, a two-byte length and the six bytes "Exif\0\0", ten bytes in
    // all; dropping them leaves the TIFF header and directories.
    return QByteArray(reinterpret_cast<const char*>(segment.data()) + 10, qsizetype(segment.size() - 10));
}

namespace {

heif_image* heifImageOf(const imaging::Bitmap& bitmap)
{
    const QImage rgb = bitmap.convertToFormat(QImage::Format_RGB888);
    heif_image* image = nullptr;
    // When the image cannot be created, nullptr is returned and MakeHeif skips encoding, so the
    // result stays empty.
    if (heif_image_create(rgb.width(), rgb.height(), heif_colorspace_RGB, heif_chroma_interleaved_RGB, &image).code
        != heif_error_Ok)
        return nullptr;
    heif_image_add_plane(image, heif_channel_interleaved, rgb.width(), rgb.height(), 8);
    int stride = 0;
    uint8_t* plane = heif_image_get_plane(image, heif_channel_interleaved, &stride);
    // Copied row by row because libheif's plane stride need not equal the QImage's bytes per line;
    // each row carries width times 3 bytes.
    for (int y = 0; y < rgb.height(); ++y)
        std::memcpy(plane + y * stride, rgb.constScanLine(y), size_t(rgb.width()) * 3);
    return image;
}

// heif_writer callback: the user pointer is the QByteArray handed to heif_context_write, which
// collects the whole file.
heif_error appendBytes(heif_context*, const void* data, size_t size, void* user)
{
    static_cast<QByteArray*>(user)->append(static_cast<const char*>(data), qsizetype(size));
    return {heif_error_Ok, heif_suberror_Unspecified, "ok"};
}

} // namespace

QByteArray MakeHeif(const HeifRecipe& recipe)
{
    heif_context* ctx = heif_context_alloc();
    heif_encoder* encoder = nullptr;
    QByteArray out;
    // Without an encoder for the chosen compression, the context is freed and an empty array
    // returned.
    if (heif_context_get_encoder_for_format(ctx, recipe.avif ? heif_compression_AV1 : heif_compression_HEVC, &encoder).code
        == heif_error_Ok) {
        heif_encoder_set_lossy_quality(encoder, 90);
        heif_image* image = heifImageOf(recipe.coded);
        heif_encoding_options* options = heif_encoding_options_alloc();
        // The encoder records this as the file's irot/imir transform (1 means none), so readers
        // show the picture turned while the coded pixels stay as given.
        options->image_orientation = heif_orientation(recipe.orientation);
        heif_image_handle* handle = nullptr;
        if (image && heif_context_encode_image(ctx, image, encoder, options, &handle).code == heif_error_Ok) {
            if (!recipe.exifTiff.isEmpty())
                heif_context_add_exif_metadata(ctx, handle, recipe.exifTiff.constData(), int(recipe.exifTiff.size()));
            if (recipe.thumbnailEdge > 0) {
                heif_image_handle* thumb = nullptr;
                // The thumbnail item stays in the context that is written below; only the handle
                // is given back.
                heif_context_encode_thumbnail(ctx, image, handle, encoder, options, recipe.thumbnailEdge, &thumb);
                if (thumb)
                    heif_image_handle_release(thumb);
            }
            // Version 1 of the writer struct; its single callback gets &out as its user pointer.
            heif_writer writer{1, appendBytes};
            heif_context_write(ctx, &writer, &out);
            heif_image_handle_release(handle);
        }
        // Released in reverse order of allocation, whether or not encoding succeeded.
        heif_encoding_options_free(options);
        if (image)
            heif_image_release(image);
        heif_encoder_release(encoder);
    }
    heif_context_free(ctx);
    return out;
}

namespace {

QByteArray withExif(const QByteArray& webp, const QByteArray& exifTiff, bool prefix)
{
    // No EXIF: the WebP passes through untouched, without a trip through the mux.
    if (exifTiff.isEmpty())
        return webp;
    const QByteArray payload = prefix ? QByteArray("Exif\0\0", 6) + exifTiff : exifTiff;
    WebPData image{reinterpret_cast<const uint8_t*>(webp.constData()), size_t(webp.size())};
    // Copy flags of 1 make the mux keep its own copies of the picture and the chunk payload, so
    // the source arrays need only live until assembly.
    WebPMux* mux = WebPMuxCreate(&image, 1);
    WebPData chunk{reinterpret_cast<const uint8_t*>(payload.constData()), size_t(payload.size())};
    WebPMuxSetChunk(mux, "EXIF", &chunk, 1);
    WebPData assembled;
    WebPDataInit(&assembled);
    // Assembly rebuilds the RIFF container with the EXIF chunk; the bytes are copied out before
    // WebPDataClear frees them.
    WebPMuxAssemble(mux, &assembled);
    const QByteArray out(reinterpret_cast<const char*>(assembled.bytes), qsizetype(assembled.size));
    WebPDataClear(&assembled);
    WebPMuxDelete(mux);
    return out;
}

} // namespace

QByteArray MakeWebp(const imaging::Bitmap& picture, bool alpha, const QByteArray& exifTiff, bool exifPrefix)
{
    uint8_t* encoded = nullptr;
    size_t size = 0;
    if (alpha) {
        QImage rgba = picture.convertToFormat(QImage::Format_RGBA8888);
        // Every pixel with x below width/2 becomes transparent black: width 5 clears columns 0 and
        // 1 and keeps 2 to 4; lossless coding keeps those alpha values exact.
        for (int y = 0; y < rgba.height(); ++y)
            for (int x = 0; x < rgba.width() / 2; ++x)
                rgba.setPixelColor(x, y, QColor(0, 0, 0, 0));
        size = WebPEncodeLosslessRGBA(rgba.constBits(), rgba.width(), rgba.height(), int(rgba.bytesPerLine()), &encoded);
    } else {
        const QImage rgb = picture.convertToFormat(QImage::Format_RGB888);
        // Lossy RGB at quality 90, with no alpha channel.
        size = WebPEncodeRGB(rgb.constBits(), rgb.width(), rgb.height(), int(rgb.bytesPerLine()), 90, &encoded);
    }
    const QByteArray webp(reinterpret_cast<const char*>(encoded), qsizetype(size));
    WebPFree(encoded);
    return withExif(webp, exifTiff, exifPrefix);
}

QByteArray MakeAnimatedWebp(const std::vector<imaging::Bitmap>& frames)
{
    if (frames.empty())
        return {};
    // The canvas takes the first frame's size, and each frame is imported at that width and
    // height.
    const int w = frames.front().width(), h = frames.front().height();
    WebPAnimEncoderOptions options;
    WebPAnimEncoderOptionsInit(&options);
    WebPAnimEncoder* encoder = WebPAnimEncoderNew(w, h, &options);
    WebPConfig config;
    WebPConfigInit(&config);
    int timestamp = 0;
    for (const imaging::Bitmap& frame : frames) {
        const QImage rgba = frame.convertToFormat(QImage::Format_RGBA8888);
        WebPPicture pic;
        WebPPictureInit(&pic);
        pic.width = w;
        pic.height = h;
        pic.use_argb = 1;
        WebPPictureImportRGBA(&pic, rgba.constBits(), int(rgba.bytesPerLine()));
        WebPAnimEncoderAdd(encoder, &pic, timestamp, &config);
        WebPPictureFree(&pic);
        // Frame timestamps run 0, 100, 200 and so on.
        timestamp += 100;
    }
    // The closing call with no picture gives the end time, so the last frame also lasts 100 ms:
    // three frames end at 300.
    WebPAnimEncoderAdd(encoder, nullptr, timestamp, nullptr);
    WebPData data;
    WebPDataInit(&data);
    WebPAnimEncoderAssemble(encoder, &data);
    const QByteArray out(reinterpret_cast<const char*>(data.bytes), qsizetype(data.size));
    WebPDataClear(&data);
    WebPAnimEncoderDelete(encoder);
    return out;
}

} // namespace kx::test
