#pragma once

#include "currency.h"

#include <QString>

// Money computed by a statement from stored columns. A sum over line
// amounts must add the amounts the documents have, each rounded as the
// document rounds it, or a period's total differs from the sum of its days
// by the rounding of the lines (12.3457 × 0.5 twice is 6.17 + 6.17, not 12.35).
namespace MoneySql {

// SQL for `a` × `b` rounded to whole cents, a tie going to the even cent: a
// line's amount as the documents compute it (Currency::lineAmount, price ×
// quantity), through the connection's round_product (sqliteengine.h), which
// works it out in doubles with a tie band (stored prices have four decimals
// and quantities a few, so the exact product has at most ten). `a` and `b`
// are SQL expressions of the caller's own columns, never typed input; a NULL
// in either gives NULL.
QString product(const QString& a, const QString& b);

// What product() yields for the values `a` and `b`, for the figures the
// program sums itself over rows it reads: the same value to the last bit.
double product(double a, double b);

// The same rounded to four decimals (Currency's price × quantity): a cost
// times a quantity, which is a cost, not money that changes hands.
QString costProduct(const QString& a, const QString& b);

// An amount as a count of whole cents, as it shows: to four decimals, as the
// files store amounts, then to the cent, a half cent away from zero
// (Currency::format); 12.345 is 1235 cents.
// A document's open amount (what it still owes) is tested through this and
// nothing else: a difference of stored amounts that is not 0 only by the
// binary rounding of REAL (510.12 − 490.00 − 20.12) is 0, and a document whose
// open amount shows as 0.00 is settled in every list. SQL for `a`, an SQL
// expression of the caller's own columns, never typed input; NULL gives NULL.
QString cents(const QString& a);
// The same for an amount read into Currency.
std::int64_t cents(Currency a);

} // namespace MoneySql
