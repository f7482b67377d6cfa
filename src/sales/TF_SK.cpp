#include "TF_SK.h"

#include "TF_FK_FKD.h"

namespace {
using F = QueryColumn::Footer;

Receivables::Filters receivables(const PartnerAccountsFilters& f) {
    return {.first = f.first, .last = f.last, .employee = f.employee, .customer = f.partner,
            .customerTypes = f.partnerTypes, .allAccounts = f.allAccounts, .allOpenAccounts = f.allOpenAccounts,
            .allOpenDocuments = f.allOpenDocuments};
}
} // namespace

const PartnerAccountsSide& TF_SK::side() {
    static const PartnerAccountsSide side{
        .side = PartnerSettlement::Side::Customer,
        .formName = QStringLiteral("F_SK"),
        .caption = QStringLiteral("收款账务"),
        .startRight = sarAddReceipt,
        .startCaption = QStringLiteral("收款"),
        .procedureCaption = QStringLiteral("收款过程"),
        .partnerBox = [](TF_QueryFrame& form) {
            return form.addPartnerBox("AdvEditBtn2", QStringLiteral("客户名称："), &Receivables::customerSearch,
                                      QStringLiteral("C_Name"),
                                      {{"C_ID", QStringLiteral("编号")},
                                       {"C_Name", QStringLiteral("名称")},
                                       {"C_Tel", QStringLiteral("联系电话")},
                                       {"C_Address", QStringLiteral("联系地址")}});
        },
        .typeCaption = QStringLiteral("客户类型："),
        .typeTree = TreeTable::Customer_Type,
        .allTypes = QStringLiteral("所有客户"),
        .openFilters = true,
        .idField = QStringLiteral("C_id"),
        .nameField = QStringLiteral("C_Name"),
        .totalsTitle = QStringLiteral("应收款统计"),
        .partnerDocsTitle = QStringLiteral("客户帐务明细"),
        .partnerDocsLabel = QStringLiteral("客户帐务明细    客户名称："),
        .ledgerTitle = QStringLiteral("应收实收明细账"),
        .ledgerPrintTitle = QStringLiteral("应收应付明细"),
        .moneyTitle = QStringLiteral("应收单明细"),
        .reconcileTitle = QStringLiteral("应收款对账"),
        .reconcilePrintTitle = QStringLiteral("应收款对账表"),
        .ledgerAction = QStringLiteral("查看应收实收明细"),
        .totalsColumns = {{"C_id", QStringLiteral("客户编号")},
                          {"C_Name", QStringLiteral("客户名称")},
                          {"YS", QStringLiteral("应收金额"), F::Sum, 2},
                          {"SS", QStringLiteral("实收金额"), F::Sum, 2},
                          {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"qk", QStringLiteral("欠款金额"), F::Sum, 2}},
        .headerColumns = {{"id", QStringLiteral("单据号")},
                          {"Date_Time", QStringLiteral("日期")},
                          {"sm", QStringLiteral("单据说明")},
                          {"Personnel_Name", QStringLiteral("经办人")},
                          {"YS_je", QStringLiteral("应收金额"), F::Sum, 2},
                          {"SS_je", QStringLiteral("实收金额"), F::Sum, 2},
                          {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
                          {"HK_Date_Time", QStringLiteral("还款日期")},
                          {"bz", QStringLiteral("备注")}},
        .lineColumns = {{"id", QStringLiteral("单据号")},
                        {"Date_Time", QStringLiteral("日期")},
                        {"DW_Name", QStringLiteral("客户名称")},
                        {"W_Name", QStringLiteral("仓库名称")},
                        {"P_ID", QStringLiteral("配件编码")},
                        {"P_Name", QStringLiteral("配件名称")},
                        {"P_Unit", QStringLiteral("单位")},
                        {"Dj", QStringLiteral("单价"), F::None, 2},
                        {"sl", QStringLiteral("销售数量"), F::Sum},
                        {"zje", QStringLiteral("总金额"), F::Sum, 2}},
        .moneyColumns = {{"id", QStringLiteral("单据号")},
                         {"Date_Time", QStringLiteral("日期")},
                         {"C_Name", QStringLiteral("客户名称")},
                         {"Personnel_Name", QStringLiteral("经办人")},
                         {"SS", QStringLiteral("付款金额"), F::Sum, 2},
                         {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
                         {"Settlement", QStringLiteral("付款方式")}},
        .reconcileColumns = {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"DW_Name", QStringLiteral("客户名称")},
                             {"Ztsm", QStringLiteral("单据类型")},
                             {"P_ID", QStringLiteral("配件编码")},
                             {"P_Name", QStringLiteral("配件名称")},
                             {"Dj", QStringLiteral("售价"), F::None, 2},
                             {"sl", QStringLiteral("销售数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2},
                             {"Compare_ZW", QStringLiteral("对账标记")}},
        .kinds = {{QStringLiteral("销售单"), 1},
                  {QStringLiteral("退货单"), 2},
                  {QStringLiteral("维修单"), 4},
                  {QStringLiteral("收款单"), 3}},
        .linesOpenDocument = true,
        .totals = [](const PartnerAccountsFilters& f) { return Receivables::customerTotals(receivables(f)); },
        .partnerDocuments = [](const PartnerAccountsFilters& f,
                               const QString& id) { return Receivables::customerDocuments(receivables(f), id); },
        .ledger = [](const PartnerAccountsFilters& f,
                     std::optional<int> kind) { return Receivables::ledger(receivables(f), kind); },
        .ledgerLines = &Receivables::ledgerLines,
        .money = [](const PartnerAccountsFilters& f) { return Receivables::receipts(receivables(f)); },
        .reconciliation = [](const PartnerAccountsFilters& f) { return Receivables::reconciliation(receivables(f)); },
        .setReconciled = &Receivables::setReconciled,
        .headerDocument = &Receivables::headerDocument,
        .lineDocument = &Receivables::lineDocument,
    };
    return side;
}

TF_SK::TF_SK(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_PartnerAccounts(dm, messages, side(), trees, parent), Totals(PartnerTotals), CustomerDocs(PartnerDocs) {
    setReceiptStarter([this](const QString& customerId) {
        return TF_FK_FKD::pay(dm_, messages_, PartnerSettlement::Side::Customer, customerId, this);
    });
}
