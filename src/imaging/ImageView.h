#pragma once
#include "imaging/Bitmap.h"

#include <QAbstractScrollArea>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <functional>

class QPainter;

namespace kx::imaging {

// Shows a bitmap at a zoom percentage, centred when smaller than the view, with optional scroll
// bars, dragging to scroll, a rubber-band selection (optionally of fixed aspect), shading outside
// the selection and a paint hook for overlays drawn over the picture.
class ImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class MouseMode { Scroll, Select };
    using PaintHook = std::function<void(QPainter& painter, const ImageView& view)>;

    explicit ImageView(QWidget* parent = nullptr);

    // scaled, when given, is the bitmap already smoothly reduced to the size it will be shown at;
    // it is painted as is while the displayed size matches, saving the reduction on the GUI thread.
    void setBitmap(const Bitmap& bitmap, const QImage& scaled = QImage());
    const Bitmap& bitmap() const { return m_bitmap; }

    // Zoom in percent (100 = one bitmap pixel per view pixel).
    void setZoom(double percent);
    double zoom() const { return m_zoom; }
    // The bitmap's size on screen at the current zoom (truncated).
    QSize displayedSize() const;

    void setScrollBarsShown(bool shown);
    bool scrollBarsShown() const { return m_scrollBarsShown; }

    // Scroll offset in view pixels, and the view position of the bitmap's corner when not
    // scrolled (non-zero when the picture is smaller than the view and centred).
    int scrollX() const;
    int scrollY() const;
    void setScroll(int x, int y);
    QPoint origin() const;

    // Bitmap <-> view (viewport) coordinates.
    QPointF bitmapToView(QPointF p) const;
    QPointF viewToBitmap(QPointF p) const;

    void setMouseMode(MouseMode mode) { m_mode = mode; }
    MouseMode mouseMode() const { return m_mode; }

    // Width / height ratio the selection keeps; 0 for a free selection.
    void setSelectionAspect(double aspect) { m_aspect = aspect; }
    double selectionAspect() const { return m_aspect; }
    // Selection in bitmap coordinates; empty when none.
    QRect selection() const { return m_selection; }
    void setSelection(const QRect& rect);
    void clearSelection() { setSelection(QRect()); }

    void setShadeOutside(bool on);
    bool shadeOutside() const { return m_shade; }

    void setPaintHook(PaintHook hook);

    // The reduced copy painted for zooms below 100; null until first needed or given.
    const QImage& scaledCopy() const { return m_scaled; }

    // The band from anchor to the pointer, in bitmap coordinates, clipped to bounds; with a
    // positive aspect the band keeps width / height = aspect (the side that the pointer leads
    // decides, and the band shrinks to stay inside bounds).
    static QRect bandRect(QPoint anchor, QPoint pointer, double aspect, QSize bounds);

signals:
    void selectionChanged(const QRect& selection);
    void zoomChanged(double percent);
    void doubleClicked(const QPoint& viewPos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    void updateScrollBars();
    const QImage& scaledCache() const;

    Bitmap m_bitmap;
    double m_zoom = 100;
    bool m_scrollBarsShown = true;
    MouseMode m_mode = MouseMode::Scroll;
    double m_aspect = 0;
    QRect m_selection;
    bool m_shade = false;
    PaintHook m_hook;
    // Dragging state.
    bool m_dragging = false;
    QPoint m_dragStart;
    QPoint m_scrollAtDragStart;
    QPoint m_anchor;
    // Smoothly reduced copy for zooms below 100; valid while its size is the displayed size.
    mutable QImage m_scaled;
};

} // namespace kx::imaging
