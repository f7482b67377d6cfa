/*
 * Tests the keys under which a copy of the program keeps a form's scratch lines, and the sweep
 * that removes lines no running copy owns. A key is "~", the copy's token, "-" and a number;
 * tokenOf gets the token back from a key and gives an empty string for anything else. The sweep
 * test puts rows into T_Table and T_Table1 under keys of running copies, of an ended copy and of a
 * plain document number. It then checks which of those rows survive. The last test follows a
 * copy's mark file through a reconnect and the copy's end.
 */
#include "copylock.h"
#include "scratchlines.h"
#include "sql.h"
#include "testsupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// Reads the first column of the statement's first row as an int.
int count(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {}) {
    return Sql::scalar(db, sql, params).toInt();
}

TEST(ScratchLines, AKeyNamesItsCopyAndNoDocumentNumberDoes) {
    const QString token = CopyLock::newToken();
    const QString key = ScratchLines::key(token, 7);
    EXPECT_EQ(key, "~" + token + "-7");
    EXPECT_EQ(ScratchLines::tokenOf(key), token);
    EXPECT_NE(ScratchLines::key(token, 8), key);
    // Document numbers, the empty string, a lone "~" and strings that start with "~" but are not
    // shaped like a key all give an empty token.
    for (const char* id : {"CK2024030501-0001", "T-20240305140709", "WX2024030530-0001", "", "~", "~abc-1",
                           "~0123456789ABCDEF-1", "~0123456789abcdef"})
        EXPECT_EQ(ScratchLines::tokenOf(QString::fromUtf8(id)), QString()) << id;
}

// Two copies of the program on one set: each form's lines are its own, and
// the clean-up takes only what no running copy owns.
TEST(ScratchLines, TheSweepTakesTheLinesOfEndedCopiesOnly) {
    TestAccountSet set;
    TDM& first = set.dm();
    std::unique_ptr<TDM> second = set.anotherCopy();
    const QSqlDatabase db = first.db();
    EXPECT_NE(first.copyToken(), second->copyToken());
    EXPECT_TRUE(first.copyRunning(second->copyToken()));
    EXPECT_TRUE(second->copyRunning(first.copyToken()));

    const QString mine = first.newLinesKey();
    const QString theirs = second->newLinesKey();
    EXPECT_NE(mine, theirs);
    std::unique_ptr<TDM> ended = set.anotherCopy();
    const QString endedKey = ended->newLinesKey();
    const QString endedToken = ended->copyToken();
    // Destroying the copy ends it, so from here on the first copy sees its token as not running.
    ended.reset();
    EXPECT_FALSE(first.copyRunning(endedToken));

    const auto stage = [&](const char* table, const QString& id, const char* who) {
        Sql::exec(db, QStringLiteral("insert into %1(id,U_Name,P_ID) values(:v0,:v1,'00001')").arg(table),
                  {id, QString::fromUtf8(who)});
    };
    for (const char* table : {"T_Table", "T_Table1"}) {
        stage(table, mine, "admin");
        stage(table, theirs, "admin");
        stage(table, endedKey, "admin");
        stage(table, endedKey, "bob");              // another operator's: his login takes them
        stage(table, endedKey, "Admin");            // a name differing in case is another operator
        stage(table, "CK2024030501-0001", "admin"); // kept under a number by an older version
    }
    // Per table, two rows go: the ended copy's "admin" row and the "admin" row under a plain
    // number, which carries no token. Over both tables that makes 4. Rows of running copies and of
    // other operators stay, and the operator name is compared with its case.
    EXPECT_EQ(ScratchLines::sweep(db, "admin", [&](const QString& t) { return first.copyRunning(t); }), 4);
    for (const char* table : {"T_Table", "T_Table1"}) {
        const QString t = QString::fromLatin1(table);
        EXPECT_EQ(count(db, "select count(*) from " + t + " where id=:v0", {mine}), 1) << table;
        EXPECT_EQ(count(db, "select count(*) from " + t + " where id=:v0", {theirs}), 1) << table;
        // Ordering by Auto_ID keeps insertion order, so the two surviving rows read "bob,Admin".
        EXPECT_EQ(Sql::scalar(db,
                              "select group_concat(U_Name,',') from (select U_Name from " + t +
                                  " where id=:v0 order by Auto_ID)",
                              {endedKey})
                      .toString(),
                  "bob,Admin")
            << table;
        EXPECT_EQ(count(db, "select count(*) from " + t + " where id='CK2024030501-0001'"), 0) << table;
    }
}

TEST(ScratchLines, ACopyKeepsItsMarkWhileItReconnectsAndGivesItUpAtTheEnd) {
    TestAccountSet set;
    // The mark's path is built from the absolute file name, so the same name is used here.
    const QString file = QFileInfo(set.db().databaseName()).absoluteFilePath();
    std::unique_ptr<TDM> copy = set.anotherCopy();
    const QString token = copy->copyToken();
    const QString key = copy->newLinesKey();
    EXPECT_TRUE(QFileInfo::exists(CopyLock::markPath(file, token)));
    // "连接数据库" connects again: the forms keep their lines and key.
    copy->connectTo(QStringLiteral("data/test.mdb"), QStringLiteral("默认账套"));
    EXPECT_TRUE(set.dm().copyRunning(token));
    EXPECT_EQ(ScratchLines::tokenOf(copy->newLinesKey()), token);
    // Each call hands out a new number under the same token.
    EXPECT_NE(copy->newLinesKey(), key);
    // Destroying the copy removes its mark, and no other copy then sees its token as running.
    copy.reset();
    EXPECT_FALSE(QFileInfo::exists(CopyLock::markPath(file, token)));
    EXPECT_FALSE(set.dm().copyRunning(token));
}

} // namespace
