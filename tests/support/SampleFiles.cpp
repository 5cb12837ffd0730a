/*
 * Produces PNG, TIFF and JPEG samples covering the layouts decoders must handle, each filled with
 * the same fixed pattern from sampleAt so a test can predict any pixel. allPngLayouts and
 * allTiffLayouts enumerate the cases, whose names label test rows; makePng and makeTiff encode one
 * case, PNG through an in-memory libpng writer and TIFF through a temporary file that libtiff
 * writes and that is then read back. makeProgressiveJpeg yields a multi-scan JPEG, and
 * repeatLastScan copies its final scan to build files with extra scans.
 */
#include "support/SampleFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

#include <png.h>
#include <tiffio.h>

extern "C" {
#include <jpeglib.h>
}

namespace kx::imaging::test {

namespace {

// The sample of channel c at (x, y) for a depth of `depth` bits: row 0 is red + green at full,
// no blue, opaque; the rest runs over the whole range.
unsigned sampleAt(int x, int y, int c, int channels, bool alphaLast, int depth)
{
    // The largest sample: 1 at depth 1, 255 at depth 8, 65535 at depth 16.
    const unsigned top = (1u << depth) - 1;
    if (y == 0) {
        if (alphaLast && c == channels - 1)
            return top;
        // Row 0 is yellow in RGB, where channel 2 is blue, and white in a one-channel image, whose
        // channel 0 is at full.
        return c == 2 ? 0 : top;
    }
    if (alphaLast && c == channels - 1)
        return (x + y) % 3 == 0 ? top : unsigned(x * 37 + y * 11) % (top + 1);
    // The multipliers spread values over the range: depth 8 at (1, 1), channel 0 gives (2311 +
    // 977) mod 256 = 216.
    return unsigned(x * 2311 + y * 977 + c * 7919) % (top + 1);
}

void appendTo(png_structp png, png_bytep data, png_size_t size)
{
    // libpng write callback: the io pointer is the QByteArray passed to png_set_write_fn.
    static_cast<QByteArray*>(png_get_io_ptr(png))->append(reinterpret_cast<const char*>(data), qsizetype(size));
}

// Output goes to memory, so there is nothing to flush.
void noFlush(png_structp) {}

int pngChannels(int colourType)
{
    switch (colourType) {
    case PNG_COLOR_TYPE_RGB: return 3;
    case PNG_COLOR_TYPE_GRAY_ALPHA: return 2;
    case PNG_COLOR_TYPE_RGB_ALPHA: return 4;
    // Gray and palette both store one sample per pixel.
    default: return 1;
    }
}

// Packs samples of `depth` bits, big-endian, as PNG and TIFF both store them.
void putSample(std::vector<uint8_t>& row, size_t index, unsigned value, int depth)
{
    if (depth == 16) {
        row[index * 2] = uint8_t(value >> 8);
        row[index * 2 + 1] = uint8_t(value);
    } else if (depth == 8) {
        row[index] = uint8_t(value);
    } else {
        // Sub-byte samples fill each byte from its high bits: depth 2, index 5 starts at bit 10,
        // so byte 1 with shift 4. The value is ORed in, so the row must start zeroed and the value
        // fit in depth bits.
        const size_t bit = index * size_t(depth);
        const int shift = 8 - depth - int(bit % 8);
        row[bit / 8] = uint8_t(row[bit / 8] | (value << shift));
    }
}

} // namespace

QString PngLayout::name() const
{
    // RGB at depth 8, interlaced, with a tRNS key gives "png_c2_d8_adam7_trns".
    return QStringLiteral("png_c%1_d%2%3%4").arg(colourType).arg(depth).arg(interlaced ? "_adam7" : "")
        .arg(transparentColour ? "_trns" : "");
}

std::vector<PngLayout> allPngLayouts()
{
    // Each colour type with the bit depths PNG allows for it.
    const std::pair<int, std::vector<int>> depths[] = {
        {PNG_COLOR_TYPE_GRAY, {1, 2, 4, 8, 16}}, {PNG_COLOR_TYPE_RGB, {8, 16}}, {PNG_COLOR_TYPE_PALETTE, {1, 2, 4, 8}},
        {PNG_COLOR_TYPE_GRAY_ALPHA, {8, 16}},    {PNG_COLOR_TYPE_RGB_ALPHA, {8, 16}},
    };
    std::vector<PngLayout> out;
    for (const auto& [type, list] : depths) {
        for (int depth : list) {
            for (bool interlaced : {false, true}) {
                out.push_back({type, depth, interlaced, false});
                // The tRNS variant is added only for types without an alpha channel; the list
                // holds 52 layouts: 20 gray, 8 RGB, 16 palette and 4 for each alpha type.
                if (type == PNG_COLOR_TYPE_GRAY || type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_PALETTE)
                    out.push_back({type, depth, interlaced, true});
            }
        }
    }
    return out;
}

QByteArray makePng(const PngLayout& layout, int width, int height)
{
    QByteArray out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return {};
    }
    const int channels = pngChannels(layout.colourType);
    const bool alpha = layout.colourType == PNG_COLOR_TYPE_GRAY_ALPHA || layout.colourType == PNG_COLOR_TYPE_RGB_ALPHA;
    const bool palette = layout.colourType == PNG_COLOR_TYPE_PALETTE;
    // Bits rounded up to whole bytes: width 5 gray at depth 1 needs 1 byte, RGB at depth 16 needs
    // 30.
    const size_t rowBytes = (size_t(width) * size_t(channels) * size_t(layout.depth) + 7) / 8;
    std::vector<std::vector<uint8_t>> rows(size_t(height), std::vector<uint8_t>(rowBytes, 0));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                // A palette row 0 points at entry 0, which is red + green.
                const unsigned v = palette ? (y == 0 ? 0 : sampleAt(x, y, 0, 1, false, layout.depth))
                                           : sampleAt(x, y, c, channels, alpha, layout.depth);
                // A palette pixel stores an index of depth bits, so every index falls among the
                // 2^depth palette entries.
                putSample(rows[size_t(y)], size_t(x) * size_t(channels) + size_t(c), v, layout.depth);
            }
        }
    }
    std::vector<png_bytep> pointers;
    for (auto& r : rows)
        pointers.push_back(r.data());
    std::vector<png_color> colours;
    std::vector<png_byte> alphas;
    // libpng reports errors by jumping back here; everything with a destructor is declared above,
    // so the jump crosses no construction.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return {};
    }
    png_set_write_fn(png, &out, appendTo, noFlush);
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), layout.depth, layout.colourType,
                 layout.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (palette) {
        // One entry per possible index; entry 0 is yellow, matching row 0 of the other types, and
        // higher entries wrap their products into bytes.
        const int entries = 1 << layout.depth;
        for (int i = 0; i < entries; ++i)
            colours.push_back(i == 0 ? png_color{255, 255, 0}
                                     : png_color{png_byte(i * 53), png_byte(i * 101), png_byte(255 - i * 7)});
        png_set_PLTE(png, info, colours.data(), entries);
        if (layout.transparentColour) {
            // Only the first 16 entries get alpha, entry 0 opaque and entry i at i*16; PNG treats
            // entries beyond the tRNS list as opaque, so at depth 8 the other 240 stay opaque.
            for (int i = 0; i < std::min(entries, 16); ++i)
                alphas.push_back(i == 0 ? 255 : png_byte(i * 16));
            png_set_tRNS(png, info, alphas.data(), int(alphas.size()), nullptr);
        }
    } else if (layout.transparentColour) {
        png_color_16 key{};
        // The key is the one-channel sample at (1, 1): 216 at depth 8, 0 at depth 1; pixels equal
        // to the key read as transparent.
        key.gray = key.red = key.green = key.blue = png_uint_16(sampleAt(1, 1, 0, 1, false, layout.depth));
        png_set_tRNS(png, info, nullptr, 0, &key);
    }
    // Header, palette and tRNS go out first, then all rows; with Adam7 png_write_image splits the
    // full rows into passes itself.
    png_write_info(png, info);
    png_write_image(png, pointers.data());
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

QString TiffLayout::name() const
{
    // An LZW RGB layout at depth 8 with alpha gives "tiff_p2_d8_z5_alpha".
    return QStringLiteral("tiff_p%1_d%2_z%3%4%5%6%7")
        .arg(photometric)
        .arg(depth)
        .arg(compression)
        .arg(alpha ? "_alpha" : "")
        .arg(planar ? "_planar" : "")
        .arg(tiled ? "_tiled" : "")
        .arg(bigEndian ? "_mm" : "");
}

std::vector<TiffLayout> allTiffLayouts()
{
    std::vector<TiffLayout> out;
    const int compressions[] = {COMPRESSION_NONE, COMPRESSION_LZW, COMPRESSION_ADOBE_DEFLATE, COMPRESSION_PACKBITS};
    // Each compression gets the same 18 layouts, 72 in all; the five after the loop bring the list
    // to 77.
    for (int z : compressions) {
        for (int depth : {1, 2, 4, 8, 16})
            out.push_back({PHOTOMETRIC_MINISBLACK, depth, z});
        out.push_back({PHOTOMETRIC_MINISWHITE, 1, z});
        out.push_back({PHOTOMETRIC_MINISBLACK, 8, z, true});
        for (int depth : {8, 16}) {
            out.push_back({PHOTOMETRIC_RGB, depth, z});
            out.push_back({PHOTOMETRIC_RGB, depth, z, true});
            out.push_back({PHOTOMETRIC_RGB, depth, z, false, true});
        }
        for (int depth : {1, 2, 4, 8})
            out.push_back({PHOTOMETRIC_PALETTE, depth, z});
        out.push_back({PHOTOMETRIC_SEPARATED, 8, z});
    }
    out.push_back({PHOTOMETRIC_RGB, 8, COMPRESSION_LZW, false, false, true});
    out.push_back({PHOTOMETRIC_RGB, 16, COMPRESSION_NONE, false, false, false, true});
    out.push_back({PHOTOMETRIC_MINISBLACK, 8, COMPRESSION_ADOBE_DEFLATE, false, true, true, true});
    // JPEG compression appears only in these two 8-bit colour layouts.
    out.push_back({PHOTOMETRIC_YCBCR, 8, COMPRESSION_JPEG});
    out.push_back({PHOTOMETRIC_RGB, 8, COMPRESSION_JPEG});
    return out;
}

QByteArray makeTiff(const TiffLayout& layout, int width, int height)
{
    // libtiff writes to a path, so the file goes into a temporary directory that is removed with
    // dir on return, after its bytes are read back.
    QTemporaryDir dir;
    if (!dir.isValid())
        return {};
    const QString path = dir.filePath(QStringLiteral("sample.tif"));
    // Null handlers silence libtiff's messages for the whole process; a failed write still shows
    // in the return values checked below.
    TIFFSetErrorHandler(nullptr);
    TIFFSetWarningHandler(nullptr);
    // "wb" and "wl" force big- or little-endian byte order.
    TIFF* tif = TIFFOpen(QFile::encodeName(path).constData(), layout.bigEndian ? "wb" : "wl");
    if (!tif)
        return {};
    const bool cmyk = layout.photometric == PHOTOMETRIC_SEPARATED;
    const bool colour = layout.photometric == PHOTOMETRIC_RGB || layout.photometric == PHOTOMETRIC_YCBCR;
    // RGB and YCbCr have 3 colour samples, CMYK 4, gray and palette 1; alpha adds one more.
    const int colours = colour ? 3 : cmyk ? 4 : 1;
    const int channels = colours + (layout.alpha ? 1 : 0);
    const bool jpeg = layout.compression == COMPRESSION_JPEG;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, uint32_t(width));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, uint32_t(height));
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, uint16_t(layout.depth));
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, uint16_t(channels));
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, uint16_t(layout.photometric));
    TIFFSetField(tif, TIFFTAG_COMPRESSION, uint16_t(layout.compression));
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, uint16_t(layout.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, uint16_t(ORIENTATION_TOPLEFT));
    if (layout.alpha) {
        const uint16_t extra = EXTRASAMPLE_ASSOCALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, uint16_t(1), &extra);
    }
    if (jpeg && layout.photometric == PHOTOMETRIC_YCBCR) {
        // libtiff takes RGB rows and converts them to YCbCr, subsampled 2 x 2, inside its JPEG
        // codec.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        TIFFSetField(tif, TIFFTAG_YCBCRSUBSAMPLING, uint16_t(2), uint16_t(2));
    }
    std::vector<uint16_t> map[3];
    if (layout.photometric == PHOTOMETRIC_PALETTE) {
        const size_t entries = size_t(1) << layout.depth;
        for (auto& m : map)
            m.resize(entries);
        for (size_t i = 0; i < entries; ++i) {
            // A 16-bit colour map; entry 0 is yellow like row 0 elsewhere, later entries wrap
            // their products into 16 bits.
            map[0][i] = i == 0 ? 65535 : uint16_t(i * 4099);
            map[1][i] = i == 0 ? 65535 : uint16_t(i * 9001);
            map[2][i] = i == 0 ? 0 : uint16_t(65535 - i * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map[0].data(), map[1].data(), map[2].data());
    }
    // Tiles are 16 x 16 pixels, as TIFF wants tile sizes in multiples of 16.
    constexpr uint32_t kTile = 16;
    if (layout.tiled) {
        TIFFSetField(tif, TIFFTAG_TILEWIDTH, kTile);
        TIFFSetField(tif, TIFFTAG_TILELENGTH, kTile);
    } else {
        // JPEG strips hold 16 rows, a whole block row with 2 x 2 subsampling; other strips hold 4,
        // so small pictures still span several strips.
        TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, uint32_t(jpeg ? 16 : 4));
    }
    // The whole picture per plane, then written as strips or tiles.
    const int planes = layout.planar ? channels : 1;
    // Planar files get one plane per channel with one sample per pixel; contiguous files one plane
    // with all channels.
    const int perPlane = layout.planar ? 1 : channels;
    const size_t rowBytes = (size_t(width) * size_t(perPlane) * size_t(layout.depth) + 7) / 8;
    bool ok = true;
    for (int plane = 0; plane < planes && ok; ++plane) {
        std::vector<std::vector<uint8_t>> rows(size_t(height), std::vector<uint8_t>(rowBytes, 0));
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                for (int c = 0; c < perPlane; ++c) {
                    const int channel = layout.planar ? plane : c;
                    unsigned v = sampleAt(x, y, channel, channels, layout.alpha, layout.depth);
                    // Palette row 0 uses index 0, the yellow entry.
                    if (layout.photometric == PHOTOMETRIC_PALETTE)
                        v = y == 0 ? 0 : v;
                    // Associated alpha: colour samples never exceed the alpha.
                    if (layout.alpha && channel != channels - 1)
                        v = std::min(v, sampleAt(x, y, channels - 1, channels, true, layout.depth));
                    // libtiff takes 16-bit samples in the machine's order and swaps them itself.
                    if (layout.depth == 16) {
                        const size_t at = (size_t(x) * size_t(perPlane) + size_t(c)) * 2;
                        rows[size_t(y)][at] = uint8_t(v);
                        rows[size_t(y)][at + 1] = uint8_t(v >> 8);
                    } else {
                        putSample(rows[size_t(y)], size_t(x) * size_t(perPlane) + size_t(c), v, layout.depth);
                    }
                }
            }
        }
        if (layout.tiled) {
            const tmsize_t tileBytes = TIFFTileSize(tif);
            std::vector<uint8_t> tile(static_cast<size_t>(tileBytes), 0);
            // One tile row's bytes; the column offset below is exact because tx is a multiple of
            // 16.
            const size_t tileRow = (size_t(kTile) * size_t(perPlane) * size_t(layout.depth) + 7) / 8;
            for (uint32_t ty = 0; ty < uint32_t(height) && ok; ty += kTile) {
                for (uint32_t tx = 0; tx < uint32_t(width) && ok; tx += kTile) {
                    std::fill(tile.begin(), tile.end(), 0);
                    const size_t from = size_t(tx) * size_t(perPlane) * size_t(layout.depth) / 8;
                    // Rows below the picture and bytes right of its width stay zero: width 20,
                    // RGB, depth 8 gives rows of 60 bytes and tile rows of 48, so the tile at tx
                    // 16 copies 12 bytes per row.
                    for (uint32_t r = 0; r < kTile && ty + r < uint32_t(height); ++r)
                        std::memcpy(tile.data() + r * tileRow, rows[ty + r].data() + from,
                                    std::min(tileRow, rowBytes - from));
                    // A negative result marks failure and stops every loop, and the function then
                    // returns empty.
                    ok = TIFFWriteTile(tif, tile.data(), tx, ty, 0, uint16_t(plane)) >= 0;
                }
            }
        } else {
            for (int y = 0; y < height && ok; ++y)
                ok = TIFFWriteScanline(tif, rows[size_t(y)].data(), uint32_t(y), uint16_t(plane)) >= 0;
        }
    }
    // Closed before reading so all data is written to the file.
    TIFFClose(tif);
    if (!ok)
        return {};
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}

QByteArray makeProgressiveJpeg(int width, int height)
{
    jpeg_compress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_compress(&cinfo);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    // libjpeg allocates the output buffer and stores its address and size here; it is freed with
    // std::free after copying.
    jpeg_mem_dest(&cinfo, &buffer, &size);
    cinfo.image_width = JDIMENSION(width);
    cinfo.image_height = JDIMENSION(height);
    cinfo.input_components = 3;
    // The input colour space must be set before jpeg_set_defaults, which chooses its settings from
    // it.
    cinfo.in_color_space = JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, 90, TRUE);
    // Replaces the single baseline scan with libjpeg's standard progressive script of several
    // scans.
    jpeg_simple_progression(&cinfo);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<uint8_t> row(size_t(width) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = int(cinfo.next_scanline);
        for (int x = 0; x < width; ++x) {
            // Red ramps 0 to 255 across and green down; max(1, ...) avoids dividing by zero for a
            // width or height of 1, and blue (x + y) * 3 wraps every 256.
            row[size_t(x) * 3] = uint8_t(x * 255 / std::max(1, width - 1));
            row[size_t(x) * 3 + 1] = uint8_t(y * 255 / std::max(1, height - 1));
            row[size_t(x) * 3 + 2] = uint8_t((x + y) * 3);
        }
        JSAMPROW p = row.data();
        jpeg_write_scanlines(&cinfo, &p, 1);
    }
    jpeg_finish_compress(&cinfo);
    QByteArray out(reinterpret_cast<const char*>(buffer), qsizetype(size));
    jpeg_destroy_compress(&cinfo);
    std::free(buffer);
    return out;
}

QByteArray repeatLastScan(const QByteArray& jpeg, int times)
{
    const auto* d = reinterpret_cast<const uint8_t*>(jpeg.constData());
    const qsizetype n = jpeg.size();
    // Marker positions in file order, up to EOI.
    std::vector<std::pair<qsizetype, uint8_t>> markers;
    // Starting at 2 skips SOI.
    qsizetype pos = 2, eoi = -1;
    while (pos + 1 < n) {
        if (d[pos] != 0xFF) {
            ++pos;
            continue;
        }
        const uint8_t code = d[pos + 1];
        if (code == 0xD9) {
            eoi = pos;
            break;
        }
        if (pos + 3 >= n)
            break;
        markers.push_back({pos, code});
        // The two length bytes count themselves, so a segment spans 2 + length bytes after its
        // marker.
        pos += 2 + ((d[pos + 2] << 8) | d[pos + 3]);
        if (code != 0xDA)
            continue;
        // After SOS the entropy-coded data runs to the next FF not followed by 00 (a stuffed byte)
        // or D0 to D7 (a restart marker).
        while (pos + 1 < n && !(d[pos] == 0xFF && d[pos + 1] != 0 && (d[pos + 1] < 0xD0 || d[pos + 1] > 0xD7)))
            ++pos;
    }
    // Without EOI or any marker there is nothing to repeat.
    if (eoi < 0 || markers.empty())
        return {};
    size_t last = markers.size() - 1;
    while (last > 0 && markers[last].second != 0xDA)
        --last;
    size_t first = last;
    // Back over DHT segments right before that SOS, since a progressive scan can bring its own
    // Huffman tables, which must be copied with it.
    while (first > 0 && markers[first - 1].second == 0xC4)
        --first;
    // From the first of those DHTs up to EOI; with times 2, that scan appears three times before
    // the closing FF D9.
    const QByteArray scan = jpeg.mid(markers[first].first, eoi - markers[first].first);
    QByteArray out = jpeg.left(eoi);
    for (int i = 0; i < times; ++i)
        out += scan;
    out += QByteArray("\xFF\xD9", 2);
    return out;
}

} // namespace kx::imaging::test
