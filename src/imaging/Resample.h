#pragma once
#include "imaging/Bitmap.h"

namespace kx::imaging {

enum class ResampleFilter {
    None,      // plain pixel resize: each target pixel takes the nearest source pixel
    Lanczos3,  // three-lobe Lanczos, separable, widened when shrinking
};

// The bitmap resampled to width x height; null on invalid input or when memory ran out.
// threads = 0 uses the machine's cores for large pictures.
Bitmap resampled(const Bitmap& source, int width, int height, ResampleFilter filter, int threads = 0);

// The batch resize tool's filter setting: 0 none, 1 automatic, 2 Lanczos3. Resolved against the
// source size `from` and target size `to`:
//   automatic: Lanczos3 when a target side is 300 or less, when enlarging in either direction,
//              or when a scale factor is below 0.3; otherwise none;
//   Lanczos3:  Lanczos3, except none when a scale factor lies in 0.95 <= s < 1.
ResampleFilter resolveFilterSetting(int setting, int fromWidth, int fromHeight, int toWidth, int toHeight);

// The Lanczos3 kernel value at x (0 outside -3..3).
double lanczos3(double x);

} // namespace kx::imaging
