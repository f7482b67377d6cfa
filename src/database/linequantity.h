#pragma once

#include "currency.h"

#include <QString>
#include <cmath>
#include <optional>

// What the price and the quantity of a document line may be, wherever they
// are entered (the document's grid and line panel, the part picker) and when
// the document is saved. Returns and counts have rules of their own.
namespace LineQuantity {

inline const QString NotPositiveText = QStringLiteral("数量必须大于0！");
inline const QString NegativeText = QStringLiteral("数量不能为负数，请重新输入！");
inline const QString FractionText = QStringLiteral("数量只能是整数，请重新输入！");
inline const QString NegativePriceText = QStringLiteral("单价不能为负数，请重新输入！");

// Every line's price is 0 or more.
inline std::optional<QString> checkPrice(Currency price) {
    if (price.isNegative()) return NegativePriceText;
    return std::nullopt;
}

// A line of a return: a quantity of 0 or more.
inline std::optional<QString> checkNotNegative(double qty) {
    if (qty < 0) return NegativeText;
    return std::nullopt;
}

// A purchase, sale, transfer, loss or gain line moves a quantity above 0.
inline std::optional<QString> checkMoved(double qty) {
    if (!(qty > 0)) return NotPositiveText; // 0, negatives and NaN
    return std::nullopt;
}

// A part line of a repair order or estimate: a whole number above 0.
inline std::optional<QString> checkWholePart(double qty) {
    if (qty < 0) return NegativeText;
    if (!(qty > 0)) return NotPositiveText;
    if (std::nearbyint(qty) != qty) return FractionText;
    return std::nullopt;
}

// "配件编码：P001  数量必须大于0！": a saved document's line that is refused.
inline QString lineRefusal(const QString& partId, const QString& text) {
    return QStringLiteral("配件编码：") + partId + QStringLiteral("  ") + text;
}

} // namespace LineQuantity
