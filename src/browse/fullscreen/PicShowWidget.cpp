#include "browse/fullscreen/PicShowWidget.h"

#include <QPainter>

namespace kx::fullscreen {

TPicShowWidget::TPicShowWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    connect(&player_, &kx::slideshow::TTransitionPlayer::frameChanged, this, [this] { update(); });
}

QImage TPicShowWidget::Canvas(const QImage& bitmap, QRect rect) const
{
    QImage canvas(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
    canvas.fill(background_);
    if (!bitmap.isNull() && rect.isValid()) {
        QPainter p(&canvas);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(rect, bitmap);
    }
    return canvas;
}

void TPicShowWidget::ShowBitmap(const QImage& bitmap, QRect rect)
{
    bitmap_ = bitmap;
    rect_ = rect;
    QImage from = player_.CurrentFrame();
    const QImage to = Canvas(bitmap, rect);
    if (from.size() != to.size())
        from = Canvas(QImage(), QRect());
    player_.Play(from, to);
}

void TPicShowWidget::TakeOver(const TPicShowWidget& other)
{
    const int effect = player_.Effect();
    player_.SetEffect(0);
    // Same picture and size, centred here as it was there; a picture larger than this player
    // (coming back from full screen to the window) is fitted into it rather than cut.
    QSize size = other.rect_.size();
    if (size.width() > width() || size.height() > height())
        size.scale(this->size(), Qt::KeepAspectRatio);
    QRect r(QPoint(0, 0), size);
    r.moveCenter(rect().center());
    ShowBitmap(other.bitmap_, r);
    player_.SetEffect(effect);
}

void TPicShowWidget::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QImage& frame = player_.CurrentFrame();
    if (frame.isNull())
        p.fillRect(rect(), background_);
    else
        p.drawImage(0, 0, frame);
}

} // namespace kx::fullscreen
