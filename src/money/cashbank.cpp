/*
 * Validates, saves, loads and deletes the cash and bank movements kept in Xj_Yh_jl, and builds the
 * account summary and ledger statements from every table that moves money. A deposit or withdrawal
 * is one row whose sign comes from its kind. A transfer is a negative row on the paying account
 * and a positive one on the receiving account, under one group number. Each save runs check(),
 * then writes in one Transaction inside OnFile::refusal, which turns an account or handler no
 * longer on file into a Refusal. Each write announces Change::Documents before committing.
 */
#include "cashbank.h"

#include "changes.h"
#include "codes.h"
#include "docnumbers.h"
#include "onfile.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlQuery>

namespace CashBank {

namespace {

const QString kNoHandler = QStringLiteral("经办人不能为空，请选择！");

// The stored summary text is the account name followed by the deposit or withdrawal wording. It is
// recomputed on every save, so an edit of kind or account keeps it in step.
QString summaryText(const Movement& m) {
    return m.account + (m.kind == MoveKind::Withdrawal ? QStringLiteral("出款") : QStringLiteral("入款"));
}

// A group number not yet in use: the moment of saving, moved on a second at
// a time past any group already stored.
QString freshGroup(const QSqlDatabase& db, const QString& prefix, const QDateTime& now) {
    return DocNumbers::freeStamp(prefix, now, [&db](const QString& id) {
        return Sql::scalar(db, QStringLiteral("select count(*) from Xj_Yh_jl where T_ID=:v0"), {id}).toInt() >
               0;
    });
}

// Unparseable rq text yields a null QDateTime instead of aborting the load.
QDateTime readMoment(const QString& text) {
    try {
        return TDM::ChangeDateTime(text);
    } catch (const std::invalid_argument&) {
        return {};
    }
}

// Builds a statement member by member. Each member has placeholders of its
// own (the list model binds by position), named after its place.
// The headers read are each number's first (SameCode::firstHeader).
QString firstHeader(const char* table) {
    return SameCode::firstHeader(QLatin1String(table), QLatin1String(table));
}

struct Builder {
    Statement s;
    // Counter behind the m<n>_ tags: each add() takes the next, so member 0 uses m0_ and member 1
    // uses m1_.
    int member = 0;

    // An empty dateColumn skips the period filter and an empty account skips the account filter.
    // The conditions join with and when the select already has a where, else with where, and the
    // tail follows them. For member 0 over PJ_RK with an account this appends " and <period with
    // m0_ names> and Settlement=:m0_account group by Settlement".
    void add(const QString& select, const QString& dateColumn, const Period::Range& range,
             const QString& account, const QString& accountColumn, const QString& tail = {}) {
        const QString tag = QStringLiteral("m%1_").arg(member++);
        QString sql = select;
        QVariantList params;
        QString where;
        if (!dateColumn.isEmpty()) {
            const Statement period = Period::condition(dateColumn, range, tag);
            where = period.sql;
            // Period parameters precede the account's, matching their order in the text, since
            // binding is by position.
            params << period.params;
        }
        if (!account.isEmpty()) {
            if (!where.isEmpty()) where += QStringLiteral(" and ");
            where += accountColumn + QStringLiteral("=:") + tag + QStringLiteral("account");
            params << account;
        }
        if (!where.isEmpty())
            sql += (select.contains(QStringLiteral(" where ")) ? QStringLiteral(" and ")
                                                               : QStringLiteral(" where ")) +
                   where;
        sql += tail;
        if (!s.sql.isEmpty()) s.sql += QStringLiteral(" union all ");
        s.sql += sql;
        s.params << params;
    }
};

} // namespace

RightId editRight() {
    return mrEditCashMove;
}

RightId deleteRight() {
    return mrDeleteCashMove;
}

// Checks run in the dialog's order, and the first failure wins: account, then handler, then
// amount. The amount is compared once reduced to whole cents, so one that becomes zero there is
// refused like a negative one.
std::optional<Refusal> check(const Movement& m) {
    if (m.account.isEmpty()) return Refusal{QStringLiteral("账户名称不能为空，请选择！"), Field::Account};
    if (m.handler.isEmpty()) return Refusal{kNoHandler, Field::Handler};
    if (m.amount.toCents() <= Currency())
        return Refusal{m.kind == MoveKind::Withdrawal ? QStringLiteral("出款金额必须大于零，请重新输入！")
                                                      : QStringLiteral("入款金额必须大于零，请重新输入！"),
                       Field::Amount};
    return std::nullopt;
}

// Both accounts are required and must differ before the handler is checked; the same-account
// refusal focuses the paying box.
std::optional<Refusal> check(const Transfer& t) {
    if (t.fromAccount.isEmpty()) return Refusal{QStringLiteral("出款账户不能为空，请选择！"), Field::Account};
    if (t.toAccount.isEmpty()) return Refusal{QStringLiteral("入款账户不能为空，请选择！"), Field::ToAccount};
    if (t.fromAccount == t.toAccount)
        return Refusal{QStringLiteral("出款账户与入款账户不能相同，请选择！"), Field::Account};
    if (t.handler.isEmpty()) return Refusal{kNoHandler, Field::Handler};
    if (t.amount.toCents() <= Currency())
        return Refusal{QStringLiteral("出款金额必须大于零，请重新输入！"), Field::Amount};
    return std::nullopt;
}

namespace {
// The captions of the dialogs' account boxes, as a refusal names them.
const QString AccountBox = QStringLiteral("账户名称");
const QString FromBox = QStringLiteral("出款账户");
const QString ToBox = QStringLiteral("入款账户");
} // namespace

std::optional<Refusal> save(TDM& dm, const Movement& m, QString& group, const QDateTime& now) {
    // Transfers have their own overload, so this kind is rejected by exception before any check.
    if (m.kind == MoveKind::Transfer) throw std::invalid_argument("a transfer is saved as a Transfer");
    if (auto r = check(m)) return r;
    const QSqlDatabase db = dm.db();
    const Currency amount = m.amount.toCents(); // money that changes hands is whole cents
    // The sign carries the direction: a withdrawal of 12.50 is stored as je −12.50 and a deposit
    // as +12.50. load() reads the kind back from this sign.
    const Currency signedAmount = m.kind == MoveKind::Withdrawal ? -amount : amount;
    const QString rq = TDM::dateTimeText(m.moment);
    return OnFile::refusal(
        {.employee = Field::Handler, .settlement = Field::Account, .settlementBox = AccountBox}, [&] {
            Transaction t(db);
            // Another copy may have renamed or deleted what the dialog offered.
            OnFile::requireSettlement(db, m.account);
            OnFile::requireEmployee(db, m.handler);
            // An empty group means a new movement. A fresh number is drawn, and the caller's group
            // is set only after commit(), so a failed insert leaves it empty.
            if (group.isEmpty()) {
                const QString id = freshGroup(db, TCashMoveKind::DepositOrWithdrawalPrefix, now);
                Sql::exec(db,
                          QStringLiteral("insert into Xj_Yh_jl(mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID) "
                                         "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)"),
                          {m.account, signedAmount.toVariant(), rq, m.handler, m.remark,
                           dm.currentOperatorName(), summaryText(m), id});
                ChangeHub::announce(db, Change::Documents);
                t.commit();
                group = id;
                return;
            }
            // An edit updates in place by T_ID, keeping the group number and the U_Name first
            // stored. Zero rows changed means the group was deleted meanwhile.
            const int changed = Sql::execCount(
                db,
                QStringLiteral("update Xj_Yh_jl set mc=:v0,je=:v1,rq=:v2,Personnel_Name=:v3,bz=:v4,sm=:v5 "
                               "where T_ID=:v6"),
                {m.account, signedAmount.toVariant(), rq, m.handler, m.remark, summaryText(m), group});
            if (changed == 0) throw DbError(QStringLiteral("该出入款记录已经不存在！"));
            ChangeHub::announce(db, Change::Documents);
            t.commit();
        });
}

std::optional<Refusal> save(TDM& dm, const Transfer& tr, QString& group, const QDateTime& now) {
    if (auto r = check(tr)) return r;
    const Currency amount = tr.amount.toCents(); // money that changes hands is whole cents
    const QSqlDatabase db = dm.db();
    // The stored moment combines the chosen day with the time of saving.
    const QString rq = tr.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                       now.time().toString(QStringLiteral("HH:mm:ss"));
    // Set while the receiving account is checked and cleared once it passes. A refusal raised in
    // that window therefore concerns the receiving account, not the paying one.
    bool receivingGone = false;
    std::optional<Refusal> refused = OnFile::refusal(
        {.employee = Field::Handler, .settlement = Field::Account, .settlementBox = FromBox}, [&] {
            Transaction t(db);
            // Another copy may have renamed or deleted what the dialog offered.
            OnFile::requireSettlement(db, tr.fromAccount);
            receivingGone = true;
            OnFile::requireSettlement(db, tr.toAccount);
            receivingGone = false;
            OnFile::requireEmployee(db, tr.handler);
            // An edited transfer has its old rows deleted and the pair written anew under a fresh
            // number, so its group number changes with each save. A group already gone aborts the
            // transaction.
            if (!group.isEmpty() &&
                Sql::execCount(db, QStringLiteral("delete from Xj_Yh_jl where T_ID=:v0"), {group}) == 0)
                throw DbError(QStringLiteral("该出入款记录已经不存在！"));
            const QString id = freshGroup(db, TCashMoveKind::TransferPrefix, now);
            const QString insert =
                QStringLiteral("insert into Xj_Yh_jl(mc,je,rq,Personnel_Name,bz,U_Name,sm,T_ID) "
                               "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7)");
            const QString operatorName = dm.currentOperatorName();
            Sql::exec(db, insert,
                      {tr.fromAccount, (-amount).toVariant(), rq, tr.handler, tr.remark, operatorName,
                       TCashMoveKind::TransferOutSummary, id});
            Sql::exec(db, insert,
                      {tr.toAccount, amount.toVariant(), rq, tr.handler, tr.remark, operatorName,
                       TCashMoveKind::TransferInSummary, id});
            ChangeHub::announce(db, Change::Documents);
            t.commit();
            group = id;
        });
    // The receiving account gone: its own box is chosen again.
    if (refused && receivingGone)
        refused = Refusal{OnFile::text(OnFileKind::Settlement, tr.toAccount, ToBox), Field::ToAccount};
    return refused;
}

// Reads every row of the group, then rebuilds the dialog data according to the number's prefix. No
// rows, or a prefix of neither kind, gives nullopt.
std::optional<Loaded> load(const QSqlDatabase& db, const QString& group, Currency clickedAmount) {
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select mc,je,rq,Personnel_Name,bz from Xj_Yh_jl where T_ID=:v0"), {group});
    struct Row {
        QString account;
        Currency amount;
        QDateTime moment;
        QString handler;
        QString remark;
    };
    std::vector<Row> rows;
    while (Sql::next(q))
        rows.push_back({q.value(0).toString(), Currency::fromVariant(q.value(1)),
                        readMoment(q.value(2).toString()), q.value(3).toString(), q.value(4).toString()});
    if (rows.empty()) return std::nullopt;
    Loaded out;
    // A deposit or withdrawal group has one row. Its sign decides the kind, and the amount is
    // shown without it.
    if (group.startsWith(TCashMoveKind::DepositOrWithdrawalPrefix)) {
        const Row& r = rows.front();
        out.movement = Movement{r.amount.isNegative() ? MoveKind::Withdrawal : MoveKind::Deposit,
                                r.account,
                                r.amount.abs(),
                                r.moment,
                                r.handler,
                                r.remark};
        return out;
    }
    if (!group.startsWith(TCashMoveKind::TransferPrefix)) return std::nullopt;
    Transfer tr;
    // Accounts come from the signs of the rows. Date, handler and remark come from the row whose
    // amount equals the clicked amount, or the first row when none matches.
    const Row* clicked = &rows.front();
    for (const Row& r : rows) {
        if (r.amount.isNegative())
            tr.fromAccount = r.account;
        else
            tr.toAccount = r.account;
        if (r.amount == clickedAmount) clicked = &r;
    }
    tr.amount = clickedAmount.abs();
    tr.date = clicked->moment.date();
    tr.handler = clicked->handler;
    tr.remark = clicked->remark;
    out.transfer = tr;
    return out;
}

// Only ledger rows with a group number, which only Xj_Yh_jl supplies, can be edited or deleted.
std::optional<Refusal> editRefusal(const QString& group) {
    if (group.isEmpty()) return Refusal{NotEditableText};
    return std::nullopt;
}

// Deletes all rows of the group, both halves of a transfer, and logs the clicked row's account and
// amount. When nothing was deleted it returns false before logging or announcing.
bool remove(TDM& dm, const QString& group, const QString& account, Currency amount) {
    const QSqlDatabase db = dm.db();
    Transaction t(db);
    if (Sql::execCount(db, QStringLiteral("delete from Xj_Yh_jl where T_ID=:v0"), {group}) == 0) return false;
    dm.WriteLog(QStringLiteral("删除出入款:[账户名称%1];[金额%2元]").arg(account, amount.toText()));
    ChangeHub::announce(db, Change::Documents);
    t.commit();
    return true;
}

// Members, in order: PJ_RK's SF negated, PJ_CK's SS, Settlement's S_Money with no date filter,
// Xj_Yh_jl's je as stored, Fy_Sr_jl's zt=0 rows negated and zt=1 rows as stored. A union takes its
// column names from its first member, so Xj_Yh_jl's mc is summed under Settlement.
Statement summaryStatement(const Period::Range& range, const QString& account) {
    const QString no;
    Builder b;
    const QString settlement = QStringLiteral("Settlement");
    const QString bySettlement = QStringLiteral(" group by Settlement");
    b.add(QStringLiteral("select Settlement,-sum(SF) as je from PJ_RK where ") + firstHeader("PJ_RK"),
          QStringLiteral("Date_Time"), range, account, settlement, bySettlement);
    b.add(QStringLiteral("select Settlement,sum(SS) from PJ_CK where ") + firstHeader("PJ_CK"),
          QStringLiteral("Date_Time"), range, account, settlement, bySettlement);
    b.add(QStringLiteral("select Settlement,S_Money from Settlement"), no, range, account, settlement);
    b.add(QStringLiteral("select mc,sum(je) from Xj_Yh_jl"), QStringLiteral("rq"), range, account,
          QStringLiteral("mc"), QStringLiteral(" group by mc"));
    b.add(QStringLiteral("select Settlement,-sum(je) from Fy_Sr_jl where zt=0"), QStringLiteral("rq"), range,
          account, settlement, bySettlement);
    b.add(QStringLiteral("select Settlement,sum(je) from Fy_Sr_jl where zt=1"), QStringLiteral("rq"), range,
          account, settlement, bySettlement);
    // A row without account that moved nothing (a partner's opening balance
    // keeps its settlement empty) is no account.
    return {QStringLiteral("select Settlement,round(sum(je),4) as je from (") + b.s.sql +
                QStringLiteral(") group by Settlement having trim(coalesce(Settlement,''))<>'' or "
                               "round(sum(je),4)<>0"),
            b.s.params};
}

std::vector<AccountTotal> summary(const QSqlDatabase& db, const Period::Range& range,
                                  const QString& account) {
    std::vector<AccountTotal> out;
    QSqlQuery q = Sql::exec(db, summaryStatement(range, account));
    while (Sql::next(q))
        out.push_back({q.value(0).toString(), Currency::fromVariant(q.value(1))});
    return out;
}

// The first member fixes the union's column names. The opening-balance row has no date column, so
// it is listed whatever the range. Only Xj_Yh_jl rows bring a T_ID for editRefusal() and load() to
// work from, and money out is negated as in the summary.
Statement ledgerStatement(const Period::Range& range, const QString& account) {
    const QString settlement = QStringLiteral("Settlement");
    Builder b;
    b.add(QStringLiteral("select Settlement,'' as rq,S_Money as zje,'' as Personnel_Name,'期初建账' as sm,"
                         "'' as bz,'' as T_ID from Settlement"),
          {}, range, account, settlement);
    b.add(QStringLiteral("select mc,rq,je,Personnel_Name,sm,bz,coalesce(T_ID,'') from Xj_Yh_jl"),
          QStringLiteral("rq"), range, account, QStringLiteral("mc"));
    b.add(QStringLiteral(
              "select Settlement,Date_Time,-coalesce(SF,0),Personnel_Name,Sm,bz,'' from PJ_RK where ") +
              firstHeader("PJ_RK"),
          QStringLiteral("Date_Time"), range, account, settlement);
    b.add(QStringLiteral(
              "select Settlement,Date_Time,coalesce(SS,0),Personnel_Name,sm,bz,'' from PJ_CK where ") +
              firstHeader("PJ_CK"),
          QStringLiteral("Date_Time"), range, account, settlement);
    b.add(QStringLiteral("select Settlement,rq,-coalesce(je,0),Personnel_Name,'费用支出',bz,'' from Fy_Sr_jl "
                         "where zt=0"),
          QStringLiteral("rq"), range, account, settlement);
    b.add(QStringLiteral("select Settlement,rq,coalesce(je,0),Personnel_Name,'其它收入',bz,'' from Fy_Sr_jl "
                         "where zt=1"),
          QStringLiteral("rq"), range, account, settlement);
    // Rows without account that move nothing are left out, as in the summary.
    return {QStringLiteral("select * from (") + b.s.sql +
                QStringLiteral(") where trim(coalesce(Settlement,''))<>'' or zje<>0"),
            b.s.params};
}

} // namespace CashBank
