/*
 * Tests a fixed-point money type that counts ten-thousandths in a signed 64-bit raw value, and the
 * quantity, grid and number-entry helpers that must agree with it. Parsing, conversion from
 * doubles and SQL values, and arithmetic all round to four decimals with ties to even. Display
 * formatting rounds half away from zero, and line amounts are rounded once, to whole cents.
 * Overflow, division by zero and bad text throw exceptions whose messages can be shown on screen.
 * The round-trip test sends each round value through every text path so that exponent forms such
 * as 1e+05 are read back correctly.
 */
#include "currency.h"
#include "griddecimal.h"
#include "numberentry.h"

#include <gtest/gtest.h>

namespace {
// Dereferences the parsed optional without checking, so use it only for literals known to parse.
Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}
} // namespace

TEST(Currency, ParsesDecimalTextRoundingTiesToEven) {
    struct Case {
        const char* text;
        std::int64_t raw;
    } cases[] = {
        {"0", 0},           {"12.5", 125000},   {"-3", -30000},      {" 7.25 ", 72500},
        {"0.0001", 1},      {"1.23455", 12346}, {"1.23445", 12344},  {"-1.23455", -12346},
        {"2.00005", 20000}, {"2.00015", 20002}, {"1.234549", 12345}, {"+4", 40000},
        {"1e2", 1000000},   {"5.", 50000},
    };
    // raw() is the value in ten-thousandths, so 12.5 gives 125000. A fifth decimal of exactly 5 is
    // a tie decided on the written text: 1.23455 keeps an odd 5 and goes up to 1.2346, while
    // 1.23445 keeps an even 4 and stays at 1.2344. 1.234549 is below the tie and gives 1.2345.
    for (const Case& c : cases) {
        auto v = Currency::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value()) << c.text;
        EXPECT_EQ(v->raw(), c.raw) << c.text;
    }
    // Rejected: empty text, letters, two points, a doubled sign, a comma as separator and a lone
    // point. A point after digits, as in 5., is accepted above.
    for (const char* bad : {"", "abc", "1.2.3", "--1", "1,5", "."})
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(bad)).has_value()) << bad;
}

TEST(Currency, DoublesAreTakenAsWritten) {
    // 12.34565 is not exact in binary; as written it is a tie and goes to even.
    EXPECT_EQ(Currency::fromDouble(12.34565).raw(), 123456);
    // As written, 12.34575 is a tie whose kept digit 7 is odd, so it goes up to 12.3458.
    EXPECT_EQ(Currency::fromDouble(12.34575).raw(), 123458);
    // 0.1 + 0.2 is slightly above 0.3 as a double and still lands on 3000.
    EXPECT_EQ(Currency::fromDouble(0.1 + 0.2).raw(), 3000);
    EXPECT_EQ(Currency::fromDouble(-5.7143).raw(), -57143);
    // A magnitude beyond the money range throws std::overflow_error rather than wrapping.
    EXPECT_THROW(Currency::fromDouble(1e300), std::overflow_error);
}

TEST(Currency, SqlValuesConvert) {
    // A null variant and an empty string both read as zero, as a NULL money column would.
    EXPECT_EQ(Currency::fromVariant(QVariant()).raw(), 0);
    EXPECT_EQ(Currency::fromVariant(QVariant(QString())).raw(), 0);
    EXPECT_EQ(Currency::fromVariant(QVariant(3.25)).raw(), 32500);
    EXPECT_EQ(Currency::fromVariant(QVariant(7)).raw(), 70000);
    EXPECT_EQ(Currency::fromVariant(QVariant(QStringLiteral("1.5"))).raw(), 15000);
    // Text that is no number throws std::invalid_argument instead of reading as zero.
    EXPECT_THROW(Currency::fromVariant(QVariant(QStringLiteral("x"))), std::invalid_argument);
    EXPECT_DOUBLE_EQ(C("11.25").toVariant().toDouble(), 11.25);
}

TEST(Currency, DisplayRoundsHalfAwayFromZero) {
    struct Case {
        const char* value;
        int decimals;
        const char* text;
    } cases[] = {
        {"0", 2, "0.00"},       {"1.235", 2, "1.24"},        {"1.245", 2, "1.25"},
        {"-1.235", 2, "-1.24"}, {"1.2345", 2, "1.23"},       {"-0.004", 2, "0.00"},
        {"-0.005", 2, "-0.01"}, {"1234567.5", 0, "1234568"}, {"5.7143", 4, "5.7143"},
        {"3", 3, "3.000"},      {"0.0001", 6, "0.000100"},
    };
    // format rounds half away from zero at the given places, so 1.235 shows 1.24 and -1.235 shows
    // -1.24. A result that rounds to zero drops its minus sign, so -0.004 shows 0.00.
    for (const Case& c : cases)
        EXPECT_EQ(C(c.value).format(c.decimals), QString::fromUtf8(c.text)) << c.value;
    // toText drops trailing zeros and a trailing point: 12.5000 gives 12.5, and -3 stays -3.
    EXPECT_EQ(C("12.5000").toText(), QStringLiteral("12.5"));
    EXPECT_EQ(C("-3").toText(), QStringLiteral("-3"));
    EXPECT_EQ(C("0.0001").toText(), QStringLiteral("0.0001"));
}

// A price is shown with every decimal it keeps, at least two, never rounded
// to cents: 0.005 beside an amount of 0.00 must not read 0.01.
TEST(Currency, PricesShowEveryDecimalTheyKeep) {
    const std::pair<const char*, const char*> cases[] = {
        {"25.1234", "25.1234"},
        {"10.1", "10.10"},
        {"12.50", "12.50"},
        {"0.005", "0.005"},
        {"3", "3.00"},
        {"0", "0.00"},
        {"1.0209", "1.0209"},
        {"-2.5001", "-2.5001"},
        {"-0.005", "-0.005"},
        {"0.0001", "0.0001"},
        {"123456789.12", "123456789.12"},
    };
    // priceText pads to two decimals and otherwise keeps every stored decimal: 10.1 gives 10.10,
    // and 0.005 stays 0.005.
    for (const auto& [value, text] : cases)
        EXPECT_EQ(C(value).priceText(), QString::fromUtf8(text)) << value;
}

TEST(Currency, ArithmeticRoundsToFourDecimalsTiesToEven) {
    EXPECT_EQ((C("0.1") + C("0.2")).raw(), 3000);
    EXPECT_EQ((C("5") - C("7.5")).raw(), -25000);
    // Multiplying by a double rounds the exact product to four decimals, ties to even.
    EXPECT_EQ((C("4") * 2.5).raw(), 100000);
    EXPECT_EQ((C("10") / 3.5).raw(), 28571); // 2.857142… → 2.8571
    EXPECT_EQ((C("0.0001") * 0.5).raw(), 0); // 0.00005 → tie → 0.0000
    EXPECT_EQ((C("0.0003") * 0.5).raw(), 2); // 0.00015 → tie → 0.0002
    EXPECT_EQ((C("-0.0003") * 0.5).raw(), -2);
    EXPECT_EQ((C("1.0001") / 2.0).raw(), 5000); // 0.50005 → 0.5000
    EXPECT_EQ((C("1.0003") / 2.0).raw(), 5002); // 0.50015 → 0.5002
    EXPECT_EQ((C("3.3333") * 0.001).raw(), 33); // 0.0033333
    // times multiplies two money values: 12.5 × 0.5 = 6.25, raw 62500.
    EXPECT_EQ(C("12.5").times(C("0.5")).raw(), 62500);
    // Division by zero throws std::domain_error instead of giving an infinite or undefined value.
    EXPECT_THROW(C("1") / 0.0, std::domain_error);
    // roundedTo also breaks ties to even. 1.23455 is stored as 1.2346 and rounds down to 1.23.
    // 1.235 goes up to 1.24 because 3 is odd, and 1.225 goes down to 1.22 because 2 is even.
    EXPECT_EQ(C("1.23455").roundedTo(2), C("1.23"));
    EXPECT_EQ(C("1.235").roundedTo(2), C("1.24"));
    EXPECT_EQ(C("1.225").roundedTo(2), C("1.22"));
}

// Money that changes hands is whole cents: a line's amount is rounded once,
// from the exact product, to the cent (a tie to the even cent).
TEST(Currency, LineAmountsAreWholeCentsOfTheExactProduct) {
    struct Case {
        const char* price;
        double qty;
        const char* amount;
    } cases[] = {
        {"10.1234", 3, "30.37"},  // 30.3702
        {"10.12345", 3, "30.37"}, // the price keeps four decimals: 10.1234
        {"12.3457", 0.5, "6.17"}, // 6.17285
        {"0.0101", 0.5, "0.01"},  // 0.00505: once from the product, not 0.0050 then 0.00
        {"10.125", 1, "10.12"},   // a tie to the even cent
        {"10.135", 1, "10.14"},
        {"-10.125", 1, "-10.12"},
        {"10.125", -1, "-10.12"},
        {"3.3333", 3, "10"}, // 9.9999
        {"0.0049", 1, "0"},
        {"199.9999", 1.25, "250"}, // 249.999875
        {"123456.7891", 1234.5, "152407406.14"},
    };
    // lineAmount multiplies price by quantity exactly and rounds once, to the cent. Its raw value
    // is therefore a multiple of 100, which the second check confirms for each case.
    for (const Case& c : cases) {
        // Labels any failure with the case's price and quantity.
        SCOPED_TRACE(std::string(c.price) + " x " + std::to_string(c.qty));
        EXPECT_EQ(Currency::lineAmount(C(c.price), c.qty), C(c.amount));
        EXPECT_EQ(Currency::lineAmount(C(c.price), c.qty).raw() % 100, 0);
    }
    // toCents rounds to whole cents with ties to even: 0.005 gives 0, 0.015 and -0.015 give ±0.02.
    // Parsing first cuts 500.12345 to 500.1234, which gives 500.12.
    EXPECT_EQ(C("500.12345").toCents(), C("500.12"));
    EXPECT_EQ(C("12.34567").toCents(), C("12.35"));
    EXPECT_EQ(C("1000.12345").toCents(), C("1000.12"));
    EXPECT_EQ(C("0.005").toCents(), C("0"));
    EXPECT_EQ(C("0.015").toCents(), C("0.02"));
    EXPECT_EQ(C("-0.015").toCents(), C("-0.02"));
}

// Every error of the money type is in Chinese: a screen may show its text.
TEST(Currency, RangeErrorsSayWhatTheyAreInChinese) {
    // Runs the callable and returns the exception's message decoded as UTF-8, or an empty string
    // if nothing was thrown. An empty string fails each comparison below.
    const auto text = [](auto&& f) {
        try {
            f();
        } catch (const std::exception& e) {
            return QString::fromUtf8(e.what());
        }
        return QString();
    };
    EXPECT_EQ(Currency::rangeText(), QStringLiteral("金额超出范围！"));
    // 9999999 × 99999999 is about 1e15, past the 9e14 top of the money range, so the next calls
    // throw the range error.
    const Currency big = C("9999999");
    EXPECT_EQ(text([&] { (void)Currency::lineAmount(big, 99999999); }), QStringLiteral("金额超出范围！"));
    EXPECT_EQ(text([&] { (void)(big * 99999999.0); }), QStringLiteral("金额超出范围！"));
    EXPECT_EQ(text([&] { (void)(big * 1e30); }), QStringLiteral("金额超出范围！"));
    EXPECT_EQ(text([&] { (void)Currency::fromDouble(1e300); }), QStringLiteral("金额超出范围！"));
    EXPECT_EQ(text([&] { (void)(C("1") / 0.0); }), QStringLiteral("除数不能为零！"));
    EXPECT_EQ(text([&] { (void)Currency::fromVariant(QStringLiteral("abc")); }),
              QStringLiteral("不是有效的金额：abc"));
    // moneyInRange runs the callable and tells whether it finished without the range error.
    // 9999999 × 9999999 is about 1e14, inside the range.
    EXPECT_FALSE(moneyInRange([&] { (void)Currency::lineAmount(big, 99999999); }));
    EXPECT_TRUE(moneyInRange([&] { (void)Currency::lineAmount(big, 9999999); }));
}

TEST(Currency, ComparesExactly) {
    // Equality compares raw counts, so 0.1 + 0.2 equals 0.3 exactly, unlike with doubles.
    EXPECT_EQ(C("0.1") + C("0.2"), C("0.3"));
    EXPECT_LT(C("-0.0001"), C("0"));
    EXPECT_TRUE(C("0.0000").isZero());
    EXPECT_EQ(C("-2.5").abs(), C("2.5"));
}

TEST(Quantity, ExactDecimalHelpers) {
    EXPECT_TRUE(Quantity::sumIsZero(0.0, 0.0));
    EXPECT_TRUE(Quantity::sumIsZero(0.3, -(0.1 + 0.2)) == false); // 0.30000000000000004 as written
    // add returns the decimal sum of the written values, so 0.1 + 0.2 gives exactly 0.3.
    EXPECT_DOUBLE_EQ(Quantity::add(0.1, 0.2), 0.3);
    EXPECT_EQ(Quantity::toText(2.5), QStringLiteral("2.5"));
    EXPECT_EQ(Quantity::toText(3.0), QStringLiteral("3"));
    EXPECT_EQ(Quantity::toText(-0.125), QStringLiteral("-0.125"));
    // 1e-7 prints as plain decimal digits rather than with an exponent.
    EXPECT_EQ(Quantity::toText(1e-7), QStringLiteral("0.0000001"));
    EXPECT_DOUBLE_EQ(Quantity::fromVariant(QVariant()), 0.0);
}

// Round values print shortest with an exponent ("1e+05"); every one the
// program can store reads back from its own text, as money, as a quantity,
// as a typed field and as a grid cell, whatever its size up to the range.
TEST(Currency, RoundValuesOfEverySizeRoundTripThroughTheirText) {
    struct Case {
        double value;
        const char* exponentText; // as a double prints shortest
        const char* text;         // the program's own text
        const char* shown;        // two decimals
    } cases[] = {
        {1e5, "1e+05", "100000", "100000.00"},
        {2e5, "2e+05", "200000", "200000.00"},
        {-1e5, "-1e+05", "-100000", "-100000.00"},
        {1e6, "1e+06", "1000000", "1000000.00"},
        {1.5e6, "1.5e+06", "1500000", "1500000.00"},
        {1e7, "1e+07", "10000000", "10000000.00"},
        {3e8, "3e+08", "300000000", "300000000.00"},
        {1e12, "1e+12", "1000000000000", "1000000000000.00"},
        {9e14, "9e+14", "900000000000000", "900000000000000.00"}, // the top of the money range
        {1e-4, "1e-04", "0.0001", "0.00"},
        {5e-4, "5e-04", "0.0005", "0.00"},
    };
    // Each value goes through every path: money text, parsing of the plain, exponent and
    // upper-case exponent forms, SQL variants, a trip through double, quantity text, number entry
    // and grid cells. Each path must give the same raw count.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        const Currency money = Currency::fromDouble(c.value);
        EXPECT_EQ(money.toText(), text);
        EXPECT_EQ(money.format(2), QString::fromUtf8(c.shown));
        EXPECT_EQ(Currency::parse(text), money);
        EXPECT_EQ(Currency::parse(QString::fromUtf8(c.exponentText)), money);
        EXPECT_EQ(Currency::parse(QString::fromUtf8(c.exponentText).toUpper()), money);
        EXPECT_EQ(Currency::fromVariant(QVariant(c.value)), money);
        EXPECT_EQ(Currency::fromVariant(QVariant(QString::fromUtf8(c.exponentText))), money);
        EXPECT_EQ(Currency::fromDouble(money.toDouble()), money);
        // Cutting the raw count down to a multiple of 100 matches toCents here because none of
        // these values has a part below a cent of half a cent or more. 1e-4 and 5e-4 both give
        // zero either way.
        EXPECT_EQ(Currency::fromRaw(money.raw() / 100 * 100), money.toCents()) << "whole cents stay";

        EXPECT_EQ(Quantity::toText(c.value), text);
        EXPECT_EQ(Quantity::fromVariant(QVariant(text)), c.value);
        EXPECT_TRUE(Quantity::sumIsZero(c.value, -c.value));
        EXPECT_EQ(Quantity::add(c.value, 0), c.value);

        EXPECT_EQ(NumberEntry::moneyEdited(money), text);
        EXPECT_EQ(NumberEntry::moneyShown(money), QString::fromUtf8(c.shown));
        // Only values under 1e13 are typed back, because a money field takes fewer whole digits
        // than the range allows: 1e12 is tested and 9e14 is skipped.
        if (money.abs() < C("10000000000000")) { // the whole digits a money field takes
            const NumberEntry::Reading typed = NumberEntry::read(NumberEntry::moneyEdited(money), {});
            ASSERT_TRUE(typed.ok());
            EXPECT_EQ(typed.money, money);
        }

        EXPECT_EQ(GridDecimal::shortest(c.value), text);
        // The grid converts both the double and its plain text to the same raw count as the money
        // type.
        EXPECT_EQ(GridDecimal::toTenThousandths(QVariant(c.value)), money.raw());
        EXPECT_EQ(GridDecimal::toTenThousandths(QVariant(text)), money.raw());
    }
    // Quantities beyond the money range still show in full.
    EXPECT_EQ(Quantity::toText(1e20), QStringLiteral("100000000000000000000"));
    // Quantity text is not bound by the money range.
    EXPECT_EQ(NumberEntry::quantityText(123456789.0), QStringLiteral("123456789"));
    EXPECT_DOUBLE_EQ(NumberEntry::read(QStringLiteral("123456789"), {NumberEntry::Kind::Quantity}).quantity,
                     123456789.0);
}

// Arithmetic that reaches a round value: a line of 1000 × 100.00, stock
// from 99,999 to 100,000, a balance paid down to nothing.
TEST(Currency, ArithmeticReachingRoundValuesStaysExact) {
    // Products, quotients and sums that land on round values compare equal to the parsed round
    // value, with nothing left over from binary arithmetic.
    EXPECT_EQ(Currency::lineAmount(C("100"), 1000), C("100000"));
    EXPECT_EQ(Currency::lineAmount(C("0.1"), 1e6), C("100000"));
    EXPECT_EQ(C("100") * 1000.0, C("100000"));
    EXPECT_EQ(C("100000") / 1e5, C("1"));
    EXPECT_EQ(C("1500000") / 1.5e6, C("1"));
    EXPECT_EQ(C("99999.99") + C("0.01"), C("100000"));
    EXPECT_EQ(C("200000") - C("200000"), C("0"));
    EXPECT_EQ(Quantity::add(99999, 1), 100000.0);
    EXPECT_EQ(Quantity::add(1e5, -1e5), 0.0);
    EXPECT_EQ(Quantity::add(999999.5, 0.5), 1e6);
    EXPECT_TRUE(Quantity::sumIsZero(1e5, -(99999.0 + 1)));
    // The quantity sum 100000 prints in full, not as 1e+05.
    EXPECT_EQ(Quantity::toText(Quantity::add(99999, 1)), QStringLiteral("100000"));
}

// An exponent's sign is read; anything else after the "e" is no number.
TEST(Currency, ExponentsReadWithEitherSignAndNothingElse) {
    struct Case {
        const char* text;
        const char* value;
    } cases[] = {
        {"1e5", "100000"},         {"1e+5", "100000"},
        {"1E+05", "100000"},       {"-1e+05", "-100000"},
        {"2.5e+3", "2500"},        {"2.5e-3", "0.0025"},
        {"1.23456e+2", "123.456"}, {"+1e+00", "1"},
        {"1.0e+05", "100000"},     {"9.0e+14", "900000000000000"}, // a point before the exponent
    };
    // Each accepted form, including one with a point before the exponent, must equal the plain
    // decimal it stands for.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto v = Currency::parse(QString::fromUtf8(c.text));
        ASSERT_TRUE(v.has_value());
        EXPECT_EQ(*v, C(c.value));
    }
    // Rejected: an exponent with no digits, two signs, a space, a fractional exponent, no digits
    // before the e, and trailing letters.
    for (const char* bad : {"1e", "1e+", "1e-", "1e+-5", "1e-+5", "1e++5", "1e 5", "1e5.0", "e5", "1e+5x"})
        EXPECT_FALSE(Currency::parse(QString::fromUtf8(bad)).has_value()) << bad;
}
