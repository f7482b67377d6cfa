#pragma once

#include <QString>

// Money computed by a statement from stored columns. A sum over line
// amounts must add the amounts the documents have, each rounded as the
// document rounds it, or a period's total differs from the sum of its days
// by the rounding of the lines (12.3457 × 0.5 twice is 6.17 + 6.17, not 12.35).
namespace MoneySql {

// SQL for `a` × `b` rounded to whole cents, a tie going to the even cent: a
// line's amount as the documents compute it (Currency::lineAmount, price ×
// quantity). `a` and `b` are SQL expressions of the caller's own columns,
// never typed input; a NULL in either gives NULL.
QString product(const QString& a, const QString& b);

// The same rounded to four decimals (Currency's price × quantity): a cost
// times a quantity, which is a cost, not money that changes hands.
QString costProduct(const QString& a, const QString& b);

} // namespace MoneySql
