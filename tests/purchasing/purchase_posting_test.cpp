/*
 * Checks what a posting writes. post() and SaveRK write a PJ_RK header, a GhsFk payment row when
 * something is paid, and one StockChange row per line with the moving-average cost and on-hand
 * quantity. They also update Stock and latest purchase prices, raise the supplier balance by the
 * debt, log to UseLog and empty the form's scratch lines. Before writing, SaveRK asks through the
 * given messages whether to go on when a price exceeds the latest price plus the operator's gap,
 * and a No writes nothing. A number taken meanwhile moves to the next free one, and lines whose
 * part left the catalogue are dropped.
 */
#include "codes.h"
#include "drafts.h"
#include "purchasefixture.h"

#include <map>

#include <QSqlRecord>

using namespace Purchase;
using Status = PostResult::Status;

TEST_F(PurchaseTest, PostingWritesHeaderPaymentStockLedgerPriceAndLog) {
    PurchaseHeader h = header();
    h.invoiceNo = QStringLiteral("FP001");
    h.remark = QStringLiteral("急件");
    line(h, QStringLiteral("00001"), 2, "12.5", QStringLiteral("左前"));
    line(h, QStringLiteral("00002"), 3, "8");
    // 2 × 12.5 + 3 × 8 = 49 payable; 49 − 40 paid − 4 discount leaves 5 owed.
    PurchaseDocument doc = document(h, C("40"), C("4")); // 应付 49, 欠款 5
    ASSERT_EQ(doc.payable(), C("49"));

    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    const QString number = QStringLiteral("RK2024030501-0001");
    EXPECT_EQ(r.number, number);
    // The stamp is the document date with the time 14:07:09, and the same stamp appears on every
    // row checked below.
    EXPECT_EQ(r.stamp, QStringLiteral("2024-03-05 14:07:09"));

    QSqlQuery rk =
        Sql::exec(db(), "select id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,"
                        "Personnel_Name,bz,dj_zt,Settlement,SF,Sm,YH,YFK_JE from PJ_RK");
    ASSERT_TRUE(rk.next());
    // Header columns in order: payable, paid and discount as YF_je, SF_je and YH_je, dj_zt 1,
    // settlement, SF repeating paid, a memo with settlement, supplier and paid amount to two
    // decimals, YH repeating discount, and YFK_JE 0.
    const QStringList expectedHeader{number,
                                     "2024-03-05 14:07:09",
                                     "00001",
                                     "华通汽配",
                                     "总库",
                                     "FP001",
                                     "49",
                                     "40",
                                     "4",
                                     "张三",
                                     "急件",
                                     "1",
                                     "现金",
                                     "40",
                                     "进货:[现金]付款给[华通汽配]40.00元",
                                     "4",
                                     "0"};
    for (int i = 0; i < expectedHeader.size(); ++i)
        EXPECT_EQ(rk.value(i).toString(), expectedHeader[i]) << rk.record().fieldName(i).toStdString();
    EXPECT_FALSE(rk.next());

    // The supplier balance rises by the debt of 5.
    EXPECT_EQ(supplierBalance(), C("5"));

    QSqlQuery fk = Sql::exec(db(), "select Fk_ID,FkTo_ID,Date_Time,Fk_je,Yh_je,Settlement,zt,Provide_id,"
                                   "Provide_Name,Personnel_Name from GhsFk");
    ASSERT_TRUE(fk.next());
    // The payment row names the purchase twice, as Fk_ID and FkTo_ID, and carries the paid and
    // discount amounts.
    const QStringList expectedPayment{
        number, number, "2024-03-05 14:07:09", "40", "4", "现金", "1", "00001", "华通汽配", "张三"};
    for (int i = 0; i < expectedPayment.size(); ++i)
        EXPECT_EQ(fk.value(i).toString(), expectedPayment[i]) << fk.record().fieldName(i).toStdString();
    EXPECT_FALSE(fk.next());

    QSqlQuery sc =
        Sql::exec(db(), "select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                        "Personnel_Name,Settlement,bz,KC_sl,InvoiceNO from StockChange order by Auto_ID");
    // With no stock held, each line's cost Cb equals its price and KC_sl its quantity; U_Name is
    // the operator, Personnel_Name the handler, and the line remark goes into bz.
    const QList<QStringList> expectedLines{
        {number, "2", "配件进货", "00001", "12.5", "2", "12.5", "2024-03-05 14:07:09", "admin", "总库",
         "00001", "华通汽配", "张三", "现金", "左前", "2", "FP001"},
        {number, "2", "配件进货", "00002", "8", "3", "8", "2024-03-05 14:07:09", "admin", "总库", "00001",
         "华通汽配", "张三", "现金", "", "3", "FP001"}};
    for (const QStringList& expected : expectedLines) {
        ASSERT_TRUE(sc.next());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(sc.value(i).toString(), expected[i]) << sc.record().fieldName(i).toStdString();
    }
    EXPECT_FALSE(sc.next());

    // Each part's latest purchase price becomes the price just posted.
    EXPECT_EQ(Currency::fromVariant(scalar("select Lately_PurchasePrice from PartBasic where P_ID='00001'")),
              C("12.5"));
    EXPECT_EQ(Currency::fromVariant(scalar("select Lately_PurchasePrice from PartBasic where P_ID='00002'")),
              C("8"));
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    // The log entry counts 2 parts and 2 + 3 = 5 units and prints the three amounts to two
    // decimals.
    EXPECT_EQ(
        scalar("select Content from UseLog where U_Name='admin' and Content like '%商品入库%'").toString(),
        QStringLiteral("操作员:admin;商品入库;单据号:RK2024030501-0001;商品数:2入库数量:5"
                       "应付金额:49.00实付金额:40.00优惠金额:4.00"));

    // The posting used serial 0001, so the day's next number is 0002.
    EXPECT_EQ(GetJhid(db(), h.date, ctx()), QStringLiteral("RK2024030501-0002"));
}

TEST_F(PurchaseTest, PaidAndDebtDecidePaymentRowAndBalance) {
    // The supplier starts with an opening balance of 30 and 50 paid in advance.
    exec("insert into PJ_RK(id,Provide_id,Provide_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt,Sm) "
         "values('FK20240101080000','00001','华通汽配',30,0,0,0,3,'期初建账')");
    exec("insert into PJ_RK(id,Provide_id,Provide_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt) "
         "values('FK20240201080000','00001','华通汽配',0,50,0,0,3)");
    // Opening debt 30 less 50 paid in advance leaves −20, set here so that the balance agrees with
    // the ledger rows before the postings start.
    exec("update ProvideBasic set Provide_Money=-20 where Provide_id='00001'");
    ASSERT_TRUE(LedgerInvariants::hold(db()));

    struct Case {
        const char* paid;
        const char* discount;
        int paymentRows;
        const char* balanceChange;
    } cases[] = {
        {"0", "0", 0, "100"},  // nothing paid: no payment row, all owed
        {"90", "10", 1, "0"},  // settled with a discount: balance unchanged
        {"100", "0", 1, "0"},  // paid in full
        {"60", "10", 1, "30"}, // part paid
    };
    // Each case posts 10 × 10 = 100, and the balance rises by 100 − paid − discount; with nothing
    // paid and no discount there is no payment row at all.
    for (const Case& c : cases) {
        PurchaseHeader h = header();
        line(h, QStringLiteral("00001"), 10, "10");
        PurchaseDocument doc = document(h, C(c.paid), C(c.discount));
        const Currency before = supplierBalance();
        const PostResult r = post(doc);
        ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
        EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID=:v0", {r.number}), c.paymentRows) << c.paid;
        EXPECT_EQ(supplierBalance() - before, C(c.balanceChange)) << c.paid;
        if (c.paymentRows) {
            EXPECT_EQ(Currency::fromVariant(scalar("select Fk_je from GhsFk where Fk_ID=:v0", {r.number})),
                      C(c.paid));
            EXPECT_EQ(Currency::fromVariant(scalar("select Yh_je from GhsFk where Fk_ID=:v0", {r.number})),
                      C(c.discount));
        }
    }
    // −20 + 100 + 0 + 0 + 30 = 110 after the four postings.
    EXPECT_EQ(supplierBalance(), C("110"));
}

// held says whether stock exists before the posting, with qty at cost; lineQty at price is posted;
// onHand and newCost are the expected quantity and average afterwards.
struct AverageCase {
    bool held;
    double qty;
    const char* cost;
    double lineQty;
    const char* price;
    double onHand;
    const char* newCost;
};

class PurchaseAverageTest : public PurchaseTest, public ::testing::WithParamInterface<AverageCase> {};

// New cost = (held quantity × cost + line quantity × price) / total quantity; for example 2.5 × 4
// + 1 × 10 = 20 over 3.5 rounds to 5.7143.
TEST_P(PurchaseAverageTest, PurchasedPartTakesTheMovingAverage) {
    const AverageCase& c = GetParam();
    if (c.held) holdStock(QStringLiteral("00001"), QStringLiteral("总库"), c.qty, c.cost);
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), c.lineQty, c.price);
    PurchaseDocument doc = document(h);
    ASSERT_EQ(post(doc).status, Status::Posted);

    // Stock keeps one row per part and warehouse, updated in place.
    EXPECT_EQ(count("select count(*) from Stock where P_ID='00001' and W_Name='总库'"), 1);
    EXPECT_EQ(stockQty(QStringLiteral("00001")), c.onHand);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C(c.newCost));
    EXPECT_EQ(Currency::fromVariant(scalar("select Cb from StockChange where Zt=2")), C(c.newCost));
    EXPECT_EQ(Quantity::fromVariant(scalar("select KC_sl from StockChange where Zt=2")), c.onHand);
}

// With −3 on hand the last case weights the shortfall's size in, 3 × 10 + 60 over 3 + 5, while the
// on-hand quantity becomes −3 + 5 = 2.
INSTANTIATE_TEST_SUITE_P(
    Cases, PurchaseAverageTest,
    ::testing::Values(AverageCase{false, 0, "0", 4, "12.5", 4, "12.5"}, // first purchase into the warehouse
                      AverageCase{true, 10, "5", 5, "8", 15, "6"},      // (10 × 5 + 40) / 15
                      AverageCase{true, 2.5, "4", 1, "10", 3.5, "5.7143"},
                      AverageCase{true, -3, "10", 5, "12", 2, "11.25"})); // (3 × 10 + 60) / 8

// The second line's average starts from the stock the first line left, not from the stock before
// the posting.
TEST_F(PurchaseTest, LinesOfOnePartFollowEachOther) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    holdStock(QStringLiteral("00001"), QStringLiteral("分库"), 1, "100"); // another warehouse is not touched
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 5, "8");
    line(h, QStringLiteral("00001"), 5, "11");
    PurchaseDocument doc = document(h);
    ASSERT_EQ(post(doc).status, Status::Posted);

    // 15 at 6.00, then (15 × 6 + 55) / 20 = 7.25.
    QSqlQuery q = Sql::exec(db(), "select Cb,KC_sl from StockChange where Zt=2 order by Auto_ID");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Currency::fromVariant(q.value(0)), C("6"));
    EXPECT_EQ(q.value(1).toDouble(), 15);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(Currency::fromVariant(q.value(0)), C("7.25"));
    EXPECT_EQ(q.value(1).toDouble(), 20);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("7.25"));
    // The other warehouse's row keeps its 1 unit at 100.
    EXPECT_EQ(stockQty(QStringLiteral("00001"), QStringLiteral("分库")), 1);
    EXPECT_EQ(stockCost(QStringLiteral("00001"), QStringLiteral("分库")), C("100"));
}

// The cases expect a question only for a price above latest + gap: a gap of 0 or a latest price of
// 0 asks nothing, and 25 equals 20 + 5 and passes, while 25.01 is asked about.
TEST_F(PurchaseTest, PriceQuestionListsLinesAboveTheLatestPricePlusTheGap) {
    struct Case {
        const char* gap;
        const char* latest;
        const char* price;
        bool asked;
    } cases[] = {
        {"0", "20", "100", false},  // the test is off
        {"5", "20", "25", false},   // exactly at the limit
        {"5", "20", "25.01", true}, // above it
        {"5", "0", "999", false},   // never bought before
    };
    for (const Case& c : cases) {
        ctx().PurchasePriceWarnGap = C(c.gap);
        // Reset every round, because each posting overwrites the latest price with its own.
        exec("update PartBasic set Lately_PurchasePrice=:v0 where P_ID='00001'", {C(c.latest).toVariant()});
        PurchaseHeader h = header();
        line(h, QStringLiteral("00001"), 1, c.price);
        line(h, QStringLiteral("00002"), 1, "1");
        PurchaseDocument doc = document(h);

        // ScriptedMessages answers no unless told otherwise, so this first save declines at the
        // question.
        ScriptedMessages no;
        const int headers = count("select count(*) from PJ_RK");
        PostResult r = SaveRK(dm(), doc, no);
        if (!c.asked) {
            EXPECT_EQ(r.status, Status::Posted) << c.price;
            EXPECT_TRUE(no.log.empty()) << c.price;
            continue;
        }
        EXPECT_EQ(r.status, Status::Declined);
        ASSERT_EQ(no.log.size(), 1u);
        EXPECT_EQ(no.log[0].kind, QStringLiteral("question"));
        EXPECT_EQ(no.log[0].caption, QStringLiteral("系统提示"));
        // Only the line over its limit is listed; the second part's line at 1 is not.
        EXPECT_EQ(no.log[0].text, QStringLiteral("下列配件进货价出现异常，请确认是否继续过账？\n"
                                                 "配件名称：刹车片  最近进价：20元  本次进价：25.01元\n"));
        // No writes nothing and keeps the lines.
        EXPECT_EQ(count("select count(*) from PJ_RK"), headers);
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 2);

        // Answering yes posts the same document after the one question.
        ScriptedMessages yes;
        yes.answer(true);
        r = SaveRK(dm(), doc, yes);
        EXPECT_EQ(r.status, Status::Posted);
        EXPECT_EQ(yes.log.size(), 1u);
    }
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(PurchaseTest, ANumberTakenMeanwhileMovesToTheNextFreeOne) {
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 1, "5");
    PurchaseDocument doc = document(h);
    // Another copy of the program posted under the same number in the meantime.
    exec("insert into PJ_RK(id,Provide_id,YF_je,SF_je,YH_je,YFK_JE,dj_zt) values(:v0,'00002',0,0,0,0,1)",
         {h.number});

    // The number already in PJ_RK moves the posting to 0002, which is written back into the
    // header; every row written goes under the new number.
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted);
    EXPECT_EQ(r.number, QStringLiteral("RK2024030501-0002"));
    EXPECT_EQ(doc.header.number, r.number);
    EXPECT_EQ(count("select count(*) from PJ_RK where id=:v0", {r.number}), 1);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {r.number}), 1);
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}

TEST_F(PurchaseTest, ALineWhosePartIsGoneIsNotPostedButRemoved) {
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 1, "5");
    line(h, QStringLiteral("00009"), 1, "5");
    PurchaseDocument doc = document(h);
    // document() already leaves out the line of the uncatalogued part, so the payable is 1 × 5
    // only.
    EXPECT_EQ(doc.lines.size(), 1u);
    ASSERT_EQ(post(doc).status, Status::Posted);
    EXPECT_EQ(count("select count(*) from StockChange where Zt=2"), 1);
    EXPECT_EQ(Currency::fromVariant(scalar("select YF_je from PJ_RK")), C("5"));
    // The scratch lines are emptied by linesKey, so the dropped line goes too.
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}
