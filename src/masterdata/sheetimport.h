#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <vector>

class Workbook;

// What the part and customer imports share: the mapping of the import's
// fields to the sheet's columns, and the run over the sheet's rows with one
// result line per row.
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

// The outcome of an import: the result lines in sheet order.
struct Outcome {
    QStringList lines;
    int succeeded = 0;
    int failed = 0;
    bool cancelled = false;
};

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
// empty after trimming. Each row is its own unit: written entirely or not at
// all (a savepoint inside a batch transaction, so that a large sheet does not
// pay one disk sync per row). A row's line is subject + name + "成功" (or the
// writer's own line) once the batch holding it has been committed, or
// subject + name + "失败，失败原因："
// + the reason; a batch whose commit fails reports each of its rows as failed
// with the engine's text.
Outcome run(const QSqlDatabase& db, const Workbook& book, int codeColumn, const QString& subject,
            const RowWriter& writer, const Progress& progress = {});

// "导入已取消" ends the lines of a cancelled import.
inline const QString CancelledLine = QStringLiteral("导入已取消");

} // namespace SheetImport
