/*
 * Decodes PNG data with libpng's simplified API into a 24-bit BGR bitmap, and encodes such a
 * bitmap back. Before any pixels are read, the size from the header and the total IDAT length are
 * checked against what the rows need. Sixteen-bit interlaced files are first rebuilt by
 * withoutInterlace, which reads them with libpng's row reader and writes an uncompressed,
 * non-interlaced copy into memory; that copy then goes through the same simplified read as every
 * other file. That path shares one Relayout with its error and I/O callbacks, and every libpng
 * error on it returns by longjmp to a single setjmp.
 */
#include "imaging/PngCodec.h"

#include "common/base/ByteReader.h"

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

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
    // Colour types 2, 4 and 6 carry 3, 2 and 4 samples per pixel; every other type has one.
    const int samples = *colourType == 2 ? 3 : *colourType == 4 ? 2 : *colourType == 6 ? 4 : 1;
    // Interlaced pictures have a few more filter bytes; the plain row count is the lower bound.
    const quint64 raw = height * (1 + (width * quint64(samples) * *depth + 7) / 8);
    // For example, 100 x 50 RGB at 8 bits needs 50 * (1 + 300) = 15050 filtered bytes, one filter
    // byte per row.
    quint64 idat = 0;
    // Chunks are walked from the end of the 8-byte signature. Each chunk has a 4-byte length, a
    // 4-byte type, its data and a 4-byte CRC, hence the step of 12 + length. An IDAT length is
    // capped at the bytes actually left, so an inflated length cannot raise the total.
    for (uint64_t pos = 8; r.contains(pos, 8);) {
        const uint64_t length = *r.readBE32(pos);
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0)
            idat += std::min<uint64_t>(length, size - pos - 8);
        pos += 12 + length;
    }
    // 1032 is 258 bytes from two bits (258 * 8 / 2), the most deflate data can expand.
    return dataCanHold(idat, raw, kDeflateBestRatio);
}

constexpr int kInterlaceByte = 28; // in the IHDR chunk, counted from the start of the file
constexpr int kSixteenBits = 16;

// Everything the row reader and writer below share with their error exit; reached through a
// pointer so nothing the longjmp skips over has a destructor.
struct Relayout {
    // Target of the longjmp in onRelayoutError; it is set in withoutInterlace before any libpng
    // call that can fail.
    jmp_buf jump;
    // Holds the libpng error text after a failure, cut to 255 characters plus the terminator.
    char errorText[256] = {};
    const uint8_t* data = nullptr;
    size_t size = 0;
    // Read offset into data; readFromMemory keeps it at or below size.
    size_t pos = 0;
    std::vector<uint8_t> pixels;
    std::vector<png_bytep> rows;
    // The uncompressed PNG collected by writeToMemory.
    QByteArray out;
};

Relayout* relayoutOf(png_structp png)
{
    return static_cast<Relayout*>(png_get_error_ptr(png));
}

// Both libpng structs report errors here. The message is copied into errorText, then control jumps
// back to the setjmp in withoutInterlace, which frees both structs and returns the text.
void onRelayoutError(png_structp png, png_const_charp message)
{
    Relayout* st = relayoutOf(png);
    std::snprintf(st->errorText, sizeof st->errorText, "%s", message);
    longjmp(st->jump, 1);
}

// Warnings are dropped.
void onRelayoutWarning(png_structp, png_const_charp) {}

void readFromMemory(png_structp png, png_bytep out, png_size_t count)
{
    auto* st = static_cast<Relayout*>(png_get_io_ptr(png));
    // A read past the end raises a libpng error, which ends in the longjmp above instead of
    // returning here.
    if (count > st->size - st->pos)
        png_error(png, "file ends inside the picture data");
    std::memcpy(out, st->data + st->pos, count);
    st->pos += count;
}

void writeToMemory(png_structp png, png_bytep in, png_size_t count)
{
    auto* st = static_cast<Relayout*>(png_get_io_ptr(png));
    st->out.append(reinterpret_cast<const char*>(in), qsizetype(count));
}

// Output goes to memory, so there is nothing to flush.
void flushMemory(png_structp) {}

bool isSixteenBitInterlaced(const uint8_t* data, size_t size)
{
    const base::ByteReader r(data, size);
    // Bytes 24 and 28 are the IHDR bit depth and interlace method. A file too short to hold them
    // counts as not 16-bit or not interlaced.
    return r.read8(24) == kSixteenBits && r.read8(kInterlaceByte).value_or(0) != PNG_INTERLACE_NONE;
}

// The same picture without interlace: the samples as they are, the chunks that steer colour
// (gamma, sRGB, chromaticities, ICC profile, transparent colour) copied, stored without
// compression. libpng's simplified reader puts the rows of a 16-bit interlaced picture in the
// wrong places; its row reader does not, and the picture it reads is handed back to the
// simplified reader so every PNG gets one and the same colour conversion.
bool withoutInterlace(const uint8_t* data, size_t size, QByteArray& out, QString& why)
{
    // The state lives on the heap, owned by a unique_ptr in this frame. A longjmp back to the
    // setjmp below therefore skips no destructor, and the vectors are reached only through the
    // pointer.
    auto owner = std::make_unique<Relayout>();
    Relayout* st = owner.get();
    st->data = data;
    st->size = size;
    png_structp in = png_create_read_struct(PNG_LIBPNG_VER_STRING, st, onRelayoutError, onRelayoutWarning);
    png_infop inInfo = in ? png_create_info_struct(in) : nullptr;
    png_structp wr = png_create_write_struct(PNG_LIBPNG_VER_STRING, st, onRelayoutError, onRelayoutWarning);
    png_infop outInfo = wr ? png_create_info_struct(wr) : nullptr;
    if (!inInfo || !outInfo) {
        png_destroy_read_struct(&in, &inInfo, nullptr);
        png_destroy_write_struct(&wr, &outInfo);
        why = QStringLiteral("out of memory");
        return false;
    }
    // setjmp returns nonzero when onRelayoutError jumps back, so every libpng failure after this
    // point lands here.
    if (setjmp(st->jump)) {
        png_destroy_read_struct(&in, &inInfo, nullptr);
        png_destroy_write_struct(&wr, &outInfo);
        why = QString::fromLatin1(st->errorText);
        return false;
    }
    png_set_read_fn(in, st, readFromMemory);
    png_read_info(in, inInfo);
    png_uint_32 width = 0, height = 0;
    int depth = 0, colourType = 0, interlace = 0, compression = 0, filter = 0;
    png_get_IHDR(in, inInfo, &width, &height, &depth, &colourType, &interlace, &compression, &filter);
    // With interlace handling on, png_read_image runs all seven passes and hands back complete
    // rows; depth and colour type are left unchanged.
    png_set_interlace_handling(in);
    png_read_update_info(in, inInfo);
    const size_t rowBytes = png_get_rowbytes(in, inInfo);
    bool allocated = true;
    // An allocation failure is raised as a libpng error only after the catch block, so the longjmp
    // never starts from inside a handler.
    try {
        st->pixels.resize(rowBytes * height);
        st->rows.resize(height);
    } catch (const std::bad_alloc&) {
        allocated = false;
    }
    if (!allocated)
        png_error(in, "out of memory");
    for (png_uint_32 y = 0; y < height; ++y)
        st->rows[y] = st->pixels.data() + rowBytes * y;
    png_read_image(in, st->rows.data());

    png_set_write_fn(wr, st, writeToMemory, flushMemory);
    // Same header as the input, except that interlacing is off.
    png_set_IHDR(wr, outInfo, width, height, depth, colourType, PNG_INTERLACE_NONE, compression, filter);
    // Only the chunks that steer colour are carried over, so the simplified reader converts the
    // copy as it would the original; text and other chunks are left out.
    png_fixed_point gamma = 0;
    if (png_get_gAMA_fixed(in, inInfo, &gamma))
        png_set_gAMA_fixed(wr, outInfo, gamma);
    int intent = 0;
    if (png_get_sRGB(in, inInfo, &intent))
        png_set_sRGB(wr, outInfo, intent);
    png_fixed_point wx, wy, rx, ry, gx, gy, bx, by;
    if (png_get_cHRM_fixed(in, inInfo, &wx, &wy, &rx, &ry, &gx, &gy, &bx, &by))
        png_set_cHRM_fixed(wr, outInfo, wx, wy, rx, ry, gx, gy, bx, by);
    png_charp profileName = nullptr;
    int profileCompression = 0;
    png_bytep profile = nullptr;
    png_uint_32 profileLength = 0;
    if (png_get_iCCP(in, inInfo, &profileName, &profileCompression, &profile, &profileLength))
        png_set_iCCP(wr, outInfo, profileName, profileCompression, profile, profileLength);
    png_bytep alphas = nullptr;
    int alphaCount = 0;
    png_color_16p transparent = nullptr;
    if (png_get_tRNS(in, inInfo, &alphas, &alphaCount, &transparent))
        png_set_tRNS(wr, outInfo, alphas, alphaCount, transparent);
    // Level 0 and no row filter store the rows without compression.
    png_set_compression_level(wr, 0);
    png_set_filter(wr, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_write_info(wr, outInfo);
    png_write_image(wr, st->rows.data());
    png_write_end(wr, outInfo);
    png_destroy_read_struct(&in, &inInfo, nullptr);
    png_destroy_write_struct(&wr, &outInfo);
    out = std::move(st->out);
    return true;
}

} // namespace

DecodeResult decodePng(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = ImageFormat::Png;
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    // Only the header is parsed here; the pixels are decoded by png_image_finish_read.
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
    // Files whose IDAT bytes could not decode to the declared rows are refused before any pixel
    // memory is allocated.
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
    // plain is declared at this level so that the rebuilt file outlives the second begin_read,
    // because the simplified reader reads from this memory again in png_image_finish_read.
    QByteArray plain;
    // Only 16-bit interlaced files take the detour; the first image handle is freed before it.
    if (isSixteenBitInterlaced(data, size)) {
        png_image_free(&image);
        QString why;
        if (!withoutInterlace(data, size, plain, why)) {
            result.error = ImageError::Corrupt;
            result.message = why;
            return result;
        }
        std::memset(&image, 0, sizeof image);
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, plain.constData(), size_t(plain.size()))) {
            result.error = ImageError::Corrupt;
            result.message = QString::fromLatin1(image.message);
            png_image_free(&image);
            return result;
        }
    }
    result.bitmap = makeBitmap(int(image.width), int(image.height));
    if (result.bitmap.isNull()) {
        png_image_free(&image);
        result.error = ImageError::OutOfMemory;
        return result;
    }
    // Asking for BGR without alpha makes libpng blend against the white background passed next;
    // the bitmap's row length is the stride, so rows land in it directly.
    image.format = PNG_FORMAT_BGR;
    png_color white{255, 255, 255};
    if (!png_image_finish_read(&image, &white, result.bitmap.bits(), png_int_32(result.bitmap.bytesPerLine()), nullptr)) {
        result.bitmap = Bitmap();
        result.error = ImageError::Corrupt;
        result.message = QString::fromLatin1(image.message);
        png_image_free(&image);
        return result;
    }
    // A read that succeeded can still carry a warning; the picture is kept and marked damaged with
    // libpng's message.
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
    // The first call, with no buffer, only reports the size needed. The second call writes into a
    // buffer of that size and updates size to the bytes actually written, which the last resize
    // keeps.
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
