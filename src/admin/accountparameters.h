#pragma once

#include "currency.h"

#include <QSqlDatabase>
#include <QString>

class TDM;
struct OperatorContext;

// The business parameters of an account set: its one-row table Sys_Setup,
// copied into the operator context, where the postings and the part editor
// read them.
namespace AccountParameters {

struct Values {
    Currency purchasePriceGap;       // PurchasePrice_TS: 0 = no purchase-price warning
    bool minPriceWarn = false;       // P_MinimumPrice_TS
    bool allowNegativeStock = false; // Fkc
    bool stockShortWarn = false;     // CK_TS
    bool autoPartId = false;         // SPid

    bool operator==(const Values&) const = default;
};

// The Sys_Setup row (no row: 0 and false everywhere). A set not yet
// upgraded has no SPid column: false. Throws DbError.
Values read(const QSqlDatabase& db);

// Copies the values into the context (AutoPartID: 5 when on, 0 when off).
void apply(OperatorContext& ctx, const Values& values);

// The parameters dialog's save: in one transaction the Sys_Setup row gets
// the values, with CarID cleared (the row is inserted when the set has
// none); after the commit the context takes them, so every later posting
// uses them. Throws DbError (rolled back, context unchanged).
void save(TDM& dm, const Values& values);

// The first values of a new set, written by the wizard into its copy of the
// template: the plate text and the values but SPid, which keeps the
// template's. Inserts the row when the copy has none. Throws DbError.
void writeFirst(const QSqlDatabase& db, const QString& plate, const Values& values);

} // namespace AccountParameters
