// Programs sharing a set on the write-ahead log: a save never waits for a
// reader and a reader never for a save; the copies of a set are single
// files; the last program to close leaves the set one file; a restore shows
// every program the restored set; a wait answered at once by the engine
// never spins; the connection's busy timeout is its own again after a wait;
// the open of a set another program holds is no damage; and a posting that
// waited for another program judges what that program renamed.
//
// "Another program" here is a plain engine connection of the test (no
// function of this program), as a program of another maker would be.

#include "busytimeout.h"
#include "postingrun.h"
#include "setcheck.h"
#include "sql.h"
#include "sqlitefile.h"
#include "storageerror.h"
#include "tdm.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <chrono>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

namespace {

// Another program's connection to `file`, through the engine alone.
class Outside {
public:
    explicit Outside(const QString& file) {
        sqlite3_open_v2(QFile::encodeName(file).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
        sqlite3_busy_timeout(db_, 5000);
    }
    ~Outside() { sqlite3_close_v2(db_); }
    Outside(const Outside&) = delete;
    Outside& operator=(const Outside&) = delete;
    // Runs `sql`; the engine's result code.
    int exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }
    // The first column of the first row of `sql` as a number.
    qint64 number(const char* sql) {
        sqlite3_stmt* st = nullptr;
        qint64 n = -1;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        sqlite3_finalize(st);
        return n;
    }
    sqlite3* handle() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

QString text(const QSqlDatabase& db, const QString& sql) {
    return Sql::scalar(db, sql).toString();
}

int logRows(const QSqlDatabase& db, const QString& content) {
    return Sql::scalar(db, QStringLiteral("select count(*) from UseLog where Content=:v0"), {content})
        .toInt();
}

// The two bytes of an SQLite file's header that name its journal: 2 for the
// write-ahead log, 1 for the rollback journal.
QByteArray journalVersions(const QString& file) {
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly)) return {};
    f.seek(18);
    return f.read(2);
}

// A wait listener of the test: counts its calls and the moments of them,
// and runs `onCall` at each (with the call's number); gives up after `limit`.
struct CountingWait {
    static inline std::vector<std::chrono::steady_clock::time_point> calls;
    static inline std::function<void(int)> onCall;
    static inline int limit = 1000;
    static bool listen(const QString&, int waited) {
        if (waited < 0) return false;
        calls.push_back(std::chrono::steady_clock::now());
        if (onCall) onCall(static_cast<int>(calls.size()));
        return static_cast<int>(calls.size()) < limit;
    }
    CountingWait() {
        calls.clear();
        onCall = nullptr;
        limit = 1000;
        Transaction::setWaitListener(&CountingWait::listen);
    }
    ~CountingWait() {
        Transaction::setWaitListener(nullptr);
        onCall = nullptr;
    }
};

} // namespace

TEST(WriteAheadLog, ASetRunsOnItFromItsFirstLoginDurablyAndIsOneFileOnceClosed) {
    TestAccountSet set;
    const QString file = set.db().databaseName();
    EXPECT_EQ(text(set.db(), QStringLiteral("pragma journal_mode")), QStringLiteral("wal"));
    // Every commit on the disk before it returns.
    EXPECT_EQ(text(set.db(), QStringLiteral("pragma synchronous")), QStringLiteral("2"));
    // A transaction's changed pages stay in memory up to 256 MB, no more.
    EXPECT_EQ(text(set.db(), QStringLiteral("pragma main.cache_spill")), QStringLiteral("65536"));
    EXPECT_EQ(journalVersions(file), QByteArray("\x02\x02", 2));
    auto other = set.anotherCopy();
    set.dm().WriteLog(QStringLiteral("第一个程序"));
    other->WriteLog(QStringLiteral("第二个程序"));
    EXPECT_TRUE(QFileInfo::exists(file + QStringLiteral("-wal")));
    other->disconnect();
    set.dm().disconnect();
    // The last program to close moved the log into the set.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-wal")));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral("-shm")));
    Outside reader(file);
    EXPECT_EQ(reader.number("select count(*) from UseLog where Content in ('第一个程序','第二个程序')"), 2);
}

// Another program reads (a long list, a report) while this one saves: the
// save commits at once, and the reader's read stays one state of the set.
TEST(WriteAheadLog, ASaveCommitsWhileAnotherProgramReads) {
    TestAccountSet set;
    const int busy = Sql::busyTimeoutMs();
    Sql::exec(set.db(), QStringLiteral("pragma busy_timeout=300"));
    Outside reader(set.db().databaseName());
    ASSERT_EQ(reader.exec("begin"), SQLITE_OK);
    const qint64 before = reader.number("select count(*) from UseLog");
    QString failure;
    try {
        Transaction t(set.db());
        Sql::exec(set.db(), QStringLiteral("insert into UseLog(Content) values('读的时候保存')"));
        t.commit();
    } catch (const DbError& e) {
        failure = e.message();
    }
    Sql::exec(set.db(), QStringLiteral("pragma busy_timeout=%1").arg(busy));
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(logRows(set.db(), QStringLiteral("读的时候保存")), 1);
    EXPECT_EQ(reader.number("select count(*) from UseLog"), before) << "the reader's state stays whole";
    reader.exec("commit");
    EXPECT_EQ(reader.number("select count(*) from UseLog"), before + 1);
}

// Another program's long write (larger than its page cache, so that it
// writes pages out before its commit): this program's reads go on
// meanwhile, not waiting at all.
TEST(WriteAheadLog, AReadGoesOnWhileAnotherProgramWritesALongTransaction) {
    TestAccountSet set;
    Outside writer(set.db().databaseName());
    ASSERT_EQ(writer.exec("pragma cache_size=20"), SQLITE_OK);
    ASSERT_EQ(writer.exec("begin immediate"), SQLITE_OK);
    ASSERT_EQ(writer.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
                          "insert into UseLog(Content) select '长的保存'||i||hex(randomblob(200)) from n"),
              SQLITE_OK);
    const qint64 before = Sql::scalar(set.db(), QStringLiteral("select count(*) from UseLog")).toLongLong();
    // A read that would wait fails at once here: it must not need to.
    Sql::exec(set.db(), QStringLiteral("pragma busy_timeout=0"));
    QString failure;
    qint64 during = -1;
    try {
        during = Sql::scalar(set.db(), QStringLiteral("select count(*) from UseLog")).toLongLong();
    } catch (const DbError& e) {
        failure = e.message();
    }
    Sql::exec(set.db(), QStringLiteral("pragma busy_timeout=%1").arg(Sql::busyTimeoutMs()));
    EXPECT_EQ(failure, QString());
    EXPECT_EQ(during, before);
    ASSERT_EQ(writer.exec("commit"), SQLITE_OK);
    EXPECT_EQ(Sql::scalar(set.db(), QStringLiteral("select count(*) from UseLog")).toLongLong(),
              before + 3000);
}

// A backup taken while another program is in the middle of a save holds
// what was committed, and is one file on the rollback journal: it opens
// read-only without leaving files beside it.
TEST(WriteAheadLog, ABackupDuringAnotherProgramsSaveIsOneWholeFile) {
    TestAccountSet set;
    const QString file = set.db().databaseName();
    set.dm().WriteLog(QStringLiteral("备份之前"));
    Outside writer(file);
    ASSERT_EQ(writer.exec("begin immediate"), SQLITE_OK);
    ASSERT_EQ(writer.exec("insert into UseLog(Content) values('未提交')"), SQLITE_OK);
    const QString backup = set.folder().file(QStringLiteral("backup.Dat"));
    SqliteFile::copy(file, backup);
    ASSERT_EQ(writer.exec("commit"), SQLITE_OK);

    EXPECT_EQ(journalVersions(backup), QByteArray("\x01\x01", 2));
    EXPECT_EQ(SqliteFile::check(backup, {QStringLiteral("UseLog")}), QString());
    sqlite3* ro = nullptr;
    ASSERT_EQ(sqlite3_open_v2(QFile::encodeName(backup).constData(), &ro, SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(ro, "select sum(Content='备份之前'), sum(Content='未提交') from UseLog", -1, &st,
                       nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_EQ(sqlite3_column_int(st, 0), 1);
    EXPECT_EQ(sqlite3_column_int(st, 1), 0);
    sqlite3_finalize(st);
    sqlite3_close_v2(ro);
    for (const char* beside : {"-wal", "-shm", "-journal"})
        EXPECT_FALSE(QFileInfo::exists(backup + QLatin1String(beside))) << beside;
}

// A restore replaces the set while another program has it open: that
// program then reads the restored set whole, never rows of both.
TEST(WriteAheadLog, ARestoreShowsAnotherProgramTheRestoredSetWhole) {
    TestAccountSet set;
    const QString file = set.db().databaseName();
    set.dm().WriteLog(QStringLiteral("备份里有"));
    const QString backup = set.folder().file(QStringLiteral("backup.Dat"));
    SqliteFile::copy(file, backup);
    auto other = set.anotherCopy();
    other->WriteLog(QStringLiteral("备份之后"));
    const int before = Sql::scalar(other->db(), QStringLiteral("select count(*) from UseLog")).toInt();
    set.dm().disconnect();

    SqliteFile::replace(backup, file);

    EXPECT_EQ(logRows(other->db(), QStringLiteral("备份里有")), 1);
    EXPECT_EQ(logRows(other->db(), QStringLiteral("备份之后")), 0);
    EXPECT_EQ(Sql::scalar(other->db(), QStringLiteral("select count(*) from UseLog")).toInt(), before - 1);
    EXPECT_EQ(text(other->db(), QStringLiteral("pragma integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(text(other->db(), QStringLiteral("pragma journal_mode")), QStringLiteral("wal"));
    other->WriteLog(QStringLiteral("恢复之后"));
    other->disconnect();
    Outside after(file);
    EXPECT_EQ(after.number("select count(*) from UseLog where Content in ('备份里有','恢复之后')"), 2);
}

// After a wait for another program the connection waits for locks as long
// as before it (not the wait's short tries).
TEST(WriteAheadLog, TheBusyTimeoutIsTheConnectionsOwnAgainAfterAWait) {
    TestAccountSet set;
    Outside other(set.db().databaseName());
    const CountingWait wait;
    for (const bool inTransaction : {false, true}) {
        SCOPED_TRACE(inTransaction ? "a transaction" : "a statement alone");
        ASSERT_EQ(other.exec("begin immediate"), SQLITE_OK);
        CountingWait::calls.clear();
        CountingWait::onCall = [&](int n) {
            if (n == 2) other.exec("commit");
        };
        if (inTransaction) {
            set.dm().WriteLog(QStringLiteral("等过"));
        } else {
            Sql::exec(set.db(), QStringLiteral("insert into UseLog(Content) values('等过')"));
        }
        EXPECT_GE(CountingWait::calls.size(), 2u);
        EXPECT_EQ(text(set.db(), QStringLiteral("pragma busy_timeout")),
                  QString::number(Sql::busyTimeoutMs()));
    }
    EXPECT_EQ(logRows(set.db(), QStringLiteral("等过")), 2);
}

// A write of a connection whose own read is still open cannot go through
// once another program has committed: it fails at once, naming the lock,
// instead of trying again and again.
TEST(WriteAheadLog, AWriteBesideAnOpenReadOfItsConnectionFailsAtOnce) {
    TestAccountSet set;
    for (int i = 0; i < 3; ++i)
        set.dm().WriteLog(QStringLiteral("行%1").arg(i));
    Outside other(set.db().databaseName());
    const CountingWait wait;
    CountingWait::limit = 50;
    QSqlQuery open = Sql::exec(set.db(), QStringLiteral("select Content from UseLog"));
    ASSERT_TRUE(Sql::next(open));
    ASSERT_EQ(other.exec("insert into UseLog(Content) values('另一个程序')"), SQLITE_OK);
    QString failure;
    try {
        Sql::exec(set.db(), QStringLiteral("insert into UseLog(Content) values('读着写')"));
    } catch (const DbError& e) {
        failure = e.message();
    }
    open.finish();
    EXPECT_EQ(failure, storageErrorMessage(QStringLiteral("database is locked"), set.db().databaseName()));
    EXPECT_LE(CountingWait::calls.size(), 1u) << "no try after tries";
    EXPECT_EQ(logRows(set.db(), QStringLiteral("读着写")), 0);
}

// The open of a set that another program holds for itself: a lock, not
// damage. The check waits for the other program as a save waits.
TEST(WriteAheadLog, ASetAnotherProgramHoldsIsCheckedOnceItIsFree) {
    for (const bool rollbackJournal : {false, true}) {
        SCOPED_TRACE(rollbackJournal ? "a set still on the rollback journal" : "a set on the log");
        TestAccountSet set;
        const QString file = set.db().databaseName();
        set.dm().disconnect();
        Outside other(file);
        if (rollbackJournal) ASSERT_EQ(other.exec("pragma journal_mode=delete"), SQLITE_OK);
        const int busy = Sql::busyTimeoutMs();
        Sql::setBusyTimeoutMs(200);
        ASSERT_EQ(other.exec("begin exclusive"), SQLITE_OK);
        ASSERT_EQ(other.exec("insert into UseLog(Content) values('独占')"), SQLITE_OK);
        const CountingWait wait;
        CountingWait::onCall = [&](int n) {
            if (n == 3) other.exec("commit");
        };
        TDM dm;
        QString problem = QStringLiteral("not opened");
        try {
            dm.connectTo(QStringLiteral("data/test.mdb"), QStringLiteral("默认账套"),
                         [](const QString& f) { return SqliteFile::check(f); });
            problem = dm.awaitCheck();
        } catch (const DbError& e) {
            problem = e.message();
        }
        Sql::setBusyTimeoutMs(busy);
        other.exec("commit");
        EXPECT_EQ(problem, QString());
        EXPECT_TRUE(dm.isConnected());
    }
}

// A posting that waited for another program's write is judged again once
// the program heard that write: the name the form shows then (renamed by the
// other program meanwhile) is the one judged and written.
TEST(WriteAheadLog, APostingThatWaitedIsJudgedOnWhatTheProgramHeardMeanwhile) {
    TestAccountSet set;
    Outside other(set.db().databaseName());
    QString shown = QStringLiteral("甲库"); // what the form's box shows
    ASSERT_EQ(other.exec("insert into WareBasic(id,W_Name) values('080009','甲库')"), SQLITE_OK);
    ASSERT_EQ(other.exec("begin immediate"), SQLITE_OK);
    ASSERT_EQ(other.exec("update WareBasic set W_Name='乙库' where W_Name='甲库'"), SQLITE_OK);
    const CountingWait wait;
    CountingWait::onCall = [&](int n) {
        if (n == 2) other.exec("commit");
    };
    // The program hears the rename: the box follows it.
    set.dm().setOtherCommitsCheck([&] {
        shown = QStringLiteral("乙库");
        return true;
    });
    int checks = 0;
    PostingRun::Steps steps;
    steps.check = [&]() -> std::optional<Refusal> {
        ++checks;
        if (Sql::scalar(set.db(), QStringLiteral("select count(*) from WareBasic where W_Name=:v0"), {shown})
                .toInt() == 0)
            return Refusal{QStringLiteral("仓库“%1”已不存在").arg(shown), QString()};
        return std::nullopt;
    };
    steps.write = [&](const QString&, const QString&, PostResult&) {
        Sql::exec(set.db(), QStringLiteral("insert into UseLog(Content) values(:v0)"), {shown});
    };
    steps.date = QDate(2026, 1, 5);
    const PostResult result = PostingRun::run(set.dm(), steps);
    set.dm().setOtherCommitsCheck({});
    EXPECT_EQ(result.status, PostResult::Status::Posted) << result.error.toStdString();
    EXPECT_EQ(logRows(set.db(), QStringLiteral("乙库")), 1);
    EXPECT_EQ(logRows(set.db(), QStringLiteral("甲库")), 0);
    EXPECT_EQ(checks, 2) << "judged again after the wait";
}
