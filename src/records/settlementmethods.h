#pragma once

#include "currency.h"
#include "listshape.h"
#include "refusal.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Settlement methods (Settlement): the ways documents are paid, which are
// also the cash and bank accounts. The rules of the settlement-method list and
// its add dialog, free of widgets. Every save and deletion runs in one
// transaction; database failures throw DbError, whose message the screens show
// with the caption "保存失败".
namespace SettlementMethods {

struct SettlementRecord {
    QString Settlement; // the name, which is the key
    Currency S_Money;   // the account's opening balance, stored in whole cents
};

// True when a stock movement names the method: its opening balance cannot
// be changed. Throws DbError.
bool inUse(const QSqlDatabase& db, const QString& name);

// Adds a method in one transaction: the name empty after trimming
// ("付款方式不能为空！"), a method of that name already there
// ("该付款方式已经存在，请重新输入！"), then the row with the trimmed name.
std::optional<Refusal> add(const QSqlDatabase& db, const SettlementRecord& method);

// Changes the method stored as `oldName` in one transaction: the same checks
// (another method of the new name); the opening balance only while the method
// is not in use; and when the trimmed name differs from oldName (letter case
// counts), the name rewritten in every copy (OnFile::columnNames), the account
// name of the cash and bank movements included, matched exactly. Throws
// DbError also when no method is stored as oldName.
std::optional<Refusal> modify(const QSqlDatabase& db, const QString& oldName, const SettlementRecord& method);

// Why the method cannot be deleted ("该付款方式已经在使用，不能删除！"): a
// stored row names it (OnFile::copies: documents, receipts and payments,
// expense and income records, cash and bank movements). Throws DbError.
std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, const QString& name);
// Deletes the method after the check above, in one transaction. Throws
// DbError.
std::optional<Refusal> remove(const QSqlDatabase& db, const QString& name);

// The question the list asks before deleting (caption "系统提示", default No).
inline const QString DeleteQuestion = QStringLiteral("是否要删除该付款方式吗?");

// The method stored under this name, nullopt when there is none. Throws DbError.
std::optional<SettlementRecord> load(const QSqlDatabase& db, const QString& name);
// Every method's name in the table's order: the documents' settlement boxes.
// Throws DbError.
QStringList names(const QSqlDatabase& db);

// The columns of the list statement, in order.
const QStringList& listColumns();
// Every method, in the table's order.
Statement listStatement();
// How the list reads its rows: by the method's name.
ListShape listShape();

} // namespace SettlementMethods
