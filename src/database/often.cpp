/*
 * Keeps the Often table's two kinds of rows apart by zt: recent-operation rows, appended one per
 * opened function, and shortcut rows, replaced as a whole. Recent rows are read grouped, so each
 * page, button and caption shows once under its newest id, and trimming keeps the newest
 * KeptRecentRows by id. Every statement binds its values rather than splicing them in.
 */
#include "often.h"

#include "sql.h"

#include <stdexcept>

namespace Often {

void AddOften(const QSqlDatabase& db, const QString& form, const QString& sender, const QString& caption) {
    Sql::exec(db, QStringLiteral("insert into Often(Form,Sender,zt,Caption) values(:v0,:v1,:v2,:v3)"),
              {form, sender, static_cast<int>(okRecent), caption});
}

std::vector<OftenEntry> recentOperations(const QSqlDatabase& db) {
    std::vector<OftenEntry> out;
    // Grouping makes a button used many times one entry whose id is its newest row, so ordering by
    // max(id) puts the last used first: rows 3 and 7 for one button and 5 for another read back as
    // 7, then 5. The limit stops at MaxRecentButtons.
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select max(id),Form,Sender,Caption from Often where zt=:v0 "
                                           "group by Form,Sender,Caption order by max(id) desc limit :v1"),
                            {static_cast<int>(okRecent), MaxRecentButtons});
    while (Sql::next(q))
        out.push_back(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

std::vector<OftenEntry> shortcuts(const QSqlDatabase& db) {
    std::vector<OftenEntry> out;
    QSqlQuery q =
        Sql::exec(db, QStringLiteral("select id,Form,Sender,Caption from Often where zt=:v0 order by id"),
                  {static_cast<int>(okShortcut)});
    while (Sql::next(q))
        out.push_back(
            {q.value(0).toInt(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString()});
    return out;
}

void saveShortcuts(const QSqlDatabase& db, const std::vector<OftenEntry>& entries) {
    // Checked before the transaction opens, so a refused list deletes nothing.
    if (entries.size() > static_cast<std::size_t>(MaxShortcuts))
        throw std::invalid_argument("more than 15 shortcuts");
    Transaction t(db);
    // commit() comes only after every insert, so the delete and the inserts land together or not
    // at all.
    Sql::exec(db, QStringLiteral("delete from Often where zt=:v0"), {static_cast<int>(okShortcut)});
    // Ids grow in insert order, and shortcuts() orders by id, so the list reads back top to bottom
    // as saved.
    for (const OftenEntry& e : entries)
        Sql::exec(db, QStringLiteral("insert into Often(Form,Sender,zt,Caption) values(:v0,:v1,:v2,:v3)"),
                  {e.Form, e.Sender, static_cast<int>(okShortcut), e.Caption});
    t.commit();
}

void trimRecentOperations(const QSqlDatabase& db) {
    // zt is bound twice because :v0 and :v1 are separate placeholders; the subquery picks the
    // newest recent ids, and shortcut rows never match the outer zt.
    Sql::exec(db,
              QStringLiteral("delete from Often where zt=:v0 and id not in "
                             "(select id from Often where zt=:v1 order by id desc limit :v2)"),
              {static_cast<int>(okRecent), static_cast<int>(okRecent), KeptRecentRows});
}

void clearRecentOperations(const QSqlDatabase& db) {
    Sql::exec(db, QStringLiteral("delete from Often where zt=:v0"), {static_cast<int>(okRecent)});
}

} // namespace Often
