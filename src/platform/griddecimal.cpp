/*
 * Turns grid cell values into exact ten-thousandths. Numeric QVariant types go straight through
 * Currency, text is trimmed and parsed by Currency, and NULL, an exponent form or any
 * std::exception thrown while converting all end as nullopt.
 */
#include "griddecimal.h"

#include "currency.h"

#include <cmath>
#include <stdexcept>

namespace GridDecimal {

bool isNumber(const QVariant& value) {
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return true;
    default:
        return false;
    }
}

QString shortest(double value) {
    // Infinity and NaN have no decimal form, so they keep QString::number's text.
    if (!std::isfinite(value)) return QString::number(value);
    return Quantity::toText(value);
}

std::optional<std::int64_t> toTenThousandths(const QVariant& value) {
    if (!value.isValid() || value.isNull()) return std::nullopt;
    try {
        if (isNumber(value)) return Currency::fromVariant(value).raw();
        const QString text = value.toString().trimmed();
        // Text with an exponent, such as "1e3", is refused rather than passed to Currency::parse.
        if (text.contains('e', Qt::CaseInsensitive)) return std::nullopt;
        if (auto c = Currency::parse(text)) return c->raw();
    } catch (const std::exception&) {
    }
    return std::nullopt;
}

} // namespace GridDecimal
