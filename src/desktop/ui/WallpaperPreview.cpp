/*
 * Shows the picture scaled down and centred in the widget and lets the user drag out a crop area,
 * which is kept in bitmap pixels. Mouse positions go through ShownRect and ToBitmap into bitmap
 * pixels, then areaFrom builds the rectangle and SetArea clips it, repaints and emits areaChanged.
 * Drags start only while SetDrawing(true) is on, and an existing area must be removed by a press
 * outside it before a new one can be drawn.
 */
#include "desktop/ui/WallpaperPreview.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kx::desktop {

TWallpaperPreview::TWallpaperPreview(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Image_Preview"));
    setMinimumSize(240, 180);
    // Without tracking, move events arrive only while a button is held, which is what the drag
    // needs.
    setMouseTracking(false);
}

void TWallpaperPreview::SetBitmap(const kx::imaging::Bitmap& bitmap)
{
    bitmap_ = bitmap;
    // An empty rect clips to empty, so a signal goes out only if an area existed.
    SetArea({});
}

void TWallpaperPreview::SetArea(const QRect& area)
{
    const QRect clipped = area.intersected(bitmap_.rect());
    // Returning early keeps areaChanged from firing on every mouse move that lands on the same
    // pixels.
    if (clipped == area_)
        return;
    area_ = clipped;
    update();
    emit areaChanged(area_);
}

QRectF TWallpaperPreview::ShownRect() const
{
    if (bitmap_.isNull())
        return {};
    // The scale is capped at 1, so pictures are only ever shrunk: 480x360 in a 300x180 widget
    // gives min(1, 0.625, 0.5) = 0.5, so 240x180 at x 30.
    const double scale = std::min({1.0, double(width()) / bitmap_.width(), double(height()) / bitmap_.height()});
    const QSizeF size(bitmap_.width() * scale, bitmap_.height() * scale);
    return QRectF(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), size);
}

QPoint TWallpaperPreview::ToBitmap(const QPointF& widgetPoint) const
{
    const QRectF shown = ShownRect();
    if (shown.isEmpty())
        return {};
    const double scale = shown.width() / bitmap_.width();
    const int x = int(std::lround((widgetPoint.x() - shown.left()) / scale));
    const int y = int(std::lround((widgetPoint.y() - shown.top()) / scale));
    // Clamping to width and height themselves, not width-1, lets a drag to the edge take in the
    // last row or column.
    return {std::clamp(x, 0, bitmap_.width()), std::clamp(y, 0, bitmap_.height())};
}

QRect TWallpaperPreview::areaFrom(const QPoint& a, const QPoint& b) const
{
    int w = std::abs(b.x() - a.x());
    int h = std::abs(b.y() - a.y());
    if (!aspect_.isEmpty()) {
        // The larger side decides; the other follows the aspect and stays inside the bitmap.
        if (qint64(w) * aspect_.height() >= qint64(h) * aspect_.width())
            h = int(qint64(w) * aspect_.height() / aspect_.width());
        else
            w = int(qint64(h) * aspect_.width() / aspect_.height());
    }
    const int x = b.x() >= a.x() ? a.x() : a.x() - w;
    const int y = b.y() >= a.y() ? a.y() : a.y() - h;
    QRect r(x, y, w, h);
    if (!aspect_.isEmpty() && !bitmap_.rect().contains(r)) {
        // Shrink to fit instead of cutting, so the aspect holds.
        const QRect fit = r.intersected(bitmap_.rect());
        const double f = std::min(double(fit.width()) / std::max(1, w), double(fit.height()) / std::max(1, h));
        w = int(w * f);
        h = int(h * f);
        r = QRect(b.x() >= a.x() ? a.x() : a.x() - w, b.y() >= a.y() ? a.y() : a.y() - h, w, h);
    }
    return r;
}

void TWallpaperPreview::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().color(QPalette::Dark));
    if (bitmap_.isNull())
        return;
    const QRectF shown = ShownRect();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(shown, bitmap_);
    if (area_.isEmpty())
        return;
    const double scale = shown.width() / bitmap_.width();
    const QRectF a(shown.left() + area_.x() * scale, shown.top() + area_.y() * scale, area_.width() * scale,
                   area_.height() * scale);
    QPainterPath outside;
    outside.addRect(shown);
    outside.addRect(a);
    // The two rectangles make a path with a hole where the area is, so only the outside is
    // darkened.
    p.fillPath(outside, QColor(0, 0, 0, 110));
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawRect(a);
}

void TWallpaperPreview::mousePressEvent(QMouseEvent* event)
{
    if (!drawing_ || event->button() != Qt::LeftButton || bitmap_.isNull())
        return;
    const QPoint at = ToBitmap(event->position());
    const double scale = ShownRect().width() / bitmap_.width();
    // Turns 10 widget pixels into bitmap pixels; at scale 0.5 the slack is 20, and it is never
    // below 10 because the scale is at most 1.
    const int slack = int(std::ceil(kRemoveDistance / std::max(scale, 1e-6)));
    if (!area_.isEmpty() && !area_.adjusted(-slack, -slack, slack, slack).contains(at))
        SetArea({});
    // A press inside an existing area leaves it and starts no drag.
    if (area_.isEmpty()) {
        dragging_ = true;
        anchor_ = at;
    }
}

void TWallpaperPreview::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging_)
        SetArea(areaFrom(anchor_, ToBitmap(event->position())));
}

void TWallpaperPreview::mouseReleaseEvent(QMouseEvent* event)
{
    if (dragging_)
        SetArea(areaFrom(anchor_, ToBitmap(event->position())));
    dragging_ = false;
}

} // namespace kx::desktop
