/*
 * Builds the log viewer's queries over UseLog and clears the log. listStatement extends the period
 * condition and its parameters with an optional operator filter, and clear runs the delete and its
 * own log entry under one transaction.
 */
#include "uselogview.h"

#include "period.h"
#include "sql.h"
#include "tdm.h"

namespace UseLogView {

QStringList operatorChoices(const QSqlDatabase& db) {
    return QStringList{AllOperators} +
           Sql::texts(db, QStringLiteral("select U_name from Users order by rowid"));
}

Statement listStatement(const QDate& first, const QDate& last, const QString& operatorChoice) {
    const Statement period = Period::condition(QStringLiteral("Date_Time"), Period::days(first, last));
    Statement s{QStringLiteral("select rowid as LogRow,Date_Time,U_Name,Content from UseLog where ") +
                    period.sql,
                period.params};
    if (!operatorChoice.isEmpty() && operatorChoice != AllOperators) {
        // collate binary makes the operator match exact, case included.
        s.sql += QStringLiteral(" and U_Name=:operator collate binary");
        s.params << operatorChoice;
    }
    return s;
}

void clear(TDM& dm) {
    Transaction t(dm.db());
    Sql::exec(dm.db(), QStringLiteral("delete from UseLog"));
    dm.WriteLog(QStringLiteral("清除所有日志"));
    t.commit();
}

// Rows are keyed by LogRow, the rowid alias that listStatement selects.
ListShape listShape() {
    return ListShape::keyed(QStringLiteral("LogRow"));
}

} // namespace UseLogView
