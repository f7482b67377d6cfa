#pragma once

#include <QString>
#include <QStringList>
#include <stdexcept>
#include <vector>

// A workbook error: the file is missing, too large, damaged or not a
// workbook. message() is the Chinese text shown to the operator.
class WorkbookError : public std::runtime_error {
public:
    explicit WorkbookError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The cells of the first worksheet of an Excel workbook (.xls or .xlsx; the
// kind is told by the file's content, not its name), read whole when opened.
// Every cell is text as the sheet shows it: whole numbers without decimals
// ("1001"), other numbers in their shortest form ("12.5"), dates as
// "yyyy-mm-dd" (with " hh:mm:ss" when they hold a time), true/false as
// "TRUE"/"FALSE"; an empty cell is an empty text.
class Workbook {
public:
    // Reads `path`. Throws WorkbookError when the file cannot be read, is
    // larger than FileLimits::Workbook, or is not an intact workbook.
    static Workbook open(const QString& path);

    // Cells(row, column): 1-based as in the sheet; empty outside the data.
    QString cell(int row, int column) const;
    // The last row and column that hold a value (0 for an empty sheet).
    int rowCount() const { return int(rows_.size()); }
    int columnCount() const { return columns_; }

    // The header texts of row 1 from column 1 up to the first empty cell, at
    // most maxColumns of them.
    QStringList headers(int maxColumns) const;

    // Used by the readers: sets one cell (1-based).
    void setCell(int row, int column, const QString& text);

private:
    std::vector<std::vector<QString>> rows_;
    int columns_ = 0;
};

// A spreadsheet number as the sheet's general format shows it: no ".0" on
// whole numbers, up to 15 significant digits otherwise, a very large or
// small one with a capital exponent ("1.5E+15", "1E-05").
QString workbookNumberText(double value);
// A spreadsheet date serial (days since 1899-12-30, or since 1904-01-01 in a
// 1904 workbook) as "yyyy-mm-dd", with " hh:mm:ss" when it holds a time.
QString workbookDateText(double serial, bool date1904);
