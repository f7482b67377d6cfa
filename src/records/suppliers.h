#pragma once

#include "currency.h"
#include "listshape.h"
#include "refusal.h"
#include "samecode.h"
#include "statement.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// Suppliers (ProvideBasic): the rules of the supplier list, the supplier
// editor and the supplier picker, free of widgets. Every save and deletion
// runs in one transaction; database failures throw DbError, whose message the
// screens show with the caption "保存失败".
namespace Suppliers {

// One supplier as the editor shows and writes it.
struct SupplierRecord {
    QString Provide_id;
    QString Provide_Name;
    QString Provide_NameShort; // read only: made from the name on saving
    QString Provide_Linkman;
    QString Provide_Tel;
    QString Provide_Address;
    QString Provide_BZ;
    bool Provide_Stop = false;
    bool mr = false; // the default supplier of new documents
    // Opening balance (positive: the shop owes the supplier; negative: paid in
    // advance). Written by an add, and by a modify while not locked.
    Currency Provide_Qcje;
    Currency Provide_Money; // running balance; read only
    // Read only (filled by load): the opening balance can no longer be
    // changed, so the editor disables its box.
    bool openingLocked = false;
};

// The proposed code of a new supplier ("00001", "00008" after "00007"; codes
// not starting with a digit count as 0); empty when the codes cannot be read.
QString nextCode(const QSqlDatabase& db);

// The checks made before anything is written, in the editor's order: code
// empty after trimming, then name empty after trimming.
std::optional<Refusal> checkFields(const SupplierRecord& supplier);

// Adds a supplier: the checks above, then in one transaction the code taken
// ("该供货商编号已经存在，请重新输入！") and a second default supplier
// ("默认供货商已经存在，请重新输入！"); then the row with running and
// opening balance both the opening balance, and with a balance other than 0
// its opening row in PJ_RK ("FK" + moment, kind 3, "期初建账"). Code and
// name are stored trimmed, the short code made from the name.
std::optional<Refusal> add(const QSqlDatabase& db, const SupplierRecord& supplier,
                           const QDateTime& moment = QDateTime::currentDateTime());

// Changes the supplier with the record's code, in one transaction: the checks
// above, a second default supplier refused, the shown fields written; the
// opening balance (running balance, opening balance and opening row, which is
// inserted when missing) only while not locked; and when the trimmed name
// differs from the stored one (letter case counts), the name rewritten in the
// supplier's purchase-side rows (Partners::renameCopies). Customers' rows of
// the same code are never touched. Throws DbError also when the supplier no
// longer exists.
std::optional<Refusal> modify(const QSqlDatabase& db, const SupplierRecord& supplier,
                              const QDateTime& moment = QDateTime::currentDateTime());

// The supplier with this code (trimmed), nullopt when there is none: what a
// picker hands back to its caller. Throws DbError.
std::optional<SupplierRecord> load(const QSqlDatabase& db, const QString& code);

// The default supplier (mr set), nullopt when none is. Throws DbError.
std::optional<SupplierRecord> defaultSupplier(const QSqlDatabase& db);

// Why the supplier cannot be deleted ("该供货商已经有往来账务，不能删除！"),
// nullopt when it can: any stock movement under its code (of either side),
// or any purchase-side document, payment, draft or reversed copy of it. Its
// opening-balance row does not count. Of a repeated code only the first
// record is refused so (Partners::deleteRefusal). `row` is the record's
// rowid (the list's RowKey). Throws DbError.
std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, qint64 row);

// Deletes the supplier and its opening-balance row in one transaction, after
// the check above (made again inside the transaction); the opening row stays
// with another record of its code (Partners::remove). A row that no longer
// holds the record as the list read it (every stored field of the list)
// deletes nothing. Throws DbError.
std::optional<Refusal> remove(const QSqlDatabase& db, const SameCode::Chosen& chosen);

// The question the list asks before deleting (caption "系统提示", default No).
inline const QString DeleteQuestion = QStringLiteral("是否要删除该供货商信息吗?");

// The columns of the list and picker statements, in order.
const QStringList& listColumns();

// The supplier list: suppliers with a code, whose code, name, short code or
// telephone is like %text% (the text trimmed; blanks list all), disabled ones
// only when showDisabled. Not ordered.
// How the list reads them: by code.
ListShape listShape();
Statement listStatement(const QString& text, bool showDisabled);

// The supplier picker: enabled suppliers whose code, name, short code or
// telephone is like %text% (the text as typed; blanks list all). Not ordered.
Statement pickerStatement(const QString& text);

} // namespace Suppliers
