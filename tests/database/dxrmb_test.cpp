/*
 * Checks that DXRmb turns amount text into capital Chinese money words, and that DXRmbOf gives the
 * words for a Currency's two-decimal figure. Each test loops over a table of cases and streams the
 * input into the failure message.
 */
#include "dxrmb.h"

#include <gtest/gtest.h>

namespace {
struct Case {
    const char* amount;
    const char* words;
};
} // namespace

// The cases cover zeros inside a group and across the 万 and 亿 groups, signs, surrounding spaces
// and trailing zero decimals. A third decimal is cut, not rounded: "12.345" reads as 叁角肆分.
TEST(DXRmb, WritesAmountTextsInCapitalWords) {
    const Case cases[] = {
        {"0", "零元整"},
        {"80", "捌拾元整"},
        {"-80", "负捌拾元整"},
        {"10", "壹拾元整"},
        {"101", "壹佰零壹元整"},
        {"1010", "壹仟零壹拾元整"},
        {"1234.5", "壹仟贰佰叁拾肆元伍角"},
        {"1234.56", "壹仟贰佰叁拾肆元伍角陆分"},
        {"1234.05", "壹仟贰佰叁拾肆元零伍分"},
        {"1234.50", "壹仟贰佰叁拾肆元伍角"},
        {"1234.00", "壹仟贰佰叁拾肆元整"},
        {"12.345", "壹拾贰元叁角肆分"},
        {"10005", "壹万零伍元整"},
        {"100500", "壹拾万零伍佰元整"},
        {"1200000", "壹佰贰拾万元整"},
        {"100000000", "壹亿元整"},
        {"100010000", "壹亿零壹万元整"},
        {"120000000", "壹亿贰仟万元整"},
        {"1000000000", "壹拾亿元整"},
        {"123456789012", "壹仟贰佰叁拾肆亿伍仟陆佰柒拾捌万玖仟零壹拾贰元整"},
        {" 80 ", "捌拾元整"},
        {"-12.05", "负壹拾贰元零伍分"},
        {"1000000005", "壹拾亿零伍元整"},
        {"100100000", "壹亿零壹拾万元整"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DXRmb(QString::fromUtf8(c.amount)), QString::fromUtf8(c.words)) << c.amount;
}

// Texts the steps alone would turn into words that misstate the amount.
TEST(DXRmb, NeverMisstatesSmallZeroOrPaddedAmounts) {
    // Amounts under one yuan have no 元 part, so "0.5" gives just 伍角. Empty text and "-0" both read
    // as zero.
    const Case cases[] = {
        {"0.5", "伍角"},        {"0.05", "伍分"},  {"0.55", "伍角伍分"}, {"-0.5", "负伍角"},
        {"0.00", "零元整"},     {"0.0", "零元整"}, {"-0", "零元整"},     {"1234.0", "壹仟贰佰叁拾肆元整"},
        {"0012", "壹拾贰元整"}, {"", "零元整"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DXRmb(QString::fromUtf8(c.amount)), QString::fromUtf8(c.words)) << c.amount;
}

// The words printed beside a "0.00" figure come from that very figure.
TEST(DXRmbOf, MatchesTheTwoDecimalFigure) {
    struct AmountCase {
        std::int64_t raw;
        const char* figure;
        const char* words;
    };
    // raw counts ten-thousandths, so 1250 is 0.125 and 12345678 is 1234.5678.
    const AmountCase cases[] = {
        {1250, "0.13", "壹角叁分"},                        // 0.125: the figure rounds half away from zero
        {12345650, "1234.57", "壹仟贰佰叁拾肆元伍角柒分"}, // 1234.565
        {-800000, "-80.00", "负捌拾元整"},
        {0, "0.00", "零元整"},
        {49, "0.00", "零元整"},                            // 0.0049 prints as nothing
        {12345678, "1234.57", "壹仟贰佰叁拾肆元伍角柒分"}, // a third decimal rounds, never cuts
    };
    for (const AmountCase& c : cases) {
        const Currency amount = Currency::fromRaw(c.raw);
        EXPECT_EQ(amount.format(2), c.figure) << c.raw;
        // The words follow the rounded figure, so 1234.5678 reads 柒分. DXRmb on text would cut it
        // to 陆分.
        EXPECT_EQ(DXRmbOf(amount), QString::fromUtf8(c.words)) << c.raw;
    }
}
