#pragma once

#include "categorytree.h"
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

// Customers (CustomerBasic) and their category tree (Customer_Type): the
// rules of the customer list, the customer editor and the customer picker,
// free of widgets. Every save and deletion runs in one transaction; database
// failures throw DbError, whose message the screens show with the caption
// "保存失败".
namespace Customers {

// One customer as the editor shows and writes it.
struct CustomerRecord {
    QString C_ID;
    QString C_Name;
    QString C_NameShort; // read only: made from the name on saving
    QString C_Linkman;
    QString C_Tel;
    QString C_Address;
    QString C_BZ;
    QString C_Type;           // code of the category node
    QString NoteName;         // read only: the category's name
    QString C_Personnel_Name; // salesman (an employee's name; empty for none)
    // The customer's kind: "维修客户" for a repair customer (the editor's tick
    // "维修客户"), empty for an ordinary one. Repair orders and estimates find
    // only repair customers by search.
    QString C_ZT;
    bool C_Stop = false;
    bool mr = false; // the default customer of new documents
    // Opening balance (positive: the customer owes the shop; negative: paid in
    // advance). Written by an add, and by a modify while not locked.
    Currency Customer_Qcje;
    Currency C_Money; // running balance; read only
    // Kept as they are by a modify (the editor does not show them); an add
    // writes them as given.
    QString C_Birthday;
    QString CarNO;
    // Read only (filled by load): the opening balance can no longer be
    // changed, so the editor disables its box.
    bool openingLocked = false;

    bool isRepairCustomer() const;
    void setRepairCustomer(bool repair);
};

// The customer as the document forms show it beside their header.
struct CustomerInfo {
    QString id; // empty when there is no such customer
    QString name;
    QString linkman;
    QString tel;
    QString address;
    QString remark;   // C_BZ ("备注：" of the details row)
    QString salesman; // C_Personnel_Name ("业务员："); the sales form selects it as handler
    QString plate;    // CarNO
    Currency balance; // C_Money: positive when the customer owes the shop

    // "客户欠款：" for a balance of 0 or more, else "客户预付：".
    QString balanceCaption() const;
    // The balance under that caption: itself, or its negation when prepaid.
    Currency balanceShown() const;
};

// The proposed code of a new customer (numbered independently of the
// suppliers; see Suppliers::nextCode for the form).
QString nextCode(const QSqlDatabase& db);

// The checks made before anything is written, in the editor's order: code,
// name and category each empty after trimming.
std::optional<Refusal> checkFields(const CustomerRecord& customer);

// Adds a customer: the checks above, then in one transaction the code taken
// ("该客户编号已经存在，请重新输入！") and a second default customer
// ("默认客户已经存在，请重新输入！"); then the row with running and opening
// balance both the opening balance, and with a balance other than 0 its
// opening row in PJ_CK ("SK" + moment, kind 3, "期初建账"). Code and name
// are stored trimmed, the short code made from the name.
std::optional<Refusal> add(const QSqlDatabase& db, const CustomerRecord& customer,
                           const QDateTime& moment = QDateTime::currentDateTime());

// Changes the customer with the record's code, in one transaction: the checks
// above, a second default customer refused; the shown fields and C_ZT
// written (birthday and licence plate kept); the opening balance (running
// balance, opening balance and opening row, inserted when missing) only while
// not locked; and when the trimmed name differs from the stored one (letter
// case counts), the name rewritten in the customer's sales-side rows
// (Partners::renameCopies). Suppliers' rows of the same code are never
// touched. Throws DbError also when the customer no longer exists.
std::optional<Refusal> modify(const QSqlDatabase& db, const CustomerRecord& customer,
                              const QDateTime& moment = QDateTime::currentDateTime());

// The customer with this code (trimmed) and its category's name, nullopt
// when there is none: what a picker hands back to its caller. Throws DbError.
std::optional<CustomerRecord> load(const QSqlDatabase& db, const QString& code);

// The default customer (mr set), nullopt when none is. Throws DbError.
std::optional<CustomerRecord> defaultCustomer(const QSqlDatabase& db);

// The names the query screens offer in their customer box, in stored order:
// every enabled customer's, or every repair customer's (enabled or not).
// Throws DbError.
enum class NameChoice { Enabled, Repair };
QStringList names(const QSqlDatabase& db, NameChoice choice);

// Why the customer cannot be deleted ("该客户已经有往来账务，不能删除！"),
// nullopt when it can: any stock movement under its code (of either side),
// or any sales-side document, receipt, estimate, draft or reversed copy of
// it. Its opening-balance row does not count. Of a repeated code only the
// first record is refused so (Partners::deleteRefusal). `row` is the
// record's rowid (the list's RowKey). Throws DbError.
std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, qint64 row);

// Deletes the customer and its opening-balance row in one transaction, after
// the check above (made again inside the transaction); the opening row stays
// with another record of its code (Partners::remove). A row that no longer
// holds the record as the list read it (every stored field of the list)
// deletes nothing. Throws DbError.
std::optional<Refusal> remove(const QSqlDatabase& db, const SameCode::Chosen& chosen);

// The question the list asks before deleting (caption "系统提示", default No).
inline const QString DeleteQuestion = QStringLiteral("是否要删除该客户信息吗?");

// The columns of the list and picker statements, in order (NoteName is the
// category's name).
const QStringList& listColumns();

// The customer list, search: customers with a code whose code, name, short
// code or telephone is like %text% (blanks list all), with their category
// when it exists; disabled ones only when showDisabled. Not ordered.
// How the list reads them: by code.
ListShape listShape();
Statement listStatement(const QString& text, bool showDisabled);
// The customer list, a category chosen: the customers of the node and its
// descendants; every customer for the top node "00000001".
Statement listClassStatement(const CategoryNode& node, bool showDisabled);

// The customer picker, search: enabled customers whose category exists and
// whose code, name, short code, licence plate (stored, or of one of the
// customer's cars) or telephone is like %text% (the text as typed; blanks
// list all); in repair mode only repair customers. Column CarNO shows the
// plates of the customer's cars.
Statement pickerStatement(const QString& text, bool repairMode);
// The customer picker, a category chosen: enabled customers of the node and
// its descendants (every enabled customer with an existing category for the
// top node), whatever the mode.
Statement pickerClassStatement(const CategoryNode& node);

// Why a category node may not be deleted, in the order the list checks after
// asking "是否要删除该类型?" (caption "系统提示", default No): a node with
// children, the top node, a category customers use directly. The caption
// differs between them, so it comes with the text.
struct CategoryRefusal {
    QString caption;
    QString text;
};
std::optional<CategoryRefusal> categoryDeleteRefusal(const QSqlDatabase& db, const CategoryNode& node);
// Deletes the node's row after the check above, in one transaction. Throws
// DbError.
std::optional<CategoryRefusal> removeCategory(const QSqlDatabase& db, const CategoryNode& node);

} // namespace Customers
