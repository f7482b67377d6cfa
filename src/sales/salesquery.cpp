/*
 * Defines the sales query's single set of movement kinds, built on the first call and kept for the
 * program's life, and exposes its kind choices and list shape to the form.
 */
#include "salesquery.h"
#include "samecode.h"

namespace SalesQuery {

const MovementKinds& kinds() {
    // The function-local static is built once, so each call returns the same object. That keeps
    // the reference from docKindChoices valid.
    static const MovementKinds kinds = MovementStatements::withKinds({
        .kindChoices = {QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")},
        .classQuantity = QStringLiteral("xssl"),
        .classAmount = QStringLiteral("xsje"),
        .partner = PartnerLedger::Side::Customer,
        // Only customers whose type has a row; the name is the customer's own.
        .headerJoins = QStringLiteral("join CustomerBasic cb on cb.C_ID=h.C_id and ") +
                       SameCode::firstCustomer(QStringLiteral("cb")) +
                       QStringLiteral(" join Customer_Type ct on ct.Child_Num=cb.C_Type"),
        .partnerFilter = QStringLiteral("cb.C_Name"),
        .partnerType = QStringLiteral("ct.NoteName as NoteName"),
        .summaryQuantity = QStringLiteral("xssl"),
        .summaryAmount = QStringLiteral("xsje"),
        .movementQuantity = QStringLiteral("Sl"),
        .profit = true,
    });
    return kinds;
}

const QStringList& docKindChoices() {
    return kinds().kindChoices;
}

// Returns the same shape as the sales ranking and the reports.
ListShape summaryShape() {
    return ListShape::summaryList();
}

} // namespace SalesQuery
