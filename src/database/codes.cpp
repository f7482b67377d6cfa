/*
 * Turns a commission mode code stored in PersonnelBasic.Personnel_Tc into its Chinese description
 * text.
 */
#include "codes.h"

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
    // Any code outside cmNone to cmSalesTierAmount (0 to 4), such as -1 or 5, yields an empty
    // string.
    default:
        return {};
    }
}
