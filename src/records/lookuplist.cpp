#include "lookuplist.h"

#include "changes.h"
#include "sql.h"

namespace LookupList {

namespace {
bool isBlank(const QString& value) {
    return value.trimmed().isEmpty();
}
} // namespace

QString table(LookupKind kind) {
    switch (kind) {
    case LookupKind::Unit:
        return QStringLiteral("P_Unit");
    case LookupKind::Type:
        return QStringLiteral("P_Type");
    case LookupKind::Brand:
        return QStringLiteral("P_Brand");
    case LookupKind::Shelf:
        return QStringLiteral("hjwz");
    }
    throw DbError(QStringLiteral("unknown lookup list"));
}

QStringList values(const QSqlDatabase& db, LookupKind kind) {
    const QString t = Sql::quotedIdentifier(table(kind));
    return Sql::texts(db, QStringLiteral("select %1 from %1 order by rowid").arg(t));
}

Result addIfMissing(const QSqlDatabase& db, LookupKind kind, const QString& value) {
    if (isBlank(value)) return Result::Blank;
    const QString t = Sql::quotedIdentifier(table(kind));
    // One statement, so the test and the insert cannot be split by another
    // writer; in a transaction, so that it waits for another program's write
    // as a save does.
    Transaction tx(db);
    const int added = Sql::execCount(
        db,
        QStringLiteral("insert into %1(%1) select :v0 where not exists (select 1 from %1 where %1=:v1)")
            .arg(t),
        {value, value});
    if (added == 0) return Result::Duplicate;
    ChangeHub::announce(db, Change::LookupLists);
    tx.commit();
    return Result::Done;
}

Result rename(const QSqlDatabase& db, LookupKind kind, const QString& oldValue, const QString& newValue) {
    if (isBlank(newValue)) return Result::Blank;
    if (newValue == oldValue) return Result::Done;
    const QString t = Sql::quotedIdentifier(table(kind));
    // Judged under the write lock: another copy cannot add the new value
    // between the check and the update.
    Transaction tx(db);
    // The old value's own rows do not count, so a change of case alone is allowed.
    const int taken =
        Sql::scalar(
            db, QStringLiteral("select count(*) from %1 where %1=:v0 and not (%1=:v1 collate binary)").arg(t),
            {newValue, oldValue})
            .toInt();
    if (taken > 0) return Result::Duplicate;
    Sql::exec(db, QStringLiteral("update %1 set %1=:v0 where %1=:v1 collate binary").arg(t),
              {newValue, oldValue});
    ChangeHub::announce(db, Change::LookupLists);
    tx.commit();
    return Result::Done;
}

int remove(const QSqlDatabase& db, LookupKind kind, const QString& value) {
    const QString t = Sql::quotedIdentifier(table(kind));
    Transaction tx(db);
    const int removed =
        Sql::execCount(db, QStringLiteral("delete from %1 where %1=:v0 collate binary").arg(t), {value});
    if (removed > 0) ChangeHub::announce(db, Change::LookupLists);
    tx.commit();
    return removed;
}

} // namespace LookupList
