/*
 * Maps import fields to sheet columns and runs a row writer over a workbook. Rows go in batches of
 * up to 500 per transaction, with a savepoint for each row. Mapping keeps the choices ("无"
 * followed by the headers) and one column index per field, so index 0 means unmapped. run holds
 * each row's outcome until its batch is committed, so a failed commit can still report every
 * written row in that batch as failed.
 */
#include "sheetimport.h"

#include "sql.h"
#include "workbook.h"

#include <exception>

namespace SheetImport {

Mapping::Mapping(QStringList fields)
    : fields_(std::move(fields)), choices_{NotMapped}, columns_(size_t(fields_.size()), 0) {}

void Mapping::setHeaders(const QStringList& headers) {
    choices_ = QStringList{NotMapped} + headers;
    for (qsizetype f = 0; f < fields_.size(); ++f) {
        // Searching from position 1 skips the "无" entry. With duplicate headers the leftmost wins:
        // headers {编号, 名称, 编号} map 编号 to 1.
        const qsizetype at = choices_.indexOf(fields_[f], 1);
        columns_[size_t(f)] = at > 0 ? int(at) : 0;
    }
}

void Mapping::choose(int field, int position) {
    // A position outside choices() falls back to 0 instead of failing. A field index out of range
    // throws from at().
    columns_.at(size_t(field)) = position > 0 && position < choices_.size() ? position : 0;
}

QString Mapping::shownChoice(int field) const {
    const int c = column(field);
    return c > 0 ? choices_.value(c) : QString();
}

namespace {

constexpr int BatchRows = 500;

QString reasonOf(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

} // namespace

Outcome run(const QSqlDatabase& db, const Workbook& book, int codeColumn, const QString& subject,
            const RowWriter& writer, const Progress& progress) {
    Outcome outcome;
    struct Pending {
        QString name;
        std::optional<QString> failure;
        QString written; // the writer's own line of a written row
    };
    // Row 1 holds the headers, so data starts at row 2.
    int row = 2;
    bool finished = false;
    int done = 0;
    while (!finished) {
        std::vector<Pending> batch;
        {
            Transaction t(db);
            while (int(batch.size()) < BatchRows) {
                if (row > LastRow || book.cell(row, codeColumn).trimmed().isEmpty()) {
                    finished = true;
                    break;
                }
                if (progress && !progress(row, done)) {
                    outcome.cancelled = true;
                    finished = true;
                    break;
                }
                Pending pending;
                pending.name = writer.name(row);
                {
                    // The row's writes are released into the batch only when the writer reported
                    // no failure.
                    Savepoint unit(db);
                    try {
                        pending.failure = writer.write(row);
                    } catch (const std::exception& e) {
                        pending.failure = reasonOf(e);
                    }
                    if (!pending.failure) {
                        unit.release();
                        // The writer's line is asked for right after the write, but it is only
                        // reported once the batch commit below succeeds.
                        if (writer.writtenLine) pending.written = writer.writtenLine(row);
                    }
                }
                batch.push_back(std::move(pending));
                ++row;
                ++done;
            }
            try {
                t.commit();
            } catch (const std::exception& e) {
                const QString reason = reasonOf(e);
                // Rows that had already failed keep their own reason.
                for (Pending& p : batch)
                    if (!p.failure) p.failure = reason;
            }
        }
        for (const Pending& p : batch) {
            if (p.failure) {
                outcome.lines << subject + p.name + QStringLiteral("失败，失败原因：") + *p.failure;
                ++outcome.failed;
            } else {
                outcome.lines << (p.written.isEmpty() ? subject + p.name + QStringLiteral("成功")
                                                      : p.written);
                ++outcome.succeeded;
            }
        }
    }
    if (outcome.cancelled) outcome.lines << CancelledLine;
    return outcome;
}

} // namespace SheetImport
