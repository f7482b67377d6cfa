/*
 * Converts Gregorian dates to lunar dates by counting days from 1901-01-01. The first 49 days are
 * worked out by hand as the end of lunar 1900; after that, whole lunar years and then months are
 * subtracted, using lengths read from LunarTables. Every year and month count goes through
 * LunarMonthDays. FormatCalendarDate turns the result into the "mm-dd" text that festivalOn
 * compares against the festival table, in table order.
 */
#include "lunarcalendar.h"

#include "lunartables.h"

namespace Calendar {

namespace {

bool inTables(int year) {
    return year >= LunarTables::firstYear && year <= LunarTables::lastYear;
}

// Each month's length is one bit of the year's entry: a set bit means 30 days, a clear one 29.
// Callers keep the year within the tables.
int monthLength(int year, int bit) {
    return (LunarTables::monthBits[year - LunarTables::firstYear] >> bit) & 1 ? 30 : 29;
}

const QDate dayZero(1901, 1, 1);
// 1901-01-01 is lunar 1900-11-11; the tables start with lunar 1901-01-01,
// 49 days later. Lunar 1900's eleventh month has 29 days.
constexpr qint64 firstTableDay = 49;
// Lunar 1900-11-11 plus 19 days runs past the end of that 29-day month (11 + 19 = 30), so day
// number 19 is the first day of the twelfth month.
constexpr qint64 daysBeforeTwelfthMonth = 19;

qint64 daysOfTables() {
    // Computed once, on first use, by summing the days of every table year.
    static const qint64 days = [] {
        qint64 total = 0;
        for (int year = LunarTables::firstYear; year <= LunarTables::lastYear; ++year)
            total += LunarYearDays(year);
        return total;
    }();
    return days;
}

const std::array<Festival, 12> festivalTable{{
    {12, true, "09-09", "重阳节"},
    {11, true, "08-15", "中秋节"},
    {10, false, "03-12", "植树节"},
    {9, true, "01-15", "元宵节"},
    {8, false, "01-01", "元旦"},
    {7, false, "04-01", "愚人节"},
    {6, true, "01-01", "春节"},
    {5, false, "02-14", "情人节"},
    {4, false, "05-01", "劳动节"},
    {3, false, "10-01", "国庆节"},
    {2, false, "03-08", "妇女节"},
    {1, true, "05-05", "端午节"},
}};

} // namespace

QDate firstSupportedDate() {
    return dayZero;
}

QDate lastSupportedDate() {
    // The last covered day is the 49 days of lunar 1900 plus every table year's days, less one
    // because day 0 is the first day itself.
    return dayZero.addDays(firstTableDay + daysOfTables() - 1);
}

int LunarLeapMonth(int year) {
    if (!inTables(year)) return 0;
    const int offset = year - LunarTables::firstYear;
    // Two years share one byte: an even offset from the first year reads the high four bits, an
    // odd one the low four.
    const std::uint8_t pair = LunarTables::leapMonths[offset / 2];
    return offset % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

MonthDays LunarMonthDays(int year, int month) {
    if (!inTables(year)) return {30, 0};
    if (month < 1 || month > 12) return {};
    const int leap = LunarLeapMonth(year);
    // Months before the leap month read bit 16 − month (month 1 is bit 15). The leap month takes
    // the next lower bit, so every later month reads one bit further down.
    if (leap == 0 || month < leap) return {monthLength(year, 16 - month), 0};
    if (month == leap) return {monthLength(year, 16 - month), monthLength(year, 15 - leap)};
    return {monthLength(year, 15 - month), 0};
}

int LunarYearDays(int year) {
    int days = 0;
    for (int month = 1; month <= 12; ++month) {
        const MonthDays m = LunarMonthDays(year, month);
        days += m.days + m.leapDays;
    }
    return days;
}

qint64 WholeDaysBetween(const QDateTime& from, const QDateTime& to) {
    constexpr qint64 msPerDay = 86400000;
    const qint64 ms = (to.date().toJulianDay() - from.date().toJulianDay()) * msPerDay +
                      (to.time().msecsSinceStartOfDay() - from.time().msecsSinceStartOfDay());
    // Example: a time 12 hours earlier gives −43 200 000 ms, which truncates to 0 days rather than
    // −1.
    return ms / msPerDay; // C++ division truncates towards zero
}

LunarDate SolarToLunar(const QDate& date) {
    if (!date.isValid()) return {};
    return DayNumberToLunar(WholeDaysBetween(dayZero.startOfDay(), date.startOfDay()));
}

LunarDate DayNumberToLunar(qint64 n) {
    if (n < 0) return {};
    if (n < firstTableDay) {
        // Example: n = 20 is not below 19, so it is day 20 − 19 + 1 = 2 of the twelfth month.
        if (n < daysBeforeTwelfthMonth) return {1900, 11, int(n) + 11, false};
        return {1900, 12, int(n - daysBeforeTwelfthMonth) + 1, false};
    }
    n -= firstTableDay;
    int year = LunarTables::firstYear;
    // Whole years are taken off first; running past the last table year gives an invalid date.
    while (n >= LunarYearDays(year)) {
        n -= LunarYearDays(year);
        if (++year > LunarTables::lastYear) return {};
    }
    int month = 1;
    bool leap = false;
    // No month bound is needed: after the year loop n is below the year's total, so one of its
    // months holds it. A leap month is tried right after the month it follows.
    for (;; ++month) {
        const MonthDays m = LunarMonthDays(year, month);
        if (n < m.days) break;
        n -= m.days;
        if (n < m.leapDays) {
            leap = true;
            break;
        }
        n -= m.leapDays;
    }
    return {year, month, int(n) + 1, leap};
}

QString FormatCalendarDate(int mode, const QDate& date) {
    if (mode != 1) return {};
    const LunarDate lunar = SolarToLunar(date);
    if (!lunar.isValid()) return {};
    return QStringLiteral("%1-%2")
        .arg(lunar.month, 2, 10, QLatin1Char('0'))
        .arg(lunar.day, 2, 10, QLatin1Char('0'));
}

const std::array<Festival, 12>& festivals() {
    return festivalTable;
}

const Festival* festivalOn(const QDate& date) {
    if (!date.isValid()) return nullptr;
    const QString solar = date.toString(QStringLiteral("MM-dd"));
    const QString lunar = FormatCalendarDate(1, date);
    for (const Festival& f : festivalTable) {
        const QString& today = f.lunar ? lunar : solar;
        // Outside the tables the lunar text is empty, so only Gregorian entries can match. The
        // first matching entry in table order wins.
        if (today == QLatin1String(f.date)) return &f;
    }
    return nullptr;
}

} // namespace Calendar
