#include "imaging/Bitmap.h"

#include <QPainter>
#include <atomic>

namespace kx::imaging {

namespace {
std::atomic<qint64> g_pixelLimit{kMaxBitmapPixels};
}

void setPixelLimit(qint64 pixels)
{
    g_pixelLimit = pixels;
}

bool bitmapSizeAllowed(qint64 width, qint64 height)
{
    return width > 0 && height > 0 && width <= kMaxBitmapSide && height <= kMaxBitmapSide
           && width * height <= g_pixelLimit.load(std::memory_order_relaxed);
}

Bitmap makeBitmap(int width, int height)
{
    if (!bitmapSizeAllowed(width, height))
        return {};
    Bitmap bmp(width, height, kBitmapFormat);
    return bmp; // null when QImage could not allocate
}

bool isBitmap(const QImage& image)
{
    return !image.isNull() && image.format() == kBitmapFormat;
}

Bitmap toBitmap(const QImage& image)
{
    if (image.isNull())
        return {};
    if (image.format() == kBitmapFormat)
        return image;
    if (!image.hasAlphaChannel())
        return image.convertToFormat(kBitmapFormat);
    Bitmap out = makeBitmap(image.width(), image.height());
    if (out.isNull())
        return {};
    out.fill(Qt::white);
    {
        QPainter p(&out);
        p.drawImage(0, 0, image);
    }
    return out;
}

} // namespace kx::imaging
