#include "moneysql.h"

#include <cmath>

namespace MoneySql {

namespace {

// `a` × `b` rounded to `decimals` decimals, a tie to the even last digit.
QString rounded(const QString& a, const QString& b, int decimals) {
    // v is the product in units of the last decimal kept. Stored prices have
    // four decimals and quantities a few, so the exact product has at most ten
    // and v at most 10 − decimals: a tie is v exactly halfway between two
    // whole numbers up to the double's error, which grows with the amount; a
    // tie goes to the even one of the two, anything else to the nearest.
    const QString scale = decimals == 2 ? QStringLiteral("100.0") : QStringLiteral("10000.0");
    const QString v = QStringLiteral("((%1)*(%2)*%3)").arg(a, b, scale);
    const QString whole = QStringLiteral("cast(%1 as integer)").arg(v); // towards zero
    const QString sign = QStringLiteral("(case when ") + v + QStringLiteral("<0 then -1 else 1 end)");
    const QString exact = QStringLiteral("((case when abs(abs(") + v + QLatin1Char('-') + whole +
                          QStringLiteral(")-0.5)<0.000000005+abs(") + v + QStringLiteral(")*1e-14 then ") +
                          whole + QStringLiteral("+(case when ") + whole + QStringLiteral(" % 2<>0 then ") +
                          sign + QStringLiteral(" else 0 end) else round(") + v + QStringLiteral(") end)/") +
                          scale + QLatin1Char(')');
    // Most lines are far from a tie: a fraction of v within ±0.49 rounds to
    // its whole part (the tie band above is far narrower for any amount a
    // double holds to the cent), which costs a statement over a million
    // lines a fraction of the full test.
    return QStringLiteral("(case when ") + v + QLatin1Char('-') + whole +
           QStringLiteral(" between -0.49 and 0.49 then ") + whole + QLatin1Char('/') + scale +
           QStringLiteral(" else ") + exact + QStringLiteral(" end)");
}

} // namespace

QString product(const QString& a, const QString& b) {
    return rounded(a, b, 2);
}

double sqlRound(double x) {
    // As the engine rounds: through a 64-bit integer while the value fits.
    constexpr double limit = 9223372036854775806.0;
    if (x >= 0 && x < limit) return static_cast<double>(static_cast<std::int64_t>(x + 0.5));
    if (x < 0 && -x < limit) return -static_cast<double>(static_cast<std::int64_t>(-x + 0.5));
    return x;
}

double product(double a, double b) {
    // Each step as in rounded() for two decimals.
    const double v = a * b * 100.0;
    if (!(std::fabs(v) < 9223372036854775807.0)) return sqlRound(v) / 100.0;
    const auto whole = static_cast<std::int64_t>(v); // towards zero
    const double fraction = v - static_cast<double>(whole);
    if (fraction >= -0.49 && fraction <= 0.49) return static_cast<double>(whole) / 100.0;
    if (std::fabs(std::fabs(fraction) - 0.5) < 0.000000005 + std::fabs(v) * 1e-14)
        return static_cast<double>(whole + (whole % 2 != 0 ? (v < 0 ? -1 : 1) : 0)) / 100.0;
    return sqlRound(v) / 100.0;
}

QString costProduct(const QString& a, const QString& b) {
    return rounded(a, b, 4);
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
