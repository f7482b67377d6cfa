#include "numberentry.h"

#include <gtest/gtest.h>

using NumberEntry::Kind;
using NumberEntry::Problem;

namespace {

// What a field keeps of a typed text: its value as text, or the reason of the refusal.
std::string outcome(const QString& text, Kind kind, bool allowNegative = false) {
    const NumberEntry::Reading r = NumberEntry::read(text, {kind, allowNegative});
    if (!r.ok()) return "refused: " + NumberEntry::problemText(r.problem).toStdString();
    switch (kind) {
    case Kind::Money:
    case Kind::Amount:
        return r.money.toText().toStdString();
    case Kind::Quantity:
        return NumberEntry::quantityText(r.quantity).toStdString();
    case Kind::Whole:
        return std::to_string(r.whole);
    }
    return {};
}

} // namespace

// One row per typed text: what a price, a quantity and a whole-number field
// (none of them taking negatives) keep of it.
TEST(NumberEntry, EachKindKeepsWhatWasMeantOrRefusesWithItsReason) {
    const std::string notANumber = "refused: 不是有效的数字";
    const std::string comma = "refused: 不能含逗号";
    const std::string digits = "refused: 整数位数太多";
    const std::string negative = "refused: 不能为负数";
    const std::string fraction = "refused: 只能是整数";
    struct Case {
        const char* typed;
        std::string money, quantity, whole;
    } cases[] = {
        {"2.5", "2.5", "2.5", fraction},
        {"1.0209", "1.0209", "1.0209", fraction},
        {"9.9999", "9.9999", "9.9999", fraction},
        {"9.99995", "10", "9.99995", fraction}, // money rounds past four decimals, a tie to even
        {"0.12345", "0.1234", "0.12345", fraction},
        {"0.1234567", "0.1235", "refused: 小数位数太多", fraction},
        {"-5", negative, negative, negative},
        {"-0", "0", "0", "0"},
        {"abc", notANumber, notANumber, notANumber},
        {"abc12.5x", notANumber, notANumber, notANumber},
        {"12.5x", notANumber, notANumber, notANumber},
        {"1.2.3", notANumber, notANumber, notANumber},
        {"1e3", notANumber, notANumber, notANumber},
        {"-", notANumber, notANumber, notANumber},
        {".", notANumber, notANumber, notANumber},
        {"１２", notANumber, notANumber, notANumber}, // full-width digits
        {"1,234.50", comma, comma, comma},
        {"1，234", comma, comma, comma},
        {"12345678901234567", digits, digits, digits},
        {"1234567890123", "1234567890123", digits, digits},
        {"999999999", "999999999", "999999999", "999999999"},
        {"", "0", "0", "0"},
        {"   ", "0", "0", "0"},
        {" 12 ", "12", "12", "12"},
        {"+3", "3", "3", "3"},
        {"007", "7", "7", "7"},
        {".5", "0.5", "0.5", fraction},
        {"2.", "2", "2", "2"},
        {"2.000", "2", "2", "2"},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(outcome(typed, Kind::Money), c.money) << "money " << c.typed;
        EXPECT_EQ(outcome(typed, Kind::Quantity), c.quantity) << "quantity " << c.typed;
        EXPECT_EQ(outcome(typed, Kind::Whole), c.whole) << "whole " << c.typed;
    }
}

// An amount of money takes at most two decimals: more are refused, never
// rounded away, and a price (Kind::Money) keeps four.
TEST(NumberEntry, AmountsTakeAtMostTwoDecimals) {
    const std::string decimals = "refused: 小数位数太多";
    struct Case {
        const char* typed;
        std::string amount, price;
    } cases[] = {
        {"99.99999", decimals, "100"},
        {"12.345", decimals, "12.345"},
        {"12.34", "12.34", "12.34"},
        {"12.3", "12.3", "12.3"},
        {"12.340", "12.34", "12.34"}, // trailing zeros are no decimals
        {"0.001", decimals, "0.001"},
        {"1.0209", decimals, "1.0209"},
        {"abc", "refused: 不是有效的数字", "refused: 不是有效的数字"},
        {"12.5x", "refused: 不是有效的数字", "refused: 不是有效的数字"},
        {"1234567890123.45", "1234567890123.45", "1234567890123.45"},
        {"12345678901234", "refused: 整数位数太多", "refused: 整数位数太多"},
        {"-5", "refused: 不能为负数", "refused: 不能为负数"},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(outcome(typed, Kind::Amount), c.amount) << "amount " << c.typed;
        EXPECT_EQ(outcome(typed, Kind::Money), c.price) << "price " << c.typed;
    }
    EXPECT_EQ(NumberEntry::hint({Kind::Amount, true}), "请输入金额，如 12.50，最多13位整数、2位小数");
    EXPECT_EQ(NumberEntry::refusal("实付", Problem::TooManyDecimals), "实付小数位数太多，请重新输入！");
}

// A field takes no exponent: one that writes a number within the field's
// range is no number to it; one beyond it (a spreadsheet's "1.5E+15") is
// refused for its size, money as out of range.
TEST(NumberEntry, ANumberWithAnExponentBeyondTheFieldSaysItIsTooLarge) {
    const std::string notANumber = "refused: 不是有效的数字";
    const std::string range = "refused: 金额超出范围";
    const std::string digits = "refused: 整数位数太多";
    struct Case {
        const char* typed;
        std::string price, amount, quantity, whole;
    } cases[] = {
        {"1.5E+15", range, range, digits, digits},
        {"1E+20", range, range, digits, digits},
        {"1e20", range, range, digits, digits},
        {"-1.5E+15", range, range, digits, digits},
        {"0.0001E+18", range, range, digits, digits},
        {"9.99E+12", notANumber, notANumber, digits, digits},
        {"1E+9", notANumber, notANumber, digits, digits},
        {"1e3", notANumber, notANumber, notANumber, notANumber},
        {"1.5E-15", notANumber, notANumber, notANumber, notANumber},
        {"0E+99", notANumber, notANumber, notANumber, notANumber},
        {"1E+", notANumber, notANumber, notANumber, notANumber},
        {"1E+20x", notANumber, notANumber, notANumber, notANumber},
    };
    for (const Case& c : cases) {
        const QString typed = QString::fromUtf8(c.typed);
        EXPECT_EQ(outcome(typed, Kind::Money, true), c.price) << "price " << c.typed;
        EXPECT_EQ(outcome(typed, Kind::Amount, true), c.amount) << "amount " << c.typed;
        EXPECT_EQ(outcome(typed, Kind::Quantity, true), c.quantity) << "quantity " << c.typed;
        EXPECT_EQ(outcome(typed, Kind::Whole, true), c.whole) << "whole " << c.typed;
    }
    EXPECT_EQ(NumberEntry::refusal("实付", Problem::OutOfRange), "实付金额超出范围，请重新输入！");
    // A field named for an amount says 金额 once.
    for (const char* field : {"期初金额", "付款金额", "出款金额"})
        EXPECT_EQ(NumberEntry::refusal(QString::fromUtf8(field), Problem::OutOfRange),
                  QString::fromUtf8(field) + "超出范围，请重新输入！");
    EXPECT_EQ(NumberEntry::refusal("付款金额", Problem::Negative), "付款金额不能为负数，请重新输入！");
}

// A negative number a sheet writes with an exponent is written out digit
// for digit, negative.
TEST(NumberEntry, ANumberWithAnExponentIsWrittenOutWithItsSign) {
    const struct {
        const char* text;
        const char* written;
    } cases[] = {{"-1.5E+03", "-1500"}, {"-2.5e-3", "-0.0025"}};
    for (const auto& c : cases)
        EXPECT_EQ(NumberEntry::writtenOut(QString::fromUtf8(c.text), 15), QString::fromUtf8(c.written))
            << c.text;
}

TEST(NumberEntry, NegativesPassWhereAllowed) {
    EXPECT_EQ(outcome("-5", Kind::Quantity, true), "-5");
    EXPECT_EQ(outcome("-1.0209", Kind::Money, true), "-1.0209");
    EXPECT_EQ(outcome("-12", Kind::Whole, true), "-12");
    // A money value that rounds to zero is no negative.
    EXPECT_EQ(outcome("-0.00001", Kind::Money), "0");
}

TEST(NumberEntry, QuantitiesKeepEveryTypedDecimalThroughADouble) {
    for (const char* typed : {"0.1", "2.5", "123456789.123456", "0.000001", "999999999.999999"}) {
        const auto r = NumberEntry::read(QString::fromLatin1(typed), {Kind::Quantity, false});
        ASSERT_TRUE(r.ok()) << typed;
        EXPECT_EQ(NumberEntry::quantityText(r.quantity), typed);
    }
}

TEST(NumberEntry, MessagesNameTheFieldAndWhatItTakes) {
    EXPECT_EQ(NumberEntry::refusal("期初库存", Problem::Negative), "期初库存不能为负数，请重新输入！");
    EXPECT_EQ(NumberEntry::refusal("每包数量", Problem::Fraction), "每包数量只能是整数，请重新输入！");
    EXPECT_EQ(NumberEntry::hint({Kind::Whole, false}), "请输入整数，如 12，最多9位，不能为负数");
    EXPECT_EQ(NumberEntry::hint({Kind::Money, true}), "请输入金额，如 12.50，最多13位整数、4位小数");
    EXPECT_EQ(NumberEntry::moneyShown(*Currency::parse("1.0209")), "1.02");
    EXPECT_EQ(NumberEntry::moneyEdited(*Currency::parse("1.0209")), "1.0209");
    EXPECT_EQ(NumberEntry::moneyEdited(*Currency::parse("12.50")), "12.5");
    EXPECT_EQ(NumberEntry::moneyEdited(Currency()), "0");
}

// A quantity field takes the decimals it is given (a document's three,
// hours two), else six; its hint says how many.
TEST(NumberEntry, AQuantityTakesTheDecimalsOfItsField) {
    using NumberEntry::Kind;
    using NumberEntry::Problem;
    const struct {
        int decimals;
        const char* text;
        Problem problem;
    } cases[] = {
        {3, "12.345", Problem::None},
        {3, "12.3450", Problem::None},
        {3, "12.3456", Problem::TooManyDecimals},
        {3, "12.345678", Problem::TooManyDecimals},
        {2, "1.25", Problem::None},
        {2, "1.234567", Problem::TooManyDecimals},
        {-1, "12.345678", Problem::None},
        {-1, "12.3456789", Problem::TooManyDecimals},
    };
    for (const auto& c : cases) {
        const NumberEntry::Rules rules{Kind::Quantity, true, c.decimals};
        EXPECT_EQ(NumberEntry::read(QString::fromLatin1(c.text), rules).problem, c.problem)
            << c.decimals << " " << c.text;
    }
    EXPECT_TRUE(NumberEntry::hint({Kind::Quantity, true, 3}).contains(QStringLiteral("3位小数")));
}
