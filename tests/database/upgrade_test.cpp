/*
 * Tests the schema upgrade of an account set. upgradeAtLogin runs every step after the version
 * recorded in Data_ver and records each one, while UpgradeDatabaseStep and upgradeAllSteps run
 * steps without recording them. Most tests start from TestAccountSet(false), bring it to a version
 * with upgradeTo, plant rows, upgrade, and compare tables, columns and rows through count, column
 * and dump. Later tests cover the RepeatedCodes triggers of steps 16 to 18 and whether steps can
 * be rerun safely. The last ones cover how a lock, a failing statement or two simultaneous logins
 * leave the recorded version.
 */
#include "schema.h"
#include "sql.h"
#include "storageerror.h"
#include "testsupport.h"
#include "upgrade.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <thread>
#include <vector>

namespace {

int count(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {}) {
    return Sql::scalar(db, sql, params).toInt();
}

// Collects each row's first value as text. NULL becomes <null> so it cannot be mistaken for an
// empty string.
QStringList column(const QSqlDatabase& db, const QString& sql, const QVariantList& params = {}) {
    QStringList out;
    QSqlQuery q = Sql::exec(db, sql, params);
    while (q.next())
        out << (q.value(0).isNull() ? QStringLiteral("<null>") : q.value(0).toString());
    return out;
}

// Brings a template file to version `v` the way the login does.
void upgradeTo(const QSqlDatabase& db, int v) {
    // Runs steps 1 to v in order and records each in Data_ver, so schemaVersion then reads v and a
    // later upgradeAtLogin starts from v+1.
    for (int s = 1; s <= v; ++s) {
        UpgradeDatabaseStep(db, s);
        Sql::exec(db, "insert into Data_ver(D_VER) values(:v0)", {s});
    }
}

// Every table's definition and every row, in a stable order.
QStringList dump(const QSqlDatabase& db) {
    QStringList out;
    // Ordering sqlite_master by type and name makes two dumps comparable line by line. It also
    // lists indexes, which the loop below skips because only tables have rows.
    QSqlQuery t = Sql::exec(db, "select name, sql from sqlite_master order by type, name");
    QStringList tables;
    while (t.next()) {
        out << t.value(0).toString() + ": " + t.value(1).toString();
        tables << t.value(0).toString();
    }
    for (const QString& table : tables) {
        if (!Sql::tableExists(db, table)) continue; // indexes
        // Every commit counts the tables it wrote.
        if (table == QLatin1String("TableChangeCount")) continue;
        // rowid order keeps the rows in a stable order. The name is quoted because table names
        // come from the file.
        QSqlQuery r = Sql::exec(db, "select * from " + Sql::quotedIdentifier(table) + " order by rowid");
        while (r.next()) {
            QStringList values;
            for (int i = 0; i < r.record().count(); ++i)
                values << (r.value(i).isNull() ? QStringLiteral("<null>") : r.value(i).toString());
            out << table + " | " + values.join('|');
        }
    }
    return out;
}

const QString kAdmin = QStringLiteral("admin");

} // namespace

TEST(Upgrade, FromAnEmptyVersionTableRunsEveryStepAndRecordsEach) {
    TestAccountSet set(false);
    // A set with no Data_ver rows is at version 0, so every step from 1 to Schema::CurrentVersion
    // must run and be recorded once, in order.
    EXPECT_EQ(schemaVersion(set.db()), 0);
    upgradeAtLogin(set.db());
    QStringList expected;
    for (int v = 1; v <= Schema::CurrentVersion; ++v)
        expected << QString::number(v);
    EXPECT_EQ(column(set.db(), "select D_VER from Data_ver order by rowid"), expected);
    EXPECT_EQ(schemaVersion(set.db()), Schema::CurrentVersion);
    EXPECT_TRUE(Sql::tableExists(set.db(), "T_OpenTempSP"));
}

TEST(Upgrade, AFileAtTheCurrentVersionRunsNothing) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    for (int v = 1; v <= Schema::CurrentVersion; ++v)
        Sql::exec(db, "insert into Data_ver(D_VER) values(:v0)", {v});
    // The Often row is a probe: step 7 empties Often at login, so a surviving row, like the absent
    // FcWx table, shows that no step ran.
    Sql::exec(db, "insert into Often(Form,Sender,zt,Caption) values('Sale','AdvShapeButton1',2,'商品销售')");
    upgradeAtLogin(db);
    EXPECT_EQ(count(db, "select count(*) from Data_ver"), Schema::CurrentVersion);
    EXPECT_FALSE(Sql::tableExists(db, "FcWx"));
    EXPECT_EQ(count(db, "select count(*) from Often"), 1);
}

TEST(Upgrade, AFileAtTenRunsOnlyTheStepsAfterTen) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    upgradeTo(db, 10);
    // Written at version 10, the Often row must survive because step 7 is already recorded. The
    // four-digit operator code 0003 is renumbered by step 14 to 02, next to the set's own 01.
    Sql::exec(db, "insert into Often(Form,Sender,zt,Caption) values('Sale','AdvShapeButton1',1,'商品销售')");
    Sql::exec(db, "insert into Users(id,U_Name) values('0003','bob')");
    upgradeAtLogin(db);

    QStringList expected;
    for (int v = 1; v <= Schema::CurrentVersion; ++v)
        expected << QString::number(v);
    EXPECT_EQ(column(db, "select D_VER from Data_ver order by rowid"), expected);
    EXPECT_EQ(count(db, "select count(*) from Often"), 1); // step 7 did not run again
    EXPECT_TRUE(Sql::tableExists(db, "khxsje"));
    EXPECT_TRUE(Sql::tableExists(db, "T_OpenTempSP"));
    EXPECT_TRUE(Sql::columnExists(db, "CustomerBasic", "mr"));
    EXPECT_EQ(column(db, "select id from Users order by rowid"), QStringList({"01", "02"}));
}

TEST(Upgrade, ATableThatExistsAlreadyIsPassedOverTheStepRecordedAndTheNextGroupRuns) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    upgradeTo(db, 11);
    // A table that a later step creates is made beforehand with a different column. Step 12 must
    // keep it as it is, still record itself, and let its other group add TempSheet.dj_bz.
    Sql::exec(db, "create table T_OpenTempSP (x TEXT)");
    upgradeAtLogin(db);
    EXPECT_EQ(count(db, "select count(*) from Data_ver where D_VER=12"), 1);
    EXPECT_EQ(Sql::columns(db, "T_OpenTempSP"), QStringList({"x"}));
    EXPECT_TRUE(Sql::columnExists(db, "TempSheet", "dj_bz"));
    EXPECT_EQ(schemaVersion(db), Schema::CurrentVersion);
}

// A set of the last version gets the change counters and renames empty,
// and a rename written before the first counter reads from the start.
TEST(Upgrade, StepFifteenAddsTheChangeTablesToASetWithData) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    upgradeTo(db, 14);
    Sql::exec(db, "insert into WareBasic(id,W_Name) values('101010','主仓库')");
    const QStringList before = dump(db);
    upgradeAtLogin(db);
    EXPECT_EQ(schemaVersion(db), Schema::CurrentVersion);
    EXPECT_EQ(Sql::columns(db, "ChangeCount"), QStringList({"Kind", "N"}));
    EXPECT_EQ(Sql::columns(db, "ChangeRename"), QStringList({"id", "Kind", "Old_Name", "New_Name"}));
    EXPECT_EQ(count(db, "select count(*) from ChangeCount"), 0);
    EXPECT_EQ(count(db, "select count(*) from ChangeRename"), 0);
    // Every schema line and row from before must still be in the dump afterwards, so step 15 only
    // adds and rewrites nothing.
    for (const QString& line : before)
        EXPECT_TRUE(dump(db).contains(line)) << line.toStdString();
}

// A set that another program left holding repeated codes lists them at the
// upgrade (a code of Stock: two rows of one warehouse), each once; from then
// on every second record written or code changed to one held is listed as
// it is written, whoever writes it. Codes held once are never listed.
TEST(Upgrade, StepSixteenListsTheCodesASetRepeatsAndEveryCodeRepeatedLater) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    upgradeTo(db, 15);
    // The planted duplicates are AB-7/ab-7 and P1/p1, which differ only in case, two NULL P_IDs,
    // 00001 twice and R1/r1, while G1 appears once. In Stock, P1 repeats within 总库 and AB-7 sits
    // in two different warehouses.
    for (const char* sql :
         {"insert into PartBasic(P_ID,P_Name) "
          "values('AB-7','a'),('ab-7','b'),('P1','c'),(NULL,'d'),(NULL,'e')",
          "insert into Stock(P_ID,W_Name,Part_SL) values('P1','总库',1),('p1','总库',2),('AB-7','总库',1),"
          "('AB-7','分库',1)",
          "insert into CustomerBasic(C_ID,C_Name) values('00001','甲'),('00001','乙'),('00002','丙')",
          "insert into ProvideBasic(Provide_id,Provide_Name) values('G1','甲')",
          "insert into RepairBasic(R_ID,R_Name) values('R1','甲'),('r1','乙')"})
        Sql::exec(db, sql);
    upgradeAtLogin(db);
    // A code as the set compares it, whichever of its spellings was listed.
    const QString listed = "select TableName||':'||upper(Code) from RepeatedCodes order by 1";
    // Each repeated code is listed once, compared without case. NULL codes, the single G1 and
    // AB-7's rows in two warehouses are not listed.
    EXPECT_EQ(column(db, listed),
              QStringList({"CustomerBasic:00001", "PartBasic:AB-7", "RepairBasic:R1", "Stock:P1"}));
    struct Case {
        const char* sql;
        const char* listedNow; // the code listed since, or nothing
    };
    const Case cases[] = {
        {"insert into ProvideBasic(Provide_id,Provide_Name) values('G2','乙')", nullptr},
        {"insert into ProvideBasic(Provide_id,Provide_Name) values('g1','丙')", "ProvideBasic:G1"},
        {"insert into PartBasic(P_ID,P_Name) values('P2','f')", nullptr},
        {"update PartBasic set P_ID='p1' where P_ID='P2'", "PartBasic:P1"},
        {"update PartBasic set P_Name='g' where P_ID='ab-7'", nullptr},
        {"insert into Stock(P_ID,W_Name,Part_SL) values('AB-7','三库',1)", nullptr},
        {"update Stock set W_Name='总库' where W_Name='分库'", "Stock:AB-7"},
        {"insert into CustomerBasic(C_ID,C_Name) values('00003','丁')", nullptr},
        {"update CustomerBasic set C_ID='00002' where C_ID='00003'", "CustomerBasic:00002"},
        {"insert into RepairBasic(R_ID,R_Name) values('R2','丙'),('R2','丁')", "RepairBasic:R2"},
        // A code deleted down to one record stays listed: it only costs time.
        {"delete from CustomerBasic where C_Name='乙'", nullptr},
    };
    // expected grows by each case's listed code and is sorted again. std::sort matches the query's
    // order by 1 here because every listed value is ASCII.
    QStringList expected = column(db, listed);
    for (const Case& c : cases) {
        // Each statement goes straight to the connection, as another program's write would, so
        // only the triggers can list it. For example, moving the 分库 rows into 总库 gives AB-7 a
        // second row in one warehouse and lists Stock:AB-7.
        Sql::exec(db, c.sql);
        if (c.listedNow) {
            expected << c.listedNow;
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(column(db, listed), expected) << c.sql;
    }
}

// Step 17 lists the employees' repeated codes too, and makes the triggers
// anew, so that they never fail another program's write: a statement's own
// conflict clause ("insert or abort", "or fail", "or rollback", "update or
// abort") overrides a trigger's "or ignore", and a code listed already must
// not be inserted again.
TEST(Upgrade, StepSeventeenListsEmployeesAndItsTriggersNeverFailAWrite) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    upgradeTo(db, 16);
    // 00007 is held twice in the employee table that step 17 covers, and P1/p1 is planted again to
    // check that the code is still listed only once.
    Sql::exec(db,
              "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('00007','甲'),('00007','乙')");
    Sql::exec(db, "insert into PartBasic(P_ID,P_Name) values('P1','a'),('p1','b')");
    upgradeAtLogin(db);
    const QString listed = "select TableName||':'||upper(Code) from RepeatedCodes order by 1";
    EXPECT_EQ(column(db, listed), QStringList({"PartBasic:P1", "PersonnelBasic:00007"}));
    for (const char* sql :
         {"insert or abort into PartBasic(P_ID,P_Name) values('P1','c')",
          "insert or fail into PartBasic(P_ID,P_Name) values('P1','d')",
          "insert or rollback into PersonnelBasic(Personnel_id,Personnel_Name) values('00007','丙')",
          "insert or abort into PersonnelBasic(Personnel_id,Personnel_Name) values('00008','丁')",
          "update or abort PersonnelBasic set Personnel_id='00007' where Personnel_id='00008'",
          "update or rollback PartBasic set P_Name='e' where P_ID='P1'"}) {
        // QSqlQuery::exec is used so that a failing write shows up as false with its error text;
        // every write must succeed despite its own conflict clause.
        QSqlQuery q(db);
        EXPECT_TRUE(q.exec(QString::fromLatin1(sql))) << sql << ": " << q.lastError().text().toStdString();
    }
    // Nothing new is listed because both codes were listed already. 00007 ends with 4 rows: the
    // two planted, 丙 inserted, and 00008 renamed to it.
    EXPECT_EQ(column(db, listed), QStringList({"PartBasic:P1", "PersonnelBasic:00007"}));
    EXPECT_EQ(count(db, "select count(*) from PersonnelBasic where Personnel_id='00007'"), 4);
}

// The document numbers another program wrote a second header for are
// listed at the upgrade and whenever such a header is written later (a
// sale's, a purchase's, a reversed document's), or a header's number is
// changed to one held already, whoever writes it; a number held by one
// header is never listed.
TEST(Upgrade, StepEighteenListsTheDocumentNumbersASetRepeatsAndEveryOneRepeatedLater) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    upgradeTo(db, 17);
    // WX1 and wx1 differ only in case and are listed; CK1 and RK1 are each held once and are not.
    Sql::exec(db, "insert into PJ_CK(id,dj_zt) values('WX1',4),('wx1',4),('CK1',1)");
    Sql::exec(db, "insert into PJ_RK(id,dj_zt) values('RK1',1)");
    upgradeAtLogin(db);
    const QString listed = "select TableName||':'||upper(Code) from RepeatedCodes order by 1";
    EXPECT_EQ(column(db, listed), QStringList({"PJ_CK:WX1"}));
    // Only an insert or a renumbering that lands on a number already held lists it. Changing YS_je
    // lists nothing, and Del_PJ's two CK9 rows in one insert list CK9.
    const std::pair<const char*, const char*> cases[] = {
        {"insert into PJ_RK(id,dj_zt) values('RK2',1)", nullptr},
        {"insert into PJ_RK(id,dj_zt) values('RK1',1)", "PJ_RK:RK1"},
        {"update PJ_CK set YS_je=5 where id='CK1'", nullptr},
        {"insert into Del_PJ(id,dj_zt) values('CK9',1),('CK9',1)", "Del_PJ:CK9"},
        // A number renumbered to one held already.
        {"insert into PJ_CK(id,dj_zt) values('CK5',1)", nullptr},
        {"update PJ_CK set id='ck1' where id='CK5'", "PJ_CK:CK1"},
        {"insert into PJ_RK(id,dj_zt) values('RK4',1)", nullptr},
        {"update PJ_RK set id='RK2' where id='RK4'", "PJ_RK:RK2"},
        {"insert into Del_PJ(id,dj_zt) values('XS2',1),('XS3',1)", nullptr},
        {"update Del_PJ set id='XS2' where id='XS3'", "Del_PJ:XS2"},
    };
    QStringList expected = column(db, listed);
    for (const auto& [sql, listedNow] : cases) {
        Sql::exec(db, sql);
        if (listedNow) {
            expected << listedNow;
            std::sort(expected.begin(), expected.end());
        }
        EXPECT_EQ(column(db, listed), expected) << sql;
    }
}

TEST(Upgrade, AnUnreadableVersionTableEndsTheLoginUnrecorded) {
    TestAccountSet set(false);
    // Without Data_ver the version cannot be read, and the login must throw DbError rather than
    // run the steps as if from version 0.
    Sql::exec(set.db(), "drop table Data_ver");
    EXPECT_THROW(upgradeAtLogin(set.db()), DbError);
}

TEST(Upgrade, RunningEveryStepAgainChangesNothing) {
    TestAccountSet set;
    QSqlDatabase db = set.db();
    // Rows go into the tables the steps touch: a second operator with a warehouse grant, balances,
    // default flags, document headers and a category row. Any step that rewrote data on a rerun
    // would therefore change the dump.
    Sql::exec(db, "insert into Users(id,U_Name) values('02','bob')");
    Sql::exec(db, "insert into WareBasic(id,W_Name) values('101010','主仓库')");
    Sql::exec(db, "insert into U_Ware(U_Name,w_name) values('bob','主仓库')");
    Sql::exec(db, "insert into Often(Form,Sender,zt,Caption) values('Sale','AdvShapeButton1',1,'商品销售')");
    Sql::exec(db, "insert into Often(Form,Sender,zt,Caption) values('KC','AdvShapeButton2',2,'商品报损')");
    Sql::exec(db, "insert into CustomerBasic(C_ID,C_Name,C_Type,Customer_Qcje,mr,C_Money) "
                  "values('00001','甲','00000001',12.5,1,30)");
    Sql::exec(
        db, "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Qcje,mr) values('00001','乙',7.25,1)");
    Sql::exec(db, "insert into PJ_RK(id,U_Name,YF_je,YFK_JE,FK_ZT) values('RK1','bob',100,0,1)");
    Sql::exec(db, "insert into PJ_CK(id,U_Name,YS_je,FK_ZT) values('CK1','bob',80,1)");
    Sql::exec(db, "insert into Sys_Setup(CarID,SPid) values('x',1)");
    Sql::exec(db, "delete from Sys_Setup where CarID=''");
    Sql::exec(db, "insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType,Type_Name) "
                  "values('00000001','00000002','批发',0,0,NULL)");
    const QStringList before = dump(db);
    // upgradeAllSteps reruns every step without the login's bookkeeping. The dump must match
    // exactly, and Often keeps both rows.
    upgradeAllSteps(db);
    EXPECT_EQ(dump(db), before);
    EXPECT_EQ(count(db, "select count(*) from Often"), 2);
}

TEST(Upgrade, StepFourGrantsEveryOperatorEveryWarehouseOnce) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    Sql::exec(db, "insert into Users(id,U_Name) values('02','bob')");
    for (const char* w : {"一号库", "二号库", "三号库"})
        Sql::exec(db, "insert into WareBasic(id,W_Name) values(:v0,:v1)",
                  {QString::fromUtf8(w), QString::fromUtf8(w)});
    UpgradeDatabaseStep(db, 4);
    // 6 rows means 2 operators × 3 warehouses, so the set holds one operator besides bob. There
    // are also 6 distinct pairs, and bob has 3 of them.
    EXPECT_EQ(count(db, "select count(*) from U_Ware"), 6);
    EXPECT_EQ(count(db, "select count(*) from (select distinct U_Name, w_name from U_Ware)"), 6);
    EXPECT_EQ(count(db, "select count(*) from U_Ware where U_Name='bob'"), 3);

    UpgradeDatabaseStep(db, 4);
    EXPECT_EQ(count(db, "select count(*) from U_Ware"), 6);
}

TEST(Upgrade, StepFourGrantsNothingWhenTheTableExists) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    Sql::exec(db, "insert into WareBasic(id,W_Name) values('1','一号库')");
    // Because U_Ware already exists, the grant group is skipped and the warehouse gets no grant.
    Sql::exec(db, "create table U_Ware (id INTEGER PRIMARY KEY AUTOINCREMENT, U_Name TEXT, w_name TEXT)");
    UpgradeDatabaseStep(db, 4);
    EXPECT_EQ(count(db, "select count(*) from U_Ware"), 0);
    // The other groups of the step still ran.
    EXPECT_TRUE(Sql::columnExists(db, "CustomerBasic", "Customer_Qcje"));
    EXPECT_TRUE(Sql::columnExists(db, "Customer_Type", "Child_Num"));
}

TEST(Upgrade, StepFourTurnsOldCategoriesIntoTreeNodesAndRecodesCustomers) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    Sql::exec(db, "insert into Customer_Type(ID,Type_Name) values(5,'批发')");
    Sql::exec(db, "insert into Customer_Type(ID,Type_Name) values(7,'VIP')");
    const std::pair<const char*, const char*> customers[] = {
        {"00001", "批发"}, {"00002", "批发"}, {"00003", "vip"}, {"00004", "零售"}, {"00005", nullptr}};
    for (const auto& [id, type] : customers)
        Sql::exec(db, "insert into CustomerBasic(C_ID,C_Type) values(:v0,:v1)",
                  {QString::fromUtf8(id), type ? QVariant(QString::fromUtf8(type)) : QVariant()});
    UpgradeDatabaseStep(db, 4);

    // Each old type becomes a node under 00000001, keyed by its ID as text, with its old name as
    // NoteName and both flags at 0.
    EXPECT_EQ(count(db,
                    "select count(*) from Customer_Type where ID=5 and Father_Num='00000001' and "
                    "Child_Num='5' and NoteName=:v0 and Folder=0 and FileType=0",
                    {QStringLiteral("批发")}),
              1);
    EXPECT_EQ(count(db, "select count(*) from Customer_Type where ID=7 and Child_Num='7' and NoteName='VIP'"),
              1);
    // A root with Father_Num 0 and Child_Num 00000001 is added for the nodes to hang from.
    EXPECT_EQ(count(db,
                    "select count(*) from Customer_Type where Father_Num='0' and Child_Num='00000001' and "
                    "NoteName=:v0 and Folder=0 and FileType=0",
                    {QStringLiteral("所有客户")}),
              1);
    // Customers now carry the type ID: vip matched VIP regardless of case, 零售 had no match and
    // stays, and NULL stays NULL.
    EXPECT_EQ(column(db, "select C_Type from CustomerBasic order by C_ID"),
              QStringList({"5", "5", "7", QStringLiteral("零售"), "<null>"}));
    // Child_Num must be stored as text rather than the integer 5, so it compares as text with
    // codes such as 00000001.
    EXPECT_EQ(column(db, "select typeof(Child_Num) from Customer_Type where ID=5"), QStringList({"text"}));

    // Run again: no second root, codes unchanged.
    UpgradeDatabaseStep(db, 4);
    // 3 rows means the two nodes and a single root.
    EXPECT_EQ(count(db, "select count(*) from Customer_Type"), 3);
    EXPECT_EQ(column(db, "select C_Type from CustomerBasic order by C_ID"),
              QStringList({"5", "5", "7", QStringLiteral("零售"), "<null>"}));
}

TEST(Upgrade, StepSixNamesAdminOnlyOnTheRunThatAddsTheOperatorColumn) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    Sql::exec(db, "insert into PJ_RK(id,YF_je) values('RK1',100)");
    Sql::exec(db, "insert into PJ_CK(id,YS_je) values('CK1',80)");
    Sql::exec(db, "insert into ProvideBasic(Provide_id) values('00001')");
    // The run that adds U_Name fills admin into the existing headers and 0 into YFK_JE and
    // Provide_Qcje.
    UpgradeDatabaseStep(db, 6);
    for (const char* t : {"PJ_RK", "PJ_CK"}) {
        const QString table = Sql::quotedIdentifier(t);
        EXPECT_EQ(column(db, "select U_Name from " + table), QStringList({kAdmin})) << t;
        EXPECT_EQ(column(db, "select YFK_JE from " + table), QStringList({"0"})) << t;
    }
    EXPECT_EQ(column(db, "select Provide_Qcje from ProvideBasic"), QStringList({"0"}));

    Sql::exec(db, "update PJ_RK set U_Name='bob'");
    Sql::exec(db, "update PJ_CK set U_Name='bob'");
    Sql::exec(db, "insert into PJ_RK(id) values('RK2')");
    // On a second run the columns already exist, so nothing is filled: bob stays and the new RK2
    // keeps NULL.
    UpgradeDatabaseStep(db, 6);
    EXPECT_EQ(column(db, "select U_Name from PJ_RK order by id"), QStringList({"bob", "<null>"}));
    EXPECT_EQ(column(db, "select U_Name from PJ_CK"), QStringList({"bob"}));
}

TEST(Upgrade, StepThirteenClearsTheDefaultFlagOnlyWhenAddingIt) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    Sql::exec(db, "insert into CustomerBasic(C_ID) values('00001')");
    Sql::exec(db, "insert into ProvideBasic(Provide_id) values('00001')");
    UpgradeDatabaseStep(db, 13);
    EXPECT_EQ(column(db, "select mr from CustomerBasic"), QStringList({"0"}));
    EXPECT_EQ(column(db, "select mr from ProvideBasic"), QStringList({"0"}));

    Sql::exec(db, "update CustomerBasic set mr=1");
    Sql::exec(db, "update ProvideBasic set mr=1");
    // With mr present, the rerun leaves the 1s the test wrote.
    UpgradeDatabaseStep(db, 13);
    EXPECT_EQ(column(db, "select mr from CustomerBasic"), QStringList({"1"}));
    EXPECT_EQ(column(db, "select mr from ProvideBasic"), QStringList({"1"}));
}

TEST(Upgrade, StepSevenEmptiesRecentOperationsOnlyAtLogin) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    Sql::exec(db, "insert into Often(Form,Sender,zt,Caption) values('Sale','AdvShapeButton1',1,'商品销售')");
    // upgradeAllSteps leaves Often's row alone. Because nothing was recorded in Data_ver, the
    // login then runs every step, and only its run of step 7 empties Often.
    upgradeAllSteps(db);
    EXPECT_EQ(count(db, "select count(*) from Often"), 1);
    upgradeAtLogin(db);
    EXPECT_EQ(count(db, "select count(*) from Often"), 0);
}

// Operator codes are embedded in document numbers: after the renumbering
// every code has two digits and no two operators share one.
TEST(Upgrade, StepFourteenGivesLongCodesAFreeTwoDigitCode) {
    struct Case {
        QStringList before;
        QStringList after;
    };
    const Case cases[] = {
        {{"01", "0003", "02"}, {"01", "03", "02"}}, // row number 2 is taken: the smallest free code
        {{"001", "002"}, {"01", "02"}},
        {{"01", "02", "003"}, {"01", "02", "03"}},
        {{"0003", "0003"}, {"01", "02"}}, // one old code on two rows: two new codes
        {{"05", "0001", "01"}, {"05", "02", "01"}},
        {{"1", "12", "123"}, {"1", "12", "03"}},
        {{"01", "o'neil"}, {"01", "02"}}, // a quote is data, not SQL
        {{"02", "03", "0001"}, {"02", "03", "01"}},
    };
    // A long code takes its 1-based row number as two digits when that code is free, and otherwise
    // the smallest free code. So 1,12,123 gives 03 for row 3, while 02,03,0001 finds 03 taken and
    // gives 01. Codes of one or two characters stay as they are.
    for (const Case& c : cases) {
        TestAccountSet set(false);
        QSqlDatabase db = set.db();
        Sql::exec(db, "delete from Users");
        for (int i = 0; i < c.before.size(); ++i)
            Sql::exec(db, "insert into Users(id,U_Name) values(:v0,:v1)",
                      {c.before[i], QStringLiteral("u%1").arg(i)});
        UpgradeDatabaseStep(db, 14);
        EXPECT_EQ(column(db, "select id from Users order by rowid"), c.after)
            << c.before.join(',').toStdString();
        // Names stay with their rows.
        QStringList names;
        for (int i = 0; i < c.before.size(); ++i)
            names << QStringLiteral("u%1").arg(i);
        EXPECT_EQ(column(db, "select U_Name from Users order by rowid"), names);
    }
}

TEST(Upgrade, StepFourteenLeavesALongCodeWhenNoTwoDigitCodeIsFree) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    Sql::exec(db, "delete from Users");
    for (int n = 1; n <= 99; ++n)
        Sql::exec(db, "insert into Users(id,U_Name) values(:v0,:v1)",
                  {QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')), QStringLiteral("u%1").arg(n)});
    // All 99 two-digit codes are taken, so 100 keeps its three digits and the 100 codes stay
    // distinct.
    Sql::exec(db, "insert into Users(id,U_Name) values('100','last')");
    UpgradeDatabaseStep(db, 14);
    EXPECT_EQ(column(db, "select id from Users where U_Name='last'"), QStringList({"100"}));
    EXPECT_EQ(count(db, "select count(distinct id) from Users"), 100);
}

// Another program holding the set's lock while a login upgrades it: the step
// is undone and not recorded, the login ends with the lock's message, and the
// next login does the step.
TEST(Upgrade, AStepStoppedByALockIsNotRecordedAndTheNextLoginAppliesIt) {
    struct Case {
        const char* what;
        QStringList hold; // statements of the other program, left open
    } cases[] = {
        {"the other is writing", {"begin immediate", "insert into UseLog(Content) values('保存')"}},
        {"the other is reading", {"begin", "select count(*) from Users"}},
    };
    for (const Case& c : cases) {
        TestAccountSet set(false);
        QSqlDatabase db = set.db();
        const QString file = db.databaseName();
        Sql::exec(db, "pragma busy_timeout=100"); // the lock outlasts any wait
        {
            // A second named connection to the same file stands for the other program. Its
            // statements stay in an open transaction until the rollback below.
            QSqlDatabase other = Sql::openFile("other-program", file);
            for (const QString& sql : c.hold)
                Sql::exec(other, sql);
            try {
                // The login must fail, with a message that names step 1 and contains the first
                // line of the locked-database message for this file.
                upgradeAtLogin(db);
                ADD_FAILURE() << c.what << ": the upgrade went through a lock";
            } catch (const DbError& e) {
                EXPECT_TRUE(e.message().contains(QStringLiteral("第1步"))) << e.message().toStdString();
                EXPECT_TRUE(
                    e.message().contains(storageErrorMessage("database is locked", file).section('\n', 0, 0)))
                    << e.message().toStdString();
            }
            // Step 1 is undone: nothing is recorded and PJ_CK has no FK_ZT column.
            EXPECT_EQ(count(db, "select count(*) from Data_ver"), 0) << c.what;
            EXPECT_FALSE(Sql::columnExists(db, "PJ_CK", "FK_ZT")) << c.what;
            Sql::exec(other, "rollback");
        }
        // The block above has ended other's handle before its connection is closed by name.
        Sql::closeConnection("other-program");

        // With the lock released, the next login runs every step, step 1 included.
        upgradeAtLogin(db);
        EXPECT_EQ(count(db, "select count(*) from Data_ver"), Schema::CurrentVersion) << c.what;
        EXPECT_TRUE(Sql::columnExists(db, "PJ_CK", "FK_ZT")) << c.what;
        EXPECT_TRUE(Sql::columnExists(db, "PJ_RK", "FK_ZT")) << c.what;
    }
}

TEST(Upgrade, AFailingDataStatementUndoesItsWholeStep) {
    TestAccountSet set(false);
    QSqlDatabase db = set.db();
    upgradeTo(db, 5);
    Sql::exec(db, "insert into PJ_RK(id,YF_je) values('RK1',100)");
    // The trigger aborts every update of PJ_RK, so step 6 fails while filling its new columns.
    Sql::exec(db, "create trigger refuse before update on PJ_RK begin select raise(abort, '拒绝修改'); end");
    EXPECT_THROW(upgradeAtLogin(db), DbError);
    EXPECT_EQ(schemaVersion(db), 5);
    // The groups before the failing statement are undone with it.
    EXPECT_FALSE(Sql::columnExists(db, "ProvideBasic", "Provide_Qcje"));
    EXPECT_FALSE(Sql::columnExists(db, "PJ_RK", "YFK_JE"));

    Sql::exec(db, "drop trigger refuse");
    // Once the trigger is gone, the rerun fills YFK_JE with 0 and U_Name with admin, as a first
    // run of step 6 does.
    upgradeAtLogin(db);
    EXPECT_EQ(schemaVersion(db), Schema::CurrentVersion);
    EXPECT_EQ(column(db, "select YFK_JE from PJ_RK"), QStringList({"0"}));
    EXPECT_EQ(column(db, "select U_Name from PJ_RK"), QStringList({kAdmin}));
}

TEST(Upgrade, TwoLoginsAtOnceRunEveryStepOnce) {
    // Five rounds give the two logins several chances to interleave.
    for (int round = 0; round < 5; ++round) {
        TestAccountSet set(false);
        const QString file = set.db().databaseName();
        QStringList failures[2];
        auto login = [&](int n) {
            const QString name = QStringLiteral("login-%1").arg(n);
            try {
                // Each thread opens its own named connection, because a QSqlDatabase connection
                // may be used only in the thread that made it. Errors are kept per login and
                // checked after both threads join.
                upgradeAtLogin(Sql::openFile(name, file));
            } catch (const DbError& e) {
                failures[n] << e.message();
            }
            Sql::closeConnection(name);
        };
        std::thread a(login, 0);
        std::thread b(login, 1);
        a.join();
        b.join();
        for (const QStringList& f : failures)
            EXPECT_TRUE(f.isEmpty()) << f.value(0).toStdString();
        QStringList expected;
        for (int v = 1; v <= Schema::CurrentVersion; ++v)
            expected << QString::number(v);
        // Each version appears exactly once, so neither login recorded a step the other had
        // already done.
        EXPECT_EQ(column(set.db(), "select D_VER from Data_ver order by D_VER"), expected);
    }
}
