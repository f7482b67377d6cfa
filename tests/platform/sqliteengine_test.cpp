#include "sqliteengine.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <limits>

namespace {

// What a statement read: its value, or the engine's error.
struct Read {
    QVariant value;
    QString error;
};

Read readOne(const QSqlDatabase& db, const QString& sql) {
    QSqlQuery q(db);
    if (!q.exec(sql) || !q.next()) return {QVariant(), q.lastError().databaseText()};
    return {q.value(0), QString()};
}

} // namespace

// A footer's sum from the engine's aggregate is the sum the statement of
// each row's steps gives, to the bit: whole numbers, doubles, text, NULL,
// ties either way, every number of decimals shown, values whose product or
// sum leaves the whole numbers (and the sum that overflows, an error both
// ways).
TEST(SqlFunctions, TheShownSumIsTheSumOfEachRowAsTheStatementRoundsIt) {
    struct Case {
        const char* name;
        QVariantList values;
        QList<int> decimals;
    };
    const QList<int> every{-1, 0, 1, 2, 3, 4};
    const Case cases[] = {
        {"ties both ways", {0.005, -0.005, 1.235, -1.235, 0.00005, -0.00005}, every},
        {"under and over a half", {0.0049, -0.0049, -0.00004, 0.00051, 2.4999, -2.5001}, every},
        {"whole numbers", {3, -7, 12, qint64(0)}, every},
        {"money as it is stored", {12.3457, 6.17285, 152407406.144, -9.107125, 0.1 + 0.2}, every},
        {"text",
         {QStringLiteral("-2.345"), QStringLiteral("2.3449"), QStringLiteral("12"), QStringLiteral("")},
         every},
        {"null", {QVariant(), 1.5}, every},
        {"only null", {QVariant(), QVariant()}, every},
        {"no rows", {}, every},
        {"a whole number whose product leaves the whole numbers", {qint64(922337203685477580), 1}, every},
        {"beyond the engine's rounding", {1e16, -1e16, 4.5e11}, every},
        {"a sum that overflows", {9.0e14, 9.0e14}, {2, 4}},
        {"a negative sum that overflows", {-9.0e14, -9.0e14}, {2, 4}},
    };
    QTemporaryDir dir;
    const QString name = QStringLiteral("shown-sums");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        ASSERT_TRUE(addSqlFunctions(db));
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table t(id integer primary key, x)")));
        for (const Case& c : cases) {
            ASSERT_TRUE(q.exec(QStringLiteral("delete from t")));
            for (const QVariant& v : c.values) {
                q.prepare(QStringLiteral("insert into t(x) values(?)"));
                q.addBindValue(v);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            for (int shown : c.decimals) {
                SCOPED_TRACE(std::string(c.name) + ", decimals " + std::to_string(shown));
                const QString tenThousandths = QStringLiteral("cast(round(x*10000) as integer)");
                QString steps = QStringLiteral("sum(%1)").arg(tenThousandths);
                if (shown >= 0 && shown < 4) {
                    const int unit = shown == 0 ? 10000 : shown == 1 ? 1000 : shown == 2 ? 100 : 10;
                    steps = QStringLiteral("sum((%1+iif(x*10000<0,-%2,%2))/%3*%3)")
                                .arg(tenThousandths)
                                .arg(unit / 2)
                                .arg(unit);
                }
                const Read expected =
                    readOne(db, QStringLiteral("select ") + steps + QStringLiteral(" from t"));
                const Read got = readOne(db, QStringLiteral("select sum_shown(x,%1) from t").arg(shown));
                EXPECT_EQ(got.error, expected.error);
                EXPECT_EQ(got.value.isNull(), expected.value.isNull());
                EXPECT_EQ(got.value.metaType(), expected.value.metaType());
                if (expected.value.metaType().id() == QMetaType::Double)
                    EXPECT_EQ(got.value.toDouble(), expected.value.toDouble());
                else
                    EXPECT_EQ(got.value.toLongLong(), expected.value.toLongLong());
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
}

// A connection opened without the program's functions is given the sum
// where a list asks for it; one that has it keeps its own.
TEST(SqlFunctions, AConnectionWithoutTheShownSumIsGivenIt) {
    QTemporaryDir dir;
    const QString name = QStringLiteral("shown-sum-missing");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir.filePath(QStringLiteral("plain.db")));
        ASSERT_TRUE(db.open());
        EXPECT_FALSE(readOne(db, QStringLiteral("select sum_shown(1.005,2)")).error.isEmpty());
        ASSERT_TRUE(offersSumShown(db));
        ASSERT_TRUE(offersSumShown(db));
        const Read r = readOne(db, QStringLiteral("select sum_shown(1.005,2)"));
        EXPECT_TRUE(r.error.isEmpty()) << r.error.toStdString();
        EXPECT_EQ(r.value.toLongLong(), 10100);
    }
    QSqlDatabase::removeDatabase(name);
}

// The tables of the file a connection wrote, as a commit counts them for the
// other programs' lists: every way of writing rows (a trigger's, an upsert's
// and a delete of every row, which the engine would otherwise make at once
// and unseen) names the table once; a temporary table, a read and a write
// that changed no row name none; a drop still drops.
TEST(WrittenTables, EveryWayOfWritingRowsNamesItsTable) {
    QTemporaryDir dir;
    QSqlDatabase db = QSqlDatabase::addDatabase("QSQLITE", "written-tables");
    db.setDatabaseName(dir.filePath("w.db"));
    ASSERT_TRUE(db.open());
    sqlite3* engine = engineOf(db);
    ASSERT_NE(engine, nullptr);
    ASSERT_EQ(setUpConnection(engine), 0);
    const auto run = [&](const QString& sql) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    };
    for (const char* sql :
         {"create table A(k integer primary key, v text unique)", "create table B(k integer primary key, n)",
          "create table Logged(k integer primary key, n)",
          "create trigger AtoLog after update on A begin insert into Logged(n) values(new.k); end",
          "insert into A(v) values('x'),('y'),('z')", "insert into B(n) values(1),(2)"})
        run(QString::fromLatin1(sql));
    takeWrittenTables(engine);

    struct Case {
        const char* sql;
        QStringList tables;
    };
    const Case cases[] = {
        {"insert into A(v) values('w')", {"A"}},
        {"update A set v=v||'1' where k=1", {"A", "Logged"}},
        {"insert into A(v) values('x1') on conflict(v) do update set v='x2'", {"A", "Logged"}},
        {"insert or replace into B(k,n) values(1,5)", {"B"}},
        {"delete from B where k=2", {"B"}},
        {"delete from B", {"B"}},
        {"delete from Logged", {"Logged"}},
        {"update A set v='none' where k=99", {}},
        {"select count(*) from A", {}},
        {"create temp table T(n)", {}},
        {"insert into T values(1)", {}},
        {"delete from T", {}},
        {"begin;", {}},
        {"insert into B(n) values(3)", {}},
        {"insert into B(n) values(4)", {}},
        {"commit;", {"B"}},
    };
    for (const Case& c : cases) {
        run(QString::fromLatin1(c.sql));
        // Within a transaction the tables gather until its commit.
        if (QString::fromLatin1(c.sql).startsWith("insert into B(n) values(")) continue;
        EXPECT_EQ(takeWrittenTables(engine), c.tables) << c.sql;
    }
    run("drop table Logged");
    EXPECT_EQ(readOne(db, "select count(*) from sqlite_master where name='Logged'").value.toInt(), 0);
    EXPECT_EQ(readOne(db, "select count(*) from B").value.toInt(), 2);
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase("written-tables");
}
