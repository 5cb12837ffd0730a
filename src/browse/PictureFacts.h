#pragma once
#include "imaging/Bitmap.h"

#include <QImage>
#include <QSize>
#include <QString>
#include <QtGlobal>

namespace kx::browse {

// How the display wants a picture decoded right now.
struct TViewWants {
    bool AutoRotate = true;   // turned upright by its EXIF orientation
    bool FullScale = false;   // only a full-scale bitmap serves (before a zoom step or a turn)
    bool FitWindow = true;    // the zoom mode is fit window, where a reduced decode may serve
    QSize View;               // the view area
};

// The facts of one decoded picture: the shown one, or the preloaded one.
struct TPictureFacts {
    QString FileName;
    qint64 FileTime = 0;
    int Orientation = 1;
    bool Rotated = false;     // the bitmap was turned by its orientation
    bool AutoRotate = true;   // the AutoRotate setting it was decoded under
    QString BitsText;
    int FileWidth = 0, FileHeight = 0;      // from the header, swapped when it is shown turned
    int BitmapWidth = 0, BitmapHeight = 0;  // the decoded bitmap as shown
    int Scale = 1;            // JPEG decoding divisor

    // Whether this picture serves path (letter case ignored) with that file time as wanted: not
    // reduced when full scale is wanted, decoded under the same AutoRotate (unless the
    // orientation turns nothing), and, outside fit window, at full scale; in fit window a
    // reduced bitmap still has to fill the view in one direction.
    bool matches(const QString& path, qint64 fileTime, const TViewWants& wants) const;
};

// A decoded picture with its facts and, in fit window, the copy reduced to the size the view
// shows it at (made on the worker, so the paint is a plain copy).
struct TDecodedPicture {
    TPictureFacts Facts;
    kx::imaging::Bitmap Bitmap;
    QImage Reduced;
    qint64 ReducedFrom = 0;  // the bitmap's cache key the reduced copy was made from

    // The reduced copy while the bitmap is still the one it was made from; null otherwise.
    QImage ReducedCopy() const;
};

// The zoom percentage fit window shows a bitmap at in a view area: 100 when it fits, else the
// smaller of the two ratios (computed in floating point).
double FitWindowZoom(QSize bitmap, QSize area);
// The size fit window shows a bitmap at (its own size when it fits), truncated like the view.
QSize FitWindowSize(QSize bitmap, QSize area);

} // namespace kx::browse
