/*
 * Supplies the purchase query's statements by handing one fixed table of purchase and
 * purchase-return kinds, together with the filter bar reduced to a line filter on the supplier
 * name, to the shared MovementStatements builders. kinds() builds its table once and returns the
 * same object on every call, so every view reads the same header and line kinds, class columns and
 * partner side.
 */
#include "purchasequery.h"

#include "codes.h"

namespace PurchaseQuery {

namespace {

// Reduces the bar the same way as Filters' conversion operator, passing the exact supplier name to
// lineFilter.
QueryFrame::LineFilter bar(const Filters& f) {
    return f.lineFilter(f.supplier);
}

} // namespace

const MovementKinds& kinds() {
    // A function-local static: it is built on the first call and the returned reference stays
    // valid afterwards; kindChoices is in DocKind's order All, Purchase, Return.
    static const MovementKinds kinds{
        .kindChoices = {QStringLiteral("所有单据"), QStringLiteral("进货单据"), QStringLiteral("退货单据")},
        .firstHeader = pdkPurchase,
        .secondHeader = pdkPurchaseReturn,
        .firstLine = smkPurchase,
        .secondLine = smkPurchaseReturn,
        .firstDocument = StoredDocument::RK,
        .secondDocument = StoredDocument::TH,
        .classQuantity = QStringLiteral("jhsl"),
        .classAmount = QStringLiteral("jhje"),
        .partner = PartnerLedger::Side::Supplier,
        .partnerFilter = QStringLiteral("h.Provide_Name"),
        .summaryQuantity = QStringLiteral("rksl"),
        .summaryAmount = QStringLiteral("zje"),
        .movementQuantity = QStringLiteral("sl"),
    };
    return kinds;
}

const QStringList& docKindChoices() {
    return kinds().kindChoices;
}

Statement documents(const Filters& f) {
    return MovementStatements::documents(kinds(), bar(f));
}

// Takes only a document number, so no part of the filter bar applies to one document's lines.
Statement documentLines(const QString& id) {
    return MovementStatements::lines(MovementStatements::documentLines(kinds(), id));
}

Statement summary(const Filters& f) {
    return MovementStatements::summary(kinds(), bar(f));
}

Statement movements(const Filters& f) {
    return MovementStatements::movements(kinds(), bar(f));
}

Statement movementTotals(const Filters& f) {
    return MovementStatements::movementTotals(kinds(), bar(f));
}

ListShape movementsShape() {
    return MovementStatements::movementsShape();
}

Statement classes(const Filters& f) {
    return MovementStatements::classes(kinds(), bar(f));
}

std::optional<QueryFrame::DocumentRef> headerDocument(int djZt, const QString& id) {
    return MovementStatements::headerDocument(kinds(), djZt, id);
}

std::optional<QueryFrame::DocumentRef> lineDocument(int zt, const QString& id) {
    return MovementStatements::lineDocument(kinds(), zt, id);
}

ListShape summaryShape() {
    return ListShape::summaryList();
}

} // namespace PurchaseQuery
