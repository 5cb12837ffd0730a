#pragma once
// Loading a picture for an export: header size, EXIF orientation correction, the user's turn and
// the crop, decoded at the largest JPEG scale whose cropped area still covers the target.
#include "imaging/Bitmap.h"
#include "imaging/CodecTypes.h"

#include <QRect>
#include <QString>

namespace kx::exif {
class CExifInfo;
}

namespace kx::exporter {

// The user's turn of a picture (TExportFileSet::Rotation).
enum Rotation : int { kRotateNone = 0, kRotateClockwise = 1, kRotateHalf = 2, kRotateCounterClockwise = 3 };

// What the header and the EXIF block say before any pixel is decoded.
struct TPictureFacts {
    bool ok = false;
    QString problem;        // why the file cannot be read as a picture
    bool jpeg = false;
    int rawWidth = 0, rawHeight = 0;
    int orientation = -1;   // EXIF orientation, -1 when none
    QString shotDate;       // YYYY/MM/DD HH:MM:SS or empty
    QString comment;        // the own record's comment
};

// Reads the header and, for a JPEG, the EXIF block once (orientation, shooting date, comment).
TPictureFacts ReadPictureFacts(const QString& path, exif::CExifInfo& engine);

// The picture's size after the orientation correction (when autoRotate) and the user's turn.
QSize CorrectedSize(const TPictureFacts& facts, bool autoRotate, int rotation);

// The largest centred rectangle of aspect tw:th inside a w x h picture: sides round(tw x f) and
// round(th x f), f = min(w / tw, h / th), offsets halved toward zero. The whole picture when the
// aspect has no size.
QRect LargestCentredArea(int w, int h, int tw, int th);

struct TLoadedPicture {
    imaging::Bitmap bitmap;       // corrected, turned and cropped
    imaging::JpegMarkers markers; // the source's JPEG segments, EXIF among them
    QString problem;              // why loading failed; empty on success
    int scale = 1;                // JPEG divisor used
    bool outOfMemory = false;     // the bitmap could not be made at its target size
    bool emptyArea = false;       // read, but the crop leaves nothing of it (a layout failure)
};

// Loads the picture, corrects and turns it, and crops it to `area` (given in pixels of the
// corrected, turned picture at full size). When the picture will be brought to target x target
// pixels, a JPEG is decoded at the largest DCT scale whose area still covers the target; the
// result is then smaller than the area by that divisor. A damaged source fails.
// A quick decode (the faster inverse DCT, plain chroma upsampling) is for pictures only looked
// at, never for what is written.
enum class DecodeQuality { Exact, QuickLook };
// progress, when given, hears the decode's percentages (a load meter).
TLoadedPicture LoadCroppedPicture(const QString& path, const TPictureFacts& facts, bool autoRotate, int rotation,
                                  const QRect& area, QSize target = {}, DecodeQuality quality = DecodeQuality::Exact,
                                  const imaging::ProgressFn& progress = {});

} // namespace kx::exporter
