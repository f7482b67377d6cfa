#include "moneyfixture.h"
#include "stockcount.h"
#include "stockquery.h"

#include <functional>

using Reversal::Status;
using Kind = StockDocument::Kind;

namespace {
const QString Main = QStringLiteral("总库");
const QString Branch = QStringLiteral("分库");
const QString P1 = QStringLiteral("00001");
const QString P2 = QStringLiteral("00002");
} // namespace

// A purchase leaves with its payment row: its goods and their value out of
// the stock again, the supplier's debt gone, header and lines in the copies.
TEST_F(MoneyTest, PurchaseReversalPutsEverythingBackAndTakesItsValueOutOfTheAverage) {
    holdStock(P1, Main, 5, "4");
    const QString rk = postPurchase(Purchase::Kind::Purchase, {{P1, 10}}, "5", "30", "2");
    ASSERT_EQ(supplierBalance(), C("18"));
    const Currency averageAfterPurchase = stockCost(P1);
    ASSERT_EQ(averageAfterPurchase, C("4.6667"));

    ScriptedMessages messages;
    EXPECT_EQ(Purchase::reverse(dm(), rk).status, Status::Reversed);
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(stockQty(P1), 5.0);
    // (15 × 4.6667 − 10 × 5) / 5: the 20.00 held before, to the rounding of the average.
    EXPECT_EQ(stockCost(P1), C("4.0001"));
    EXPECT_EQ((stockCost(P1) * stockQty(P1)).toCents(), C("20"));
    EXPECT_EQ(supplierBalance(), C("0"));
    EXPECT_EQ(count("select count(*) from PJ_RK where id=:v0", {rk}), 0);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {rk}), 0);
    EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID=:v0", {rk}), 0);
    EXPECT_EQ(count("select count(*) from Del_PJ where id=:v0 and dw_id='00001' and dw_Name='华通汽配' "
                    "and YS_je=50 and SS_je=30 and YH_je=2 and SS=30 and dj_zt=1 and W_Name='总库'",
                    {rk}),
              1);
    EXPECT_EQ(count("select count(*) from Del_StockChange where id=:v0 and Zt=2 and P_ID='00001' and Sl=10 "
                    "and Dj=5 and DW_ID='00001'",
                    {rk}),
              1);
    EXPECT_EQ(reversalLogRows(rk), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(MoneyTest, PurchaseReturnReversalBringsTheGoodsAndTheDebtBack) {
    holdStock(P1, Main, 10, "4");
    const QString ct = postPurchase(Purchase::Kind::Return, {{P1, 3}}, "4", "5");
    ASSERT_EQ(stockQty(P1), 7.0);
    ASSERT_EQ(supplierBalance(), C("-7"));

    ScriptedMessages messages;
    EXPECT_EQ(Reversal::reverse(dm(), smkPurchaseReturn, ct, Main, messages).status, Status::Reversed);
    EXPECT_EQ(stockQty(P1), 10.0);
    EXPECT_EQ(stockCost(P1), C("4"));
    EXPECT_EQ(supplierBalance(), C("0"));
    EXPECT_EQ(count("select count(*) from Del_PJ where id=:v0 and YS_je=-12 and dj_zt=2", {ct}), 1);
    EXPECT_EQ(count("select count(*) from Del_StockChange where id=:v0 and Sl=-3", {ct}), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Goods already sold cannot stop the reversal of their purchase: stock goes
// below zero without a question.
TEST_F(MoneyTest, PurchaseReversedAfterItsGoodsWereSoldTakesStockBelowZero) {
    const QString rk = postPurchase(Purchase::Kind::Purchase, {{P1, 10}}, "5", "50");
    postSale(Sales::Kind::Sale, {{P1, 8}}, "9", "72");
    ASSERT_EQ(stockQty(P1), 2.0);

    ScriptedMessages messages;
    EXPECT_EQ(Purchase::reverse(dm(), rk).status, Status::Reversed);
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(stockQty(P1), -8.0);
    EXPECT_EQ(stockCost(P1), C("5"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Two lines of one part both come back.
TEST_F(MoneyTest, SaleWithTwoLinesOfOnePartReturnsBoth) {
    holdStock(P1, Main, 10, "4");
    holdStock(P2, Main, 6, "2");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 2}, {P1, 3}, {P2, 1}}, "10", "40", "5");
    ASSERT_EQ(stockQty(P1), 5.0);
    ASSERT_EQ(customerBalance(), C("15"));

    ScriptedMessages messages;
    EXPECT_EQ(Sales::reverse(dm(), ck).status, Status::Reversed);
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(stockQty(P1), 10.0);
    EXPECT_EQ(stockQty(P2), 6.0);
    EXPECT_EQ(stockCost(P1), C("4"));
    EXPECT_EQ(customerBalance(), C("0"));
    EXPECT_EQ(count("select count(*) from PJ_CK where id=:v0", {ck}), 0);
    EXPECT_EQ(count("select count(*) from KhFk where Fk_ID=:v0", {ck}), 0);
    EXPECT_EQ(count("select count(*) from Del_StockChange where id=:v0 and Zt=4", {ck}), 3);
    EXPECT_EQ(count("select count(*) from Del_PJ where id=:v0 and dw_id='00002' and YS_je=60 and SS_je=40 "
                    "and YH_je=5 and dj_zt=1",
                    {ck}),
              1);
    EXPECT_EQ(reversalLogRows(ck), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(MoneyTest, SalesReturnReversalTakesTheGoodsOutAndTheCreditAway) {
    holdStock(P1, Main, 10, "4");
    const QString xt = postSale(Sales::Kind::Return, {{P1, 2}}, "10", "5");
    ASSERT_EQ(stockQty(P1), 12.0);
    ASSERT_EQ(customerBalance(), C("-15"));

    ScriptedMessages messages;
    EXPECT_EQ(Reversal::reverse(dm(), smkSaleReturn, xt, Main, messages).status, Status::Reversed);
    EXPECT_EQ(stockQty(P1), 10.0);
    EXPECT_EQ(customerBalance(), C("0"));
    EXPECT_EQ(count("select count(*) from Del_PJ where id=:v0 and YS_je=-20 and dj_zt=2", {xt}), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A receipt that settled part of the sale keeps its money: what it gave the
// sale becomes its unallocated part, the customer's prepayment.
TEST_F(MoneyTest, SaleSettledByALaterReceiptLeavesTheReceiptAsPrepayment) {
    holdStock(P1, Main, 10, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 10}}, "10", "0");
    ASSERT_EQ(customerBalance(), C("100"));
    // Receipt SK… of 60 cash and 5 discount, all of it allocated to the sale.
    exec("insert into "
         "PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,SS,YH,dj_zt,Settlement,"
         "YFK_JE) values('SK20240310090000','2024-03-10 "
         "09:00:00','00002','鸿运车行','','',0,0,0,60,5,3,'现金',0)");
    exec("insert into KhFk(Fk_ID,FkTo_ID,Date_Time,Fk_je,Yh_je,Settlement,zt,C_id,C_Name) "
         "values('SK20240310090000',:v0,'2024-03-10 09:00:00',60,5,'现金',3,'00002','鸿运车行')",
         {ck});
    exec("update PJ_CK set SS_je=60,YH_je=5 where id=:v0", {ck});
    exec("update CustomerBasic set C_Money=35 where C_ID='00002'");
    ASSERT_TRUE(LedgerInvariants::hold(db()));

    ScriptedMessages messages;
    EXPECT_EQ(Sales::reverse(dm(), ck).status, Status::Reversed);
    EXPECT_EQ(customerBalance(), C("-65"));
    EXPECT_EQ(
        count("select count(*) from PJ_CK where id='SK20240310090000' and SS_je=60 and YH_je=5 and SS=60"),
        1);
    EXPECT_EQ(count("select count(*) from KhFk where Fk_ID='SK20240310090000' and "
                    "FkTo_ID='SK20240310090000' and Fk_je=60 and Yh_je=5"),
              1);
    EXPECT_EQ(count("select count(*) from KhFk where FkTo_ID=:v0", {ck}), 0);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(MoneyTest, PurchaseSettledByALaterPaymentLeavesThePaymentAsPrepayment) {
    const QString rk = postPurchase(Purchase::Kind::Purchase, {{P1, 10}}, "5", "10");
    ASSERT_EQ(supplierBalance(), C("40"));
    exec("insert into "
         "PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,SF,YH,dj_zt,"
         "Settlement,YFK_JE) values('FK20240310090000','2024-03-10 09:00:00','00001','华通汽配','','',0,5,0,"
         "35,0,3,'现金',0)");
    exec("insert into GhsFk(Fk_ID,FkTo_ID,Date_Time,Fk_je,Yh_je,Settlement,zt,Provide_id,Provide_Name) "
         "values('FK20240310090000',:v0,'2024-03-10 09:00:00',30,0,'现金',3,'00001','华通汽配')",
         {rk});
    exec("update PJ_RK set SF_je=40 where id=:v0", {rk});
    exec("update ProvideBasic set Provide_Money=5 where Provide_id='00001'");
    ASSERT_TRUE(LedgerInvariants::hold(db()));

    ScriptedMessages messages;
    EXPECT_EQ(Purchase::reverse(dm(), rk).status, Status::Reversed);
    EXPECT_EQ(supplierBalance(), C("-35"));
    EXPECT_EQ(count("select count(*) from PJ_RK where id='FK20240310090000' and SF_je=35"), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// The receiving warehouse no longer holds what it received.
TEST_F(MoneyTest, TransferReversalFollowsTheShortageRule) {
    holdStock(P1, Main, 10, "4");
    const QString db_ = postStock(Kind::Transfer, Main, {{P1, 4}}, "4");
    postStock(Kind::Loss, Branch, {{P1, 1}}, "4");
    ASSERT_EQ(stockQty(P1, Branch), 3.0);

    struct Case {
        bool allowNegative;
        bool warn;
        std::optional<bool> answer;
        Status expected;
        QString caption;
        QString text;
    };
    const QString list = QStringLiteral("配件编码：00001  库存数量：3  调入数量：4\n");
    const std::vector<Case> cases = {
        {false,
         false,
         {},
         Status::Short,
         QStringLiteral("系统信息"),
         StockDocument::TransferReversalRefusal + list},
        {true, true, false, Status::Declined, QStringLiteral("系统提示"),
         StockDocument::TransferReversalQuestion + list},
        {true, true, true, Status::Reversed, QStringLiteral("系统提示"),
         StockDocument::TransferReversalQuestion + list},
    };
    for (const Case& c : cases) {
        ctx().AllowNegativeStock = c.allowNegative;
        ctx().StockShortWarn = c.warn;
        ScriptedMessages messages;
        if (c.answer) messages.answer(*c.answer);
        EXPECT_EQ(Reversal::reverse(dm(), smkTransferIn, db_, Branch, messages).status, c.expected);
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].caption, c.caption);
        EXPECT_EQ(messages.log[0].text, c.text);
        if (c.expected != Status::Reversed) {
            EXPECT_EQ(stockQty(P1), 6.0);
            EXPECT_EQ(stockQty(P1, Branch), 3.0);
            EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {db_}), 2);
            EXPECT_EQ(count("select count(*) from Del_StockChange"), 0);
        }
    }
    EXPECT_EQ(stockQty(P1), 10.0);
    EXPECT_EQ(stockQty(P1, Branch), -1.0);
    EXPECT_EQ(stockCost(P1), C("4"));
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {db_}), 0);
    EXPECT_EQ(count("select count(*) from Del_StockChange where id=:v0 and Zt in (7,8)", {db_}), 2);
    EXPECT_EQ(count("select count(*) from Del_PJ"), 0);
    EXPECT_EQ(reversalLogRows(db_), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(MoneyTest, LossComesBackWithoutAQuestionAndGainLeavesWhenStillHeld) {
    holdStock(P1, Main, 10, "4");
    const QString bs = postStock(Kind::Loss, Main, {{P1, 10}}, "4");
    const QString by = postStock(Kind::Overflow, Main, {{P2, 2}, {P2, 1}}, "3");
    ASSERT_EQ(stockQty(P1), 0.0);
    ASSERT_EQ(stockQty(P2), 3.0);

    ScriptedMessages messages;
    EXPECT_EQ(Reversal::reverse(dm(), smkLoss, bs, Main, messages).status, Status::Reversed);
    EXPECT_EQ(Reversal::reverse(dm(), smkOverflow, by, Main, messages).status, Status::Reversed);
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(stockQty(P1), 10.0);
    EXPECT_EQ(stockQty(P2), 0.0);
    EXPECT_EQ(count("select count(*) from Del_StockChange where id=:v0 and Zt=10", {by}), 2);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(MoneyTest, GainNoLongerHeldIsRefused) {
    const QString by = postStock(Kind::Overflow, Main, {{P2, 3}}, "3");
    postSale(Sales::Kind::Sale, {{P2, 2}}, "9", "18");

    ScriptedMessages messages;
    EXPECT_EQ(StockDocument::reverseNote(dm(), by, Main, messages).status, Status::Short);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, StockDocument::OverflowReversalRefusal +
                                        QStringLiteral("配件编码：00002  库存数量：1  报溢数量：3\n"));
    EXPECT_EQ(stockQty(P2), 1.0);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {by}), 1);
}

// A document reversed already, or a number that is no posted document, is
// refused aloud.
TEST_F(MoneyTest, DocumentThatNoLongerExistsIsRefusedWithAMessage) {
    holdStock(P1, Main, 10, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 1}}, "10", "10");
    const QString bs = postStock(Kind::Loss, Main, {{P1, 1}}, "4");
    ScriptedMessages first;
    ASSERT_EQ(Sales::reverse(dm(), ck).status, Status::Reversed);
    ASSERT_EQ(StockDocument::reverseNote(dm(), bs, Main, first).status, Status::Reversed);

    struct Case {
        int kind;
        QString number;
    };
    for (const Case& c : std::vector<Case>{{smkSale, ck},
                                           {smkLoss, bs},
                                           {smkPurchase, QStringLiteral("RK2024030501-9")},
                                           {smkRepair, ck},
                                           {smkTransferOut, QStringLiteral("DB2024030701-9")}}) {
        ScriptedMessages messages;
        const Reversal::Result r = Reversal::reverse(dm(), c.kind, c.number, Main, messages);
        EXPECT_EQ(r.status, Status::Missing);
        // The reversal shows nothing itself; the journal shows its result.
        EXPECT_TRUE(messages.log.empty());
        Reversal::show(r, messages);
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统信息"));
        EXPECT_EQ(messages.log[0].text, Reversal::MissingText);
    }
    EXPECT_EQ(stockQty(P1), 10.0);
    EXPECT_EQ(count("select count(*) from Del_PJ"), 1);
    EXPECT_EQ(count("select count(*) from Del_StockChange"), 2);
    EXPECT_EQ(reversalLogRows(ck), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A failure at the last step leaves stock, balance, payment rows, receipts and
// the document as they were, and no copies.
TEST_F(MoneyTest, FailureRollsEverythingBack) {
    holdStock(P1, Main, 10, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 10}}, "10", "30");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,SS,YH,dj_zt,YFK_JE) "
         "values('SK20240310090000','2024-03-10 09:00:00','00002','鸿运车行',0,0,0,20,0,3,0)");
    exec("insert into KhFk(Fk_ID,FkTo_ID,Date_Time,Fk_je,Yh_je,zt,C_id,C_Name) "
         "values('SK20240310090000',:v0,'2024-03-10 09:00:00',20,0,3,'00002','鸿运车行')",
         {ck});
    exec("update PJ_CK set SS_je=50 where id=:v0", {ck});
    exec("update CustomerBasic set C_Money=50 where C_ID='00002'");
    exec("create trigger refuse_header_delete before delete on PJ_CK begin select raise(abort,'磁盘已满'); "
         "end");
    const int logRows = count("select count(*) from UseLog");

    ScriptedMessages messages;
    const Reversal::Result r = Sales::reverse(dm(), ck);
    EXPECT_EQ(r.status, Status::Failed);
    Reversal::show(r, messages);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, QStringLiteral("error"));
    EXPECT_EQ(messages.log[0].caption, QStringLiteral("保存失败"));
    EXPECT_TRUE(messages.log[0].text.contains(QStringLiteral("磁盘已满")));
    EXPECT_EQ(stockQty(P1), 0.0);
    EXPECT_EQ(customerBalance(), C("50"));
    EXPECT_EQ(count("select count(*) from PJ_CK where id=:v0 and SS_je=50", {ck}), 1);
    EXPECT_EQ(count("select count(*) from PJ_CK where id='SK20240310090000' and SS_je=0"), 1);
    EXPECT_EQ(count("select count(*) from KhFk where FkTo_ID=:v0", {ck}), 2);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {ck}), 1);
    EXPECT_EQ(count("select count(*) from Del_PJ"), 0);
    EXPECT_EQ(count("select count(*) from Del_StockChange"), 0);
    EXPECT_EQ(count("select count(*) from UseLog"), logRows);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A repair order: its repair columns go into the copy, labour lines move no
// stock, the customer's balance and payment row are reversed as for a sale.
TEST_F(MoneyTest, RepairOrderReversalMovesOnlyItsPartLines) {
    holdStock(P1, Main, 10, "4");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,SS,YH,dj_zt,Settlement,CarNO,"
         "CType,pj_je,wx_je,YFK_JE) values('WX2024030801-1','2024-03-08 15:00:00','00002','鸿运车行','总库',"
         "80,50,0,50,0,4,'现金','浙A12345','大众',20,60,0)");
    exec("insert into KhFk(Fk_ID,FkTo_ID,Date_Time,Fk_je,Yh_je,zt,C_id,C_Name) values('WX2024030801-1',"
         "'WX2024030801-1','2024-03-08 15:00:00',50,0,1,'00002','鸿运车行')");
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_ID,wx_zt,ze,KC_sl) values"
         "('WX2024030801-1',6,'维修销售','00001',10,2,4,'2024-03-08 15:00:00','总库','00002',0,20,8),"
         "('WX2024030801-1',6,'维修项目','R001',30,2,0,'2024-03-08 15:00:00','总库','00002',1,60,0)");
    exec("update Stock set Part_SL=8 where P_ID='00001' and W_Name='总库'");
    exec("update CustomerBasic set C_Money=30 where C_ID='00002'");
    ASSERT_TRUE(LedgerInvariants::hold(db()));

    ScriptedMessages messages;
    EXPECT_EQ(Reversal::reverse(dm(), smkRepair, QStringLiteral("WX2024030801-1"), Main, messages).status,
              Status::Reversed);
    EXPECT_EQ(stockQty(P1), 10.0);
    EXPECT_EQ(customerBalance(), C("0"));
    EXPECT_EQ(count("select count(*) from KhFk"), 0);
    EXPECT_EQ(count("select count(*) from Del_PJ where CarNO='浙A12345' and CType='大众' and wx_je=60"), 1);
    EXPECT_EQ(count("select count(*) from Del_StockChange where wx_zt=1 and ze=60"), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// ---- Later movements ----

namespace {

enum class Posted {
    Purchase,
    PurchaseReturn,
    Sale,
    SaleReturn,
    RepairOrder,
    Transfer,
    Loss,
    Gain,
    CountLoss,
    CountGain
};

// A document of 3 of P1 out of or into 总库 (a transfer: into 分库), and the
// journal row the reversal is started from.
struct LaterCase {
    const char* name;
    Posted posted;
    int kind;
    const char* warehouse;
};

void PrintTo(const LaterCase& c, std::ostream* os) {
    *os << c.name;
}

// Posts a document of each kind.
class DocumentsOfEveryKind : public MoneyTest {
protected:
    QString post(Posted posted) {
        switch (posted) {
        case Posted::Purchase:
            return postPurchase(Purchase::Kind::Purchase, {{P1, 3}}, "5", "10");
        case Posted::PurchaseReturn:
            return postPurchase(Purchase::Kind::Return, {{P1, 3}}, "4", "5");
        case Posted::Sale:
            return postSale(Sales::Kind::Sale, {{P1, 3}}, "10", "20");
        case Posted::SaleReturn:
            return postSale(Sales::Kind::Return, {{P1, 3}}, "10", "10");
        case Posted::RepairOrder:
            return postRepair({{P1, 3}}, "10", 2, "35", "60");
        case Posted::Transfer:
            return postStock(Kind::Transfer, Main, {{P1, 3}}, "4");
        // Two lines of one part both count.
        case Posted::Loss:
            return postStock(Kind::Loss, Main, {{P1, 2}, {P1, 1}}, "4");
        case Posted::Gain:
            return postStock(Kind::Overflow, Main, {{P1, 3}}, "4");
        case Posted::CountLoss:
        case Posted::CountGain: {
            StockCount::FromStock request;
            request.warehouse = Main;
            const QDateTime moment(QDate(2024, 3, 7), QTime(13, 0, 0));
            StockCount::Created c = StockCount::createFromStock(db(), request, moment);
            c.sheet.handler = QStringLiteral("张三");
            const qint64 line =
                scalar("select id from StockPD where pd_id=:v0 and P_ID=:v1", {c.sheet.number, P1})
                    .toLongLong();
            EXPECT_FALSE(StockCount::setCounted(db(), line, posted == Posted::CountLoss ? 7 : 13));
            ScriptedMessages yes;
            yes.answer(true);
            const StockCount::CorrectionResult r = StockCount::correct(dm(), c.sheet, yes, moment);
            EXPECT_EQ(r.status, StockCount::CorrectionResult::Status::Corrected) << r.error.toStdString();
            return posted == Posted::CountLoss ? r.lossNumber : r.gainNumber;
        }
        }
        return {};
    }

    // The KC_sl of P1's movements in a warehouse, in posting order.
    QString trail(const QString& ware) {
        QStringList out;
        QSqlQuery q = Sql::exec(db(),
                                QStringLiteral("select KC_sl from StockChange where P_ID=:v0 and W_Name=:v1 "
                                               "and coalesce(wx_zt,0)<>1 order by Auto_ID"),
                                {P1, ware});
        while (q.next())
            out << Quantity::toText(Quantity::fromVariant(q.value(0)));
        return out.join(QLatin1Char(' '));
    }
};

class ReversalBeforeLaterMovements : public DocumentsOfEveryKind,
                                     public ::testing::WithParamInterface<LaterCase> {};

} // namespace

// Movements booked after the document keep the running stock they would have
// had without it: each KC_sl is the stock after its movement and the last one
// the stock, in both warehouses of a transfer.
TEST_P(ReversalBeforeLaterMovements, LeavesTheRunningStockOfLaterMovementsAsIfNeverPosted) {
    const LaterCase& c = GetParam();
    holdStock(P1, Main, 10, "4");
    holdStock(P1, Branch, 10, "4");
    const QString number = post(c.posted);
    ASSERT_FALSE(number.isEmpty());
    postStock(Kind::Overflow, Main, {{P1, 1}}, "4");
    postStock(Kind::Overflow, Branch, {{P1, 1}}, "4");
    postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "20");
    postStock(Kind::Loss, Branch, {{P1, 1}}, "4");
    ASSERT_TRUE(LedgerInvariants::hold(db()));

    ScriptedMessages messages;
    ASSERT_EQ(Reversal::reverse(dm(), c.kind, number, QString::fromUtf8(c.warehouse), messages).status,
              Status::Reversed);
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(trail(Main), QStringLiteral("10 11 9"));
    EXPECT_EQ(trail(Branch), QStringLiteral("10 11 10"));
    EXPECT_EQ(stockQty(P1, Main), 9.0);
    EXPECT_EQ(stockQty(P1, Branch), 10.0);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {number}), 0);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

namespace {
// Every kind of document, reversed from the journal row a user would pick.
const LaterCase EveryKindOfDocument[] = {
    LaterCase{"purchase", Posted::Purchase, smkPurchase, "总库"},
    LaterCase{"purchaseReturn", Posted::PurchaseReturn, smkPurchaseReturn, "总库"},
    LaterCase{"sale", Posted::Sale, smkSale, "总库"},
    LaterCase{"saleReturn", Posted::SaleReturn, smkSaleReturn, "总库"},
    LaterCase{"repairOrder", Posted::RepairOrder, smkRepair, "总库"},
    LaterCase{"transferFromItsOutRow", Posted::Transfer, smkTransferOut, "总库"},
    LaterCase{"transferFromItsInRow", Posted::Transfer, smkTransferIn, "分库"},
    LaterCase{"loss", Posted::Loss, smkLoss, "总库"},
    LaterCase{"gain", Posted::Gain, smkOverflow, "总库"},
    LaterCase{"countLoss", Posted::CountLoss, smkLoss, "总库"},
    LaterCase{"countGain", Posted::CountGain, smkOverflow, "总库"}};
std::string caseName(const ::testing::TestParamInfo<LaterCase>& info) {
    return info.param.name;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(EveryKind, ReversalBeforeLaterMovements, ::testing::ValuesIn(EveryKindOfDocument),
                         caseName);

// Posting a document and reversing it leaves the books as they were before
// it: stock and its average costs, both partners' balances and the money
// rows; its movements and header live on only in the reversed copies.
using PostThenReverse = ReversalBeforeLaterMovements;

TEST_P(PostThenReverse, PutsTheBooksBackAsTheyWereBeforeIt) {
    const LaterCase& c = GetParam();
    holdStock(P1, Main, 10, "4");
    holdStock(P1, Branch, 10, "4");
    const Currency supplier = supplierBalance();
    const Currency customer = customerBalance();
    const int moneyRows = count("select (select count(*) from GhsFk)+(select count(*) from KhFk)");

    const QString number = post(c.posted);
    ASSERT_FALSE(number.isEmpty());
    const int movements = count("select count(*) from StockChange where id=:v0", {number});
    const int headers = count("select (select count(*) from PJ_RK where id=:v0)+(select count(*) from PJ_CK "
                              "where id=:v0)",
                              {number});
    ASSERT_GT(movements, 0);

    ScriptedMessages messages;
    ASSERT_EQ(Reversal::reverse(dm(), c.kind, number, QString::fromUtf8(c.warehouse), messages).status,
              Status::Reversed);
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(stockQty(P1, Main), 10.0);
    EXPECT_EQ(stockQty(P1, Branch), 10.0);
    EXPECT_EQ(stockCost(P1, Main), C("4"));
    EXPECT_EQ(stockCost(P1, Branch), C("4"));
    EXPECT_EQ(supplierBalance(), supplier);
    EXPECT_EQ(customerBalance(), customer);
    EXPECT_EQ(count("select (select count(*) from GhsFk)+(select count(*) from KhFk)"), moneyRows);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {number}), 0);
    EXPECT_EQ(count("select count(*) from Del_StockChange where id=:v0", {number}), movements);
    EXPECT_EQ(count("select count(*) from Del_PJ where id=:v0", {number}), headers);
    EXPECT_EQ(count("select (select count(*) from PJ_RK where id=:v0)+(select count(*) from PJ_CK "
                    "where id=:v0)",
                    {number}),
              0);
    EXPECT_EQ(reversalLogRows(number), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PostThenReverse, ::testing::ValuesIn(EveryKindOfDocument), caseName);

// The case of the shop's first days: a repair order, then a gain and a count
// correction of the same part; reversing the order leaves a trail that rises
// with the gain and ends at the stock.
TEST_F(MoneyTest, RepairOrderReversedBeforeAGainAndACountCorrection) {
    holdStock(P2, Main, 5, "3");
    const QString wx = postRepair({{P2, 2}}, "20", 1, "35", "75");
    postStock(Kind::Overflow, Main, {{P2, 1}}, "3");
    StockCount::FromStock request;
    request.warehouse = Main;
    const QDateTime moment(QDate(2024, 3, 9), QTime(10, 0, 0));
    StockCount::Created sheet = StockCount::createFromStock(db(), request, moment);
    sheet.sheet.handler = QStringLiteral("张三");
    const qint64 line =
        scalar("select id from StockPD where pd_id=:v0 and P_ID=:v1", {sheet.sheet.number, P2}).toLongLong();
    ASSERT_FALSE(StockCount::setCounted(db(), line, 3));
    ScriptedMessages yes;
    yes.answer(true);
    ASSERT_EQ(StockCount::correct(dm(), sheet.sheet, yes, moment).status,
              StockCount::CorrectionResult::Status::Corrected);
    ASSERT_EQ(stockQty(P2), 3.0);

    ScriptedMessages messages;
    ASSERT_EQ(Repair::reverse(dm(), wx).status, Status::Reversed);
    EXPECT_EQ(stockQty(P2), 5.0);
    EXPECT_EQ(Sql::texts(db(),
                         QStringLiteral("select KC_sl from StockChange where P_ID=:v0 and W_Name=:v1 "
                                        "order by Auto_ID"),
                         {P2, Main}),
              (QStringList{"5", "6", "5"}));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// ---- The stock value ----

// The shop's own two cases. A purchase at 11 moved the average of 9 held at
// 12 to 11.6429; its reversal takes the 55.00 it brought back out. A transfer
// of 4 at 20 into a warehouse holding 2 at 26 made 22; after one was lost
// there, the reversal leaves the 1 that stands at 52 − 22 = 30, so the
// period statement finds the opening value of 52 again.
TEST_F(MoneyTest, ReversalTakesTheDocumentsValueOutOfTheStock) {
    const QString P3 = QStringLiteral("00003");
    holdStock(P3, Main, 9, "12");
    const QString rk = postPurchase(Purchase::Kind::Purchase, {{P3, 5}}, "11", "55");
    ASSERT_EQ(stockCost(P3), C("11.6429"));

    holdStock(P1, Main, 10, "20");
    holdStock(P1, Branch, 2, "26");
    const QString db_ = postStock(Kind::Transfer, Main, {{P1, 4}}, "20");
    ASSERT_EQ(stockCost(P1, Branch), C("22"));
    postStock(Kind::Loss, Branch, {{P1, 1}}, "22");

    ScriptedMessages messages;
    ASSERT_EQ(Purchase::reverse(dm(), rk).status, Status::Reversed);
    ASSERT_EQ(StockDocument::reverseTransfer(dm(), db_, messages).status, Status::Reversed);
    EXPECT_TRUE(messages.log.empty());

    // (14 × 11.6429 − 5 × 11) / 9: 108.00 to the cent.
    EXPECT_EQ(stockQty(P3), 9.0);
    EXPECT_EQ(stockCost(P3), C("12.0001"));
    EXPECT_EQ((stockCost(P3) * stockQty(P3)).toCents(), C("108"));
    EXPECT_EQ(stockQty(P1, Branch), 1.0);
    EXPECT_EQ(stockCost(P1, Branch), C("30"));
    EXPECT_EQ(stockQty(P1, Main), 10.0);
    EXPECT_EQ(stockCost(P1, Main), C("20"));

    QSqlQuery q = Sql::exec(db(), StockQuery::periodStatement(QDate(2024, 1, 1), QDate(2024, 1, 31),
                                                              QDate(2024, 12, 31), Branch, QString()));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("p_id")).toString(), P1);
    EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("qcsl"))), C("2"));
    EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("qcje"))), C("52"));
    EXPECT_TRUE(LedgerInvariants::stockValueMatchesMovements(db()));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// What the reversal leaves when its quantity or its value does not stay
// above zero: the cost as it is.
TEST_F(MoneyTest, ReversalThatLeavesNothingToValueKeepsTheCost) {
    struct Case {
        QString part;
        const char* heldAt; // 10 held
        const char* bought; // 10 bought at
        double sold;        // sold after the purchase
        double qtyLeft;     // after the reversal
        const char* cost;   // the average after the purchase, kept
    };
    const Case cases[] = {
        // 10 at 4 and 10 at 6 make 5; all 20 sold: −10 left.
        {P1, "4", "6", 20, -10, "5"},
        // The same with 10 sold: nothing left.
        {P2, "4", "6", 10, 0, "5"},
        // 10 at 1 and 10 at 99 make 50; 9 sold at 50 take 450 of the 1000 out:
        // 1 left, worth 550 − 990.
        {QStringLiteral("00003"), "1", "99", 9, 1, "50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.part.toStdString());
        holdStock(c.part, Main, 10, c.heldAt);
        const QString rk = postPurchase(Purchase::Kind::Purchase, {{c.part, 10}}, c.bought, "0");
        ASSERT_EQ(stockCost(c.part), C(c.cost));
        postSale(Sales::Kind::Sale, {{c.part, c.sold}}, "100", "0");
        ScriptedMessages messages;
        ASSERT_EQ(Purchase::reverse(dm(), rk).status, Status::Reversed);
        EXPECT_EQ(stockQty(c.part), c.qtyLeft);
        EXPECT_EQ(stockCost(c.part), C(c.cost));
    }
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

namespace {

// A document of every kind reversed after later movements, and the average
// costs it leaves.
struct ValueCase {
    LaterCase document;
    const char* mainCost;
    const char* branchCost;
};

void PrintTo(const ValueCase& c, std::ostream* os) {
    *os << c.document.name;
}

class StockValueAfterReversal : public DocumentsOfEveryKind,
                                public ::testing::WithParamInterface<ValueCase> {};

} // namespace

// 总库 holds 10 at 4 and 分库 10 at 6. After the document (3 of P1) come a
// purchase of 5 at 7 into 总库, a gain of 1 in 分库, a sale of 2 from 总库 and a
// loss of 1 in 分库; then the document is reversed. Whatever it brought in
// leaves the value at what it came in at, whatever it took out comes back at
// the cost it left with, and each warehouse's stock is again worth what its
// standing movements are worth.
TEST_P(StockValueAfterReversal, EqualsTheValueOfTheMovementsThatStand) {
    const ValueCase& c = GetParam();
    holdStock(P1, Main, 10, "4");
    holdStock(P1, Branch, 10, "6");
    const QString number = post(c.document.posted);
    ASSERT_FALSE(number.isEmpty());
    postPurchase(Purchase::Kind::Purchase, {{P1, 5}}, "7", "35");
    postStock(Kind::Overflow, Branch, {{P1, 1}}, "6");
    postSale(Sales::Kind::Sale, {{P1, 2}}, "10", "20");
    postStock(Kind::Loss, Branch, {{P1, 1}}, "6");
    ASSERT_TRUE(LedgerInvariants::hold(db()));

    ScriptedMessages messages;
    ASSERT_EQ(
        Reversal::reverse(dm(), c.document.kind, number, QString::fromUtf8(c.document.warehouse), messages)
            .status,
        Status::Reversed);
    EXPECT_EQ(stockCost(P1, Main), C(c.mainCost));
    EXPECT_EQ(stockCost(P1, Branch), C(c.branchCost));
    EXPECT_TRUE(LedgerInvariants::stockValueMatchesMovements(db()));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

namespace {
// 总库 after the document and the purchase at 7 and the sale of 2:
// - a purchase of 3 at 5: 13 at 4.2308, 18 at 5, 16 at 5; its 15 out: 65 / 13 = 5;
// - 3 out at 4 (a purchase return, sale, repair order, transfer, count loss):
//   7 at 4, 12 at 5.25, 10 at 5.25 (52.50); 3 back at 4: 64.50 / 13 = 4.9615;
// - a loss of 2 + 1 at 4: the 1 back first, 56.50 / 11 = 5.1364, then the 2:
//   (11 × 5.1364 + 8) / 13 = 4.9616;
// - 3 in at 4 (a sales return, gain, count gain): 13 at 4, 18 at 4.8333, 16 at
//   4.8333; its 12 out: (16 × 4.8333 − 12) / 13 = 5.0256.
// 分库 after a transfer of 3 at 4: 13 at 5.5385, 14 and 13 at 5.5385; its 12
// out: (13 × 5.5385 − 12) / 10 = 6.00005, 6 (a tie to the even digit). Without
// the transfer 分库 stays at 6.
const ValueCase EveryKindAmongLaterMovements[] = {
    {EveryKindOfDocument[0], "5", "6"},       {EveryKindOfDocument[1], "4.9615", "6"},
    {EveryKindOfDocument[2], "4.9615", "6"},  {EveryKindOfDocument[3], "5.0256", "6"},
    {EveryKindOfDocument[4], "4.9615", "6"},  {EveryKindOfDocument[5], "4.9615", "6"},
    {EveryKindOfDocument[6], "4.9615", "6"},  {EveryKindOfDocument[7], "4.9616", "6"},
    {EveryKindOfDocument[8], "5.0256", "6"},  {EveryKindOfDocument[9], "4.9615", "6"},
    {EveryKindOfDocument[10], "5.0256", "6"},
};
std::string valueCaseName(const ::testing::TestParamInfo<ValueCase>& info) {
    return info.param.document.name;
}
} // namespace

INSTANTIATE_TEST_SUITE_P(EveryKind, StockValueAfterReversal,
                         ::testing::ValuesIn(EveryKindAmongLaterMovements), valueCaseName);

// Another program wrote a second header under a posted number: which of them
// the movements and the balance belong to cannot be told, and the reversal
// is refused naming the number, nothing written (deleting both headers and
// taking back the first's open amount left the partner owing the second's).
TEST_F(MoneyTest, ANumberWithTwoHeadersIsRefusedNamingItAndNothingIsWritten) {
    holdStock(P1, Main, 10, "4");
    struct Case {
        const char* table;
        int move;
        QString number;
        std::function<Currency()> balance;
    };
    const Case cases[] = {
        {"PJ_CK", smkSale, postSale(Sales::Kind::Sale, {{P1, 2}}, "50", "0"),
         [this] { return customerBalance(); }},
        {"PJ_RK", smkPurchase, postPurchase(Purchase::Kind::Purchase, {{P1, 3}}, "5", "0"),
         [this] { return supplierBalance(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const QString table = QString::fromLatin1(c.table);
        Sql::exec(db(), QStringLiteral("insert into %1 select * from %1 where id=:v0").arg(table),
                  {c.number});
        const Currency balance = c.balance();
        const double stock = stockQty(P1);
        const int movements = count("select count(*) from StockChange where id=:v0", {c.number});
        ASSERT_GT(movements, 0);

        ScriptedMessages messages;
        const Reversal::Result r = Reversal::reverse(dm(), c.move, c.number, Main, messages);
        EXPECT_EQ(r.status, Status::Refused);
        EXPECT_EQ(r.error, QStringLiteral("单据号“%1”有两个单据头，无法区分，不能红冲！").arg(c.number));
        Reversal::show(r, messages);
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].text, r.error);
        EXPECT_EQ(
            Sql::scalar(db(), QStringLiteral("select count(*) from %1 where id=:v0").arg(table), {c.number})
                .toInt(),
            2);
        EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {c.number}), movements);
        EXPECT_EQ(count("select count(*) from Del_PJ where id=:v0", {c.number}), 0);
        EXPECT_EQ(c.balance(), balance);
        EXPECT_EQ(stockQty(P1), stock);
        EXPECT_EQ(reversalLogRows(c.number), 0);
    }
}

// Another copy renamed the operator: the reversal's log row names him as he
// is now called, in its text as in its operator column.
TEST_F(MoneyTest, ReversalLogNamesTheOperatorAsRenamedElsewhere) {
    holdStock(P1, Main, 10, "4");
    const QString ck = postSale(Sales::Kind::Sale, {{P1, 2}}, "50", "0");
    std::unique_ptr<TDM> other = set.anotherCopy();
    Sql::exec(other->db(), "update Users set U_Name='王会计' where id='01'");

    EXPECT_EQ(Sales::reverse(dm(), ck).status, Status::Reversed);
    EXPECT_EQ(
        count(
            "select count(*) from UseLog where U_Name='王会计' and Content like '操作员:王会计;红冲单据;%'"),
        1);
}
