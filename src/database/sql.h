#pragma once

#include "statement.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <functional>
#include <stdexcept>

// A failed statement or connection. what() is UTF-8; message() the text shown
// to the operator.
class DbError : public std::runtime_error {
public:
    explicit DbError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The text to show for a failure: a DbError's message, else what().
QString failureText(const std::exception& e);

namespace Sql {

// Prepares `sql`, binds `params` to its placeholders in order of first
// appearance, executes it and returns the query positioned before the first
// row. Throws DbError.
//
// A statement that cannot bind right is refused before it runs: when the
// number of values differs from the number of distinct placeholders, or when
// a placeholder ":vN" is not the Nth distinct one (":v0", ":v1", … must first
// appear in that order). Other named placeholders (":P_ID") and "?" take the
// values in their order of first appearance.
//
// Outside a transaction, a statement that meets another program's write
// after the busy timeout waits for it as a transaction's begin does (the
// program's wait listener, Transaction::setWaitListener) and runs again.
QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
QSqlQuery exec(const QSqlDatabase& db, const Statement& statement);
// The same, scrollable: for a query a list model keeps and browses.
QSqlQuery execScrollable(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
// Moves `q` to its next row: true on a row, false after the last one. Throws
// DbError when the statement stopped on an error (a damaged page, a lock)
// instead of at its end, so that a loop never takes a short read for the
// whole result. Every row loop reads through this.
bool next(QSqlQuery& q);
// The text shown for an error of a statement on `db`: storage faults (damaged
// file, read-only, locked, disk full) in words with the file and the remedy,
// see storageErrorMessage(); other errors as the engine reports them.
QString errorMessage(const QSqlDatabase& db, const QSqlError& error);

QSqlQuery execScrollable(const QSqlDatabase& db, const Statement& statement);
// First column of the first row, or an invalid QVariant when there is no row.
QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
QVariant scalar(const QSqlDatabase& db, const Statement& statement);
// Number of rows the statement changed.
int execCount(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
int execCount(const QSqlDatabase& db, const Statement& statement);

// The distinct placeholders of `sql` in order of first appearance, as SQLite
// numbers them: text in string literals, quoted names and comments is not
// SQL and holds none. Each bare "?" is a placeholder of its own.
QStringList placeholders(const QString& sql);
// Throws DbError when `params` cannot bind to the placeholders of `sql` as
// described at exec(); returns the placeholders otherwise.
QStringList checkBinding(const QString& sql, const QVariantList& params);

// True when `name` is a plain identifier ([A-Za-z0-9_]+) that may be put into
// SQL text; every table or column name built at run time is checked with it.
bool isSafeIdentifier(const QString& name);
// `name` in double quotes after the check above; throws DbError otherwise.
QString quotedIdentifier(const QString& name);

bool tableExists(const QSqlDatabase& db, const QString& table);
// Column names of a table in their order of creation (empty when no table).
QStringList columns(const QSqlDatabase& db, const QString& table);
// The first column of every row as text, in the order read (a list of names
// for a drop-down). Throws DbError.
QStringList texts(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {});
QStringList texts(const QSqlDatabase& db, const Statement& statement);
bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column);

// As long as a writer of this program waits for another's lock before it
// fails, on every connection and file copy it opens.
constexpr int BusyTimeoutMs = 5000;

// Opens an SQLite file on a connection of its own name, with the busy
// timeout so that a writer waits for another's lock instead of failing. The file must
// exist, be an SQLite database and pass the engine's quick check; otherwise
// throws DbError with a plain message (a damaged file: the message of
// damagedFileMessage(), and the file is left closed and untouched).
// With `quickCheck` false the check is the caller's (SetCheck), and nothing
// may be written to the file before its verdict.
QSqlDatabase openFile(const QString& connectionName, const QString& path, bool quickCheck = true);
// Closes and removes a named connection.
void closeConnection(const QString& connectionName);
// Opens the file (as openFile) on a connection of its own for `work`, and
// closes it again also when `work` throws.
void withFile(const QString& path, const std::function<void(const QSqlDatabase&)>& work);

} // namespace Sql

// Runs a group of statements as one transaction: rolls back on destruction
// unless commit() was called. Nested guards on the same connection join the
// outer transaction (only the outermost begins, commits and rolls back).
// The outermost takes the write lock when it begins ("begin immediate"), so a
// second writer waits for it rather than failing with "database is locked"
// halfway through its statements: under the busy timeout, or, where the
// program set a wait listener, for as long as the other program writes.
// Changes announced inside it (ChangeHub) are delivered after the outermost
// commit and dropped on rollback.
class Transaction {
public:
    explicit Transaction(const QSqlDatabase& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    // True when the outermost guard waited for another program's write
    // before it began: what that program committed meanwhile may change
    // what the work judged before it.
    bool waited() const { return waited_; }

    // True while a guard is open on the connection of `db`.
    static bool isOpen(const QSqlDatabase& db);
    // True when a guard is open on the connection of `db` but the engine no
    // longer holds its transaction: it rolled it back by itself (a full disk,
    // an I/O error). What the transaction wrote is gone, and a statement run
    // now would commit alone; the guard's commit fails.
    static bool endedByEngine(const QSqlDatabase& db);

    // Told when the outermost guard of a connection ends, whether it
    // committed, and when a connection closes (as not committed): what
    // waits for the commit (the change hub's announcements) is delivered
    // or dropped then. One listener for the program; nullptr for none.
    using EndListener = void (*)(const QString& connection, bool committed);
    static void setEndListener(EndListener listener);

    // Told just before the outermost guard of a connection commits, inside
    // the transaction: what must commit with the work (the change hub's
    // counters) is written then. A DbError it throws undoes the transaction
    // and the commit throws it. One listener for the program; nullptr for none.
    using CommitListener = void (*)(const QSqlDatabase& db);
    static void setCommitListener(CommitListener listener);

    // Told while the outermost guard waits to begin because another program
    // writes to the set (it holds the write lock): every WaitStepMs or so,
    // with how long the guard has waited, on the thread that waits, between
    // two tries (no statement of the connection runs meanwhile). It tells
    // the operator that the save waits and returns true to wait on, false
    // to give up, the guard then failing as a lock makes it fail. Told once
    // more with -1 when the wait is over, either way. One listener for the
    // program; without one a guard waits the busy timeout, then fails.
    using WaitListener = bool (*)(const QString& file, int waitedMs);
    static void setWaitListener(WaitListener listener);
    static WaitListener waitListener();
    static constexpr int WaitStepMs = 100;

private:
    QSqlDatabase db_;
    bool outermost_ = false;
    bool done_ = false;
    bool waited_ = false;
};

// A statement prepared once and run many times with new values, for work
// that repeats one statement over thousands of rows (an import). The values
// are checked against the placeholders as Sql::exec() checks them.
class PreparedStatement {
public:
    // Throws DbError when the statement cannot be prepared.
    PreparedStatement(const QSqlDatabase& db, const QString& sql);
    // Binds `params` and runs the statement; the query is positioned before
    // its first row. Throws DbError.
    QSqlQuery& run(const QVariantList& params);

private:
    QSqlDatabase db_;
    QString sql_;
    QStringList names_;
    bool byName_ = true;
    QSqlQuery query_;
};

// A part of an open transaction that can be undone alone: "savepoint" when
// made, released by release(), rolled back to (and released) on destruction
// otherwise. Undoing it also forgives the failures of nested guards inside
// it, so the enclosing transaction can still commit the rest. Made only
// inside a Transaction on the same connection.
class Savepoint {
public:
    explicit Savepoint(const QSqlDatabase& db);
    ~Savepoint();
    Savepoint(const Savepoint&) = delete;
    Savepoint& operator=(const Savepoint&) = delete;
    void release();

private:
    QSqlDatabase db_;
    bool wasDoomed_ = false;
    bool done_ = false;
};
