#pragma once
#include "imaging/Bitmap.h"

namespace kx::imaging {

// Grey level of a BGR pixel (ITU-R BT.601 weights), 0..255.
int greyLevel(int blue, int green, int red);

// Otsu's threshold of the bitmap's grey levels: the level that best separates dark from light.
int otsuThreshold(const Bitmap& bitmap);

// Black and white: pixels whose grey level is at or above the threshold become white, the
// others black. threshold < 0 picks it automatically (Otsu). False on an invalid bitmap.
bool convertToBlackWhite(Bitmap& bitmap, int threshold = -1);

} // namespace kx::imaging
