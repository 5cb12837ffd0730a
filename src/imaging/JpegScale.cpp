/*
 * Works out the divisor or number of eighths a JPEG decode should shrink by, from the source size
 * and a target or view size, along with the side lengths libjpeg produces at each.
 */
#include "imaging/JpegScale.h"

#include <QtGlobal>

#include <algorithm>

namespace kx::imaging {

int jpegScaledSide(int side, int divisor)
{
    if (divisor <= 1)
        return side;
    // Rounds up: 1001 pixels at divisor 8 give 126.
    return (side + divisor - 1) / divisor;
}

int jpegScaleForTarget(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    // Largest divisor first, so the first one that still meets the target is the strongest shrink.
    for (int d : {8, 4, 2}) {
        const bool wideEnough = targetWidth <= 0 || jpegScaledSide(sourceWidth, d) >= targetWidth;
        const bool tallEnough = targetHeight <= 0 || jpegScaledSide(sourceHeight, d) >= targetHeight;
        if (wideEnough && tallEnough)
            return d;
    }
    return 1;
}

int jpegEighthsSide(int side, int eighths)
{
    // Widened to 64 bits so side * eighths cannot overflow; 1000 pixels at 3 eighths give (3000 +
    // 7) / 8 = 375.
    return int((qint64(side) * eighths + 7) / 8);
}

int jpegEighthsForTarget(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight)
{
    for (int m = 1; m < 8; ++m) {
        const bool wideEnough = targetWidth <= 0 || jpegEighthsSide(sourceWidth, m) >= targetWidth;
        const bool tallEnough = targetHeight <= 0 || jpegEighthsSide(sourceHeight, m) >= targetHeight;
        if (wideEnough && tallEnough)
            return m;
    }
    return 8;
}

int jpegScaleForView(int sourceWidth, int sourceHeight, int viewWidth, int viewHeight)
{
    if (viewWidth <= 0 || viewHeight <= 0)
        return 1;
    // Example: a 4000 x 3000 source in a 1000 x 1000 view gives r = 4, hence 4.
    const double r = std::max(double(sourceWidth) / viewWidth, double(sourceHeight) / viewHeight);
    if (r < 2)
        return 1;
    if (r < 4)
        return 2;
    if (r < 8)
        return 4;
    return 8;
}

} // namespace kx::imaging
