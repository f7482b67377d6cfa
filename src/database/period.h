#pragma once

#include "statement.h"

#include <QDate>
#include <QString>

// Periods in SQL: the one way the program filters rows by date.
//
// Rule: a period is a range on the stored column itself,
//     Date_Time >= :from and Date_Time < :dayAfterTo
// with both bounds bound as date text "yyyy-mm-dd". Stored moments are text
// "yyyy-mm-dd hh:mm:ss" (a few columns hold a bare date), so text order is
// time order: the last day's 23:59:59 lies below the next day's date, and a
// bare date equal to `from` is inside. Never filter on a function of the
// column (left(Date_Time,10), substr(Date_Time,1,7), date(Date_Time), …): no
// index can serve it, so every row of the table is read. Every period filter
// comes from condition() below.
namespace Period {

// Days from `from` (included) up to `until` (excluded), as "yyyy-mm-dd".
struct Range {
    QString from;
    QString until;
};

// The days first..last, both included; a range whose last day lies before its
// first holds nothing. Throws std::invalid_argument for an invalid date.
Range days(const QDate& first, const QDate& last);
// One day.
Range day(const QDate& date);
// One calendar month; `yyyyMm` is "yyyy-mm" (throws std::invalid_argument
// on any other text or a month outside 1..12).
Range month(int year, int month);
Range month(const QString& yyyyMm);
// One calendar year.
Range year(int year);

// "<column> >= :<tag>from and <column> < :<tag>until" with the range's two
// bounds. `column` is a column name, optionally qualified by its table
// ("StockChange.Date_Time"); each part must pass Sql::isSafeIdentifier, else
// DbError. The name is not quoted, so a misspelt column fails instead of
// being read as a text constant. Give a second period of the same statement
// another `tag`.
Statement condition(const QString& column, const Range& range,
                    const QString& tag = QStringLiteral("period_"));

} // namespace Period
