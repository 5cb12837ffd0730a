#pragma once
// A processing object bound to one working bitmap; it keeps no undo copy.
#include "imaging/Bitmap.h"
#include "imaging/Resample.h"
#include "imaging/Transforms.h"

#include <QRect>

namespace kx::common {

class TImageProc {
public:
    explicit TImageProc(kx::imaging::Bitmap* bound) : m_bitmap(bound) {}

    void Bind(kx::imaging::Bitmap* bitmap) { m_bitmap = bitmap; }
    kx::imaging::Bitmap* Bitmap() const { return m_bitmap; }

    // Each returns false and leaves the bitmap as it was on failure.
    bool Turn(kx::imaging::Turn turn);
    bool Crop(const QRect& rect);
    bool Resample(int width, int height, kx::imaging::ResampleFilter filter);

private:
    kx::imaging::Bitmap* m_bitmap;
};

// Turns the processor's bitmap upright by an EXIF orientation; values outside 2..8 do nothing.
// 0, or 1 when the transformation failed.
int TurnUpright(TImageProc& proc, int orientation);

} // namespace kx::common
