#pragma once

#include "currency.h"
#include "statement.h"

#include <QSqlDatabase>
#include <QString>
#include <vector>

// The lines of a document being entered, kept in T_Table under the number
// shown on the entry form until the document is posted, saved as a draft or
// dropped. Every statement selects the lines by document number or by the
// line's own key (Auto_ID).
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

// The entry grid's lines: Auto_ID, P_ID, P_Name, P_Unit, P_Type,
// P_Specifications, P_Brand, P_Address, P_Import, dj, sl, zje (dj × sl in
// whole cents, as ScratchLine::amount), bz,
// in the order they were added. A line whose part is no longer in PartBasic
// is not shown.
Statement gridStatement(const QString& docNo);

// Adds a line and returns its Auto_ID. Throws DbError.
qint64 add(const QSqlDatabase& db, const QString& docNo, const QString& operatorName, const QString& partId,
           double qty, Currency price, const QString& remark = {});

// Line edits by Auto_ID. Throw DbError.
void setPrice(const QSqlDatabase& db, qint64 autoId, Currency price);
void setQuantity(const QSqlDatabase& db, qint64 autoId, double qty);
void setPriceAndQuantity(const QSqlDatabase& db, qint64 autoId, Currency price, double qty);
void setRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark);
void remove(const QSqlDatabase& db, qint64 autoId);

// Moves every line of `from` to the number `to` (a date change renumbers the
// document). Throws DbError; the lines then stay under `from`.
void renumber(const QSqlDatabase& db, const QString& from, const QString& to);

// Deletes every line of the document. Throws DbError.
void clear(const QSqlDatabase& db, const QString& docNo);

// The lines the grid shows, for posting. Throws DbError.
std::vector<ScratchLine> read(const QSqlDatabase& db, const QString& docNo);

} // namespace ScratchLines
