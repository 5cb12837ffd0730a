#pragma once

namespace kx::imaging {

// Shrink on load, then resample: the largest JPEG DCT divisor (1, 2, 4, 8) whose output,
// ceil(side / divisor), stays at or above the target in both directions. A target side of
// 0 or less places no demand on that direction.
int jpegScaleForTarget(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

// Shrink on load with libjpeg-turbo's eighths: the smallest M of 1..8 whose output,
// ceil(side * M / 8), stays at or above the target in both directions (8 when none does).
// A target side of 0 or less places no demand on that direction.
int jpegEighthsForTarget(int sourceWidth, int sourceHeight, int targetWidth, int targetHeight);

// The size libjpeg produces at M eighths: ceil(side * M / 8).
int jpegEighthsSide(int side, int eighths);

// The picture display's rule for fit-window mode: r = the larger of source / view in each
// direction; r < 2 -> 1, < 4 -> 2, < 8 -> 4, else 8. An empty view gives 1.
int jpegScaleForView(int sourceWidth, int sourceHeight, int viewWidth, int viewHeight);

// The size libjpeg produces at a divisor: ceil(side / divisor).
int jpegScaledSide(int side, int divisor);

} // namespace kx::imaging
