#include "listdata.h"
#include "sqllistmodel.h"

#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <algorithm>
#include <gtest/gtest.h>
#include <optional>

// The list component's paging on a table of parts, read as a grid reads it
// but without one: rows another program changes between two pages, order
// values repeated across pages, and orders no index serves.

namespace {

// The list over the table as a screen sets it up.
struct ListFixture {
    explicit ListFixture(int count, const QString& file = ":memory:") : data(count, file) {
        list.setDatabase(data.db);
        list.setFields(kFields);
        list.setKeyField("code");
        list.setCheckFields({"flag"});
        QObject::connect(&list, &SqlListModel::readError, [this](const QString& text) { errors << text; });
    }
    SqlListModel* model() { return &list; }
    // A title click on `field` into `order`.
    void clickTitle(const QString& field, Qt::SortOrder order) {
        list.sort(static_cast<int>(kFields.indexOf(field)), order);
    }

    ListData data;
    SqlListModel list; // goes before the connection it reads
    QStringList errors;
};

const Statement kAll{"select * from parts"};

// The codes of the rows read so far.
QStringList codesRead(ListFixture& f) {
    QStringList read;
    for (int r = 0; r < f.model()->rowsReadFromFirst(); ++r)
        read << f.model()->value(r, "code").toString();
    return read;
}

// The rows read, then the plain statement's rows after the last of them.
QStringList readThenAfter(const QStringList& read, const std::vector<QVariantList>& rows) {
    QStringList expected = read;
    bool after = false;
    for (const QVariantList& row : rows) {
        if (after && !read.contains(row[0].toString())) expected << row[0].toString();
        after = after || row[0].toString() == read.constLast();
    }
    return expected;
}

} // namespace

// Rows that move between two pages because another program wrote meanwhile
// end the reading at a short page or at the count: the list neither fails
// nor reads on without end, and running it again shows the new rows.
TEST(SqlList, RowsChangedBetweenPagesEndTheReading) {
    const std::pair<const char*, const char*> cases[] = {
        {"rows removed before the page", "delete from parts where code<='P00100'"},
        {"rows added before the page",
         "insert into parts(code,name,qty) select 'A'||code,name,qty from parts where code<='P00300'"},
        {"every row removed", "delete from parts"},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name);
        ListFixture f(900);
        ASSERT_TRUE(f.model()->setStatement(kAll));
        ASSERT_TRUE(QSqlQuery(f.data.db).exec(change));
        QSqlQuery count(f.data.db);
        ASSERT_TRUE(count.exec("select count(*) from parts") && count.next());
        const int now = count.value(0).toInt();
        count.finish();
        const int last = f.model()->fetchAll();
        EXPECT_LE(last, 900 + SqlListModel::kPageRows);
        EXPECT_FALSE(f.model()->canFetchMore());
        ASSERT_TRUE(f.model()->reload());
        f.model()->fetchAll();
        EXPECT_EQ(f.model()->rowCount(), now);
        EXPECT_EQ(f.model()->listRowCount(), now);
        EXPECT_TRUE(f.errors.isEmpty());
    }
}

// A list whose key field does not tell its rows apart, in an order whose
// values repeat across pages (NULLs among them): read to its end, it lists
// every row once, in the order asked for.
TEST(SqlList, RowsOfOneOrderValueAcrossPagesAreListedOnce) {
    const std::pair<const char*, Qt::SortOrder> cases[] = {
        {"name", Qt::AscendingOrder},
        {"note", Qt::DescendingOrder},
        {"note", Qt::AscendingOrder},
    };
    for (const auto& [field, order] : cases) {
        SCOPED_TRACE(std::string(field) + (order == Qt::AscendingOrder ? " ascending" : " descending"));
        ListFixture f(1000);
        f.model()->setKeyField(field);
        f.clickTitle(field, order);
        ASSERT_TRUE(f.model()->setStatement(kAll));
        ASSERT_EQ(f.model()->fetchAll(), 999);
        EXPECT_GT(f.model()->fetchCount(), 3);
        QStringList codes, expected;
        std::vector<std::optional<QString>> values;
        for (int r = 0; r < 1000; ++r) {
            codes << f.model()->value(r, "code").toString();
            const QVariant v = f.model()->value(r, field);
            values.push_back(v.isNull() ? std::nullopt : std::optional<QString>(v.toString()));
        }
        for (const Row& r : f.data.rows)
            expected << r.code;
        QStringList sorted = codes;
        sorted.sort();
        EXPECT_EQ(sorted, expected) << "every row once";
        for (size_t r = 1; r < values.size(); ++r) {
            const auto& a = order == Qt::AscendingOrder ? values[r - 1] : values[r];
            const auto& b = order == Qt::AscendingOrder ? values[r] : values[r - 1];
            EXPECT_TRUE(!a || (b && a->compare(*b, Qt::CaseInsensitive) <= 0)) << r;
        }
        EXPECT_TRUE(f.errors.isEmpty());
    }
}

// Pages of one row over a key that repeats (each name is shared by a sixth
// of the parts): each page asks for the tied rows it leaves out and one
// more, and keeps one, so that reading on from the first row, or back from
// the last to the first name's rows (which the first page read in its own
// order of the tie), lists every row once, in order. A page that could add
// no row stops the list with an error at once: it never asks for the same
// rows again without end.
TEST(SqlList, PagesOfOneRowOverARepeatedKeyListEveryRowOnceEitherWay) {
    for (const bool backwards : {false, true}) {
        SCOPED_TRACE(backwards ? "back from the last row" : "on from the first row");
        ListFixture f(60);
        f.model()->setKeyField("name");
        f.model()->setPageRows(1);
        ASSERT_TRUE(f.model()->setStatement(kAll));
        if (!backwards) EXPECT_EQ(f.model()->fetchAll(), 59);
        // Back to the rows after the first name's ten.
        const int first = backwards ? 10 : 0;
        QStringList codes, names;
        for (int i = 0; i < 60 - first; ++i) {
            const int r = backwards ? 59 - i : i;
            codes.insert(backwards ? 0 : i, f.model()->value(r, "code").toString());
            names.insert(backwards ? 0 : i, f.model()->value(r, "name").toString());
        }
        QCoreApplication::processEvents();
        ASSERT_TRUE(f.errors.isEmpty()) << f.errors.join(';').toStdString();
        QStringList expected;
        for (const Row& r : f.data.rows)
            if (r.name != kNames[0] || !backwards) expected << r.code;
        codes.sort();
        EXPECT_EQ(codes, expected) << "every row once";
        EXPECT_FALSE(names.contains(QString())) << "no page without its row";
        for (int r = 1; r < names.size(); ++r)
            EXPECT_LE(names[r - 1].compare(names[r], Qt::CaseInsensitive), 0) << r;
    }
}

// A list in an order that no index serves shows its first page as any other
// list; when the next page is asked for, it puts the order values of every
// row in order once and reads each further page through them by key,
// instead of sorting every row again for each page. An order an index
// serves, or a list of one page, reads on by the last row's values. Rows
// another program adds or removes meanwhile neither repeat a row listed nor
// stop the reading: the list goes on after the last row it read.
TEST(SqlList, AnOrderNoIndexServesIsSortedOnceForAllItsPages) {
    const auto tempTables = [](const QSqlDatabase& db) {
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec("select count(*) from temp.sqlite_master where type='table' and name like "
                           "'sqllist_order%'"));
        return q.next() ? q.value(0).toInt() : -1;
    };
    struct Case {
        const char* name;
        int count;
        const char* index;      // made before the list runs, or nullptr
        const char* clickField; // clicked in descending order, or nullptr
        const char* change;     // run after `pagesBefore` pages were read, or nullptr
        int pagesBefore;
        bool inKeyOrder;
        QString expected; // the plain statement, in the order shown, after the change
    };
    const QString byPrice = "select * from parts order by price desc,code desc";
    const Case cases[] = {
        {"price descending", 1000, nullptr, "price", nullptr, 0, true, byPrice},
        {"rows removed before the second page", 1000, nullptr, "price",
         "delete from parts where code between 'P00300' and 'P00650' or code='P00500'", 1, true, byPrice},
        {"rows removed after the second page", 1000, nullptr, "price",
         "delete from parts where code between 'P00100' and 'P00400'", 2, true, byPrice},
        {"rows added above the place read", 1000, nullptr, "price",
         "insert into parts(code,name,qty,price) select 'A'||code,name,qty,price+100 from parts where "
         "code<='P00400'",
         1, true, byPrice},
        {"code with its index", 1000, "create index ix_parts_code on parts(code)", nullptr, nullptr, 0, false,
         "select * from parts order by code"},
        {"price with its index", 1000, "create index ix_parts_price on parts(price,code)", "price", nullptr,
         0, false, byPrice},
        {"one page", 200, nullptr, "price", nullptr, 0, false, byPrice},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f(c.count);
        if (c.index) ASSERT_TRUE(QSqlQuery(f.data.db).exec(c.index));
        if (c.clickField) f.clickTitle(c.clickField, Qt::DescendingOrder);
        ASSERT_TRUE(f.model()->setStatement(kAll));
        EXPECT_EQ(tempTables(f.data.db), 0) << "the first page is read in the list's own order";
        for (int page = 1; page < c.pagesBefore; ++page)
            f.model()->fetchMore();
        const QStringList read = codesRead(f);
        if (c.change) ASSERT_TRUE(QSqlQuery(f.data.db).exec(c.change));

        const std::vector<QVariantList> rows = plainRows(f.data.db, c.expected);
        const QStringList expected = readThenAfter(read, rows);
        const int last = f.model()->fetchAll();
        EXPECT_EQ(tempTables(f.data.db), c.inKeyOrder ? 1 : 0);
        EXPECT_FALSE(f.model()->canFetchMore());
        QStringList listed;
        for (int r = 0; r <= last; ++r)
            listed << f.model()->value(r, "code").toString();
        EXPECT_EQ(listed, expected);
        if (!c.change) expectValuesOf(f, rows);
        // A new order reads its first page again without the table.
        f.clickTitle("qty", Qt::AscendingOrder);
        EXPECT_EQ(tempTables(f.data.db), 0);
        f.model()->fetchAll();
        f.model()->clear();
        EXPECT_EQ(tempTables(f.data.db), 0);
        EXPECT_TRUE(f.errors.isEmpty());
    }
}

// A title click into an order no index serves on a list longer than five
// pages keeps the keys of those pages from its one sort, and reads each page
// through them by key; past them, at the last page, or at a row they do not
// hold, it puts the keys of every row in order. Read on across that
// boundary, the list is the plain statement in that order: a row deleted
// meanwhile is left out, a row added past the first pages is listed in its
// place, and a code that comes to repeat past them reads on from a snapshot.
TEST(SqlList, AClickKeepsTheKeysOfItsFirstPagesAndReadsOnPastThem) {
    struct Case {
        const char* name;
        const char* change; // run after `pagesBefore` pages were read, or nullptr
        int pagesBefore;
        bool lastFirst; // the last page is shown first, then the list from its start
    };
    // Five rows a page: the first five pages hold the 25 dearest parts.
    const Case cases[] = {
        {"read on past the first pages", nullptr, 1, false},
        {"a row of the first pages deleted before its page", "delete from parts where code='P00093'", 1,
         false},
        {"rows deleted across the end of the first pages",
         "delete from parts where code in ('P00074','P00073','P00072')", 4, false},
        {"a row deleted past the first pages", "delete from parts where code='P00050'", 5, false},
        {"a row added past the first pages",
         "insert into parts(code,name,qty,price) values('P00200','alpha',1,1234.955)", 2, false},
        {"the last page first", nullptr, 0, true},
        {"a code repeated past the first pages",
         "insert into parts(code,name,qty,price) values('P00040','alpha',1,1000)", 3, false},
    };
    const QString byPrice = "select * from parts order by price desc,code desc";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListFixture f(100);
        f.model()->setPageRows(5);
        ASSERT_TRUE(f.model()->setStatement(kAll));
        f.clickTitle("price", Qt::DescendingOrder);
        const std::vector<QVariantList> before = plainRows(f.data.db, byPrice);
        if (c.lastFirst) {
            EXPECT_EQ(f.model()->value(99, "code"), before[99][0]);
            EXPECT_EQ(f.model()->value(95, "code"), before[95][0]);
        }
        for (int page = 1; page < c.pagesBefore; ++page)
            f.model()->fetchMore();
        const QStringList read = codesRead(f);
        if (c.change) ASSERT_TRUE(QSqlQuery(f.data.db).exec(c.change));

        const std::vector<QVariantList> rows = plainRows(f.data.db, byPrice);
        const QStringList expected = readThenAfter(read, rows);
        const int last = f.model()->fetchAll();
        QStringList listed;
        for (int r = 0; r <= last; ++r)
            listed << f.model()->value(r, "code").toString();
        EXPECT_EQ(listed, expected);
        if (!c.change) expectValuesOf(f, rows);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f.errors.isEmpty()) << f.errors.join(';').toStdString();
    }
}
