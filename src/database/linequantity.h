#pragma once

#include "codes.h"
#include "currency.h"

#include <QString>
#include <cmath>
#include <optional>

// What the price and the quantity of a document line may be. The rule of a
// line's quantity is one for each kind of document (`rule`, `check`), and
// every path that puts a line into a document judges it by that rule: the
// document's line panel and grid, the part picker (its entry box, its staged
// lines and its save), the lines taken from a draft, a posted document or an
// estimate, and the save itself (posting and draft) of every kind, returns and
// stock counts included.
namespace LineQuantity {

inline const QString NotPositiveText = QStringLiteral("数量必须大于0！");
inline const QString NegativeText = QStringLiteral("数量不能为负数，请重新输入！");
inline const QString FractionText = QStringLiteral("数量只能是整数，请重新输入！");
inline const QString NegativeCountText = QStringLiteral("盘点数量不能小于0！");
inline const QString NegativePriceText = QStringLiteral("单价不能为负数，请重新输入！");

// The documents whose lines carry a quantity.
enum class Document {
    Purchase,       // 配件入库单
    PurchaseReturn, // 配件退货 (to the supplier)
    Sale,           // 配件销售
    SaleReturn,     // 销售退货
    Transfer,       // 库存调拔
    Loss,           // 报损单
    Overflow,       // 报溢单
    RepairOrder,    // 维修单 (its part lines)
    Estimate,       // 估价单 (its part lines)
    Count,          // 库存盘点 (the counted quantity)
};

// Every line's price is 0 or more.
inline std::optional<QString> checkPrice(Currency price) {
    if (price.isNegative()) return NegativePriceText;
    return std::nullopt;
}

// A line of a return: a quantity of 0 or more.
inline std::optional<QString> checkNotNegative(double qty) {
    if (!(qty >= 0)) return NegativeText; // negatives and NaN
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

// A counted quantity: 0 or more.
inline std::optional<QString> checkCounted(double qty) {
    if (!(qty >= 0)) return NegativeCountText;
    return std::nullopt;
}

// The one rule of a line's quantity of each kind of document, in the words
// its line panel shows: purchases, sales, transfers, losses and gains take a
// quantity above 0; returns 0 or more (never a negative one: a negative
// return line would move stock the other way past every rule); repair
// orders and estimates a whole number above 0; counts 0 or more.
inline std::optional<QString> check(Document doc, double qty) {
    switch (doc) {
    case Document::Purchase:
    case Document::Sale:
    case Document::Transfer:
    case Document::Loss:
    case Document::Overflow:
        return checkMoved(qty);
    case Document::PurchaseReturn:
    case Document::SaleReturn:
        return checkNotNegative(qty);
    case Document::RepairOrder:
    case Document::Estimate:
        return checkWholePart(qty);
    case Document::Count:
        return checkCounted(qty);
    }
    return checkMoved(qty);
}

// The document whose lines are of movement kind `move` (TStockMoveKind, the
// kind a draft or an entry form's document is stored under); nullopt for a
// kind without lines of its own.
inline std::optional<Document> ofMove(int move) {
    switch (move) {
    case smkPurchase:
        return Document::Purchase;
    case smkPurchaseReturn:
        return Document::PurchaseReturn;
    case smkSale:
        return Document::Sale;
    case smkSaleReturn:
        return Document::SaleReturn;
    case smkRepair:
        return Document::RepairOrder;
    case smkTransferOut:
    case smkTransferIn:
        return Document::Transfer;
    case smkLoss:
        return Document::Loss;
    case smkOverflow:
        return Document::Overflow;
    default:
        return std::nullopt;
    }
}

// "配件编码：P001  数量必须大于0！": a document's line that is refused.
inline QString lineRefusal(const QString& partId, const QString& text) {
    return QStringLiteral("配件编码：") + partId + QStringLiteral("  ") + text;
}

// The line judged by the rule of `doc`, its refusal naming its part.
inline std::optional<QString> checkLine(Document doc, const QString& partId, double qty) {
    if (auto text = check(doc, qty)) return lineRefusal(partId, *text);
    return std::nullopt;
}

// The first of `lines` (each with `partId` and `qty`) that the rule of
// `doc` refuses, as checkLine says it.
template <class Lines> std::optional<QString> checkLines(Document doc, const Lines& lines) {
    for (const auto& l : lines)
        if (auto refusal = checkLine(doc, l.partId, l.qty)) return refusal;
    return std::nullopt;
}

} // namespace LineQuantity
