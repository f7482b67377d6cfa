#pragma once

#include "currency.h"

#include <QSqlDatabase>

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

} // namespace AccountParameters
