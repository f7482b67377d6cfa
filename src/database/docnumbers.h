#pragma once

#include "refusal.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>
#include <functional>
#include <optional>

// Document numbers and draft ids.
//
// The stock documents of one operator are numbered per kind and per document
// date: prefix + "yyyymmdd" + the operator's two-digit code + "-" + a
// four-digit serial. Stamped ids (drafts, payments, receipts) carry a moment
// to the second and move on to the next free second when one is taken.
namespace DocNumbers {

// Shown when an operator's serials of a day are used up.
inline const QString DayFullText =
    QStringLiteral("本操作员当天的单据号已经用完（每天最多9999张），请更改单据日期！");

// A new document date renumbers the document; its lines stay the form's.
struct DateChange {
    QString number;                 // the number now on the form
    std::optional<Refusal> refusal; // why the number stayed as it was
};
// The number `draw` gives for the new date. When the day's serials are used
// up (nullopt) or the number cannot be drawn (DbError), `number` stays and
// the refusal says why, on the form's date control `dateField`.
DateChange renumber(const QString& number, const std::function<std::optional<QString>()>& draw,
                    const QString& dateField);

// Shown when a posting or a save found the number on the form taken by
// another document meanwhile and stored the document under the next free one.
QString movedText(const QString& storedNumber);

// The next number of a daily series: one more than the greatest serial (the
// last four characters) of the operator's posted movements of `kind` whose
// document date is `date`, moved on past any number already in use by a
// posted or reversed document. Drafts and unsaved documents reserve nothing.
// nullopt when the serial would pass 9999. Throws DbError.
std::optional<QString> nextDaily(const QSqlDatabase& db, const QString& prefix, int kind, const QDate& date,
                                 const QString& operatorName, const QString& operatorId);

// The next number of a daily series shared by everyone who draws numbers
// under the same operator code: one more than the greatest serial of any
// posted or reversed document (movement or header) whose number begins with
// prefix + "yyyymmdd" + operatorId + "-", whoever posted it and whatever its
// stored date, moved on past any number in use. Two operators who share a
// code, or an operator renamed since, never draw the same number. nullopt
// when the serial would pass 9999. Throws DbError.
std::optional<QString> nextDailyByPrefix(const QSqlDatabase& db, const QString& prefix, const QDate& date,
                                         const QString& operatorId);

// True when a posted document (a movement or a header) or a reversed one
// carries this number. Throws DbError.
bool isTaken(const QSqlDatabase& db, const QString& number);

// prefix + the moment as "yyyymmddhhmmss", moved on second by second while
// `taken` says the id is in use. Throws DbError when a whole day of seconds
// is taken.
QString freeStamp(const QString& prefix, const QDateTime& moment,
                  const std::function<bool(const QString&)>& taken);

} // namespace DocNumbers
