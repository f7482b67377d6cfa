// Chinese lunar calendar for the lunar years 1901 to 2050, and the festivals
// that are greeted on the Gregorian or lunar date.
#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <array>

namespace Calendar {

// A lunar date. A day of a leap month carries the number of the month the
// leap month follows, with `leap` set.
struct LunarDate {
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
    bool isValid() const { return year != 0; }
    bool operator==(const LunarDate&) const = default;
};

// The Gregorian days the tables cover: lunar 1900-11-11 to the last day of lunar 2050.
QDate firstSupportedDate();
QDate lastSupportedDate();

// The month followed by a leap month in `year` (0 = none; 0 outside the tables).
int LunarLeapMonth(int year);

struct MonthDays {
    int days = 0;     // 29 or 30
    int leapDays = 0; // length of the leap month that follows, else 0
};
// Length of lunar month `month` (1..12) of `year`, and of its leap month when
// it has one. Years outside the tables answer 30 and 0.
MonthDays LunarMonthDays(int year, int month);

// Days of the lunar year `year`, leap month included.
int LunarYearDays(int year);

// Whole days from one date-time to the other, truncated towards zero. Reads
// the wall-clock fields, so a daylight-saving change does not shorten a day.
qint64 WholeDaysBetween(const QDateTime& from, const QDateTime& to);

// Lunar date of a Gregorian date; invalid outside firstSupportedDate() to
// lastSupportedDate().
LunarDate SolarToLunar(const QDate& date);

// Lunar date of the day `dayNumber` days after 1901-01-01; invalid outside the
// tables.
LunarDate DayNumberToLunar(qint64 dayNumber);

// Mode 1: lunar month and day as "mm-dd" (a leap month with the number of the
// month it follows). Empty for an unknown mode or a date outside the tables.
QString FormatCalendarDate(int mode, const QDate& date);

// The festivals that are greeted, in descending priority (the first match
// wins). `picture` n names the greeting picture "I<n>".
struct Festival {
    int picture;
    bool lunar;       // the date is lunar "mm-dd", else Gregorian "mm-dd"
    const char* date; // "mm-dd"
    const char* name; // Chinese name of the festival
};
const std::array<Festival, 12>& festivals();

// The festival greeted on `date`, or nullptr. Beyond the tables only the
// Gregorian festivals can match.
const Festival* festivalOn(const QDate& date);

} // namespace Calendar
