#pragma once

// The six rights strings of an operator, in the order of OperatorContext::OperatorRights.
enum class RightsGroup : int {
    Setup = 0,    // U_Setup
    Purchase = 1, // U_Purchase
    Sale = 2,     // U_Sale
    Kc = 3,       // U_Kc
    Money = 4,    // U_Money
    Other = 5,    // U_Other
};

// Every guarded function of the program: one 1-based position in one of the
// six rights strings. The enumerators are the positions (numbered by their
// order here, so a position is written nowhere else); the table in
// rightstable.cpp gives each its label in the same order, and the rights
// editor shows exactly that table.

// U_Setup (系统设置)
enum SetupRight : int {
    serViewParts = 1,
    serAddPart,
    serEditPart,
    serDeletePart,
    serBulkPrice,
    serExportParts,
    serSuppliers,
    serCustomers,
    serWarehouses,
    serEmployees,
    serOperators,
    serBackup,
    serRestore,
    serReportDesign,
    serCompany,
    serViewLog,
    serDeleteLog,
    serParameters,
    serInitialize,
    serOpeningStock,
    serSettlements,
    serEnd_
};

// U_Purchase (配件进货)
enum PurchaseRight : int {
    prAddPurchase = 1,
    prEditPurchasePrice,
    prAddPurchaseReturn,
    prEditReturnPrice,
    prPurchaseQuery,
    prPayables,
    prAddPayment,
    prPostPurchase,
    prOpenPurchaseDraft,
    prPostPurchaseReturn,
    prOpenReturnDraft,
    prPurchaseSummary,
    prSupplierSales,
    prSupplierEvents,
    prPriceAnalysis,
    prMonthlyPurchase,
    prEditDocDate,
    prEnd_
};

// U_Sale (配件销售)
enum SaleRight : int {
    sarAddSale = 1,
    sarEditSalePrice,
    sarAddSaleReturn,
    sarEditReturnPrice,
    sarSalesQuery,
    sarReceivables,
    sarAddReceipt,
    sarFactoryRepair,
    sarPostSale,
    sarOpenSaleDraft,
    sarPostSaleReturn,
    sarOpenReturnDraft,
    sarSalesSummary,
    sarPartSalesTracking,
    sarCustomerTracking,
    sarCustomerRanking,
    sarSlowMovers,
    sarStaffSales,
    sarCustomerEvents,
    sarDailySales,
    sarMonthlySales,
    sarMonthlyPartSales,
    sarEditDocDate,
    sarEnd_
};

// U_Kc (库存管理); positions 1 to 7 also guard the repair page and repair order.
enum StockRight : int {
    strAddTransfer = 1,
    strAddLoss,
    strAddOverflow,
    strStocktaking,
    strPostStocktake,
    strTransferQuery,
    strLossOverflowQuery,
    strStockAlarm,
    strStockQuery,
    strStockDistribution,
    strStockMovement,
    strShowCost,
    strEditDocDate,
    strEnd_
};

// U_Money (钱流管理)
enum MoneyRight : int {
    mrExpenses = 1,
    mrOtherIncome,
    mrCashBank,
    mrBusinessOverview,
    mrEditExpense,
    mrDeleteExpense,
    mrEditIncome,
    mrDeleteIncome,
    mrEditCashMove,
    mrDeleteCashMove,
    mrEnd_
};

// U_Other (其它操作)
enum OtherRight : int {
    orJournal = 1,
    orReverse,
    orStockStatus,
    orExportStock,
    orAdjustCost,
    orBusinessReport,
    orExportReport,
    orSalesRanking,
    orGridColumns,
    orAccountSets,
    orEnd_
};

// One guarded function: its group and position. Built implicitly from any of
// the enumerators above, so call sites write HasRight(ctx, orAccountSets, msgs).
struct RightId {
    RightsGroup group;
    int position;
    constexpr RightId(RightsGroup g, int p) : group(g), position(p) {}
    constexpr RightId(SetupRight r) : group(RightsGroup::Setup), position(r) {}
    constexpr RightId(PurchaseRight r) : group(RightsGroup::Purchase), position(r) {}
    constexpr RightId(SaleRight r) : group(RightsGroup::Sale), position(r) {}
    constexpr RightId(StockRight r) : group(RightsGroup::Kc), position(r) {}
    constexpr RightId(MoneyRight r) : group(RightsGroup::Money), position(r) {}
    constexpr RightId(OtherRight r) : group(RightsGroup::Other), position(r) {}
    friend constexpr bool operator==(RightId, RightId) = default;
};
