#pragma once
// Moving a shooting date/time forward or backward field by field, with the carries, borrows and
// month rules of the shift tool (a month step never shortens the day: January 31 + 1 month is
// February 31).
#include <optional>
#include <string_view>

namespace kx::exiftools {

struct DateFields {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const DateFields&) const = default;
};

// Days of a month: 30 for April, June, September, November; February by the Gregorian leap
// rule; 31 for every other value (also outside 1..12).
int ShiftMonthLength(int year, int month);

// Fields of a shooting date "YYYY/MM/DD HH:MM:SS" (or with ':'); all 0 unless 19 characters.
DateFields ParseShotDate(std::string_view text);

// The shifted date; nothing when the resulting year is below 1000.
std::optional<DateFields> ShiftDate(const DateFields& from, const DateFields& distance, bool backward);

} // namespace kx::exiftools
