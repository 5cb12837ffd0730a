#pragma once
#include "imaging/Bitmap.h"

#include <QRect>

namespace kx::imaging {

enum class Turn {
    Clockwise90,
    CounterClockwise90,
    Half,
    MirrorLeftRight,   // horizontal flip
    MirrorTopBottom,   // vertical flip
};

// The turned or mirrored copy; null when the input is not a bitmap or memory ran out.
Bitmap turned(const Bitmap& source, Turn turn);

// In place; false (bitmap unchanged) on failure.
bool applyTurn(Bitmap& bitmap, Turn turn);

// The part of the bitmap inside rect (clipped to the bitmap); null when nothing remains.
Bitmap cropped(const Bitmap& source, const QRect& rect);

// Turns a bitmap upright by its EXIF orientation:
//   1 none, 2 mirror left-right, 3 half turn, 4 mirror top-bottom,
//   5 quarter turn clockwise then mirror left-right, 6 quarter turn clockwise,
//   7 quarter turn counter-clockwise then mirror left-right, 8 quarter turn counter-clockwise.
// Values outside 2..8 do nothing. Returns 0, or 1 when the transformation failed (the bitmap
// then stays as it was).
int TurnUpright(Bitmap& bitmap, int orientation);

// Whether an orientation swaps width and height (5 to 8).
inline bool orientationSwapsSides(int orientation) { return orientation >= 5 && orientation <= 8; }

} // namespace kx::imaging
