#pragma once

#include "currency.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>

class TDM;

// The bulk price change ("批量调价"): sets price columns of the listed parts,
// each to a chosen price column of the same part times a whole percentage.
namespace BulkPrice {

inline constexpr int Columns = 9;

// The nine price columns, in the rule rows' order; the base choices 1 to 9
// stand for them in the same order.
const QStringList& priceColumns();
// The base choices: an empty entry (index 0: the row changes nothing), then
// "计划进价1" … "会员售价".
const QStringList& choiceTexts();
// The rows' labels: "计划进价1：" … "会员售价：".
const QStringList& targetLabels();

struct Rule {
    int base = 0;      // index into choiceTexts(); 0 leaves the target as it is
    int percent = 100; // whole number
};
using Rules = std::array<Rule, Columns>;

// "您确定要对当前选中的" + count + "个商品进行调价吗？"
QString question(int count);

// Changes the parts in the order given, and for each the rule rows 1 to 9 in
// order: target = base × percent ÷ 100, exact to four decimals (tie to
// even), the base read as it stands at that moment (a later row sees what an
// earlier row of the same part has just set). One operation-log row per rule
// row applied: "批量调价：商品编码：[" + code + "]" + target + "=" + base +
// "X" + percent + "%". One transaction: any failure throws DbError and
// leaves every price and log row as it was. Codes without a part are skipped.
void apply(TDM& dm, const QStringList& codes, const Rules& rules);

} // namespace BulkPrice
