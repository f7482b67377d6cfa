#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// Numbers as a grid reads them from its cells. A value is taken in its
// shortest decimal form and held as ten-thousandths (shown through Currency),
// so a column of money sums exactly (0.1 + 0.2 is 0.3).
namespace GridDecimal {
// A number, or numeric text, as ten-thousandths (rounded to four decimals, a
// tie going to the even digit). nullopt for NULL, empty or non-numeric text
// and for values out of range.
std::optional<std::int64_t> toTenThousandths(const QVariant& value);
// Shortest decimal text of a double, without exponent.
QString shortest(double value);
// True for the numeric QVariant types.
bool isNumber(const QVariant& value);
} // namespace GridDecimal
