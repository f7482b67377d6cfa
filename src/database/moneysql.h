#pragma once

#include <QString>

// Money computed by a statement from stored columns. A sum over line
// amounts must add the amounts the documents have, each rounded to four
// decimals, or a period's total differs from the sum of its days by the
// rounding of the lines (12.3457 × 0.5 twice is 6.1728 + 6.1728, not 12.3457).
namespace MoneySql {

// SQL for `a` × `b` rounded to four decimals, a tie going to the even digit:
// a line's amount as Currency computes it (price × quantity). `a` and `b`
// are SQL expressions of the caller's own columns, never typed input; a NULL
// in either gives NULL.
QString product(const QString& a, const QString& b);

} // namespace MoneySql
