#include "../../platform/listdata.h"
#include "changes.h"
#include "datagrid.h"
#include "listfollower.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QApplication>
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

} // namespace
