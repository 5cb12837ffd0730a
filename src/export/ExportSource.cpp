/*
 * Reads a picture's header facts, gives its size after correction and turn, finds the largest
 * centred crop of an aspect, and decodes the picture cropped to an area. The facts from
 * ReadPictureFacts feed both CorrectedSize and LoadCroppedPicture. The area passed to
 * LoadCroppedPicture is in coordinates of the corrected size, and it is divided by the decoder's
 * JPEG divisor after the picture has been turned.
 */
#include "export/ExportSource.h"

#include "common/base/NumberFormat.h"
#include "exif/ExifInfo.h"
#include "imaging/ImageCodecs.h"
#include "imaging/ImageProbe.h"
#include "imaging/Transforms.h"

#include <QFile>

namespace kx::exporter {

namespace {

// The EXIF engine takes file names as std::string in the platform's file-name encoding.
std::string nativePath(const QString& path)
{
    const QByteArray n = QFile::encodeName(path);
    return std::string(n.constData(), size_t(n.size()));
}

bool swapsSides(int rotation)
{
    return rotation == kRotateClockwise || rotation == kRotateCounterClockwise;
}

} // namespace

TPictureFacts ReadPictureFacts(const QString& path, exif::CExifInfo& engine)
{
    TPictureFacts facts;
    const imaging::ImageInfo info = imaging::probeFile(path);
    // A file the probe rejects returns with ok false and the probe's error text.
    if (!info.ok()) {
        facts.problem = imaging::errorText(info.error, info.message);
        return facts;
    }
    facts.ok = true;
    facts.jpeg = info.format == imaging::ImageFormat::Jpeg;
    facts.rawWidth = info.width;
    facts.rawHeight = info.height;
    // Phone and web pictures carry a JPEG's EXIF block too (shooting date, orientation).
    if (!facts.jpeg && info.format != imaging::ImageFormat::Heif && info.format != imaging::ImageFormat::Webp)
        return facts;
    const std::string native = nativePath(path);
    const int size = engine.LoadExifSegment(native);
    // A segment of 2 bytes or fewer is taken as no EXIF block, so orientation stays -1 and the
    // date stays empty.
    if (size <= 2)
        return facts;
    facts.orientation = engine.GetOrientation();
    std::string date;
    engine.GetShotDateTime(native, false, date, size);
    facts.shotDate = QString::fromStdString(date).left(20);
    facts.comment = QString::fromStdString(engine.OwnRecordComment);
    return facts;
}

QSize CorrectedSize(const TPictureFacts& facts, bool autoRotate, int rotation)
{
    QSize s(facts.rawWidth, facts.rawHeight);
    // Two swaps cancel. For example, 4000x3000 with a side-swapping orientation becomes 3000x4000,
    // and a clockwise turn then brings it back to 4000x3000.
    if (autoRotate && imaging::orientationSwapsSides(facts.orientation))
        s.transpose();
    if (swapsSides(rotation))
        s.transpose();
    return s;
}

QRect LargestCentredArea(int w, int h, int tw, int th)
{
    if (tw <= 0 || th <= 0)
        return QRect(0, 0, w, h);
    // For example, w=4000, h=3000, tw=3, th=2 gives f = 1333.33, sides 4000x2667 and offsets (0,
    // 166). The std::min calls keep rounding from exceeding the picture.
    const double f = std::min(double(w) / tw, double(h) / th);
    const int aw = std::min(w, int(base::RoundToInt(tw * f)));
    const int ah = std::min(h, int(base::RoundToInt(th * f)));
    return QRect((w - aw) / 2, (h - ah) / 2, aw, ah);
}

TLoadedPicture LoadCroppedPicture(const QString& path, const TPictureFacts& facts, bool autoRotate, int rotation,
                                  const QRect& area, QSize target, DecodeQuality quality,
                                  const imaging::ProgressFn& progress)
{
    TLoadedPicture out;
    imaging::DecodeOptions options;
    options.progress = progress;
    options.keepMarkers = quality == DecodeQuality::Exact;
    options.fastJpeg = quality == DecodeQuality::QuickLook;
    if (facts.jpeg && target.width() > 0 && target.height() > 0) {
        // Tries the largest divisor first. For example, area 4000x3000 with target 1200x900
        // rejects 8 and 4 (1000 < 1200) and takes 2, giving 2000x1500. Non-JPEGs and calls without
        // a target decode at full size.
        for (int s : {8, 4, 2}) {
            if (area.width() / s >= target.width() && area.height() / s >= target.height()) {
                options.jpegScale = s;
                break;
            }
        }
    }
    imaging::DecodeResult decoded = imaging::decodeFile(path, options);
    if (!decoded.clean()) {
        // A picture made from a damaged source would pass the damage on as a good print.
        out.problem = decoded.problem();
        return out;
    }
    out.scale = decoded.scale;
    out.markers = std::move(decoded.markers);
    imaging::Bitmap bitmap = std::move(decoded.bitmap);
    // The EXIF correction comes before the user's turn, the same order CorrectedSize assumes for
    // the area.
    if (autoRotate && imaging::TurnUpright(bitmap, facts.orientation) != 0) {
        out.problem = QStringLiteral("turning failed");
        return out;
    }
    bool turnedOk = true;
    switch (rotation) {
    case kRotateClockwise: turnedOk = imaging::applyTurn(bitmap, imaging::Turn::Clockwise90); break;
    case kRotateHalf: turnedOk = imaging::applyTurn(bitmap, imaging::Turn::Half); break;
    case kRotateCounterClockwise: turnedOk = imaging::applyTurn(bitmap, imaging::Turn::CounterClockwise90); break;
    default: break;
    }
    if (!turnedOk) {
        out.problem = QStringLiteral("turning failed");
        return out;
    }
    // The divisor the decoder reports is used, not the one requested.
    const int s = out.scale;
    QRect scaled = area;
    // The right and bottom edges are divided as exclusive ends. For example, columns 0 to 3999 at
    // s=2 become 0 to 1999.
    if (s > 1)
        scaled = QRect(QPoint(area.left() / s, area.top() / s), QPoint((area.right() + 1) / s - 1, (area.bottom() + 1) / s - 1));
    scaled = scaled.intersected(bitmap.rect());
    // The crop is skipped when the clamped area is already the whole bitmap.
    if (scaled != bitmap.rect())
        bitmap = imaging::cropped(bitmap, scaled);
    // An area lying wholly outside the bitmap leaves nothing, which is reported as a layout
    // failure rather than a read error.
    if (bitmap.isNull()) {
        out.emptyArea = true;
        out.problem = QStringLiteral("empty crop area");
        return out;
    }
    out.bitmap = std::move(bitmap);
    return out;
}

} // namespace kx::exporter
