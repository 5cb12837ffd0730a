#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace kx::base {

// How a value that lies exactly half-way between two results is rounded.
enum class RoundMode {
    HalfEven,          // the program-wide "round": 2.5 -> 2, 3.5 -> 4
    HalfAwayFromZero,  // picture formats of the EXIF texts: 2.5 -> 3, -2.5 -> -3
};

// Formats a number by a decimal picture string in the manner of Delphi's FormatFloat:
//   '0'  a digit that is always written (leading / trailing zeros kept)
//   '#'  a digit that is written only when significant
//   '.'  the decimal point (the first one counts); ',' anywhere in the integer part groups
//        thousands with ","; text in '...' or "..." and any other character is copied as is
//   up to three sections "positive;negative;zero" (the negative section gets no minus sign)
// Examples: "0.##" 2.5 -> "2.5", "0.0" 3 -> "3.0", "#000" 5 -> "005", "#,###" 1234567 -> "1,234,567",
// "#,###" 0 -> "". Halves are decided on the value's 15 significant decimal digits, so 2.675
// counts as a half (as a user reading the number would expect).
std::string FormatFloat(std::string_view pattern, double value, RoundMode mode = RoundMode::HalfEven);

// Rounds to a whole number with the given half rule (saturating at the int64 range).
std::int64_t RoundToInt(double value, RoundMode mode = RoundMode::HalfEven);

} // namespace kx::base
