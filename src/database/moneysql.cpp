#include "moneysql.h"

namespace MoneySql {

QString product(const QString& a, const QString& b) {
    // v is the product in ten-thousandths. Stored prices have four decimals
    // and quantities a few, so a tie is v exactly halfway between two whole
    // numbers up to the double's error, which grows with the amount; a tie
    // goes to the even one of the two, anything else to the nearest.
    const QString v = QStringLiteral("((%1)*(%2)*10000.0)").arg(a, b);
    const QString whole = QStringLiteral("cast(%1 as integer)").arg(v); // towards zero
    const QString sign = QStringLiteral("(case when ") + v + QStringLiteral("<0 then -1 else 1 end)");
    return QStringLiteral("((case when abs(abs(") + v + QLatin1Char('-') + whole +
           QStringLiteral(")-0.5)<0.000001+abs(") + v + QStringLiteral(")*1e-14 then ") + whole +
           QStringLiteral("+(case when ") + whole + QStringLiteral(" % 2<>0 then ") + sign +
           QStringLiteral(" else 0 end) else round(") + v + QStringLiteral(") end)/10000.0)");
}

} // namespace MoneySql
