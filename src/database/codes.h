#pragma once

#include <QString>

// The code sets stored in the kind and state columns of the account set.

// StockChange.Zt (and Del_StockChange.Zt, TempSheet.Zt, T_OpenTempSP.zt).
enum TStockMoveKind : int {
    smkOpening = 1,
    smkPurchase = 2,
    smkPurchaseReturn = 3,
    smkSale = 4,
    smkSaleReturn = 5,
    smkRepair = 6,
    smkTransferOut = 7,
    smkTransferIn = 8,
    smkLoss = 9,
    smkOverflow = 10,
};

// TRepairLineKind: wx_zt / WX_ZT of repair lines.
enum TRepairLineKind : int {
    rlkPart = 0,
    rlkLabour = 1,
};

// Stored text (Ztsm) of a movement kind. A repair line's text depends on its
// line kind; a loss or overflow posted by a stock count has its own text.
namespace Ztsm {
inline const QString Opening = QStringLiteral("期初建账");
inline const QString Purchase = QStringLiteral("配件进货");
inline const QString PurchaseReturn = QStringLiteral("配件退货");
inline const QString Sale = QStringLiteral("配件销售");
inline const QString SaleReturn = QStringLiteral("销售退货");
inline const QString RepairPart = QStringLiteral("维修销售");
inline const QString RepairLabour = QStringLiteral("维修项目");
inline const QString TransferOut = QStringLiteral("调拔出库");
inline const QString TransferIn = QStringLiteral("调拔入库");
inline const QString Loss = QStringLiteral("配件报损");
inline const QString CountLoss = QStringLiteral("盘点报损");
inline const QString Overflow = QStringLiteral("配件报溢");
inline const QString CountOverflow = QStringLiteral("盘点报溢");
} // namespace Ztsm

// What a movement kind's lines are called and how they move stock, its row
// in the table of document kinds says (documentkinds.h: ztsmText, stockSign).

// PJ_CK.dj_zt
enum TSalesDocKind : int {
    sdkSale = 1,
    sdkSaleReturn = 2,
    sdkReceipt = 3,
    sdkRepairOrder = 4,
};

// PJ_RK.dj_zt
enum TPurchaseDocKind : int {
    pdkPurchase = 1,
    pdkPurchaseReturn = 2,
    pdkPayment = 3,
};

// KhFk.zt
enum TCustomerPayKind : int {
    cpkWithSale = 1,
    cpkWithReturn = 2,
    cpkReceipt = 3,
};

// GhsFk.zt
enum TSupplierPayKind : int {
    spkWithPurchase = 1,
    spkWithReturn = 2,
    spkPayment = 3,
};

// TempSheet.SaveZT / T_OpenTempSP.SaveZT
enum TDraftState : int {
    dsOpen = 0,
    dsPosted = 1,
};

enum class TDocumentSaveMode {
    dsmDraft,
    dsmPost,
};

// Often.zt
enum TOftenKind : int {
    okShortcut = 1,
    okRecent = 2,
};
inline constexpr int MaxShortcuts = 15;
inline constexpr int RecentKeptAtLogin = 20;

// DB.zt of the account-set registry
enum TAccountSetRole : int {
    asrOther = 0,
    asrDefault = 1,
};

// StockPD.PDZT
enum TCountSheetState : int {
    cssOpen = 0,
    cssPosted = 1,
};

// FcWx.WX_ZT
namespace TFactoryRepairState {
inline const QString frsInRepair = QStringLiteral("正在维修");
inline const QString frsDone = QStringLiteral("维修完成");
} // namespace TFactoryRepairState

// Fy_Sr.zt holds the text, Fy_Sr_jl.zt the number.
namespace TMoneyItemKind {
inline const QString mikExpenseText = QStringLiteral("费用");
inline const QString mikIncomeText = QStringLiteral("收入");
inline constexpr int mikExpense = 0;
inline constexpr int mikIncome = 1;
} // namespace TMoneyItemKind

// Xj_Yh_jl movement groups: T_ID prefix + "yyyymmddhhmmss".
namespace TCashMoveKind {
inline const QString DepositOrWithdrawalPrefix = QStringLiteral("CR");
inline const QString TransferPrefix = QStringLiteral("ZZ");
inline const QString TransferOutSummary = QStringLiteral("转账出款");
inline const QString TransferInSummary = QStringLiteral("转账入款");
} // namespace TCashMoveKind

// PersonnelBasic.Personnel_Tc
enum TCommissionMode : int {
    cmNone = 0,
    cmPerItem = 1,
    cmSalesTierPercent = 2,
    cmProfitPercent = 3,
    cmSalesTierAmount = 4,
};
QString commissionModeText(int mode);

// CustomerBasic.C_ZT
namespace TCustomerKind {
inline const QString ckNormal = QString();
inline const QString ckRepair = QStringLiteral("维修客户");
} // namespace TCustomerKind

// Texts of opening balances written as receipt / payment headers.
inline const QString OpeningBalanceText = QStringLiteral("期初建账");
inline const QString OpeningBalanceImportedText = QStringLiteral("期初建账(导入)");

// Two-letter prefixes of the document numbers.
namespace DocPrefix {
inline const QString Purchase = QStringLiteral("RK");
inline const QString PurchaseReturn = QStringLiteral("CT");
inline const QString Sale = QStringLiteral("CK");
inline const QString SaleReturn = QStringLiteral("XT");
inline const QString Transfer = QStringLiteral("DB");
inline const QString Loss = QStringLiteral("BS");
inline const QString Overflow = QStringLiteral("BY");
inline const QString Receipt = QStringLiteral("SK");
inline const QString Payment = QStringLiteral("FK");
inline const QString CountSheet = QStringLiteral("PD");
inline const QString RepairOrder = QStringLiteral("WX");
inline const QString Estimate = QStringLiteral("GJ");
inline const QString Draft = QStringLiteral("T-");
} // namespace DocPrefix
