/*
 * Saves, loads and deletes the expense and other-income records of Fy_Sr_jl, where zt tells the
 * two kinds apart, and builds their summary and detail statements. A Kind selects its captions
 * through texts(), its rights, its zt value through MoneyItems::recordKind and its item list
 * through MoneyItems::onFileKind. save() runs check(), rounds the amount, then hands write() to
 * OnFile::refusal, which turns an item, handler or account no longer on file into a Refusal.
 * write() and remove() each run in one Transaction and announce Change::Documents before
 * committing.
 */
#include "expenses.h"

#include "changes.h"
#include "onfile.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlQuery>

namespace MoneyRecords {

namespace {

// Gives yyyy-MM-dd HH:mm:ss text, whose text order is time order; detailStatement()'s order by rq
// relies on that.
QString rqText(const QDate& date, const QTime& time) {
    return date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
           time.toString(QStringLiteral("HH:mm:ss"));
}

// Parameters are appended in the order their placeholders appear: zt, the period's, then the item
// when one is given. An empty item takes every item.
Statement filtered(const QString& select, Kind kind, const Period::Range& range, const QString& item,
                   const QString& tail) {
    const Statement period = Period::condition(QStringLiteral("rq"), range);
    Statement s{select + QStringLiteral(" from Fy_Sr_jl where zt=:zt and ") + period.sql, {}};
    s.params << MoneyItems::recordKind(kind) << period.params;
    if (!item.isEmpty()) {
        s.sql += QStringLiteral(" and mc=:item");
        s.params << item;
    }
    s.sql += tail;
    return s;
}

} // namespace

// Both tables are function-local statics built on the first call, so the returned references stay
// valid for the program's life.
const KindTexts& texts(Kind kind) {
    static const KindTexts expense{QStringLiteral("费用支出"),
                                   QStringLiteral("F_Money_Out"),
                                   QStringLiteral("添加支出费用"),
                                   QStringLiteral("支出费用"),
                                   QStringLiteral("F_Money_OutAdd"),
                                   QStringLiteral("修改费用支出"),
                                   QStringLiteral("费用名称"),
                                   QStringLiteral("付款金额"),
                                   QStringLiteral("付款方式"),
                                   QStringLiteral("添加支出"),
                                   QStringLiteral("修改支出"),
                                   QStringLiteral("删除支出"),
                                   QStringLiteral("费用汇总"),
                                   QStringLiteral("费用明细"),
                                   QStringLiteral("费用汇总表"),
                                   QStringLiteral("费用明细表"),
                                   QStringLiteral("是否要删除该费用支出记录?"),
                                   QStringLiteral("费用设置")};
    static const KindTexts income{QStringLiteral("其它收入"),
                                  QStringLiteral("F_Money_In"),
                                  QStringLiteral("添加其它收入"),
                                  QStringLiteral("其它收入"),
                                  QStringLiteral("F_Money_InAdd"),
                                  QStringLiteral("修改其它收入"),
                                  QStringLiteral("收入名称"),
                                  QStringLiteral("收款金额"),
                                  QStringLiteral("收款方式"),
                                  QStringLiteral("添加收入"),
                                  QStringLiteral("修改收入"),
                                  QStringLiteral("删除收入"),
                                  QStringLiteral("收入汇总"),
                                  QStringLiteral("收入明细"),
                                  QStringLiteral("收入汇总表"),
                                  QStringLiteral("收入明细表"),
                                  QStringLiteral("是否要删除该其它收入记录?"),
                                  QStringLiteral("收入设置")};
    return kind == Kind::Expense ? expense : income;
}

RightId editRight(Kind kind) {
    return kind == Kind::Expense ? RightId(mrEditExpense) : RightId(mrEditIncome);
}

RightId deleteRight(Kind kind) {
    return kind == Kind::Expense ? RightId(mrDeleteExpense) : RightId(mrDeleteIncome);
}

// Only the three names are checked, in the order item, handler, account; the first empty one is
// refused with the control to focus.
std::optional<Refusal> check(Kind kind, const MoneyRecord& record) {
    if (record.item.isEmpty())
        return Refusal{kind == Kind::Expense ? QStringLiteral("费用名称不能为空，请选择！")
                                             : QStringLiteral("收入名称不能为空，请选择！"),
                       Field::Item};
    if (record.handler.isEmpty()) return Refusal{QStringLiteral("经办人不能为空，请选择！"), Field::Handler};
    if (record.account.isEmpty())
        return Refusal{kind == Kind::Expense ? QStringLiteral("付款方式不能为空，请选择！")
                                             : QStringLiteral("收款方式不能为空，请选择！"),
                       Field::Account};
    return std::nullopt;
}

namespace {

// The requirements are checked inside the transaction before any write, so a name gone from file
// leaves nothing written.
void write(TDM& dm, Kind kind, MoneyRecord& record, const QString& rq) {
    const QSqlDatabase db = dm.db();
    Transaction t(db);
    // Another copy may have renamed or deleted what the dialog offered.
    OnFile::require(db, MoneyItems::onFileKind(kind), record.item);
    OnFile::requireEmployee(db, record.handler);
    OnFile::requireSettlement(db, record.account);
    if (record.id == 0) {
        Sql::exec(db,
                  QStringLiteral("insert into Fy_Sr_jl(mc,je,rq,Personnel_Name,Settlement,bz,zt,U_Name) "
                                 "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
                  {record.item, record.amount.toVariant(), rq, record.handler, record.account, record.remark,
                   MoneyItems::recordKind(kind), dm.currentOperatorName()});
        // last_insert_rowid() is read on the same connection right after the insert, giving the
        // new row's id. The record then carries that id, so saving it again updates instead of
        // inserting.
        record.id = Sql::scalar(db, QStringLiteral("select last_insert_rowid()")).toLongLong();
    } else {
        // The update matches zt as well as id, so an id of the other kind changes nothing and
        // counts as gone.
        const int changed = Sql::execCount(
            db,
            QStringLiteral(
                "update Fy_Sr_jl set mc=:v0,je=:v1,rq=:v2,Personnel_Name=:v3,Settlement=:v4,bz=:v5 "
                "where id=:v6 and zt=:v7"),
            {record.item, record.amount.toVariant(), rq, record.handler, record.account, record.remark,
             record.id, MoneyItems::recordKind(kind)});
        if (changed == 0) throw DbError(QStringLiteral("该记录已经不存在！"));
        // Only edits are logged here; a new record writes no log line.
        dm.WriteLog(texts(kind).editCaption);
    }
    ChangeHub::announce(db, Change::Documents);
    t.commit();
}

} // namespace

std::optional<Refusal> save(TDM& dm, Kind kind, MoneyRecord& record, const QTime& now) {
    if (auto r = check(kind, record)) return r;
    // The amount is rounded in the caller's record too, so the dialog holds what was stored.
    record.amount = record.amount.toCents(); // money that changes hands is whole cents
    const QString rq = rqText(record.date, now);
    // The settlement box caption is given for income only; an expense passes an empty QString.
    return OnFile::refusal({.employee = Field::Handler,
                            .settlement = Field::Account,
                            .item = Field::Item,
                            .settlementBox = kind == Kind::Income ? QStringLiteral("收款方式") : QString()},
                           [&] { write(dm, kind, record, rq); });
}

// Reads the item and amount for the log first. If no row has this id and kind, it returns false
// with nothing deleted or logged.
bool remove(TDM& dm, Kind kind, qint64 id) {
    const QSqlDatabase db = dm.db();
    Transaction t(db);
    QSqlQuery q = Sql::exec(db, QStringLiteral("select mc,je from Fy_Sr_jl where id=:v0 and zt=:v1"),
                            {id, MoneyItems::recordKind(kind)});
    if (!Sql::next(q)) return false;
    const QString item = q.value(0).toString();
    const QString amount = Currency::fromVariant(q.value(1)).toText();
    // Finishing the select releases it before the delete runs on the same connection.
    q.finish();
    Sql::exec(db, QStringLiteral("delete from Fy_Sr_jl where id=:v0"), {id});
    dm.WriteLog(kind == Kind::Expense
                    ? QStringLiteral("删除费用支出:[费用名称%1];[付款金额%2元]").arg(item, amount)
                    : QStringLiteral("删除其它收入:[收入名称%1];[收款金额%2元]").arg(item, amount));
    ChangeHub::announce(db, Change::Documents);
    t.commit();
    return true;
}

// Not filtered by zt, so either kind loads; an unparseable rq leaves a null date.
std::optional<MoneyRecord> load(const QSqlDatabase& db, qint64 id) {
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select id,mc,je,rq,Personnel_Name,Settlement,bz from Fy_Sr_jl where id=:v0"),
        {id});
    if (!Sql::next(q)) return std::nullopt;
    MoneyRecord r;
    r.id = q.value(0).toLongLong();
    r.item = q.value(1).toString();
    r.amount = Currency::fromVariant(q.value(2));
    try {
        r.date = TDM::ChangeDateTime(q.value(3).toString()).date();
    } catch (const std::invalid_argument&) {
        r.date = QDate();
    }
    r.handler = q.value(4).toString();
    r.account = q.value(5).toString();
    r.remark = q.value(6).toString();
    return r;
}

Statement summaryStatement(Kind kind, const Period::Range& range, const QString& item) {
    // One row per item, with its total rounded to four decimals as zje.
    return filtered(QStringLiteral("select mc,round(sum(je),4) as zje"), kind, range, item,
                    QStringLiteral(" group by mc"));
}

Statement detailStatement(Kind kind, const Period::Range& range, const QString& item) {
    return filtered(QStringLiteral("select id,mc,rq,je,Personnel_Name,Settlement,bz"), kind, range, item,
                    QStringLiteral(" order by rq desc"));
}

} // namespace MoneyRecords
