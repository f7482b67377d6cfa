/*
 * Holds the fixed table of rights at compile time: six groups, each with a column name, a caption
 * and its rights in position order. The RIGHT macro pairs each enumerator with its own name as
 * text and a label. static_asserts check that each group lists every position once, in order, and
 * ends where its End_ enumerator says. groups, group, length, find, refusedString and label all
 * read this one table, which group() indexes by the group's enumerator value.
 */
#include "rightstable.h"

#include <array>

namespace {

// #n turns the enumerator into its name as a string, so the entry for serAddPart carries both its
// value and the text "serAddPart".
#define RIGHT(n, text)                                                                                       \
    RightEntry {                                                                                             \
        n, #n, text                                                                                          \
    }

// Row i must be the enumerator at position i+1 of group Setup; inserting a right anywhere but the
// end shifts every later position.
constexpr RightEntry kSetup[] = {
    RIGHT(serViewParts, "查看配件信息"),   RIGHT(serAddPart, "添加配件"),
    RIGHT(serEditPart, "修改配件"),        RIGHT(serDeletePart, "删除配件"),
    RIGHT(serBulkPrice, "批量调价"),       RIGHT(serExportParts, "导出、打印配件信息"),
    RIGHT(serSuppliers, "供货商设置"),     RIGHT(serCustomers, "客户设置"),
    RIGHT(serWarehouses, "仓库设置"),      RIGHT(serEmployees, "员工设置"),
    RIGHT(serOperators, "操作员设置"),     RIGHT(serBackup, "数据库备份"),
    RIGHT(serRestore, "数据库恢复"),       RIGHT(serReportDesign, "报表设置"),
    RIGHT(serCompany, "设置本单位信息"),   RIGHT(serViewLog, "查看日志"),
    RIGHT(serDeleteLog, "删除日志"),       RIGHT(serParameters, "参数设置"),
    RIGHT(serInitialize, "系统初始化"),    RIGHT(serOpeningStock, "期初建帐"),
    RIGHT(serSettlements, "付款方式设置"),
};

constexpr RightEntry kPurchase[] = {
    RIGHT(prAddPurchase, "添加进货单"),
    RIGHT(prEditPurchasePrice, "进货时修改进货价"),
    RIGHT(prAddPurchaseReturn, "添加退货单"),
    RIGHT(prEditReturnPrice, "退货时修改退货价"),
    RIGHT(prPurchaseQuery, "进退货查询"),
    RIGHT(prPayables, "查询付款分析"),
    RIGHT(prAddPayment, "添加付款单"),
    RIGHT(prPostPurchase, "保存进货单(无该权限时只能临时保存进货单)"),
    RIGHT(prOpenPurchaseDraft, "选择临时进货单"),
    RIGHT(prPostPurchaseReturn, "保存退货单(无该权限时只能临时保存退货单)"),
    RIGHT(prOpenReturnDraft, "选择临时退货单"),
    RIGHT(prPurchaseSummary, "采购汇总表"),
    RIGHT(prSupplierSales, "供货商商品销售查询"),
    RIGHT(prSupplierEvents, "供货商事件跟踪"),
    RIGHT(prPriceAnalysis, "商品进价分析"),
    RIGHT(prMonthlyPurchase, "商品进货月分析"),
    RIGHT(prEditDocDate, "修改进货单退货单日期"),
};

constexpr RightEntry kSale[] = {
    RIGHT(sarAddSale, "添加销售单"),
    RIGHT(sarEditSalePrice, "销售时修改销售价"),
    RIGHT(sarAddSaleReturn, "添加销售退货单"),
    RIGHT(sarEditReturnPrice, "退货时修改退货价"),
    RIGHT(sarSalesQuery, "销售查询"),
    RIGHT(sarReceivables, "查询收款分析"),
    RIGHT(sarAddReceipt, "添加收款单"),
    RIGHT(sarFactoryRepair, "配件返厂维修"),
    RIGHT(sarPostSale, "保存销售单(无该权限时只能临时保存销售单)"),
    RIGHT(sarOpenSaleDraft, "选择临时销售单"),
    RIGHT(sarPostSaleReturn, "保存销售退货单(无该权限时只能临时保存销售退货单)"),
    RIGHT(sarOpenReturnDraft, "选择临时销售退货单"),
    RIGHT(sarSalesSummary, "销售汇总报表"),
    RIGHT(sarPartSalesTracking, "商品销售跟踪分析"),
    RIGHT(sarCustomerTracking, "客户销售跟踪分析"),
    RIGHT(sarCustomerRanking, "客户消费能力排行"),
    RIGHT(sarSlowMovers, "滞销商品查询"),
    RIGHT(sarStaffSales, "员工销售能力"),
    RIGHT(sarCustomerEvents, "客户事件跟踪"),
    RIGHT(sarDailySales, "销售日报"),
    RIGHT(sarMonthlySales, "销售月报"),
    RIGHT(sarMonthlyPartSales, "商品销售月分析"),
    RIGHT(sarEditDocDate, "修改销售单退货单日期"),
};

constexpr RightEntry kStock[] = {
    RIGHT(strAddTransfer, "添加库存调拔"),       RIGHT(strAddLoss, "添加商品报损"),
    RIGHT(strAddOverflow, "添加商品报溢"),       RIGHT(strStocktaking, "录入库存盘点"),
    RIGHT(strPostStocktake, "盘点时修正库存"),   RIGHT(strTransferQuery, "调拔单查询"),
    RIGHT(strLossOverflowQuery, "报损报溢查询"), RIGHT(strStockAlarm, "查看库存报警"),
    RIGHT(strStockQuery, "库存综合查询"),        RIGHT(strStockDistribution, "库存分布情况"),
    RIGHT(strStockMovement, "进销存变动情况"),   RIGHT(strShowCost, "库存综合查询显示成本"),
    RIGHT(strEditDocDate, "修改单据日期"),
};

constexpr RightEntry kMoney[] = {
    RIGHT(mrExpenses, "费用支出操作"),    RIGHT(mrOtherIncome, "其它收入操作"),
    RIGHT(mrCashBank, "现金银行操作"),    RIGHT(mrBusinessOverview, "经营情况表查询"),
    RIGHT(mrEditExpense, "修改费用支出"), RIGHT(mrDeleteExpense, "删除费用支出"),
    RIGHT(mrEditIncome, "修改其它收入"),  RIGHT(mrDeleteIncome, "删除其它收入"),
    RIGHT(mrEditCashMove, "修改出入款"),  RIGHT(mrDeleteCashMove, "删除出入款"),
};

constexpr RightEntry kOther[] = {
    RIGHT(orJournal, "经营历程查询"),
    RIGHT(orReverse, "红冲单据"),
    RIGHT(orStockStatus, "库存状况查询"),
    RIGHT(orExportStock, "导出、打印库存信息"),
    RIGHT(orAdjustCost, "调整商品均价"),
    RIGHT(orBusinessReport, "营业报表查询"),
    RIGHT(orExportReport, "导出、打印营业报表"),
    RIGHT(orSalesRanking, "销售排行查询"),
    RIGHT(orGridColumns, "设置表格显示列"),
    RIGHT(orAccountSets, "账套管理"),
};

#undef RIGHT

// Each row must sit at its own position, and each group must list every
// enumerator: the editor writes one character per row.
template <std::size_t N> constexpr bool inPositionOrder(const RightEntry (&rows)[N], RightsGroup g, int end) {
    // N rows must fill positions 1 to end-1: a group whose End_ is 22 needs 21 rows, and a missing
    // or extra row fails the build.
    if (static_cast<int>(N) + 1 != end) return false;
    for (std::size_t i = 0; i < N; ++i)
        if (rows[i].id.group != g || rows[i].id.position != static_cast<int>(i) + 1) return false;
    return true;
}
static_assert(inPositionOrder(kSetup, RightsGroup::Setup, serEnd_));
static_assert(inPositionOrder(kPurchase, RightsGroup::Purchase, prEnd_));
static_assert(inPositionOrder(kSale, RightsGroup::Sale, sarEnd_));
static_assert(inPositionOrder(kStock, RightsGroup::Kc, strEnd_));
static_assert(inPositionOrder(kMoney, RightsGroup::Money, mrEnd_));
static_assert(inPositionOrder(kOther, RightsGroup::Other, orEnd_));

// group() indexes this array by the RightsGroup value, so each entry must sit at the index equal
// to its group's enumerator value.
const std::array<RightsGroupInfo, 6> kGroups{{
    {RightsGroup::Setup, "U_Setup", "系统设置", kSetup},
    {RightsGroup::Purchase, "U_Purchase", "配件进货", kPurchase},
    {RightsGroup::Sale, "U_Sale", "配件销售", kSale},
    {RightsGroup::Kc, "U_Kc", "库存管理", kStock},
    {RightsGroup::Money, "U_Money", "钱流管理", kMoney},
    {RightsGroup::Other, "U_Other", "其它操作", kOther},
}};

} // namespace

namespace RightsTable {

std::span<const RightsGroupInfo> groups() {
    return kGroups;
}

const RightsGroupInfo& group(RightsGroup g) {
    // No bounds check: `g` must be one of the six groups.
    return kGroups[static_cast<std::size_t>(g)];
}

int length(RightsGroup g) {
    // By the static_asserts this equals the group's End_ enumerator less one.
    return static_cast<int>(group(g).rights.size());
}

const RightEntry* find(RightId id) {
    const auto rights = group(id.group).rights;
    // Positions are 1-based; 0, negatives and positions past the group's last row give null.
    if (id.position < 1 || id.position > static_cast<int>(rights.size())) return nullptr;
    return &rights[static_cast<std::size_t>(id.position - 1)];
}

QString refusedString(RightsGroup g) {
    // One '0' per row, so every right of the group is refused: Setup, with 21 rows, gives 21
    // zeros.
    return QString(length(g), QLatin1Char('0'));
}

QString label(RightId id) {
    const RightEntry* e = find(id);
    // An unknown id gives an empty label rather than a null pointer; labels are decoded from
    // UTF-8.
    return e ? QString::fromUtf8(e->label) : QString();
}

} // namespace RightsTable
