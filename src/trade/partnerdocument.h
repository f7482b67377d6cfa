#pragma once

#include "currency.h"
#include "linequantity.h"
#include "refusal.h"
#include "scratchlines.h"

#include <QString>
#include <optional>
#include <vector>

// What the purchase and sales documents share on their entry forms: the
// controls a refusal focuses and the checks before a save.
namespace PartnerDocument {

// objectNames of the entry form's controls that a refusal focuses.
namespace Field {
inline const QString Grid = QStringLiteral("DBGridEh1");
inline const QString Partner = QStringLiteral("AdvEdit1");
inline const QString Warehouse = QStringLiteral("AdvComboBox1");
inline const QString Handler = QStringLiteral("AdvComboBox2");
inline const QString Settlement = QStringLiteral("AdvComboBox3");
inline const QString Paid = QStringLiteral("AdvEdit9");
inline const QString Date = QStringLiteral("DateTimePicker2");
} // namespace Field

// The header as the checks see it.
struct Header {
    QString partnerId;
    QString warehouse;
    QString handler;
    QString settlement;
    QString number;
};

// The first refusal in the entry form's order: no lines
// ("请选择配件信息！"), no partner (`noPartner`), no warehouse, handler or
// settlement method, a line whose quantity the rule of the document `kind`
// refuses ("配件编码：…  数量必须大于0！", a return's "…数量不能为负数…"), a
// negative debt, no number (the day's serials are used up).
std::optional<Refusal> checkHeader(const std::vector<ScratchLine>& lines, const Header& header,
                                   const QString& noPartner, LineQuantity::Document kind, Currency debt);

} // namespace PartnerDocument
