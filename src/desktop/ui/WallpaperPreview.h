#pragma once
// The wallpaper window's preview: the picture scaled into the widget, with a crop area the user
// draws by dragging (its aspect fixed when asked). A press more than 10 pixels outside the area
// removes it. The area is kept in the bitmap's own pixels.
#include "imaging/Bitmap.h"

#include <QRect>
#include <QWidget>

namespace kx::desktop {

class TWallpaperPreview : public QWidget {
    Q_OBJECT
public:
    explicit TWallpaperPreview(QWidget* parent = nullptr);

    void SetBitmap(const kx::imaging::Bitmap& bitmap);
    const kx::imaging::Bitmap& Bitmap() const { return bitmap_; }

    void SetArea(const QRect& area);  // in bitmap pixels; empty removes it
    QRect Area() const { return area_; }
    void SetDrawing(bool on) { drawing_ = on; }
    // width:height the drawn area keeps; an empty size leaves it free.
    void SetFixedAspect(const QSize& aspect) { aspect_ = aspect; }

    // Widget point <-> bitmap point.
    QRectF ShownRect() const;
    QPoint ToBitmap(const QPointF& widgetPoint) const;

    static constexpr int kRemoveDistance = 10;

signals:
    void areaChanged(const QRect& area);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect areaFrom(const QPoint& a, const QPoint& b) const;

    kx::imaging::Bitmap bitmap_;
    QRect area_;
    bool drawing_ = false;
    bool dragging_ = false;
    QPoint anchor_;
    QSize aspect_;
};

} // namespace kx::desktop
