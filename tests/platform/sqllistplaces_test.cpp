#include "sqliteengine.h"
#include "sqllistmodel.h"

#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <vector>

// A keyed list deep in its rows: a jump (a row asked for far down, as the
// scroll bar's thumb asks) and a move to a row find the place among the
// owner's place rows, read along an index, and compute the statement's rows
// of their page only.

namespace {

// Lines of many moments, several sharing one, of three kinds; the list shows
// two kinds, latest moment first, each moment's lines by number, as the
// movement lines are listed. Its statement passes every line it looks at
// through `looked(id)`, which counts the rows the engine computes.
struct DeepList {
    static constexpr int kLines = 24000;

    DeepList() {
        static int made = 0;
        connection = QStringLiteral("deeplist%1").arg(++made);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(QStringLiteral(":memory:"));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        create(q);
        db.transaction();
        q.prepare("insert into lines(id, moment, kind, note) values(?,?,?,?)");
        for (int i = 1; i <= kLines; ++i) {
            // Five lines a moment, numbered out of the index's order of kinds.
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("2024-%1").arg(i / 5, 6, 10, QLatin1Char('0')));
            q.addBindValue((i * 7) % 3 + 1);
            q.addBindValue(QStringLiteral("line %1").arg(i));
            EXPECT_TRUE(q.exec());
        }
        db.commit();
        sqlite3* engine = engineOf(db);
        EXPECT_NE(engine, nullptr);
        EXPECT_EQ(sqlite3_create_function_v2(
                      engine, "looked", 1, SQLITE_UTF8, &looked,
                      [](sqlite3_context* c, int, sqlite3_value**) {
                          ++*static_cast<int*>(sqlite3_user_data(c));
                          sqlite3_result_int(c, 1);
                      },
                      nullptr, nullptr, nullptr),
                  SQLITE_OK);
    }
    ~DeepList() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }

    // The lines' table, and the index of their moments and kinds.
    static void create(QSqlQuery& q) {
        EXPECT_TRUE(q.exec("create table lines(id integer primary key, moment text collate nocase, kind "
                           "integer, note text collate nocase)"));
        EXPECT_TRUE(q.exec("create index ix_lines_moment on lines(moment, kind)"));
    }

    static Statement statement() {
        return {QStringLiteral("select id,moment,kind,note from lines where kind in (1,2) and looked(id)")};
    }
    // The list's (moment, id, kind) from the moment's index, without the
    // statement.
    static PlaceRows places() {
        return [](const QVariant& from, const QVariant& to) {
            Statement s{QStringLiteral("select moment,id,kind from lines where ")};
            // A NULL bound: the lines without a moment.
            if (from.isValid() && from.isNull())
                return Statement{s.sql + QStringLiteral("moment is null and kind in (1,2)")};
            if (from.isValid()) {
                s.sql += QStringLiteral("moment>=:from and ");
                s.params << from;
            }
            if (to.isValid()) {
                s.sql += QStringLiteral("moment<=:to and ");
                s.params << to;
            }
            s.sql += QStringLiteral("kind in (1,2)");
            return s;
        };
    }
    // The plain statement's ids in the list's order.
    std::vector<QVariant> plainIds() const { return plainValues("id", "moment desc,id"); }
    // The plain statement's `field` in the order `order`.
    std::vector<QVariant> plainValues(const char* field, const char* order) const {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QStringLiteral("select %1 from lines where kind in (1,2) order by %2")
                               .arg(QLatin1String(field), QLatin1String(order))));
        std::vector<QVariant> values;
        while (q.next())
            values.push_back(q.value(0));
        return values;
    }
    // The list opened as a screen opens it.
    void open(SqlListModel& m) const {
        m.setDatabase(db);
        m.setKeyField(QStringLiteral("id"));
        m.setOwnOrder({QStringLiteral("moment desc")});
        ASSERT_TRUE(m.setStatement(statement(), {}, ListPages::ofPlaces(places())));
    }

    QString connection;
    QSqlDatabase db;
    int looked = 0; // rows the statement computed
};

// The rows of the page that holds `place` are the plain statement's `ids`
// there.
void expectPageOf(SqlListModel& m, int place, const std::vector<QVariant>& ids) {
    const int count = static_cast<int>(ids.size());
    const int first = place / SqlListModel::kPageRows * SqlListModel::kPageRows;
    for (int r = first; r < std::min(count, first + SqlListModel::kPageRows); ++r)
        ASSERT_EQ(m.value(r, QStringLiteral("id")), ids[std::size_t(r)]) << r;
}

} // namespace

// A jump to a place and a move to a row there, near the start, halfway and
// near the end (counted from the nearer end): each lands on the plain
// statement's row at that place, with its page's rows, and computes no
// statement's row but those of a page or two (a jump used to compute every
// row before the place).
TEST(SqlListPlaces, AJumpAndAMoveDeepInAListComputeTheRowsOfTheirPageAlone) {
    DeepList list;
    const std::vector<QVariant> ids = list.plainIds();
    const int count = static_cast<int>(ids.size());
    ASSERT_GT(count, 15000);
    // Rows of a page or two, and the few their page's first row is told by.
    const int pageRows = 2 * SqlListModel::kPageRows + 10;
    for (const int place : {count / 3, count / 2, count * 95 / 100, count - 2, 300}) {
        SCOPED_TRACE(place);
        {
            SqlListModel m;
            list.open(m);
            ASSERT_EQ(m.listRowCount(), count);
            ASSERT_GE(list.looked, count) << "the counter counts the rows the statement computes";
            list.looked = 0;
            EXPECT_EQ(m.value(place, QStringLiteral("id")), ids[place]);
            EXPECT_LE(list.looked, pageRows) << "the jump computed the rows before its place";
            expectPageOf(m, place, ids);
        }
        {
            SqlListModel m;
            list.open(m);
            list.looked = 0;
            EXPECT_EQ(m.locate(QStringLiteral("id"), ids[place]), place);
            EXPECT_LE(list.looked, pageRows) << "the move computed the rows before its row";
            EXPECT_EQ(m.value(place, QStringLiteral("id")), ids[place]);
        }
    }
}

// A click on a field the place rows hold (the kind): the list's keys are put
// in the clicked order from the place rows, without computing the
// statement's rows, and the list reads the plain statement's rows in that
// order, ties in its own order; a jump deep in it lands on its row.
TEST(SqlListPlaces, AClickOnAFieldThePlaceRowsHoldOrdersTheKeysFromThem) {
    DeepList list;
    const std::vector<QVariant> ids = list.plainValues("id", "kind,moment desc,id");
    const int count = static_cast<int>(ids.size());
    SqlListModel m;
    list.open(m);
    m.sort(static_cast<int>(m.fields().indexOf(QStringLiteral("kind"))), Qt::AscendingOrder);
    ASSERT_EQ(m.value(0, QStringLiteral("id")), ids[0]);
    list.looked = 0;
    const int place = count * 95 / 100;
    EXPECT_EQ(m.value(place, QStringLiteral("id")), ids[std::size_t(place)]);
    EXPECT_LE(list.looked, 2 * SqlListModel::kPageRows + 10) << "the keys were sorted from the statement";
    for (int r = 0; r < count; ++r)
        ASSERT_EQ(m.value(r, QStringLiteral("id")), ids[std::size_t(r)]) << r;
}

namespace {

// Statements run on a connection, and the engine's steps they took.
struct Steps {
    explicit Steps(const QSqlDatabase& db) {
        engine = engineOf(db);
        sqlite3_trace_v2(
            engine, SQLITE_TRACE_PROFILE,
            [](unsigned, void* self, void* statement, void*) {
                static_cast<Steps*>(self)->steps +=
                    sqlite3_stmt_status(static_cast<sqlite3_stmt*>(statement), SQLITE_STMTSTATUS_VM_STEP, 0);
                return 0;
            },
            this);
    }
    ~Steps() { sqlite3_trace_v2(engine, 0, nullptr, nullptr); }
    sqlite3* engine = nullptr;
    long long steps = 0;
};

} // namespace

namespace {

// The lines of DeepList on a file, of moments of one to five lines, two of
// 700 lines (longer than the samples' step), one of them the last, and two
// lines without a moment (written by another program).
struct DeepFile {
    DeepFile() {
        static int made = 0;
        EXPECT_TRUE(dir.isValid());
        connection = QStringLiteral("deepfile%1").arg(++made);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
        db.setDatabaseName(dir.filePath(QStringLiteral("lines.db")));
        EXPECT_TRUE(db.open());
        QSqlQuery q(db);
        DeepList::create(q);
        db.transaction();
        q.prepare("insert into lines(id, moment, kind) values(?,?,?)");
        int id = 0, moment = 0;
        const auto add = [&](int lines) {
            ++moment;
            for (int i = 0; i < lines; ++i) {
                q.addBindValue(++id);
                q.addBindValue(QStringLiteral("2024-%1").arg(moment, 6, 10, QLatin1Char('0')));
                q.addBindValue((id * 7) % 3 + 1);
                EXPECT_TRUE(q.exec());
            }
        };
        for (int m = 0; m < 20000; ++m)
            add(m % 5 + 1);
        add(1050);
        for (int m = 0; m < 10000; ++m)
            add(m % 4 + 1);
        add(1050);
        EXPECT_TRUE(
            q.exec("insert into lines(id, moment, kind) values(40000001, null, 1), (40000002, null, 2)"));
        db.commit();
    }
    ~DeepFile() {
        db.close();
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(connection);
    }
    // The plain statement's ids in the list's order (NULL first when
    // ascending, as the engine orders them).
    std::vector<QVariant> plainIds(bool descending) const {
        QSqlQuery plain(db);
        EXPECT_TRUE(plain.exec(QStringLiteral("select id from lines where kind in (1,2) order by moment%1,id")
                                   .arg(descending ? QStringLiteral(" desc") : QString())));
        std::vector<QVariant> ids;
        while (plain.next())
            ids.push_back(plain.value(0));
        return ids;
    }
    // The list opened as a screen opens it, its count from `totals`.
    void open(SqlListModel& m, bool descending, const ListTotals& totals = {},
              const PlaceRows& places = DeepList::places()) const {
        m.setDatabase(db);
        m.setKeyField(QStringLiteral("id"));
        m.setOwnOrder({descending ? QStringLiteral("moment desc") : QStringLiteral("moment")});
        ASSERT_TRUE(m.setStatement({QStringLiteral("select id,moment,kind from lines where kind in (1,2)")},
                                   totals, ListPages::ofPlaces(places)));
    }
    // The samples are read beside the count on a thread of their own, and
    // nothing waits for them: until they are there a move counts from the
    // nearer end. Waited for here, by a move that reads few rows.
    void waitForSamples(SqlListModel& m, const std::vector<QVariant>& ids) const {
        const int row = static_cast<int>(ids.size()) / 3;
        for (;;) {
            Steps steps(db);
            ASSERT_EQ(m.locate(QStringLiteral("id"), ids[row]), row);
            if (steps.steps < 80000) break;
        }
    }

    QTemporaryDir dir;
    QString connection;
    QSqlDatabase db;
};

} // namespace

// On a file, the first field's value of every few hundred place rows is read
// beside the list's count on a connection of its own: a jump and a move to a
// row far down then read the rows from the sample before it only. Runs of
// one moment longer than the samples' step, and the lines without a moment,
// in either direction of the list, land where the plain statement has them.
TEST(SqlListPlaces, OnAFileADeepPlaceIsFoundFromTheSampleBeforeIt) {
    DeepFile file;
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "latest first" : "earliest first");
        const std::vector<QVariant> ids = file.plainIds(descending);
        const int count = static_cast<int>(ids.size());
        ASSERT_GT(count, 50000);
        const auto open = [&](SqlListModel& m) {
            file.open(m, descending);
            ASSERT_EQ(m.listRowCount(), count);
            file.waitForSamples(m, ids);
        };
        for (const int place : {0, 1, 2, 255, 256, 3000, count / 2, count - 1000, count - 700, count - 257,
                                count - 2, count - 1}) {
            SCOPED_TRACE(place);
            {
                SqlListModel m;
                open(m);
                Steps steps(file.db);
                ASSERT_EQ(m.value(place, QStringLiteral("id")), ids[place]);
                expectPageOf(m, place, ids);
                EXPECT_LT(steps.steps, 80000) << "the jump stepped through the rows before its place";
            }
            {
                SqlListModel m;
                open(m);
                Steps steps(file.db);
                EXPECT_EQ(m.locate(QStringLiteral("id"), ids[place]), place);
                EXPECT_EQ(m.value(place, QStringLiteral("id")), ids[place]);
                EXPECT_LT(steps.steps, 80000) << "the move counted the rows before its row";
            }
        }
    }
}

// A commit that keeps the count (a line in near the top, a line out near
// the end) made while the list counts its rows, or after it counted them
// and read its samples: the samples no longer describe the rows, and a jump
// and a move deep in the list land on the plain statement's row all the
// same.
TEST(SqlListPlaces, ACommitThatKeepsTheCountLeavesNoJumpOffItsRow) {
    for (const bool whileCounting : {true, false}) {
        SCOPED_TRACE(whileCounting ? "while the list counts" : "after the samples were read");
        DeepFile file;
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), file.connection + "w");
        writer.setDatabaseName(file.db.databaseName());
        ASSERT_TRUE(writer.open());
        const auto commitPair = [&] {
            QSqlQuery w(writer);
            EXPECT_TRUE(writer.transaction());
            EXPECT_TRUE(w.exec("insert into lines(id, moment, kind) values(50000001, '2024-000001', 1)"));
            EXPECT_TRUE(w.exec("delete from lines where id=(select max(id) from lines where kind=1 and "
                               "moment<'2024-030000')"));
            EXPECT_TRUE(writer.commit());
        };
        bool committed = false;
        const ListTotals totals([&](const QSqlDatabase&) {
            if (whileCounting && !committed) {
                commitPair();
                committed = true;
            }
            return Statement{QStringLiteral("select 1 from lines where kind in (1,2)")};
        });
        const std::vector<QVariant> before = file.plainIds(false);
        {
            SqlListModel m;
            file.open(m, false, totals);
            if (!whileCounting) {
                file.waitForSamples(m, before);
                commitPair();
            }
            const std::vector<QVariant> ids = file.plainIds(false);
            const int count = static_cast<int>(ids.size());
            ASSERT_EQ(count, static_cast<int>(before.size())) << "the count is kept";
            ASSERT_EQ(m.listRowCount(), count);
            for (const int place : {count / 2 + 5, count - 3000}) {
                SCOPED_TRACE(place);
                EXPECT_EQ(m.value(place, QStringLiteral("id")), ids[place]) << "the jump";
                EXPECT_EQ(m.locate(QStringLiteral("id"), ids[place + 300]), place + 300) << "the move";
            }
        }
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(file.connection + "w");
    }
}

// Another connection moves a row's first order value from near the top to
// near the end after the list read its samples: a move to that row finds it
// at its place among the rows as they stand, not where the samples of
// before would count it, in either direction of the list.
TEST(SqlListPlaces, ARowWhoseFirstValueMovedAfterTheSamplesIsFoundAtItsPlace) {
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "latest first" : "earliest first");
        DeepFile file;
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), file.connection + "w");
        writer.setDatabaseName(file.db.databaseName());
        ASSERT_TRUE(writer.open());
        {
            SqlListModel m;
            file.open(m, descending);
            file.waitForSamples(m, file.plainIds(descending));
            QSqlQuery w(writer);
            ASSERT_TRUE(w.exec("select min(id) from lines where kind=1 and moment>'2024-000100'") &&
                        w.next());
            const QVariant moved = w.value(0);
            w.finish();
            ASSERT_TRUE(w.exec(
                QStringLiteral("update lines set moment='2024-029000' where id=%1").arg(moved.toLongLong())));
            const std::vector<QVariant> ids = file.plainIds(descending);
            const int place = static_cast<int>(std::find(ids.begin(), ids.end(), moved) - ids.begin());

            EXPECT_EQ(m.locate(QStringLiteral("id"), moved), place);
            EXPECT_EQ(m.value(place, QStringLiteral("id")), moved);
        }
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(file.connection + "w");
    }
}

// A list whose place rows are computed whole before the first is given (a
// grouping, as the business journal's documents are grouped from their
// lines) runs again after another connection's commit moved rows near both
// ends, and a jump deep in it comes before its new samples are read: the
// place is read from the nearer end only up to a value the samples before
// the commit put beyond it, never through every place row of the list, and
// lands on the plain statement's row, in either direction of the list.
TEST(SqlListPlaces, AJumpBeforeTheNewSamplesAreInReadsNoPlaceRowBeyondTheOldOnes) {
    for (const bool descending : {false, true}) {
        SCOPED_TRACE(descending ? "latest first" : "earliest first");
        DeepFile file;
        const PlaceRows grouped = [](const QVariant& from, const QVariant& to) {
            Statement s = DeepList::places()(from, to);
            s.sql.replace(QStringLiteral(" from lines "),
                          QStringLiteral(" from lines indexed by ix_lines_moment "));
            s.sql = QStringLiteral("select moment,id from (%1) group by moment,id").arg(s.sql);
            return s;
        };
        QSqlDatabase writer = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), file.connection + "w");
        writer.setDatabaseName(file.db.databaseName());
        ASSERT_TRUE(writer.open());
        {
            SqlListModel m;
            file.open(m, descending, {}, grouped);
            file.waitForSamples(m, file.plainIds(descending));
            QSqlQuery w(writer);
            ASSERT_TRUE(w.exec("insert into lines(id, moment, kind) values(50000001, '2024-000002', 1), "
                               "(50000002, '2024-000003', 2), (50000003, '2024-029990', 1)"));
            ASSERT_TRUE(w.exec("delete from lines where id in (select id from lines where kind in (1,2) and "
                               "moment>'2024-025000' order by id limit 40)"));
            const std::vector<QVariant> ids = file.plainIds(descending);
            const int count = static_cast<int>(ids.size());
            // Run again within a transaction of its connection: no new
            // samples are read until it ends.
            ASSERT_TRUE(file.db.transaction());
            ASSERT_TRUE(m.reload());
            ASSERT_EQ(m.listRowCount(), count);
            for (const int place : {count - 3000, count - 40, 2000}) {
                SCOPED_TRACE(place);
                Steps steps(file.db);
                ASSERT_EQ(m.value(place, QStringLiteral("id")), ids[place]);
                expectPageOf(m, place, ids);
                // The whole list's place rows grouped take some 40 steps a row.
                EXPECT_LT(steps.steps, 10 * count) << "the jump computed the place rows of the whole list";
            }
            file.db.rollback();
        }
        writer.close();
        writer = QSqlDatabase();
        QSqlDatabase::removeDatabase(file.connection + "w");
    }
}

// A list read through its place rows whose first order field is NULL in a
// few rows (lines written by another program without a moment): every row
// is listed, in the plain statement's order, and a jump and a move find
// each, in either direction.
TEST(SqlListPlaces, RowsWithoutAFirstOrderValueAreListedAndFound) {
    DeepList list;
    QSqlQuery q(list.db);
    ASSERT_TRUE(q.exec("delete from lines where id>2000"));
    ASSERT_TRUE(q.exec("update lines set moment=null, kind=1 where id in (700, 701)"));
    for (const bool descending : {true, false}) {
        SCOPED_TRACE(descending ? "latest first" : "earliest first");
        QSqlQuery plain(list.db);
        ASSERT_TRUE(plain.exec(QStringLiteral("select id from lines where kind in (1,2) order by moment%1,id")
                                   .arg(descending ? QStringLiteral(" desc") : QString())));
        std::vector<QVariant> ids;
        while (plain.next())
            ids.push_back(plain.value(0));
        const int count = static_cast<int>(ids.size());
        const auto open = [&](SqlListModel& m) {
            m.setDatabase(list.db);
            m.setKeyField(QStringLiteral("id"));
            m.setOwnOrder({descending ? QStringLiteral("moment desc") : QStringLiteral("moment")});
            m.setPageRows(16);
            ASSERT_TRUE(m.setStatement(DeepList::statement(), {}, ListPages::ofPlaces(DeepList::places())));
            ASSERT_EQ(m.listRowCount(), count);
        };
        {
            SqlListModel m;
            open(m);
            ASSERT_EQ(m.fetchAll(), count - 1);
            for (int r = 0; r < count; ++r)
                ASSERT_EQ(m.value(r, QStringLiteral("id")), ids[r]) << r;
        }
        for (int place = 0; place < count; ++place) {
            const bool blank = ids[place] == 700 || ids[place] == 701;
            if (!blank && place % 97 != 0 && place != count - 3) continue;
            SCOPED_TRACE(place);
            SqlListModel jump;
            open(jump);
            EXPECT_EQ(jump.value(place, QStringLiteral("id")), ids[place]);
            SqlListModel move;
            open(move);
            EXPECT_EQ(move.locate(QStringLiteral("id"), ids[place]), place);
        }
    }
}

// A list whose rows all hold one value in the first order field (lines of
// one moment), in memory and on a file (where the samples may be read):
// each row is found at its place by a move and by a jump, from either end,
// in either direction.
TEST(SqlListPlaces, RowsOfOneFirstOrderValueAreEachFoundAtTheirPlace) {
    for (const bool onFile : {false, true}) {
        SCOPED_TRACE(onFile ? "on a file" : "in memory");
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        const QString connection = QStringLiteral("onemoment%1").arg(onFile);
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connection);
            db.setDatabaseName(onFile ? dir.filePath(QStringLiteral("lines.db"))
                                      : QStringLiteral(":memory:"));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            DeepList::create(q);
            ASSERT_TRUE(q.exec("with recursive n(i) as (select 1 union all select i+1 from n where i<1500) "
                               "insert into lines(id,moment,kind) select i,'2024-000001',i%2+1 from n"));
            for (const bool descending : {true, false}) {
                SCOPED_TRACE(descending ? "latest first" : "earliest first");
                const int count = 1500;
                const auto open = [&](SqlListModel& m) {
                    m.setDatabase(db);
                    m.setKeyField(QStringLiteral("id"));
                    m.setOwnOrder({descending ? QStringLiteral("moment desc") : QStringLiteral("moment")});
                    m.setPageRows(16);
                    ASSERT_TRUE(
                        m.setStatement({QStringLiteral("select id,moment,kind from lines")}, {},
                                       ListPages::ofPlaces([](const QVariant& from, const QVariant& to) {
                                           Statement s{QStringLiteral("select moment,id from lines where ")};
                                           if (from.isValid() && from.isNull())
                                               return Statement{s.sql + QStringLiteral("moment is null")};
                                           if (from.isValid()) {
                                               s.sql += QStringLiteral("moment>=:from and ");
                                               s.params << from;
                                           }
                                           if (to.isValid()) {
                                               s.sql += QStringLiteral("moment<=:to and ");
                                               s.params << to;
                                           }
                                           s.sql += QStringLiteral("1");
                                           return s;
                                       })));
                    ASSERT_EQ(m.listRowCount(), count);
                };
                // The rows of one moment by their number, either way.
                for (const int place : {0, 1, 255, 256, 700, count - 257, count - 2, count - 1}) {
                    SCOPED_TRACE(place);
                    const int id = place + 1;
                    SqlListModel move;
                    open(move);
                    EXPECT_EQ(move.locate(QStringLiteral("id"), id), place);
                    SqlListModel jump;
                    open(jump);
                    EXPECT_EQ(jump.value(place, QStringLiteral("id")).toInt(), id);
                }
            }
            db.close();
        }
        QSqlDatabase::removeDatabase(connection);
    }
}

// After a title click on a column no index orders, the pages after the first
// are read by their keys. A list whose own statement is ordered by an index
// (the lines latest first, as the movement lists are) and joining each line
// to another table reads those pages' rows by their keys: the engine once
// walked that index through every row of the list for each page.
TEST(SqlListPlaces, ThePagesAfterATitleClickComputeTheirOwnRowsAlone) {
    DeepList list;
    SqlListModel m;
    m.setDatabase(list.db);
    m.setKeyField(QStringLiteral("id"));
    m.setOwnOrder({QStringLiteral("moment desc")});
    // Each line joined to another table, as a line to its part.
    ASSERT_TRUE(m.setStatement({QStringLiteral(
        "select l.id as id,l.moment as moment,l.kind as kind,l.note as note from lines l left join "
        "lines p on p.moment=l.note where (l.kind=1 or l.kind=2) and l.moment>='2024' and "
        "l.moment<'2025' and looked(l.id) order by l.moment desc")}));
    const int count = m.listRowCount();
    ASSERT_GT(count, 15000);
    m.sort(static_cast<int>(m.fields().indexOf(QStringLiteral("note"))), Qt::AscendingOrder);
    const std::vector<QVariant> notes = list.plainValues("note", "note,moment desc,id");
    Steps steps(list.db);
    // The four pages after the first, as the grid asks for them.
    while (m.rowCount() < 5 * SqlListModel::kPageRows && m.canFetchMore())
        m.fetchMore();
    ASSERT_GE(m.rowCount(), 5 * SqlListModel::kPageRows);
    for (int r = 0; r < 5 * SqlListModel::kPageRows; ++r)
        ASSERT_EQ(m.value(r, QStringLiteral("note")), notes[r]) << r;
    // About 33,000 steps for the four pages; walking the index of moments for
    // each page took over a million.
    EXPECT_LT(steps.steps, 200000) << "a page read by its keys stepped through the rows of the list";
}
