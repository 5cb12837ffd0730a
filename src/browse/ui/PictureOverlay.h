#pragma once
#include <QString>

class QPainter;

namespace kx::imaging {
class ImageView;
}

namespace kx::browse {

// The shooting time written over the picture's lower right corner, in a box.

// The font's point size for a picture shown `displayedWidth` pixels wide (one larger on screens
// under 120 dots per inch).
int OverlayFontSize(int displayedWidth, bool lowDpi);
// Paints the time over what the view shows now; nothing when the view is empty or the text
// would take more than three quarters of the shown picture's width.
void PaintShootingTime(QPainter& painter, const kx::imaging::ImageView& view, const QString& shootingTime);

} // namespace kx::browse
