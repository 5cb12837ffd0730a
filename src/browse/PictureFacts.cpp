/*
 * Decides whether a decoded picture can serve a view request and derives the fit-window zoom and
 * shown size; FitWindowSize clamps FitWindowZoom's percentage to 0.5..10000 before scaling the
 * bitmap's sides.
 */
#include "browse/PictureFacts.h"

#include <algorithm>

namespace kx::browse {

bool TPictureFacts::matches(const QString& path, qint64 fileTime, const TViewWants& wants) const
{
    if (FileName.isEmpty() || FileName.compare(path, Qt::CaseInsensitive) != 0 || FileTime != fileTime)
        return false;
    if (wants.FullScale && Scale != 1)
        return false;
    // The AutoRotate setting matters only when the orientation actually turns the picture.
    if (AutoRotate != wants.AutoRotate && Orientation > 1)
        return false;
    if (!wants.FitWindow)
        return Scale == 1;
    // A reduced bitmap must reach the view in one direction, e.g. 960x540 fails a 1920x1080 view.
    return Scale == 1 || BitmapWidth >= wants.View.width() || BitmapHeight >= wants.View.height();
}

QImage TDecodedPicture::ReducedCopy() const
{
    if (Reduced.isNull() || Bitmap.isNull() || ReducedFrom != Bitmap.cacheKey())
        return {};
    return Reduced;
}

double FitWindowZoom(QSize bitmap, QSize area)
{
    const double W = std::max(1, bitmap.width()), H = std::max(1, bitmap.height());
    const double VW = area.width(), VH = area.height();
    // E.g. 4000x3000 in a 1000x1000 area gives min(25, 33.3) = 25; an empty area gives 0 here and
    // so 1.
    const double zoom = (W <= VW && H <= VH) ? 100 : std::min(VW * 100 / W, VH * 100 / H);
    return zoom <= 0 ? 1 : zoom;
}

QSize FitWindowSize(QSize bitmap, QSize area)
{
    const double zoom = std::clamp(FitWindowZoom(bitmap, area), 0.5, 10000.0);
    return QSize(int(bitmap.width() * zoom / 100), int(bitmap.height() * zoom / 100));
}

} // namespace kx::browse
