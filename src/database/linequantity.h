#pragma once

#include <QString>
#include <cmath>
#include <optional>

// What the quantity of a document line may be, wherever it is entered (the
// document's grid and line panel, the part picker) and when the document is
// saved. Returns and counts have rules of their own.
namespace LineQuantity {

inline const QString NotPositiveText = QStringLiteral("数量必须大于0！");
// The repair order's own texts for its part lines.
inline const QString NegativeText = QStringLiteral("数量不能为负数，请重新输入！");
inline const QString FractionText = QStringLiteral("数量只能是整数，请重新输入！");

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
