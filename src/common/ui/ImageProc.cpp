/*
 * Runs turn, crop, resample and EXIF uprighting on the bound bitmap, each returning failure when
 * nothing is bound.
 */
#include "common/ui/ImageProc.h"

namespace kx::common {

using namespace kx::imaging;

bool TImageProc::Turn(kx::imaging::Turn turn)
{
    return m_bitmap && applyTurn(*m_bitmap, turn);
}

bool TImageProc::Crop(const QRect& rect)
{
    if (!m_bitmap)
        return false;
    // The result is built apart from the bitmap, which is replaced only when the result is not
    // null.
    kx::imaging::Bitmap part = cropped(*m_bitmap, rect);
    if (part.isNull())
        return false;
    *m_bitmap = std::move(part);
    return true;
}

bool TImageProc::Resample(int width, int height, ResampleFilter filter)
{
    if (!m_bitmap)
        return false;
    kx::imaging::Bitmap out = resampled(*m_bitmap, width, height, filter);
    if (out.isNull())
        return false;
    *m_bitmap = std::move(out);
    return true;
}

int TurnUpright(TImageProc& proc, int orientation)
{
    // Orientation 1 and anything outside 2..8 give 0; a missing bitmap counts as a failed
    // transformation, 1.
    if (orientation < 2 || orientation > 8)
        return 0;
    if (!proc.Bitmap())
        return 1;
    return kx::imaging::TurnUpright(*proc.Bitmap(), orientation);
}

} // namespace kx::common
