#pragma once

#include "backup.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

class TDM;

// "系统初始化": empties an account set for a fresh start, in one of four
// modes, as one transaction with one log row.
namespace Initialisation {

enum class Mode {
    KeepBasics = 1, // "清除所有信息，只保留基本信息": documents, stock and balances go
    KeepAdmin = 2,  // "清除所有信息，只保留admin用户": everything but the operator admin
    KeepStock = 3,  // "清除所有营业数据，保留库存数据": documents go, stock and balances stay
    Period = 4,     // "清除指定时间段的营业数据": the documents of the days from..to
};

// The mode's caption, which is also its log text.
QString caption(Mode mode);
// The log row: the caption; mode 4 adds "营业时间", the first day, "至" and
// the last day ("yyyy-MM-dd"), joined without separators.
QString logText(Mode mode, const QDate& from, const QDate& to);

// Runs the mode on `db` in one transaction, the log row (`operatorName`)
// included; any failure undoes all of it. In mode 4 a row belongs to the
// period when its date column's day lies in from..to (both included); a
// first day after the last deletes nothing. Mode 2 also empties the
// customers' last prices (khxsje, khxsthje) and the operators' warehouses of
// removed warehouses (U_Ware). Throws DbError.
void run(const QSqlDatabase& db, Mode mode, const QDate& from, const QDate& to, const QString& operatorName,
         Progress* progress = nullptr);

// The whole initialisation of the open set of `dm`, through `run`: first a
// safety copy of the set (Backup::safetyCopyFile(…, "初始化前", now)), then
// the mode on a connection of its own. The data module's connection must
// hold no read open (the screens close their tabs first). Returns the
// safety copy. Throws DbError.
QString initialiseOpenSet(TDM& dm, Mode mode, const QDate& from, const QDate& to,
                          const Backup::Runner& runner, const QDateTime& now = QDateTime::currentDateTime());

} // namespace Initialisation
