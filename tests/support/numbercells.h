#pragma once

#include "workbookfixture.h"

#include <QString>
#include <QVariant>
#include <vector>

// The number cells every workbook import must read alike: numbers whatever
// their display format, round amounts the sheet gives in full, text with
// digits grouped by thousands and blanks around it, and what is no number.
struct NumberCell {
    const char* label;
    QVariant cell;                    // as writeWorkbook writes it
    const char* value;                // the number read; nullptr for an empty cell
    const char* refused;              // the text the refusal quotes; nullptr when read
    const char* problem = "不是数字"; // what the refusal says of the text
    // The refusal of the row, naming `column`: "零售价格不是数字：abc".
    QString refusal(const QString& column) const {
        return column + QString::fromUtf8(problem) + QStringLiteral("：") + QString::fromUtf8(refused);
    }
};

inline const std::vector<NumberCell>& numberCells() {
    auto text = [](const char* t) { return QVariant(QString::fromUtf8(t)); };
    static const std::vector<NumberCell> cells{
        {"number", 1000, "1000", nullptr},
        {"decimal number", 2.5, "2.5", nullptr},
        {"round amount", 120000, "120000", nullptr},
        {"round amount printed with an exponent", 100000, "100000", nullptr},
        {"round amount as text", text("200000"), "200000", nullptr},
        {"grouped format", QVariant::fromValue(FormattedNumber{1000, "#,##0.00"}), "1000", nullptr},
        {"grouped round amount", QVariant::fromValue(FormattedNumber{1500000, "#,##0"}), "1500000", nullptr},
        {"currency format", QVariant::fromValue(FormattedNumber{1234.5, "\xC2\xA5#,##0.00"}), "1234.5",
         nullptr},
        {"percent format", QVariant::fromValue(FormattedNumber{0.25, "0.00%"}), "0.25", nullptr},
        {"text", text("12.75"), "12.75", nullptr},
        {"grouped text", text("1,000"), "1000", nullptr},
        {"grouped text with decimals and blanks", text(" 2,000.50 "), "2000.5", nullptr},
        {"full-width comma",
         text("1\xEF\xBC\x8C"
              "000"),
         "1000", nullptr},
        // Written with an exponent: decimals, negative exponents and large
        // values read in full, whatever notation the sheet used.
        {"exponent with decimals", text("1.5E+06"), "1500000", nullptr},
        {"exponent with many decimals", text("1.23456789E+04"), "12345.6789", nullptr},
        {"negative exponent", text("2.5e-3"), "0.0025", nullptr},
        {"exponent without decimals", text("1e+05"), "100000", nullptr},
        {"exponent too large", text("9.99e14"), nullptr, "9.99e14", "整数位数太多"},
        {"ideographic blanks",
         text("\xE3\x80\x80"
              "12\xE3\x80\x80"),
         "12", nullptr},
        {"letters", text("abc"), nullptr, "abc"},
        {"misplaced comma", text("1,23"), nullptr, "1,23"},
        {"with a unit", text(" 12\xE5\x85\x83 "), nullptr, "12\xE5\x85\x83"},
        {"two points", text("1.2.3"), nullptr, "1.2.3"},
        {"blanks only", text("   "), nullptr, nullptr},
        {"empty", QVariant(), nullptr, nullptr},
    };
    return cells;
}
