/*
 * Splits a 19-character shooting date into fields and moves it by a distance given in the same
 * fields. Going forward, seconds, minutes and hours carry by division, days are added one at a
 * time across month ends, and the month step comes last. Going backward, each field borrows
 * instead and the days step down before the month step.
 */
#include "exiftools/DateShift.h"

namespace kx::exiftools {

// Example: 1900 is divisible by 100 but not by 400, so its February has 28 days, while 2000 gives
// 29.
int ShiftMonthLength(int year, int month)
{
    switch (month) {
    case 4: case 6: case 9: case 11:
        return 30;
    case 2:
        return ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0) ? 29 : 28;
    default:
        return 31;
    }
}

DateFields ParseShotDate(std::string_view text)
{
    DateFields f;
    if (text.size() != 19)
        return f;
    // Reads a fixed-width decimal field, and any non-digit makes that whole field 0. The separator
    // positions are never checked, so any separator is accepted.
    auto number = [&](std::size_t from, std::size_t length) {
        int v = 0;
        for (std::size_t i = from; i < from + length; ++i) {
            const char c = text[i];
            if (c < '0' || c > '9')
                return 0;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    f.year = number(0, 4);
    f.month = number(5, 2);
    f.day = number(8, 2);
    f.hour = number(11, 2);
    f.minute = number(14, 2);
    f.second = number(17, 2);
    return f;
}

std::optional<DateFields> ShiftDate(const DateFields& from, const DateFields& by, bool backward)
{
    DateFields r = from;
    if (!backward) {
        // Example: 50 s + 20 s = 70 s gives second 10 and a carry of 1 into the minutes; the hour
        // carry likewise becomes extra days.
        r.second = from.second + by.second;
        int carry = r.second / 60;
        r.second %= 60;
        r.minute = from.minute + by.minute + carry;
        carry = r.minute / 60;
        r.minute %= 60;
        r.hour = from.hour + by.hour + carry;
        carry = r.hour / 24;
        r.hour %= 24;
        // Adding days one at a time meets each month end. A day past the month length, including
        // one left by an earlier month step such as February 31, rolls to the 1st of the next
        // month.
        for (long long days = (long long)by.day + carry; days > 0; --days) {
            if (++r.day > ShiftMonthLength(r.year, r.month)) {
                r.day = 1;
                if (++r.month > 12) {
                    r.month = 1;
                    ++r.year;
                }
            }
        }
        // The day is kept as it is: month 11 plus 3 months gives t = 13, so month 2 of the next
        // year.
        const int t = r.month + by.month - 1;
        r.month = t % 12 + 1;
        r.year += t / 12 + by.year;
    } else {
        int minutes = by.minute;
        if (from.second < by.second) {
            // Borrows as many whole minutes as needed: 10 s minus 75 s gives b1 = (65 + 59) / 60 =
            // 2, second 10 + 120 - 75 = 55, and two more minutes to take away.
            const int b1 = (by.second - from.second + 59) / 60;
            r.second = from.second + 60 * b1 - by.second;
            minutes += b1;
        } else {
            r.second = from.second - by.second;
        }
        int hours = by.hour;
        if (from.minute < minutes) {
            const int b2 = (minutes - from.minute + 59) / 60;
            r.minute = from.minute + 60 * b2 - minutes;
            hours += b2;
        } else {
            r.minute = from.minute - minutes;
        }
        int b3 = 0;
        if (from.hour < hours) {
            b3 = (hours - from.hour + 23) / 24;
            r.hour = from.hour + 24 * b3 - hours;
        } else {
            r.hour = from.hour - hours;
        }
        for (long long days = (long long)by.day + b3; days > 0; --days) {
            if (--r.day <= 0) {
                if (r.month <= 1) {
                    r.month = 12;
                    --r.year;
                } else {
                    --r.month;
                }
                r.day = ShiftMonthLength(r.year, r.month);
            }
        }
        int months = by.month;
        int years = 0;
        // Twelve or more months become whole years. The month borrows a year when it would drop to
        // 0 or below: month 2 minus 3 gives month 11 of the previous year.
        if (months >= 12) {
            years = months / 12;
            months %= 12;
        }
        if (r.month > months) {
            r.month -= months;
        } else {
            r.month = r.month + 12 - months;
            --r.year;
        }
        r.year -= by.year + years;
    }
    if (r.year < 1000)
        return std::nullopt;
    return r;
}

} // namespace kx::exiftools
