/*
 * Chooses the font size for the shooting-time overlay and paints that time in a framed box near
 * the lower right corner of the shown picture.
 */
#include "browse/ui/PictureOverlay.h"

#include "imaging/ImageView.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace kx::browse {

int OverlayFontSize(int displayedWidth, bool lowDpi)
{
    // The index starts at 11 and rises once for each threshold that a fifth of the width reaches,
    // and the result is capped at 16; for a width of 1000, fifth is 200, which passes the first
    // three thresholds, so the size is 14.
    static const int T[12] = {179, 196, 196, 212, 245, 249, 266, 284, 298, 315, 331, 336};
    int i = 11;
    const int fifth = qRound(displayedWidth / 5.0);
    while (i < 23 && fifth >= T[std::min(i, 22) - 11])
        ++i;
    return std::min(i, 16) + (lowDpi ? 1 : 0);
}

void PaintShootingTime(QPainter& painter, const kx::imaging::ImageView& view, const QString& shootingTime)
{
    if (view.bitmap().isNull() || shootingTime.isEmpty())
        return;
    const QString text = QLatin1Char(' ') + shootingTime + QLatin1Char(' ');
    const int vw = view.viewport()->width();
    const int vh = view.viewport()->height();
    // The zoom is a percentage: a picture 4000 pixels wide at zoom 25 shows 1000 wide, clipped to
    // the viewport's width.
    const int dw = std::min(int(std::trunc(view.bitmap().width() * view.zoom() / 100)), vw);
    const int dh = std::min(int(std::trunc(view.bitmap().height() * view.zoom() / 100)), vh);
    const QScreen* screen = QGuiApplication::primaryScreen();
    const bool lowDpi = !screen || screen->logicalDotsPerInch() < 120;
    QFont font(QStringLiteral("Times New Roman"));
    font.setPointSize(OverlayFontSize(dw, lowDpi));
    const QFontMetrics metrics(font);
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    if (dw * 3 / 4 < tw)
        return;
    // Half of the unused viewport width or height is taken off the far edge, then the box and a
    // 10-pixel gap: vw 800, dw 600, tw 100 gives x = 800 − 100 − 100 − 10 = 590.
    const int x = vw - (vw - dw) / 2 - tw - 10;
    const int y = vh - (vh - dh) / 2 - th - 10;
    painter.save();
    painter.setFont(font);
    painter.setPen(QPen(QColor(255, 0, 0), 1));
    painter.setBrush(QColor(255, 255, 230));
    painter.drawRect(QRect(x, y, tw, th));
    painter.drawText(QRect(x, y, tw, th), Qt::AlignLeft | Qt::AlignVCenter, text);
    painter.restore();
}

} // namespace kx::browse
