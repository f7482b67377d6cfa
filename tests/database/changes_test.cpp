#include "changerecorder.h"
#include "changes.h"
#include "sql.h"
#include "tdm.h"
#include "testsupport.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// Records what the hub delivers, and whether a transaction was still open
// on the connection at the time.
struct Receiver {
    explicit Receiver(const QSqlDatabase& db) : db(db) {
        connection = QObject::connect(&ChangeHub::instance(), &ChangeHub::changed, [this](Changes what) {
            delivered.push_back(what);
            insideTransaction = insideTransaction || Transaction::isOpen(this->db);
            if (throws) throw std::runtime_error("refresh failed");
        });
    }
    ~Receiver() { QObject::disconnect(connection); }
    QSqlDatabase db;
    QMetaObject::Connection connection;
    std::vector<Changes> delivered;
    bool insideTransaction = false;
    bool throws = false;
};

class ChangeHubTest : public ::testing::Test {
protected:
    int rows() { return Sql::scalar(db, "select count(*) from P_Unit").toInt(); }
    void write(const char* unit) {
        Sql::exec(db, "insert into P_Unit(P_Unit) values(:v0)", {unit});
        ChangeHub::announce(db, Change::LookupLists);
    }
    TestAccountSet set;
    QSqlDatabase db = set.db();
};

TEST_F(ChangeHubTest, DeliveredAfterTheOutermostCommitOnce) {
    Receiver r(db);
    {
        Transaction outer(db);
        write("个");
        {
            Transaction inner(db);
            ChangeHub::announce(db, Change::Parts | Change::Stock);
            inner.commit();
        }
        EXPECT_TRUE(r.delivered.empty()) << "nothing before the outermost commit";
        outer.commit();
    }
    ASSERT_EQ(r.delivered.size(), 1u);
    EXPECT_EQ(r.delivered[0], Change::LookupLists | Change::Parts | Change::Stock);
    EXPECT_FALSE(r.insideTransaction) << "receivers run after the transaction is over";
}

TEST_F(ChangeHubTest, DroppedWhenTheTransactionRollsBack) {
    Receiver r(db);
    const int before = rows();
    {
        Transaction t(db);
        write("个");
    } // no commit
    {
        Transaction outer(db);
        {
            Transaction inner(db);
            write("套");
        } // the inner guard gave up: the outer commit fails and undoes it all
        EXPECT_THROW(outer.commit(), DbError);
    }
    EXPECT_EQ(rows(), before);
    EXPECT_TRUE(r.delivered.empty());
    // A later transaction delivers only its own announcements.
    {
        Transaction t(db);
        ChangeHub::announce(db, Change::Operators);
        t.commit();
    }
    ASSERT_EQ(r.delivered.size(), 1u);
    EXPECT_EQ(r.delivered[0], Changes(Change::Operators));
}

// A rename waits for the commit like a change and comes before the changes
// committed with it, so a list refilled on the change finds its choice under
// the new name; a rollback drops it.
TEST_F(ChangeHubTest, ARenameIsDeliveredBeforeItsChangesAndDroppedOnRollback) {
    ChangeRecorder r;
    {
        Transaction t(db);
        write("个");
        ChangeHub::announceRename(db, ListedName::Warehouse, "甲库", "乙库");
    } // no commit
    EXPECT_TRUE(r.events.empty());
    {
        Transaction t(db);
        write("个");
        ChangeHub::announceRename(db, ListedName::Employee, "张三", "张叁");
        EXPECT_TRUE(r.events.empty()) << "nothing before the commit";
        t.commit();
    }
    EXPECT_EQ(r.events,
              (std::vector<QString>{QStringLiteral("rename %1 张三→张叁").arg(int(ListedName::Employee)),
                                    QStringLiteral("change %1").arg(int(Change::LookupLists))}));
}

TEST_F(ChangeHubTest, OutsideATransactionDeliveredAtOnce) {
    Receiver r(db);
    write("个");
    ASSERT_EQ(r.delivered.size(), 1u);
    EXPECT_EQ(r.delivered[0], Changes(Change::LookupLists));
}

TEST_F(ChangeHubTest, AReceiverThatFailsDoesNotUndoTheCommit) {
    Receiver r(db);
    r.throws = true;
    const int before = rows();
    {
        Transaction t(db);
        write("个");
        EXPECT_NO_THROW(t.commit());
    }
    EXPECT_EQ(r.delivered.size(), 1u);
    EXPECT_EQ(rows(), before + 1);
}

} // namespace

// Another copy of the program on the same set commits: this copy hears it
// at its next reading, once, and never for its own commits (they announce
// themselves) nor while it is inside a transaction of its own.
TEST_F(ChangeHubTest, CommitsOfAnotherConnectionAreHeardOnce) {
    std::unique_ptr<TDM> other = set.anotherCopy();
    OtherCommits watch([this] { return db; });
    Receiver r(db);
    EXPECT_FALSE(watch.check()) << "the first reading only sets where the version stands";

    struct Step {
        const char* what;
        std::function<void()> act;
        bool heard;
    };
    const std::vector<Step> steps{
        {"nothing committed", [] {}, false},
        {"the other copy commits",
         [&] { Sql::exec(other->db(), "insert into P_Unit(P_Unit) values(:v0)", {"箱"}); }, true},
        {"read again without a new commit", [] {}, false},
        {"this copy commits (announced by itself)",
         [&] { Sql::exec(db, "insert into P_Unit(P_Unit) values(:v0)", {"盒"}); }, false},
        {"the other copy commits a transaction of two rows",
         [&] {
             Transaction t(other->db());
             Sql::exec(other->db(), "insert into P_Unit(P_Unit) values(:v0)", {"对"});
             Sql::exec(other->db(), "insert into P_Unit(P_Unit) values(:v0)", {"副"});
             t.commit();
         },
         true},
        {"the other copy rolls back",
         [&] {
             Transaction t(other->db());
             Sql::exec(other->db(), "insert into P_Unit(P_Unit) values(:v0)", {"条"});
         },
         false},
    };
    for (const Step& step : steps) {
        r.delivered.clear();
        step.act();
        EXPECT_EQ(watch.check(), step.heard) << step.what;
        if (step.heard) {
            ASSERT_EQ(r.delivered.size(), 1u) << step.what;
            EXPECT_EQ(r.delivered[0], AllChanges) << step.what;
        } else {
            EXPECT_TRUE(r.delivered.empty()) << step.what;
        }
    }

    // Inside a transaction of this copy the reading waits; the commit of the
    // other copy is heard afterwards.
    Sql::exec(other->db(), "insert into P_Unit(P_Unit) values(:v0)", {"只"});
    {
        Transaction mine(db);
        EXPECT_FALSE(watch.check());
    }
    EXPECT_TRUE(watch.check());
}
