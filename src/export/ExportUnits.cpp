/*
 * Converts stored lengths to bitmap pixels. Print lengths in tenths of a millimetre are scaled by
 * resolution over 254 and rounded exactly in 64-bit integers, while effect lengths are converted
 * in doubles and video ones only take the scale.
 */
#include "export/ExportUnits.h"

#include "common/base/NumberFormat.h"

#include <algorithm>
#include <limits>

namespace kx::exporter {

std::int64_t DivRoundHalfEven(std::int64_t n, std::int64_t d)
{
    const bool negative = n < 0;
    const std::int64_t a = negative ? -n : n;
    std::int64_t q = a / d;
    // Doubling the remainder compares it with half of d without fractions: 5/2 gives q 2 and r2 2
    // == d, and 2 is even, so it stays 2; 7/2 gives q 3, which is odd, so 4. Working on the
    // magnitude makes -5/2 give -2.
    const std::int64_t r2 = (a % d) * 2;
    if (r2 > d || (r2 == d && (q & 1)))
        ++q;
    return negative ? -q : q;
}

int TenthMmToPixels(std::int64_t tenths, int resolution)
{
    // Large stored lengths are held at the int range rather than wrapping.
    const std::int64_t px = DivRoundHalfEven(tenths * resolution, kTenthMmPerInch);
    return int(std::clamp<std::int64_t>(px, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

int TStampUnits::Px(double value, double scale) const
{
    if (mode == ExportMode::Print)
        return int(base::RoundToInt(scale * resolution * value / kTenthMmPerInch));
    return int(base::RoundToInt(scale * value));
}

} // namespace kx::exporter
