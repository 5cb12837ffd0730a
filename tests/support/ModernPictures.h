#pragma once
// Small HEIF and WebP files made with the encoders of libheif and libwebp, so tests need no
// picture files: rotated HEIF with EXIF, HEIF with a thumbnail item, alpha and animated WebP.
#include "imaging/Bitmap.h"

#include <QByteArray>
#include <string>
#include <vector>

namespace kx::test {

// TIFF data of an EXIF block (no "Exif\0\0"): IFD0 Make, Model and, unless 0, Orientation; the
// EXIF directory DateTimeOriginal.
QByteArray ExifTiff(int orientation, const std::string& make, const std::string& model, const std::string& date);

struct HeifRecipe {
    // The picture as coded. With `orientation` 2..8 the file's irot/imir properties make it show
    // turned as that EXIF orientation would turn it (libheif's encoder writes them so).
    imaging::Bitmap coded;
    int orientation = 1;
    QByteArray exifTiff;     // empty: no Exif item
    int thumbnailEdge = 0;   // > 0: a thumbnail item fitting a square of this edge
    bool avif = false;       // AV1 instead of HEVC
};
QByteArray MakeHeif(const HeifRecipe& recipe);

// A still WebP; with `alpha`, the left half fully transparent (lossless). With exifTiff, an EXIF
// chunk (with "Exif\0\0" in front when `exifPrefix`).
QByteArray MakeWebp(const imaging::Bitmap& picture, bool alpha, const QByteArray& exifTiff = {}, bool exifPrefix = false);

// An animated WebP of these frames, 100 ms each.
QByteArray MakeAnimatedWebp(const std::vector<imaging::Bitmap>& frames);

} // namespace kx::test
