/*
 * Reads and writes TIFF data held in memory by giving libtiff stream callbacks over either a
 * caller-owned buffer or a growing QByteArray. Decoding checks the directory before any large
 * allocation: zero or oversized dimensions, what the RGBA reader supports, and whether the strip
 * or tile byte counts could expand to the claimed picture. It then decodes into one 32-bit raster,
 * lays it over white and packs it in place into 24-bit rows that the returned Bitmap is given.
 * Encoding writes 24-bit RGB one scanline at a time. Each entry point first mutes libtiff's global
 * message handlers.
 */
#include "imaging/TiffCodec.h"

#include <QByteArray>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include <tiffio.h>

namespace kx::imaging {

namespace {

// Floor and ceiling, 16 MiB and 512 MiB, for the largest single allocation libtiff may make;
// openMem picks a value between them.
constexpr uint64_t kMinSingleAlloc = uint64_t(16) << 20;
constexpr uint64_t kMaxSingleAlloc = uint64_t(512) << 20;

// The best ratio of each coder we let libtiff decode, raw bytes to coded bytes.
quint64 bestRatioOf(uint16_t compression)
{
    switch (compression) {
    case COMPRESSION_NONE: return 1;
    case COMPRESSION_PACKBITS: return 64;       // 128 repeats in two bytes
    case COMPRESSION_LZW: return 2731;          // a 12-bit code stands for at most 4096 bytes
    case COMPRESSION_DEFLATE:
    case COMPRESSION_ADOBE_DEFLATE: return 1032; // a 258-byte match in two bits
    // Other coders get the general pixels-per-byte ceiling.
    default: return kMaxPixelsPerDataByte;
    }
}

bool isFaxCoding(uint16_t compression)
{
    return compression == COMPRESSION_CCITTRLE || compression == COMPRESSION_CCITTRLEW
           || compression == COMPRESSION_CCITTFAX3 || compression == COMPRESSION_CCITTFAX4;
}

// Whether the strips or tiles in the file can hold the picture its directory claims: their
// byte counts, cut at the end of the file, against the raw size and the coder's best ratio.
bool stripsCanHold(TIFF* tif, uint64_t fileSize, uint32_t width, uint32_t height)
{
    uint16_t compression = COMPRESSION_NONE;
    TIFFGetFieldDefaulted(tif, TIFFTAG_COMPRESSION, &compression);
    const bool tiled = TIFFIsTiled(tif);
    // With separate planes libtiff counts every plane's strips, so count covers all planes; the
    // per-plane row walk below relies on that.
    const uint32_t count = tiled ? TIFFNumberOfTiles(tif) : TIFFNumberOfStrips(tif);
    if (count == 0)
        return false;
    uint64_t stored = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const uint64_t offset = TIFFGetStrileOffset(tif, i), bytes = TIFFGetStrileByteCount(tif, i);
        // A strip that starts past the end adds nothing and one that runs over it counts only up
        // to the end, so an inflated byte count cannot raise the total beyond the file.
        if (offset < fileSize)
            stored += std::min(bytes, fileSize - offset);
    }
    stored = std::min(stored, fileSize); // strips may share their bytes

    // A first cut on pixels alone, before the per-coder raw sizes are worked out.
    if (!dataCanHold(stored, uint64_t(width) * height, kMaxPixelsPerDataByte))
        return false;
    uint64_t raw = 0, rows = 0;
    if (tiled) {
        uint32_t tileLength = 0;
        TIFFGetField(tif, TIFFTAG_TILELENGTH, &tileLength);
        raw = uint64_t(TIFFTileSize64(tif)) * count;
        // Tile rows are counted once per tile, so rows grows with the tile count and not with the
        // picture height.
        rows = uint64_t(tileLength) * count;
    } else {
        uint32_t rowsPerStrip = height;
        TIFFGetFieldDefaulted(tif, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
        // The clamp keeps the divisor non-zero and caps a rows-per-strip larger than the picture
        // at one strip per plane.
        rowsPerStrip = std::clamp<uint32_t>(rowsPerStrip, 1, height);
        // Strips per plane: height 100 with 30 rows per strip gives 4 strips of 30, 30, 30 and 10
        // rows.
        const uint32_t perPlane = (height + rowsPerStrip - 1) / rowsPerStrip;
        for (uint32_t i = 0; i < count; ++i) {
            // The strip index wraps every perPlane strips, so with separate planes strip 5 of that
            // example starts at row 30 of the second plane.
            const uint32_t first = (i % perPlane) * rowsPerStrip;
            const uint32_t n = first < height ? std::min(rowsPerStrip, height - first) : 0;
            raw += uint64_t(TIFFVStripSize64(tif, n));
            rows += n;
        }
    }
    // Fax coding spends at least one bit on a row, however wide.
    if (isFaxCoding(compression))
        return dataCanHold(stored, rows, 8);
    return dataCanHold(stored, raw, bestRatioOf(compression));
}

// Release function handed to the Bitmap for the raster's block, which comes from malloc and
// realloc.
void freeRaster(void* p)
{
    std::free(p);
}

// A read-only or growing in-memory stream for TIFFClientOpen.
struct MemStream {
    const uint8_t* data = nullptr;
    size_t size = 0;
    // When set, reads, seeks and size all use the bytes written so far and data and size are
    // ignored.
    QByteArray* out = nullptr; // writing when set
    uint64_t pos = 0;
};

tsize_t memRead(thandle_t h, tdata_t buf, tsize_t n)
{
    auto* s = static_cast<MemStream*>(h);
    // Reads on a writing stream see only what has been written so far.
    const uint64_t avail = s->out ? uint64_t(s->out->size()) : s->size;
    // Returning 0 at or past the end gives libtiff a short read.
    if (n <= 0 || s->pos >= avail)
        return 0;
    const uint64_t count = std::min<uint64_t>(uint64_t(n), avail - s->pos);
    const uint8_t* src = s->out ? reinterpret_cast<const uint8_t*>(s->out->constData()) : s->data;
    std::memcpy(buf, src + s->pos, count);
    s->pos += count;
    return tsize_t(count);
}

tsize_t memWrite(thandle_t h, tdata_t buf, tsize_t n)
{
    auto* s = static_cast<MemStream*>(h);
    // A reading stream refuses every write.
    if (!s->out || n < 0)
        return -1;
    const uint64_t end = s->pos + uint64_t(n);
    // A write after a seek past the end fills the gap with zeros.
    if (end > uint64_t(s->out->size()))
        s->out->resize(qsizetype(end), '\0');
    std::memcpy(s->out->data() + s->pos, buf, size_t(n));
    s->pos = end;
    return n;
}

toff_t memSeek(thandle_t h, toff_t off, int whence)
{
    auto* s = static_cast<MemStream*>(h);
    const uint64_t size = s->out ? uint64_t(s->out->size()) : s->size;
    uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = s->pos;
    else if (whence == SEEK_END)
        base = size;
    // toff_t is unsigned, so SEEK_SET starts from 0 and the offset is added as given.
    const uint64_t target = base + off;
    // A reading stream cannot seek past its end; a writing one may, and memWrite fills the gap
    // when it writes.
    if (!s->out && target > size)
        return toff_t(-1);
    s->pos = target;
    return target;
}

// The buffer belongs to the caller, so closing frees nothing.
int memClose(thandle_t) { return 0; }

toff_t memSize(thandle_t h)
{
    auto* s = static_cast<MemStream*>(h);
    return s->out ? toff_t(s->out->size()) : toff_t(s->size);
}

// Returning 0 tells libtiff the data cannot be mapped, so every read goes through memRead.
int memMap(thandle_t, tdata_t*, toff_t*) { return 0; }
void memUnmap(thandle_t, tdata_t, toff_t) {}

// Reports each message as handled and drops it.
int silentHandler(TIFF*, void*, const char*, const char*, va_list) { return 1; }

TIFF* openMem(MemStream* s, const char* mode)
{
    TIFFOpenOptions* opts = TIFFOpenOptionsAlloc();
    TIFFOpenOptionsSetErrorHandlerExtR(opts, silentHandler, nullptr);
    TIFFOpenOptionsSetWarningHandlerExtR(opts, silentHandler, nullptr);
    // The strip tables and buffers of a small file stay small; a big one may need a whole
    // picture in one strip.
    const uint64_t known = s->out ? 0 : uint64_t(s->size);
    // Scales with the input size, clamped to 16..512 MiB, so a small file still gets 16 MiB; a
    // writing stream has no known size and always gets the ceiling.
    const uint64_t limit = std::clamp<uint64_t>(known * kMaxPixelsPerDataByte / 4, kMinSingleAlloc, kMaxSingleAlloc);
    TIFFOpenOptionsSetMaxSingleMemAlloc(opts, tmsize_t(s->out ? kMaxSingleAlloc : limit));
    TIFF* tif = TIFFClientOpenExt("memory", mode, s, memRead, memWrite, memSeek, memClose, memSize, memMap,
                                  memUnmap, opts);
    // Freed whether or not the open succeeded.
    TIFFOpenOptionsFree(opts);
    return tif;
}

void silenceGlobalHandlers()
{
    // call_once lets concurrent first callers on any thread set the null global handlers exactly
    // once per process.
    static std::once_flag once;
    std::call_once(once, [] {
        TIFFSetErrorHandler(nullptr);
        TIFFSetWarningHandler(nullptr);
    });
}

int resolutionToDpi(TIFF* tif, ttag_t tag)
{
    float value = 0;
    uint16_t unit = RESUNIT_INCH;
    // Missing, zero, negative, NaN and absurdly large values all give 0, meaning unknown.
    if (!TIFFGetField(tif, tag, &value) || !(value > 0) || value > 1e6f)
        return 0;
    TIFFGetFieldDefaulted(tif, TIFFTAG_RESOLUTIONUNIT, &unit);
    // Per-centimetre values are converted and rounded: 118.11 dots per cm gives 300.
    if (unit == RESUNIT_CENTIMETER)
        return int(value * 2.54f + 0.5f);
    if (unit == RESUNIT_INCH)
        return int(value + 0.5f);
    // Any other unit, such as none, gives no DPI.
    return 0;
}

} // namespace

ImageInfo probeTiff(const uint8_t* data, size_t size)
{
    silenceGlobalHandlers();
    ImageInfo info;
    info.format = ImageFormat::Tiff;
    MemStream s{data, size, nullptr, 0};
    // The "m" flag stops libtiff from trying to map the stream.
    TIFF* tif = openMem(&s, "rm");
    if (!tif) {
        info.error = ImageError::Corrupt;
        return info;
    }
    uint32_t w = 0, h = 0;
    uint16_t bps = 1, spp = 1;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFClose(tif);
    // Dimensions above INT_MAX are clamped so the int fields stay non-negative.
    info.width = int(std::min<uint32_t>(w, 0x7fffffff));
    info.height = int(std::min<uint32_t>(h, 0x7fffffff));
    info.bitsPerSample = bps;
    info.samplesPerPixel = spp;
    info.bitsPerPixel = bps * spp;
    // The other fields are still filled when a dimension is zero.
    if (info.width == 0 || info.height == 0)
        info.error = ImageError::ZeroSize;
    return info;
}

DecodeResult decodeTiff(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    silenceGlobalHandlers();
    DecodeResult result;
    result.format = ImageFormat::Tiff;
    MemStream s{data, size, nullptr, 0};
    TIFF* tif = openMem(&s, "rm");
    if (!tif) {
        result.error = ImageError::Corrupt;
        return result;
    }
    uint32_t w = 0, h = 0;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
    if (w == 0 || h == 0) {
        TIFFClose(tif);
        result.error = ImageError::ZeroSize;
        return result;
    }
    // Checked before any pixel memory is taken, since the raster below needs w * h * 4 bytes.
    if (!bitmapSizeAllowed(w, h)) {
        TIFFClose(tif);
        result.error = ImageError::TooLarge;
        return result;
    }
    char emsg[1024] = {};
    // On refusal emsg holds libtiff's reason, which is passed on as the message.
    if (!TIFFRGBAImageOK(tif, emsg)) {
        TIFFClose(tif);
        result.error = ImageError::Unsupported;
        result.message = QString::fromLatin1(emsg);
        return result;
    }
    // libtiff's RGBA reader takes CMYK at 8 bits only, but says so only once it reads, in words
    // that read like damage.
    uint16_t photometric = PHOTOMETRIC_MINISBLACK, bitsPerSample = 1;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &bitsPerSample);
    if (photometric == PHOTOMETRIC_SEPARATED && bitsPerSample != 8) {
        TIFFClose(tif);
        result.error = ImageError::Unsupported;
        result.message = QStringLiteral("%1-bit CMYK").arg(bitsPerSample);
        return result;
    }
    // Catches a truncated or inflated directory before it can cost the raster allocation.
    if (!stripsCanHold(tif, size, w, h)) {
        TIFFClose(tif);
        result.error = ImageError::Truncated;
        result.message = QStringLiteral("strip data shorter than the directory claims");
        return result;
    }
    // A progress callback that returns false here aborts before anything large is allocated.
    if (options.progress && !options.progress(0)) {
        TIFFClose(tif);
        result.error = ImageError::Aborted;
        return result;
    }
    // libtiff fills a 32-bit raster; the bitmap's 24-bit rows are then packed into the same
    // block, so a picture never costs both at once.
    const size_t stride = (size_t(w) * 3 + 3) & ~size_t(3);
    auto* raster = static_cast<uint32_t*>(std::malloc(size_t(w) * h * 4));
    if (!raster) {
        TIFFClose(tif);
        result.error = ImageError::OutOfMemory;
        return result;
    }
    // TOPLEFT puts the picture's top row first in the raster; stop 0 lets libtiff read on after a
    // read error instead of stopping at it.
    const int ok = TIFFReadRGBAImageOriented(tif, w, h, raster, ORIENTATION_TOPLEFT, 0);
    // Read before the handle is closed.
    result.xDpi = resolutionToDpi(tif, TIFFTAG_XRESOLUTION);
    result.yDpi = resolutionToDpi(tif, TIFFTAG_YRESOLUTION);
    TIFFClose(tif);
    if (!ok || (options.progress && !options.progress(80))) {
        std::free(raster);
        // A failed read is Corrupt; a read that succeeded but was cancelled at 80 is Aborted.
        result.error = ok ? ImageError::Aborted : ImageError::Corrupt;
        return result;
    }
    // The raster is premultiplied RGBA; lay it over white. Each packed pixel ends before the
    // next raster pixel starts (stride <= 4 * w), so the packing never overwrites unread input.
    auto* bytes = reinterpret_cast<uint8_t*>(raster);
    for (uint32_t y = 0; y < h; ++y) {
        const uint32_t* src = raster + size_t(y) * w;
        uint8_t* dst = bytes + size_t(y) * stride;
        for (uint32_t x = 0; x < w; ++x, dst += 3) {
            const uint32_t p = src[x];
            // Premultiplied data means adding the uncovered share 255 - a to each channel
            // composites over white: a fully transparent pixel becomes 255, 255, 255, and the min
            // keeps a channel above its alpha from wrapping.
            const uint32_t a = TIFFGetA(p), inv = 255 - a;
            // Bytes go blue, green, red, the order encodeTiff reads back from a bitmap.
            dst[0] = uint8_t(std::min<uint32_t>(255, TIFFGetB(p) + inv));
            dst[1] = uint8_t(std::min<uint32_t>(255, TIFFGetG(p) + inv));
            dst[2] = uint8_t(std::min<uint32_t>(255, TIFFGetR(p) + inv));
        }
    }
    // Gives back the unused tail of the 4-byte block; if realloc fails the original block is still
    // valid and is used as is.
    if (void* shrunk = std::realloc(raster, stride * h))
        bytes = static_cast<uint8_t*>(shrunk);
    // The block and freeRaster are handed over together as the pixels and their release function.
    result.bitmap = Bitmap(bytes, int(w), int(h), qsizetype(stride), kBitmapFormat, freeRaster, bytes);
    if (result.bitmap.isNull()) {
        // On a null Bitmap the block is freed here instead.
        std::free(bytes);
        result.error = ImageError::OutOfMemory;
        return result;
    }
    // The last callback's result is ignored because the picture is already complete.
    if (options.progress)
        options.progress(100);
    return result;
}

ImageError encodeTiff(const Bitmap& bitmap, const EncodeOptions& options, QByteArray& out)
{
    silenceGlobalHandlers();
    // Cleared up front so every failure leaves out empty.
    out.clear();
    if (!isBitmap(bitmap))
        return ImageError::InvalidBitmap;
    MemStream s{nullptr, 0, &out, 0};
    TIFF* tif = openMem(&s, "w");
    if (!tif)
        return ImageError::WriteFailed;
    const int w = bitmap.width(), h = bitmap.height();
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(h));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 3);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
    TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    // A DPI below 1 is written as 1.
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, float(std::max(1, options.xDpi)));
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, float(std::max(1, options.yDpi)));
    // libtiff picks the rows per strip for its default strip size.
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tif, 0));
    std::vector<uint8_t> row(size_t(w) * 3);
    bool ok = true;
    for (int y = 0; y < h && ok; ++y) {
        const uint8_t* src = bitmap.constScanLine(y);
        for (int x = 0; x < w; ++x) {
            // The bitmap holds blue, green, red; the file gets red, green, blue.
            row[size_t(x) * 3] = src[x * 3 + 2];
            row[size_t(x) * 3 + 1] = src[x * 3 + 1];
            row[size_t(x) * 3 + 2] = src[x * 3];
        }
        // Rows go out in order, and the first failed row ends the loop.
        ok = TIFFWriteScanline(tif, row.data(), uint32_t(y), 0) == 1;
    }
    // Also runs on failure, so the handle is released before out is cleared.
    TIFFClose(tif); // writes the directory
    if (!ok) {
        out.clear();
        return ImageError::WriteFailed;
    }
    return ImageError::None;
}

} // namespace kx::imaging
