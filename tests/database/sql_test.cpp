/*
 * Tests the Sql helpers through their binding rules, the placeholder scan, RowReader's reads, and
 * withFile's handling of its own connection. Statements go through exec, execCount, scalar or a
 * Statement. Values are bound to the distinct placeholders in the order they first appear, and
 * placeholders inside quoted text, quoted names or comments are skipped. A statement whose values
 * don't match its placeholders throws DbError before it runs. Binding tests use a fixture holding
 * a private in-memory SQLite connection named "binding" with one three-column table.
 */
#include "rowreader.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

// An in-memory connection with one small table.
class Binding : public ::testing::Test {
protected:
    void SetUp() override {
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("binding"));
        db.setDatabaseName(QStringLiteral(":memory:"));
        ASSERT_TRUE(db.open());
        Sql::exec(db, "create table t(a TEXT, b TEXT, c INTEGER)");
    }
    void TearDown() override {
        // The handle is dropped first, so no QSqlDatabase still refers to the connection when it
        // is closed.
        db = QSqlDatabase();
        Sql::closeConnection(QStringLiteral("binding"));
    }
    int rows() { return Sql::scalar(db, "select count(*) from t").toInt(); }

    QSqlDatabase db;
};

// Statements that would put a value into the wrong place, or leave one
// unbound, are refused before they run and change nothing.
TEST_F(Binding, StatementsThatCannotBindRightAreRefused) {
    struct Case {
        const char* why;
        QString sql;
        QVariantList params;
    };
    // The count of distinct placeholders must equal the count of values, and numbered ones must
    // first appear as :v0, :v1, … with no gap. For example, ":v0,:v0" is one placeholder, so two
    // values are one too many.
    const Case cases[] = {
        {"too few values", "insert into t(a,b,c) values(:v0,:v1,:v2)", {"x", "y"}},
        {"too many values", "insert into t(a,b) values(:v0,:v1)", {"x", "y", 3}},
        {"no value for a placeholder", "insert into t(a) values(:v0)", {}},
        {"numbered out of order", "insert into t(a,b,c) values(:v1,:v0,:v2)", {"x", "y", 3}},
        {"numbered with a gap", "insert into t(a,b) values(:v0,:v2)", {"x", "y"}},
        {"repeated placeholder counted once", "insert into t(a,b) values(:v0,:v0)", {"x", "y"}},
        {"quoted placeholder is text", "insert into t(a,b) values(:v0,':v1')", {"x", "y"}},
        {"commented placeholder is no placeholder", "insert into t(a) values(:v0) -- :v1", {"x", "y"}},
    };
    // Every entry point applies the same check, including RowReader's constructor.
    for (const Case& c : cases) {
        EXPECT_THROW(Sql::exec(db, c.sql, c.params), DbError) << c.why;
        EXPECT_THROW(Sql::exec(db, Statement{c.sql, c.params}), DbError) << c.why;
        EXPECT_THROW(Sql::execCount(db, c.sql, c.params), DbError) << c.why;
        EXPECT_THROW(RowReader(db, Statement{c.sql, c.params}), DbError) << c.why;
    }
    // No row proves that no refused statement ran even in part.
    EXPECT_EQ(rows(), 0);
}

// Rows read straight from the engine take their values as statements do
// (a name used twice at each place) and say which values are NULL; a
// statement the engine refuses is an error, not an empty read.
TEST_F(Binding, ARowReaderReadsWhatTheStatementSelects) {
    Sql::exec(db, "insert into t(a,b,c) values('甲','y',1),('乙','y',2),('丙',null,3),('丁','y',null)");
    // :v0 appears once and :v1 once; b='y' or (b null and 1>0) matches all four rows. SQLite
    // orders the names by their UTF-8 bytes, which gives 丁, 丙, 乙, 甲.
    RowReader r(db, {"select a,c,c*0.5,b from t where b=:v0 or (b is null and :v1>0) order by a", {"y", 1}});
    ASSERT_EQ(r.columns(), 4);
    QStringList read;
    // For 丙, c is 3, so the row reads "3:1.5"; its NULL b adds ":-". For 丁, c is NULL, which gives
    // ":null".
    while (r.next())
        read << QString::fromUtf8(r.text(0).toByteArray()) +
                    (r.isNull(1) ? QStringLiteral(":null")
                                 : QStringLiteral(":%1:%2").arg(r.integer(1)).arg(r.real(2))) +
                    (r.isNull(3) ? QStringLiteral(":-") : QStringLiteral(":y"));
    EXPECT_EQ(read, QStringList({"丁:null:y", "丙:3:1.5:-", "乙:2:1:y", "甲:1:0.5:y"}));
    // A statement the engine can't prepare throws at construction instead of reading no rows.
    EXPECT_THROW(RowReader(db, {"select nosuch from t", {}}), DbError);
}

TEST_F(Binding, ValuesGoToTheirPlaceholdersInOrderOfFirstAppearance) {
    struct Case {
        const char* why;
        QString sql;
        QVariantList params;
        QString a, b;
        int c;
    };
    // "named" binds by first appearance: :P_Sl takes 7, :P_ID takes "x" and :P_Mc takes "y". In
    // "numbered, repeated", :v0 is "xx" in both places, so length(:v0) gives 2.
    const Case cases[] = {
        {"numbered", "insert into t(a,b,c) values(:v0,:v1,:v2)", {"x", "y", 3}, "x", "y", 3},
        {"numbered, repeated", "insert into t(a,b,c) values(:v0,:v1,length(:v0))", {"xx", "y"}, "xx", "y", 2},
        {"named", "insert into t(c,a,b) values(:P_Sl,:P_ID,:P_Mc)", {7, "x", "y"}, "x", "y", 7},
        {"question marks", "insert into t(a,b,c) values(?,?,?)", {"x", "y", 3}, "x", "y", 3},
        {"quoted ':v1' is text", "insert into t(a,b,c) values(:v0,':v1',:v1)", {"x", 3}, "x", ":v1", 3},
        {"quoted name and comment",
         "insert into \"t\"(a,b,c) /* :v9 */ values(:v0,'it''s :v0',:v1)",
         {"x", 3},
         "x",
         "it's :v0",
         3},
    };
    for (const Case& c : cases) {
        // Each case starts from an empty table so its single row is the one read back.
        Sql::exec(db, "delete from t");
        ASSERT_NO_THROW(Sql::exec(db, Statement{c.sql, c.params})) << c.why;
        QSqlQuery q = Sql::exec(db, "select a,b,c from t");
        ASSERT_TRUE(q.next()) << c.why;
        EXPECT_EQ(q.value(0).toString(), c.a) << c.why;
        EXPECT_EQ(q.value(1).toString(), c.b) << c.why;
        EXPECT_EQ(q.value(2).toInt(), c.c) << c.why;
    }
}

TEST(Placeholders, AreTheDistinctOnesOutsideLiteralsAndComments) {
    // "?" counts at each position, while a numbered "?1" counts once. Text in single quotes,
    // double quotes, backticks, brackets and both comment styles is skipped, and a name may be
    // non-ASCII.
    const std::pair<QString, QStringList> cases[] = {
        {"select 1", {}},
        {"select :v0, :v1, :v0", {":v0", ":v1"}},
        {"select ?, ?", {"?", "?"}},
        {"select ?1, ?2, ?1", {"?1", "?2"}},
        {"select ':v0', \"x:v1\", `:v2`, [:v3] -- :v4\n, :v5 /* :v6 */", {":v5"}},
        {"select '12:30' || :P_ID", {":P_ID"}},
        {"select :名称", {":名称"}},
    };
    for (const auto& [sql, expected] : cases)
        EXPECT_EQ(Sql::placeholders(sql), expected) << sql.toStdString();
}

// Work on a set file of its own (a restore's upgrade, an initialisation, a
// new set's parameters) leaves no connection behind, also when the work or
// the opening fails: the file can be replaced or opened again at once.
TEST(OwnConnection, IsClosedAfterTheWorkAlsoWhenItFails) {
    TestFolder folder;
    const QString file = folder.file("own.db");
    {
        QSqlDatabase make = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("make"));
        make.setDatabaseName(file);
        ASSERT_TRUE(make.open());
        Sql::exec(make, "create table t(a INTEGER)");
        make.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("make"));
    // Connections as they stand before withFile runs; every call below must leave exactly this
    // list.
    const QStringList before = QSqlDatabase::connectionNames();

    Sql::withFile(file, [](const QSqlDatabase& db) { Sql::exec(db, "insert into t values (1)"); });
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    EXPECT_THROW(Sql::withFile(file,
                               [](const QSqlDatabase& db) {
                                   Sql::exec(db, "insert into t values (2)");
                                   Sql::exec(db, "insert into missing values (3)");
                               }),
                 DbError);
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);
    // A missing file is an open error, not a new empty database.
    EXPECT_THROW(Sql::withFile(folder.file("none.db"), [](const QSqlDatabase&) {}), DbError);
    EXPECT_EQ(QSqlDatabase::connectionNames(), before);

    int rows = -1;
    Sql::withFile(file,
                  [&](const QSqlDatabase& db) { rows = Sql::scalar(db, "select count(*) from t").toInt(); });
    // Two rows: the 2 inserted before the failing statement in the second run is kept.
    EXPECT_EQ(rows, 2);
}

} // namespace
