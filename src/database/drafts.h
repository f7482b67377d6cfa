#pragma once

#include <QDate>
#include <QDateTime>
#include <QSqlDatabase>
#include <QString>

// Draft documents (TempSheet): one row per line with the header repeated. A
// draft has no stock or money effect; postings made from it reduce its
// quantities until nothing is left to post.
namespace Drafts {

// The header a draft repeats on every line.
struct DraftHeader {
    int kind = 0;        // TStockMoveKind of the document the draft will become
    QString warehouse;   // W_Name
    QString partnerId;   // Provide_id: supplier or customer code
    QString partnerName; // Provide_Name
    QDate date;          // the document date, stored as "yyyy-mm-dd"
    QString invoiceNo;
    QString handler; // Personnel_Name
    QString remark;  // dj_bz, the remark of the whole document
};

// "T-" + the document date as "yyyymmdd" + the time as "hhmmss"; a second
// already used by another draft moves the id on to the next free second.
// Throws DbError.
QString newId(const QSqlDatabase& db, const QDate& date, const QTime& time);

// Stores the entry form's lines (T_Table under `linesKey`) as draft `draftId` in one
// transaction: a new id is made first when `draftId` is empty (and kept in
// it even when the save then fails, so the next attempt writes the same
// draft), the draft's earlier rows (its id under its kind; rows of another
// kind are never touched) are replaced, and the lines leave T_Table.
// The warehouse and handler must be on file as written and the partner by
// its code (OnFile; the partner's name is written as stored), else
// NotOnFile; every line's quantity by the rule of the draft's document
// (LineQuantity::check), else DbError naming the first line refused. `time` is the wall-clock time of the
// save. Throws DbError (nothing written).
void save(const QSqlDatabase& db, const DraftHeader& header, const QString& linesKey, QString& draftId,
          const QTime& time = QTime::currentTime());

// What a draft save of an entry form came to.
struct SaveResult {
    bool saved = false;
    QString error; // the failure as the form shows it (failureText)
};
// save(), its failure given back rather than thrown.
SaveResult trySave(const QSqlDatabase& db, const DraftHeader& header, const QString& linesKey,
                   QString& draftId, const QTime& time);

// Subtracts the entry form's lines (T_Table under `linesKey`) from draft `draftId`:
// per part, the sum of the document's quantities of that part is taken from
// the draft's rows of the part in their order, none going below 0. When the
// remaining quantities then add up to exactly 0 the draft is marked posted.
// Runs in the caller's transaction. Returns true when the draft is now
// posted. Throws DbError.
bool reduce(const QSqlDatabase& db, const QString& draftId, const QString& linesKey);

} // namespace Drafts
