/*
 * Tests the warehouse and settlement-method masters: generated warehouse ids, trimmed and unique
 * names, renames that rewrite every stored copy of a name, and deletes refused while rows still
 * name the record. Every test runs on a fresh SmallMasterTest fixture, whose TestAccountSet
 * supplies the connection and data module. The helpers copies and copyAt plant the name in each
 * "table.column" and read it back by rowid, so a rename test can check each column moved only the
 * chosen name. The library calls return an optional Refusal: empty means the change was made, and
 * a value carries the text and the field to blame.
 */
#include "employees.h"
#include "onfile.h"
#include "settlementmethods.h"
#include "sql.h"
#include "testsupport.h"
#include "warehouses.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

// gtest uses this overload when an assertion on QString values fails, printing them as quoted
// UTF-8 text rather than raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// gtest builds a new fixture for each test, so each test starts from its own account set.
class SmallMasterTest : public ::testing::Test {
protected:
    QSqlDatabase db() { return set.db(); }
    // Turns a one-value query, usually a count(*), into an int; a null or non-numeric result reads
    // as 0.
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    // One row per "table.column" holding `name`; returns the rowids.
    std::vector<qint64> copies(const QStringList& columns, const QString& name) {
        // The rowids come back in the order of columns, so index i of the result pairs with
        // columns[i] in copyAt.
        std::vector<qint64> rowids;
        for (const QString& tc : columns) {
            // Each entry holds exactly one dot: parts[0] is the table and parts[1] the column.
            const QStringList parts = tc.split('.');
            QSqlQuery q = Sql::exec(
                db(), QStringLiteral("insert into %1(%2) values(:v0)").arg(parts[0], parts[1]), {name});
            rowids.push_back(q.lastInsertId().toLongLong());
        }
        return rowids;
    }
    // Reads back the value of columns[i] in the row that copies() inserted at that rowid.
    QString copyAt(const QStringList& columns, int i, qint64 rowid) {
        const QStringList parts = columns[i].split('.');
        return Sql::scalar(db(), QStringLiteral("select %1 from %2 where rowid=:v0").arg(parts[1], parts[0]),
                           {rowid})
            .toString();
    }

    TestAccountSet set;
};

// Every literal passed here is a valid amount, so the parsed optional is dereferenced directly.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

} // namespace

// -------------------------------------------------------------- warehouses

TEST_F(SmallMasterTest, ANewWarehouseIdIsNeverTaken) {
    struct Case {
        std::vector<const char*> taken;
        QTime now;
        const char* expected;
    };
    // The id is the time as HHmmss with milliseconds dropped, stepping one second past each taken
    // id: with 101010, 101011 and 101013 taken, 10:10:10 gives 101012. After 235959 it wraps to
    // 000000, and ids taken at other times do not matter (09:00 gives 090000).
    const std::vector<Case> cases{
        {{}, QTime(10, 10, 10, 999), "101010"},
        {{"101010"}, QTime(10, 10, 10), "101011"},
        {{"101010", "101011", "101013"}, QTime(10, 10, 10), "101012"},
        {{"235959"}, QTime(23, 59, 59), "000000"},
        {{"101010"}, QTime(9, 0, 0), "090000"},
    };
    for (const Case& c : cases) {
        // Clearing the table keeps one case's taken ids out of the next.
        Sql::exec(db(), "delete from WareBasic");
        for (const char* id : c.taken)
            Sql::exec(db(), "insert into WareBasic(id,W_Name) values(:v0,'库')", {id});
        EXPECT_EQ(Warehouses::freeId(db(), c.now), QString::fromLatin1(c.expected));
    }
    // Adding at a taken moment.
    Sql::exec(db(), "delete from WareBasic");
    Sql::exec(db(), "insert into WareBasic(id,W_Name) values('080000','主仓库')");
    Warehouses::Warehouse added;
    // 08:00:00 hits the existing 080000, so add steps to 080001 and stores the warehouse under it.
    ASSERT_FALSE(Warehouses::add(db(), "配件库", &added, QTime(8, 0, 0)));
    EXPECT_EQ(added.id, "080001");
    EXPECT_EQ(count("select count(*) from WareBasic where id='080001' and W_Name='配件库'"), 1);
}

// An operator with a list of warehouses gets the new one on it; one without
// a list may use every warehouse, and an addition must not leave him only
// the new one.
TEST_F(SmallMasterTest, AddingAWarehouseGrantsItToEveryOperatorWithAListAndKeepsTheOthersOnEvery) {
    // Only 小王 is given a list (旧库); 小李 and admin have none and may use every warehouse.
    Sql::exec(db(), "insert into Users(id,U_Name) values('02','小王')");
    Sql::exec(db(), "insert into Users(id,U_Name) values('03','小李')");
    Sql::exec(db(), "insert into WareBasic(id,W_Name) values('070000','旧库')");
    Sql::exec(db(), "insert into U_Ware(U_Name,w_name) values('小王','旧库')");
    Warehouses::Warehouse added;
    // Leading and trailing blanks are trimmed before the name is stored.
    ASSERT_FALSE(Warehouses::add(db(), "  主仓库 ", &added));
    EXPECT_EQ(added.W_Name, "主仓库");
    // Only the operator with a list gets a grant row; a row for 小李 or admin would narrow them to
    // the new warehouse alone.
    EXPECT_EQ(count("select count(*) from U_Ware where w_name='主仓库'"), 1);
    EXPECT_EQ(count("select count(*) from U_Ware where U_Name='小王' and w_name='主仓库'"), 1);
    EXPECT_EQ(count("select count(*) from U_Ware where U_Name in ('admin','小李')"), 0);
    struct Case {
        const char* name;
        const char* text;
    };
    // A blank name, tab included, is empty; "主仓库  " trims to an existing name. Both refusals point
    // at W_Name.
    for (const Case& c :
         {Case{" \t", "仓库名称不能为空！"}, Case{"主仓库  ", "该仓库名称已经存在，请重新输入！"}}) {
        const auto refusal = Warehouses::add(db(), QString::fromUtf8(c.name));
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->field, "W_Name");
    }
    // The duplicate check ignores letter case, so once Main is added, MAIN is refused.
    ASSERT_FALSE(Warehouses::add(db(), "Main"));
    EXPECT_EQ(Warehouses::add(db(), "MAIN")->text, "该仓库名称已经存在，请重新输入！");
    // Three warehouses (旧库, 主仓库, Main), and the three grant rows all belong to 小王.
    EXPECT_EQ(count("select count(*) from WareBasic"), 3);
    EXPECT_EQ(count("select count(*) from U_Ware"), 3);
    // Ordered by id, 小王's grants appear in the order the warehouses were added.
    EXPECT_EQ(Sql::scalar(db(), "select group_concat(w_name,',') from (select w_name from U_Ware "
                                "where U_Name='小王' order by id)")
                  .toString(),
              "旧库,主仓库,Main");
}

TEST_F(SmallMasterTest, RenamingAWarehouseMovesEveryCopyAndTheOperatorsList) {
    // Ten "table.column" entries hold a copy of a warehouse name; the loop below checks every one
    // of them.
    EXPECT_EQ(Warehouses::renamedColumns().size(), 10);
    Warehouses::Warehouse main, other;
    ASSERT_FALSE(Warehouses::add(db(), "主仓库", &main, QTime(8, 0, 0)));
    ASSERT_FALSE(Warehouses::add(db(), "配件库", &other, QTime(9, 0, 0)));
    const QStringList& columns = Warehouses::renamedColumns();
    // One row per column for each name, so the rename can be seen hitting 主仓库 and leaving 配件库
    // alone.
    const std::vector<qint64> mine = copies(columns, "主仓库");
    const std::vector<qint64> others = copies(columns, "配件库");
    // The data module's in-memory list, which a rename has to keep in step with the file.
    set.dm().context().UserWarehouses = {"主仓库", "配件库"};

    // The leading blank is trimmed first, so " 配件库" clashes with the other warehouse.
    const auto taken = Warehouses::rename(set.dm(), main, " 配件库");
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->text, "该仓库名称已经存在，请重新输入！");

    ASSERT_FALSE(Warehouses::rename(set.dm(), main, " 一号库 "));
    for (int i = 0; i < columns.size(); ++i) {
        EXPECT_EQ(copyAt(columns, i, mine[i]), "一号库") << columns[i].toStdString();
        EXPECT_EQ(copyAt(columns, i, others[i]), "配件库") << columns[i].toStdString();
    }
    EXPECT_EQ(count("select count(*) from WareBasic where id=:v0 and W_Name='一号库'", {main.id}), 1);
    // The old name leaves the list and the new one is appended after 配件库.
    EXPECT_EQ(set.dm().context().UserWarehouses, QStringList({"配件库", "一号库"}));
    // Its own name in another letter case is not a duplicate.
    ASSERT_FALSE(Warehouses::rename(set.dm(), other, "Parts"));
    // other still holds 配件库, so the record is passed as it now stands: its id with the name Parts.
    ASSERT_FALSE(Warehouses::rename(set.dm(), {other.id, "Parts"}, "PARTS"));
    // collate binary counts only an exact-case match, so the stored copy really became PARTS.
    EXPECT_EQ(count("select count(*) from Stock where W_Name='PARTS' collate binary"), 1);
}

TEST_F(SmallMasterTest, WarehousesSharingAnIdAreRenamedOneAtATime) {
    // Two warehouses share an id; the rename picks its record by id and name, so only 乙库 changes.
    Sql::exec(db(), "insert into WareBasic(id,W_Name) values('101010','甲库'),('101010','乙库')");
    ASSERT_FALSE(Warehouses::rename(set.dm(), {"101010", "乙库"}, "丙库"));
    EXPECT_EQ(count("select count(*) from WareBasic where W_Name='甲库'"), 1);
    EXPECT_EQ(count("select count(*) from WareBasic where W_Name='丙库'"), 1);
}

TEST_F(SmallMasterTest, AWarehouseAStockRowOrADocumentNamesIsNotDeleted) {
    // admin keeps a list of warehouses: each new one goes on it.
    Sql::exec(db(), "insert into U_Ware(U_Name,w_name) values('admin','其它库')");
    Warehouses::Warehouse main, old;
    ASSERT_FALSE(Warehouses::add(db(), "主仓库", &main, QTime(8, 0, 0)));
    ASSERT_FALSE(Warehouses::add(db(), "旧库", &old, QTime(9, 0, 0)));
    // A stock row keeps 主仓库 in use even with quantity 0, and the inbound document keeps 旧库.
    Sql::exec(db(), "insert into Stock(W_Name,P_ID,Part_SL) values('主仓库','00001',0)");
    Sql::exec(db(), "insert into PJ_RK(id,W_Name) values('RK1','旧库')");
    set.dm().context().UserWarehouses = {"主仓库", "旧库"};

    const auto refused = Warehouses::remove(set.dm(), main);
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text, "该仓库已经在使用，不能删除！");
    EXPECT_EQ(count("select count(*) from WareBasic"), 2);
    ASSERT_TRUE(Warehouses::remove(set.dm(), old).has_value()) << "a document names it";

    Sql::exec(db(), "delete from PJ_RK");
    EXPECT_FALSE(Warehouses::remove(set.dm(), old));
    EXPECT_EQ(count("select count(*) from WareBasic where W_Name='旧库'"), 0);
    // A successful delete drops the grant rows for that name and removes it from the in-memory
    // list, leaving the other grants in place.
    EXPECT_EQ(count("select count(*) from U_Ware where w_name='旧库'"), 0);
    EXPECT_EQ(count("select count(*) from U_Ware where w_name='主仓库'"), 1);
    EXPECT_EQ(set.dm().context().UserWarehouses, QStringList({"主仓库"}));
}

// An operator whose warehouse rows name one warehouse alone may use that one
// only; without rows he would use every warehouse. Deleting it is refused
// naming him: a delete never widens his rights.
TEST_F(SmallMasterTest, TheOnlyWarehouseOfAnOperatorIsNotDeleted) {
    Warehouses::Warehouse main, spare;
    ASSERT_FALSE(Warehouses::add(db(), "主仓库", &main, QTime(8, 0, 0)));
    ASSERT_FALSE(Warehouses::add(db(), "备件库", &spare, QTime(9, 0, 0)));
    Sql::exec(db(), "insert into Users(id,U_Name) values('02','小王'),('03','小李')");
    Sql::exec(db(), "insert into U_Ware(U_Name,w_name) values('小王','备件库'),('小李','备件库'),"
                    "('小李','主仓库')");

    // 小王 holds 备件库 alone; 小李 holds two warehouses and is not named.
    const Refusal limited{QStringLiteral("操作员“小王”只能使用该仓库，不能删除！")};
    // deleteRefusal gives the same refusal that remove then returns.
    EXPECT_EQ(Warehouses::deleteRefusal(db(), spare), limited);
    EXPECT_EQ(Warehouses::remove(set.dm(), spare), limited);
    EXPECT_EQ(count("select count(*) from WareBasic where W_Name='备件库'"), 1);
    EXPECT_EQ(count("select count(*) from U_Ware where U_Name='小王' and w_name='备件库'"), 1);

    // Given another warehouse, he keeps it.
    Sql::exec(db(), "insert into U_Ware(U_Name,w_name) values('小王','主仓库')");
    // With a second grant, the delete goes ahead: the 备件库 grants go and 小王 keeps 主仓库.
    EXPECT_EQ(Warehouses::remove(set.dm(), spare), std::nullopt);
    EXPECT_EQ(count("select count(*) from U_Ware where U_Name='小王' and w_name='主仓库'"), 1);
    EXPECT_EQ(count("select count(*) from U_Ware where w_name='备件库'"), 0);
}

// The delete's question named a warehouse and a settlement method that
// another copy renamed before the Yes: nothing is deleted, and the operator
// is told why.
TEST_F(SmallMasterTest, AWarehouseOrSettlementRenamedSinceItWasChosenIsNotDeleted) {
    Warehouses::Warehouse chosen;
    ASSERT_FALSE(Warehouses::add(db(), "旧库", &chosen));
    ASSERT_FALSE(SettlementMethods::add(db(), {"现金", {}}));
    // These direct updates stand in for another copy renaming both records; chosen still carries
    // 旧库.
    Sql::exec(db(), "update WareBasic set W_Name='新库'");
    Sql::exec(db(), "update Settlement set Settlement='现金账户'");
    const Refusal changed{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")};
    // The name the question showed no longer matches the stored row, so both deletes are refused
    // and both rows stay.
    EXPECT_EQ(Warehouses::remove(set.dm(), chosen), changed);
    EXPECT_EQ(SettlementMethods::remove(db(), "现金"), changed);
    EXPECT_EQ(count("select count(*) from WareBasic"), 1);
    EXPECT_EQ(count("select count(*) from Settlement"), 1);
}

// ------------------------------------------------------- settlement methods

TEST_F(SmallMasterTest, SettlementNamesAreTrimmedAndUnique) {
    using namespace SettlementMethods;
    // The name is stored trimmed, and the balance as given.
    ASSERT_FALSE(add(db(), {" 现金 ", money("100.5")}));
    EXPECT_EQ(load(db(), "现金")->S_Money, money("100.5"));
    struct Case {
        const char* name;
        const char* text;
    };
    // Whitespace-only counts as empty, and "现金\t" trims to a name already on file. Both refusals
    // point at Settlement.
    for (const Case& c :
         {Case{"  ", "付款方式不能为空！"}, Case{"现金\t", "该付款方式已经存在，请重新输入！"}}) {
        const auto refusal = add(db(), {QString::fromUtf8(c.name), money("1")});
        ASSERT_TRUE(refusal.has_value());
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(refusal->field, "Settlement");
    }
    // A refusal leaves no transaction open: the next save is committed.
    ASSERT_FALSE(add(db(), {"工商银行", money("0")}));
    {
        // A second connection to the same file sees both rows only if they were committed; the
        // braces let probe go out of scope before its connection is closed.
        const QSqlDatabase probe = Sql::openFile("probe", set.folder().file("data/test.mdb"));
        EXPECT_EQ(Sql::scalar(probe, "select count(*) from Settlement").toInt(), 2);
    }
    Sql::closeConnection("probe");
    // Names are listed in the order they were added.
    EXPECT_EQ(names(db()), QStringList({"现金", "工商银行"}));
    // modify trims the new name as well, so "现金 " clashes.
    const auto taken = modify(db(), "工商银行", {"现金 ", money("0")});
    ASSERT_TRUE(taken.has_value());
    EXPECT_EQ(taken->text, "该付款方式已经存在，请重新输入！");
}

TEST_F(SmallMasterTest, RenamingASettlementMethodKeepsItsAccountWhole) {
    using namespace SettlementMethods;
    // Nine columns copy a settlement name; the last is Xj_Yh_jl.mc, under a column name of its
    // own.
    const auto renamedColumns = [] { return OnFile::columnNames(OnFileKind::Settlement); };
    EXPECT_EQ(renamedColumns(),
              QStringList({"StockChange.Settlement", "Del_PJ.Settlement", "Del_StockChange.Settlement",
                           "Fy_Sr_jl.Settlement", "GhsFk.Settlement", "KhFk.Settlement", "PJ_CK.Settlement",
                           "PJ_RK.Settlement", "Xj_Yh_jl.mc"}));
    ASSERT_FALSE(add(db(), {"现金", money("10")}));
    ASSERT_FALSE(add(db(), {"银行", money("20")}));
    const std::vector<qint64> mine = copies(renamedColumns(), "现金");
    const std::vector<qint64> others = copies(renamedColumns(), "银行");
    // A log line that merely mentions the name is not a copy and must stay unchanged.
    Sql::exec(db(),
              "insert into UseLog(Date_Time,U_Name,Content) values('2024-01-01 00:00:00','admin','现金')");

    // The rename moves every copy, but 现金 has a StockChange row among them, so the requested 99 is
    // ignored and the balance stays 10.
    ASSERT_FALSE(modify(db(), "现金", {" 库存现金 ", money("99")}));
    for (int i = 0; i < renamedColumns().size(); ++i) {
        EXPECT_EQ(copyAt(renamedColumns(), i, mine[i]), "库存现金") << renamedColumns()[i].toStdString();
        EXPECT_EQ(copyAt(renamedColumns(), i, others[i]), "银行") << renamedColumns()[i].toStdString();
    }
    EXPECT_EQ(count("select count(*) from UseLog where Content='现金'"), 1);
    // In use by a stock movement: the opening balance stays.
    EXPECT_EQ(load(db(), "库存现金")->S_Money, money("10"));
    EXPECT_FALSE(load(db(), "现金").has_value());
}

TEST_F(SmallMasterTest, SettlementOpeningBalanceAndDeletionWhileInUse) {
    using namespace SettlementMethods;
    ASSERT_FALSE(add(db(), {"现金", money("10")}));
    ASSERT_FALSE(add(db(), {"银行", money("20")}));
    ASSERT_FALSE(add(db(), {"支付宝", money("0")}));
    // Money movements without stock lines leave the opening balance open.
    Sql::exec(db(), "insert into KhFk(Fk_ID,Settlement) values('SK1','银行')");
    Sql::exec(db(), "insert into Xj_Yh_jl(mc,je) values('银行',5)");
    Sql::exec(db(), "insert into StockChange(id,Zt,Settlement) values('CK1',4,'现金')");
    EXPECT_TRUE(inUse(db(), "现金"));
    EXPECT_FALSE(inUse(db(), "银行"));

    // An unchanged name (blanks aside) changes only the balance, taken in whole cents.
    ASSERT_FALSE(modify(db(), "银行", {" 银行 ", money("20.1234")}));
    EXPECT_EQ(load(db(), "银行")->S_Money, money("20.12"));
    // 现金 is in use, so its balance stays 10 and the 77 is dropped.
    ASSERT_FALSE(modify(db(), "现金", {"现金", money("77")}));
    EXPECT_EQ(load(db(), "现金")->S_Money, money("10"));

    // Any row naming it keeps it: its money stays in the summary.
    for (const char* name : {"现金", "银行"}) {
        const auto refused = remove(db(), name);
        ASSERT_TRUE(refused.has_value()) << name;
        EXPECT_EQ(refused->text, "该付款方式已经在使用，不能删除！");
        EXPECT_TRUE(load(db(), name).has_value());
    }
    EXPECT_FALSE(deleteRefusal(db(), "支付宝"));
    EXPECT_FALSE(remove(db(), "支付宝"));
    EXPECT_EQ(names(db()), QStringList({"现金", "银行"}));
    // modify on a name that is no longer on file throws instead of returning a refusal.
    EXPECT_THROW(modify(db(), "支付宝", {"支付宝", money("1")}), DbError) << "a method deleted meanwhile";
}

// ------------------------------------------------------ every stored copy

// Each column that copies a name (OnFile::copies) keeps the record from
// deletion while a row of it names the record; the operators' warehouse
// grants and the entry forms' scratch lines do not.
TEST_F(SmallMasterTest, EveryStoredRowThatCopiesTheNameKeepsTheRecord) {
    Warehouses::Warehouse ware;
    ASSERT_FALSE(Warehouses::add(db(), "甲库", &ware, QTime(8, 0, 0)));
    Employees::EmployeeRecord e;
    e.Personnel_id = "00009";
    e.Personnel_Name = "甲";
    ASSERT_FALSE(Employees::add(db(), e));
    ASSERT_FALSE(SettlementMethods::add(db(), {"甲账户", money("0")}));
    struct Case {
        OnFileKind kind;
        QString name;
        QString inUse;
        std::function<std::optional<Refusal>()> remove;
    };
    const std::vector<Case> cases{
        {OnFileKind::Warehouse, "甲库", "该仓库已经在使用，不能删除！",
         [&] { return Warehouses::remove(set.dm(), ware); }},
        {OnFileKind::Employee, "甲", "该员工已经发生过业务，不能删除！",
         [&] {
             // An employee delete takes a chosen row, read fresh here by rowid each time the
             // closure runs.
             return Employees::remove(
                 db(),
                 chosenRow(db(), "PersonnelBasic",
                           Sql::scalar(db(), "select rowid from PersonnelBasic where Personnel_id='00009'")
                               .toLongLong()));
         }},
        {OnFileKind::Settlement, "甲账户", "该付款方式已经在使用，不能删除！",
         [&] { return SettlementMethods::remove(db(), "甲账户"); }},
    };
    for (const Case& c : cases) {
        int keeping = 0;
        // One row per copy column is inserted. A keeping column must block the delete and its row
        // is then removed, so each column is tested alone. Rows in non-keeping columns stay
        // behind.
        for (const OnFile::NameCopy& copy : OnFile::copies(c.kind)) {
            const QString table = QString::fromLatin1(copy.table);
            const QString column = QString::fromLatin1(copy.column);
            SCOPED_TRACE((table + '.' + column).toStdString());
            Sql::exec(db(), QStringLiteral("insert into %1(%2) values(:v0)").arg(table, column), {c.name});
            if (copy.keeps) {
                ++keeping;
                const std::optional<Refusal> refused = c.remove();
                ASSERT_TRUE(refused.has_value());
                EXPECT_EQ(refused->text, c.inUse);
                Sql::exec(db(), QStringLiteral("delete from %1 where %2=:v0").arg(table, column), {c.name});
            }
        }
        // More than five columns per kind must block deletion.
        EXPECT_GT(keeping, 5);
        // Only non-keeping rows still name the record now, and the delete succeeds despite them.
        EXPECT_FALSE(c.remove()) << c.name.toStdString();
    }
    EXPECT_EQ(count("select count(*) from WareBasic where W_Name='甲库'"), 0);
    EXPECT_EQ(count("select count(*) from PersonnelBasic where Personnel_Name='甲'"), 0);
    EXPECT_EQ(count("select count(*) from Settlement where Settlement='甲账户'"), 0);
}
