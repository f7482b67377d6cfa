/*
 * Tells a delete where one record stands among the records of its code. The chosen-record overload
 * first checks that the row still holds exactly what the operator read: the code and name by exact
 * comparison, then the listed fields through holdsRead. Only then does it ask the rowid overload,
 * which reads the row's code and fetches at most the first two rowids holding it.
 */
#include "samecode.h"

#include "sql.h"

namespace SameCode {

Standing standing(const QSqlDatabase& db, const QString& table, const QString& codeColumn, qint64 rowid) {
    Standing s;
    const QVariant code =
        Sql::scalar(db, QStringLiteral("select %1 from %2 where rowid=:v0").arg(codeColumn, table), {rowid});
    // When the select yields no value, onFile stays false and the rest stays at its defaults.
    if (!code.isValid()) return s;
    s.onFile = true;
    s.code = code.toString();
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select rowid from %1 where %2=:v0 order by rowid limit 2").arg(table, codeColumn),
        {s.code});
    // With the code at rowids 3 and 7, asking for 7 gives firstRow 3, so first is false, and a
    // second row makes repeated true. Asking for 3 makes both true.
    const qint64 firstRow = Sql::next(q) ? q.value(0).toLongLong() : rowid;
    s.first = firstRow == rowid;
    s.repeated = Sql::next(q);
    return s;
}

bool holdsRead(const QSqlDatabase& db, const QString& table, qint64 row, const QVariantMap& read,
               const QStringList& fields) {
    QStringList compared;
    for (const QString& f : fields)
        if (read.contains(f)) compared << f;
    if (compared.isEmpty()) return true;
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select %1 from %2 where rowid=:v0").arg(compared.join(QLatin1Char(',')), table),
        {row});
    if (!Sql::next(q)) return false;
    for (int i = 0; i < compared.size(); ++i) {
        const QVariant stored = q.value(i);
        const QVariant seen = read.value(compared.at(i));
        // Two nulls match, and a null against a value fails.
        if (stored.isNull() || seen.isNull()) {
            if (stored.isNull() != seen.isNull()) return false;
        } else if (stored != seen)
            return false;
    }
    return true;
}

Standing standing(const QSqlDatabase& db, const QString& table, const QString& codeColumn,
                  const QString& nameColumn, const Chosen& chosen, const QStringList& fields) {
    // Collate binary makes the code and name match exactly, case included, and coalesce lets a
    // NULL name match an empty name read.
    const bool holds =
        Sql::scalar(db,
                    QStringLiteral("select 1 from %1 where rowid=:v0 and %2=:v1 collate binary and "
                                   "coalesce(%3,'')=:v2 collate binary")
                        .arg(table, codeColumn, nameColumn),
                    {chosen.row, chosen.code, chosen.name})
            .isValid();
    if (!holds || !holdsRead(db, table, chosen.row, chosen.read, fields)) return {};
    return standing(db, table, codeColumn, chosen.row);
}

QString changedText() {
    return QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！");
}

QString repeatedText(const QString& label, const QString& code) {
    return QStringLiteral("%1“%2”有重复的记录，无法区分其数据，不能删除！").arg(label, code);
}

} // namespace SameCode
