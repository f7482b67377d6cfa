/*
 * Keeps the workshop's labour catalogue (RepairBasic) and the staging rows (T_Table1) that a form
 * collects under its key of lines. saveStaged later copies those rows into T_Table as labour lines
 * with wx_zt 1. add checks an item and inserts it, and the statement builders feed the picker, the
 * customer's history and the staged grid. The stage, set and remove functions edit one staged row
 * by its Auto_ID. A staged amount is always stored in whole cents: a computed one comes from
 * Currency::lineAmount, and a typed one goes through toCents.
 */
#include "repairitems.h"

#include "codes.h"
#include "pinyin.h"
#include "samecode.h"
#include "sql.h"

namespace RepairItems {

// Uses the same rounding as labourAmount, so the editor's total matches what a staged line comes
// to: 3 hours at 12.50 gives 37.50.
Currency totalCharge(int hours, Currency expense) {
    return Currency::lineAmount(expense, double(hours));
}

Check add(const QSqlDatabase& db, const RepairItem& item) {
    // The trimmed code and name are both checked and stored, so " A01 " and "A01" count as the
    // same code.
    const QString id = item.id.trimmed();
    const QString name = item.name.trimmed();
    if (id.isEmpty()) return Refusal{QStringLiteral("维修代码不能为空，请重新输入！"), Field::Code};
    if (name.isEmpty()) return Refusal{QStringLiteral("维修名称不能为空，请重新输入！"), Field::Name};

    // The duplicate checks and the insert run in one transaction. A refusal returns before commit,
    // so nothing is written.
    Transaction tx(db);
    // Exact match on the trimmed code. The name check below works the same way.
    if (Sql::scalar(db, QStringLiteral("select count(*) from RepairBasic where R_ID=:v0"), {id}).toInt() > 0)
        return Refusal{QStringLiteral("该维修代码已经存在，请重新输入！"), Field::Code};
    if (Sql::scalar(db, QStringLiteral("select count(*) from RepairBasic where R_Name=:v0"), {name}).toInt() >
        0)
        return Refusal{QStringLiteral("该维修名称已经存在，请重新输入！"), Field::Name};
    // The initials are taken from the name as given and cut to 50 characters. The hours are stored
    // as the editor's whole number.
    Sql::exec(db,
              QStringLiteral(
                  "insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ) "
                  "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6)"),
              {id, name, pinyinShortCode(item.name).left(50), item.hours, item.expense.toVariant(),
               item.commission.toVariant(), item.remark});
    tx.commit();
    return std::nullopt;
}

// The text is wrapped in % on both sides. An empty text gives "%%", which matches every row whose
// columns are not null. A % or _ typed by the user acts as a wildcard. RowKey carries the rowid
// that listShape keys on.
Statement searchStatement(const QString& text) {
    const QString like = QStringLiteral("%") + text + QStringLiteral("%");
    return {
        QStringLiteral("select R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney,R_BZ,rowid as RowKey "
                       "from RepairBasic "
                       "where R_ID like :v0 or R_Name like :v1 or R_NameShort like :v2"),
        {like, like, like}};
}

// Only movements of the repair kind (smkRepair) with labour status (rlkLabour) are listed. The
// DW_ID<>'' test makes an empty code list nothing. The left join keeps a line whose item has left
// the catalogue, with an empty R_Name. Auto_ID breaks ties between lines of the same time.
Statement customerHistoryStatement(const QString& customerId) {
    // Ordered as the index on (DW_ID, Date_Time) holds the rows, backwards.
    return {
        QStringLiteral("select sc.Date_Time as Date_Time,sc.id as id,sc.P_ID as P_ID,rb.R_Name as R_Name,"
                       "sc.Sl as sl,sc.Dj as dj,sc.ze as ze,sc.Personnel_Name_wx as Personnel_Name_wx,"
                       "sc.bz as bz from StockChange sc left join RepairBasic rb on rb.R_ID=sc.P_ID and ") +
            SameCode::firstItem(QStringLiteral("rb")) +
            QStringLiteral(" where sc.DW_ID=:v0 and sc.DW_ID<>'' and sc.Zt=:v1 and sc.wx_zt=:v2 "
                           "order by sc.Date_Time desc,sc.Auto_ID desc"),
        {customerId, int(smkRepair), int(rlkLabour)}};
}

// The inner join hides a staged row whose code no longer names an item.
Statement stagedStatement(const QString& linesKey) {
    return {QStringLiteral(
                "select T_Table1.Auto_ID,T_Table1.P_ID,R_Name,T_Table1.dj,T_Table1.sl,T_Table1.ZE as ze,"
                "T_Table1.bz from T_Table1 join RepairBasic on T_Table1.P_ID=RepairBasic.R_ID and ") +
                SameCode::firstItem(QStringLiteral("RepairBasic")) +
                QStringLiteral(" where T_Table1.id=:v0 order by T_Table1.Auto_ID"),
            {linesKey}};
}

// Example: 1.5 hours at 20.00 per hour comes to 30.00.
Currency labourAmount(double hours, Currency charge) {
    return Currency::lineAmount(charge, hours);
}

// The remark starts empty and the operator is recorded in U_Name. lastInsertId is the new row's
// Auto_ID, which every later edit of this row uses.
qint64 stage(const QSqlDatabase& db, const QString& linesKey, const QString& operatorName,
             const QString& itemId, double hours, Currency charge) {
    QSqlQuery q = Sql::exec(
        db,
        QStringLiteral("insert into T_Table1(id,P_ID,dj,sl,U_Name,bz,ZE) "
                       "values(:v0,:v1,:v2,:v3,:v4,'',:v5)"),
        {linesKey, itemId, charge.toVariant(), hours, operatorName, labourAmount(hours, charge).toVariant()});
    return q.lastInsertId().toLongLong();
}

// The charge is read back from the row, so the amount follows the stored hourly charge. An amount
// typed earlier is overwritten.
void setStagedHours(const QSqlDatabase& db, qint64 autoId, double hours) {
    const Currency charge = Currency::fromVariant(
        Sql::scalar(db, QStringLiteral("select dj from T_Table1 where Auto_ID=:v0"), {autoId}));
    Sql::exec(db, QStringLiteral("update T_Table1 set sl=:v0,ZE=:v1 where Auto_ID=:v2"),
              {hours, labourAmount(hours, charge).toVariant(), autoId});
}

// Only the amount changes, rounded to cents. Hours and charge stay as they were, so the amount may
// no longer equal hours × charge.
void setStagedAmount(const QSqlDatabase& db, qint64 autoId, Currency amount) {
    Sql::exec(db, QStringLiteral("update T_Table1 set ZE=:v0 where Auto_ID=:v1"),
              {amount.toCents().toVariant(), autoId});
}

void setStagedRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark) {
    Sql::exec(db, QStringLiteral("update T_Table1 set bz=:v0 where Auto_ID=:v1"), {remark, autoId});
}

void removeStaged(const QSqlDatabase& db, qint64 autoId) {
    Sql::exec(db, QStringLiteral("delete from T_Table1 where Auto_ID=:v0"), {autoId});
}

// Uses the same join as the staged grid, so a row whose item is gone is not counted.
int stagedCount(const QSqlDatabase& db, const QString& linesKey) {
    return Sql::scalar(
               db,
               QStringLiteral(
                   "select count(*) from T_Table1 join RepairBasic on T_Table1.P_ID=RepairBasic.R_ID and ") +
                   SameCode::firstItem(QStringLiteral("RepairBasic")) +
                   QStringLiteral(" where T_Table1.id=:v0"),
               {linesKey})
        .toInt();
}

Check saveStaged(const QSqlDatabase& db, const QString& linesKey) {
    // The count check comes before the transaction. A refusal here opens nothing.
    if (stagedCount(db, linesKey) == 0) return Refusal{NothingStagedText, Field::Search};
    Transaction tx(db);
    // Rows are copied in Auto_ID order with wx_zt 1, so the order's labour lines keep the staging
    // order.
    Sql::exec(
        db,
        QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,ze,wx_zt) "
                       "select id,P_ID,sl,dj,U_Name,bz,ZE,1 from T_Table1 where id=:v0 order by Auto_ID"),
        {linesKey});
    // The staged rows are deleted only after the copy, in the same transaction. If the copy fails,
    // the rows are still staged.
    Sql::exec(db, QStringLiteral("delete from T_Table1 where id=:v0"), {linesKey});
    tx.commit();
    return std::nullopt;
}

ListShape listShape() {
    // Two items of one code (a set edited elsewhere) are told apart by their
    // rowid after the code.
    return ListShape::keyed(QStringLiteral("RowKey"), {QStringLiteral("R_ID")});
}

} // namespace RepairItems
