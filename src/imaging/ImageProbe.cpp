/*
 * Recognises picture formats from their first bytes and reads header facts (sides, depth, samples)
 * without decoding pixels. detectFormat tries signatures in a fixed order and uses the extension
 * only to let TGA through; probeBytes then parses each header from memory, passing TIFF, WEBP and
 * HEIF to their codecs. probeFile opens through openPictureFile, reads 4096 bytes, and for JPEG,
 * TIFF, HEIF and ICO/CUR reads further in a way suited to each. Most probes end in finish, which
 * turns zero sides into ZeroSize and derives a missing bits-per-pixel.
 */
#include "imaging/ImageProbe.h"

#include "common/base/ByteReader.h"
#include "imaging/HeifCodec.h"
#include "imaging/TiffCodec.h"
#include "imaging/WebpCodec.h"

#include "common/base/Helpers.h"

#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace kx::imaging {

namespace {

bool startsWith(const uint8_t* d, size_t n, const char* sig, size_t len)
{
    // False when fewer than `len` bytes exist, so no signature is compared past the end.
    return n >= len && std::memcmp(d, sig, len) == 0;
}

bool isTgaExtension(const QString& ext)
{
    // Exact comparison: the caller must pass the extension lowercase and without a dot, as
    // extensionOf and normalisedExtension give it.
    static const char* const exts[] = {"tga", "targa", "vda", "icb", "vst", "pix"};
    for (const char* e : exts)
        if (ext == QLatin1String(e))
            return true;
    return false;
}

bool plausibleTga(const base::ByteReader& r)
{
    // TGA has no signature, so three header bytes must look real: cmapType 0 or 1, image type 1–3
    // or 9–11, and a common depth; type 2 with depth 24 passes, type 4 fails.
    const auto cmapType = r.read8(1), type = r.read8(2), depth = r.read8(16);
    if (!cmapType || !type || !depth || *cmapType > 1)
        return false;
    const int t = *type;
    if (!(t == 1 || t == 2 || t == 3 || t == 9 || t == 10 || t == 11))
        return false;
    const int d = *depth;
    return d == 8 || d == 15 || d == 16 || d == 24 || d == 32;
}

ImageInfo finish(ImageInfo info)
{
    // Only a probe without an earlier error becomes ZeroSize; bitsPerPixel is derived only when
    // left 0, so 8 bits × 3 samples gives 24.
    if (info.error == ImageError::None && (info.width <= 0 || info.height <= 0))
        info.error = ImageError::ZeroSize;
    if (info.bitsPerPixel == 0)
        info.bitsPerPixel = info.bitsPerSample * info.samplesPerPixel;
    return info;
}

// Far more segments than any camera or editor writes before the frame header, yet a bound on
// the work a file of nothing but segments can cause.
constexpr int kMaxSegmentsBeforeFrame = 1 << 20;

// Bytes read per seek by probeFile's JPEG window.
constexpr qint64 kProbeWindowBytes = 64 * 1024;

// Walks JPEG marker segments until a frame header; `read(offset, count, buffer)` gives bytes.
template <typename ReadFn>
ImageInfo probeJpegSegments(ReadFn read)
{
    ImageInfo info;
    info.format = ImageFormat::Jpeg;
    // Starts after the start-of-image marker that detectFormat already matched. `read` must return
    // false when the bytes are missing, which ends the walk as Corrupt.
    uint64_t pos = 2;
    // The guard bounds the loop even for a file of nothing but tiny segments.
    for (int guard = 0; guard < kMaxSegmentsBeforeFrame; ++guard) {
        uint8_t h[4];
        if (!read(pos, 2, h)) {
            info.error = ImageError::Corrupt;
            return info;
        }
        if (h[0] != 0xFF) {
            info.error = ImageError::Corrupt;
            return info;
        }
        const int marker = h[1];
        // Advance one byte so the next pair starts at the real marker.
        if (marker == 0xFF) { // fill byte
            pos += 1;
            continue;
        }
        // Start of image, 0x01 and the restart markers carry no length, so they are skipped as two
        // bytes.
        if (marker == 0xD8 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) {
            pos += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) { // end or scan before any frame header
            info.error = ImageError::Corrupt;
            return info;
        }
        if (!read(pos + 2, 2, h + 2)) {
            info.error = ImageError::Corrupt;
            return info;
        }
        // The big-endian length counts its own two bytes but not the marker, hence the 2 + len
        // step below: len 16 at pos 2 moves to pos 20.
        const uint32_t len = (uint32_t(h[2]) << 8) | h[3];
        if (len < 2) {
            info.error = ImageError::Corrupt;
            return info;
        }
        // Start-of-frame markers span C0–CF, but C4, C8 and CC are other kinds of segment.
        const bool sof = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (sof) {
            uint8_t f[6];
            // Precision, two-byte height, two-byte width and component count make six bytes after
            // the length, so a length under 8 cannot hold them.
            if (len < 8 || !read(pos + 4, 6, f)) {
                info.error = ImageError::Corrupt;
                return info;
            }
            info.bitsPerSample = f[0];
            info.height = (f[1] << 8) | f[2];
            info.width = (f[3] << 8) | f[4];
            info.samplesPerPixel = f[5];
            return finish(info);
        }
        pos += 2 + uint64_t(len);
    }
    info.error = ImageError::Corrupt;
    return info;
}

ImageInfo probePnm(const base::ByteReader& r)
{
    ImageInfo info;
    info.format = ImageFormat::Pnm;
    // Kinds 1 and 4 give two values (width, height); the rest give three, the third being the
    // maximum sample value.
    const int kind = *r.read8(1) - '0';
    size_t pos = 2;
    long values[3] = {0, 0, 0};
    const int needed = (kind == 1 || kind == 4) ? 2 : 3;
    for (int i = 0; i < needed; ++i) {
        // Skip white space and comments.
        for (;;) {
            const auto c = r.read8(pos);
            if (!c) {
                info.error = ImageError::Corrupt;
                return info;
            }
            if (*c == '#') {
                while (r.read8(pos) && *r.read8(pos) != '\n')
                    ++pos;
            } else if (*c == ' ' || *c == '\t' || *c == '\r' || *c == '\n') {
                ++pos;
            } else {
                break;
            }
        }
        long v = 0;
        int digits = 0;
        // At most nine digits per value, so `v` stays below 10^9 and the int casts below cannot
        // overflow.
        while (r.read8(pos) && *r.read8(pos) >= '0' && *r.read8(pos) <= '9' && digits < 9) {
            v = v * 10 + (*r.read8(pos) - '0');
            ++pos;
            ++digits;
        }
        if (digits == 0) {
            info.error = ImageError::Corrupt;
            return info;
        }
        values[i] = v;
    }
    info.width = int(values[0]);
    info.height = int(values[1]);
    // A maximum above 255 means 16-bit samples: P6 with 65535 gives 16 bits × 3 samples. For kinds
    // 1 and 4 values[2] stays 0.
    const bool wide = values[2] > 255;
    switch (kind) {
    case 1: case 4: info.bitsPerSample = 1; info.samplesPerPixel = 1; break;
    case 2: case 5: info.bitsPerSample = wide ? 16 : 8; info.samplesPerPixel = 1; break;
    default: info.bitsPerSample = wide ? 16 : 8; info.samplesPerPixel = 3; break;
    }
    return finish(info);
}

ImageInfo probeIco(const base::ByteReader& r, ImageFormat format)
{
    ImageInfo info;
    info.format = format;
    // The entry count sits at offset 4; zero entries, or too few bytes to read it, give Corrupt.
    const int count = r.readLE16(4).value_or(0);
    if (count == 0) {
        info.error = ImageError::Corrupt;
        return info;
    }
    int bestArea = -1;
    // At most 256 entries are looked at, and the walk stops at the first one not wholly inside the
    // bytes, so an overstated count only shortens the scan.
    for (int i = 0; i < count && i < 256; ++i) {
        const uint64_t e = 6 + uint64_t(i) * 16;
        if (!r.contains(e, 16))
            break;
        // A zero side byte means 256.
        const int w = *r.read8(e) ? *r.read8(e) : 256;
        const int h = *r.read8(e + 1) ? *r.read8(e + 1) : 256;
        // For CUR, or an ICO entry with bit count 0, the depth comes from the colour count: 16
        // colours gives 4 bits, 0 colours gives 8.
        int bits = format == ImageFormat::Ico ? *r.readLE16(e + 6) : 0;
        if (bits == 0) {
            const int colours = *r.read8(e + 2);
            bits = colours == 0 ? 8 : colours <= 2 ? 1 : colours <= 16 ? 4 : 8;
        }
        // Keeps the entry with the largest area; on a tie the first one found stays.
        if (w * h > bestArea) {
            bestArea = w * h;
            info.width = w;
            info.height = h;
            info.bitsPerPixel = bits;
        }
    }
    // Still negative when no entry fitted in the bytes.
    if (bestArea < 0)
        info.error = ImageError::Corrupt;
    return finish(info);
}

} // namespace

bool openPictureFile(const QString& path, QFile& file, ImageError& error, QString* why)
{
    const QByteArray native = QFile::encodeName(path);
    int code = 0;
    const int fd = kx::base::OpenRegularFileForRead(std::string(native.constData(), size_t(native.size())), &code);
    if (fd < 0) {
        // ENOENT, ENOTDIR and EISDIR count as a missing file; every other code is ReadFailed, with
        // ENODEV described as not a regular file.
        error = code == ENOENT || code == ENOTDIR || code == EISDIR ? ImageError::FileMissing : ImageError::ReadFailed;
        if (why)
            *why = code == ENODEV ? QStringLiteral("not a regular file") : QString::fromLocal8Bit(std::strerror(code));
        return false;
    }
    // On success QFile owns the descriptor and closes it with the file.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        error = ImageError::ReadFailed;
        if (why)
            *why = file.errorString();
        return false;
    }
    error = ImageError::None;
    return true;
}

QString extensionOf(const QString& path)
{
    return QFileInfo(path).suffix().toLower();
}

ImageFormat detectFormat(const uint8_t* d, size_t n, const QString& extension)
{
    // Order matters: fixed signatures first, then the ICO/CUR and PCX checks, then WEBP and HEIF
    // containers, and TGA last because only its extension and a plausible header identify it.
    if (!d)
        return ImageFormat::Unknown;
    if (n >= 3 && d[0] == 0xFF && d[1] == 0xD8 && d[2] == 0xFF)
        return ImageFormat::Jpeg;
    if (startsWith(d, n, "\x89PNG\r\n\x1a\n", 8))
        return ImageFormat::Png;
    if (startsWith(d, n, "BM", 2) && n >= 18)
        return ImageFormat::Bmp;
    if (startsWith(d, n, "II*\0", 4) || startsWith(d, n, "MM\0*", 4))
        return ImageFormat::Tiff;
    if (startsWith(d, n, "GIF87a", 6) || startsWith(d, n, "GIF89a", 6))
        return ImageFormat::Gif;
    // ICO/CUR: zero reserved word, type word 1 or 2 at offset 2, and a nonzero count word at
    // offset 4.
    if (n >= 6 && d[0] == 0 && d[1] == 0 && (d[2] == 1 || d[2] == 2) && d[3] == 0 && (d[4] | d[5]) != 0)
        return d[2] == 1 ? ImageFormat::Ico : ImageFormat::Cur;
    // PCX: first byte 0x0A, d[1] at most 5, d[2] equal to 1, and a full 128-byte header present.
    if (n >= 128 && d[0] == 0x0A && d[1] <= 5 && d[2] == 1)
        return ImageFormat::Pcx;
    // 'P', a kind digit from 1 to 6, then white space or a comment sign.
    if (n >= 3 && d[0] == 'P' && d[1] >= '1' && d[1] <= '6'
        && (d[2] == ' ' || d[2] == '\n' || d[2] == '\r' || d[2] == '\t' || d[2] == '#'))
        return ImageFormat::Pnm;
    if (looksLikeWebp(d, n))
        return ImageFormat::Webp;
    if (looksLikeHeif(d, n))
        return ImageFormat::Heif;
    if (n >= 18 && isTgaExtension(extension) && plausibleTga(base::ByteReader(d, n)))
        return ImageFormat::Tga;
    return ImageFormat::Unknown;
}

ImageInfo probeBytes(const uint8_t* data, size_t size, const QString& extension)
{
    const base::ByteReader r(data, size);
    ImageInfo info;
    info.format = detectFormat(data, size, extension);
    switch (info.format) {
    case ImageFormat::Unknown:
        info.error = ImageError::UnknownFormat;
        return info;
    case ImageFormat::Jpeg:
        // JPEG is probed straight from memory; the callback refuses any range outside the buffer.
        return probeJpegSegments([&](uint64_t off, size_t count, uint8_t* out) {
            if (!r.contains(off, count))
                return false;
            std::memcpy(out, data + off, count);
            return true;
        });
    case ImageFormat::Png: {
        // IHDR must be the first chunk, at offset 12, and the 18 bytes from offset 8 must cover
        // its length, type and the width, height, depth and colour type read below.
        if (!r.contains(8, 18) || std::memcmp(data + 12, "IHDR", 4) != 0) {
            info.error = ImageError::Corrupt;
            return info;
        }
        // Sides above 2^31 − 1 are clamped so the int stays positive.
        info.width = int(std::min<uint32_t>(*r.readBE32(16), 0x7fffffff));
        info.height = int(std::min<uint32_t>(*r.readBE32(20), 0x7fffffff));
        info.bitsPerSample = *r.read8(24);
        const int ct = *r.read8(25);
        // Colour type 2 gives 3 samples, 4 gives 2, 6 gives 4; every other type gives 1.
        info.samplesPerPixel = ct == 2 ? 3 : ct == 4 ? 2 : ct == 6 ? 4 : 1;
        return finish(info);
    }
    case ImageFormat::Bmp: {
        const uint32_t hs = r.readLE32(14).value_or(0);
        // Header size 12 carries 16-bit sides; 40 or more carries signed 32-bit sides; anything
        // else is Corrupt.
        if (hs == 12) {
            info.width = r.readLE16(18).value_or(0);
            info.height = r.readLE16(20).value_or(0);
            info.bitsPerPixel = r.readLE16(24).value_or(0);
        } else if (hs >= 40 && r.contains(14, 40)) {
            const int32_t w = int32_t(*r.readLE32(18)), h = int32_t(*r.readLE32(22));
            info.width = w < 0 ? 0 : w;
            // A negative height is made positive; INT32_MIN has no positive int and becomes 0,
            // hence ZeroSize.
            info.height = h == INT32_MIN ? 0 : (h < 0 ? -h : h);
            info.bitsPerPixel = *r.readLE16(28);
        } else {
            info.error = ImageError::Corrupt;
            return info;
        }
        return finish(info);
    }
    case ImageFormat::Tiff:
        return probeTiff(data, size);
    case ImageFormat::Gif: {
        info.width = r.readLE16(6).value_or(0);
        info.height = r.readLE16(8).value_or(0);
        // Low three bits of the packed byte plus one: 0xF7 gives 8.
        info.bitsPerPixel = (r.read8(10).value_or(0) & 7) + 1;
        return finish(info);
    }
    case ImageFormat::Webp:
        return probeWebp(data, size);
    case ImageFormat::Heif:
        return probeHeif(data, size);
    case ImageFormat::Ico:
    case ImageFormat::Cur:
        return probeIco(r, info.format);
    case ImageFormat::Pcx: {
        const int xmin = *r.readLE16(4), ymin = *r.readLE16(6), xmax = *r.readLE16(8), ymax = *r.readLE16(10);
        // Sides come from inclusive bounds: xmin 0 and xmax 639 give width 640; reversed bounds
        // give 0 and so ZeroSize.
        info.width = xmax >= xmin ? xmax - xmin + 1 : 0;
        info.height = ymax >= ymin ? ymax - ymin + 1 : 0;
        info.bitsPerSample = *r.read8(3);
        info.samplesPerPixel = *r.read8(65);
        return finish(info);
    }
    case ImageFormat::Pnm:
        return probePnm(r);
    case ImageFormat::Tga: {
        info.width = *r.readLE16(12);
        info.height = *r.readLE16(14);
        info.bitsPerPixel = *r.read8(16);
        return finish(info);
    }
    }
    info.error = ImageError::UnknownFormat;
    return info;
}

ImageInfo probeFile(const QString& path)
{
    ImageInfo info;
    QFile f;
    if (!openPictureFile(path, f, info.error, &info.message))
        return info;
    // Formats whose header fits in these first 4096 bytes are probed from this head alone.
    const QByteArray head = f.read(4096);
    const auto* d = reinterpret_cast<const uint8_t*>(head.constData());
    const QString ext = extensionOf(path);
    const ImageFormat format = detectFormat(d, size_t(head.size()), ext);
    if (format == ImageFormat::Jpeg) {
        // Segments are read through a window of the file, so one seek serves many small ones.
        QByteArray window = head;
        uint64_t windowAt = 0;
        return probeJpegSegments([&](uint64_t off, size_t count, uint8_t* out) {
            // A range outside the current window seeks to `off` and reads a fresh window starting
            // there; a window shorter than `count` means the file ended.
            if (off < windowAt || off + count > windowAt + uint64_t(window.size())) {
                if (!f.seek(qint64(off)))
                    return false;
                window = f.read(kProbeWindowBytes);
                windowAt = off;
                if (uint64_t(window.size()) < count)
                    return false;
            }
            std::memcpy(out, window.constData() + (off - windowAt), count);
            return true;
        });
    }
    if (format == ImageFormat::Tiff) {
        // The directory may sit anywhere in the file.
        if (!f.seek(0)) {
            info.error = ImageError::ReadFailed;
            return info;
        }
        // The whole file is loaded and probed from memory.
        const QByteArray all = f.readAll();
        return probeBytes(reinterpret_cast<const uint8_t*>(all.constData()), size_t(all.size()), ext);
    }
    if (format == ImageFormat::Heif) {
        // The boxes that describe the pictures may lie anywhere; libheif reads just those.
        return probeHeifFile(f);
    }
    if (format == ImageFormat::Ico || format == ImageFormat::Cur) {
        if (!f.seek(0)) {
            info.error = ImageError::ReadFailed;
            return info;
        }
        // Six header bytes plus up to 256 entries of 16 bytes, the most probeIco looks at.
        const QByteArray dir = f.read(6 + 256 * 16);
        return probeBytes(reinterpret_cast<const uint8_t*>(dir.constData()), size_t(dir.size()), ext);
    }
    return probeBytes(d, size_t(head.size()), ext);
}

} // namespace kx::imaging
