#pragma once

#include "numberentry.h"

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Workbook;

// What every workbook import shares: the mapping of the import's fields to
// the sheet's columns, the reading of a number cell, and the run over the
// sheet's rows with one result line per row.
namespace SheetImport {

// The first entry of every column choice: the field is not imported.
inline const QString NotMapped = QStringLiteral("无");
// Header texts read from row 1: at most this many columns.
inline constexpr int MaxHeaderColumns = 50;
// The last sheet row an import reads.
inline constexpr int LastRow = 65535;

// The fields of an import and, for each, the sheet column it takes (0: none).
class Mapping {
public:
    explicit Mapping(QStringList fields);

    const QStringList& fields() const { return fields_; }
    // "无" followed by the sheet's header texts; an entry's position is its
    // column in the sheet.
    const QStringList& choices() const { return choices_; }

    // New headers: every field whose caption equals a header exactly takes
    // that header's column; every other field is not mapped.
    void setHeaders(const QStringList& headers);
    // The operator's choice for a field (index into fields()): a position in
    // choices() (0 = "无").
    void choose(int field, int position);
    int column(int field) const { return columns_.at(size_t(field)); }
    bool isMapped(int field) const { return column(field) > 0; }
    // The choice shown for a field: its header text, empty when not mapped.
    QString shownChoice(int field) const;

private:
    QStringList fields_;
    QStringList choices_;
    std::vector<int> columns_;
};

// A number cell as every import reads it, by the rules of `kind`: a number
// cell whatever its display format (the workbook gives its value), or text
// with blanks around it and its whole digits grouped by thousands or not
// ("1,234.5", " 2,000 "); the exponent form in which the workbook gives very
// small numbers ("1e-05") is judged as its value written out ("0.00001").
// An empty cell reads as 0.
NumberEntry::Reading readNumber(const QString& text, NumberEntry::Kind kind);
// Why a number cell refuses its row, naming its column and its text:
// "期初金额不是数字：abc", "库存数量小数位数太多：1.1234567"; a number beyond
// any amount in a money column: "期初金额：1E+20，金额超出范围！".
QString numberRefusal(const QString& column, const QString& text, NumberEntry::Problem problem);

// The outcome of an import: the result lines in sheet order.
struct Outcome {
    QStringList lines;
    int succeeded = 0;
    int failed = 0;
    bool cancelled = false;
    // The sheet row at which the import stopped with rows of the sheet left
    // unread: the first whose code is empty while it or a row below it holds
    // something, or the row after LastRow on a longer sheet. 0 when every
    // row holding something was read (or the import was cancelled).
    int stoppedAt = 0;
    // The sheet row at which the database failed so that the rows of its
    // batch were undone (a full disk, an I/O error): nothing from that batch
    // on is stored. 0 when none did.
    int faultAt = 0;
};

// For the closing line of an import that stopped before the sheet's end, the
// row and why, with `codeColumn` the caption of the code field:
// "第 301 行配件编码为空，导入在此停止，其后的行未读取" or
// "只读取到第 65535 行，其后的行未读取", or after a fault of the database
// "第 7 行保存时数据库出错，导入在此停止，其后的行未导入". Empty when the import
// read every row.
QString stopNote(const Outcome& outcome, const QString& codeColumn);

// One row of the sheet as the import sees it.
struct RowWriter {
    // The name reported in the row's line.
    std::function<QString(int row)> name;
    // Writes the row inside the run's transaction; a refusal text fails the
    // row without an error. Throws (DbError, std::exception) on a failure.
    std::function<std::optional<QString>(int row)> write;
    // Optional: asked right after a row was written, the row's line when it
    // says more than subject + name + "成功" (empty: that line).
    std::function<QString(int row)> writtenLine;
};

// Called before each row with the sheet row about to be read and the rows
// done so far; false cancels the import before that row.
using Progress = std::function<bool(int row, int done)>;

// Reads rows 2 to LastRow until the first whose code cell (`codeColumn`) is
// empty after trimming (Outcome::stoppedAt tells whether rows were left). Each row is its own unit: written
// entirely or not at all (a savepoint inside a batch transaction, so that a large sheet does not pay one disk
// sync per row). A row's line is subject + name + "成功" (or the writer's own line) once the batch holding it
// has been committed, or subject + name + "失败，失败原因："
// + the reason; a batch whose commit fails reports each of its rows as failed
// with the engine's text.
Outcome run(const QSqlDatabase& db, const Workbook& book, int codeColumn, const QString& subject,
            const RowWriter& writer, const Progress& progress = {});

// "导入已取消" ends the lines of a cancelled import.
inline const QString CancelledLine = QStringLiteral("导入已取消");

} // namespace SheetImport
