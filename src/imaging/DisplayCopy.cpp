/*
 * Scales a bitmap to the size a zoom percentage gives, as smoothly filtered 32-bit pixels.
 */
#include "imaging/DisplayCopy.h"

namespace kx::imaging {

QSize displayedSizeAt(QSize bitmap, double percent)
{
    if (bitmap.isEmpty())
        return {};
    // Truncates: 50 % of 1001 x 3 gives 500 x 1.
    return QSize(int(bitmap.width() * percent / 100), int(bitmap.height() * percent / 100));
}

QImage displayCopy(const Bitmap& bitmap, QSize size)
{
    if (size.isEmpty() || bitmap.isNull())
        return {};
    return bitmap.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).convertToFormat(QImage::Format_RGB32);
}

} // namespace kx::imaging
