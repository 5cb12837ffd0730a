/*
 * Implements the image view: it paints a bitmap at a zoom percentage inside a scroll area, and
 * turns left-button drags into either scrolling or a selection band that can be drawn, moved or
 * resized. Every mapping between bitmap and viewport coordinates goes through origin(), the scroll
 * bar values and m_zoom, so updateScrollBars must run whenever the displayed size or the viewport
 * size changes. The static band functions are pure geometry in bitmap coordinates. mouseMoveEvent
 * calls them with the band saved at the press, and setSelection clips the result and signals only
 * real changes. The reduced copy in m_scaled is rebuilt lazily by scaledCache at paint time.
 */
#include "imaging/ImageView.h"

#include "imaging/DisplayCopy.h"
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
    setScrollBarsShown(true);
}

void ImageView::setBitmap(const Bitmap& bitmap, const QImage& scaled)
{
    // The same pixels again (an owner that re-sets its picture on every zoom or resize) keep the
    // reduced copy: making it again would cost a full reduction on the window's thread.
    const bool samePixels = scaled.isNull() && !bitmap.isNull() && bitmap.cacheKey() == m_bitmap.cacheKey();
    m_bitmap = bitmap;
    // When the pixels differ and no copy is given, m_scaled becomes null, so the next paint below
    // 100% builds a new reduction.
    if (!samePixels)
        m_scaled = scaled;
    // The selection is cleared on every call, including a re-set of the same pixels.
    m_selection = QRect();
    updateScrollBars();
    viewport()->update();
}

void ImageView::setZoom(double percent)
{
    // Clamping happens before the equality check, so repeated out-of-range requests emit no
    // zoomChanged.
    percent = std::clamp(percent, 0.5, 10000.0);
    if (percent == m_zoom)
        return;
    // Keep the centre of the view on the same bitmap point.
    const QPointF centre = viewToBitmap(QPointF(viewport()->width() / 2.0, viewport()->height() / 2.0));
    m_zoom = percent;
    // Ranges must grow before setScroll, since a scroll bar clamps its value to its range; with
    // the old range the new offset would be cut short.
    updateScrollBars();
    // Example: zoom 100 to 200, viewport 400 wide, scroll 0, origin 0: centre x is 200, so the new
    // scroll x is 200*2 - 200 = 200.
    setScroll(int(centre.x() * m_zoom / 100 - viewport()->width() / 2.0),
              int(centre.y() * m_zoom / 100 - viewport()->height() / 2.0));
    viewport()->update();
    emit zoomChanged(m_zoom);
}

QSize ImageView::displayedSize() const
{
    return displayedSizeAt(m_bitmap.size(), m_zoom);
}

void ImageView::setScrollBarsShown(bool shown)
{
    m_scrollBarsShown = shown;
    // Hidden bars still get their ranges from updateScrollBars, so setScroll and drag-scrolling
    // keep working.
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
    // Centring works per axis with integer division. Example: displayed width 300 in a 401-wide
    // view gives x = 101/2 = 50. Once the picture is larger, scrolling takes over and x is 0.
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
    // Inverse of bitmapToView. Example: zoom 200, origin 0, scroll 10, view x 30 gives
    // (30+10)*100/200 = 20.
    return QPointF((p.x() - o.x() + scrollX()) * 100 / m_zoom, (p.y() - o.y() + scrollY()) * 100 / m_zoom);
}

void ImageView::setSelection(const QRect& rect)
{
    // The band is normalized and clipped to the bitmap. With no bitmap any band becomes empty, so
    // selectionChanged only ever carries a band inside the picture.
    const QRect r = m_bitmap.isNull() ? QRect() : rect.normalized().intersected(m_bitmap.rect());
    if (r == m_selection)
        return;
    m_selection = r;
    viewport()->update();
    emit selectionChanged(m_selection);
}

void ImageView::setMouseMode(MouseMode mode)
{
    m_mode = mode;
    // The band's grips show their cursors while the pointer merely passes over them. Tracking
    // an owner turned on for its own hover stays on.
    if (mode == MouseMode::Select)
        viewport()->setMouseTracking(true);
    else
        showGripCursor(BandGrip::NewBand);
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
    // Clamping to 0..size inclusive, because band edges lie between pixels: an edge may sit at the
    // bitmap's width.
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
        // Shrinks both sides by one factor so the ratio survives. Example: anchor (90,10), pointer
        // (100,30), aspect 1, bounds 100x100: w=20, h=20, roomX=10, so f=0.5 and the band is
        // 10x10.
        const double f = std::min({1.0, w > 0 ? roomX / w : 1.0, h > 0 ? roomY / h : 1.0});
        // The epsilon keeps a product such as 29.9999999 from flooring to 29.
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

QRect ImageView::resizedBand(const QRect& band, BandGrip grip, QPoint pointer, double aspect, QSize bounds)
{
    if (bounds.isEmpty() || band.isEmpty())
        return {};
    // Edges as positions between pixels: the band covers [left, right) x [top, bottom).
    const int left = band.left(), top = band.top(), right = band.left() + band.width(),
              bottom = band.top() + band.height();
    switch (grip) {
    // A corner drag is a fresh band drawn from the opposite corner, which stays put.
    case BandGrip::TopLeft: return bandRect(QPoint(right, bottom), pointer, aspect, bounds);
    case BandGrip::TopRight: return bandRect(QPoint(left, bottom), pointer, aspect, bounds);
    case BandGrip::BottomLeft: return bandRect(QPoint(right, top), pointer, aspect, bounds);
    case BandGrip::BottomRight: return bandRect(QPoint(left, top), pointer, aspect, bounds);
    case BandGrip::Left:
    case BandGrip::Right:
    case BandGrip::Top:
    case BandGrip::Bottom: break;
    // NewBand, Keep and Move are not resize grips, so the band comes back unchanged.
    default: return band;
    }
    const bool horizontal = grip == BandGrip::Left || grip == BandGrip::Right;
    // Work along the dragged axis ("along") and the other one ("across").
    const int fixedEdge = grip == BandGrip::Left ? right : grip == BandGrip::Right ? left : grip == BandGrip::Top ? bottom : top;
    const int limitAlong = horizontal ? bounds.width() : bounds.height();
    const int limitAcross = horizontal ? bounds.height() : bounds.width();
    const int moving = std::clamp(horizontal ? pointer.x() : pointer.y(), 0, limitAlong);
    const int acrossStart = horizontal ? top : left;
    const int acrossEnd = horizontal ? bottom : right;
    int along = std::abs(moving - fixedEdge);
    int across = acrossEnd - acrossStart;
    int acrossFrom = acrossStart;
    if (aspect > 0) {
        // The other side follows the ratio, around the band's middle on that axis.
        const double ratio = horizontal ? 1.0 / aspect : aspect;  // across per along
        double a = along, c = along * ratio;
        // Across cannot exceed the whole bitmap; along is then cut back to keep the ratio, even
        // short of the pointer.
        if (c > limitAcross) {
            c = limitAcross;
            a = c / ratio;
        }
        along = int(std::floor(a + 1e-9));
        across = int(std::floor(c + 1e-9));
        const double middle = (acrossStart + acrossEnd) / 2.0;
        // The clamp shifts the band back inside, and its upper limit stays non-negative because
        // across is at most limitAcross.
        acrossFrom = std::clamp(int(std::lround(middle - across / 2.0)), 0, limitAcross - across);
    }
    if (along <= 0 || across <= 0)
        return {};
    // Dragging past the fixed edge flips the band to that edge's other side.
    const int alongFrom = moving < fixedEdge ? fixedEdge - along : fixedEdge;
    return horizontal ? QRect(alongFrom, acrossFrom, along, across) : QRect(acrossFrom, alongFrom, across, along);
}

QRect ImageView::movedBand(const QRect& band, QPoint delta, QSize bounds)
{
    if (band.isEmpty() || bounds.isEmpty())
        return {};
    // Clipping first makes the size fit bounds, so the clamp limits below stay non-negative.
    // Example: band (80,0,30,10) in 100x100 becomes 20 wide, and delta (+15,0) gives x =
    // clamp(95,0,80) = 80.
    const QRect r = band.intersected(QRect(QPoint(0, 0), bounds));
    const int x = std::clamp(r.left() + delta.x(), 0, bounds.width() - r.width());
    const int y = std::clamp(r.top() + delta.y(), 0, bounds.height() - r.height());
    return QRect(QPoint(x, y), r.size());
}

ImageView::BandGrip ImageView::bandGripAt(QPointF at) const
{
    if (m_selection.isEmpty())
        return BandGrip::NewBand;
    const QPointF tl = bitmapToView(m_selection.topLeft());
    // left+width rather than QRect::right(), which is one pixel short of the band's far edge.
    const QPointF br = bitmapToView(QPointF(m_selection.left() + m_selection.width(), m_selection.top() + m_selection.height()));
    const double l = tl.x(), t = tl.y(), r = br.x(), b = br.y();
    // How far outside the band the press is (0 inside or on it).
    const double dx = std::max({l - at.x(), 0.0, at.x() - r});
    const double dy = std::max({t - at.y(), 0.0, at.y() - b});
    // On a small band the grips leave its middle third for moving.
    const double gripX = std::min<double>(kGripHalfWidth, (r - l) / 3);
    const double gripY = std::min<double>(kGripHalfWidth, (b - t) / 3);
    if (dx <= kGripHalfWidth && dy <= kGripHalfWidth) {
        const double toL = std::abs(at.x() - l), toR = std::abs(at.x() - r);
        const double toT = std::abs(at.y() - t), toB = std::abs(at.y() - b);
        // On a band narrower than two grips, the nearer edge wins and a tie goes to left (or top
        // below).
        const bool onL = toL <= gripX && toL <= toR, onR = !onL && toR <= gripX;
        const bool onT = toT <= gripY && toT <= toB, onB = !onT && toB <= gripY;
        if (onT && onL) return BandGrip::TopLeft;
        if (onT && onR) return BandGrip::TopRight;
        if (onB && onL) return BandGrip::BottomLeft;
        if (onB && onR) return BandGrip::BottomRight;
        if (onL) return BandGrip::Left;
        if (onR) return BandGrip::Right;
        if (onT) return BandGrip::Top;
        if (onB) return BandGrip::Bottom;
        if (dx == 0 && dy == 0)
            return BandGrip::Move;
    }
    // Example: a press 6 px right of and 8 px below the corner skips the grips (dx > 4), but
    // hypot(6,8) = 10 gives Keep.
    return std::hypot(dx, dy) <= kKeepDistance ? BandGrip::Keep : BandGrip::NewBand;
}

void ImageView::showGripCursor(BandGrip grip)
{
    switch (grip) {
    case BandGrip::Move: viewport()->setCursor(Qt::SizeAllCursor); break;
    case BandGrip::Left:
    case BandGrip::Right: viewport()->setCursor(Qt::SizeHorCursor); break;
    case BandGrip::Top:
    case BandGrip::Bottom: viewport()->setCursor(Qt::SizeVerCursor); break;
    case BandGrip::TopLeft:
    case BandGrip::BottomRight: viewport()->setCursor(Qt::SizeFDiagCursor); break;
    case BandGrip::TopRight:
    case BandGrip::BottomLeft: viewport()->setCursor(Qt::SizeBDiagCursor); break;
    default:
        // Only a cursor this view set is taken back; an owner's own cursor stays.
        if (m_gripCursorShown)
            viewport()->unsetCursor();
        m_gripCursorShown = false;
        return;
    }
    m_gripCursorShown = true;
}

void ImageView::updateScrollBars()
{
    const QSize d = displayedSize();
    const QSize v = viewport()->size();
    // Range is the excess of picture over view; when the picture fits it is 0 and origin() centres
    // it instead.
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
    // The size check also replaces a copy handed to setBitmap once the zoom or bitmap no longer
    // matches it.
    if (m_scaled.isNull() || m_scaled.size() != d)
        m_scaled = displayCopy(m_bitmap, d);
    return m_scaled;
}

void ImageView::paintEvent(QPaintEvent*)
{
    QPainter p(viewport());
    // Painting order: background, picture, shade, band outline, then the hook, so overlays are on
    // top.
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
            // Example: zoom 400 with the target 100 px left of the view gives a source left of
            // 100*100/400 = 25 bitmap pixels.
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
            // Pulled in by one pixel so the 1-px pen lies inside the band's right and bottom
            // edges.
            p.drawRect(sel.adjusted(0, 0, -1, -1));
        }
    }
    if (m_hook)
        m_hook(p, *this);
}

void ImageView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // A new viewport size changes both the scroll ranges and origin().
    updateScrollBars();
}

void ImageView::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a picture starts a drag; other presses go to the base class.
    if (event->button() != Qt::LeftButton || m_bitmap.isNull())
        return QAbstractScrollArea::mousePressEvent(event);
    m_dragging = true;
    m_dragStart = event->position().toPoint();
    // Scroll drags compute offsets from this press position, not from summed deltas, so no drift
    // builds up.
    m_scrollAtDragStart = QPoint(scrollX(), scrollY());
    if (m_mode != MouseMode::Select) {
        viewport()->setCursor(Qt::ClosedHandCursor);
        return;
    }
    m_grip = bandGripAt(event->position());
    const QPointF b = viewToBitmap(event->position());
    if (m_grip == BandGrip::NewBand) {
        // Floor picks the pixel under the press, while moves round the pointer to the nearest
        // pixel edge.
        m_anchor = QPoint(int(std::floor(b.x())), int(std::floor(b.y())));
        setSelection(QRect());
        return;
    }
    // Moves and resizes always start from the band at the press, so rounding errors never
    // accumulate.
    m_bandAtPress = m_selection;
    m_pressInBitmap = b;
    showGripCursor(m_grip);
}

void ImageView::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging) {
        // Hover without a drag only updates the grip cursor, which relies on the tracking turned
        // on in Select mode.
        if (m_mode == MouseMode::Select && !m_bitmap.isNull())
            showGripCursor(bandGripAt(event->position()));
        return QAbstractScrollArea::mouseMoveEvent(event);
    }
    if (m_mode != MouseMode::Select) {
        const QPoint delta = event->position().toPoint() - m_dragStart;
        // Content follows the hand, so scroll moves opposite to the pointer; the scroll bars clamp
        // the offsets.
        setScroll(m_scrollAtDragStart.x() - delta.x(), m_scrollAtDragStart.y() - delta.y());
        return;
    }
    const QPointF b = viewToBitmap(event->position());
    const QPoint pointer(int(std::lround(b.x())), int(std::lround(b.y())));
    switch (m_grip) {
    case BandGrip::NewBand: setSelection(bandRect(m_anchor, pointer, m_aspect, m_bitmap.size())); break;
    // A press just outside the band does nothing while dragging.
    case BandGrip::Keep: break;
    case BandGrip::Move: {
        // Delta is in bitmap pixels: at zoom 200, a 30-px pointer move shifts the band 15 pixels.
        const QPointF d = b - m_pressInBitmap;
        setSelection(movedBand(m_bandAtPress, QPoint(int(std::lround(d.x())), int(std::lround(d.y()))), m_bitmap.size()));
        break;
    }
    default: {
        // A drag that momentarily leaves no area keeps the last band rather than clearing it.
        const QRect r = resizedBand(m_bandAtPress, m_grip, pointer, m_aspect, m_bitmap.size());
        if (!r.isEmpty())
            setSelection(r);
        break;
    }
    }
}

void ImageView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && m_dragging) {
        m_dragging = false;
        // Resetting the grip stops a stale grip from carrying into the next drag.
        m_grip = BandGrip::NewBand;
        if (m_mode == MouseMode::Select)
            showGripCursor(bandGripAt(event->position()));
        else
            viewport()->unsetCursor();
        return;
    }
    QAbstractScrollArea::mouseReleaseEvent(event);
}

void ImageView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // Emitted for any button, with the position in viewport coordinates.
    emit doubleClicked(event->position().toPoint());
}

void ImageView::scrollContentsBy(int, int)
{
    // Paint places everything from the scroll values, so the whole viewport is redrawn rather than
    // shifted.
    viewport()->update();
}

} // namespace kx::imaging
