#pragma once

#include "currency.h"
#include "moneyitems.h"
#include "period.h"
#include "refusal.h"
#include "rightstable.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QTime>
#include <optional>

class TDM;

// Expense and other-income records (Fy_Sr_jl): one amount booked under an
// item, on a day, by a handler, through a cash or bank account. The two
// kinds share everything but their texts and rights.
namespace MoneyRecords {

using Kind = MoneyItems::Kind;

// The texts that tell the two kinds apart.
struct KindTexts {
    QString listCaption;  // "费用支出" / "其它收入"
    QString listForm;     // objectName of the list form
    QString addCaption;   // "添加支出费用" / "添加其它收入"
    QString addGroup;     // "支出费用" / "其它收入"
    QString addForm;      // objectName of the entry dialog (SysSetup.ini section)
    QString editCaption;  // "修改费用支出" / "修改其它收入": caption and log row
    QString itemTitle;    // "费用名称" / "收入名称"
    QString amountTitle;  // "付款金额" / "收款金额"
    QString accountTitle; // "付款方式" / "收款方式"
    QString addAction;    // "添加支出" / "添加收入"
    QString editAction;   // "修改支出" / "修改收入"
    QString deleteAction; // "删除支出" / "删除收入"
    QString summaryPage;  // "费用汇总" / "收入汇总"
    QString detailPage;   // "费用明细" / "收入明细"
    QString summaryTitle; // print title of the summary
    QString detailTitle;  // print title of the detail
    QString deleteQuestion;
    QString itemSetup; // hint of the item button: "费用设置" / "收入设置"
};
const KindTexts& texts(Kind kind);

// U_Money positions: editing 5 / 7, deleting 6 / 8.
RightId editRight(Kind kind);
RightId deleteRight(Kind kind);

// objectNames of the entry dialog's controls that a refusal focuses.
namespace Field {
inline const QString Item = QStringLiteral("AdvComboBox1");
inline const QString Handler = QStringLiteral("AdvComboBox2");
inline const QString Account = QStringLiteral("AdvComboBox3");
inline const QString Amount = QStringLiteral("AdvEdit1");
} // namespace Field

struct MoneyRecord {
    qint64 id = 0;   // 0: a new record
    QString item;    // mc
    Currency amount; // je: stored in whole cents
    QDate date;      // the day of rq
    QString handler; // Personnel_Name
    QString account; // Settlement
    QString remark;  // bz
};

// The entry dialog's checks in its order: item, handler, account (the texts
// only have to be non-empty).
std::optional<Refusal> check(Kind kind, const MoneyRecord& record);

// Saves the record after the checks: rq is its date and `now`. A new record
// is inserted with the kind and the operator (his name as on file now); an
// edited one keeps both and writes the log row ("修改费用支出" / "修改其它收入")
// in the same transaction. The item, handler and account must be on file as
// written when it writes (OnFile): else nothing is written and the refusal
// names the one gone. Returns the refusal, else nullopt; record.id holds the
// row's id. Throws DbError (also when an edited record is gone).
std::optional<Refusal> save(TDM& dm, Kind kind, MoneyRecord& record, const QTime& now = QTime::currentTime());

// Deletes record `id` of the kind with its log row ("删除费用支出:[费用名称…];
// [付款金额…元]"), in one transaction. False when it was already gone.
bool remove(TDM& dm, Kind kind, qint64 id);

// The record, nullopt when there is none (a date that cannot be read stays
// invalid). Throws DbError.
std::optional<MoneyRecord> load(const QSqlDatabase& db, qint64 id);

// The two lists over the kind's records of the range, limited to one item
// when `item` is not empty: per item mc and zje (sum of je), and every
// record (id, mc, rq, je, Personnel_Name, Settlement, bz) newest first.
Statement summaryStatement(Kind kind, const Period::Range& range, const QString& item);
Statement detailStatement(Kind kind, const Period::Range& range, const QString& item);

} // namespace MoneyRecords
