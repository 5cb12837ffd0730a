/*
 * Formats doubles through a Delphi-style picture string and rounds doubles to integers with a
 * chosen half rule. FormatFloat splits the pattern into sections and parses the chosen one into a
 * Section holding literal prefix and suffix, digit counts and grouping. It then turns the absolute
 * value into decimal digits rounded to that section's maximum decimals and renders them, adding
 * the sign afterwards. Rounding works on the decimal text of the value's 15 significant digits
 * rather than on the binary double, so a value that prints as a half is rounded as a half.
 */
#include "common/base/NumberFormat.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <vector>

namespace kx::base {

namespace {

struct Section {
    std::string prefix;   // literal text before the first digit placeholder
    std::string suffix;   // literal text after it (and literals inside the digit area)
    int minInt = 0;       // integer digits always written
    int minFrac = 0;      // decimals always written
    int maxFrac = 0;      // decimals written at most
    bool thousands = false;
};

// Only the first three sections (positive; negative; zero) mean anything.
struct Sections {
    std::string_view part[3];
    // The number of parts filled, 1 to 3. A pattern without ';' has count 1, and an empty pattern
    // gives one empty part.
    int count = 0;
};

Sections splitSections(std::string_view pattern)
{
    Sections out;
    size_t start = 0;
    // A quote stays open until the same quote character closes it, so a ';' inside '...' or "..."
    // stays literal: "0;'a;b'0" splits into "0" and "'a;b'0".
    char quote = 0;
    for (size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (quote) {
            if (c == quote)
                quote = 0;
        } else if (c == '\'' || c == '"') {
            quote = c;
        } else if (c == ';') {
            out.part[out.count++] = pattern.substr(start, i - start);
            start = i + 1;
            if (out.count == 3)
                return out;   // what follows a third ';' is ignored
        }
    }
    // The text after the last ';' becomes the final part even when it is empty: "0;" gives two
    // parts, the second empty, which FormatFloat treats as having no negative section.
    out.part[out.count++] = pattern.substr(start);
    return out;
}

Section parseSection(std::string_view s)
{
    Section sec;
    bool seenPlaceholder = false;
    bool seenPoint = false;
    int intPlaceholders = 0;      // placeholders before the point, counted from the left
    int firstIntZero = -1;        // index (among integer placeholders) of the leftmost '0'
    int fracPlaceholders = 0;
    int lastFracZero = 0;         // number of fraction placeholders up to the last '0'
    char quote = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        // Quoted characters are copied without their quotes, into the prefix before the first
        // placeholder or point and into the suffix after it.
        if (quote) {
            if (c == quote)
                quote = 0;
            else
                (seenPlaceholder ? sec.suffix : sec.prefix) += c;
            continue;
        }
        switch (c) {
        case '\'':
        case '"':
            quote = c;
            break;
        case '0':
        case '#':
            seenPlaceholder = true;
            if (seenPoint) {
                ++fracPlaceholders;
                if (c == '0')
                    lastFracZero = fracPlaceholders;
            } else {
                if (c == '0' && firstIntZero < 0)
                    firstIntZero = intPlaceholders;
                ++intPlaceholders;
            }
            break;
        case '.':
            // Only the first point counts, and it ends the prefix even with no digit placeholder
            // before it: 0.5 with ".00" gives ".50". Later points are copied as literals.
            if (!seenPoint) {
                seenPoint = true;
                seenPlaceholder = true;
            } else {
                (seenPlaceholder ? sec.suffix : sec.prefix) += c;
            }
            break;
        case ',':
            // Any ',' before the point only switches grouping on; its position and how many there
            // are do not matter. After the point a ',' is a literal.
            if (!seenPoint)
                sec.thousands = true;
            else
                sec.suffix += c;
            break;
        default:
            (seenPlaceholder ? sec.suffix : sec.prefix) += c;
            break;
        }
    }
    // minInt counts from the leftmost integer '0' to the point, so a '#' placed after a '0' still
    // forces a digit: "#000" has 4 placeholders with the first '0' at index 1, giving minInt 3,
    // and 5 renders as "005". minFrac is the position of the last fraction '0': "0.0#" gives
    // minFrac 1 and maxFrac 2.
    sec.minInt = firstIntZero < 0 ? 0 : intPlaceholders - firstIntZero;
    sec.minFrac = lastFracZero;
    sec.maxFrac = fracPlaceholders;
    return sec;
}

struct Digits {
    std::string d;  // significant digits, no leading zeros unless the value is zero
    int point = 0;  // number of digits before the decimal point (may be <= 0 or > d.size())
};

// The value's 15 significant digits, rounded to `decimals` places after the point.
Digits roundedDigits(double absValue, int decimals, RoundMode mode)
{
    Digits r;
    char buf[64];
    // The 1e15 bound keeps the cast inside the uint64 range and the digits within the 15
    // significant ones that the other branch keeps.
    if (absValue < 1e15 && absValue == std::floor(absValue)) {
        // Whole numbers (most EXIF values) are exact: their digits need no rounding.
        const auto res = std::to_chars(buf, buf + sizeof buf, static_cast<std::uint64_t>(absValue));
        r.d.assign(buf, res.ptr);
        r.point = int(r.d.size());
        return r;
    }
    // Scientific notation with 14 decimals gives 15 significant digits. The loop keeps the digits
    // up to 'e', and point is the exponent + 1; one byte is held back for the terminator. For
    // 2.675 this gives d "267500000000000" and point 1.
    const auto res = std::to_chars(buf, buf + sizeof buf - 1, absValue, std::chars_format::scientific, 14);
    *res.ptr = '\0';
    const char* p = buf;
    for (; *p && *p != 'e'; ++p) {
        if (*p >= '0' && *p <= '9')
            r.d += *p;
    }
    r.point = (*p == 'e' ? std::atoi(p + 1) : 0) + 1;

    // keep is how many leading digits survive: 2.675 to 2 decimals keeps 3 ("267"), and d[3] = '5'
    // decides. When keep reaches past the digits, nothing is cut. When keep is negative, the value
    // lies far below half of the last kept place and becomes 0.
    const long keep = long(r.point) + decimals;
    if (keep >= long(r.d.size()))
        return r;
    if (keep < 0) {
        r.d = "0";
        r.point = 1;
        return r;
    }
    const char roundDigit = r.d[size_t(keep)];
    bool restZero = true;
    for (size_t i = size_t(keep) + 1; i < r.d.size(); ++i) {
        if (r.d[i] != '0') {
            restZero = false;
            break;
        }
    }
    bool up;
    // HalfAwayFromZero looks only at the first dropped digit. HalfEven rounds up above a half; on
    // an exact half (a '5' followed only by zeros) it rounds up only when the last kept digit is
    // odd: 2.675 (prev '7') gives 2.68, 2.665 (prev '6') gives 2.66. With keep 0 the previous
    // digit counts as '0'.
    if (mode == RoundMode::HalfAwayFromZero) {
        up = roundDigit >= '5';
    } else {
        const char prev = keep > 0 ? r.d[size_t(keep) - 1] : '0';
        up = roundDigit > '5' || (roundDigit == '5' && (!restZero || ((prev - '0') & 1)));
    }
    r.d.resize(size_t(keep));
    // The carry moves left through nines, and when it runs off the front a '1' is prepended and
    // the point shifts. 9.96 to one decimal: "99" plus carry becomes "100" with point 2, i.e.
    // 10.0. At keep 0 (0.006 to 2 decimals, point -2) the empty digits become "1" at point -1,
    // i.e. 0.01.
    if (up) {
        long i = keep - 1;
        for (; i >= 0; --i) {
            if (r.d[size_t(i)] == '9') {
                r.d[size_t(i)] = '0';
            } else {
                ++r.d[size_t(i)];
                break;
            }
        }
        if (i < 0) {
            r.d.insert(r.d.begin(), '1');
            ++r.point;
        }
    }
    // Rounding down at keep 0 leaves no digits at all; they become a single zero.
    if (r.d.empty()) {
        r.d = "0";
        r.point = 1;
    }
    return r;
}

bool allZero(const Digits& g)
{
    for (char c : g.d) {
        if (c != '0')
            return false;
    }
    return true;
}

std::string render(const Section& sec, const Digits& g)
{
    std::string intPart;
    // The integer digits are d's first point digits, padded with '0' when point exceeds d's length
    // (d "12" with point 4 gives "1200"); there are none when point <= 0. Leading zeros are
    // stripped so only minInt decides how many zeros show, which is why "#,###" renders 0 as "".
    for (int i = 0; i < g.point; ++i)
        intPart += size_t(i) < g.d.size() ? g.d[size_t(i)] : '0';
    size_t lead = 0;
    while (lead < intPart.size() && intPart[lead] == '0')
        ++lead;
    intPart.erase(0, lead);
    if (int(intPart.size()) < sec.minInt)
        intPart.insert(0, size_t(sec.minInt) - intPart.size(), '0');
    if (sec.thousands && intPart.size() > 3) {
        std::string grouped;
        const size_t n = intPart.size();
        // A comma follows each digit that still has a multiple of three digits after it: n = 7
        // gives "1,234,567".
        for (size_t i = 0; i < n; ++i) {
            grouped += intPart[i];
            if (i + 1 < n && (n - i - 1) % 3 == 0)
                grouped += ',';
        }
        intPart = grouped;
    }

    std::string frac;
    // Fraction digit i is d[point + i], with '0' for positions outside d, so d "1" with point -1
    // gives "01". Trailing zeros are then dropped down to minFrac, and no point is written when no
    // fraction digits remain.
    for (int i = 0; i < sec.maxFrac; ++i) {
        const long idx = long(g.point) + i;
        frac += (idx >= 0 && idx < long(g.d.size())) ? g.d[size_t(idx)] : '0';
    }
    while (int(frac.size()) > sec.minFrac && frac.back() == '0')
        frac.pop_back();

    std::string out = sec.prefix + intPart;
    if (!frac.empty())
        out += '.' + frac;
    return out + sec.suffix;
}

} // namespace

std::string FormatFloat(std::string_view pattern, double value, RoundMode mode)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";

    const Sections sections = splitSections(pattern);
    // -0.0 has its sign bit set but is not counted as negative, so it never gets a minus sign or
    // the negative section.
    const bool negative = std::signbit(value) && value != 0.0;
    const double absValue = std::fabs(value);

    // An empty negative section, as in "0;;zero", falls back to the positive section with a
    // leading minus.
    const bool ownNegativeSection = negative && sections.count > 1 && !sections.part[1].empty();
    const Section sec = parseSection(sections.part[ownNegativeSection ? 1 : 0]);
    // The digits are rounded with the chosen section's decimals even when the zero section renders
    // them, so "zero" means zero after that rounding: -0.001 with "0.00;;'nil'" gives "nil".
    const Digits g = roundedDigits(absValue, sec.maxFrac, mode);
    if (allZero(g) && sections.count > 2 && !sections.part[2].empty())
        return render(parseSection(sections.part[2]), g);

    std::string out = render(sec, g);
    // No minus is added when the rounded digits are all zero, so -0.001 with "0.00" gives "0.00",
    // not "-0.00".
    if (negative && !ownNegativeSection && !allZero(g))
        out.insert(0, 1, '-');
    return out;
}

std::int64_t RoundToInt(double value, RoundMode mode)
{
    if (std::isnan(value))
        return 0;
    double r;
    if (mode == RoundMode::HalfAwayFromZero) {
        r = std::round(value);
    } else {
        r = std::nearbyint(value);  // the default floating-point environment rounds halves to even
        const double fl = std::floor(value);
        const double diff = value - fl;
        // Exact halves are settled here without relying on the rounding mode, by picking whichever
        // of floor and floor + 1 is even: 2.5 gives 2, 3.5 gives 4, and -2.5 has floor -3, which
        // is odd, so it gives -2.
        if (diff == 0.5)
            r = (std::fmod(fl, 2.0) == 0.0) ? fl : fl + 1.0;
    }
    // Results at or beyond the ends of the int64 range saturate, because converting such a double
    // to int64 is undefined in C++.
    if (r >= 9.2233720368547748e18)
        return std::numeric_limits<std::int64_t>::max();
    if (r <= -9.2233720368547758e18)
        return std::numeric_limits<std::int64_t>::min();
    return std::int64_t(r);
}

} // namespace kx::base
