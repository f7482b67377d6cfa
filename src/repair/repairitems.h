#pragma once

#include "currency.h"
#include "listshape.h"
#include "refusal.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <optional>

// The repair items (RepairBasic): the workshop's labour catalogue, and the
// staging of chosen items (T_Table1) before they become labour lines of a
// repair order (T_Table rows with wx_zt 1).
namespace RepairItems {

// objectNames of the item editor's fields that a refusal focuses.
namespace Field {
inline const QString Code = QStringLiteral("Edit1");
inline const QString Name = QStringLiteral("Edit2");
inline const QString Hours = QStringLiteral("Edit3");
inline const QString Expense = QStringLiteral("Edit4");
inline const QString Commission = QStringLiteral("Edit5");
inline const QString Search = QStringLiteral("Edit1");
} // namespace Field

struct RepairItem {
    QString id;          // R_ID 维修代码
    QString name;        // R_Name 维修名称
    int hours = 1;       // Man_Haur 标准工时
    Currency expense;    // R_Expense 每工时收费
    Currency commission; // R_FetchMoney 提成金额
    QString remark;      // R_BZ
};

// "维修总费用：" of the editor: standard hours × charge per hour, in whole cents.
Currency totalCharge(int hours, Currency expense);

// The editor's save: empty code or name, then a code or name already in use
// (compared trimmed) are refused before anything is written; otherwise the
// item is stored with its pinyin initials. Throws DbError on a failed write
// (nothing written).
Check add(const QSqlDatabase& db, const RepairItem& item);

// The picker's item list: every column of RepairBasic whose code, name or
// initials contain the text as typed (empty: every item).
Statement searchStatement(const QString& text);

// "该客户维修记录": the customer's labour lines of posted repair orders,
// newest first: Date_Time, id (the order), P_ID, R_Name, sl, dj, ze,
// Personnel_Name_wx (the mechanic), bz. Read through the movements'
// partner-and-date index. An empty code lists nothing.
Statement customerHistoryStatement(const QString& customerId);

// ---- Staging (T_Table1 under the calling form's key of lines) ----

// The staged lines: Auto_ID, P_ID, R_Name, dj, sl, ze, bz.
Statement stagedStatement(const QString& linesKey);

// The amount a line of `hours` at `charge` per hour comes to, in whole cents
// (Currency::lineAmount). A staged amount, typed or computed, is always cents.
Currency labourAmount(double hours, Currency charge);

// Stages one item with its hours and hourly charge (amount = hours × charge,
// two decimals). Returns the row's Auto_ID. Throws DbError.
qint64 stage(const QSqlDatabase& db, const QString& linesKey, const QString& operatorName,
             const QString& itemId, double hours, Currency charge);
// New hours: the amount follows from the staged hourly charge.
void setStagedHours(const QSqlDatabase& db, qint64 autoId, double hours);
void setStagedAmount(const QSqlDatabase& db, qint64 autoId, Currency amount);
void setStagedRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark);
void removeStaged(const QSqlDatabase& db, qint64 autoId);
int stagedCount(const QSqlDatabase& db, const QString& linesKey);

inline const QString NothingStagedText = QStringLiteral("还没有选择维修项目，请先选择维修项目再保存！");

// "保存": the staged lines of the document become its labour lines (wx_zt 1)
// in one transaction. Refused when nothing is staged; throws DbError when
// the copy fails (the staged rows then stay).
Check saveStaged(const QSqlDatabase& db, const QString& linesKey);

// How the list of items reads them: by code.
ListShape listShape();

} // namespace RepairItems
