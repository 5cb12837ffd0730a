#pragma once
// Lengths of the export settings: print lengths in tenths of a millimetre, converted to pixels at
// a resolution in dots per inch; video lengths are pixels already.
#include <cstdint>

namespace kx::exporter {

// Tenths of a millimetre in an inch.
inline constexpr int kTenthMmPerInch = 254;

// n / d rounded to the nearest integer, halves to even, computed exactly (d > 0).
std::int64_t DivRoundHalfEven(std::int64_t n, std::int64_t d);

// round(resolution x tenths / 254) with halves to even: margins, gaps and print lengths.
int TenthMmToPixels(std::int64_t tenths, int resolution);

// Which unit a TTextEffectSet's lengths are in.
enum class ExportMode : int {
    Print = 1,  // tenths of a millimetre
    Video = 2,  // pixels
};

// The conversion of an effect length to pixels of the bitmap drawn on:
// print round(scale x resolution x v / 254), video round(scale x v); halves to even.
struct TStampUnits {
    ExportMode mode = ExportMode::Print;
    int resolution = 300;
    int Px(double value, double scale) const;
};

} // namespace kx::exporter
