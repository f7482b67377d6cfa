#pragma once

#include <QDate>
#include <QString>
#include <QVariant>
#include <map>
#include <string>
#include <vector>
#include <xlsxwriter.h>

// A number cell shown through a display format ("#,##0.00", "0.00%").
struct FormattedNumber {
    double value;
    const char* format;
};

// Writes a small .xlsx workbook for the import tests: one sheet, row by row
// from row 1. A QString cell is written as text, an int or double as a
// number, a FormattedNumber as a number with its format, a QDate as a date
// with the format "yyyy-mm-dd"; an invalid QVariant leaves the cell empty.
inline bool writeWorkbook(const QString& path, const std::vector<std::vector<QVariant>>& rows) {
    lxw_workbook* book = workbook_new(path.toUtf8().constData());
    if (!book) return false;
    lxw_worksheet* sheet = workbook_add_worksheet(book, nullptr);
    workbook_add_worksheet(book, "第二页"); // never read
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    std::map<std::string, lxw_format*> numberFormats;
    for (size_t r = 0; r < rows.size(); ++r) {
        for (size_t c = 0; c < rows[r].size(); ++c) {
            const QVariant& v = rows[r][c];
            const auto row = lxw_row_t(r);
            const auto col = lxw_col_t(c);
            if (v.metaType() == QMetaType::fromType<FormattedNumber>()) {
                const auto n = v.value<FormattedNumber>();
                lxw_format*& format = numberFormats[n.format];
                if (!format) {
                    format = workbook_add_format(book);
                    format_set_num_format(format, n.format);
                }
                worksheet_write_number(sheet, row, col, n.value, format);
                continue;
            }
            switch (v.typeId()) {
            case QMetaType::Int:
            case QMetaType::LongLong:
            case QMetaType::Double:
                worksheet_write_number(sheet, row, col, v.toDouble(), nullptr);
                break;
            case QMetaType::QDate: {
                const QDate d = v.toDate();
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                worksheet_write_datetime(sheet, row, col, &dt, dateFormat);
                break;
            }
            default:
                if (v.isValid())
                    worksheet_write_string(sheet, row, col, v.toString().toUtf8().constData(), nullptr);
            }
        }
    }
    return workbook_close(book) == LXW_NO_ERROR;
}
