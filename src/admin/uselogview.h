#pragma once

#include "listshape.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TDM;

// The operation log UseLog, as the log viewer lists and clears it.
namespace UseLogView {

// The first choice of the operator list: no condition on the operator.
inline const QString AllOperators = QStringLiteral("所有操作员");

// AllOperators, then every operator's name in the order of Users. Throws DbError.
QStringList operatorChoices(const QSqlDatabase& db);

// The rows of the days first..last (a range whose last day lies before its
// first holds none), of one operator unless `operatorChoice` is
// AllOperators or empty. Fields: LogRow (the row's key), Date_Time, U_Name,
// Content.
Statement listStatement(const QDate& first, const QDate& last, const QString& operatorChoice);

// Deletes every row of the log, whatever a list shows, and writes the row
// "清除所有日志", in one transaction. Throws DbError (rolled back).
void clear(TDM& dm);

// How the log is listed: its rows by their own number.
ListShape listShape();

} // namespace UseLogView
