#include "codes.h"

#include <cmath>

QString ztsmText(int kind, TRepairLineKind line) {
    switch (kind) {
    case smkOpening:
        return Ztsm::Opening;
    case smkPurchase:
        return Ztsm::Purchase;
    case smkPurchaseReturn:
        return Ztsm::PurchaseReturn;
    case smkSale:
        return Ztsm::Sale;
    case smkSaleReturn:
        return Ztsm::SaleReturn;
    case smkRepair:
        return line == rlkLabour ? Ztsm::RepairLabour : Ztsm::RepairPart;
    case smkTransferOut:
        return Ztsm::TransferOut;
    case smkTransferIn:
        return Ztsm::TransferIn;
    case smkLoss:
        return Ztsm::Loss;
    case smkOverflow:
        return Ztsm::Overflow;
    default:
        return {};
    }
}

int stockSign(int kind, TRepairLineKind line) {
    switch (kind) {
    case smkOpening:
    case smkPurchase:
    case smkPurchaseReturn:
    case smkTransferOut:
    case smkTransferIn:
    case smkLoss:
    case smkOverflow:
        return 1;
    case smkSale:
    case smkSaleReturn:
        return -1;
    case smkRepair:
        return line == rlkLabour ? 0 : -1;
    default:
        return 0;
    }
}

double stockChangeOf(int kind, double sl, TRepairLineKind line) {
    int s = stockSign(kind, line);
    if (s == 0) return 0.0;
    return s > 0 ? sl : -sl;
}

bool reportsAbsoluteQuantity(int kind) {
    return kind == smkPurchaseReturn || kind == smkTransferOut || kind == smkLoss || kind == smkSaleReturn;
}

QString commissionModeText(int mode) {
    switch (mode) {
    case cmNone:
        return QStringLiteral("不提成");
    case cmPerItem:
        return QStringLiteral("按商品销售提成");
    case cmSalesTierPercent:
        return QStringLiteral("按销售额分等级百分比提成");
    case cmProfitPercent:
        return QStringLiteral("按销售利润百分比提成");
    case cmSalesTierAmount:
        return QStringLiteral("按销售额分等级固定金额提成");
    default:
        return {};
    }
}
