/*
 * Draws document numbers and stamped ids. Both daily series read the greatest serial already
 * stored and add one. They then probe forward with isTaken until they find a number that no posted
 * or reversed document holds, and they give up after serial 9999. freeStamp probes the same way,
 * one second at a time, through a test the caller passes in. renumber wraps either draw for a
 * change of document date, turning an exhausted day or a DbError into a Refusal while the form
 * keeps its old number.
 */
#include "docnumbers.h"

#include "sql.h"

namespace DocNumbers {

namespace {
constexpr int MaxSerial = 9999;

// The serial is zero-padded to four digits: prefix P, operator code 03 and serial 7 give P +
// yyyyMMdd + "03-0007". MaxSerial keeps out the five-digit serials that 10000 and above would
// give.
QString dailyNumber(const QString& prefix, const QDate& date, const QString& operatorId, int serial) {
    return prefix + date.toString(QStringLiteral("yyyyMMdd")) + operatorId + QLatin1Char('-') +
           QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}
} // namespace

QString movedText(const QString& storedNumber) {
    return QStringLiteral("单据号已被占用，本单已保存为：%1").arg(storedNumber);
}

// The day's bounds are compared as text, "yyyy-MM-dd" of the date and of the next day, so any
// stored stamp that starts with the date sorts inside them.
std::optional<QString> nextDaily(const QSqlDatabase& db, const QString& prefix, int kind, const QDate& date,
                                 const QString& operatorName, const QString& operatorId) {
    // The document date leads the stored stamp, so the day is a range on it.
    const QVariant greatest =
        Sql::scalar(db,
                    QStringLiteral("select max(cast(substr(id,-4) as integer)) from StockChange "
                                   "where Date_Time>=:v0 and Date_Time<:v1 and zt=:v2 and U_Name=:v3"),
                    {date.toString(QStringLiteral("yyyy-MM-dd")),
                     date.addDays(1).toString(QStringLiteral("yyyy-MM-dd")), kind, operatorName});
    // When no row matches, max() is NULL and the series starts at 1. A greatest of 41 starts the
    // probe at 42, and a greatest of 9999 skips the loop and yields nullopt.
    int serial = greatest.isNull() ? 1 : greatest.toInt() + 1;
    for (; serial <= MaxSerial; ++serial) {
        const QString number = dailyNumber(prefix, date, operatorId, serial);
        if (!isTaken(db, number)) return number;
    }
    return std::nullopt;
}

std::optional<QString> nextDailyByPrefix(const QSqlDatabase& db, const QString& prefix, const QDate& date,
                                         const QString& operatorId) {
    // Every number of the series lies in [stem, stem with its "-" raised to
    // "."): a range each table's index on id serves.
    const QString stem = prefix + date.toString(QStringLiteral("yyyyMMdd")) + operatorId + QLatin1Char('-');
    // '.' is the character just after '-', so every id that starts with the stem sorts at or above
    // stem and below above.
    const QString above = stem.chopped(1) + QLatin1Char('.');
    // Only ids exactly four characters longer than the stem count, so a longer or shorter tail
    // after the dash never sets the serial.
    const int length = int(stem.size()) + 4;
    QString sql = QStringLiteral("select max(s) from (");
    QVariantList params;
    const char* tables[] = {"StockChange", "PJ_CK", "Del_StockChange", "Del_PJ"};
    for (const char* table : tables) {
        if (!params.isEmpty()) sql += QStringLiteral(" union all ");
        // Each table's subquery takes three placeholders numbered from the count so far: v0–v2,
        // then v3–v5, v6–v8 and v9–v11.
        const int n = int(params.size());
        sql += QStringLiteral("select max(cast(substr(id,-4) as integer)) as s from %1 "
                              "where id>=:v%2 and id<:v%3 and length(id)=:v%4")
                   .arg(QString::fromLatin1(table))
                   .arg(n)
                   .arg(n + 1)
                   .arg(n + 2);
        params << stem << above << length;
    }
    sql += QLatin1Char(')');
    // max() over the union ignores tables with no match, so four empty tables give NULL and serial
    // 1. The probe that follows checks all five tables that isTaken reads.
    const QVariant greatest = Sql::scalar(db, sql, params);
    int serial = greatest.isNull() ? 1 : greatest.toInt() + 1;
    for (; serial <= MaxSerial; ++serial) {
        const QString number = dailyNumber(prefix, date, operatorId, serial);
        if (!isTaken(db, number)) return number;
    }
    return std::nullopt;
}

bool isTaken(const QSqlDatabase& db, const QString& number) {
    return Sql::scalar(db,
                       QStringLiteral("select exists(select 1 from StockChange where id=:v0) "
                                      "or exists(select 1 from PJ_RK where id=:v1) "
                                      "or exists(select 1 from PJ_CK where id=:v2) "
                                      "or exists(select 1 from Del_PJ where id=:v3) "
                                      "or exists(select 1 from Del_StockChange where id=:v4)"),
                       {number, number, number, number, number})
        .toBool();
}

QString freeStamp(const QString& prefix, const QDateTime& moment,
                  const std::function<bool(const QString&)>& taken) {
    QDateTime at = moment;
    // At most 86400 candidates are tried, one per second from moment on; addSecs carries a stamp
    // past midnight into the next date.
    for (int i = 0; i < 86400; ++i, at = at.addSecs(1)) {
        const QString id = prefix + at.toString(QStringLiteral("yyyyMMddHHmmss"));
        if (!taken(id)) return id;
    }
    throw DbError(QStringLiteral("没有可用的单据编号。"));
}

DateChange renumber(const QString& number, const std::function<std::optional<QString>()>& draw,
                    const QString& dateField) {
    // Both an exhausted day and a failed draw keep the old number, so the form only shows a number
    // that was actually drawn.
    try {
        const std::optional<QString> next = draw();
        if (!next) return {number, Refusal{DayFullText, dateField}};
        return {*next, std::nullopt};
    } catch (const DbError& e) {
        return {number, Refusal{QStringLiteral("更改单据日期失败：") + e.message(), dateField}};
    }
}

} // namespace DocNumbers
