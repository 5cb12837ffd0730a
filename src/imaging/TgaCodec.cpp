/*
 * Decodes a TGA byte buffer into a Bitmap of three bytes per pixel, blue first. It checks the
 * 18-byte header and the type and depth, reads an optional colour map into an ARGB palette, and
 * rejects data too short for the pixel count. Pixels are then decoded one at a time, from raw data
 * or run-length packets, converted through the palette or toArgb and blended over white. Each
 * pixel is placed by the descriptor's row and column order. Pixels missing from the data stay
 * white and mark the result damaged instead of failing it. The progress callback is called at 0,
 * every 64 rows and at 100, and can abort.
 */
#include "imaging/TgaCodec.h"

#include "common/base/ByteReader.h"

#include <vector>

namespace kx::imaging {

namespace {

// The most pixels one run-length packet can stand for: a 7-bit count plus one.
constexpr quint64 kRunMaxPixels = 128;

// 0xAARRGGBB from `bytes` bytes of little-endian pixel data.
uint32_t toArgb(const uint8_t* p, int bits, bool grey)
{
    // Grey data: the first byte is the level, and in 16-bit data the second byte is alpha.
    if (grey) {
        const uint32_t v = p[0];
        const uint32_t a = bits == 16 ? p[1] : 255;
        return (a << 24) | (v << 16) | (v << 8) | v;
    }
    switch (bits) {
    case 15:
    case 16: {
        // 5-5-5 colour in a little-endian word. The top bit is not read, so 16-bit pixels come out
        // opaque.
        const uint32_t v = uint32_t(p[0]) | (uint32_t(p[1]) << 8);
        const uint32_t r = (v >> 10) & 31, g = (v >> 5) & 31, b = v & 31;
        // Widens 5 bits to 8 by repeating the top bits: 31 becomes 248 | 7 = 255, and 16 becomes
        // 128 | 4 = 132.
        return 0xFF000000u | (((r << 3) | (r >> 2)) << 16) | (((g << 3) | (g >> 2)) << 8) | ((b << 3) | (b >> 2));
    }
    case 24: return 0xFF000000u | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    case 32: return (uint32_t(p[3]) << 24) | (uint32_t(p[2]) << 16) | (uint32_t(p[1]) << 8) | p[0];
    // Any other depth, such as a palette of 20-bit entries, gives opaque black.
    default: return 0xFF000000u;
    }
}

} // namespace

DecodeResult decodeTga(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = ImageFormat::Tga;
    const base::ByteReader r(data, size);
    // Clears the bitmap so a failed result never carries a partly filled picture.
    auto fail = [&](ImageError e, const char* why) {
        result.bitmap = Bitmap();
        result.error = e;
        result.message = QString::fromLatin1(why);
        return result;
    };
    // The fixed header is 18 bytes; the readLE16 dereferences below depend on this check.
    if (size < 18)
        return fail(ImageError::Corrupt, "header too short");
    const int idLength = data[0], mapType = data[1], type = data[2];
    const int mapFirst = *r.readLE16(3), mapLength = *r.readLE16(5), mapBits = data[7];
    const int w = *r.readLE16(12), h = *r.readLE16(14), bits = data[16], descriptor = data[17];
    // Types 9 to 11 are the run-length forms of 1 to 3.
    const bool rle = type >= 9;
    const int base = rle ? type - 8 : type;
    if (base < 1 || base > 3 || mapType > 1)
        return fail(ImageError::Unsupported, "unsupported TGA type");
    if (w == 0 || h == 0)
        return fail(ImageError::ZeroSize, "zero size");
    const bool mapped = base == 1, grey = base == 3;
    // Colour-mapped data must be 8-bit indexes, and grey data 8 or 16 bits.
    if ((mapped && bits != 8) || (grey && bits != 8 && bits != 16)
        || (base == 2 && bits != 15 && bits != 16 && bits != 24 && bits != 32))
        return fail(ImageError::Unsupported, "unsupported pixel depth");
    if (!bitmapSizeAllowed(w, h))
        return fail(ImageError::TooLarge, "picture too large");

    // Pixel data starts after the header and the image ID field; positions are 64-bit.
    uint64_t pos = 18 + uint64_t(idLength);
    std::vector<uint32_t> palette;
    if (mapType == 1) {
        // Bytes per palette entry: 15 or 16 bits give 2, 24 gives 3, 32 gives 4. 8-bit entries are
        // rejected.
        const int entryBytes = (mapBits + 7) / 8;
        if (entryBytes < 2 || entryBytes > 4)
            return fail(ImageError::Unsupported, "unsupported palette depth");
        if (!r.contains(pos, uint64_t(mapLength) * uint64_t(entryBytes)))
            return fail(ImageError::Corrupt, "palette missing");
        palette.resize(size_t(mapLength));
        for (int i = 0; i < mapLength; ++i)
            palette[size_t(i)] = toArgb(data + pos + uint64_t(i) * uint64_t(entryBytes), mapBits == 15 ? 16 : mapBits, false);
        pos += uint64_t(mapLength) * uint64_t(entryBytes);
    } else if (mapped) {
        return fail(ImageError::Corrupt, "palette missing");
    }

    const int pixelBytes = (bits + 7) / 8;
    const uint64_t pixels = uint64_t(w) * uint64_t(h);
    // Clamped to 0 when the ID field claims more bytes than the buffer has.
    const uint64_t available = pos < size ? size - pos : 0;
    // A run packet repeats one pixel at most 128 times after its one-byte head.
    const bool fits = rle ? dataCanHold(available, pixels * uint64_t(1 + pixelBytes), kRunMaxPixels)
                          : dataCanHold(available, pixels * uint64_t(pixelBytes), 1);
    if (!fits)
        return fail(ImageError::Truncated, "pixel data shorter than the header claims");

    result.bitmap = makeBitmap(w, h);
    if (result.bitmap.isNull())
        return fail(ImageError::OutOfMemory, "out of memory");
    // A false return from the callback aborts before any pixel is written.
    if (options.progress && !options.progress(0))
        return fail(ImageError::Aborted, "aborted");

    // Descriptor bit 5 means rows are stored top first, and bit 4 right to left. By default the
    // first stored row goes to the bottom scan line.
    const bool topDown = (descriptor & 0x20) != 0;
    const bool rightToLeft = (descriptor & 0x10) != 0;
    uint8_t pixel[4] = {0, 0, 0, 0};
    int runLeft = 0;
    bool runIsRepeat = false;
    for (int fy = 0; fy < h; ++fy) {
        uint8_t* row = result.bitmap.scanLine(topDown ? fy : h - 1 - fy);
        for (int fx = 0; fx < w; ++fx) {
            bool have = true;
            if (rle) {
                // A new packet head is read only once the previous run is used up. runLeft
                // persists across rows, so a packet may span a row's end.
                if (runLeft == 0) {
                    const auto head = r.read8(pos);
                    if (!head) {
                        have = false;
                    } else {
                        ++pos;
                        // The high bit marks a repeat packet, and the low 7 bits are the count
                        // minus one: head 0x83 repeats one pixel 4 times.
                        runIsRepeat = (*head & 0x80) != 0;
                        runLeft = (*head & 0x7F) + 1;
                        if (runIsRepeat) {
                            // A repeat packet stores its pixel once; the rest of the run reuses
                            // `pixel`.
                            if (r.contains(pos, uint64_t(pixelBytes))) {
                                std::copy(data + pos, data + pos + pixelBytes, pixel);
                                pos += uint64_t(pixelBytes);
                            } else {
                                have = false;
                            }
                        }
                    }
                }
                // A raw packet reads a fresh pixel for every position it covers.
                if (have && !runIsRepeat) {
                    if (r.contains(pos, uint64_t(pixelBytes))) {
                        std::copy(data + pos, data + pos + pixelBytes, pixel);
                        pos += uint64_t(pixelBytes);
                    } else {
                        have = false;
                    }
                }
                // runLeft drops only on success. Once the data ends, pos stops advancing and every
                // later pixel fails the same way.
                if (have)
                    --runLeft;
            } else if (r.contains(pos, uint64_t(pixelBytes))) {
                std::copy(data + pos, data + pos + pixelBytes, pixel);
                pos += uint64_t(pixelBytes);
            } else {
                have = false;
            }
            // Missing pixels stay white.
            uint32_t argb = 0xFFFFFFFFu;
            if (!have) {
                result.damaged = true;
            } else if (mapped) {
                // Indexes count from the map's first entry; one outside the palette gives opaque
                // black.
                const int index = pixel[0] - mapFirst;
                argb = index >= 0 && size_t(index) < palette.size() ? palette[size_t(index)] : 0xFF000000u;
            } else {
                argb = toArgb(pixel, bits, grey);
            }
            // Lay alpha over white.
            const uint32_t a = argb >> 24, inv = 255 - a;
            uint8_t* d = row + (rightToLeft ? w - 1 - fx : fx) * 3;
            // Rounded blend over white: with alpha 128, a channel of 0 gives (255 * 127 + 127) /
            // 255 = 127, and alpha 255 keeps the channel.
            d[0] = uint8_t(((argb & 255) * a + 255 * inv + 127) / 255);
            d[1] = uint8_t((((argb >> 8) & 255) * a + 255 * inv + 127) / 255);
            d[2] = uint8_t((((argb >> 16) & 255) * a + 255 * inv + 127) / 255);
        }
        // Called at rows 63, 127 and so on, with the percentage done.
        if (options.progress && (fy & 63) == 63 && !options.progress(fy * 100 / h))
            return fail(ImageError::Aborted, "aborted");
    }
    // Damage is not a failure: the bitmap is returned with this message.
    if (result.damaged)
        result.message = QStringLiteral("pixel data incomplete");
    if (options.progress)
        options.progress(100);
    return result;
}

} // namespace kx::imaging
