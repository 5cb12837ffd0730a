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

// The Lanczos3 kernel value at x (0 outside -3..3).
double lanczos3(double x);

} // namespace kx::imaging
