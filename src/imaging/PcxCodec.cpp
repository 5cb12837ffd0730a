/*
 * Decodes a run-length encoded PCX file into a 24-bit bitmap. After the header checks (size, a
 * supported plane layout, line length, bitmap limits and enough compressed bytes), the palette is
 * set up for the two palette layouts. Each row is then expanded into one line buffer holding every
 * plane and converted pixel by pixel. Runs may carry over from one row into the next, and data
 * that end early give a zero-filled picture marked damaged rather than an error. The progress
 * callback is asked at the start, every 64 rows and at the end, and can abort.
 */
#include "imaging/PcxCodec.h"

#include "common/base/ByteReader.h"

#include <cstring>
#include <vector>

namespace kx::imaging {

namespace {
constexpr size_t kHeaderBytes = 128;
constexpr quint64 kRunMaxBytes = 63;
} // namespace

DecodeResult decodePcx(const uint8_t* data, size_t size, const DecodeOptions& options)
{
    DecodeResult result;
    result.format = ImageFormat::Pcx;
    const base::ByteReader r(data, size);
    auto fail = [&](ImageError e, const char* why) {
        result.bitmap = Bitmap();
        result.error = e;
        result.message = QString::fromLatin1(why);
        return result;
    };
    // Anything shorter than the 128-byte header, or without the expected first and third bytes, is
    // reported as some other format.
    if (size < kHeaderBytes || data[0] != 0x0A || data[2] != 1)
        return fail(ImageError::UnknownFormat, "no PCX header");
    const int bits = data[3];
    const int xmin = *r.readLE16(4), ymin = *r.readLE16(6), xmax = *r.readLE16(8), ymax = *r.readLE16(10);
    const int planes = data[65];
    const int bytesPerLine = *r.readLE16(66);
    if (xmax < xmin || ymax < ymin)
        return fail(ImageError::ZeroSize, "zero size");
    // Header fields are 16-bit little endian and the bounds are inclusive, so xmin 0 and xmax 639
    // give w = 640.
    const int w = xmax - xmin + 1, h = ymax - ymin + 1;
    result.xDpi = *r.readLE16(12);
    result.yDpi = *r.readLE16(14);
    const bool mono = bits == 1 && planes == 1;
    const bool ega = bits == 1 && planes == 4;
    const bool indexed = bits == 8 && planes == 1;
    const bool truecolour = bits == 8 && planes == 3;
    if (!(mono || ega || indexed || truecolour))
        return fail(ImageError::Unsupported, "unsupported PCX layout");
    // Each plane row must hold w * bits bits: a 640-wide mono picture needs a bytesPerLine of at
    // least 80.
    if (uint64_t(bytesPerLine) * 8 < uint64_t(w) * uint64_t(bits) || bytesPerLine == 0)
        return fail(ImageError::Corrupt, "line length too short");
    if (!bitmapSizeAllowed(w, h))
        return fail(ImageError::TooLarge, "picture too large");

    uint32_t palette[256] = {};
    if (indexed) {
        bool found = false;
        // A 256-colour file may end with a marker byte and 768 palette bytes, R, G, B per entry,
        // packed here as 0xRRGGBB; without the marker, index i becomes the grey i * 0x010101.
        if (size >= 769 && data[size - 769] == 0x0C) {
            for (int i = 0; i < 256; ++i) {
                const uint8_t* p = data + size - 768 + i * 3;
                palette[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
            }
            found = true;
        }
        if (!found) // no palette: grey levels
            for (int i = 0; i < 256; ++i)
                palette[i] = uint32_t(i) * 0x010101u;
    } else if (ega) {
        // The 16-colour palette sits in the header from byte 16, three bytes per entry.
        for (int i = 0; i < 16; ++i) {
            const uint8_t* p = data + 16 + i * 3;
            palette[i] = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        }
    }

    const size_t lineBytes = size_t(bytesPerLine) * size_t(planes);
    const bool trailingPalette = indexed && size >= 769 && data[size - 769] == 0x0C;
    // Decoding stops before a trailing palette, so its bytes are never read as pixel data.
    const size_t end = trailingPalette ? size - 769 : size;
    const uint64_t available = end > kHeaderBytes ? end - kHeaderBytes : 0;
    // A run byte pair repeats its value at most 63 times.
    if (!dataCanHold(available, 2 * uint64_t(lineBytes) * uint64_t(h), kRunMaxBytes))
        return fail(ImageError::Truncated, "pixel data shorter than the header claims");

    result.bitmap = makeBitmap(w, h);
    if (result.bitmap.isNull())
        return fail(ImageError::OutOfMemory, "out of memory");
    if (options.progress && !options.progress(0))
        return fail(ImageError::Aborted, "aborted");

    std::vector<uint8_t> line(lineBytes);
    size_t pos = kHeaderBytes;
    // The run state lives outside the row loop, so a run may continue from one row into the next.
    size_t runLeft = 0;
    uint8_t runValue = 0;
    for (int y = 0; y < h; ++y) {
        size_t filled = 0;
        while (filled < lineBytes) {
            if (runLeft > 0) {
                const size_t n = std::min(runLeft, lineBytes - filled);
                std::memset(line.data() + filled, runValue, n);
                filled += n;
                runLeft -= n;
                continue;
            }
            // Once the data run out, the rest of this row and every later row are filled with zero
            // and the result is marked damaged.
            if (pos >= end) {
                std::memset(line.data() + filled, 0, lineBytes - filled);
                filled = lineBytes;
                result.damaged = true;
                break;
            }
            const uint8_t b = data[pos++];
            // A byte with both top bits set is a run: 0xC5 repeats the following byte 5 times, and
            // a run byte at the very end repeats 0. Any other byte is a literal.
            if ((b & 0xC0) == 0xC0) {
                runLeft = b & 0x3F;
                runValue = pos < end ? data[pos++] : 0;
            } else {
                line[filled++] = b;
            }
        }
        uint8_t* dst = result.bitmap.scanLine(y);
        for (int x = 0; x < w; ++x, dst += 3) {
            uint32_t rgb;
            if (truecolour) {
                // Planes follow one another inside the line, so red, green and blue of pixel x are
                // at x, bytesPerLine + x and 2 * bytesPerLine + x.
                rgb = (uint32_t(line[size_t(x)]) << 16) | (uint32_t(line[size_t(bytesPerLine + x)]) << 8)
                      | line[size_t(2 * bytesPerLine + x)];
            } else if (indexed) {
                rgb = palette[line[size_t(x)]];
            } else if (mono) {
                rgb = (line[size_t(x / 8)] >> (7 - x % 8)) & 1 ? 0xFFFFFF : 0;
            } else {
                // Plane p supplies bit p of the colour index: bits 1, 0, 1, 1 from planes 0 to 3
                // give index 13.
                int index = 0;
                for (int p = 0; p < 4; ++p)
                    index |= ((line[size_t(p * bytesPerLine + x / 8)] >> (7 - x % 8)) & 1) << p;
                rgb = palette[index];
            }
            // Bytes are stored blue, green, red, the reverse of the packed 0xRRGGBB value.
            dst[0] = uint8_t(rgb);
            dst[1] = uint8_t(rgb >> 8);
            dst[2] = uint8_t(rgb >> 16);
        }
        // Progress is reported as a percentage after every 64th row; a false answer abandons the
        // picture.
        if (options.progress && (y & 63) == 63 && !options.progress(y * 100 / h))
            return fail(ImageError::Aborted, "aborted");
    }
    if (result.damaged)
        result.message = QStringLiteral("pixel data incomplete");
    if (options.progress)
        options.progress(100);
    return result;
}

} // namespace kx::imaging
