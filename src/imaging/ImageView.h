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
// bars, dragging to scroll, a rubber-band selection (optionally of fixed aspect) that can be
// drawn, moved and resized by its edges and corners, shading outside the selection and a paint
// hook for overlays drawn over the picture.
class ImageView : public QAbstractScrollArea {
    Q_OBJECT
public:
    enum class MouseMode { Scroll, Select };
    // What a press at a view position does to the band in Select mode: draw a new band (clearing
    // the old one), leave it alone (a press just outside it), move it, or drag an edge or corner.
    enum class BandGrip { NewBand, Keep, Move, Left, Top, Right, Bottom, TopLeft, TopRight, BottomLeft, BottomRight };
    // A press farther than this many view pixels outside the band clears it; a nearer one keeps it,
    // so a slightly missed edge never throws the user's band away.
    static constexpr int kKeepDistance = 10;
    // Half the width, in view pixels, of the strip along an edge that grabs the edge.
    static constexpr int kGripHalfWidth = 4;
    using PaintHook = std::function<void(QPainter& painter, const ImageView& view)>;

    explicit ImageView(QWidget* parent = nullptr);

    // scaled, when given, is the bitmap already smoothly reduced to the size it will be shown at;
    // it is painted as is while the displayed size matches, saving the reduction on the GUI thread.
    // Without one, the same pixels set again keep the copy the view already made.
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

    void setMouseMode(MouseMode mode);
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
    // The band after dragging the edge or corner `grip` of `band` to the pointer (bitmap
    // coordinates), inside bounds: the opposite edge or corner stays put; with a positive aspect
    // the band keeps width / height = aspect (an edge drag keeps the band's middle on the other
    // axis, shifted or shrunk to stay inside). Empty when the drag leaves no area.
    static QRect resizedBand(const QRect& band, BandGrip grip, QPoint pointer, double aspect, QSize bounds);
    // The band moved by delta, pushed back inside bounds; its size never changes.
    static QRect movedBand(const QRect& band, QPoint delta, QSize bounds);
    // What a press at viewPos (viewport coordinates) would do to the current selection.
    BandGrip bandGripAt(QPointF viewPos) const;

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
    void showGripCursor(BandGrip grip);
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
    BandGrip m_grip = BandGrip::NewBand;  // what the current Select drag does
    QRect m_bandAtPress;                  // the selection when a move or resize began
    QPointF m_pressInBitmap;              // where that press fell, in bitmap coordinates
    bool m_gripCursorShown = false;       // the viewport shows a cursor of the band's grips
    // Smoothly reduced copy for zooms below 100; valid while its size is the displayed size.
    mutable QImage m_scaled;
};

} // namespace kx::imaging
