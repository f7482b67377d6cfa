#include "customers.h"
#include "employees.h"
#include "lookuplist.h"
#include "partcatalog.h"
#include "shoptest.h"
#include "sql.h"
#include "suppliers.h"
#include "tdm.h"
#include "testsupport.h"

#include <QStringList>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <utility>

// Two programs saving parts into one shared account set at the same moment:
// each waits for the other's lock, and no save is lost.
TEST(SharedSet, TwoProgramsAddingPartsAtOnceLoseNone) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into WareBasic(id,W_Name) values('080000','主仓库')");
    const QString file = set.db().databaseName();
    constexpr int kEach = 200;
    struct Outcome {
        int added = 0;
        QStringList failures;
    };
    Outcome outcomes[2];
    auto program = [&](int n) {
        // A connection serves only the thread that made it: each program
        // has its own data module.
        TDM dm;
        try {
            dm.connectTo(file, QStringLiteral("默认账套"));
        } catch (const DbError& e) {
            outcomes[n].failures << e.message();
            return;
        }
        dm.context().OperatorName = QStringLiteral("admin");
        for (int i = 0; i < kEach; ++i) {
            PartCatalog::PartRecord part;
            part.P_ID = QStringLiteral("W%1-%2").arg(n).arg(i, 3, 10, QLatin1Char('0'));
            part.P_Name = QStringLiteral("机油滤清器");
            part.P_Specifications = QStringLiteral("00000001");
            PartCatalog::OpeningStock opening{2, Currency::fromRaw(125000), QStringLiteral("主仓库")};
            try {
                if (!PartCatalog::add(dm, part, opening)) ++outcomes[n].added;
            } catch (const DbError& e) {
                outcomes[n].failures << e.message();
            }
        }
    };
    std::thread first(program, 0);
    std::thread second(program, 1);
    first.join();
    second.join();

    for (const Outcome& o : outcomes) {
        EXPECT_EQ(o.added, kEach);
        EXPECT_TRUE(o.failures.isEmpty()) << o.failures.value(0).toStdString();
    }
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from PartBasic where P_ID like 'W%'").toInt(),
              2 * kEach);
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Stock where P_ID like 'W%'").toInt(), 2 * kEach);
}

// The list asked "是否要删除…" about one record; before the operator
// confirms, another copy of the program deletes that record and adds
// another, which takes its freed row. The confirmed delete removes nothing,
// says why, and the other copy's record keeps its opening rows.
TEST(SharedSet, ADeleteConfirmedAfterAnotherProgramReusedTheRowRemovesNothing) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into WareBasic(id,W_Name) values('080000','主仓库')");
    std::unique_ptr<TDM> other = set.anotherCopy();
    struct Case {
        const char* table;
        const char* codeColumn;
        const char* nameColumn;
        std::function<void(TDM&, const QString& code, const QString& name)> add;
        std::function<Check(const QSqlDatabase&, const SameCode::Chosen&)> remove;
        const char* opening; // the rows the added record's opening balance or stock left
    };
    const Case cases[] = {
        {"PartBasic", "P_ID", "P_Name",
         [](TDM& dm, const QString& code, const QString& name) {
             PartCatalog::PartRecord p;
             p.P_ID = code;
             p.P_Name = name;
             p.P_Specifications = QStringLiteral("00000001");
             ASSERT_EQ(
                 PartCatalog::add(dm, p, PartCatalog::OpeningStock{5, C("2"), QStringLiteral("主仓库")}),
                 std::nullopt);
         },
         &PartCatalog::remove,
         "select (select count(*) from Stock where P_ID='P902')+(select count(*) from StockChange where "
         "P_ID='P902')"},
        {"CustomerBasic", "C_ID", "C_Name",
         [](TDM& dm, const QString& code, const QString& name) {
             Customers::CustomerRecord c;
             c.C_ID = code;
             c.C_Name = name;
             c.C_Type = QStringLiteral("00000002");
             c.Customer_Qcje = C("100");
             ASSERT_EQ(Customers::add(dm.db(), c), std::nullopt);
         },
         &Customers::remove, "select count(*) from PJ_CK where C_id='P902'"},
        {"ProvideBasic", "Provide_id", "Provide_Name",
         [](TDM& dm, const QString& code, const QString& name) {
             Suppliers::SupplierRecord s;
             s.Provide_id = code;
             s.Provide_Name = name;
             s.Provide_Qcje = C("100");
             ASSERT_EQ(Suppliers::add(dm.db(), s), std::nullopt);
         },
         &Suppliers::remove, "select count(*) from PJ_RK where Provide_id='P902'"},
        {"PersonnelBasic", "Personnel_id", "Personnel_Name",
         [](TDM& dm, const QString& code, const QString& name) {
             Employees::EmployeeRecord e;
             e.Personnel_id = code;
             e.Personnel_Name = name;
             ASSERT_EQ(Employees::add(dm.db(), e), std::nullopt);
         },
         &Employees::remove, "select 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        c.add(set.dm(), QStringLiteral("P901"), QStringLiteral("甲记录"));
        const SameCode::Chosen asked = chosenRow(
            set.db(), table, firstRowOf(set.db(), table, QString::fromLatin1(c.codeColumn), "P901"));
        ASSERT_EQ(asked.name, QStringLiteral("甲记录"));

        // Meanwhile, in the other copy.
        ASSERT_EQ(c.remove(other->db(), asked), std::nullopt);
        c.add(*other, QStringLiteral("P902"), QStringLiteral("乙记录"));
        ASSERT_EQ(chosenRow(set.db(), table, asked.row).code, QStringLiteral("P902")) << "the row was taken";

        EXPECT_EQ(c.remove(set.db(), asked),
                  Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")});
        EXPECT_EQ(chosenRow(set.db(), table, asked.row).name, QStringLiteral("乙记录"));
        EXPECT_GT(Sql::scalar(set.db(), QString::fromLatin1(c.opening)).toInt(), 0);

        // Renamed meanwhile, the record the question named is not the one on file either.
        const SameCode::Chosen now = chosenRow(set.db(), table, asked.row);
        Sql::exec(other->db(),
                  QStringLiteral("update %1 set %2='丙记录' where rowid=:v0").arg(table, c.nameColumn),
                  {now.row});
        EXPECT_EQ(c.remove(set.db(), now),
                  Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")});
        EXPECT_EQ(c.remove(set.db(), chosenRow(set.db(), table, asked.row)), std::nullopt)
            << "chosen as it is now, it goes";
    }
}

// The question asked about a record; before the Yes, another copy deletes it
// and adds it again under the same code and name, which takes its freed row:
// a new record all the same (a new opening balance, a new department). The
// delete compares every field the list read, removes nothing and says why.
TEST(SharedSet, ADeleteConfirmedAfterTheRecordWasAddedAgainUnderItsCodeAndNameRemovesNothing) {
    TestAccountSet set;
    std::unique_ptr<TDM> other = set.anotherCopy();
    struct Case {
        const char* table;
        const char* codeColumn;
        std::function<void(TDM&, const char* opening)> add;
        std::function<Check(const QSqlDatabase&, const SameCode::Chosen&)> remove;
        const char* kept; // true while the added record's own data is there
    };
    Sql::exec(set.db(), "insert into WareBasic(id,W_Name) values('080000','主仓库')");
    const Case cases[] = {
        {"PartBasic", "P_ID",
         [](TDM& dm, const char* price) {
             PartCatalog::PartRecord p;
             p.P_ID = QStringLiteral("P901");
             p.P_Name = QStringLiteral("甲记录");
             p.P_Specifications = QStringLiteral("00000001");
             p.P_RetailPrice = C(price);
             ASSERT_EQ(
                 PartCatalog::add(dm, p, PartCatalog::OpeningStock{5, C("2"), QStringLiteral("主仓库")}),
                 std::nullopt);
         },
         &PartCatalog::remove,
         "select count(*) from PartBasic where P_ID='P901' and P_RetailPrice=99 and exists(select 1 from "
         "Stock where P_ID='P901')"},
        {"CustomerBasic", "C_ID",
         [](TDM& dm, const char* opening) {
             Customers::CustomerRecord c;
             c.C_ID = QStringLiteral("P901");
             c.C_Name = QStringLiteral("甲记录");
             c.C_Type = QStringLiteral("00000002");
             c.Customer_Qcje = C(opening);
             ASSERT_EQ(Customers::add(dm.db(), c), std::nullopt);
         },
         &Customers::remove,
         "select count(*) from CustomerBasic where C_ID='P901' and Customer_Qcje=99 and exists(select 1 "
         "from PJ_CK where C_id='P901')"},
        {"ProvideBasic", "Provide_id",
         [](TDM& dm, const char* opening) {
             Suppliers::SupplierRecord s;
             s.Provide_id = QStringLiteral("P901");
             s.Provide_Name = QStringLiteral("甲记录");
             s.Provide_Qcje = C(opening);
             ASSERT_EQ(Suppliers::add(dm.db(), s), std::nullopt);
         },
         &Suppliers::remove,
         "select count(*) from ProvideBasic where Provide_id='P901' and Provide_Qcje=99 and exists(select 1 "
         "from PJ_RK where Provide_id='P901')"},
        {"PersonnelBasic", "Personnel_id",
         [](TDM& dm, const char* opening) {
             Employees::EmployeeRecord e;
             e.Personnel_id = QStringLiteral("P901");
             e.Personnel_Name = QStringLiteral("甲记录");
             e.Personnel_Section = QString::fromLatin1(opening);
             ASSERT_EQ(Employees::add(dm.db(), e), std::nullopt);
         },
         &Employees::remove, "select count(*) from PersonnelBasic where Personnel_Section='99'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        c.add(set.dm(), "0");
        const SameCode::Chosen asked = chosenRow(
            set.db(), table, firstRowOf(set.db(), table, QString::fromLatin1(c.codeColumn), "P901"));

        // Meanwhile, in the other copy.
        ASSERT_EQ(c.remove(other->db(), asked), std::nullopt);
        c.add(*other, "99");
        const SameCode::Chosen now = chosenRow(set.db(), table, asked.row);
        ASSERT_EQ(std::pair(now.code, now.name), std::pair(asked.code, asked.name)) << "the row was taken";

        EXPECT_EQ(c.remove(set.db(), asked),
                  Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")});
        EXPECT_EQ(Sql::scalar(set.db(), QString::fromLatin1(c.kept)).toInt(), 1);
        EXPECT_EQ(c.remove(set.db(), now), std::nullopt) << "chosen as it is now, it goes";
    }
}

namespace {
QSqlDatabase* heldWrite = nullptr;

// Another program's write, holding the write lock until a write of this copy
// waits for it: then it commits.
class WriteCommittedWhenWaitedFor {
public:
    WriteCommittedWhenWaitedFor(const QSqlDatabase& db, const QStringList& statements,
                                const QVariantList& params)
        : db_(db) {
        Sql::exec(db_, QStringLiteral("begin immediate"));
        for (const QString& statement : statements)
            Sql::exec(db_, statement, statement.contains(QLatin1Char(':')) ? params : QVariantList());
        heldWrite = &db_;
        Transaction::setWaitListener([](const QString&, int) {
            if (heldWrite) Sql::exec(*std::exchange(heldWrite, nullptr), QStringLiteral("commit"));
            return true;
        });
    }
    ~WriteCommittedWhenWaitedFor() {
        Transaction::setWaitListener(nullptr);
        if (std::exchange(heldWrite, nullptr)) Sql::exec(db_, QStringLiteral("rollback"));
    }
    bool waitedFor() const { return heldWrite == nullptr; }

private:
    QSqlDatabase db_;
};
} // namespace

// The delete judges the chosen row once it holds the write lock: another
// program that renamed the employee in a write the delete waited for is seen,
// and the record is not deleted.
TEST(SharedSet, AnEmployeeDeleteJudgesTheRowOnceItHoldsTheWriteLock) {
    TestAccountSet set;
    std::unique_ptr<TDM> other = set.anotherCopy();
    Employees::EmployeeRecord e;
    e.Personnel_id = QStringLiteral("00008");
    e.Personnel_Name = QStringLiteral("张三");
    ASSERT_EQ(Employees::add(set.db(), e), std::nullopt);
    const SameCode::Chosen asked = chosenRow(set.db(), "PersonnelBasic",
                                             firstRowOf(set.db(), "PersonnelBasic", "Personnel_id", "00008"));

    Check removed;
    {
        WriteCommittedWhenWaitedFor renamed(
            other->db(), {QStringLiteral("update PersonnelBasic set Personnel_Name='李四' where rowid=:v0")},
            {asked.row});
        removed = Employees::remove(set.db(), asked);
        ASSERT_TRUE(renamed.waitedFor());
    }
    EXPECT_EQ(removed, Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")});
    EXPECT_EQ(
        Sql::scalar(set.db(), "select count(*) from PersonnelBasic where Personnel_Name='李四'").toInt(), 1);
}

// A lookup list's rename judges the new value under the write lock: another
// program that added it in a write the rename waited for is seen, and the
// rename refused.
TEST(SharedSet, ALookupRenameJudgesTheNewValueOnceItHoldsTheWriteLock) {
    TestAccountSet set;
    std::unique_ptr<TDM> other = set.anotherCopy();
    ASSERT_EQ(LookupList::addIfMissing(set.db(), LookupKind::Brand, "博世"), LookupList::Result::Done);

    LookupList::Result renamed;
    {
        WriteCommittedWhenWaitedFor added(
            other->db(), {QStringLiteral("insert into P_Brand(P_Brand) values('德尔福')")}, {});
        renamed = LookupList::rename(set.db(), LookupKind::Brand, "博世", "德尔福");
        ASSERT_TRUE(added.waitedFor());
    }
    EXPECT_EQ(renamed, LookupList::Result::Duplicate);
    EXPECT_EQ(LookupList::values(set.db(), LookupKind::Brand), (QStringList{"博世", "德尔福"}));
}

// Another copy renamed the operator: a part added with its opening stock as
// this copy's first write since books the movement under his name as it is
// now.
TEST(SharedSet, AnOpeningStockWrittenAfterAnotherCopyRenamedTheOperatorNamesHimAsNow) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into WareBasic(id,W_Name) values('080000','主仓库')");
    ASSERT_EQ(set.dm().currentOperatorName(), QStringLiteral("admin"));
    std::unique_ptr<TDM> other = set.anotherCopy();
    Sql::exec(other->db(), "update Users set U_Name='王会计' where id='01'");

    PartCatalog::PartRecord part;
    part.P_ID = QStringLiteral("P950");
    part.P_Name = QStringLiteral("机油滤清器");
    part.P_Specifications = QStringLiteral("00000001");
    ASSERT_EQ(
        PartCatalog::add(set.dm(), part, PartCatalog::OpeningStock{4, C("2"), QStringLiteral("主仓库")}),
        std::nullopt);
    EXPECT_EQ(
        Sql::scalar(set.db(), "select group_concat(U_Name) from StockChange where P_ID='P950'").toString(),
        QStringLiteral("王会计"));
}
