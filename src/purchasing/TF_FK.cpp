#include "TF_FK.h"

#include "purchasequery.h"

namespace {
using F = QueryColumn::Footer;

Payables::Filters payables(const PartnerAccountsFilters& f) {
    return {.first = f.first, .last = f.last, .employee = f.employee, .supplier = f.partner,
            .allAccounts = f.allAccounts};
}
} // namespace

const PartnerAccountsSide& TF_FK::side() {
    static const PartnerAccountsSide side{
        .side = PartnerSettlement::Side::Supplier,
        .formName = QStringLiteral("F_FK"),
        .caption = QStringLiteral("付款账务"),
        .startRight = prAddPayment,
        .startCaption = QStringLiteral("付款"),
        .procedureCaption = QStringLiteral("付款过程"),
        .partnerBox = [](TF_QueryFrame& form) {
            return form.addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
        },
        .allAccountsNote = QStringLiteral("显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，"
                                          "与查询条件中的日期、经办人无关。"),
        .idField = QStringLiteral("Provide_id"),
        .nameField = QStringLiteral("Provide_Name"),
        .totalsTitle = QStringLiteral("应付款统计"),
        .partnerDocsTitle = QStringLiteral("供货商帐务明细"),
        .partnerDocsLabel = QStringLiteral("供货商帐务明细    供货商名称："),
        .ledgerTitle = QStringLiteral("应付实付款明细账"),
        .ledgerPrintTitle = QStringLiteral("应付款明细"),
        .moneyTitle = QStringLiteral("付款单明细"),
        .reconcileTitle = QStringLiteral("应付款对账"),
        .reconcilePrintTitle = QStringLiteral("应付款对账表"),
        .ledgerAction = QStringLiteral("查看应收账明细"),
        .totalsColumns = {{"Provide_id", QStringLiteral("供货商编号")},
                          {"Provide_Name", QStringLiteral("供货商名称")},
                          {"YF", QStringLiteral("应付金额"), F::Sum, 2},
                          {"SF", QStringLiteral("实付金额"), F::Sum, 2},
                          {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"qk", QStringLiteral("欠款金额"), F::Sum, 2}},
        .headerColumns = {{"id", QStringLiteral("单据号")},
                          {"Date_Time", QStringLiteral("日期")},
                          {"sm", QStringLiteral("单据说明")},
                          {"Personnel_Name", QStringLiteral("经办人")},
                          {"YF_je", QStringLiteral("应付金额"), F::Sum, 2},
                          {"SF_je", QStringLiteral("实付金额"), F::Sum, 2},
                          {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
                          {"bz", QStringLiteral("备注")}},
        .lineColumns = {{"id", QStringLiteral("单据号")},
                        {"Date_Time", QStringLiteral("日期")},
                        {"DW_Name", QStringLiteral("供货商名称")},
                        {"W_Name", QStringLiteral("仓库名称")},
                        {"P_ID", QStringLiteral("配件编码")},
                        {"P_Name", QStringLiteral("配件名称")},
                        {"P_Unit", QStringLiteral("单位")},
                        {"Dj", QStringLiteral("进价"), F::None, 2},
                        {"sl", QStringLiteral("进货数量"), F::Sum},
                        {"zje", QStringLiteral("总金额"), F::Sum, 2}},
        .moneyColumns = {{"id", QStringLiteral("单据号")},
                         {"Date_Time", QStringLiteral("日期")},
                         {"Provide_Name", QStringLiteral("供货商名称")},
                         {"Personnel_Name", QStringLiteral("经办人")},
                         {"SF", QStringLiteral("付款金额"), F::Sum, 2},
                         {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
                         {"Settlement", QStringLiteral("付款方式")}},
        .reconcileColumns = {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"DW_Name", QStringLiteral("供货商名称")},
                             {"Ztsm", QStringLiteral("单据类型")},
                             {"P_ID", QStringLiteral("配件编码")},
                             {"P_Name", QStringLiteral("配件名称")},
                             {"Dj", QStringLiteral("进价"), F::None, 2},
                             {"sl", QStringLiteral("进货数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2},
                             {"Compare_ZW", QStringLiteral("对账标记")}},
        .kinds = {{QStringLiteral("进货单"), 1}, {QStringLiteral("退货单"), 2}, {QStringLiteral("付款单"), 3}},
        .totals = [](const PartnerAccountsFilters& f) { return Payables::supplierTotals(payables(f)); },
        .partnerDocuments = [](const PartnerAccountsFilters& f,
                               const QString& id) { return Payables::supplierDocuments(payables(f), id); },
        .ledger = [](const PartnerAccountsFilters& f,
                     std::optional<int> kind) { return Payables::ledger(payables(f), kind); },
        .ledgerLines = &Payables::ledgerLines,
        .money = [](const PartnerAccountsFilters& f) { return Payables::payments(payables(f)); },
        .reconciliation = [](const PartnerAccountsFilters& f) { return Payables::reconciliation(payables(f)); },
        .setReconciled = &Payables::setReconciled,
        .headerDocument = &Payables::headerDocument,
        .lineDocument = &PurchaseQuery::lineDocument,
    };
    return side;
}

TF_FK::TF_FK(TDM& dm, Messages& messages, QWidget* parent)
    : TF_PartnerAccounts(dm, messages, side(), nullptr, parent), Totals(PartnerTotals), SupplierDocs(PartnerDocs) {}
