#pragma once
#include "imaging/Bitmap.h"
#include "imaging/ImageError.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

namespace kx::imaging {

enum class ImageFormat { Unknown, Jpeg, Png, Bmp, Tiff, Gif, Pcx, Tga, Ico, Cur, Pnm, Webp, Heif };

QString formatName(ImageFormat format);

// One APPn or COM segment of a JPEG file, kept so a re-encoded picture can carry it.
struct JpegMarker {
    int code = 0;      // 0xE0..0xEF or 0xFE
    QByteArray data;   // the payload after the length field
};
using JpegMarkers = std::vector<JpegMarker>;

// Progress 0..100; return false to abort the decode.
using ProgressFn = std::function<bool(int percent)>;

struct DecodeOptions {
    int jpegScale = 1;          // 1, 2, 4 or 8: JPEG DCT scaling divisor
    // 1..8: decode a JPEG at that many eighths of its size (libjpeg-turbo's finer DCT scaling,
    // used instead of jpegScale); 0 leaves the size to jpegScale.
    int jpegEighths = 0;
    bool fastJpeg = false;      // faster, slightly rougher IDCT and upsampling (thumbnails)
    bool keepMarkers = true;    // keep the JPEG APPn/COM segments an encode writes back
    ProgressFn progress;        // optional
};

struct DecodeResult {
    Bitmap bitmap;              // 24-bit BGR; null on error
    ImageError error = ImageError::None;
    ImageFormat format = ImageFormat::Unknown;
    bool damaged = false;       // decoded, but the data had errors (a truncated JPEG shows its rows)
    QString message;            // the decoder's own words on an error or damage
    int scale = 1;              // JPEG divisor actually used (1 for an eighths scale that is no divisor)
    int eighths = 8;            // JPEG: the decoded size in eighths of the picture's
    int xDpi = 0, yDpi = 0;     // resolution from the file, 0 when absent
    JpegMarkers markers;        // JPEG only

    bool ok() const { return error == ImageError::None && !bitmap.isNull(); }
    // What the command line and batch runs count as success: a partly decoded picture may be
    // shown, but its file has failed.
    bool clean() const { return ok() && !damaged; }
    // Why the decode is not clean, for a file's line; empty when it is.
    QString problem() const
    {
        if (!ok())
            return errorText(error == ImageError::None ? ImageError::Corrupt : error, message);
        return damaged ? errorText(ImageError::Corrupt, message) : QString();
    }
};

struct EncodeOptions {
    int jpegQuality = 95;       // 1..100
    // Written where the format has a field for it. A JPEG given 0 (either) states no resolution:
    // its JFIF header then holds only the pixel aspect, so the EXIF block it carries is not
    // contradicted by a made-up figure.
    int xDpi = 300, yDpi = 300;
    bool keepMarkers = false;   // JPEG: write `markers` after the JFIF header
    JpegMarkers markers;
};

// Header facts of a picture file, read without decoding pixels.
struct ImageInfo {
    ImageError error = ImageError::None;
    ImageFormat format = ImageFormat::Unknown;
    int width = 0, height = 0;
    int bitsPerSample = 0, samplesPerPixel = 0;
    int bitsPerPixel = 0;       // bits per sample x samples, or the format's own count
    QString message;            // why the file could not be read, when it could not

    bool ok() const { return error == ImageError::None; }
};

} // namespace kx::imaging
