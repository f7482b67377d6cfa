#include "changerecorder.h"
#include "customers.h"
#include "employees.h"
#include "partners.h"
#include "sql.h"
#include "suppliers.h"
#include "tdm.h"
#include "testsupport.h"
#include "warehouses.h"

#include <functional>
#include <gtest/gtest.h>

// A rename rewrites the name in the documents and movements that copy it:
// it announces what it rewrote once it is committed, so that the open lists
// show the new name; a refused rename announces nothing.

namespace {

class RenameTest : public ::testing::Test {
protected:
    QSqlDatabase db() { return set.db(); }
    void exec(const QString& sql, const QVariantList& params = {}) { Sql::exec(db(), sql, params); }
    TestAccountSet set;
};

const QDateTime Moment{QDate(2024, 5, 6), QTime(7, 8, 9)};

} // namespace

TEST_F(RenameTest, AWarehouseRenameAnnouncesStockDocumentsAndListsWithTheOperatorsListAlreadyFollowing) {
    Warehouses::Warehouse main, other;
    ASSERT_FALSE(Warehouses::add(db(), "主仓库", &main, QTime(8, 0, 0)));
    ASSERT_FALSE(Warehouses::add(db(), "配件库", &other, QTime(9, 0, 0)));
    exec("insert into Stock(W_Name,P_ID,Part_SL) values('主仓库','P1',3)");
    exec("insert into PJ_CK(id,W_Name,C_id) values('XS1','主仓库','K1')");
    set.dm().context().UserWarehouses = {"主仓库", "配件库"};
    ChangeRecorder recorder([&] { return set.dm().context().UserWarehouses.join(','); });

    const auto taken = Warehouses::rename(set.dm(), main, "配件库");
    ASSERT_TRUE(taken);
    EXPECT_TRUE(recorder.events.empty()) << "a refused rename announces nothing";

    ASSERT_FALSE(Warehouses::rename(set.dm(), main, "一号库"));
    // The operators' warehouse grants carry the name too.
    const Changes expected = Change::Stock | Change::Documents | Change::LookupLists | Change::Operators;
    // The rename comes before the change, both after the operator's list holds
    // the new name, which the screens' warehouse lists refill from.
    EXPECT_EQ(recorder.events,
              (std::vector<QString>{
                  QStringLiteral("rename %1 主仓库→一号库 | 配件库,一号库").arg(int(ListedName::Warehouse)),
                  QStringLiteral("change %1 | 配件库,一号库").arg(int(expected))}));
}

// Adding and deleting a warehouse announce the change of the warehouse lists
// and the grants as each commits (the deletion once the operator's list no
// longer holds it), whoever adds or deletes; a refused one announces nothing.
TEST_F(RenameTest, AddingOrDeletingAWarehouseAnnouncesTheListsAndTheGrants) {
    Warehouses::Warehouse main, other;
    ChangeRecorder recorder([&] { return set.dm().context().UserWarehouses.join(','); });
    set.dm().context().UserWarehouses = {};
    const QString expected = QStringLiteral("change %1 | ").arg(int(Change::LookupLists | Change::Operators));

    ASSERT_FALSE(Warehouses::add(db(), "主仓库", &main, QTime(8, 0, 0)));
    ASSERT_FALSE(Warehouses::add(db(), "配件库", &other, QTime(9, 0, 0)));
    EXPECT_EQ(recorder.events, (std::vector<QString>{expected, expected}));
    recorder.clear();

    ASSERT_TRUE(Warehouses::add(db(), " 主仓库 ")) << "a name taken";
    exec("insert into Stock(W_Name,P_ID,Part_SL) values('主仓库','P1',3)");
    set.dm().context().UserWarehouses = {"主仓库", "配件库"};
    ASSERT_TRUE(Warehouses::remove(set.dm(), main)) << "in use";
    EXPECT_TRUE(recorder.events.empty()) << "a refused add or deletion announces nothing";

    ASSERT_FALSE(Warehouses::remove(set.dm(), other));
    EXPECT_EQ(recorder.events, (std::vector<QString>{expected + "主仓库"}));
}

// A supplier or customer with documents renamed: the documents' copies of
// the name are rewritten and announced (Change::Documents) once, as the save
// commits, after the rename itself (the name boxes follow it); a save that
// keeps the name rewrites and announces no document.
TEST(PartnerRename, AnnouncesTheDocumentsItRewrote) {
    using Partners::Side;
    struct Case {
        Side side;
        ListedName renamed;
        const char* document; // a document of the partner, open for 5.00
        const char* balance;  // the partner's balance holds it
        const char* named;    // counts the documents under the new name
    };
    const std::vector<Case> cases{
        {Side::Supplier, ListedName::Supplier,
         "insert into PJ_RK(id,Provide_id,Provide_Name,dj_zt,YF_je,SF_je) values('JH1','G1','旧名',1,5,0)",
         "update ProvideBasic set Provide_Money=5 where Provide_id='G1'",
         "select count(*) from PJ_RK where Provide_Name='新名'"},
        {Side::Customer, ListedName::Customer,
         "insert into PJ_CK(id,C_id,C_Name,dj_zt,YS_je,SS_je) values('XS1','G1','旧名',1,5,0)",
         "update CustomerBasic set C_Money=5 where C_ID='G1'",
         "select count(*) from PJ_CK where C_Name='新名'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.side));
        TestAccountSet own;
        Partners::Saved p;
        p.code = "G1";
        p.name = "旧名";
        ASSERT_FALSE(Partners::add(own.db(), c.side, p, {}, Moment));
        Sql::exec(own.db(), c.document);
        Sql::exec(own.db(), c.balance);
        ChangeRecorder recorder;
        ASSERT_FALSE(Partners::modify(own.db(), c.side, p, {}, Moment));
        EXPECT_FALSE(recorder.all & Change::Documents) << "the name kept";
        recorder.clear();
        p.name = "新名";
        ASSERT_FALSE(Partners::modify(own.db(), c.side, p, {}, Moment));
        EXPECT_EQ(Sql::scalar(own.db(), c.named).toInt(), 1);
        EXPECT_EQ(recorder.events,
                  (std::vector<QString>{QStringLiteral("rename %1 旧名→新名").arg(int(c.renamed)),
                                        QStringLiteral("change %1").arg(int(Change::Documents))}));
    }
}

// Two employees named 张三: 00001 with a sale and a commission tier, 00008
// with nothing. Renaming 00008 renames him alone (the rows named 张三 are
// 00001's as much), tells the operator so, and no list chosen on 张三
// follows; once the name is 00001's alone, renaming him rewrites it.
TEST_F(RenameTest, AnEmployeeRenameLeavesANameAnotherEmployeeBearsWhereItStands) {
    exec("insert into PersonnelBasic(Personnel_id,Personnel_Name) values('00001','张三'),('00008','张三')");
    exec("insert into PJ_CK(id,Personnel_Name,C_id) values('XS-P1','张三','K1')");
    exec("insert into Personnel_Tc(Personnel_Name,Tc_SX,Tc_XX,Tc_JE) values('张三',1000,0,50)");
    const auto count = [&](const char* sql) { return Sql::scalar(db(), QString::fromUtf8(sql)).toInt(); };
    ChangeRecorder recorder;

    Employees::EmployeeRecord e = *Employees::load(db(), "00008");
    e.Personnel_Name = QStringLiteral("张三丰");
    QString notice;
    ASSERT_EQ(Employees::modify(db(), e, &notice), std::nullopt);
    EXPECT_EQ(notice,
              QStringLiteral(
                  "员工“00001”也叫“张三”：只修改了本员工的姓名，单据和提成设置仍记在两人同用的“张三”名下。"));
    EXPECT_EQ(
        count("select count(*) from PersonnelBasic where Personnel_id='00008' and Personnel_Name='张三丰'"),
        1);
    EXPECT_EQ(count("select count(*) from PJ_CK where Personnel_Name='张三'"), 1);
    EXPECT_EQ(count("select count(*) from Personnel_Tc where Personnel_Name='张三'"), 1);
    for (const QString& event : recorder.events)
        EXPECT_FALSE(event.startsWith(QStringLiteral("rename"))) << event.toStdString();

    recorder.clear();
    e = *Employees::load(db(), "00001");
    e.Personnel_Name = QStringLiteral("张三一");
    notice.clear();
    ASSERT_EQ(Employees::modify(db(), e, &notice), std::nullopt);
    EXPECT_TRUE(notice.isEmpty());
    EXPECT_EQ(count("select count(*) from PJ_CK where Personnel_Name='张三一'"), 1);
    EXPECT_EQ(count("select count(*) from Personnel_Tc where Personnel_Name='张三一'"), 1);
    ASSERT_FALSE(recorder.events.empty());
    EXPECT_EQ(recorder.events.front(),
              QStringLiteral("rename %1 张三→张三一").arg(int(ListedName::Employee)));
}

// Two customers (suppliers) named 张三: renaming one rewrites its own rows
// (by its code) but no box chosen on 张三 follows, for it may have chosen
// the other, whose rows stay as they are; once the name is one partner's
// alone, the boxes follow its rename.
TEST_F(RenameTest, APartnerRenameIsFollowedOnlyWhenNoOtherPartnerBearsTheOldName) {
    struct Case {
        const char* master;
        ListedName listed;
        std::function<void(const QString& code, const QString& name)> rename;
        const char* rowsOf; // the document :v0 of partner :v0, named :v1
    };
    const Case cases[] = {
        {"CustomerBasic", ListedName::Customer,
         [&](const QString& code, const QString& name) {
             Customers::CustomerRecord c = *Customers::load(db(), code);
             c.C_Name = name;
             ASSERT_EQ(Customers::modify(db(), c), std::nullopt);
         },
         "select count(*) from PJ_CK where id=:v0 and C_id=:v0 and C_Name=:v1"},
        {"ProvideBasic", ListedName::Supplier,
         [&](const QString& code, const QString& name) {
             Suppliers::SupplierRecord s = *Suppliers::load(db(), code);
             s.Provide_Name = name;
             ASSERT_EQ(Suppliers::modify(db(), s), std::nullopt);
         },
         "select count(*) from PJ_RK where id=:v0 and Provide_id=:v0 and Provide_Name=:v1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.master);
        const bool customer = c.listed == ListedName::Customer;
        for (const char* code : {"K1", "K2"}) {
            if (customer)
                exec("insert into CustomerBasic(C_ID,C_Name,C_Type) values(:v0,'张三','00000002')", {code});
            else
                exec("insert into ProvideBasic(Provide_id,Provide_Name) values(:v0,'张三')", {code});
            exec(customer ? "insert into PJ_CK(id,C_id,C_Name) values(:v0,:v0,'张三')"
                          : "insert into PJ_RK(id,Provide_id,Provide_Name) values(:v0,:v0,'张三')",
                 {code});
        }
        const auto rows = [&](const char* code, const char* name) {
            return Sql::scalar(db(), QString::fromLatin1(c.rowsOf), {code, QString::fromUtf8(name)}).toInt();
        };
        ChangeRecorder recorder;

        c.rename("K2", QStringLiteral("张三丰"));
        EXPECT_EQ(rows("K2", "张三丰"), 1);
        EXPECT_EQ(rows("K1", "张三"), 1);
        for (const QString& event : recorder.events)
            EXPECT_FALSE(event.startsWith(QStringLiteral("rename"))) << event.toStdString();

        recorder.clear();
        c.rename("K1", QStringLiteral("张三一"));
        EXPECT_EQ(rows("K1", "张三一"), 1);
        ASSERT_FALSE(recorder.events.empty());
        EXPECT_EQ(recorder.events.front(), QStringLiteral("rename %1 张三→张三一").arg(int(c.listed)));
    }
}
