#include "moneysql.h"

#include "sqliteengine.h"

namespace MoneySql {

QString product(const QString& a, const QString& b) {
    return QStringLiteral("round_product((%1),(%2),2)").arg(a, b);
}

double product(double a, double b) {
    return roundedProduct(a * b, 2);
}

QString costProduct(const QString& a, const QString& b) {
    return QStringLiteral("round_product((%1),(%2),4)").arg(a, b);
}

QString cents(const QString& a) {
    // The inner round gives whole ten-thousandths, exact in a double; divided
    // by 100 a half cent is exactly .5, which round() takes away from zero.
    return QStringLiteral("round(round((%1)*10000)/100)").arg(a);
}

std::int64_t cents(Currency a) {
    constexpr std::int64_t cent = Currency::Scale / 100;
    const std::int64_t r = a.raw();
    return (r < 0 ? -(-r + cent / 2) : r + cent / 2) / cent;
}

} // namespace MoneySql
