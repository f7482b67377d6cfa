/*
 * Tests the lunar calendar functions: decoding month lengths from the packed year rows, converting
 * Gregorian dates to lunar dates within the supported range, formatting those dates, counting
 * whole days between instants, and choosing a festival greeting. The packedYears rows are decoded
 * independently in the test, and every supported day is also checked against ICU's Chinese
 * calendar. As a result, a mistake in the library's tables or in its conversion shows up as a
 * mismatch against something outside the library.
 */
#include "lunarcalendar.h"

#include <gtest/gtest.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <memory>

using namespace Calendar;

namespace Calendar {
// Placed in namespace Calendar so that googletest finds it through argument-dependent lookup and
// prints failing LunarDate values as year-month-day, plus a leap marker.
void PrintTo(const LunarDate& d, std::ostream* os) {
    *os << d.year << "-" << d.month << "-" << d.day << (d.leap ? " (leap)" : "");
}
} // namespace Calendar

namespace {

// One expected table row: a year, its packed word, and its leap month, where 0 means the year has
// none.
struct PackedYear {
    int year;
    unsigned word;
    int leapMonth;
};

// Packed rows as published for the Chinese calendar. 2025's third month has
// 30 days: the new moon of 27 April 2025 falls at 03:31 on the 28th Beijing
// time, so the fourth month begins on 28 April (an often copied table says
// 0x9570 and starts it a day early).
const PackedYear packedYears[] = {
    {1901, 0x4AE0, 0}, {1903, 0x5268, 5}, {2023, 0x4DA8, 2},
    {2024, 0x4B60, 0}, {2025, 0xA570, 6}, {2050, 0x55B0, 3},
};

TEST(LunarTables, MonthLengthsDecodeThePackedRows) {
    for (const PackedYear& row : packedYears) {
        SCOPED_TRACE(row.year);
        EXPECT_EQ(LunarLeapMonth(row.year), row.leapMonth);
        int yearDays = 0;
        for (int month = 1; month <= 12; ++month) {
            const bool afterLeap = row.leapMonth != 0 && month > row.leapMonth;
            // Ordinary months read bit 16 - month, so month 1 reads bit 15 and month 12 reads bit
            // 4. Months after a leap month read one bit lower. For example, with leap month 2,
            // month 3 reads bit 12 instead of 13.
            const int bit = afterLeap ? 15 - month : 16 - month;
            const MonthDays m = LunarMonthDays(row.year, month);
            EXPECT_EQ(m.days, (row.word >> bit) & 1 ? 30 : 29) << "month " << month;
            // The leap month's own length is in bit 15 - leapMonth. With leap month 2 that is bit
            // 13, the bit that month 3 gives up.
            const int leapDays = month == row.leapMonth ? ((row.word >> (15 - month)) & 1 ? 30 : 29) : 0;
            EXPECT_EQ(m.leapDays, leapDays) << "month " << month;
            yearDays += m.days + m.leapDays;
        }
        // The year's length must equal the sum of all twelve months plus the leap month.
        EXPECT_EQ(LunarYearDays(row.year), yearDays);
    }
}

TEST(LunarTables, YearsBeforeTheTablesAnswerThirtyDays) {
    for (int month = 1; month <= 12; ++month) {
        // Years before the tables get a flat 30 days a month and no leap month, so 1900 totals 12
        // × 30 = 360.
        const MonthDays m = LunarMonthDays(1900, month);
        EXPECT_EQ(m.days, 30);
        EXPECT_EQ(m.leapDays, 0);
    }
    EXPECT_EQ(LunarLeapMonth(1900), 0);
    EXPECT_EQ(LunarYearDays(1900), 360);
}

struct DateCase {
    QDate solar;
    LunarDate lunar;
    const char* text;
};

TEST(SolarToLunar, KnownDates) {
    // The cases include year boundaries: 1901-01-01 still falls in lunar year 1900, and 1901-02-19
    // is the first day of lunar year 1901. A leap month keeps the number of the month it follows,
    // with leap set to true. Mode 1 text is month-day, each zero-padded to two digits.
    const DateCase cases[] = {
        {QDate(1901, 1, 1), {1900, 11, 11, false}, "11-11"},
        {QDate(1901, 1, 19), {1900, 11, 29, false}, "11-29"},
        {QDate(1901, 1, 20), {1900, 12, 1, false}, "12-01"},
        {QDate(1901, 2, 18), {1900, 12, 30, false}, "12-30"},
        {QDate(1901, 2, 19), {1901, 1, 1, false}, "01-01"},
        {QDate(2024, 2, 10), {2024, 1, 1, false}, "01-01"},
        {QDate(2023, 9, 29), {2023, 8, 15, false}, "08-15"},
        // First day of the leap second month, told by the month it follows.
        {QDate(2023, 3, 22), {2023, 2, 1, true}, "02-01"},
        {QDate(2023, 4, 19), {2023, 2, 29, true}, "02-29"},
        {QDate(2023, 4, 20), {2023, 3, 1, false}, "03-01"},
        {QDate(2025, 4, 27), {2025, 3, 30, false}, "03-30"},
        {QDate(2025, 4, 28), {2025, 4, 1, false}, "04-01"},
        // The eleventh month followed by a leap eleventh month.
        {QDate(2033, 12, 22), {2033, 11, 1, true}, "11-01"},
        {QDate(2051, 2, 10), {2050, 12, 29, false}, "12-29"},
    };
    for (const DateCase& c : cases) {
        SCOPED_TRACE(c.solar.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(SolarToLunar(c.solar), c.lunar);
        EXPECT_EQ(FormatCalendarDate(1, c.solar).toStdString(), c.text);
    }
}

TEST(SolarToLunar, DatesBeyondTheTablesHaveNoLunarDate) {
    EXPECT_EQ(firstSupportedDate(), QDate(1901, 1, 1));
    EXPECT_EQ(lastSupportedDate(), QDate(2051, 2, 10));
    // The invalid QDate() is among the cases, and like the dates outside the range it has no lunar
    // date and formats as an empty string.
    for (const QDate& date : {QDate(1900, 12, 31), QDate(2051, 2, 11), QDate(2100, 1, 1), QDate()}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        EXPECT_FALSE(SolarToLunar(date).isValid());
        EXPECT_EQ(FormatCalendarDate(1, date), QString());
    }
    // A negative day number is also rejected.
    EXPECT_FALSE(DayNumberToLunar(-1).isValid());
}

TEST(FormatCalendarDate, OnlyModeOneIsKnown) {
    EXPECT_EQ(FormatCalendarDate(1, QDate(2024, 9, 17)), QStringLiteral("08-15"));
    // Modes other than 1 give an empty string, even for a date that converts.
    EXPECT_EQ(FormatCalendarDate(0, QDate(2024, 9, 17)), QString());
    EXPECT_EQ(FormatCalendarDate(2, QDate(2024, 9, 17)), QString());
}

TEST(WholeDaysBetween, TruncatesTowardsZero) {
    // The base is at noon, so the differences do not fall on whole days. For example, 23 hours
    // earlier (2024-01-01 13:00) gives 0, and 49 hours earlier gives -2. A year later gives 366
    // because 2024 is a leap year.
    const QDateTime base(QDate(2024, 1, 2), QTime(12, 0));
    const struct {
        QDateTime to;
        qint64 days;
    } cases[] = {
        {QDateTime(QDate(2024, 1, 2), QTime(12, 0)), 0},   {QDateTime(QDate(2024, 1, 3), QTime(11, 59)), 0},
        {QDateTime(QDate(2024, 1, 3), QTime(12, 0)), 1},   {QDateTime(QDate(2024, 1, 1), QTime(13, 0)), 0},
        {QDateTime(QDate(2024, 1, 1), QTime(12, 0)), -1},  {QDateTime(QDate(2023, 12, 31), QTime(11, 0)), -2},
        {QDateTime(QDate(2025, 1, 2), QTime(12, 0)), 366},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.to.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(WholeDaysBetween(base, c.to), c.days);
    }
}

// Every day of the tables against ICU's Chinese calendar (Beijing time).
TEST(SolarToLunar, MatchesIcuEveryDay) {
    UErrorCode status = U_ZERO_ERROR;
    // createInstance takes ownership of the time zone, and unique_ptr owns the calendar.
    std::unique_ptr<icu::Calendar> chinese(icu::Calendar::createInstance(
        icu::TimeZone::createTimeZone("UTC"), icu::Locale("zh_CN@calendar=chinese"), status));
    ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
    constexpr qint64 unixEpochJulianDay = 2440588;
    int mismatches = 0;
    int days = 0;
    for (QDate date = firstSupportedDate(); date <= lastSupportedDate(); date = date.addDays(1), ++days) {
        // Days since the Unix epoch times 86,400,000 ms gives midnight UTC, and 43,200,000 more
        // gives noon. For example, 1970-01-01 has Julian day 2440588, so its value is 0 +
        // 43,200,000.
        const UDate noon = double(date.toJulianDay() - unixEpochJulianDay) * 86400000.0 + 43200000.0;
        chinese->setTime(noon, status);
        // ICU's month is zero-based, hence the +1. The extended year is shifted by the constant so
        // that it lines up with the year numbers SolarToLunar returns.
        const LunarDate icu{chinese->get(UCAL_EXTENDED_YEAR, status) - 2637,
                            chinese->get(UCAL_MONTH, status) + 1, chinese->get(UCAL_DATE, status),
                            chinese->get(UCAL_IS_LEAP_MONTH, status) != 0};
        ASSERT_TRUE(U_SUCCESS(status)) << u_errorName(status);
        const LunarDate ours = SolarToLunar(date);
        // Only the first five mismatches are reported in detail; the count check below still
        // catches all of them.
        if (!(ours == icu) && ++mismatches <= 5) {
            ADD_FAILURE() << date.toString(Qt::ISODate).toStdString() << ": " << ours.year << "-"
                          << ours.month << "-" << ours.day << (ours.leap ? " leap" : "") << ", ICU "
                          << icu.year << "-" << icu.month << "-" << icu.day << (icu.leap ? " leap" : "");
        }
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_EQ(days, 54828); // 1901-01-01 to 2051-02-10
}

struct FestivalCase {
    QDate date;
    int picture; // 0 = no greeting
    const char* why;
};

TEST(Festival, FirstMatchByPriorityWins) {
    const FestivalCase cases[] = {
        {QDate(2024, 6, 3), 0, "ordinary day"},
        {QDate(2024, 9, 17), 11, "Mid-Autumn"},
        {QDate(2010, 2, 14), 6, "Spring Festival over Valentine's Day"},
        {QDate(2014, 2, 14), 9, "Lantern Festival over Valentine's Day"},
        {QDate(2020, 10, 1), 11, "Mid-Autumn over National Day"},
        {QDate(2024, 10, 11), 12, "Double Ninth"},
        {QDate(2024, 2, 24), 9, "Lantern Festival"},
        {QDate(2024, 1, 1), 8, "New Year's Day"},
        {QDate(2024, 3, 12), 10, "Tree Planting Day"},
        {QDate(2024, 4, 1), 7, "April Fools' Day"},
        {QDate(2024, 2, 10), 6, "Spring Festival"},
        {QDate(2024, 5, 1), 4, "Labour Day"},
        {QDate(2024, 10, 1), 3, "National Day"},
        {QDate(2024, 3, 8), 2, "Women's Day"},
        {QDate(2024, 6, 10), 1, "Dragon Boat Festival"},
        {QDate(2024, 8, 15), 0, "Gregorian 08-15 is no festival"},
        {QDate(2024, 5, 5), 0, "Gregorian 05-05 is no festival"},
        // Leap eighth month of 1995: both fifteenth days are greeted.
        {QDate(1995, 9, 9), 11, "Mid-Autumn, eighth month"},
        {QDate(1995, 10, 9), 11, "Mid-Autumn, leap eighth month"},
        // Beyond the tables only the Gregorian festivals are known.
        {QDate(2060, 10, 1), 3, "National Day beyond the tables"},
        {QDate(1900, 3, 8), 2, "Women's Day before the tables"},
        {QDate(2060, 9, 9), 0, "no lunar festival beyond the tables"},
        {QDate(), 0, "no date"},
    };
    for (const FestivalCase& c : cases) {
        SCOPED_TRACE(c.why);
        // festivalOn returns null on days without a festival, and the test counts that as picture
        // 0. The cases show that lunar festivals are only found within the table range, while
        // fixed Gregorian festivals are found at any date. Where two festivals fall on one day,
        // the cases fix which one wins: Spring Festival beats Valentine's Day, and Mid-Autumn
        // beats National Day.
        const Festival* f = festivalOn(c.date);
        EXPECT_EQ(f ? f->picture : 0, c.picture);
    }
}

} // namespace
