#include "codes.h"

#include "documentkinds.h"

QString ztsmText(int kind, TRepairLineKind line) {
    const DocumentKind* k = DocumentKinds::ofMove(kind);
    return k ? k->lineText(kind, line) : QString();
}

int stockSign(int kind, TRepairLineKind line) {
    const DocumentKind* k = DocumentKinds::ofMove(kind);
    return k ? k->lineSign(line) : 0;
}

double stockChangeOf(int kind, double sl, TRepairLineKind line) {
    int s = stockSign(kind, line);
    if (s == 0) return 0.0;
    return s > 0 ? sl : -sl;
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
