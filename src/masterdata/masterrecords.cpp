/*
 * Helpers shared by master-record screens: proposing the next numeric code, and copying a renamed
 * value into the tables that store it.
 */
#include "masterrecords.h"

#include "sql.h"

#include <limits>

namespace MasterRecords {

// Takes the largest code that starts with a digit, counts other codes as 0, and pads the next code
// to five digits: largest 41 gives "00042", an empty table gives "00001", and 123456 gives
// "123457". A read error proposes nothing.
QString nextCode(const QSqlDatabase& db, const QString& table, const QString& column) {
    try {
        const QString c = Sql::quotedIdentifier(column);
        const QVariant v = Sql::scalar(
            db, QStringLiteral("select max(case when %1 glob '[0-9]*' then cast(%1 as integer) else 0 end) "
                               "from %2")
                    .arg(c, Sql::quotedIdentifier(table)));
        const qint64 greatest = v.isNull() ? 0 : v.toLongLong();
        // A code too long to count up from proposes nothing rather than a wrong number.
        if (greatest >= std::numeric_limits<qint64>::max()) return {};
        return QStringLiteral("%1").arg(std::max<qint64>(greatest, 0) + 1, 5, 10, QLatin1Char('0'));
    } catch (const DbError&) {
        return {};
    }
}

void rewriteName(const QSqlDatabase& db, const std::vector<NameCopy>& copies, const QString& oldName,
                 const QString& newName) {
    // Each copy is rewritten on its own; collate binary matches the old name exactly, case
    // included.
    for (const NameCopy& copy : copies) {
        const QString column = Sql::quotedIdentifier(QString::fromLatin1(copy.column));
        Sql::exec(db,
                  QStringLiteral("update %1 set %2=:v0 where %2=:v1 collate binary")
                      .arg(Sql::quotedIdentifier(QString::fromLatin1(copy.table)), column),
                  {newName, oldName});
    }
}

} // namespace MasterRecords
