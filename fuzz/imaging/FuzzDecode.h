#pragma once
// Shared body of the decoder fuzz targets: the decoder must return a value, and a success must
// carry a bitmap of the size it reports.
#include "imaging/Bitmap.h"
#include "imaging/CodecTypes.h"

#include <cstdlib>

namespace kx::imaging::fuzz {

inline void limitPixels()
{
    static const bool once = [] {
        // Small enough that a lying header cannot make a fuzz run slow or huge.
        setPixelLimit(4 * 1000 * 1000);
        return true;
    }();
    (void)once;
}

inline void check(const DecodeResult& r)
{
    if (r.error == ImageError::None) {
        if (!isBitmap(r.bitmap))
            std::abort();
        // Touch every row so a short buffer shows up under the sanitizers.
        unsigned sum = 0;
        for (int y = 0; y < r.bitmap.height(); ++y)
            sum += r.bitmap.constScanLine(y)[r.bitmap.width() * 3 - 1];
        (void)sum;
    } else if (!r.bitmap.isNull()) {
        std::abort();
    }
}

} // namespace kx::imaging::fuzz
