#pragma once

#include <QString>
#include <QVariant>
#include <compare>
#include <cstdint>
#include <optional>
#include <stdexcept>

// Exact money: a count of ten-thousandths in a 64-bit integer, the same
// precision the account-set files store. Every price, cost, amount and balance
// the program computes goes through this type; arithmetic that leaves four
// decimals rounds to the nearest ten-thousandth, a tie going to the even digit.
//
// Prices and costs keep four decimals. Money that changes hands (a line's
// amount, a document's total, what is paid or received, a discount, an
// opening balance, a cash or bank movement, an expense) is whole cents:
// lineAmount() and toCents() give it.
//
// A value outside the range (about ±900 trillion) throws std::overflow_error
// whose what() is RangeText, in UTF-8, so that any screen showing the
// exception's text shows it in Chinese.
class Currency {
public:
    static constexpr std::int64_t Scale = 10000;
    // Decimals of money that changes hands.
    static constexpr int CentDecimals = 2;
    // "金额超出范围！": the text of every range error.
    static const char* const RangeText;
    static QString rangeText() { return QString::fromUtf8(RangeText); }

    constexpr Currency() = default;
    static constexpr Currency fromRaw(std::int64_t tenThousandths) {
        Currency c;
        c.raw_ = tenThousandths;
        return c;
    }
    static constexpr Currency fromUnits(std::int64_t units) { return fromRaw(units * Scale); }

    // A double as a person wrote it: its shortest decimal form, rounded to four
    // decimals (tie to even). Throws std::overflow_error outside the range.
    static Currency fromDouble(double value);
    // Decimal text such as "12.5", "-0.0001", " 3 " or "1e+05"; more than four
    // decimals round (tie to even). Empty or malformed text gives nullopt.
    static std::optional<Currency> parse(const QString& text);
    // A value read from SQL: NULL and empty give 0, numbers and numeric text
    // are converted; anything else throws std::invalid_argument.
    static Currency fromVariant(const QVariant& value);

    constexpr std::int64_t raw() const { return raw_; }
    double toDouble() const { return static_cast<double>(raw_) / Scale; }
    // The value to bind to a money column (REAL holding four decimals).
    QVariant toVariant() const { return QVariant(toDouble()); }

    // Fixed decimals for display and printing ("0.00" by default). Display
    // rounds half away from zero: 0.005 shows as "0.01", -0.005 as "-0.01".
    QString format(int decimals = 2) const;
    // Shortest exact text: "12.5", "-3", "0.0001".
    QString toText() const;
    // A unit price or cost as shown and printed: every decimal it keeps, and
    // at least two ("25.1234", "10.10", "12.50", "0.005"), so the reader can
    // check price × quantity against the amount.
    QString priceText() const { return raw_ % 100 == 0 ? format(2) : toText(); }

    constexpr bool isZero() const { return raw_ == 0; }
    constexpr bool isNegative() const { return raw_ < 0; }
    Currency abs() const { return fromRaw(raw_ < 0 ? -raw_ : raw_); }

    // Rounds to the given number of decimals, a tie going to the even digit.
    Currency roundedTo(int decimals) const;
    // Whole cents, a tie going to the even cent: money that changes hands.
    Currency toCents() const { return roundedTo(CentDecimals); }
    // A line's amount: price × quantity rounded once, from the exact product,
    // to whole cents (a tie to the even cent), so 10.1234 × 3 is 30.37 and
    // 0.0101 × 0.5 (0.00505) is 0.01.
    static Currency lineAmount(Currency price, double quantity);

    Currency operator-() const { return fromRaw(-raw_); }
    Currency operator+(Currency o) const;
    Currency operator-(Currency o) const;
    Currency& operator+=(Currency o) { return *this = *this + o; }
    Currency& operator-=(Currency o) { return *this = *this - o; }
    // Price × quantity and amount ÷ quantity, rounded to four decimals (tie to
    // even). The quantity is taken in its shortest decimal form, so 2.5 is
    // exactly two and a half. Division by zero throws std::domain_error.
    Currency operator*(double quantity) const;
    Currency operator/(double quantity) const;
    // Money × money (a price times a rate), rounded to four decimals.
    Currency times(Currency other) const;

    constexpr auto operator<=>(const Currency&) const = default;

private:
    std::int64_t raw_ = 0;
};

inline Currency operator*(double quantity, Currency c) {
    return c * quantity;
}

// True when `compute` (arithmetic on Currency) stays within the money range;
// false when it left it (Currency::RangeText is then what to show).
template <class F> bool moneyInRange(F&& compute) {
    try {
        compute();
        return true;
    } catch (const std::overflow_error&) {
        return false;
    }
}

// Exact decimal helpers for quantities, which the files store as doubles.
namespace Quantity {
// True when the shortest decimal forms of a and b add up to exactly 0.
bool sumIsZero(double a, double b);
// The shortest decimal form of a + b (so 0.1 + 0.2 gives 0.3).
double add(double a, double b);
// Shortest text without exponent: "2.5", "3", "-0.125".
QString toText(double quantity);
// A quantity from SQL: NULL and empty give 0.
double fromVariant(const QVariant& value);
} // namespace Quantity
