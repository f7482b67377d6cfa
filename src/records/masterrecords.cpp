/*
 * Proposes the next numeric code for a master-record table and finds why a record may not take a
 * name, each with one scalar query through Sql. nextCode turns a DbError into an empty proposal,
 * while nameRefusal lets the error reach the caller's transaction.
 */
#include "masterrecords.h"

#include "sql.h"

#include <limits>

namespace MasterRecords {

QString nextCode(const QSqlDatabase& db, const QString& table, const QString& column) {
    try {
        const QString c = Sql::quotedIdentifier(column);
        const QVariant v = Sql::scalar(
            db, QStringLiteral("select max(case when %1 glob '[0-9]*' then cast(%1 as integer) else 0 end) "
                               "from %2")
                    .arg(c, Sql::quotedIdentifier(table)));
        // max() over an empty table is NULL, which becomes 0, so the first proposal is "00001".
        const qint64 greatest = v.isNull() ? 0 : v.toLongLong();
        // A code too long to count up from proposes nothing rather than a wrong number.
        if (greatest >= std::numeric_limits<qint64>::max()) return {};
        // Width 5 with '0' fill pads short numbers and never cuts long ones: greatest 7 gives
        // "00008", and 99999 gives "100000".
        return QStringLiteral("%1").arg(std::max<qint64>(greatest, 0) + 1, 5, 10, QLatin1Char('0'));
    } catch (const DbError&) {
        return {};
    }
}

std::optional<Refusal> nameRefusal(const QSqlDatabase& db, const NamedTable& named, const QString& name,
                                   const QString& except, const QVariantList& exceptValues) {
    const QString n = name.trimmed();
    if (n.isEmpty()) return Refusal{named.empty, named.column};
    QString sql = QStringLiteral("select count(*) from %1 where %2=:v0")
                      .arg(Sql::quotedIdentifier(named.table), Sql::quotedIdentifier(named.column));
    if (!except.isEmpty()) sql += QStringLiteral(" and not (") + except + QLatin1Char(')');
    if (Sql::scalar(db, sql, QVariantList{n} + exceptValues).toInt() > 0)
        return Refusal{named.exists, named.column};
    return std::nullopt;
}

} // namespace MasterRecords
