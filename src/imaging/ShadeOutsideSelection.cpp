/*
 * Darkens the part of an image view that lies outside its selection. selectionToViewRect maps the
 * selection's edges from bitmap pixels into viewport coordinates through toView, and
 * ShadeOutsideSelection paints four non-overlapping bands of translucent black around that
 * rectangle. The painter's state is saved and restored around the fill.
 */
#include "imaging/ShadeOutsideSelection.h"

#include "imaging/ImageView.h"

#include <QPainter>
#include <cmath>

namespace kx::imaging {

namespace {

int toView(int x, double zoom, int scroll, int origin)
{
    // The scroll offset is in view pixels and zoom is a percentage, so the offset is first turned
    // into bitmap units and rounded. For example, zoom 200 and scroll 50 give round(5000 / 200) =
    // 25. Bitmap x 30 then maps to round(200 * 5 / 100) = 10, plus origin.
    const double scrollInBitmap = std::nearbyint(scroll * 100.0 / zoom);
    return int(std::nearbyint(zoom * ((x - scrollInBitmap) / 100.0))) + origin;
}

} // namespace

QRect selectionToViewRect(const QRect& selection, double zoom, int scrollX, int scrollY, QPoint origin)
{
    // An empty selection, or a zoom of zero or less, yields an empty rect and so no shading. The
    // zoom test also keeps toView from dividing by zero.
    if (selection.isEmpty() || zoom <= 0)
        return {};
    const int left = toView(selection.left(), zoom, scrollX, origin.x());
    const int top = toView(selection.top(), zoom, scrollY, origin.y());
    // Right and bottom map the edge one past the last pixel, hence the -1 below. For example, left
    // 10 and width 5 at zoom 100 with no scroll give view 10..14.
    const int right = toView(selection.left() + selection.width(), zoom, scrollX, origin.x());
    const int bottom = toView(selection.top() + selection.height(), zoom, scrollY, origin.y());
    return QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
}

void ShadeOutsideSelection(QPainter& painter, const ImageView& view)
{
    const QRect sel = selectionToViewRect(view.selection(), view.zoom(), view.scrollX(), view.scrollY(), view.origin());
    if (sel.isEmpty())
        return;
    const QRect all = view.viewport()->rect();
    // r and b are exclusive edges, so each band ends one pixel before the selection.
    const int l = sel.left(), t = sel.top(), r = sel.right() + 1, b = sel.bottom() + 1;
    const QColor shade(0, 0, 0, 96);
    painter.save();
    painter.setPen(Qt::NoPen);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    // The top and bottom bands span only l..r-1, so no pixel is filled twice. An overlap would
    // double the darkening at the corners.
    const QRect bands[] = {
        QRect(QPoint(all.left(), all.top()), QPoint(l - 1, all.bottom())),   // left, full height
        QRect(QPoint(r, all.top()), QPoint(all.right(), all.bottom())),      // right, full height
        QRect(QPoint(l, all.top()), QPoint(r - 1, t - 1)),                   // top, between them
        QRect(QPoint(l, b), QPoint(r - 1, all.bottom())),                    // bottom, between them
    };
    // A band is invalid when the selection reaches or passes that viewport edge; for example, l =
    // 0 makes the left band's right edge -1. Such bands are skipped.
    for (const QRect& band : bands)
        if (band.isValid())
            painter.fillRect(band, shade);
    painter.restore();
}

} // namespace kx::imaging
