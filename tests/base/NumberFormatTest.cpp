/*
 * Checks FormatFloat against a table of patterns. In a pattern, '0' is a digit that is always
 * written, '#' is an optional digit, ',' groups thousands, quoted text is copied as is, and ';'
 * separates the positive, negative and zero sections. Each row also picks a rounding mode for
 * halves. RoundToInt is tested separately with both half rules and with a value too large for 64
 * bits.
 */
#include "common/base/NumberFormat.h"

#include <gtest/gtest.h>

using kx::base::FormatFloat;
using kx::base::RoundMode;
using kx::base::RoundToInt;

namespace {

struct FormatCase {
    const char* pattern;
    double value;
    RoundMode mode;
    const char* expected;
};

// Short aliases keep each table row on one line.
constexpr RoundMode Even = RoundMode::HalfEven;
constexpr RoundMode Away = RoundMode::HalfAwayFromZero;

class FormatFloatTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatFloatTable, FormatsLikeThePictureSays)
{
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.pattern, c.value, c.mode), c.expected)
        << "pattern " << c.pattern << " value " << c.value;
}

// Rows with no mandatory digit, such as "#,###" for 0, give an empty text. A value that rounds to
// zero, such as 0.2 with "0;(0);'zero'", takes the zero section. An empty negative section falls
// back to a plain minus sign.
INSTANTIATE_TEST_SUITE_P(Patterns, FormatFloatTable, ::testing::Values(
    // whole numbers
    FormatCase{"0", 0, Away, "0"},
    FormatCase{"0", 125, Away, "125"},
    FormatCase{"0", 2.5, Away, "3"},
    FormatCase{"0", 2.5, Even, "2"},
    FormatCase{"0", 3.5, Even, "4"},
    FormatCase{"0", -2.5, Away, "-3"},
    FormatCase{"0", -2.5, Even, "-2"},
    FormatCase{"0", -0.4, Away, "0"},          // no "-0"
    FormatCase{"0", 119.4, Away, "119"},
    FormatCase{"0", 1e20, Away, "100000000000000000000"},
    // optional decimals
    FormatCase{"0.#", 1.5, Away, "1.5"},
    FormatCase{"0.#", 2.0, Away, "2"},
    FormatCase{"0.#", 0.25, Away, "0.3"},
    FormatCase{"0.#", 0.25, Even, "0.2"},
    FormatCase{"0.##", -2.0 / 3.0, Away, "-0.67"},
    FormatCase{"0.##", 2.97, Away, "2.97"},
    FormatCase{"0.##", 0.125, Away, "0.13"},
    FormatCase{"0.##", 0.125, Even, "0.12"},
    FormatCase{"0.##", 2.675, Away, "2.68"},     // a half on its 15 significant digits
    FormatCase{"0.###", 0.0005, Away, "0.001"},
    FormatCase{"0.###", 0.0004, Away, "0"},
    FormatCase{"0.###", 4946.859903, Away, "4946.86"},
    FormatCase{"0.###", 1.0, Away, "1"},
    // fixed decimals
    FormatCase{"0.0", 3, Away, "3.0"},
    FormatCase{"0.0", 2.8, Away, "2.8"},
    FormatCase{"0.0", 2.7999, Away, "2.8"},
    FormatCase{"0.0", 0.95, Away, "1.0"},
    FormatCase{"0.0", 0, Away, "0.0"},
    FormatCase{"0.0#", 5.40625, Away, "5.41"},
    FormatCase{"0.0#", 6.0, Away, "6.0"},
    FormatCase{"0.0#", 7.25, Even, "7.25"},
    FormatCase{"0.0#", 99.999, Away, "100.0"},
    // minimum integer digits and thousands
    FormatCase{"#000", 5, Away, "005"},
    FormatCase{"#000", 1234, Away, "1234"},
    FormatCase{"#000", 0, Away, "000"},
    FormatCase{"#,###", 1234567, Away, "1,234,567"},
    FormatCase{"#,###", 999, Away, "999"},
    FormatCase{"#,###", 1000, Away, "1,000"},
    FormatCase{"#,###", 0, Away, ""},
    FormatCase{"#,##0", 0, Away, "0"},
    FormatCase{"#,##0.00", -1234.5, Away, "-1,234.50"},
    FormatCase{"#.##", 0.5, Away, ".5"},
    // literals and sections
    FormatCase{"0.0 'mm'", 5.4, Away, "5.4 mm"},
    FormatCase{"F0.0", 2.8, Away, "F2.8"},
    FormatCase{"0;(0);'zero'", -7, Away, "(7)"},
    FormatCase{"0;(0);'zero'", 0, Away, "zero"},
    FormatCase{"0;(0);'zero'", 0.2, Away, "zero"},
    FormatCase{"0;(0);'zero';'more'", 0, Away, "zero"},   // a fourth section means nothing
    FormatCase{"0' ;x';(0)", -3, Away, "(3)"},            // a quoted ';' does not split
    FormatCase{"0;", -3, Away, "-3"}));                   // an empty negative section

// NaN and the infinities get fixed texts, whatever the pattern.
TEST(FormatFloat, NonFiniteValuesHaveFixedTexts)
{
    EXPECT_EQ(FormatFloat("0.0", std::numeric_limits<double>::quiet_NaN()), "NAN");
    EXPECT_EQ(FormatFloat("0.0", std::numeric_limits<double>::infinity()), "INF");
    EXPECT_EQ(FormatFloat("0.0", -std::numeric_limits<double>::infinity()), "-INF");
}

// Halves go to the even neighbour or away from zero, and values just off a half round normally.
// 1e30 is beyond the int64 range and gives INT64_MAX in both modes.
TEST(RoundToInt, HalfRules)
{
    struct C { double v; std::int64_t even, away; };
    const C cases[] = {{0.5, 0, 1}, {1.5, 2, 2}, {2.5, 2, 3}, {-0.5, 0, -1}, {-1.5, -2, -2},
                       {-2.5, -2, -3}, {2.4999, 2, 2}, {2.5001, 3, 3}, {1e30, INT64_MAX, INT64_MAX}};
    for (const C& c : cases) {
        EXPECT_EQ(RoundToInt(c.v, RoundMode::HalfEven), c.even) << c.v;
        EXPECT_EQ(RoundToInt(c.v, RoundMode::HalfAwayFromZero), c.away) << c.v;
    }
}

} // namespace
