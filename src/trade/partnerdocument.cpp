/*
 * Runs the save checks shared by purchase and sales entry forms, and returns the first refusal
 * together with the control it should focus.
 */
#include "partnerdocument.h"

#include "docnumbers.h"
#include "linequantity.h"

namespace PartnerDocument {

// The checks run in the form's order and the first failure wins. Line quantities are checked only
// after the header fields are present, and the number is checked last.
std::optional<Refusal> checkHeader(const std::vector<ScratchLine>& lines, const Header& h,
                                   const QString& noPartner, LineQuantity::Document kind, Currency debt) {
    if (lines.empty()) return Refusal{QStringLiteral("请选择配件信息！"), Field::Grid};
    if (h.partnerId.isEmpty()) return Refusal{noPartner, Field::Partner};
    if (h.warehouse.isEmpty()) return Refusal{QStringLiteral("请选择出货仓库！"), Field::Warehouse};
    if (h.handler.isEmpty()) return Refusal{QStringLiteral("请选择经办人！"), Field::Handler};
    if (h.settlement.isEmpty()) return Refusal{QStringLiteral("请选择付款方式！"), Field::Settlement};
    if (auto refusal = LineQuantity::checkLines(kind, lines)) return Refusal{*refusal, Field::Grid};
    if (debt.isNegative())
        return Refusal{QStringLiteral("欠款金额不能为负数，请调整后再保存！"), Field::Paid};
    // An empty number gets the day-serial message and focuses the date picker.
    if (h.number.isEmpty()) return Refusal{DocNumbers::DayFullText, Field::Date};
    return std::nullopt;
}

} // namespace PartnerDocument
