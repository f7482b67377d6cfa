#include "sql.h"
#include "busytimeout.h"
#include "sqliteengine.h"

#include "storageerror.h"

#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlRecord>
#include <QSqlResult>
#include <QUuid>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <sqlite3.h>
#include <thread>
#include <utility>

namespace {
QString engineText(const QSqlError& e) {
    QString t = e.databaseText();
    if (t.isEmpty()) t = e.text();
    return t;
}

QString errorText(const QSqlDatabase& db, const QSqlError& e) {
    return storageErrorMessage(engineText(e), db.databaseName());
}

// The file a query runs on: the connection that owns its driver. Looked up
// only when a row loop fails, to name the file in the message.
QString fileOf(const QSqlQuery& q) {
    for (const QString& name : QSqlDatabase::connectionNames()) {
        const QSqlDatabase db = QSqlDatabase::database(name, false);
        if (db.driver() == q.driver()) return db.databaseName();
    }
    return {};
}

// Open Transaction guards per connection name. An inner guard that ends
// without commit dooms the outer transaction: its commit then fails. A
// connection serves only the thread that made it, so each thread keeps its own.
struct TxState {
    int depth = 0;
    bool doomed = false;
    bool committed = false; // the outermost guard committed
};
QHash<QString, TxState>& depths() {
    thread_local QHash<QString, TxState> d;
    return d;
}

std::atomic<Transaction::EndListener> endListener{nullptr};
std::atomic<Transaction::CommitListener> commitListener{nullptr};
std::atomic<Transaction::WaitListener> waitListener{nullptr};

void transactionEnded(const QString& connection, bool committed) {
    if (const Transaction::EndListener listener = endListener.load()) listener(connection, committed);
}

// True when a statement of `engine` other than `self` is part-way through
// its rows: its read holds the connection's view of the set, and a write of
// the same connection outside a transaction cannot go through until it ends
// (under the write-ahead log, once another program has committed, never).
bool readOpenBeside(sqlite3* engine, sqlite3_stmt* self) {
    for (sqlite3_stmt* st = sqlite3_next_stmt(engine, nullptr); st; st = sqlite3_next_stmt(engine, st))
        if (st != self && sqlite3_stmt_busy(st) && sqlite3_stmt_readonly(st)) return true;
    return false;
}

// Runs `attempt` (true when it went through; else `failure` its error) in
// short tries while another program holds the set's write lock, for as long
// as the program's wait listener waits on, told how long the statement has
// waited (from `waited`). Without a listener, one try under the busy
// timeout. Throws the failure of the last try where the listener gives up
// or the statement fails otherwise. A try the engine refuses at once (it
// will not wait where waiting could not help) is followed by a pause, so
// that the wait never spins; one that no wait can help (a read of the same
// connection still open beside it) fails at once.
void waitWhileLocked(const QSqlDatabase& db, int waited, const std::function<bool(QSqlError&)>& attempt,
                     sqlite3_stmt* self = nullptr) {
    const Transaction::WaitListener listener = waitListener.load();
    sqlite3* engine = listener ? engineOf(db) : nullptr;
    QSqlError failure;
    if (!engine) {
        if (!attempt(failure)) throw DbError(errorText(db, failure));
        return;
    }
    const QString file = db.databaseName();
    struct Ending {
        sqlite3* engine;
        Transaction::WaitListener listener;
        const QString& file;
        bool told = false;
        ~Ending() {
            sqlite3_busy_timeout(engine, Sql::busyTimeoutMs());
            if (told) listener(file, -1);
        }
    } ending{engine, listener, file};
    for (;;) {
        // Set before each try: a write that ran on this connection while
        // the listener painted its window set the connection's own back.
        sqlite3_busy_timeout(engine, Transaction::WaitStepMs);
        const auto began = std::chrono::steady_clock::now();
        if (attempt(failure)) return;
        if (storageFault(engineText(failure)) != StorageFault::Locked) throw DbError(errorText(db, failure));
        if (sqlite3_get_autocommit(engine) && readOpenBeside(engine, self)) {
            qWarning("a write waits for a read of its own connection: %s", qUtf8Printable(failure.text()));
            throw DbError(errorText(db, failure));
        }
        const auto spent = std::chrono::steady_clock::now() - began;
        if (spent < std::chrono::milliseconds(Transaction::WaitStepMs))
            std::this_thread::sleep_for(std::chrono::milliseconds(Transaction::WaitStepMs) - spent);
        waited += Transaction::WaitStepMs;
        ending.told = true;
        if (!listener(file, waited)) throw DbError(errorText(db, failure));
    }
}
} // namespace

QString failureText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

namespace Sql {

namespace {

std::atomic<int> busyTimeout{BusyTimeoutMs};

QSqlQuery run(const QSqlDatabase& db, const QString& sql, const QVariantList& params, bool forwardOnly) {
    const QStringList names = checkBinding(sql, params);
    QSqlQuery q(db);
    q.setForwardOnly(forwardOnly);
    if (!q.prepare(sql)) throw DbError(errorText(db, q.lastError()));
    // Named placeholders are bound by name, so that one used twice takes its
    // value at each place; "?" by position.
    const bool byName = std::all_of(names.cbegin(), names.cend(),
                                    [](const QString& n) { return n.startsWith(QLatin1Char(':')); });
    for (int i = 0; i < params.size(); ++i) {
        if (byName)
            q.bindValue(names.at(i), params[i]);
        else
            q.bindValue(i, params[i]);
    }
    // A statement alone (outside a transaction) that meets another
    // program's write waits for it as a save does and runs again: its first
    // try is a short one where the program's wait listener takes over, so
    // that the window saying so comes within a moment, as for a save. In a
    // transaction the transaction's own statements decide.
    sqlite3* engine = engineOf(db);
    const bool alone = engine && sqlite3_get_autocommit(engine);
    const bool waits = alone && waitListener.load();
    auto* self =
        static_cast<sqlite3_stmt*>(q.result() && q.result()->handle().isValid()
                                       ? *static_cast<sqlite3_stmt* const*>(q.result()->handle().constData())
                                       : nullptr);
    if (alone && self && !sqlite3_stmt_readonly(self) && readOpenBeside(engine, self))
        qWarning("a write runs while a read of its own connection is open: %s", qUtf8Printable(sql));
    if (waits) sqlite3_busy_timeout(engine, Transaction::WaitStepMs);
    const bool ran = q.exec();
    if (waits) sqlite3_busy_timeout(engine, busyTimeoutMs());
    if (ran) return q;
    const QSqlError error = q.lastError();
    if (storageFault(engineText(error)) != StorageFault::Locked || !alone)
        throw DbError(errorText(db, error));
    bool first = true;
    waitWhileLocked(
        db, waits ? Transaction::WaitStepMs : busyTimeoutMs(),
        [&](QSqlError& failure) {
            if (first) { // the try that failed above
                first = false;
                failure = error;
                return false;
            }
            if (q.exec()) return true;
            failure = q.lastError();
            return false;
        },
        self);
    return q;
}
} // namespace

QStringList placeholders(const QString& sql) {
    return placeholderNames(sql);
}

QStringList checkBinding(const QString& sql, const QVariantList& params) {
    const QStringList names = placeholders(sql);
    if (names.size() != params.size())
        throw DbError(QStringLiteral("语句有%1个参数，却给出了%2个值：%3")
                          .arg(names.size())
                          .arg(params.size())
                          .arg(sql));
    static const QRegularExpression numbered(QStringLiteral("^:v(\\d+)$"));
    for (qsizetype i = 0; i < names.size(); ++i) {
        const QRegularExpressionMatch m = numbered.match(names.at(i));
        if (m.hasMatch() && m.captured(1).toLongLong() != i)
            throw DbError(
                QStringLiteral("语句的参数%1不在第%2个位置：%3").arg(names.at(i)).arg(i + 1).arg(sql));
    }
    return names;
}

QSqlQuery exec(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    return run(db, sql, params, true);
}

QSqlQuery exec(const QSqlDatabase& db, const Statement& statement) {
    return run(db, statement.sql, statement.params, true);
}

QSqlQuery execScrollable(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    return run(db, sql, params, false);
}

bool next(QSqlQuery& q) {
    if (q.next()) return true;
    const QSqlError e = q.lastError();
    if (e.isValid() && e.type() != QSqlError::NoError)
        throw DbError(storageErrorMessage(engineText(e), fileOf(q)));
    return false;
}

QString errorMessage(const QSqlDatabase& db, const QSqlError& error) {
    return errorText(db, error);
}

QSqlQuery execScrollable(const QSqlDatabase& db, const Statement& statement) {
    return run(db, statement.sql, statement.params, false);
}

QVariant scalar(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QSqlQuery q = exec(db, sql, params);
    if (next(q)) return q.value(0);
    return {};
}

QVariant scalar(const QSqlDatabase& db, const Statement& statement) {
    return scalar(db, statement.sql, statement.params);
}

int execCount(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    return exec(db, sql, params).numRowsAffected();
}

int execCount(const QSqlDatabase& db, const Statement& statement) {
    return execCount(db, statement.sql, statement.params);
}

bool isSafeIdentifier(const QString& name) {
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_]+$"));
    return re.match(name).hasMatch();
}

QString quotedIdentifier(const QString& name) {
    if (!isSafeIdentifier(name)) throw DbError(QStringLiteral("非法的名称：") + name);
    return '"' + name + '"';
}

bool tableExists(const QSqlDatabase& db, const QString& table) {
    return scalar(db, "select count(*) from sqlite_master where type='table' and name=:v0 collate nocase",
                  {table})
               .toInt() > 0;
}

QStringList texts(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QStringList out;
    QSqlQuery q = exec(db, sql, params);
    while (next(q))
        out << q.value(0).toString();
    return out;
}

QStringList texts(const QSqlDatabase& db, const Statement& statement) {
    return texts(db, statement.sql, statement.params);
}

QStringList columns(const QSqlDatabase& db, const QString& table) {
    return texts(db, QStringLiteral("select name from pragma_table_info(:v0)"), {table});
}

bool columnExists(const QSqlDatabase& db, const QString& table, const QString& column) {
    for (const QString& c : columns(db, table))
        if (c.compare(column, Qt::CaseInsensitive) == 0) return true;
    return false;
}

QSqlDatabase openFile(const QString& connectionName, const QString& path, bool quickCheck) {
    closeConnection(connectionName);
    QFileInfo fi(path);
    if (!fi.exists() || !fi.isFile()) throw DbError(QStringLiteral("文件不存在：") + path);
    // An SQLite file starts with this header; anything else is refused before
    // the engine could mistake it for an empty database.
    {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) throw DbError(QStringLiteral("无法读取文件：") + path);
        QByteArray head = f.read(16);
        if (!(fi.size() == 0 || head == QByteArray("SQLite format 3\0", 16)))
            throw DbError(QStringLiteral("不是有效的数据库文件：") + path);
        if (fi.size() == 0) throw DbError(QStringLiteral("不是有效的数据库文件：") + path);
    }
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
    db.setDatabaseName(path);
    // A writer waits this long for another program's lock before it fails.
    db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(busyTimeoutMs()));
    const auto drop = [&] {
        if (db.isOpen()) db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName);
    };
    if (!db.open()) {
        const QString msg = errorText(db, db.lastError());
        drop();
        throw DbError(msg);
    }
    try {
        // Every page of the file is read once before anything else reads or
        // writes it: a damaged file is refused here instead of yielding short
        // lists and taking new rows. Its cost grows with the file (a second
        // for a large shop); one finding is enough. A caller that checks the
        // file on a connection of its own writes nothing before the verdict.
        if (quickCheck) {
            QSqlQuery check = exec(db, QStringLiteral("pragma quick_check(1)"));
            const QString verdict = next(check) ? check.value(0).toString() : QString();
            check.finish();
            if (verdict != QLatin1String("ok"))
                throw DbError(
                    damagedFileMessage(path, verdict.isEmpty() ? QStringLiteral("quick_check") : verdict));
        }
        exec(db, QStringLiteral("pragma foreign_keys=off"));
        // The program's own functions its statements call (round_product)
        // and its page cache.
        // Its settings read the file's first page: another program holding
        // the set for itself is waited for as a save waits for it.
        if (sqlite3* engine = engineOf(db))
            waitWhileLocked(db, busyTimeoutMs(), [&](QSqlError& failure) {
                if (setUpConnection(engine) == SQLITE_OK) return true;
                failure = QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(engine)),
                                    QSqlError::ConnectionError);
                return false;
            });
    } catch (const DbError&) {
        drop();
        throw;
    }
    return db;
}

int busyTimeoutMs() {
    return busyTimeout;
}

void setBusyTimeoutMs(int ms) {
    busyTimeout = ms;
}

void closeConnection(const QString& connectionName) {
    if (!QSqlDatabase::contains(connectionName)) return;
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        // What it wrote and no commit counted goes with it.
        if (sqlite3* engine = engineOf(db)) takeWrittenTables(engine);
        if (db.isOpen()) db.close();
    }
    QSqlDatabase::removeDatabase(connectionName);
    depths().remove(connectionName);
    transactionEnded(connectionName, false);
}

void withFile(const QString& path, const std::function<void(const QSqlDatabase&)>& work) {
    const QString connection = QStringLiteral("file-") + QUuid::createUuid().toString(QUuid::Id128);
    try {
        work(openFile(connection, path));
    } catch (...) {
        closeConnection(connection);
        throw;
    }
    closeConnection(connection);
}

} // namespace Sql

namespace {

// Takes the write lock of `db` ("begin immediate"): a deferred begin would
// take it at the first write and, finding another writer there, fail at once
// without waiting. Without a wait listener, under the busy timeout; with one,
// in short tries for as long as the listener waits on.
// True when it waited: a try failed before it went through.
bool beginWriting(const QSqlDatabase& db) {
    QSqlQuery begin(db);
    bool waited = false;
    waitWhileLocked(db, 0, [&](QSqlError& failure) {
        if (begin.exec(QStringLiteral("begin immediate"))) return true;
        failure = begin.lastError();
        waited = true;
        return false;
    });
    return waited;
}

} // namespace

Transaction::Transaction(const QSqlDatabase& db) : db_(db) {
    TxState& st = depths()[db_.connectionName()];
    if (st.depth == 0) {
        waited_ = beginWriting(db_);
        outermost_ = true;
        st.doomed = false;
    }
    ++st.depth;
}

Transaction::~Transaction() {
    TxState& st = depths()[db_.connectionName()];
    if (st.depth > 0) --st.depth;
    if (!done_) {
        if (outermost_)
            db_.rollback();
        else
            st.doomed = true;
    }
    // The announcements go out once the transaction is over, so that a
    // receiver's own statements run outside it.
    if (outermost_) transactionEnded(db_.connectionName(), std::exchange(st.committed, false));
}

void Transaction::commit() {
    if (done_) return;
    done_ = true;
    if (!outermost_) return;
    TxState& st = depths()[db_.connectionName()];
    if (st.doomed || endedByEngine(db_)) {
        db_.rollback();
        st.doomed = false;
        throw DbError(QStringLiteral("事务中的操作未完成，已全部撤消。"));
    }
    if (const CommitListener listener = commitListener.load()) {
        try {
            listener(db_);
        } catch (...) {
            db_.rollback();
            throw;
        }
    }
    // Under the write-ahead log a commit waits for nobody; a set still on
    // the rollback journal commits only once no other program reads it, and
    // the commit waits for that as the begin waits for a writer (the
    // transaction stays whole meanwhile, and 停止 undoes it).
    try {
        waitWhileLocked(db_, 0, [&](QSqlError& failure) {
            if (db_.commit()) return true;
            failure = db_.lastError();
            return false;
        });
    } catch (const DbError&) {
        db_.rollback();
        throw;
    }
    st.committed = true;
}

bool Transaction::endedByEngine(const QSqlDatabase& db) {
    if (!isOpen(db)) return false;
    sqlite3* engine = engineOf(db);
    return engine && sqlite3_get_autocommit(engine) != 0;
}

void Transaction::setEndListener(EndListener listener) {
    endListener.store(listener);
}

void Transaction::setCommitListener(CommitListener listener) {
    commitListener.store(listener);
}

void Transaction::setWaitListener(WaitListener listener) {
    ::waitListener.store(listener);
}

Transaction::WaitListener Transaction::waitListener() {
    return ::waitListener.load();
}

bool Transaction::isOpen(const QSqlDatabase& db) {
    const auto it = depths().constFind(db.connectionName());
    return it != depths().constEnd() && it->depth > 0;
}

Savepoint::Savepoint(const QSqlDatabase& db) : db_(db) {
    TxState& st = depths()[db_.connectionName()];
    if (st.depth == 0) throw DbError(QStringLiteral("Savepoint outside a transaction"));
    wasDoomed_ = st.doomed;
    // A fixed statement without values: run as it is, without preparing.
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("savepoint partshop_part"))) throw DbError(errorText(db_, q.lastError()));
}

Savepoint::~Savepoint() {
    if (done_) return;
    QSqlQuery q(db_);
    if (q.exec(QStringLiteral("rollback to partshop_part")) &&
        q.exec(QStringLiteral("release partshop_part")))
        depths()[db_.connectionName()].doomed = wasDoomed_;
}

void Savepoint::release() {
    if (done_) return;
    QSqlQuery q(db_);
    if (!q.exec(QStringLiteral("release partshop_part"))) throw DbError(errorText(db_, q.lastError()));
    done_ = true;
}

PreparedStatement::PreparedStatement(const QSqlDatabase& db, const QString& sql)
    : db_(db), sql_(sql), names_(Sql::placeholders(sql)), query_(db) {
    byName_ = std::all_of(names_.cbegin(), names_.cend(),
                          [](const QString& n) { return n.startsWith(QLatin1Char(':')); });
    query_.setForwardOnly(true);
    if (!query_.prepare(sql)) throw DbError(errorText(db_, query_.lastError()));
}

QSqlQuery& PreparedStatement::run(const QVariantList& params) {
    if (params.size() != names_.size())
        throw DbError(QStringLiteral("%1 values for %2 placeholders: %3")
                          .arg(params.size())
                          .arg(names_.size())
                          .arg(sql_));
    query_.finish();
    for (int i = 0; i < params.size(); ++i) {
        if (byName_)
            query_.bindValue(names_.at(i), params[i]);
        else
            query_.bindValue(i, params[i]);
    }
    if (!query_.exec()) throw DbError(errorText(db_, query_.lastError()));
    return query_;
}
