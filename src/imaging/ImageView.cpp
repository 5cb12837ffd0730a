#include "imaging/ImageView.h"

#include "imaging/ShadeOutsideSelection.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace kx::imaging {

ImageView::ImageView(QWidget* parent) : QAbstractScrollArea(parent)
{
    setObjectName(QStringLiteral("ImageView"));
    setFrameShape(QFrame::NoFrame);
    viewport()->setMouseTracking(false);
    setScrollBarsShown(true);
}

void ImageView::setBitmap(const Bitmap& bitmap, const QImage& scaled)
{
    m_bitmap = bitmap;
    m_scaled = scaled;
    m_selection = QRect();
    updateScrollBars();
    viewport()->update();
}

void ImageView::setZoom(double percent)
{
    percent = std::clamp(percent, 0.5, 10000.0);
    if (percent == m_zoom)
        return;
    // Keep the centre of the view on the same bitmap point.
    const QPointF centre = viewToBitmap(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    m_zoom = percent;
    updateScrollBars();
    setScroll(int(centre.x() * m_zoom / 100 - viewport()->width() / 2.0),
              int(centre.y() * m_zoom / 100 - viewport()->height() / 2.0));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

QSize ImageView::displayedSize() const
{
    if (m_bitmap.isNull())
        return {};
    return QSize(int(m_bitmap.width() * m_zoom / 100), int(m_bitmap.height() * m_zoom / 100));
}

void ImageView::setScrollBarsShown(bool shown)
{
    m_scrollBarsShown = shown;
    const Qt::ScrollBarPolicy p = shown ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff;
    setHorizontalScrollBarPolicy(p);
    setVerticalScrollBarPolicy(p);
    updateScrollBars();
}

int ImageView::scrollX() const
{
    return horizontalScrollBar()->value();
}

int ImageView::scrollY() const
{
    return verticalScrollBar()->value();
}

void ImageView::setScroll(int x, int y)
{
    horizontalScrollBar()->setValue(x);
    verticalScrollBar()->setValue(y);
}

QPoint ImageView::origin() const
{
    const QSize d = displayedSize();
    const QSize v = viewport()->size();
    return QPoint(d.width() < v.width() ? (v.width() - d.width()) / 2 : 0,
                  d.height() < v.height() ? (v.height() - d.height()) / 2 : 0);
}

QPointF ImageView::bitmapToView(QPointF p) const
{
    const QPoint o = origin();
    return QPointF(p.x() * m_zoom / 100 - scrollX() + o.x(), p.y() * m_zoom / 100 - scrollY() + o.y());
}

QPointF ImageView::viewToBitmap(QPointF p) const
{
    const QPoint o = origin();
    return QPointF((p.x() - o.x() + scrollX()) * 100 / m_zoom, (p.y() - o.y() + scrollY()) * 100 / m_zoom);
}

void ImageView::setSelection(const QRect& rect)
{
    const QRect r = m_bitmap.isNull() ? QRect() : rect.normalized().intersected(m_bitmap.rect());
    if (r == m_selection)
        return;
    m_selection = r;
    viewport()->update();
    emit selectionChanged(m_selection);
}

void ImageView::setShadeOutside(bool on)
{
    m_shade = on;
    viewport()->update();
}

void ImageView::setPaintHook(PaintHook hook)
{
    m_hook = std::move(hook);
    viewport()->update();
}

QRect ImageView::bandRect(QPoint anchor, QPoint pointer, double aspect, QSize bounds)
{
    if (bounds.isEmpty())
        return {};
    const QRect area(QPoint(0, 0), bounds);
    anchor = QPoint(std::clamp(anchor.x(), 0, bounds.width()), std::clamp(anchor.y(), 0, bounds.height()));
    pointer = QPoint(std::clamp(pointer.x(), 0, bounds.width()), std::clamp(pointer.y(), 0, bounds.height()));
    int dx = pointer.x() - anchor.x();
    int dy = pointer.y() - anchor.y();
    if (aspect > 0) {
        const int sx = dx < 0 ? -1 : 1, sy = dy < 0 ? -1 : 1;
        double w = std::abs(dx), h = std::abs(dy);
        // The side that leads decides; the other follows the aspect.
        if (w >= h * aspect)
            h = w / aspect;
        else
            w = h * aspect;
        // Room from the anchor towards the pointer.
        const double roomX = sx > 0 ? bounds.width() - anchor.x() : anchor.x();
        const double roomY = sy > 0 ? bounds.height() - anchor.y() : anchor.y();
        const double f = std::min({1.0, w > 0 ? roomX / w : 1.0, h > 0 ? roomY / h : 1.0});
        w = std::floor(w * f + 1e-9);
        h = std::floor(h * f + 1e-9);
        dx = sx * int(w);
        dy = sy * int(h);
    }
    // The band ends just before the pointer.
    return QRect(std::min(anchor.x(), anchor.x() + dx), std::min(anchor.y(), anchor.y() + dy), std::abs(dx),
                 std::abs(dy))
        .intersected(area);
}

void ImageView::updateScrollBars()
{
    const QSize d = displayedSize();
    const QSize v = viewport()->size();
    horizontalScrollBar()->setRange(0, std::max(0, d.width() - v.width()));
    verticalScrollBar()->setRange(0, std::max(0, d.height() - v.height()));
    horizontalScrollBar()->setPageStep(v.width());
    verticalScrollBar()->setPageStep(v.height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

const QImage& ImageView::scaledCache() const
{
    // The reduction depends only on the bitmap and the displayed size.
    const QSize d = displayedSize();
    if (m_scaled.isNull() || m_scaled.size() != d)
        m_scaled = d.isEmpty() ? QImage()
                               : m_bitmap.scaled(d, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                     .convertToFormat(QImage::Format_RGB32);   // painted as a plain copy
    return m_scaled;
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    p.fillRect(viewport()->rect(), palette().color(QPalette::Window));
    if (!m_bitmap.isNull()) {
        const QPoint o = origin();
        const QSize d = displayedSize();
        const QRect target(o.x() - scrollX(), o.y() - scrollY(), d.width(), d.height());
        if (m_zoom < 100) {
            p.drawImage(target.topLeft(), scaledCache());
        } else {
            // Draw only the visible part, pixel-sharp.
            const QRectF visible = QRectF(viewport()->rect()).intersected(target);
            const QRectF source((visible.left() - target.left()) * 100 / m_zoom,
                                (visible.top() - target.top()) * 100 / m_zoom, visible.width() * 100 / m_zoom,
                                visible.height() * 100 / m_zoom);
            p.drawImage(visible, m_bitmap, source);
        }
        if (m_shade)
            ShadeOutsideSelection(p, *this);
        if (!m_selection.isEmpty()) {
            const QRectF sel(bitmapToView(m_selection.topLeft()),
                             bitmapToView(QPointF(m_selection.left() + m_selection.width(),
                                                  m_selection.top() + m_selection.height())));
            p.setPen(QPen(Qt::white, 1, Qt::DashLine));
            p.setBrush(Qt::NoBrush);
            p.drawRect(sel.adjusted(0, 0, -1, -1));
        }
    }
    if (m_hook)
        m_hook(p, *this);
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    updateScrollBars();
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || m_bitmap.isNull())
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    m_scrollAtDragStart = QPoint(scrollX(), scrollY());
    if (m_mode == MouseMode::Select) {
        const QPointF b = viewToBitmap(event->position());
        m_anchor = QPoint(int(std::floor(b.x())), int(std::floor(b.y())));
        setSelection(QRect());
    } else {
        viewport()->setCursor(Qt::ClosedHandCursor);
    }
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return QAbstractScrollArea::mouseMoveEvent(event);
    if (m_mode == MouseMode::Select) {
        const QPointF b = viewToBitmap(event->position());
        setSelection(bandRect(m_anchor, QPoint(int(std::lround(b.x())), int(std::lround(b.y()))), m_aspect,
                              m_bitmap.size()));
    } else {
        const QPoint delta = event->position().toPoint() - m_dragStart;
        setScroll(m_scrollAtDragStart.x() - delta.x(), m_scrollAtDragStart.y() - delta.y());
    }
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        viewport()->unsetCursor();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    emit doubleClicked(event->position().toPoint());
}

void ImageView::scrollContentsBy(int, int)
{
    viewport()->update();
}

} // namespace kx::imaging
