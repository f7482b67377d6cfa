#pragma once

#include "currency.h"
#include "period.h"
#include "refusal.h"
#include "rightstable.h"
#include "statement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

class TDM;

// The cash and bank accounts (the settlement methods) and their movements of
// their own (Xj_Yh_jl): deposits and withdrawals, one row under a "CR" group
// number, and transfers, two rows under one "ZZ" group number. The summary
// and the ledger of an account gather every table that moves money.
namespace CashBank {

enum class MoveKind { Deposit, Withdrawal, Transfer };

// U_Money positions: 9 editing, 10 deleting a movement.
RightId editRight();
RightId deleteRight();

// objectNames of the dialogs' controls that a refusal focuses.
namespace Field {
inline const QString Account = QStringLiteral("AdvComboBox1"); // deposit/withdrawal; transfer: paying
inline const QString Handler = QStringLiteral("AdvComboBox2");
inline const QString ToAccount = QStringLiteral("AdvComboBox3"); // transfer: receiving
inline const QString Amount = QStringLiteral("AdvEdit1");
} // namespace Field

inline const QString NotEditableText = QStringLiteral("只能修改出款、入款、转账的记录，其它记录不能修改！");
inline const QString DeleteQuestion = QStringLiteral("是否要删除该出入款记录?");

// A deposit or withdrawal as its dialog holds it.
struct Movement {
    MoveKind kind = MoveKind::Deposit; // Deposit or Withdrawal
    QString account;
    Currency amount;  // without sign: the kind gives it; stored in whole cents
    QDateTime moment; // rq
    QString handler;
    QString remark;
};

// A transfer as its dialog holds it.
struct Transfer {
    QString fromAccount;
    QString toAccount;
    Currency amount; // without sign; stored in whole cents
    QDate date;      // the day of rq; the time is that of saving
    QString handler;
    QString remark;
};

// The dialogs' checks in their order; an amount of 0 or less is refused.
std::optional<Refusal> check(const Movement& m);
std::optional<Refusal> check(const Transfer& t);

// Saves a deposit or withdrawal after the checks, in one transaction: a new
// one (group empty) as one row under a fresh "CR" group number with the
// operator's name as on file now, an edited one by updating the row of its
// group (its number and operator stay). The account and handler must be on
// file as written when it writes (OnFile): else nothing is written and the
// refusal names the one gone. `group` receives the group number. Throws
// DbError (also when the edited group is gone).
std::optional<Refusal> save(TDM& dm, const Movement& m, QString& group,
                            const QDateTime& now = QDateTime::currentDateTime());

// Saves a transfer after the checks, in one transaction: the rows of the
// edited group (when `group` is not empty) deleted, then two rows under a
// fresh "ZZ" group number, which `group` receives; the accounts and the
// handler on file as for a movement.
std::optional<Refusal> save(TDM& dm, const Transfer& t, QString& group,
                            const QDateTime& now = QDateTime::currentDateTime());

// A ledger row's movement for its dialog, read from the group: a "CR" group
// as a Movement, a "ZZ" group as a Transfer whose amount is the clicked
// row's (`clickedAmount`) without sign. nullopt when the group is not one of
// these or is gone.
struct Loaded {
    std::optional<Movement> movement;
    std::optional<Transfer> transfer;
};
std::optional<Loaded> load(const QSqlDatabase& db, const QString& group, Currency clickedAmount);

// Refusal for editing or deleting a ledger row without group number.
std::optional<Refusal> editRefusal(const QString& group);

// Deletes every row of the group with the log row "删除出入款:[账户名称" +
// account + "];[金额" + amount + "元]" of the clicked row, in one
// transaction. False when the group was gone.
bool remove(TDM& dm, const QString& group, const QString& account, Currency amount);

// An account's figure of the summary.
struct AccountTotal {
    QString account;
    Currency amount;
};
// The summary: per account (every distinct stored name; an empty one only
// when money moved under it) the opening balance plus the money moved in the
// range; one account only when `account` is not empty. Columns Settlement, je.
Statement summaryStatement(const Period::Range& range, const QString& account);
std::vector<AccountTotal> summary(const QSqlDatabase& db, const Period::Range& range, const QString& account);
// The ledger: Settlement, rq, zje, Personnel_Name, sm, bz, T_ID; a row
// without account and amount (a partner's opening balance) is left out.
Statement ledgerStatement(const Period::Range& range, const QString& account);

} // namespace CashBank
