#include "purchasequery.h"

namespace PurchaseQuery {

const MovementKinds& kinds() {
    static const MovementKinds kinds = MovementStatements::withKinds({
        .kindChoices = {QStringLiteral("所有单据"), QStringLiteral("进货单据"), QStringLiteral("退货单据")},
        .classQuantity = QStringLiteral("jhsl"),
        .classAmount = QStringLiteral("jhje"),
        .partner = PartnerLedger::Side::Supplier,
        .partnerFilter = QStringLiteral("h.Provide_Name"),
        .summaryQuantity = QStringLiteral("rksl"),
        .summaryAmount = QStringLiteral("zje"),
        .movementQuantity = QStringLiteral("sl"),
    });
    return kinds;
}

const QStringList& docKindChoices() {
    return kinds().kindChoices;
}

ListShape summaryShape() {
    return ListShape::summaryList();
}

} // namespace PurchaseQuery
