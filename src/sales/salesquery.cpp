#include "salesquery.h"

#include "codes.h"

namespace SalesQuery {

namespace {

QueryFrame::LineFilter bar(const Filters& f) {
    return f.lineFilter(f.customer);
}

} // namespace

const MovementKinds& kinds() {
    static const MovementKinds kinds{
        .kindChoices = {QStringLiteral("所有单据"), QStringLiteral("销售单据"), QStringLiteral("退货单据")},
        .firstHeader = sdkSale,
        .secondHeader = sdkSaleReturn,
        .firstLine = smkSale,
        .secondLine = smkSaleReturn,
        .firstDocument = StoredDocument::XS,
        .secondDocument = StoredDocument::XSTH,
        .classQuantity = QStringLiteral("xssl"),
        .classAmount = QStringLiteral("xsje"),
        .partner = PartnerLedger::Side::Customer,
        // Only customers whose type has a row; the name is the customer's own.
        .headerJoins = QStringLiteral("join CustomerBasic cb on cb.C_ID=h.C_id "
                                      "join Customer_Type ct on ct.Child_Num=cb.C_Type"),
        .partnerFilter = QStringLiteral("cb.C_Name"),
        .partnerType = QStringLiteral("ct.NoteName as NoteName"),
        .summaryQuantity = QStringLiteral("xssl"),
        .summaryAmount = QStringLiteral("xsje"),
        .movementQuantity = QStringLiteral("Sl"),
        .profit = true,
    };
    return kinds;
}

const QStringList& docKindChoices() {
    return kinds().kindChoices;
}

Statement documents(const Filters& f) {
    return MovementStatements::documents(kinds(), bar(f));
}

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

} // namespace SalesQuery
