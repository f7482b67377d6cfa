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
    QVariant cell;       // as writeWorkbook writes it
    const char* value;   // the number read; nullptr for an empty cell
    const char* refused; // the text the refusal quotes; nullptr when read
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
