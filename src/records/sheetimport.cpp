#include "sheetimport.h"

#include "sql.h"
#include "workbook.h"

#include <QRegularExpression>
#include <exception>

namespace SheetImport {

Mapping::Mapping(QStringList fields)
    : fields_(std::move(fields)), choices_{NotMapped}, columns_(size_t(fields_.size()), 0) {}

void Mapping::setHeaders(const QStringList& headers) {
    choices_ = QStringList{NotMapped} + headers;
    for (qsizetype f = 0; f < fields_.size(); ++f) {
        const qsizetype at = choices_.indexOf(fields_[f], 1);
        columns_[size_t(f)] = at > 0 ? int(at) : 0;
    }
}

void Mapping::choose(int field, int position) {
    columns_.at(size_t(field)) = position > 0 && position < choices_.size() ? position : 0;
}

QString Mapping::shownChoice(int field) const {
    const int c = column(field);
    return c > 0 ? choices_.value(c) : QString();
}

NumberEntry::Reading readNumber(const QString& text, NumberEntry::Kind kind) {
    static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?\d{1,3}([,，]\d{3})+(\.\d*)?$)"));
    QString t = text.trimmed();
    if (grouped.match(t).hasMatch()) t.remove(QLatin1Char(',')).remove(QChar(0xFF0C));
    // Written out in full, digit for digit, the number goes through the same
    // rules: "2.5e-7" is judged as 0.00000025. One too large for any field
    // keeps its exponent, which the rules refuse as out of range.
    if (const std::optional<QString> full = NumberEntry::writtenOut(t, 15)) t = *full;
    return NumberEntry::read(t, NumberEntry::Rules{kind, true});
}

QString numberRefusal(const QString& column, const QString& text, NumberEntry::Problem problem) {
    // A number beyond any amount is one: it is said so, as the boxes say it.
    if (problem == NumberEntry::Problem::OutOfRange)
        return column + QStringLiteral("：") + text.trimmed() + QStringLiteral("，") + Currency::rangeText();
    const bool notANumber =
        problem == NumberEntry::Problem::NotANumber || problem == NumberEntry::Problem::Grouping;
    return column + (notANumber ? QStringLiteral("不是数字") : NumberEntry::problemText(problem)) +
           QStringLiteral("：") + text.trimmed();
}

QString stopNote(const Outcome& outcome, const QString& codeColumn) {
    if (outcome.faultAt > 0)
        return QStringLiteral("第 %1 行保存时数据库出错，导入在此停止，其后的行未导入").arg(outcome.faultAt);
    if (outcome.stoppedAt <= 0) return {};
    if (outcome.stoppedAt > LastRow) return QStringLiteral("只读取到第 %1 行，其后的行未读取").arg(LastRow);
    return QStringLiteral("第 %1 行%2为空，导入在此停止，其后的行未读取")
        .arg(outcome.stoppedAt)
        .arg(codeColumn);
}

namespace {

constexpr int BatchRows = 500;

// The line of a row the batch had written when the database undid the batch.
const QString kUndone = QStringLiteral("保存时数据库出错，本批已撤消，未保存");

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
    int row = 2;
    bool finished = false;
    int done = 0;
    while (!finished) {
        std::vector<Pending> batch;
        {
            Transaction t(db);
            while (int(batch.size()) < BatchRows) {
                if (row > LastRow || book.cell(row, codeColumn).trimmed().isEmpty()) {
                    // Rows left unread: this one (its code is empty, not the
                    // sheet) or any below it holds something.
                    if (row <= book.rowCount()) outcome.stoppedAt = row;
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
                    Savepoint unit(db);
                    try {
                        pending.failure = writer.write(row);
                    } catch (const std::exception& e) {
                        pending.failure = reasonOf(e);
                    }
                    if (!pending.failure && !Transaction::endedByEngine(db)) {
                        unit.release();
                        if (writer.writtenLine) pending.written = writer.writtenLine(row);
                    }
                }
                // The engine undid the whole batch by itself (a full disk, an
                // I/O error): the rows written before are gone, and anything
                // run now would commit alone. The import stops at this row.
                if (Transaction::endedByEngine(db)) {
                    if (!pending.failure) pending.failure = kUndone;
                    for (Pending& p : batch)
                        if (!p.failure) p.failure = kUndone;
                    batch.push_back(std::move(pending));
                    ++done;
                    outcome.faultAt = row;
                    finished = true;
                    break;
                }
                batch.push_back(std::move(pending));
                ++row;
                ++done;
            }
            if (outcome.faultAt == 0) {
                try {
                    t.commit();
                } catch (const std::exception& e) {
                    // Nothing of the batch is stored; the next would fare no
                    // better, so the import stops after it.
                    const QString reason = reasonOf(e);
                    for (Pending& p : batch)
                        if (!p.failure) p.failure = reason;
                    if (!batch.empty() && !finished) {
                        outcome.faultAt = row - 1;
                        finished = true;
                    }
                }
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
