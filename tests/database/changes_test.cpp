#include "changerecorder.h"
#include "changes.h"
#include "placesamples.h"
#include "sql.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "testsupport.h"

#include <QSignalBlocker>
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

// Another copy of the program on the same set commits: this copy hears the
// kinds of change that commit announced, once, at its next reading; a
// commit that announced nothing is heard as nothing; its own commits are
// never taken for another's, nor is anything read while it is inside a
// transaction of its own.
TEST_F(ChangeHubTest, CommitsOfAnotherConnectionAreHeardByKind) {
    std::unique_ptr<TDM> other = set.anotherCopy();
    const QSqlDatabase odb = other->db();
    OtherCommits watch([this] { return db; });
    Receiver r(db);
    EXPECT_FALSE(watch.check()) << "the first reading only sets where the version stands";

    const auto unit = [](const QSqlDatabase& on, const char* name) {
        Sql::exec(on, "insert into P_Unit(P_Unit) values(:v0)", {name});
    };
    struct Step {
        const char* what;
        std::function<void()> act;
        Changes heard; // none: nothing
    };
    const std::vector<Step> steps{
        {"nothing committed", [] {}, {}},
        {"the other copy commits a change of the lists",
         [&] {
             Transaction t(odb);
             unit(odb, "箱");
             ChangeHub::announce(odb, Change::LookupLists);
             t.commit();
         },
         Change::LookupLists},
        {"read again without a new commit", [] {}, {}},
        {"this copy commits (announced by itself)",
         [&] {
             Transaction t(db);
             unit(db, "盒");
             ChangeHub::announce(db, Change::Parts | Change::LookupLists);
             t.commit();
         },
         {}},
        {"the other copy commits the stock after this copy's commit",
         [&] {
             Transaction t(odb);
             ChangeHub::announce(odb, Change::Stock);
             t.commit();
         },
         Change::Stock},
        {"the other copy commits parts, then this copy parts",
         [&] {
             for (const QSqlDatabase& on : {odb, db}) {
                 Transaction t(on);
                 ChangeHub::announce(on, Change::Parts);
                 t.commit();
             }
         },
         Change::Parts},
        {"this copy commits the lists, then the other copy",
         [&] {
             for (const QSqlDatabase& on : {db, odb}) {
                 Transaction t(on);
                 ChangeHub::announce(on, Change::LookupLists);
                 t.commit();
             }
         },
         Change::LookupLists},
        {"the other copy commits a transaction announcing twice",
         [&] {
             Transaction t(odb);
             unit(odb, "对");
             ChangeHub::announce(odb, Change::Stock | Change::Documents);
             unit(odb, "副");
             ChangeHub::announce(odb, Change::Documents | Change::PartnerBalances);
             t.commit();
         },
         Change::Stock | Change::Documents | Change::PartnerBalances},
        {"the other copy rolls back",
         [&] {
             Transaction t(odb);
             unit(odb, "条");
             ChangeHub::announce(odb, Change::Parts);
         },
         {}},
        {"the other copy commits what announces nothing (scratch rows)",
         [&] {
             Transaction t(odb);
             Sql::exec(odb, "insert into T_Table1(id,P_ID,sl) values('~x-1','P1',1)");
             t.commit();
             unit(odb, "件");
         },
         {}},
        {"the other copy announces one statement outside a transaction",
         [&] {
             unit(odb, "包");
             ChangeHub::announce(odb, Change::LookupLists);
         },
         Change::LookupLists},
    };
    for (const Step& step : steps) {
        step.act();
        // The hub of this process delivered the other copy's announcements
        // already; what counts is what the reading of the set adds.
        r.delivered.clear();
        EXPECT_EQ(watch.check(), bool(step.heard)) << step.what;
        if (step.heard) {
            ASSERT_EQ(r.delivered.size(), 1u) << step.what;
            EXPECT_EQ(r.delivered[0], step.heard) << step.what;
        } else {
            EXPECT_TRUE(r.delivered.empty()) << step.what;
        }
    }

    // Inside a transaction of this copy the reading waits; the commit of the
    // other copy is heard afterwards.
    ChangeHub::announce(odb, Change::Operators);
    r.delivered.clear();
    {
        Transaction mine(db);
        EXPECT_FALSE(watch.check());
    }
    EXPECT_TRUE(watch.check());
    ASSERT_EQ(r.delivered.size(), 1u);
    EXPECT_EQ(r.delivered[0], Changes(Change::Operators));
}

// A name the other copy renamed reaches this copy as a rename, before the
// changes committed with it; this copy's own renames are not delivered a
// second time; the renames kept for the others stay a bounded number.
TEST_F(ChangeHubTest, RenamesOfAnotherConnectionAreDeliveredBeforeTheirChanges) {
    std::unique_ptr<TDM> other = set.anotherCopy();
    const QSqlDatabase odb = other->db();
    OtherCommits watch([this] { return db; });
    watch.check();
    const auto rename = [](const QSqlDatabase& on, ListedName kind, const char* from, const char* to) {
        Transaction t(on);
        ChangeHub::announceRename(on, kind, from, to);
        ChangeHub::announce(on, Change::LookupLists);
        t.commit();
    };
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        rename(odb, ListedName::Warehouse, "二号库", "分库");
        rename(odb, ListedName::Employee, "张三", "张叁");
    }
    rename(db, ListedName::Settlement, "现金", "现款"); // this copy's own
    ChangeRecorder r;
    EXPECT_TRUE(watch.check());
    EXPECT_EQ(r.events,
              (std::vector<QString>{QStringLiteral("rename %1 二号库→分库").arg(int(ListedName::Warehouse)),
                                    QStringLiteral("rename %1 张三→张叁").arg(int(ListedName::Employee)),
                                    QStringLiteral("change %1").arg(int(Change::LookupLists))}));

    // This copy renames, then the other copy commits something else.
    rename(db, ListedName::Warehouse, "分库", "三号库");
    {
        const QSignalBlocker apart(&ChangeHub::instance());
        Transaction t(odb);
        ChangeHub::announce(odb, Change::Stock);
        t.commit();
    }
    r.clear();
    EXPECT_TRUE(watch.check());
    EXPECT_EQ(r.events, std::vector<QString>{QStringLiteral("change %1").arg(int(Change::Stock))});

    // A rename undone is written nowhere.
    {
        Transaction t(odb);
        ChangeHub::announceRename(odb, ListedName::Warehouse, "三号库", "四号库");
    }
    r.clear();
    EXPECT_FALSE(watch.check());
    EXPECT_TRUE(r.events.empty());

    for (int i = 0; i < ChangeHub::KeptRenames + 10; ++i)
        rename(odb, ListedName::Employee, "甲", "乙");
    EXPECT_EQ(Sql::scalar(db, "select count(*) from ChangeRename").toInt(), ChangeHub::KeptRenames);
}

namespace {

// 6000 movements of a stock list, three of each moment, on an account set,
// and the list of them by moment, read through its place rows: its place
// samples (PlaceSamples) read.
struct SampledMovements {
    SampledMovements() {
        ChangeHub::instance(); // as the main window makes it, before any list
        Sql::exec(db, "with recursive n(i) as (select 1 union all select i+1 from n where i<6000) "
                      "insert into StockChange(id,Zt,P_ID,Sl,Date_Time) select 'CK'||i,4,'00001',1,"
                      "'2024-'||substr('00000'||(i/3),-5) from n");
        m.setDatabase(db);
        m.setKeyField("Auto_ID");
        m.setOwnOrder({"Date_Time"});
        const PlaceRows places = [](const QVariant& from, const QVariant& to) {
            Statement s{"select Date_Time,Auto_ID from StockChange where 1"};
            if (from.isValid() && from.isNull()) return Statement{s.sql + " and Date_Time is null"};
            if (from.isValid()) {
                s.sql += " and Date_Time>=:from";
                s.params << from;
            }
            if (to.isValid()) {
                s.sql += " and Date_Time<=:to";
                s.params << to;
            }
            return s;
        };
        EXPECT_TRUE(
            m.setStatement({"select Auto_ID,Date_Time from StockChange"}, {}, ListPages::ofPlaces(places)));
        EXPECT_EQ(m.value(3000, "Auto_ID").toString(), plainIds()[3000]); // the samples are read
    }
    QStringList plainIds() const {
        return Sql::texts(db, "select Auto_ID from StockChange order by Date_Time,Auto_ID");
    }
    // A jump and a move deep in the list land on the plain statement's rows
    // (the list `counted` them, run again since the last commit).
    void expectDeepRowsAtTheirPlaces(const char* after, bool counted = true) {
        const QStringList ids = plainIds();
        if (counted) ASSERT_EQ(m.listRowCount(), ids.size()) << after;
        for (const int place : {4500, 5500}) {
            EXPECT_EQ(m.value(place, "Auto_ID").toString(), ids[place]) << after << ": the jump to " << place;
            EXPECT_EQ(m.locate("Auto_ID", ids[place - 700]), place - 700) << after << ": the move";
        }
    }

    TestAccountSet set;
    QSqlDatabase db = set.db();
    SqlListModel m;
};

// A row moved from near the top to near the end, keeping the count.
void moveARow(const QSqlDatabase& db) {
    Sql::exec(db, "update StockChange set Date_Time='2024-01990' where id='CK5'");
}

// A row dated before every other.
void insertARow(const QSqlDatabase& db) {
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,Date_Time) values('RK1',2,'00001',1,'2023-12-31')");
}

// A commit that changes no list's rows and raises no counter: a log row.
void writeALogRow(const QSqlDatabase& db) {
    Sql::exec(
        db, "insert into UseLog(Date_Time,U_Name,Content) values('2024-03-01 08:00:00','admin','登录程序')");
}

} // namespace

// A long list's place samples on an account set (PlaceSamples) stand for
// the rows only while the books' change counters stand: another copy's
// commit that announced a change of the stock (a movement dated before every
// other) puts them aside, and a jump deep in the list lands on the row at
// its place among the rows as they stand, at once.
TEST(ListSamples, AnotherCopysAnnouncedChangeOfTheRowsIsFollowedByAJump) {
    SampledMovements list;
    const std::unique_ptr<TDM> other = list.set.anotherCopy();
    {
        Transaction t(other->db());
        insertARow(other->db());
        ChangeHub::announce(other->db(), Change::Stock);
        t.commit();
    }
    list.expectDeepRowsAtTheirPlaces("another copy's posting", false);
}

// Another connection's commits around a list run again (as a list in sight
// follows another copy's posting): a jump and a move at once after it, while
// the samples are read again, land on their rows; samples read before a
// commit that may have moved rows are never kept by the run, whether the
// commit raised a change counter or not (another program writes rows and
// raises none); a later commit that changed nothing keeps no samples that
// count other rows.
TEST(ListSamples, AListRunAgainAfterACommitThatMovedRowsJumpsToItsRows) {
    struct Case {
        const char* name;
        std::function<void(QSqlDatabase)> change;
    };
    const Case cases[] = {
        {"a row moved by another copy's posting",
         [](QSqlDatabase db) {
             Transaction t(db);
             moveARow(db);
             ChangeHub::announce(db, Change::Stock);
             t.commit();
         }},
        {"a row inserted by another copy's posting",
         [](QSqlDatabase db) {
             Transaction t(db);
             insertARow(db);
             ChangeHub::announce(db, Change::Stock);
             t.commit();
         }},
        {"a row moved by another program, raising no counter", moveARow},
        {"a row inserted by another program, raising no counter", insertARow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampledMovements list;
        const std::unique_ptr<TDM> other = list.set.anotherCopy();
        c.change(other->db());
        ASSERT_TRUE(list.m.reload());
        list.expectDeepRowsAtTheirPlaces("the run again");
        writeALogRow(other->db());
        list.expectDeepRowsAtTheirPlaces("a later commit that changed nothing");
    }
}

// Another copy's commits while a long list stays as it ran (it follows no
// kind they announced): the samples stand through a commit to tables the
// list does not read, announced or not, and are read again after one that
// wrote its table, announced or not (a program that raises no kind of
// change still counts the tables it wrote); a jump and a move land on the
// rows as they stand either way.
TEST(ListSamples, TheSamplesStandThroughACommitToTablesTheListDoesNotRead) {
    struct Case {
        const char* name;
        std::function<void(QSqlDatabase)> change;
        bool readAgain;
    };
    const Case cases[] = {
        {"another copy's posting of other rows",
         [](QSqlDatabase db) {
             Transaction t(db);
             Sql::exec(db, "insert into CustomerBasic(C_ID,C_Name) values('KH900','张三')");
             Sql::exec(db, "update Stock set Part_SL=Part_SL+1");
             ChangeHub::announce(db, Change::Stock | Change::PartnerBalances);
             t.commit();
         },
         false},
        {"a log row", [](QSqlDatabase db) { writeALogRow(db); }, false},
        {"another copy's posting that moved a row",
         [](QSqlDatabase db) {
             Transaction t(db);
             moveARow(db);
             ChangeHub::announce(db, Change::Stock);
             t.commit();
         },
         true},
        {"a row moved in a commit that announced nothing",
         [](QSqlDatabase db) {
             Transaction t(db);
             moveARow(db);
             t.commit();
         },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SampledMovements list;
        const std::unique_ptr<TDM> other = list.set.anotherCopy();
        const int started = PlaceSamples::started();
        c.change(other->db());
        list.expectDeepRowsAtTheirPlaces(c.name, false);
        EXPECT_EQ(PlaceSamples::started() > started, c.readAgain);
    }
}

// Every kind of name another copy renames reaches this copy through the set:
// a box chosen on a customer's or a supplier's name follows it as one chosen
// on a warehouse's does.
TEST_F(ChangeHubTest, RenamesOfEveryKindOfNameOfAnotherConnectionAreDelivered) {
    std::unique_ptr<TDM> other = set.anotherCopy();
    const QSqlDatabase odb = other->db();
    OtherCommits watch([this] { return db; });
    watch.check();
    std::vector<QString> expected;
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        for (ListedName kind :
             {ListedName::Warehouse, ListedName::Employee, ListedName::Settlement, ListedName::ExpenseItem,
              ListedName::IncomeItem, ListedName::Customer, ListedName::Supplier}) {
            Transaction t(odb);
            ChangeHub::announceRename(odb, kind, "张三", "张叁");
            ChangeHub::announce(odb, Change::LookupLists);
            t.commit();
            expected.push_back(QStringLiteral("rename %1 张三→张叁").arg(int(kind)));
        }
    }
    ChangeRecorder r;
    EXPECT_TRUE(watch.check());
    std::vector<QString> renames;
    for (const QString& event : r.events)
        if (event.startsWith(QStringLiteral("rename"))) renames.push_back(event);
    EXPECT_EQ(renames, expected);
}
