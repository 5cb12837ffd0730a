#pragma once
#include "browse/slideshow/TransitionPlayer.h"

#include <QColor>
#include <QWidget>

namespace kx::fullscreen {

// A transition player on screen (PicShow_...): shows a picture placed in a rectangle of the
// widget, reached from the picture now on screen through the numbered effect.
class TPicShowWidget : public QWidget {
    Q_OBJECT
public:
    explicit TPicShowWidget(QWidget* parent = nullptr);

    kx::slideshow::TTransitionPlayer& Player() { return player_; }
    const kx::slideshow::TTransitionPlayer& Player() const { return player_; }
    void SetBackground(QColor colour) { background_ = colour; }

    // Plays from what is on screen to `bitmap` drawn into `rect` (widget coordinates) with the
    // player's current effect.
    void ShowBitmap(const QImage& bitmap, QRect rect);
    // The same picture and rectangle as `other`, at once (moving the show between players).
    void TakeOver(const TPicShowWidget& other);
    const QImage& Bitmap() const { return bitmap_; }
    QRect BitmapRect() const { return rect_; }
    const QImage& Frame() const { return player_.CurrentFrame(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage Canvas(const QImage& bitmap, QRect rect) const;

    kx::slideshow::TTransitionPlayer player_;
    QImage bitmap_;
    QRect rect_;
    QColor background_ = Qt::black;
};

} // namespace kx::fullscreen
