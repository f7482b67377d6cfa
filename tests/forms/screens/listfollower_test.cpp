#include "../../platform/listdata.h"
#include "changes.h"
#include "datagrid.h"
#include "listfollower.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QScrollBar>
#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace {

// A list of 3,000 parts in pages of 16, shown and following the books, its
// operator on the part P02001 five rows below the top of the view.
struct FollowedList {
    FollowedList() : data(3000) {
        list = std::make_unique<SqlList>(messages);
        list->setDatabase(data.db);
        list->model()->setFields(kFields);
        list->model()->setKeyField("code");
        list->model()->setPageRows(16);
        list->resize(500, 400);
        follower = new ListFollower(list.get(), messages, Change::Stock, "code");
        list->show();
        QApplication::processEvents();
        EXPECT_TRUE(list->run({"select * from parts"}));
        EXPECT_TRUE(list->locate("code", "P02001"));
        bar()->setValue(2000 - 5);
        QApplication::processEvents();
    }
    QScrollBar* bar() const { return list->grid()->verticalScrollBar(); }
    int currentRow() const { return list->grid()->currentIndex().row(); }
    // Another program removes the first 100 parts and says so.
    void removeBefore() {
        QSqlQuery q(data.db);
        EXPECT_TRUE(q.exec("delete from parts where code<='P00100'"));
        Q_EMIT ChangeHub::instance().changed(Change::Stock);
        QApplication::processEvents();
    }

    ListData data;
    ScriptedMessages messages;
    std::unique_ptr<SqlList> list;
    ListFollower* follower = nullptr;
};

TEST(ListFollower, RunsAgainAtTheSameRecordAndPlaceReadingNoRowsBeforeIt) {
    FollowedList f;
    ASSERT_EQ(f.currentRow(), 2000);
    f.removeBefore();
    EXPECT_EQ(f.list->rowCount(), 2900);
    EXPECT_EQ(f.list->currentValue("code").toString(), "P02001") << "the same record";
    EXPECT_EQ(f.currentRow(), 1900);
    EXPECT_EQ(f.bar()->value(), 1900 - 5) << "five rows below the top, as before";
    EXPECT_LT(f.list->model()->rowsRead(), 6 * 16) << "the rows before it stay unread";
    EXPECT_FALSE(f.follower->isStale());
    EXPECT_TRUE(f.list->statusText().isEmpty());
    EXPECT_TRUE(f.messages.log.empty());
}

TEST(ListFollower, AListSlowToRunSaysItIsOutOfDateAndRunsWhenShownAgain) {
    FollowedList f;
    f.follower->setSlowRunMs(-1); // every run counts as slow
    f.removeBefore();
    // Not run again under the operator's hands: the rows and the place stand.
    EXPECT_TRUE(f.follower->isStale());
    EXPECT_EQ(f.list->rowCount(), 3000);
    EXPECT_EQ(f.currentRow(), 2000);
    EXPECT_EQ(f.list->statusText(), QStringLiteral("数据已变动，请按“查询”刷新"));
    EXPECT_TRUE(f.list->statusLine()->isVisible());

    // Shown again (another tab was in front): it runs, at its record and place.
    f.list->hide();
    f.list->show();
    QApplication::processEvents();
    EXPECT_FALSE(f.follower->isStale());
    EXPECT_EQ(f.list->rowCount(), 2900);
    EXPECT_EQ(f.list->currentValue("code").toString(), "P02001");
    EXPECT_EQ(f.bar()->value(), 1900 - 5);
    EXPECT_TRUE(f.list->statusText().isEmpty());
    EXPECT_FALSE(f.list->statusLine()->isVisible());

    // Out of date again, then run by the operator ("查询"): no longer stale.
    f.removeBefore(); // nothing left to remove, but said
    EXPECT_TRUE(f.follower->isStale());
    ASSERT_TRUE(f.list->run({"select * from parts"}));
    EXPECT_FALSE(f.follower->isStale());
    EXPECT_TRUE(f.list->statusText().isEmpty());
    EXPECT_TRUE(f.messages.log.empty());
}

// "查询" after the list said it is out of date lands on the record the
// operator is on now (moved since the line came), or on the first row where
// that record is gone meanwhile; once the list followed a change, a later
// "查询" is a run like any other, from the first row.
TEST(ListFollower, QueryAfterTheStaleLineLandsWhereTheOperatorIsNow) {
    enum class After { Moved, Deleted, Followed };
    const std::pair<After, const char*> cases[] = {
        {After::Moved, "moved to another record"},
        {After::Deleted, "the record deleted"},
        {After::Followed, "followed a change when shown"},
    };
    for (const auto& [after, name] : cases) {
        SCOPED_TRACE(name);
        FollowedList f;
        f.follower->setSlowRunMs(-1); // every run counts as slow
        if (after == After::Followed) f.list->hide();
        f.removeBefore();
        ASSERT_TRUE(f.follower->isStale());
        QString expected = "P00101"; // the first row left
        if (after == After::Moved) {
            // The operator moves on to P02501, three rows below the top.
            f.list->grid()->setCurrentIndex(f.list->model()->index(2500, 0));
            f.bar()->setValue(2500 - 3);
            QApplication::processEvents();
            expected = "P02501";
        }
        if (after == After::Deleted) {
            QSqlQuery q(f.data.db);
            ASSERT_TRUE(q.exec("delete from parts where code='P02001'"));
        }
        if (after == After::Followed) {
            f.list->show();
            QApplication::processEvents();
            ASSERT_FALSE(f.follower->isStale());
            ASSERT_EQ(f.list->currentValue("code").toString(), "P02001") << "the follow keeps the record";
        }
        ASSERT_TRUE(f.list->run({"select * from parts"})); // "查询"
        QApplication::processEvents();
        EXPECT_EQ(f.list->currentValue("code").toString(), expected);
        if (after == After::Moved)
            EXPECT_EQ(f.bar()->value(), f.currentRow() - 3) << "three rows below the top";
        if (after != After::Moved) EXPECT_EQ(f.currentRow(), 0);
        EXPECT_TRUE(f.messages.log.empty());
    }
}

// How a list is read, as a screen sets it up.
enum class Reading {
    Keyed,    // by its key, in its own order (an index serves it)
    Snapshot, // without a key: a snapshot of the statement's rows
    Summary,  // a summary: a snapshot keyed by its code
};
// Where a followed list runs again.
enum class Path {
    Follow,     // a change while it is in sight
    QueryStale, // "查询" after the line that says it is out of date
    ShownAgain, // a change while hidden, then shown
};

// Every list, in every order, comes back at the operator's record and its
// place in the view on every path, the rows before it changed meanwhile.
// The follower is given no key: it follows by the key of the list's shape
// (by its first field where the list has none).
TEST(ListFollower, KeepsTheRecordAndItsPlaceInEveryOrderOnEveryPath) {
    struct Order {
        const char* name;
        Reading reading;
        const char* field; // the title clicked; nullptr: the list's own order
        Qt::SortOrder order;
    };
    const Order orders[] = {
        {"own order", Reading::Keyed, nullptr, Qt::AscendingOrder},
        // No index serves these: their pages come from the keys put in order.
        {"name ascending", Reading::Keyed, "name", Qt::AscendingOrder},
        {"name descending", Reading::Keyed, "name", Qt::DescendingOrder},
        {"price descending", Reading::Keyed, "price", Qt::DescendingOrder},
        {"snapshot", Reading::Snapshot, nullptr, Qt::AscendingOrder},
        {"snapshot by qty descending", Reading::Snapshot, "qty", Qt::DescendingOrder},
        {"summary by name", Reading::Summary, "name", Qt::AscendingOrder},
    };
    const Path paths[] = {Path::Follow, Path::QueryStale, Path::ShownAgain};
    const char* pathNames[] = {"follow", "查询 after the stale line", "shown again"};
    const Statement statement{"select * from parts order by code"};
    for (const Order& o : orders)
        for (Path path : paths) {
            SCOPED_TRACE(std::string(o.name) + ", " + pathNames[int(path)]);
            ListData data(3000);
            QSqlQuery(data.db).exec("create index parts_code on parts(code)");
            ScriptedMessages messages;
            SqlList list(messages);
            list.setDatabase(data.db);
            list.model()->setFields(kFields);
            if (o.reading != Reading::Snapshot) list.model()->setKeyField("code");
            list.model()->setMaterialised(o.reading == Reading::Summary);
            list.model()->setPageRows(16);
            list.resize(500, 400);
            auto* follower = new ListFollower(&list, messages, Change::Stock);
            list.show();
            QApplication::processEvents();
            ASSERT_TRUE(list.run(statement));
            if (o.field)
                list.grid()->horizontalHeader()->setSortIndicator(list.grid()->columnOfField(o.field),
                                                                  o.order);
            // The operator at row 2000, five rows below the top of the view.
            QScrollBar* bar = list.grid()->verticalScrollBar();
            list.grid()->setCurrentIndex(list.model()->index(2000, 0));
            bar->setValue(2000 - 5);
            QApplication::processEvents();
            const QString record = list.currentValue("code").toString();
            ASSERT_FALSE(record.isEmpty());
            ASSERT_EQ(bar->value(), 1995);

            // Another program removes a hundred parts, some of them before the record.
            QSqlQuery remove(data.db);
            remove.prepare("delete from parts where code<='P00101' and code<>?");
            remove.addBindValue(record);
            EXPECT_TRUE(remove.exec());
            const int left = 3000 - remove.numRowsAffected();
            if (path == Path::QueryStale) follower->setSlowRunMs(-1);
            if (path == Path::ShownAgain) list.hide();
            Q_EMIT ChangeHub::instance().changed(Change::Stock);
            QApplication::processEvents();
            if (path == Path::QueryStale) {
                ASSERT_EQ(list.statusText(), QStringLiteral("数据已变动，请按“查询”刷新"));
                ASSERT_TRUE(list.run(statement)); // "查询"
            }
            if (path == Path::ShownAgain) {
                ASSERT_TRUE(follower->isStale());
                list.show();
            }
            QApplication::processEvents();

            QStringList listed;
            for (const QVariant& v : list.listedValues("code"))
                listed << v.toString();
            ASSERT_EQ(listed.size(), left);
            const int row = static_cast<int>(listed.indexOf(record));
            ASSERT_GE(row, 0);
            EXPECT_EQ(list.rowCount(), left);
            EXPECT_EQ(list.currentValue("code").toString(), record) << "the operator's record";
            EXPECT_EQ(list.grid()->currentIndex().row(), row);
            EXPECT_EQ(bar->value(), row - 5) << "five rows below the top, as before";
            EXPECT_EQ(list.model()->sortColumn(), o.field ? list.grid()->columnOfField(o.field) : -1);
            EXPECT_FALSE(follower->isStale());
            EXPECT_TRUE(list.statusText().isEmpty());
            EXPECT_TRUE(messages.log.empty());
        }
}

} // namespace
