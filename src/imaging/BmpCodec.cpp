/*
 * Decodes Windows bitmap bytes into a 24-bit BGR Bitmap and encodes a Bitmap back as an
 * uncompressed 24-bit file. decodeBmp reads the file header and either a 12-byte core header or a
 * 40 to 4096-byte info header, then checks size, compression and bit depth. It builds the palette
 * and channel masks and confirms the data can hold the picture before allocating. Rows are then
 * unpacked directly, or passed through decodeRle onto a background of palette entry 0. Short data
 * marks the result damaged instead of failing it, and RowProgress reports sixteenths of the rows
 * and may abort.
 */
#include "imaging/BmpCodec.h"

#include "common/base/ByteReader.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

namespace kx::imaging {

namespace {

// A run's count is one byte, so two bytes of RLE data yield at most 255 pixels; this bounds how
// few bytes could still cover the picture.
constexpr quint64 kRleMaxPixelsPerTwoBytes = 255;

// One colour field of a bit-field mask: the mask itself, the shift to its lowest set bit, and the
// largest field value after shifting (0 for an empty mask).
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    uint32_t max = 0;
};

// Example: mask 0x03E0 gives shift 5 and max 0x1F.
Channel channelOf(uint32_t mask)
{
    Channel c;
    c.mask = mask;
    if (!mask)
        return c;
    // Ends because the mask is non-zero here.
    while (!((mask >> c.shift) & 1))
        ++c.shift;
    c.max = mask >> c.shift;
    while (c.max & (c.max + 1)) // not contiguous: keep the low run only
        c.max &= c.max >> 1;
    return c;
}

// Scales a field to 0..255 with rounding. For max 31 and field 16, (16*255+15)/31 = 132; an absent
// channel (max 0) reads as 0.
inline uint8_t extract(const Channel& c, uint32_t v)
{
    if (!c.max)
        return 0;
    const uint32_t x = ((v & c.mask) >> c.shift) & c.max;
    return uint8_t((uint64_t(x) * 255 + c.max / 2) / c.max);
}

using Palette = std::array<uint32_t, 256>; // 0x00RRGGBB

// Stores a 0x00RRGGBB palette value in the bitmap's byte order: blue, green, red.
inline void putColour(uint8_t* p, uint32_t rgb)
{
    p[0] = uint8_t(rgb);
    p[1] = uint8_t(rgb >> 8);
    p[2] = uint8_t(rgb >> 16);
}

// Progress every 1/16 of the rows; false when the caller aborts.
struct RowProgress {
    // Held by reference, so the progress object must not outlive the options it came from.
    const ProgressFn& fn;
    int rows;
    int lastStep = -1;
    // step = done*16/rows. With 100 rows and done 50, step is 8 and 50 % is reported. The callback
    // runs only when the step changes and is capped at 99, so 100 is left for the caller.
    bool at(int done)
    {
        if (!fn || rows <= 0)
            return true;
        const int step = int(int64_t(done) * 16 / rows);
        if (step == lastStep)
            return true;
        lastStep = step;
        return fn(std::min(99, step * 100 / 16));
    }
};

// Reads two-byte pairs from pos. A non-zero first byte repeats the second byte's index that many
// times. A zero first byte escapes: 0 ends the line, 1 ends the picture, 2 moves by a delta, and
// any other n is a literal run of n indices padded to an even byte count. Pixels beyond the
// picture are dropped but still advance x. Running out of data or of the guard sets damaged; the
// result is always true.
bool decodeRle(const base::ByteReader& r, uint64_t pos, bool four, const Palette& pal, int colours, Bitmap& bmp,
               bool topDown, bool& damaged)
{
    const int w = bmp.width(), h = bmp.height();
    int x = 0, y = 0; // y counts rows in file order
    auto pixel = [&](int index) {
        if (x < w && y < h) {
            const int row = topDown ? y : h - 1 - y;
            // The index is clamped to the last palette entry, so a short palette is never read
            // past; callers pass at least 1.
            putColour(bmp.scanLine(row) + x * 3, pal[size_t(std::min(index, colours - 1))]);
        }
        ++x;
    };
    // Caps the pairs processed, scaled to picture and file size; exhausting it counts as damage.
    const uint64_t guardMax = uint64_t(w) * h * 2 + r.size() + 16;
    for (uint64_t guard = 0; guard < guardMax; ++guard) {
        const auto a = r.read8(pos), b = r.read8(pos + 1);
        if (!a || !b) {
            damaged = true;
            return true;
        }
        pos += 2;
        if (*a > 0) {
            for (int i = 0; i < *a; ++i)
                pixel(four ? ((i & 1) ? (*b & 15) : (*b >> 4)) : *b);
            continue;
        }
        switch (*b) {
        case 0: x = 0; ++y; break;
        case 1: return true;
        case 2: {
            const auto dx = r.read8(pos), dy = r.read8(pos + 1);
            if (!dx || !dy) {
                damaged = true;
                return true;
            }
            pos += 2;
            x += *dx;
            y += *dy;
            break;
        }
        default: {
            const int n = *b;
            // A 4-bit literal of 5 indices takes 3 bytes.
            const int bytes = four ? (n + 1) / 2 : n;
            if (!r.contains(pos, uint64_t(bytes))) {
                damaged = true;
                return true;
            }
            for (int i = 0; i < n; ++i) {
                const uint8_t v = r.data()[pos + uint64_t(four ? i / 2 : i)];
                pixel(four ? ((i & 1) ? (v & 15) : (v >> 4)) : v);
            }
            // Literal data is padded to whole 16-bit words: 3 bytes advance pos by 4.
            pos += uint64_t(bytes + (bytes & 1));
            break;
        }
        }
        // Nothing past the last row can be drawn, so the decode stops without needing an end
        // marker.
        if (y >= h)
            return true;
    }
    damaged = true;
    return true;
}

} // namespace

DecodeResult decodeBmp(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = ImageFormat::Bmp;
    const base::ByteReader r(data, size);
    // Resets the bitmap, so every failed result carries a null bitmap with the error and message.
    auto fail = [&](ImageError e, const char* why) {
        result.bitmap = Bitmap();
        result.error = e;
        result.message = QString::fromLatin1(why);
        return result;
    };
    // 26 bytes cover the file header and the core header fields read below.
    if (size < 26 || data[0] != 'B' || data[1] != 'M')
        return fail(ImageError::UnknownFormat, "no bitmap signature");
    const uint32_t dataOffset = *r.readLE32(10);
    const uint32_t hs = *r.readLE32(14);
    int64_t width = 0, height = 0;
    int bits = 0;
    uint32_t compression = 0, coloursUsed = 0;
    // The palette follows the header unless separate mask fields sit in between.
    uint64_t paletteAt = 14 + uint64_t(hs);
    int paletteEntrySize = 4;
    std::array<uint32_t, 3> masks{0, 0, 0};
    bool topDown = false;

    // A core header has 16-bit dimensions, no compression and 3-byte palette entries.
    if (hs == 12) {
        width = *r.readLE16(18);
        height = *r.readLE16(20);
        bits = *r.readLE16(24);
        paletteEntrySize = 3;
    } else if (hs >= 40 && hs <= 4096 && r.contains(14, hs)) {
        width = int32_t(*r.readLE32(18));
        const int32_t h = int32_t(*r.readLE32(22));
        // A negative height means the first stored row is the top one.
        topDown = h < 0;
        height = topDown ? -int64_t(h) : h;
        bits = *r.readLE16(28);
        compression = *r.readLE32(30);
        const uint32_t xppm = *r.readLE32(38), yppm = *r.readLE32(42);
        // Pixels per metre times 0.0254 gives DPI: 11811 becomes 300. The clamp keeps the product
        // within int.
        result.xDpi = int(std::lround(std::min<uint32_t>(xppm, 10000000u) * 0.0254));
        result.yDpi = int(std::lround(std::min<uint32_t>(yppm, 10000000u) * 0.0254));
        coloursUsed = *r.readLE32(46);
        if (compression == 3 || compression == 6) {
            // For every accepted header size except 41..51, this offset is 54. With a bare 40-byte
            // header the masks form a separate block after it, so the palette moves past 12 bytes,
            // or 16 when an alpha mask is present.
            const uint64_t at = hs >= 52 ? 54 : 14 + uint64_t(hs);
            if (!r.contains(at, 12))
                return fail(ImageError::Corrupt, "bit-field masks missing");
            masks = {*r.readLE32(at), *r.readLE32(at + 4), *r.readLE32(at + 8)};
            if (hs == 40)
                paletteAt += compression == 6 ? 16 : 12;
        }
    } else {
        return fail(ImageError::Corrupt, "unknown header size");
    }
    // A negative width is corrupt; a zero width or height is reported as ZeroSize.
    if (width <= 0 || height <= 0)
        return fail(width < 0 ? ImageError::Corrupt : ImageError::ZeroSize, "zero size");
    if (!bitmapSizeAllowed(width, height))
        return fail(ImageError::TooLarge, "picture too large");
    const bool rle8 = compression == 1, rle4 = compression == 2;
    const bool fields = compression == 3 || compression == 6;
    if (!(compression == 0 || (rle8 && bits == 8) || (rle4 && bits == 4) || (fields && (bits == 16 || bits == 32))))
        return fail(ImageError::Unsupported, "unsupported compression");
    if (!(bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32))
        return fail(ImageError::Unsupported, "unsupported bit count");
    // Compressed data has no top-down form, and decodeRle is only called bottom-up.
    if ((rle4 || rle8) && topDown)
        return fail(ImageError::Corrupt, "compressed bitmaps are bottom-up");

    Palette pal{};
    int colours = 0;
    if (bits <= 8) {
        const int maxColours = 1 << bits;
        // Example: 8 bits with 16 colours used gives 16 entries; 0 or an oversized count gives all
        // 256.
        colours = coloursUsed == 0 || coloursUsed > uint32_t(maxColours) ? maxColours : int(coloursUsed);
        for (int i = 0; i < colours; ++i) {
            const uint64_t at = paletteAt + uint64_t(i) * uint64_t(paletteEntrySize);
            if (!r.contains(at, 3)) {
                // A cut-off palette keeps the entries read, but at least one, so the colours-1
                // clamp never goes negative.
                colours = std::max(i, 1);
                break;
            }
            pal[size_t(i)] = uint32_t(data[at]) | (uint32_t(data[at + 1]) << 8) | (uint32_t(data[at + 2]) << 16);
        }
    }
    // Uncompressed 16-bit pixels are 5-5-5 and 32-bit pixels are 8-8-8 with the top byte ignored.
    if (!fields && bits == 16)
        masks = {0x7C00, 0x03E0, 0x001F};
    if (!fields && bits == 32)
        masks = {0x00FF0000, 0x0000FF00, 0x000000FF};
    const Channel red = channelOf(masks[0]), green = channelOf(masks[1]), blue = channelOf(masks[2]);

    if (dataOffset >= size)
        return fail(ImageError::Truncated, "pixel data missing");
    // The last row may lack its padding; everything else must be there before we allocate.
    const uint64_t stride = (uint64_t(width) * uint64_t(bits) + 31) / 32 * 4;
    const uint64_t rowBytes = (uint64_t(width) * uint64_t(bits) + 7) / 8;
    const uint64_t available = size - dataOffset;
    const bool fits = rle4 || rle8
        // A run packs at most 255 pixels into two bytes.
        ? dataCanHold(available, 2 * uint64_t(width) * uint64_t(height), kRleMaxPixelsPerTwoBytes)
        : dataCanHold(available, stride * uint64_t(height - 1) + rowBytes, 1);
    if (!fits)
        return fail(ImageError::Truncated, "pixel data shorter than the header claims");

    result.bitmap = makeBitmap(int(width), int(height));
    if (result.bitmap.isNull())
        return fail(ImageError::OutOfMemory, "out of memory");
    Bitmap& bmp = result.bitmap;
    const int w = int(width), h = int(height);
    RowProgress progress{options.progress, h};
    if (!progress.at(0))
        return fail(ImageError::Aborted, "aborted");

    if (rle4 || rle8) {
        // Pixels that deltas or an early end skip keep palette entry 0.
        for (int y = 0; y < h; ++y) {
            uint8_t* row = bmp.scanLine(y);
            for (int x = 0; x < w; ++x)
                putColour(row + x * 3, pal[0]);
        }
        decodeRle(r, dataOffset, rle4, pal, std::max(colours, 1), bmp, false, result.damaged);
    } else {
        for (int fy = 0; fy < h; ++fy) {
            if (!progress.at(fy))
                return fail(ImageError::Aborted, "aborted");
            uint8_t* dst = bmp.scanLine(topDown ? fy : h - 1 - fy);
            const uint64_t at = dataOffset + uint64_t(fy) * stride;
            // Only the stored bytes of a row are needed, not its padding.
            if (!r.contains(at, rowBytes)) {
                // Short file: the rows that are there stay, the rest is white.
                std::memset(dst, 0xFF, size_t(w) * 3);
                result.damaged = true;
                continue;
            }
            const uint8_t* src = data + at;
            switch (bits) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / bits, mask = (1 << bits) - 1;
                for (int x = 0; x < w; ++x) {
                    // For 4 bits, even x reads the high nibble (shift 4) and odd x the low one;
                    // for 1 bit, x=0 reads bit 7.
                    const int shift = 8 - bits * (x % perByte + 1);
                    const int index = (src[x / perByte] >> shift) & mask;
                    putColour(dst + x * 3, pal[size_t(std::min(index, std::max(colours, 1) - 1))]);
                }
                break;
            }
            case 16:
                for (int x = 0; x < w; ++x) {
                    // A 16-bit little-endian pixel, split through the red, green and blue masks
                    // into B, G, R.
                    const uint32_t v = uint32_t(src[x * 2]) | (uint32_t(src[x * 2 + 1]) << 8);
                    dst[x * 3] = extract(blue, v);
                    dst[x * 3 + 1] = extract(green, v);
                    dst[x * 3 + 2] = extract(red, v);
                }
                break;
            case 24:
                // 24-bit rows are already blue, green, red.
                std::memcpy(dst, src, size_t(w) * 3);
                break;
            case 32:
                for (int x = 0; x < w; ++x) {
                    const uint8_t* s = src + x * 4;
                    const uint32_t v = uint32_t(s[0]) | (uint32_t(s[1]) << 8) | (uint32_t(s[2]) << 16) | (uint32_t(s[3]) << 24);
                    dst[x * 3] = extract(blue, v);
                    dst[x * 3 + 1] = extract(green, v);
                    dst[x * 3 + 2] = extract(red, v);
                }
                break;
            }
        }
    }
    if (result.damaged)
        result.message = QStringLiteral("pixel data incomplete");
    // The final 100 is sent only on success, after the capped per-row reports.
    if (options.progress)
        options.progress(100);
    return result;
}

// Clears out first, so a failure leaves it empty. Writes a 54-byte header followed by 24-bit rows,
// bottom row first, each padded to 4 bytes.
ImageError encodeBmp(const Bitmap& bitmap, const EncodeOptions& options, QByteArray& out)
{
    out.clear();
    if (!isBitmap(bitmap))
        return ImageError::InvalidBitmap;
    const int w = bitmap.width(), h = bitmap.height();
    // Width 3 gives 9 bytes rounded up to 12.
    const uint64_t stride = (uint64_t(w) * 3 + 3) & ~uint64_t(3);
    const uint64_t imageSize = stride * uint64_t(h);
    const uint64_t fileSize = 54 + imageSize;
    // The file size field is 32 bits wide.
    if (fileSize > 0xFFFFFFFFull)
        return ImageError::WriteFailed;
    out.resize(qsizetype(fileSize));
    auto* p = reinterpret_cast<uint8_t*>(out.data());
    // Zeroing the header leaves compression, colour counts and other unset fields at 0.
    std::memset(p, 0, 54);
    auto put16 = [&](int at, uint32_t v) { p[at] = uint8_t(v); p[at + 1] = uint8_t(v >> 8); };
    auto put32 = [&](int at, uint32_t v) { put16(at, v & 0xFFFF); put16(at + 2, v >> 16); };
    p[0] = 'B';
    p[1] = 'M';
    put32(2, uint32_t(fileSize));
    put32(10, 54);
    put32(14, 40);
    put32(18, uint32_t(w));
    // A positive height declares bottom-up rows.
    put32(22, uint32_t(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, uint32_t(imageSize));
    // DPI divided by 0.0254 gives pixels per metre: 300 becomes 11811; negative values become 0.
    put32(38, uint32_t(std::lround(std::max(0, options.xDpi) / 0.0254)));
    put32(42, uint32_t(std::lround(std::max(0, options.yDpi) / 0.0254)));
    for (int y = 0; y < h; ++y) {
        uint8_t* dst = p + 54 + uint64_t(h - 1 - y) * stride;
        std::memcpy(dst, bitmap.constScanLine(y), size_t(w) * 3);
        // QByteArray::resize leaves new bytes uninitialised, so the padding must be zeroed.
        std::memset(dst + size_t(w) * 3, 0, size_t(stride - uint64_t(w) * 3));
    }
    return ImageError::None;
}

} // namespace kx::imaging
