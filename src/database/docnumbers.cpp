#include "docnumbers.h"

#include "sql.h"

namespace DocNumbers {

namespace {
constexpr int MaxSerial = 9999;

QString dailyNumber(const QString& prefix, const QDate& date, const QString& operatorId, int serial) {
    return prefix + date.toString(QStringLiteral("yyyyMMdd")) + operatorId + QLatin1Char('-') +
           QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
}
} // namespace

std::optional<QString> nextDaily(const QSqlDatabase& db, const QString& prefix, int kind, const QDate& date,
                                 const QString& operatorName, const QString& operatorId) {
    // The document date leads the stored stamp, so the day is a range on it.
    const QVariant greatest =
        Sql::scalar(db,
                    QStringLiteral("select max(cast(substr(id,-4) as integer)) from StockChange "
                                   "where Date_Time>=:v0 and Date_Time<:v1 and zt=:v2 and U_Name=:v3"),
                    {date.toString(QStringLiteral("yyyy-MM-dd")),
                     date.addDays(1).toString(QStringLiteral("yyyy-MM-dd")), kind, operatorName});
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
    for (int i = 0; i < 86400; ++i, at = at.addSecs(1)) {
        const QString id = prefix + at.toString(QStringLiteral("yyyyMMddHHmmss"));
        if (!taken(id)) return id;
    }
    throw DbError(QStringLiteral("没有可用的单据编号。"));
}

} // namespace DocNumbers
