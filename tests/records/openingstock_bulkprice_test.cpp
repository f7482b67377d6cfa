/*
 * Tests opening-stock entry and bulk price changes on a fresh test account set. Before each test
 * the fixture puts two warehouses and two parts on file, one of them disabled. Helpers read a
 * part's Stock row and its opening movements (Zt=1) as pipe-joined strings, so one comparison
 * checks several columns at once. PartBegin::save returns an empty result when it books the entry
 * and a refusal with text and field otherwise. BulkPrice::apply runs the numbered rules in slot
 * order on each chosen part, logs each rule to UseLog, and undoes all of it when any write fails.
 */
#include "bulkprice.h"
#include "ledgerinvariants.h"
#include "openingstock.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

class OpeningStockTest : public ::testing::Test {
protected:
    QSqlDatabase db() { return set.db(); }
    QVariant value(const QString& sql, const QVariantList& params = {}) {
        // Takes the first column of the first row, so the pipe-joined selects below come back as
        // one comparable string.
        return Sql::scalar(db(), sql, params);
    }
    void SetUp() override {
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('080000','总库')");
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('080001','分库')");
        // P2 is stored with P_StopUse=1 so the list test can show that disabled parts are left
        // out.
        Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_StopUse) values('P1','刹车片',0)");
        Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_StopUse) values('P2','停用件',1)");
    }
    QString stock(const QString& code, const QString& w) {
        // The columns are quantity, cost and opening quantity, joined with '|'. A warehouse with
        // no Stock row reads as an empty string, and the refusal test relies on that.
        return value("select Part_SL||'|'||Part_CB||'|'||Begin_SL from Stock where P_ID=:v0 and W_Name=:v1",
                     {code, w})
            .toString();
    }
    QString openings(const QString& code, const QString& w) {
        // Only opening movements (Zt=1) are read. Several rows are joined with ';', so a duplicate
        // opening movement would show up as a longer string instead of passing.
        QSqlQuery q = Sql::exec(db(),
                                "select id||'|'||Dj||'|'||Sl||'|'||Cb||'|'||KC_sl from StockChange "
                                "where P_ID=:v0 and W_Name=:v1 and Zt=1",
                                {code, w});
        QStringList out;
        while (Sql::next(q))
            out << q.value(0).toString();
        return out.join(';');
    }
    // The movement id is this moment written as yyyyMMddHHmmss, as the expected strings show.
    const QDateTime first{QDate(2024, 1, 2), QTime(3, 4, 5)};
    const QDateTime later{QDate(2024, 2, 3), QTime(4, 5, 6)};
    TestAccountSet set;
};

} // namespace

TEST_F(OpeningStockTest, FirstEntryBooksTheRowAndItsMovementASecondOverwritesBoth) {
    // ASSERT_FALSE means no refusal came back. Quantity, cost and opening quantity land in Stock,
    // and a single Zt=1 movement carries the same values.
    ASSERT_FALSE(PartBegin::save(set.dm(), "P1", "总库", 10, *Currency::parse("3.5"), first));
    EXPECT_EQ(stock("P1", "总库"), "10.0|3.5|10.0");
    EXPECT_EQ(openings("P1", "总库"), "20240102030405|3.5|10.0|3.5|10.0");

    // The second save rewrites both rows instead of adding new ones. The movement keeps the id
    // stamped by the first moment, while its price, quantity, cost and KC_sl take the new values.
    ASSERT_FALSE(PartBegin::save(set.dm(), "P1", "总库", 4, *Currency::parse("2.25"), later));
    EXPECT_EQ(stock("P1", "总库"), "4.0|2.25|4.0");
    EXPECT_EQ(openings("P1", "总库"), "20240102030405|2.25|4.0|2.25|4.0");
    EXPECT_TRUE(LedgerInvariants::hold(db()));

    // A Stock row whose opening movement is gone gets one.
    Sql::exec(db(), "delete from StockChange");
    // With the opening movement deleted, the save writes a fresh one, so its id carries the later
    // moment. Currency{} books a zero cost.
    ASSERT_FALSE(PartBegin::save(set.dm(), "P1", "总库", 0, Currency{}, later));
    EXPECT_EQ(stock("P1", "总库"), "0.0|0.0|0.0");
    EXPECT_EQ(openings("P1", "总库"), "20240203040506|0.0|0.0|0.0|0.0");
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(OpeningStockTest, OtherMovementsInThatWarehouseBlockTheEntry) {
    // A kind-2 movement only in the second warehouse: the check is per warehouse, so entry into
    // the first warehouse stays allowed.
    Sql::exec(db(), "insert into StockChange(id,Zt,P_ID,Sl,W_Name) values('RK1',2,'P1',1,'分库')");
    EXPECT_FALSE(PartBegin::entryRefusal(db(), "P1", "总库"));
    // An empty warehouse is refused before anything else, and the refusal names the warehouse
    // combo box as the field to focus.
    const auto none = PartBegin::entryRefusal(db(), "P1", "");
    ASSERT_TRUE(none);
    EXPECT_EQ(none->text, "请先选择期初建账的仓库！");
    EXPECT_EQ(none->field, "AdvComboBox1");
    // The same save in the warehouse that has the movement is refused with the
    // already-has-business message.
    const auto moved = PartBegin::save(set.dm(), "P1", "分库", 5, Currency::fromUnits(1), first);
    ASSERT_TRUE(moved);
    EXPECT_EQ(moved->text, "该配件已经发生过业务，不能期初建账！");
    EXPECT_TRUE(stock("P1", "分库").isEmpty());
    // Still only the seeded movement, so the refusal wrote neither a Stock row nor a movement.
    EXPECT_EQ(value("select count(*) from StockChange").toInt(), 1);
}

TEST_F(OpeningStockTest, CostFromTotalAndTheList) {
    // The cost is total divided by quantity at four decimals: 10/3 gives 3.3333, 246.912/20 gives
    // exactly 12.3456, and a zero quantity gives zero instead of dividing.
    EXPECT_EQ(PartBegin::costFromTotal(Currency::fromUnits(10), 3), *Currency::parse("3.3333"));
    EXPECT_EQ(PartBegin::costFromTotal(*Currency::parse("246.912"), 20), *Currency::parse("12.3456"));
    EXPECT_EQ(PartBegin::costFromTotal(Currency::fromUnits(10), 0), Currency{});
    ASSERT_FALSE(PartBegin::save(set.dm(), "P1", "总库", 3, *Currency::parse("1.5"), first));
    // Lists the warehouse's parts whose name contains the text. Part_ZJE is quantity times cost, 3
    // × 1.5 = 4.5.
    const Statement s = PartBegin::listStatement("总库", "刹车");
    QSqlQuery q = Sql::exec(db(), s.sql, s.params);
    ASSERT_TRUE(Sql::next(q));
    EXPECT_EQ(q.value("P_ID").toString(), "P1");
    EXPECT_DOUBLE_EQ(q.value("Part_ZJE").toDouble(), 4.5);
    EXPECT_FALSE(Sql::next(q)); // the disabled part is not listed
    // In a warehouse without Stock rows the part is still listed, with a null Part_SL.
    const Statement other = PartBegin::listStatement("分库", {});
    QSqlQuery o = Sql::exec(db(), other.sql, other.params);
    ASSERT_TRUE(Sql::next(o));
    EXPECT_TRUE(o.value("Part_SL").isNull());
}

TEST_F(OpeningStockTest, BulkPriceChangeFollowsTheRulesInOrderAndLogsEachOne) {
    // Gives P1 purchase, retail and member prices for the rules to work from.
    Sql::exec(db(), "update PartBasic set P_PurchasePrice1=10.05,P_RetailPrice=20,P_Member_Price=3.3333 "
                    "where P_ID='P1'");
    // P3 has a price but is not chosen, so apply must leave it at 50.
    Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_RetailPrice) values('P3','未列出',50)");
    // Each slot names a target price and holds {source, percent}. By the paired comments, a source
    // number is one more than the slot of the same price: source 1 is slot 0 and source 7 is slot
    // 6.
    BulkPrice::Rules rules;
    rules[0] = {1, 120}; // 计划进价1 = 计划进价1 X 120%
    rules[6] = {1, 150}; // 零售价格 = 计划进价1 X 150%, the new 计划进价1
    rules[7] = {7, 0};   // 最低售价 = 零售价格 X 0%
    rules[8] = {9, 110}; // 会员售价 = 会员售价 X 110%
    const int logsBefore = value("select count(*) from UseLog").toInt();
    // "NONE" matches no part and leaves no log. Only P1 is changed.
    BulkPrice::apply(set.dm(), {"P1", "NONE"}, rules);
    // Slots run in order, so later rules see earlier results: 10.05×120% = 12.06; retail =
    // 12.06×150% = 18.09; minimum = 18.09×0% = 0; member = 3.3333×110% = 3.66663, kept at four
    // decimals as 3.6666.
    EXPECT_EQ(value("select P_PurchasePrice1||'|'||P_RetailPrice||'|'||P_MinimumPrice||'|'||P_Member_Price "
                    "from PartBasic where P_ID='P1'")
                  .toString(),
              "12.06|18.09|0.0|3.6666");
    EXPECT_EQ(value("select P_RetailPrice from PartBasic where P_ID='P3'").toDouble(), 50);
    QSqlQuery q =
        Sql::exec(db(), "select Content from UseLog order by rowid limit -1 offset :v0", {logsBefore});
    QStringList logs;
    while (Sql::next(q))
        logs << q.value(0).toString();
    EXPECT_EQ(logs, QStringList({"批量调价：商品编码：[P1]计划进价1=计划进价1X120%",
                                 "批量调价：商品编码：[P1]零售价格=计划进价1X150%",
                                 "批量调价：商品编码：[P1]最低售价=零售价格X0%",
                                 "批量调价：商品编码：[P1]会员售价=会员售价X110%"}));
    // The confirmation text carries the number of chosen parts.
    EXPECT_EQ(BulkPrice::question(2), "您确定要对当前选中的2个商品进行调价吗？");

    // A failure undoes every part's prices and log rows.
    Sql::exec(db(), "create trigger refuse_p3 before update on PartBasic when new.P_ID='P3' "
                    "begin select raise(abort,'不许改'); end");
    BulkPrice::Rules retail;
    retail[6] = {7, 200};
    // The failure comes out as DbError instead of a refusal.
    EXPECT_THROW(BulkPrice::apply(set.dm(), {"P1", "P3"}, retail), DbError);
    // P1's retail price stays 18.09 rather than 18.09×200%, and no log rows were added, so the
    // whole apply runs in one transaction.
    EXPECT_EQ(value("select P_RetailPrice from PartBasic where P_ID='P1'").toString(), "18.09");
    EXPECT_EQ(value("select count(*) from UseLog").toInt(), logsBefore + 4);
}
