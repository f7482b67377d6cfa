#pragma once

#include "currency.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <vector>

// The lines of a document being entered, kept in T_Table until the document
// is posted, saved as a draft or dropped. They belong to one entry form: the
// form's key of lines (TDM::newLinesKey) stands in T_Table.id (and in
// T_Table1.id for what a picker stages for the form), never the document
// number, which two forms (of one operator in two copies of the program) may
// show at once. The number is the posting's; the lines are the form's.
// Every statement selects the lines by that key or by the line's own key
// (Auto_ID).
struct ScratchLine {
    qint64 autoId = 0;
    QString partId;
    QString partName; // PartBasic.P_Name
    double qty = 0.0; // SL
    Currency price;   // DJ
    QString remark;   // bz
    // Price × quantity in whole cents (Currency::lineAmount).
    Currency amount() const { return Currency::lineAmount(price, qty); }
};

namespace ScratchLines {

// A key of lines: "~" + the copy's token + "-" + the form's serial.
QString key(const QString& copyToken, quint64 serial);
// The copy token of a key; empty for an id that is no key (a line kept
// under a document number by an older version of the program).
QString tokenOf(const QString& id);

// The entry grid's lines: Auto_ID, P_ID, P_Name, P_Unit, P_Type,
// P_Specifications, P_Brand, P_Address, P_Import, dj, sl, zje (dj × sl in
// whole cents, as ScratchLine::amount), bz,
// in the order they were added. A line whose part is no longer in PartBasic
// is not shown.
Statement gridStatement(const QString& linesKey);

// Adds a line and returns its Auto_ID. Throws DbError.
qint64 add(const QSqlDatabase& db, const QString& linesKey, const QString& operatorName,
           const QString& partId, double qty, Currency price, const QString& remark = {});

// Line edits by Auto_ID. Throw DbError.
void setPrice(const QSqlDatabase& db, qint64 autoId, Currency price);
void setQuantity(const QSqlDatabase& db, qint64 autoId, double qty);
void setPriceAndQuantity(const QSqlDatabase& db, qint64 autoId, Currency price, double qty);
void setRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark);
void remove(const QSqlDatabase& db, qint64 autoId);

// The lines' amounts (each in whole cents) and quantities added up.
Currency totalAmount(const std::vector<ScratchLine>& lines);
double totalQuantity(const std::vector<ScratchLine>& lines);

// Deletes every line of the key. Throws DbError.
void clear(const QSqlDatabase& db, const QString& linesKey);

// The lines the grid shows, for posting. Throws DbError.
std::vector<ScratchLine> read(const QSqlDatabase& db, const QString& linesKey);

// The login's clean-up: deletes the operator's T_Table and T_Table1 rows
// whose key names a copy of the program that `running` says no longer runs,
// and those kept under no key at all; the lines of the running copies (this
// one and others of the same operator) stay. Returns the rows deleted.
// Throws DbError.
int sweep(const QSqlDatabase& db, const QString& operatorName,
          const std::function<bool(const QString& token)>& running);

} // namespace ScratchLines
