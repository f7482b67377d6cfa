#pragma once

#include "currency.h"

#include <QString>
#include <optional>

// The rules of the number fields of every form, free of widgets: what a typed
// text means, what a field refuses and how its value is shown. A field never
// guesses: a text it cannot take is refused with the reason, and its value
// stays what it was.
namespace NumberEntry {

enum class Kind {
    Money,    // a price or cost (Currency): up to 13 whole digits; beyond four decimals rounds (tie to even)
    Amount,   // money that changes hands (Currency): up to 13 whole digits and two decimals
    Quantity, // a stock quantity (stored as a double): up to 9 whole digits and 6 decimals, kept exactly
    Whole,    // a whole number: up to 9 digits
};

struct Rules {
    Kind kind = Kind::Money;
    bool allowNegative = true;
    // The most decimals a quantity takes (three for a document's quantities,
    // two for hours); -1 for the kind's own limit.
    int decimals = -1;
};

// Why a typed text is not a value of the field.
enum class Problem {
    None,
    NotANumber,      // "abc", "1.2.3", "12x"
    Grouping,        // "1,234.50": digits grouped with commas
    TooManyDigits,   // more whole digits than the field holds
    TooManyDecimals, // an amount with more than two decimals, a quantity with more than its field takes
    Fraction,        // "2.5" where only whole numbers go
    Negative,        // "-5" where negatives are refused
    OutOfRange,      // "1.5E+15" where money goes: a number beyond any amount
};

// The reason as it follows a field's name: "不能为负数" makes
// "期初库存不能为负数，请重新输入！". Empty for Problem::None.
QString problemText(Problem problem);
// What the field takes, for its tooltip: "只能输入整数，如 12".
QString hint(const Rules& rules);
// The refusal a form shows when it saves: "期初库存不能为负数，请重新输入！".
QString refusal(const QString& fieldName, Problem problem);

// A typed text read by a field's rules. Blanks around the text are ignored;
// an empty text is 0. Only the member of the field's kind is set, and only
// when there is no problem.
struct Reading {
    Problem problem = Problem::None;
    Currency money;      // Kind::Money and Kind::Amount
    double quantity = 0; // Kind::Quantity: the double nearest the typed decimal; Kind::Whole too
    qint64 whole = 0;    // Kind::Whole
    bool ok() const { return problem == Problem::None; }
};
Reading read(const QString& text, const Rules& rules);

// A number written with an exponent, written out in full, digit for digit
// ("2.5e-7": "0.00000025", "1.5E+06": "1500000"), so that a field judges it
// as that value; std::nullopt when `text` is no such number or its value has
// more than `mostWholeDigits` whole digits.
std::optional<QString> writtenOut(const QString& text, int mostWholeDigits);

// True when a price's text holds more decimals than a price keeps, so that
// its value is rounded ("12.345678"); trailing zeros are no decimals
// ("12.34560" is not rounded).
bool roundsPrice(const QString& text);

// Money as shown outside editing: two decimals ("1.02" for 1.0209).
QString moneyShown(Currency value);
// Money while it is edited: every stored decimal, no trailing zeros ("1.0209", "12.5", "0").
QString moneyEdited(Currency value);
// A quantity as shown and edited: its shortest exact text ("2.5", "3").
QString quantityText(double value);

} // namespace NumberEntry
