/*
 * Keeps the Settlement table of payment methods and answers the lists and boxes that show them.
 * Each write opens a Transaction, runs its checks, writes, announces Change::LookupLists through
 * ChangeHub and only then commits; a refusal returns before the commit, so nothing is committed. A
 * rename also rewrites the stored copies of the name through OnFile and announces the rename and a
 * Documents change. Reads and list statements run outside any transaction.
 */
#include "settlementmethods.h"

#include "changes.h"
#include "masterrecords.h"
#include "onfile.h"
#include "samecode.h"
#include "sql.h"

#include <QSqlQuery>

namespace SettlementMethods {

namespace {

// Table and column names, then the empty-name and duplicate-name texts that
// MasterRecords::nameRefusal answers with.
const MasterRecords::NamedTable kNames{QStringLiteral("Settlement"), QStringLiteral("Settlement"),
                                       QStringLiteral("付款方式不能为空！"),
                                       QStringLiteral("该付款方式已经存在，请重新输入！")};
const QString kInUse = QStringLiteral("该付款方式已经在使用，不能删除！");

} // namespace

bool inUse(const QSqlDatabase& db, const QString& name) {
    // Unlike the other statements here, this one has no collate binary, so it matches by the
    // column's own collation.
    return Sql::scalar(db, QStringLiteral("select count(*) from StockChange where Settlement=:v0"), {name})
               .toInt() > 0;
}

std::optional<Refusal> add(const QSqlDatabase& db, const SettlementRecord& method) {
    const QString name = method.Settlement.trimmed();
    Transaction t(db);
    if (auto refusal = MasterRecords::nameRefusal(db, kNames, name)) return refusal;
    Sql::exec(db, QStringLiteral("insert into Settlement(Settlement,S_Money) values(:v0,:v1)"),
              {name, method.S_Money.toCents().toVariant()});
    // The forms' lists of them follow.
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

std::optional<Refusal> modify(const QSqlDatabase& db, const QString& oldName,
                              const SettlementRecord& method) {
    const QString name = method.Settlement.trimmed();
    Transaction t(db);
    // The extra condition leaves out the rows stored as oldName, so a method saved under its own
    // name is not refused as a duplicate; collate binary makes letter case count.
    if (auto refusal = MasterRecords::nameRefusal(db, kNames, name,
                                                  QStringLiteral("Settlement=:v1 collate binary"), {oldName}))
        return refusal;
    // A method in use keeps its stored opening balance and only its name changes. Every row stored
    // exactly as oldName is updated, and the count of them is returned.
    const int changed =
        inUse(db, oldName)
            ? Sql::execCount(
                  db,
                  QStringLiteral("update Settlement set Settlement=:v0 where Settlement=:v1 collate binary"),
                  {name, oldName})
            : Sql::execCount(
                  db,
                  QStringLiteral(
                      "update Settlement set Settlement=:v0,S_Money=:v1 where Settlement=:v2 collate binary"),
                  {name, method.S_Money.toCents().toVariant(), oldName});
    // No row matched, so the method was deleted meanwhile; the throw comes before the commit.
    if (changed == 0) throw DbError(QStringLiteral("该付款方式已经不存在！"));
    // Exact comparison: renaming "Cash" to "cash" counts as a rename and rewrites every copy.
    if (name != oldName) {
        OnFile::rewrite(db, OnFileKind::Settlement, oldName, name);
        ChangeHub::announceRename(db, ListedName::Settlement, oldName, name);
        ChangeHub::announce(db, Change::Documents);
    }
    // The forms' lists of them follow.
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, const QString& name) {
    // Checks stored copies through OnFile, not inUse's StockChange count.
    if (OnFile::named(db, OnFileKind::Settlement, name)) return Refusal{kInUse, {}};
    return std::nullopt;
}

std::optional<Refusal> remove(const QSqlDatabase& db, const QString& name) {
    Transaction t(db);
    if (auto refusal = deleteRefusal(db, name)) return refusal;
    // No row deleted means the method changed or vanished since it was listed.
    if (Sql::execCount(db, QStringLiteral("delete from Settlement where Settlement=:v0 collate binary"),
                       {name}) == 0)
        return Refusal{SameCode::changedText()};
    // The forms' lists of them follow.
    ChangeHub::announce(db, Change::LookupLists);
    t.commit();
    return std::nullopt;
}

std::optional<SettlementRecord> load(const QSqlDatabase& db, const QString& name) {
    // Of several rows with this name, the first stored one is returned.
    QSqlQuery q = Sql::exec(
        db,
        QStringLiteral(
            "select Settlement,S_Money from Settlement where Settlement=:v0 order by rowid limit 1"),
        {name});
    if (!Sql::next(q)) return std::nullopt;
    return SettlementRecord{q.value(0).toString(), Currency::fromVariant(q.value(1))};
}

QStringList names(const QSqlDatabase& db) {
    return Sql::texts(db, QStringLiteral("select Settlement from Settlement"));
}

const QStringList& listColumns() {
    static const QStringList columns{"Settlement", "S_Money"};
    return columns;
}

Statement listStatement() {
    // The rowid is given as RowKey, the key listShape names.
    return {QStringLiteral("select Settlement,S_Money,rowid as RowKey from Settlement")};
}

ListShape listShape() {
    // Two methods of one name (a set edited elsewhere, or kept from before
    // names were compared without case) are told apart by their rowid.
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("Settlement")});
}

} // namespace SettlementMethods
