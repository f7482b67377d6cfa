#pragma once

#include "currency.h"
#include "partnerledger.h"
#include "refusal.h"
#include "samecode.h"
#include "statement.h"

#include <QDateTime>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <optional>
#include <utility>

// The rules suppliers (ProvideBasic) and customers (CustomerBasic) share:
// codes, the default partner, the opening balance booked as an opening row
// among the partner's documents (PJ_RK for suppliers, PJ_CK for customers),
// deletion and the rewriting of the partner's name in its own side's rows.
//
// Supplier and customer codes are numbered independently, so one code often
// names a supplier and a customer; rows that hold either kind of partner are
// always chosen together with their side's movement kinds or number prefixes.
namespace Partners {

using Side = PartnerLedger::Side;

// The proposed code of a new partner of this side (see MasterRecords::nextCode).
QString nextCode(const QSqlDatabase& db, Side side);

// True when a partner of this side has the code (trimmed, compared as the
// database compares text).
bool codeExists(const QSqlDatabase& db, Side side, const QString& code);

// True when a partner of this side other than `exceptCode` carries the
// default flag (mr). An empty exceptCode counts every partner.
bool otherDefault(const QSqlDatabase& db, Side side, const QString& exceptCode = {});

// The code of the default partner of this side, nullopt when there is none.
std::optional<QString> defaultCode(const QSqlDatabase& db, Side side);

// True when the partner's opening balance may no longer be changed: its
// running balance has moved away from the opening balance, or the opening is
// not held by one opening row untouched by allocations (an opening row a
// receipt or payment has been allocated to would otherwise be overwritten,
// and the balance would no longer equal the documents' open amounts). A
// partner that does not exist counts as locked. Throws DbError.
bool openingBalanceLocked(const QSqlDatabase& db, Side side, const QString& code);

// The opening row of the partner, nullopt when there is none: the first of
// its opening rows (PartnerLedger::openingRows).
using OpeningRow = PartnerLedger::OpeningRow;
std::optional<OpeningRow> openingRow(const QSqlDatabase& db, Side side, const QString& code);

// Number of rows that refer to the partner beyond its opening row: documents,
// money movements, drafts, estimates and reversed copies of its side, and
// every stock movement under its code (of either side, as the code alone is
// counted there). A partner with any cannot be deleted. Throws DbError.
int references(const QSqlDatabase& db, Side side, const QString& code);

// Rewrites the partner's name in every row of its own side that copies it,
// chosen by the partner's code: for suppliers the reversed purchases and
// purchase returns, their reversed lines, GhsFk, PJ_RK, the purchase and
// purchase-return movements and drafts; for customers the reversed sales,
// sales returns and repair orders, their reversed lines, KhFk, PJ_CK,
// Quotations, the sale, sales-return and repair movements and drafts. The
// caller runs it inside its transaction. Throws DbError.
void renameCopies(const QSqlDatabase& db, Side side, const QString& code, const QString& newName);
// The columns renameCopies rewrites, as "table.column", in its order.
QStringList renamedColumns(Side side);

// ---- The editor's saves and the list's deletion ----

// What a side refuses with, in its own words.
struct Texts {
    QString exists;       // add: the code is taken (on the code's field)
    QString defaultTaken; // a second default partner (on "mr")
    QString missing;      // modify: the partner no longer exists (thrown as DbError)
    QString inUse;        // delete: something refers to the partner
    QString codeLabel;    // the code's caption, naming a repeated code a delete refuses
};

// A partner's record as the editor gives it and a save writes it. The fields
// both sides have go to the side's columns: code and name stored trimmed, the
// short code made from the name, the opening balance in whole cents. A side's
// own fields come as its columns (constants of the side, never input) with
// their values.
struct Saved {
    using Columns = QList<std::pair<QString, QVariant>>;
    QString code;
    QString name;
    QString linkman;
    QString tel;
    QString address;
    QString remark;
    bool stopped = false;
    Currency opening;
    bool isDefault = false;
    Columns own;      // written by every save
    Columns ownAdded; // written by an add, kept by a modify
    // The employee the record names (a customer's salesman; empty: none),
    // who must be on file as written (OnFile) when the save writes, and the
    // control that chose him.
    QString employee;
    QString employeeField;
};

// Adds a partner in one transaction: the code taken and a second default
// refused; then its row is written, running and opening balance become the
// opening balance, and a balance other than 0 books its opening row at
// `moment`.
std::optional<Refusal> add(const QSqlDatabase& db, Side side, const Saved& partner, const Texts& texts,
                           const QDateTime& moment);

// Changes the partner with the code in one transaction: a second default
// refused; its row written (but the code and `ownAdded`); the opening balance
// (running balance, opening balance and opening row) only while not locked;
// and when the name differs from the stored one (letter case counts), the
// name rewritten in the side's rows (renameCopies), and the boxes that chose
// the old name following it unless another partner of the side still bears
// that name. Throws DbError, also when the partner no longer exists.
std::optional<Refusal> modify(const QSqlDatabase& db, Side side, const Saved& partner, const Texts& texts,
                              const QDateTime& moment);

// Why the partner of the list's row `row` (its rowid, RowKey) cannot be
// deleted, nullopt when it can: texts.inUse when something refers to it; as
// the first record of a repeated code (samecode.h) that its opening rows, or
// a customer's cars or last prices, name, the repeated code, since they
// cannot be told apart from the other record's. Another record of a repeated
// code owns none of the code's rows. Throws DbError.
std::optional<Refusal> deleteRefusal(const QSqlDatabase& db, Side side, qint64 row, const Texts& texts);

// Deletes the chosen partner alone, and its opening rows unless another
// record has its code, after the check above, made again inside the
// transaction. A row that no longer holds the partner chosen (its code, its
// name and each of `fields` as the list read them) deletes nothing
// (SameCode::changedText()). Throws DbError.
std::optional<Refusal> remove(const QSqlDatabase& db, Side side, const SameCode::Chosen& chosen,
                              const Texts& texts, const QStringList& fields);

} // namespace Partners
