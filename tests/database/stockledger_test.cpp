#include "codes.h"
#include "ledgerinvariants.h"
#include "sql.h"
#include "stockrules.h"
#include "testsupport.h"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

Currency money(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

struct LedgerCase {
    const char* name;
    bool held; // the part is held: 5 at 7.20
    int kind;
    double sl;
    const char* price;
    double onHand;       // Part_SL and KC_sl after the line
    const char* rowCost; // Part_CB after the line
    const char* booked;  // Cb of the movement
};

class StockLedgerTest : public ::testing::TestWithParam<LedgerCase> {
protected:
    TestAccountSet set;
};

} // namespace

TEST_P(StockLedgerTest, BooksTheLineOnItsStockRow) {
    const LedgerCase& c = GetParam();
    QSqlDatabase db = set.db();
    if (c.held) {
        Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','00001',5,7.2)");
        Sql::exec(
            db,
            "insert into StockChange(id,Zt,P_ID,Sl,Cb,W_Name,KC_sl) values('Q',1,'00001',5,7.2,'总库',5)");
    }
    StockMovement m;
    m.docId = QStringLiteral("X1");
    m.kind = c.kind;
    m.partId = QStringLiteral("00001");
    m.warehouse = QStringLiteral("总库");
    m.price = money(c.price);
    m.sl = c.sl;
    m.dateTime = QStringLiteral("2024-03-05 10:00:00");
    m.operatorName = QStringLiteral("admin");
    const PostedMovement posted = StockLedger::post(db, m);

    EXPECT_EQ(posted.createdRow, !c.held);
    EXPECT_EQ(posted.onHand, c.onHand);
    EXPECT_EQ(posted.cost, money(c.booked));
    QSqlQuery row = Sql::exec(db, "select Part_SL,Part_CB from Stock where P_ID='00001' and W_Name='总库'");
    ASSERT_TRUE(row.next());
    EXPECT_EQ(row.value(0).toDouble(), c.onHand);
    EXPECT_EQ(Currency::fromVariant(row.value(1)), money(c.rowCost));
    QSqlQuery line =
        Sql::exec(db, "select Zt,Ztsm,Sl,Cb,KC_sl,Dj from StockChange where Auto_ID=:v0", {posted.autoId});
    ASSERT_TRUE(line.next());
    EXPECT_EQ(line.value(0).toInt(), c.kind);
    EXPECT_EQ(line.value(1).toString(), ztsmText(c.kind));
    EXPECT_EQ(line.value(2).toDouble(), c.sl);
    EXPECT_EQ(Currency::fromVariant(line.value(3)), money(c.booked));
    EXPECT_EQ(line.value(4).toDouble(), c.onHand);
    EXPECT_EQ(Currency::fromVariant(line.value(5)), money(c.price));
    EXPECT_TRUE(LedgerInvariants::stockMatchesMovements(db));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, StockLedgerTest,
    ::testing::Values(LedgerCase{"purchase", true, smkPurchase, 5, "8.8", 10, "8",
                                 "8"}, // (5 × 7.2 + 44) / 10
                      LedgerCase{"firstPurchase", false, smkPurchase, 4, "12.5", 4, "12.5", "12.5"},
                      LedgerCase{"purchaseReturn", true, smkPurchaseReturn, -3, "9", 2, "7.2", "7.2"},
                      LedgerCase{"returnNeverHeld", false, smkPurchaseReturn, -3, "6", -3, "6", "6"},
                      LedgerCase{"sale", true, smkSale, 2, "15", 3, "7.2", "7.2"},
                      LedgerCase{"saleReturn", true, smkSaleReturn, -2, "15", 7, "7.2", "7.2"},
                      LedgerCase{"repairPart", true, smkRepair, 1.5, "20", 3.5, "7.2", "7.2"},
                      LedgerCase{"transferOut", true, smkTransferOut, -5, "7.2", 0, "7.2", "7.2"},
                      LedgerCase{"transferIn", true, smkTransferIn, 5, "8.8", 10, "8", "8"},
                      LedgerCase{"loss", true, smkLoss, -1, "7.2", 4, "7.2", "7.2"},
                      LedgerCase{"overflow", true, smkOverflow, 0.5, "1", 5.5, "7.2", "7.2"}),
    [](const ::testing::TestParamInfo<LedgerCase>& info) { return std::string(info.param.name); });

TEST(StockLedger, OpeningStockAndUnknownKindsAreNotItsBusiness) {
    TestAccountSet set;
    StockMovement m;
    m.partId = QStringLiteral("00001");
    m.warehouse = QStringLiteral("总库");
    for (int kind : {0, int(smkOpening), 11}) {
        m.kind = kind;
        EXPECT_THROW(StockLedger::post(set.db(), m), std::invalid_argument) << kind;
    }
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from StockChange").toInt(), 0);
}

TEST(LedgerInvariants, FlagStockAndBalancesThatDisagreeWithTheirDocuments) {
    TestAccountSet set;
    QSqlDatabase db = set.db();
    Sql::exec(
        db, "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('00001','华通汽配',-20)");
    Sql::exec(
        db, "insert into PJ_RK(id,Provide_id,YF_je,SF_je,YH_je,YFK_JE,dj_zt) values('A','00001',30,0,0,0,3)");
    Sql::exec(
        db, "insert into PJ_RK(id,Provide_id,YF_je,SF_je,YH_je,YFK_JE,dj_zt) values('B','00001',0,45,5,0,3)");
    Sql::exec(db, "insert into CustomerBasic(C_ID,C_Name,C_Money) values('00001','李四',12.5)");
    Sql::exec(db,
              "insert into PJ_CK(id,C_id,YS_je,SS_je,YH_je,YFK_JE,dj_zt) values('C','00001',20,7,0.5,0,1)");
    Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','00001',3,1)");
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name,KC_sl) values('D',2,'00001',5,'总库',5)");
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name,KC_sl) values('E',4,'00001',2,'总库',3)");
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name,wx_zt) values('F',6,'R01',2,'总库',1)");
    EXPECT_TRUE(LedgerInvariants::hold(db));

    Sql::exec(db, "update ProvideBasic set Provide_Money=-19.9999");
    EXPECT_FALSE(LedgerInvariants::supplierBalancesMatchDocuments(db));
    Sql::exec(db, "update CustomerBasic set C_Money=12");
    EXPECT_FALSE(LedgerInvariants::customerBalancesMatchDocuments(db));
    Sql::exec(db, "update Stock set Part_SL=7");
    EXPECT_FALSE(LedgerInvariants::stockMatchesMovements(db));
    Sql::exec(db, "update Stock set Part_SL=3");
    // A running stock that is not the stock after its movement; the last one
    // not the stock.
    Sql::exec(db, "update StockChange set KC_sl=4 where id='D'");
    EXPECT_FALSE(LedgerInvariants::runningStockMatches(db));
    Sql::exec(db, "update StockChange set KC_sl=5 where id='D'");
    Sql::exec(db, "update StockChange set KC_sl=5 where id='E'");
    EXPECT_FALSE(LedgerInvariants::runningStockMatches(db));
    Sql::exec(db, "update StockChange set KC_sl=3 where id='E'");
    EXPECT_TRUE(LedgerInvariants::runningStockMatches(db));
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name) values('G',2,'00001',1,'分库')");
    EXPECT_FALSE(LedgerInvariants::stockMatchesMovements(db)); // moved into 分库 without a Stock row
}
