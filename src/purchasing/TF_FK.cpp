/*
 * Builds the supplier-side description that the shared partner-accounts form runs on, and the
 * TF_FK form over it. side() fills one PartnerAccountsSide on its first call: captions, the
 * supplier table's id and name fields, the due and paid fields, the document kind numbers and the
 * statement functions. Each statement is a Payables query whose filters are translated from the
 * form's PartnerAccountsFilters by payables(). The constructor hands that description to
 * TF_PartnerAccounts and then keeps the base's PartnerTotals and PartnerDocs lists under the
 * supplier-side names.
 */
#include "TF_FK.h"

#include "purchasequery.h"

namespace {
// Copies the form's filters into Payables::Filters field by field, with the generic partner
// becoming the supplier. Every statement built in side() goes through this copy, so a filter field
// not copied here never reaches the queries.
Payables::Filters payables(const PartnerAccountsFilters& f) {
    return {.first = f.first,
            .last = f.last,
            .employee = f.employee,
            .supplier = f.partner,
            .allAccounts = f.allAccounts};
}
} // namespace

const PartnerAccountsSide& TF_FK::side() {
    // A function-local static: it is built on the first call and then shared by every TF_FK and
    // every later call. C++11 and later make that first initialisation thread-safe.
    static const PartnerAccountsSide side{
        .side = PartnerSettlement::Side::Supplier,
        .formName = QStringLiteral("F_FK"),
        .caption = QStringLiteral("付款账务"),
        .startRight = prAddPayment,
        .startCaption = QStringLiteral("付款"),
        .partnerBox =
            [](TF_QueryFrame& form) {
                // The box is added to the query frame the form passes in, under the object name
                // "AdvEditBtn2".
                return form.addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
            },
        .allAccountsNote = QStringLiteral("显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，"
                                          "与查询条件中的日期、经办人无关。"),
        .partner = QStringLiteral("供货商"),
        .idField = QStringLiteral("Provide_id"),
        .nameField = QStringLiteral("Provide_Name"),
        .dueField = QStringLiteral("YF"),
        .paidField = QStringLiteral("SF"),
        .linePrice = QStringLiteral("进价"),
        .reconcilePrice = QStringLiteral("进价"),
        .quantity = QStringLiteral("进货数量"),
        .totalsTitle = QStringLiteral("应付款统计"),
        .ledgerTitle = QStringLiteral("应付实付款明细账"),
        .ledgerPrintTitle = QStringLiteral("应付款明细"),
        .moneyTitle = QStringLiteral("付款单明细"),
        .reconcileTitle = QStringLiteral("应付款对账"),
        .reconcilePrintTitle = QStringLiteral("应付款对账表"),
        .ledgerAction = QStringLiteral("查看应收账明细"),
        .kinds = {{QStringLiteral("进货单"), 1},
                  {QStringLiteral("退货单"), 2},
                  {QStringLiteral("付款单"), 3}},
        .paymentKind = 3,
        .totals = partnerStatement(&payables, &Payables::supplierTotals),
        .partnerDocuments = partnerStatement(&payables, &Payables::supplierDocuments),
        .ledger = partnerStatement(&payables, &Payables::ledger),
        .ledgerTotals = partnerStatement(&payables, &Payables::ledgerTotals),
        .ledgerLines = &Payables::ledgerLines,
        .money = partnerStatement(&payables, &Payables::payments),
        .moneyTotals = partnerStatement(&payables, &Payables::paymentsTotals),
        .reconciliation = partnerStatement(&payables, &Payables::reconciliation),
        .reconciliationTotals = partnerStatement(&payables, &Payables::reconciliationTotals),
        .reconciliationPlaces =
            [](const PartnerAccountsFilters& f) { return Payables::reconciliationPlaces(payables(f)); },
        .documentsShape = Payables::documentsShape(),
        .linesShape = Payables::linesShape(),
        .setReconciled = &Payables::setReconciled,
        .headerDocument = &Payables::headerDocument,
        .lineDocument =
            [](int zt, const QString& id) {
                // Resolves a line's document from its zt code and id through
                // PurchaseQuery::kinds(). paymentKind above is 3, the number that kinds gives to
                // 付款单.
                return MovementStatements::lineDocument(PurchaseQuery::kinds(), zt, id);
            },
    };
    // Returned by reference, which is only valid because the object is static.
    return side;
}

// Totals and SupplierDocs are set after the base constructor has run, so they alias the lists the
// base already built.
TF_FK::TF_FK(TDM& dm, Messages& messages, QWidget* parent)
    : TF_PartnerAccounts(dm, messages, side(), nullptr, parent), Totals(PartnerTotals),
      SupplierDocs(PartnerDocs) {}
