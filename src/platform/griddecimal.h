#pragma once

#include <QString>
#include <QVariant>
#include <cstdint>
#include <optional>

// Exact decimal arithmetic for what a grid shows: footer sums and numbers
// with fixed decimals. A value is taken in its shortest decimal form and held
// as ten-thousandths, so a column of money sums exactly (0.1 + 0.2 is 0.3).
namespace GridDecimal {
// A number, or numeric text, as ten-thousandths (rounded to four decimals, a
// tie going to the even digit). nullopt for NULL, empty or non-numeric text
// and for values out of range.
std::optional<std::int64_t> toTenThousandths(const QVariant& value);
// Fixed decimals (0..4), rounding half away from zero.
QString format(std::int64_t tenThousandths, int decimals);
// Shortest decimal text of a double, without exponent.
QString shortest(double value);
// True for the numeric QVariant types.
bool isNumber(const QVariant& value);
} // namespace GridDecimal
