/*
 * Builds half-open date ranges as "yyyy-MM-dd" text and turns them into the one SQL condition used
 * for date filters. Every builder rejects invalid dates, and each range's upper bound is the day
 * after its last day.
 */
#include "period.h"

#include "sql.h"

#include <QRegularExpression>
#include <QStringList>
#include <stdexcept>

namespace Period {

namespace {
QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

QDate checked(const QDate& d) {
    if (!d.isValid()) throw std::invalid_argument("invalid date in a period");
    return d;
}
} // namespace

Range days(const QDate& first, const QDate& last) {
    // The upper bound is the day after `last`, so a stamp late on the last day still sorts below
    // it.
    return {dayText(checked(first)), dayText(checked(last).addDays(1))};
}

Range day(const QDate& date) {
    return days(date, date);
}

Range month(int year, int month) {
    const QDate first(year, month, 1);
    if (!first.isValid()) throw std::invalid_argument("invalid month in a period");
    // addMonths(1) on the first of December gives the next year's January, so December needs no
    // special case.
    return {dayText(first), dayText(first.addMonths(1))};
}

Range month(const QString& yyyyMm) {
    static const QRegularExpression re(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    const auto m = re.match(yyyyMm);
    if (!m.hasMatch()) throw std::invalid_argument("a month is written yyyy-mm");
    // The pattern only checks the shape; month(int, int) rejects a month like 13.
    return month(m.captured(1).toInt(), m.captured(2).toInt());
}

Range year(int year) {
    const QDate first(year, 1, 1);
    if (!first.isValid()) throw std::invalid_argument("invalid year in a period");
    return {dayText(first), dayText(first.addYears(1))};
}

Statement condition(const QString& column, const Range& range, const QString& tag) {
    const QStringList parts = column.split(QLatin1Char('.'));
    if (parts.size() > 2) throw DbError(QStringLiteral("非法的名称：") + column);
    for (const QString& part : parts)
        if (!Sql::isSafeIdentifier(part)) throw DbError(QStringLiteral("非法的名称：") + column);
    if (!Sql::isSafeIdentifier(tag)) throw DbError(QStringLiteral("非法的名称：") + tag);
    // The tag prefixes both placeholder names, so two periods in one statement bind different
    // names; the values bind in order from, until.
    return {QStringLiteral("%1>=:%2from and %1<:%2until").arg(column, tag), {range.from, range.until}};
}

} // namespace Period
