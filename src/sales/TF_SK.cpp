/*
 * Configures the partner-accounts form for the customer side. side() builds one static
 * PartnerAccountsSide table on first use, holding captions, field names, document kinds and the
 * statement queries. Each query turns the generic PartnerAccountsFilters into Receivables filters
 * through receivables() before it calls its Receivables function. The constructor hands the table
 * to TF_PartnerAccounts, gives the base's two lists their customer names and sends "收款" to the
 * customer payment form.
 */
#include "TF_SK.h"

#include "TF_FK_FKD.h"

namespace {
// Copies the generic filters into receivables filters field by field, with partner and
// partnerTypes becoming customer and customerTypes. Every statement of the side, and
// reconciliationPlaces, goes through this copy, so a filter added to PartnerAccountsFilters
// reaches the queries only once it is copied here.
Receivables::Filters receivables(const PartnerAccountsFilters& f) {
    return {.first = f.first,
            .last = f.last,
            .employee = f.employee,
            .customer = f.partner,
            .customerTypes = f.partnerTypes,
            .allAccounts = f.allAccounts,
            .allOpenAccounts = f.allOpenAccounts,
            .allOpenDocuments = f.allOpenDocuments};
}
} // namespace

const PartnerAccountsSide& TF_SK::side() {
    // A function-local static, built on the first call and then shared by every TF_SK, so the
    // returned reference stays valid for the rest of the program.
    static const PartnerAccountsSide side{
        .side = PartnerSettlement::Side::Customer,
        .formName = QStringLiteral("F_SK"),
        .caption = QStringLiteral("收款账务"),
        .startRight = sarAddReceipt,
        .startCaption = QStringLiteral("收款"),
        .partnerBox =
            [](TF_QueryFrame& form) {
                // The customer box searches through Receivables::customerSearch, shows C_Name and
                // lists the four columns given.
                return form.addPartnerBox("AdvEditBtn2", QStringLiteral("客户名称："), ListedName::Customer,
                                          &Receivables::customerSearch, QStringLiteral("C_Name"),
                                          {{"C_ID", QStringLiteral("编号")},
                                           {"C_Name", QStringLiteral("名称")},
                                           {"C_Tel", QStringLiteral("联系电话")},
                                           {"C_Address", QStringLiteral("联系地址")}});
            },
        .typeCaption = QStringLiteral("客户类型："),
        .allTypes = QStringLiteral("所有客户"),
        .openFilters = true,
        .partner = QStringLiteral("客户"),
        .idField = QStringLiteral("C_id"),
        .nameField = QStringLiteral("C_Name"),
        .dueField = QStringLiteral("YS"),
        .paidField = QStringLiteral("SS"),
        .linePrice = QStringLiteral("单价"),
        .reconcilePrice = QStringLiteral("售价"),
        .quantity = QStringLiteral("销售数量"),
        .repayDate = true,
        .totalsTitle = QStringLiteral("应收款统计"),
        .ledgerTitle = QStringLiteral("应收实收明细账"),
        .ledgerPrintTitle = QStringLiteral("应收应付明细"),
        .moneyTitle = QStringLiteral("应收单明细"),
        .reconcileTitle = QStringLiteral("应收款对账"),
        .reconcilePrintTitle = QStringLiteral("应收款对账表"),
        .ledgerAction = QStringLiteral("查看应收实收明细"),
        .kinds = {{QStringLiteral("销售单"), 1},
                  {QStringLiteral("退货单"), 2},
                  {QStringLiteral("维修单"), 4},
                  {QStringLiteral("收款单"), 3}},
        .linesOpenDocument = true,
        .paymentKind = sdkReceipt,
        .totals = partnerStatement(&receivables, &Receivables::customerTotals),
        .partnerDocuments = partnerStatement(&receivables, &Receivables::customerDocuments),
        .ledger = partnerStatement(&receivables, &Receivables::ledger),
        .ledgerTotals = partnerStatement(&receivables, &Receivables::ledgerTotals),
        .ledgerLines = &Receivables::ledgerLines,
        .money = partnerStatement(&receivables, &Receivables::receipts),
        .moneyTotals = partnerStatement(&receivables, &Receivables::receiptsTotals),
        .reconciliation = partnerStatement(&receivables, &Receivables::reconciliation),
        .reconciliationTotals = partnerStatement(&receivables, &Receivables::reconciliationTotals),
        .reconciliationPlaces =
            [](const PartnerAccountsFilters& f) { return Receivables::reconciliationPlaces(receivables(f)); },
        .documentsShape = Receivables::documentsShape(),
        .linesShape = Receivables::linesShape(),
        .setReconciled = &Receivables::setReconciled,
        .headerDocument = &Receivables::headerDocument,
        .lineDocument = &Receivables::lineDocument,
    };
    return side;
}

// The base is built first, then the members in declaration order, so Totals and CustomerDocs take
// the lists PartnerTotals and PartnerDocs as the base left them.
TF_SK::TF_SK(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_PartnerAccounts(dm, messages, side(), trees, parent), Totals(PartnerTotals),
      CustomerDocs(PartnerDocs) {
    // The default starter opens the customer payment for the customer id it gets and returns pay's
    // result; setReceiptStarter may replace it later.
    setReceiptStarter([this](const QString& customerId) {
        return TF_FK_FKD::pay(dm_, messages_, PartnerSettlement::Side::Customer, customerId, this);
    });
}
