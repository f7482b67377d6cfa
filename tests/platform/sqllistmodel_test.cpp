#include "currency.h"
#include "sqllistmodel.h"

#include <QCoreApplication>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <optional>

// The list component read as a grid reads it (page by page, to its end) and
// compared with the plain statement: its rows, count and footer sums, also
// when another program on the same file commits between two pages.

namespace {

// A set file of document lines, with a second connection for "the other
// counter". Documents have many lines (every order value repeats across page
// boundaries), units and names repeat with letters of either case, and
// amounts are NULL now and then.
struct LineSet {
    explicit LineSet(int count) {
        static int made = 0;
        const int n = ++made;
        file = dir.filePath(QStringLiteral("set.mdb"));
        own = QStringLiteral("sqllistmodel-own%1").arg(n);
        otherName = QStringLiteral("sqllistmodel-other%1").arg(n);
        db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), own);
        db.setDatabaseName(file);
        EXPECT_TRUE(db.open());
        other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), otherName);
        other.setDatabaseName(file);
        other.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=2000"));
        EXPECT_TRUE(other.open());
        exec(db,
             "create table lines(id integer primary key, doc text collate nocase, unit text collate nocase, "
             "name text collate nocase, qty real, amount real)");
        db.transaction();
        QSqlQuery q(db);
        q.prepare(QStringLiteral("insert into lines values(?,?,?,?,?,?)"));
        static const char* units[] = {"PCS", "pcs", "Pcs", "套", "set"};
        static const char* names[] = {"abc汽修", "ABC汽修", "Brake pad", "brake PAD", "滤清器"};
        for (int i = 1; i <= count; ++i) {
            q.addBindValue(i);
            // 116 lines to a document, then shorter ones.
            const int doc = i <= 116 ? 18 : 18 + (i - 116) / 37 + 1;
            q.addBindValue(QStringLiteral("RK2026120101-%1").arg(doc, 4, 10, QLatin1Char('0')));
            q.addBindValue(QString::fromUtf8(units[(i * 7) % 5]));
            q.addBindValue(QString::fromUtf8(names[(i * 3) % 5]));
            q.addBindValue((i % 9) - 2);
            q.addBindValue(i % 8 == 0 ? QVariant(QMetaType(QMetaType::Double))
                                      : QVariant(10 + (i % 13) * 1.25));
            EXPECT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        db.commit();
    }
    ~LineSet() {
        db.close();
        other.close();
        db = QSqlDatabase();
        other = QSqlDatabase();
        QSqlDatabase::removeDatabase(own);
        QSqlDatabase::removeDatabase(otherName);
    }
    static void exec(const QSqlDatabase& on, const QString& sql) {
        QSqlQuery q(on);
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString() << ": " << q.lastError().text().toStdString();
    }
    // The other program commits `sql`.
    void otherCommits(const QString& sql) {
        EXPECT_TRUE(other.transaction());
        exec(other, sql);
        EXPECT_TRUE(other.commit()) << other.lastError().text().toStdString();
    }
    // Rows of a plain statement, each with `fields`.
    std::vector<QVariantList> plain(const QString& sql, const QStringList& fields) const {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(sql)) << q.lastError().text().toStdString();
        std::vector<QVariantList> rows;
        while (q.next()) {
            QVariantList row;
            for (const QString& f : fields)
                row << q.value(f);
            rows.push_back(row);
        }
        return rows;
    }

    QTemporaryDir dir;
    QString file, own, otherName;
    QSqlDatabase db, other;
};

const QStringList kLineFields{"id", "doc", "unit", "name", "qty", "amount"};

// A list over the set as a screen sets one up.
struct List {
    List(const LineSet& set, const QString& key, bool summary, const QStringList& fields = kLineFields,
         const QStringList& ownOrder = {}) {
        model.setDatabase(set.db);
        model.setFields(fields);
        model.setKeyField(key);
        model.setOwnOrder(ownOrder);
        model.setMaterialised(summary);
        model.setSumFields({"qty", "amount"});
        QObject::connect(&model, &SqlListModel::readError, [this](const QString& text) { errors << text; });
    }
    void click(const QString& field, Qt::SortOrder order) {
        model.sort(static_cast<int>(model.fields().indexOf(field)), order);
    }
    // The values of `fields` of every row, read page by page to the end.
    std::vector<QVariantList> readToEnd(const QStringList& fields) {
        model.fetchAll();
        // A read error is told once the reading that met it is done.
        QCoreApplication::processEvents();
        return rowsRead(fields);
    }
    std::vector<QVariantList> rowsRead(const QStringList& fields) const {
        std::vector<QVariantList> rows;
        for (int r = 0; r < model.rowsReadFromFirst(); ++r) {
            QVariantList row;
            for (const QString& f : fields)
                row << model.value(r, f);
            rows.push_back(row);
        }
        return rows;
    }
    SqlListModel model;
    QStringList errors;
};

// Text compared as the schema's NOCASE does, NULL first, numbers by value.
int compareValues(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return (a.isNull() ? 0 : 1) - (b.isNull() ? 0 : 1);
    if (a.typeId() == QMetaType::QString && b.typeId() == QMetaType::QString)
        return a.toString().compare(b.toString(), Qt::CaseInsensitive);
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : x > y ? 1 : 0;
}

// Rows in their own order, then put in a title click's order: the field's
// values, rows of equal values keeping their own order; a click largest
// first on a keyed list turns its whole order round, ties included.
std::vector<QVariantList> clicked(std::vector<QVariantList> rows, int column, bool descending,
                                  bool keyed = false) {
    if (column < 0) return rows;
    if (descending && keyed) std::reverse(rows.begin(), rows.end());
    std::stable_sort(rows.begin(), rows.end(), [&](const QVariantList& a, const QVariantList& b) {
        const int c = compareValues(a[column], b[column]);
        return descending ? c > 0 : c < 0;
    });
    return rows;
}

std::int64_t sumOf(const std::vector<QVariantList>& rows, int column) {
    Currency sum;
    for (const QVariantList& row : rows)
        if (!row[column].isNull()) sum += Currency::fromDouble(row[column].toDouble());
    return sum.raw();
}

QStringList idsOf(const std::vector<QVariantList>& rows) {
    QStringList ids;
    for (const QVariantList& row : rows)
        ids << row[0].toString();
    return ids;
}

// Each id once, and every id of `untouched` among them.
void expectEachOnce(const QStringList& listed, const QStringList& untouched) {
    QSet<QString> seen;
    for (const QString& id : listed)
        EXPECT_FALSE(seen.contains(id)) << "listed twice: " << id.toStdString();
    seen = QSet<QString>(listed.cbegin(), listed.cend());
    for (const QString& id : untouched)
        EXPECT_TRUE(seen.contains(id)) << "never listed: " << id.toStdString();
}

} // namespace

// Every list, read to its end, is its plain statement in the order asked
// for: the clicked column, then the list's own order (its key, or the
// statement's own order for a list without one); the same rows, count and
// sums, and a row moved to is where the plain statement has it. Each order
// runs with and without an index that serves it, over values that repeat
// across pages and differ only in case.
TEST(SqlListModel, AListReadToItsEndIsItsPlainStatementInTheOrderAskedFor) {
    struct Shape {
        const char* name;
        QString sql;   // the statement; its own order is total
        QString key;   // the list's key, or none
        bool summary;  // computed once per run
        QString plain; // the statement in the list's own order
        QStringList fields;
        QStringList ownOrder = {}; // the list's own order before its key
    };
    const QStringList summaryFields{"doc", "unit", "n", "qty", "amount"};
    const Shape shapes[] = {
        {"keyed", "select * from lines", "id", false, "select * from lines order by id", kLineFields},
        {"no key, own order", "select * from lines order by doc desc,id", "", false,
         "select * from lines order by doc desc,id", kLineFields},
        // Keyed, latest document first, as the movement lines are listed.
        {"keyed, own order descending",
         "select * from lines order by doc desc",
         "id",
         false,
         "select * from lines order by doc desc,id",
         kLineFields,
         {"doc desc"}},
        {"summary",
         "select doc,unit,count(*) as n,sum(qty) as qty,sum(amount) as amount from lines group by doc,unit "
         "order by doc,unit",
         "", true,
         "select doc,unit,count(*) as n,sum(qty) as qty,sum(amount) as amount from lines group by doc,unit "
         "order by doc,unit",
         summaryFields},
    };
    const std::pair<const char*, Qt::SortOrder> clicks[] = {
        {nullptr, Qt::AscendingOrder},  {"doc", Qt::AscendingOrder},   {"doc", Qt::DescendingOrder},
        {"unit", Qt::AscendingOrder},   {"unit", Qt::DescendingOrder}, {"amount", Qt::DescendingOrder},
        {"amount", Qt::AscendingOrder},
    };
    for (const Shape& shape : shapes) {
        for (const bool indexed : {false, true}) {
            LineSet set(1100);
            const std::vector<QVariantList> own = set.plain(shape.plain, shape.fields);
            for (const auto& [field, order] : clicks) {
                SCOPED_TRACE(std::string(shape.name) + (indexed ? ", indexed, " : ", ") +
                             (field ? field : "own order") + (order == Qt::DescendingOrder ? " desc" : ""));
                if (indexed && field)
                    LineSet::exec(
                        set.db, QStringLiteral("create index if not exists ix_%1_%2 on lines(%1%3,id)")
                                    .arg(QLatin1String(field))
                                    .arg(order == Qt::DescendingOrder ? 1 : 0)
                                    .arg(order == Qt::DescendingOrder ? QStringLiteral(" desc") : QString()));
                List list(set, shape.key, shape.summary, shape.fields, shape.ownOrder);
                ASSERT_TRUE(list.model.setStatement({shape.sql}));
                if (field) list.click(QLatin1String(field), order);
                const auto expected =
                    clicked(own, field ? int(shape.fields.indexOf(QLatin1String(field))) : -1,
                            order == Qt::DescendingOrder, !QString(shape.key).isEmpty());
                const auto rows = list.readToEnd(shape.fields);
                ASSERT_EQ(rows.size(), expected.size()) << list.errors.join(";").toStdString();
                for (size_t r = 0; r < rows.size(); ++r)
                    ASSERT_EQ(rows[r], expected[r]) << "row " << r;
                EXPECT_EQ(list.model.listRowCount(), int(expected.size()));
                const int qty = int(shape.fields.indexOf("qty")),
                          amount = int(shape.fields.indexOf("amount"));
                EXPECT_EQ(list.model.listSum("qty"), sumOf(expected, qty));
                EXPECT_EQ(list.model.listSum("amount"), sumOf(expected, amount));

                // A row near the end, moved to from a list read from its start.
                ASSERT_TRUE(list.model.setStatement({shape.sql}));
                const int position = int(expected.size()) * 9 / 10;
                const int found = list.model.locate(shape.fields[0], expected[position][0]);
                int first = 0;
                while (compareValues(expected[first][0], expected[position][0]) != 0)
                    ++first;
                EXPECT_EQ(found, first);
                EXPECT_LE(list.model.rowsRead(), 2 * SqlListModel::kPageRows)
                    << "the rows before and after it stay unread";
                EXPECT_TRUE(list.errors.isEmpty());
            }
        }
    }
}

// The faults of lists that lost rows or showed them twice, each on a small
// table read as a grid reads it, with the other program's commit between
// two pages where the case has one.
TEST(SqlListModel, EveryRowIsListedOnceAcrossPagesAndTheOtherProgramsCommits) {
    struct Case {
        const char* name;
        QString fill; // run on the new set before the list
        QString sql;  // the list's statement
        QString key;  // its key, or none
        bool summary;
        const char* click; // the title clicked (ascending), or nullptr
        int pagesBefore;   // pages read before the change
        QString place;     // the field of the last row read that the change is given
        // The other program's commit, given that field of the last row read.
        std::function<QString(const QString& last)> change;
        // Ids the change touches (not expected to be listed once).
        std::function<QStringList(const QString& last)> touched;
        int listed; // rows the list shows read to its end, -1: not fixed
    };
    const auto none = [](const QString&) { return QStringList(); };
    const QString upTo300 =
        "with recursive s(value) as (select 1 union all select value+1 from s where value<300) ";
    const QString upTo600 =
        "with recursive s(value) as (select 1 union all select value+1 from s where value<600) ";
    const Case cases[] = {
        {"a summary clicked on a unit column of 200 'PCS' and 100 'pcs'",
         "create table units(id integer primary key, name text collate nocase, unit text collate nocase);"
         "insert into units(name,unit) " +
             upTo300 + "select printf('p%03d',value),iif(value%3=0,'pcs','PCS') from s",
         "select name as id,unit,count(*) as n from units group by name,unit order by name", "", true, "unit",
         1, "id", nullptr, none, 300},
        {"a keyed list whose last row read is deleted by another program", "", "select * from lines", "id",
         false, nullptr, 1, "id", [](const QString& last) { return "delete from lines where id=" + last; },
         [](const QString& last) { return QStringList{last}; }, 600},
        {"a list without a key, rows inserted before the place", "", "select * from lines order by doc,id",
         "", false, nullptr, 1, "id",
         [](const QString&) {
             return QStringLiteral(
                 "insert into lines(id,doc,unit,qty) values(10001,'A','pcs',1),(10002,'A','PCS',1),"
                 "(10003,'B','pcs',1)");
         },
         none, 600},
        {"a list without a key, rows deleted before the place", "", "select * from lines order by doc,id", "",
         false, nullptr, 1, "id",
         [](const QString&) { return QStringLiteral("delete from lines where id between 5 and 60"); }, none,
         600},
        {"a list without a key, three rows inserted", "", "select * from lines order by doc,id", "", false,
         "unit", 2, "id",
         [](const QString&) {
             return QStringLiteral("insert into lines(id,doc,unit,qty) values(20001,'A','PCS',1),"
                                   "(20002,'RK2026120101-0018','pcs',1),(20003,'ZZ','Pcs',1)");
         },
         none, 600},
        {"a journal-like list keyed by a moment that repeats, a row added at the last row's moment",
         "create table moments(id integer primary key, moment text, amount real);"
         "insert into moments(moment,amount) " +
             upTo600 + "select printf('2026-12-01 10:%02d',value/50),value from s",
         "select id,moment,amount from moments", "moment", false, nullptr, 1, "moment",
         [](const QString& last) { return "insert into moments(moment,amount) values('" + last + "',-1)"; },
         none, 601},
        {"an order no index serves, names equal but for case", "", "select * from lines where id<=500", "id",
         false, "name", 0, "id", nullptr, none, 500},
        {"the same after a row alike is added once the keys were read", "",
         "select * from lines where id<=500 or id>=5000", "id", false, "name", 2, "id",
         [](const QString&) {
             return QStringLiteral(
                 "insert into lines(id,doc,unit,name,qty) values(5000,'X','pcs','Abc汽修',1)");
         },
         none, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LineSet set(600);
        for (const QString& sql : c.fill.split(';', Qt::SkipEmptyParts))
            LineSet::exec(set.db, sql);
        const QStringList fields{"id"};
        const QStringList before = idsOf(set.plain("select * from (" + c.sql + ")", fields));
        List list(set, c.key, c.summary, {});
        ASSERT_TRUE(list.model.setStatement({c.sql}));
        if (c.click) list.click(QLatin1String(c.click), Qt::AscendingOrder);
        for (int page = 1; page < c.pagesBefore; ++page)
            list.model.fetchMore();
        QStringList touched;
        if (c.change) {
            const QString last = list.model.value(list.model.rowsReadFromFirst() - 1, c.place).toString();
            for (const QString& sql : c.change(last).split(';', Qt::SkipEmptyParts))
                set.otherCommits(sql);
            touched = c.touched(last);
        }
        QStringList untouched;
        for (const QString& id : before)
            if (!touched.contains(id)) untouched << id;
        const QStringList listed = idsOf(list.readToEnd(fields));
        expectEachOnce(listed, untouched);
        if (c.listed >= 0) EXPECT_EQ(listed.size(), c.listed);
        EXPECT_GT(list.model.fetchCount(), 1);
        EXPECT_TRUE(list.errors.isEmpty());
    }
}

// Another program commits inserts, updates and deletes before, at and after
// the place read, between two pages, for each way a list reads: its
// statement by an index, its statement in an order no index serves, a
// snapshot of a list without a key, and a summary. No row is listed twice,
// every row the other program left alone is listed once, and a list that
// reads a snapshot shows the rows as they stood when it ran.
TEST(SqlListModel, CommitsOfAnotherProgramBetweenPagesNeitherLoseNorRepeatARow) {
    struct Kind {
        const char* name;
        QString sql;
        QString key;
        bool summary;
        const char* click; // ascending, or nullptr
        const char* index; // made before the list runs, or nullptr
        bool snapshot;     // the rows as they stood when it ran
    };
    const Kind kinds[] = {
        {"keyed, by an index", "select * from lines", "id", false, "doc",
         "create index ix_doc on lines(doc,id)", false},
        {"keyed, in an order no index serves", "select * from lines", "id", false, "doc", nullptr, false},
        {"without a key", "select * from lines order by doc,id", "", false, "unit", nullptr, true},
        {"a summary", "select id,doc,unit,sum(qty) as qty from lines group by id order by doc,id", "", true,
         "doc", nullptr, true},
    };
    struct Change {
        const char* name;
        // Given the last row read: its id and document.
        std::function<QString(const QString& id, const QString& doc)> sql;
        std::function<QStringList(const QString& id, const QString& doc)> touched;
    };
    const auto touchesNone = [](const QString&, const QString&) { return QStringList(); };
    const Change changes[] = {
        {"insert before",
         [](const QString&, const QString&) {
             return QStringLiteral(
                 "insert into lines(id,doc,unit,qty) values(5001,'A','pcs',1),(5002,'a','PCS',2)");
         },
         touchesNone},
        {"insert at",
         [](const QString&, const QString& doc) {
             return "insert into lines(id,doc,unit,qty) values(5003,'" + doc + "','pcs',1),(5004,'" +
                    doc.toLower() + "','PCS',1)";
         },
         touchesNone},
        {"insert after",
         [](const QString&, const QString&) {
             return QStringLiteral("insert into lines(id,doc,unit,qty) values(5005,'zz','pcs',1)");
         },
         touchesNone},
        {"update before",
         [](const QString&, const QString&) {
             return QStringLiteral("update lines set qty=qty+100 where id<=3");
         },
         [](const QString&, const QString&) {
             return QStringList{"1", "2", "3"};
         }},
        {"update at",
         [](const QString& id, const QString&) { return "update lines set qty=-qty where id=" + id; },
         [](const QString& id, const QString&) { return QStringList{id}; }},
        {"update after, moving the row before the place",
         [](const QString&, const QString&) {
             return QStringLiteral("update lines set doc='A' where id=1000");
         },
         [](const QString&, const QString&) { return QStringList{"1000"}; }},
        {"delete before",
         [](const QString&, const QString&) { return QStringLiteral("delete from lines where id<=40"); },
         [](const QString&, const QString&) {
             QStringList ids;
             for (int i = 1; i <= 40; ++i)
                 ids << QString::number(i);
             return ids;
         }},
        {"delete at", [](const QString& id, const QString&) { return "delete from lines where id=" + id; },
         [](const QString& id, const QString&) { return QStringList{id}; }},
        {"delete after",
         [](const QString&, const QString&) { return QStringLiteral("delete from lines where id>=1000"); },
         [](const QString&, const QString&) {
             QStringList ids;
             for (int i = 1000; i <= 1100; ++i)
                 ids << QString::number(i);
             return ids;
         }},
    };
    const QStringList fields{"id", "doc", "unit", "qty"};
    for (const Kind& kind : kinds) {
        for (const Change& change : changes) {
            SCOPED_TRACE(std::string(kind.name) + ", " + change.name);
            LineSet set(1100);
            if (kind.index) LineSet::exec(set.db, kind.index);
            List list(set, kind.key, kind.summary, fields);
            ASSERT_TRUE(list.model.setStatement({kind.sql}));
            if (kind.click) list.click(QLatin1String(kind.click), Qt::AscendingOrder);
            // As it stood when it ran, in the order asked for.
            const auto atRun = clicked(
                set.plain(kind.sql + (kind.key.isEmpty() ? QString() : " order by " + kind.key), fields),
                kind.click ? int(fields.indexOf(QLatin1String(kind.click))) : -1, false);
            list.model.fetchMore();
            const QString id = list.model.value(list.model.rowsReadFromFirst() - 1, "id").toString();
            const QString doc = list.model.value(list.model.rowsReadFromFirst() - 1, "doc").toString();
            set.otherCommits(change.sql(id, doc));
            const QStringList touched = change.touched(id, doc);
            QStringList untouched;
            for (const QString& i : idsOf(atRun))
                if (!touched.contains(i)) untouched << i;
            const auto rows = list.readToEnd(fields);
            expectEachOnce(idsOf(rows), untouched);
            if (kind.snapshot) {
                ASSERT_EQ(rows.size(), atRun.size());
                for (size_t r = 0; r < rows.size(); ++r)
                    ASSERT_EQ(rows[r], atRun[r]) << "row " << r;
            }
            EXPECT_TRUE(list.errors.isEmpty());
        }
    }
}

// A footer shown with fewer decimals adds each row as the row shows it:
// rounded from its ten-thousandths, half away from zero, whether the value
// is stored as a number or as text, negative or a tie.
TEST(SqlListModel, AFooterShownInCentsAddsEachRowAsItIsShown) {
    struct Case {
        const char* name;
        QVariantList values;
        int decimals;
        std::int64_t sum; // in ten-thousandths
    };
    const Case cases[] = {
        {"ties both ways", {0.005, -0.005, 1.235, -1.235}, 2, 0},
        {"a positive tie", {0.005}, 2, 100},
        {"a negative tie", {-0.005}, 2, -100},
        {"under a half", {0.0049, -0.0049, -0.00004}, 2, 0},
        {"text", {QStringLiteral("-2.345"), QStringLiteral("2.3449")}, 2, -100},
        {"null", {QVariant(), 1.5}, 2, 15000},
        {"whole yuan", {-0.5, 0.5, 2.4999}, 0, 20000},
        {"four decimals kept", {-0.00005, 1.23456}, 4, 12345},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QStringLiteral("cents-%1").arg(QLatin1String(c.name));
        {
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            db.setDatabaseName(dir.filePath(name + QStringLiteral(".mdb")));
            ASSERT_TRUE(db.open());
            QSqlQuery q(db);
            ASSERT_TRUE(q.exec(QStringLiteral("create table t(id integer primary key, v)")));
            for (const QVariant& v : c.values) {
                q.prepare(QStringLiteral("insert into t(v) values(?)"));
                q.addBindValue(v);
                ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
            }
            SqlListModel m;
            m.setDatabase(db);
            m.setKeyField(QStringLiteral("id"));
            m.setSumDecimals({{QStringLiteral("v"), c.decimals}});
            m.setSumFields({QStringLiteral("v")});
            ASSERT_TRUE(m.setStatement({QStringLiteral("select id,v from t")}));
            EXPECT_EQ(m.listSum(QStringLiteral("v")), c.sum);
        }
        QSqlDatabase::removeDatabase(name);
    }
}

// A footer adds each row as it shows to the bit: the sum of every value
// rounded from its ten-thousandths (round(v*10000), as SQL rounds) to the
// decimals shown, a half away from zero, as the same written out in SQL
// works it out; amounts whose double lies just below or above a tie (1.005
// is stored as 1.00499999…), ties at the fourth and at the shown decimal,
// text, whole numbers and amounts near the money range, each alone and all
// together with many random amounts of four decimals.
TEST(SqlListModel, AFooterAddsEachRowAsTheRoundingWrittenOutInSqlDoes) {
    QVariantList values{1.005,
                        -1.005,
                        2.675,
                        -2.675,
                        0.00005,
                        -0.00005,
                        0.000049999,
                        1.23445,
                        -1.23445,
                        0.125,
                        -0.125,
                        0.49999999999999994,
                        -0.49999999999999994,
                        999999.995,
                        -999999.995,
                        123456789012.3456,
                        -98765432109.8765,
                        0.0,
                        -0.0,
                        QVariant(7),
                        QVariant(-7),
                        QVariant(qint64(90000000000)),
                        QStringLiteral("3.14159"),
                        QStringLiteral("-0.005"),
                        QStringLiteral("12abc"),
                        QVariant()};
    std::uint64_t seed = 12345;
    const auto next = [&seed] {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        return seed >> 33;
    };
    for (int i = 0; i < 3000; ++i) {
        // Four decimals kept, as the sets store amounts; every tenth a tie
        // at the shown cent.
        const std::int64_t tenThousandths = static_cast<std::int64_t>(next() % 200000000) - 100000000;
        const double v = (i % 10 == 0 ? tenThousandths / 100 * 100 + 50 : tenThousandths) / 10000.0;
        values << QVariant(i % 7 == 0 ? v * 1000 : v);
    }
    QTemporaryDir dir;
    const QString name = QStringLiteral("shown-sums");
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(dir.filePath(QStringLiteral("shown.mdb")));
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("create table t(id integer primary key, v)")));
        ASSERT_TRUE(db.transaction());
        for (const QVariant& v : values) {
            q.prepare(QStringLiteral("insert into t(v) values(?)"));
            q.addBindValue(v);
            ASSERT_TRUE(q.exec()) << q.lastError().text().toStdString();
        }
        ASSERT_TRUE(db.commit());
        const auto writtenOut = [&](int decimals, const QString& where) {
            const qint64 unit = decimals == 0 ? 10000 : decimals == 1 ? 1000 : decimals == 2 ? 100 : 10;
            const QString sum =
                decimals >= 4
                    ? QStringLiteral("sum(cast(round(v*10000) as integer))")
                    : QStringLiteral("sum((cast(round(v*10000) as integer)+iif(v*10000<0,-%1,%1))/%2*%2)")
                          .arg(unit / 2)
                          .arg(unit);
            QSqlQuery s(db);
            EXPECT_TRUE(s.exec(QStringLiteral("select ") + sum + QStringLiteral(" from t") + where));
            EXPECT_TRUE(s.next());
            return s.value(0).toLongLong();
        };
        const int rows = static_cast<int>(values.size());
        for (int decimals = 0; decimals <= 4; ++decimals) {
            SCOPED_TRACE(decimals);
            SqlListModel m;
            m.setDatabase(db);
            m.setKeyField(QStringLiteral("id"));
            m.setSumDecimals({{QStringLiteral("v"), decimals}});
            m.setSumFields({QStringLiteral("v")});
            // Each hand-picked amount alone, then every row.
            for (int id = 1; id <= rows; ++id) {
                if (id > 26 && id < rows) continue;
                const QString where = id < rows ? QStringLiteral(" where id=%1").arg(id) : QString();
                ASSERT_TRUE(m.setStatement({QStringLiteral("select id,v from t") + where}));
                EXPECT_EQ(m.listSum(QStringLiteral("v")).value_or(-1), writtenOut(decimals, where))
                    << (id < rows ? values[id - 1].toString().toStdString() : "all");
            }
        }
    }
    QSqlDatabase::removeDatabase(name);
}
