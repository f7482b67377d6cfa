/*
 * Tests posting a finished sale or return. The checks cover the PJ_CK header, the customer
 * balance, the KhFk receipt or refund row, the StockChange lines with the stock left, stock
 * quantity and cost, last-price rows, the use log and the print data. The fixture's post() returns
 * a PostResult whose number, stamp, cost and print feed the later checks, and each test then reads
 * the database directly to see what was written. Cases cover how received amount and discount
 * decide debt and due date, parts without a stock row, repeated parts, refund versus credit, and a
 * number taken by another posting in the meantime.
 */
#include "codes.h"
#include "drafts.h"
#include "salesfixture.h"

#include <map>

using namespace Sales;
using Status = PostResult::Status;

TEST_F(SalesTest, SalePostingWritesHeaderBalanceReceiptLinesStockCostAndLastPrices) {
    // Stock is held per part and warehouse; the 分库 row of 00001 shows that only the document's
    // warehouse 总库 is drawn from.
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10.5, "6");
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 5, "3.3333");
    holdStock(QStringLiteral("00001"), QStringLiteral("分库"), 7, "99"); // another warehouse is not touched
    // An old price of this customer for 00001, to be overwritten, and another customer's price, to
    // be left alone.
    exec("insert into khxsje(C_id,P_id,je,dzl) values('00002','00001',21,1)"); // an earlier price
    exec("insert into khxsje(C_id,P_id,je,dzl) values('00001','00002',9,1)");  // another customer's

    SalesHeader h = header();
    h.invoiceNo = QStringLiteral("FP001");
    h.remark = QStringLiteral("急件");
    h.dueDateTicked = true;
    line(h, QStringLiteral("00001"), 4, "25", QStringLiteral("左前"));
    line(h, QStringLiteral("00002"), 2, "25");
    // Due is 4 × 25 + 2 × 25 = 150; received 100 plus discount 10 leaves 40 unpaid.
    SalesDocument doc = document(Kind::Sale, h, C("100"), C("10")); // 应收 150, 欠款 40
    ASSERT_EQ(doc.due(), C("150"));

    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    // Numbers are CK, then the document date, then a four-digit serial; the day's first sale gets
    // -0001.
    const QString number = QStringLiteral("CK2024030501-0001");
    const QString stamp = QStringLiteral("2024-03-05 14:07:09");
    EXPECT_EQ(r.number, number);
    EXPECT_EQ(r.stamp, stamp);
    // 4 × 6 + 2 × 3.3333
    EXPECT_EQ(r.cost, C("30.6666"));

    // dj_zt is 1 for this sale. HK_Date_Time holds the ticked due date, 2024-04-05 for a document
    // of 2024-03-05, and sm spells out the cash received.
    EXPECT_EQ(rows("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,"
                   "dj_zt,Settlement,SS,sm,HK_Date_Time,YH,YFK_JE,XS_CB from PJ_CK"),
              (QList<QStringList>{{number, stamp, "00002", "鸿运车行", "总库", "FP001", "150", "100", "10",
                                   "张三", "急件", "1", "现金", "100", "销售:[现金]收款于[鸿运车行]100.00元",
                                   "2024-04-05", "10", "0", "30.6666"}}));
    // Only the buyer's balance moves, by the 40 left unpaid.
    EXPECT_EQ(customerBalance(), C("40"));
    EXPECT_EQ(customerBalance(QStringLiteral("00001")), C("0"));

    // The receipt row uses the document number as both Fk_ID and FkTo_ID, and records the 100
    // received along with the 10 discount.
    EXPECT_EQ(
        rows("select Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name "
             "from KhFk"),
        (QList<QStringList>{{number, stamp, "100", "现金", number, "1", "00002", "鸿运车行", "10", "张三"}}));

    // KC_sl is the exact quantity left after the line.
    EXPECT_EQ(rows("select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name,"
                   "Settlement,bz,KC_sl,InvoiceNO,wx_zt from StockChange where Zt=4 order by Auto_ID"),
              (QList<QStringList>{{number, "4", "配件销售", "00001", "25", "4", "6", stamp, "admin", "总库",
                                   "00002", "鸿运车行", "张三", "现金", "左前", "6.5", "FP001", "0"},
                                  {number, "4", "配件销售", "00002", "25", "2", "3.3333", stamp, "admin",
                                   "总库", "00002", "鸿运车行", "张三", "现金", "", "3", "FP001", "0"}}));
    // 10.5 − 4 leaves 6.5, and the sale leaves the stock's unit cost as it was.
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 6.5);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("6"));
    EXPECT_EQ(stockQty(QStringLiteral("00002")), 3);
    EXPECT_EQ(stockCost(QStringLiteral("00002")), C("3.3333"));
    EXPECT_EQ(stockQty(QStringLiteral("00001"), QStringLiteral("分库")), 7);

    // 00002's price for 00001 went from 21 to 25, a row for part 00002 was added, and customer
    // 00001's row is untouched.
    EXPECT_EQ(rows("select C_id,P_id,je,dzl from khxsje order by C_id,P_id"),
              (QList<QStringList>{{"00001", "00002", "9", "1"},
                                  {"00002", "00001", "25", "1"},
                                  {"00002", "00002", "25", "1"}}));
    EXPECT_EQ(dm().Get_khxsje(QStringLiteral("00002"), QStringLiteral("00002")), C("25"));
    EXPECT_EQ(count("select count(*) from khxsthje"), 0);

    // Posting empties the working line table, as a draft save does.
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    EXPECT_EQ(scalar("select Content from UseLog where Content like '%商品销售%'").toString(),
              QStringLiteral("操作员:admin;商品销售;单据号:CK2024030501-0001;商品数:2销售数量:6"
                             "应收金额:150.00实收金额:100.00优惠金额:10.00"));

    // What "保存后打印单据" prints: the posted lines and the form's header.
    EXPECT_EQ(r.print.templateFile, QStringLiteral("xsd.rmf"));
    ASSERT_TRUE(r.print.lines);
    ASSERT_EQ(r.print.lines->rowCount(), 2);
    EXPECT_EQ(r.print.lines->value(0, "P_Name"), QStringLiteral("刹车片"));
    EXPECT_EQ(r.print.lines->value(0, "zje"), QStringLiteral("100"));
    EXPECT_EQ(r.print.lines->value(0, "P_Import"), QStringLiteral("是"));
    EXPECT_EQ(r.print.variable("单号"), number);
    EXPECT_EQ(r.print.variable("出货仓库"), QStringLiteral("总库"));
    EXPECT_EQ(r.print.variable("欠款金额"), QStringLiteral("40.00"));
    EXPECT_EQ(r.print.variable("客户编号"), QStringLiteral("00002"));
    EXPECT_FALSE(r.print.variables.contains(QStringLiteral("发票号")));

    // The posting used serial 0001, so the next number for that day is 0002.
    EXPECT_EQ(GetXsid(db(), h.date, ctx()), QStringLiteral("CK2024030501-0002"));
}

TEST_F(SalesTest, ReceivedAndDebtDecideReceiptRowBalanceAndDueDate) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "5");
    // Each case posts 6 × 25 = 150 and changes the balance by 150 minus received minus discount:
    // 150, 0, 0, 40 and 120, which add up to the 310 checked at the end. A receipt row appears
    // only when something was received, and a due date only when it is ticked and money is still
    // owed.
    struct Case {
        const char* received;
        const char* discount;
        bool dueTicked;
        int receiptRows;
        const char* balanceChange;
        const char* dueDate;
    } cases[] = {
        {"0", "0", true, 0, "150", "2024-04-05"},  // nothing received: no receipt row, all owed
        {"150", "0", true, 1, "0", ""},            // paid in full: no due date although ticked
        {"140", "10", false, 1, "0", ""},          // settled with a discount
        {"100", "10", false, 1, "40", ""},         // part paid, no due date asked for
        {"0", "30", true, 0, "120", "2024-04-05"}, // only a discount: still no receipt row
    };
    for (const Case& c : cases) {
        SalesHeader h = header();
        h.dueDateTicked = c.dueTicked;
        line(h, QStringLiteral("00001"), 6, "25");
        SalesDocument doc = document(Kind::Sale, h, C(c.received), C(c.discount));
        const Currency before = customerBalance();
        const PostResult r = post(doc);
        ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
        EXPECT_EQ(count("select count(*) from KhFk where Fk_ID=:v0", {r.number}), c.receiptRows)
            << c.received;
        EXPECT_EQ(customerBalance() - before, C(c.balanceChange)) << c.received;
        EXPECT_EQ(scalar("select HK_Date_Time from PJ_CK where id=:v0", {r.number}).toString(),
                  QString::fromUtf8(c.dueDate))
            << c.received;
        EXPECT_EQ(Currency::fromVariant(scalar("select SS from PJ_CK where id=:v0", {r.number})),
                  C(c.received));
    }
    EXPECT_EQ(customerBalance(), C("310"));
}

TEST_F(SalesTest, APartWithoutAStockRowIsSoldAtTheLinePrice) {
    // 总库 holds none of 00003, so the sale can only go through if stock may go negative.
    ctx().AllowNegativeStock = true;
    holdStock(QStringLiteral("00003"), QStringLiteral("分库"), 9, "1"); // held elsewhere only
    SalesHeader h = header();
    line(h, QStringLiteral("00003"), 3, "4.5");
    SalesDocument doc = document(Kind::Sale, h);
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();

    // A 总库 row is created for 00003 and goes to −3, taking its cost from the line price 4.5, so
    // cost of goods is 3 × 4.5 = 13.5; the 分库 row is not used.
    EXPECT_EQ(count("select count(*) from Stock where P_ID='00003' and W_Name='总库'"), 1);
    EXPECT_EQ(stockQty(QStringLiteral("00003")), -3);
    EXPECT_EQ(stockCost(QStringLiteral("00003")), C("4.5"));
    EXPECT_EQ(rows("select Cb,KC_sl from StockChange where Zt=4"), (QList<QStringList>{{"4.5", "-3"}}));
    EXPECT_EQ(r.cost, C("13.5"));
    EXPECT_EQ(stockQty(QStringLiteral("00003"), QStringLiteral("分库")), 9);
}

TEST_F(SalesTest, LinesOfOnePartFollowEachOtherAndTheLastPriceIsTheLastLines) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 5, "6");
    SalesHeader h = header();
    line(h, QStringLiteral("00001"), 2, "30");
    line(h, QStringLiteral("00001"), 3, "28");
    SalesDocument doc = document(Kind::Sale, h);
    ASSERT_EQ(post(doc).status, Status::Posted); // 5 in stock covers the sum exactly
    // The two lines of one part are posted one after the other against the same stock: KC_sl is 5
    // − 2 = 3, then 3 − 3 = 0, both at cost 6.
    EXPECT_EQ(rows("select Sl,Cb,KC_sl from StockChange where Zt=4 order by Auto_ID"),
              (QList<QStringList>{{"2", "6", "3"}, {"3", "6", "0"}}));
    // The customer's single khxsje row keeps the later line's price, 28.
    EXPECT_EQ(dm().Get_khxsje(QStringLiteral("00002"), QStringLiteral("00001")), C("28"));
    EXPECT_EQ(count("select count(*) from khxsje"), 1);
}

TEST_F(SalesTest, ReturnRefundedInCashOrCreditedToTheBalance) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 1, "12");
    // A return of 2 × 30 = 60 is owed to the customer, and whatever is neither refunded nor
    // discounted is credited: 60 − 60 = 0, then 60, then 60 − 50 − 5 = 5, so the balance ends at
    // −65.
    struct Case {
        const char* refunded;
        const char* discount;
        int refundRows;
        const char* balanceChange;
    } cases[] = {
        {"60", "0", 1, "0"},  // refunded in cash
        {"0", "0", 0, "-60"}, // credited: the customer owes 60 less
        {"50", "5", 1, "-5"}, // part refunded, part kept as discount
    };
    // Each return puts 2 back, so stock goes 1 → 3 → 5 → 7 and KC_sl follows it.
    double onHand = 1;
    for (const Case& c : cases) {
        SalesHeader h = header(Kind::Return);
        h.dueDateTicked = true; // a return has no due date
        line(h, QStringLiteral("00001"), 2, "30");
        SalesDocument doc = document(Kind::Return, h, C(c.refunded), C(c.discount));
        const Currency before = customerBalance();
        const PostResult r = post(doc);
        ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
        onHand += 2;

        // A return stores its refund and discount as negative amounts, while 0 is written without
        // a sign.
        const QString refunded =
            C(c.refunded).isZero() ? QStringLiteral("0") : QStringLiteral("-") + c.refunded;
        const QString discount =
            C(c.discount).isZero() ? QStringLiteral("0") : QStringLiteral("-") + c.discount;
        // YS_je is −60 and dj_zt is 2; there is no due date although one was ticked, and XS_CB is
        // −(2 × 12), at the stock's cost rather than the 30 price.
        EXPECT_EQ(
            rows("select YS_je,SS_je,SS,YH_je,YH,dj_zt,sm,HK_Date_Time,XS_CB from PJ_CK where id=:v0",
                 {r.number}),
            (QList<QStringList>{
                {"-60", refunded, refunded, discount, discount, "2",
                 QStringLiteral("退货:[现金]付款给[鸿运车行]") + C(c.refunded).format(2) + "元", "", "-24"}}))
            << c.refunded;
        EXPECT_EQ(customerBalance() - before, C(c.balanceChange)) << c.refunded;
        QList<QStringList> refund;
        if (c.refundRows) refund << QStringList{refunded, discount, "2", r.number};
        EXPECT_EQ(rows("select Fk_je,Yh_je,zt,FkTo_ID from KhFk where Fk_ID=:v0", {r.number}), refund)
            << c.refunded;
        // The return's StockChange line has Zt 5 and a negative Sl of −2, yet it raises the stock
        // shown in KC_sl.
        EXPECT_EQ(rows("select Zt,Ztsm,Sl,Dj,Cb,KC_sl from StockChange where id=:v0", {r.number}),
                  (QList<QStringList>{{"5", "销售退货", "-2", "30", "12", Quantity::toText(onHand)}}));
        EXPECT_EQ(stockQty(QStringLiteral("00001")), onHand);
        EXPECT_EQ(stockCost(QStringLiteral("00001")), C("12"));
    }
    EXPECT_EQ(customerBalance(), C("-65"));
    // No sale came first, so the 30 that Get_khxsje gives was recorded by the returns.
    EXPECT_EQ(dm().Get_khxsje(QStringLiteral("00002"), QStringLiteral("00001")), C("30"));
    EXPECT_EQ(scalar("select Content from UseLog where Content like '%XT2024030501-0001%'").toString(),
              QStringLiteral("操作员:admin;销售退货;单据号:XT2024030501-0001;商品数:1退货数量:2"
                             "应付金额:60.00实付金额:60.00优惠金额:0.00"));
    // Returns number their own XT series: the three cases used 0001 to 0003.
    EXPECT_EQ(count("select count(*) from PJ_CK where id like 'XT2024030501-000_'"), 3);
}

TEST_F(SalesTest, AReturnNeedsNoStockAndCreatesAMissingRowAtTheReturnPrice) {
    // No stock anywhere, negative stock not allowed, every question on: a
    // return is posted without a word.
    ctx().MinPriceWarn = true;
    ctx().StockShortWarn = true;
    SalesHeader h = header(Kind::Return);
    line(h, QStringLiteral("00001"), 2, "3"); // below the minimum price
    SalesDocument doc = document(Kind::Return, h);
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    // The missing 总库 row is created with the 2 returned at the return price 3, so cost of goods is
    // −(2 × 3) = −6.
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 2);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("3"));
    EXPECT_EQ(rows("select Cb,KC_sl from StockChange where Zt=5"), (QList<QStringList>{{"3", "2"}}));
    EXPECT_EQ(r.cost, C("-6"));
    // A return prints with its own template and names the receiving warehouse instead of the
    // issuing one.
    EXPECT_EQ(r.print.templateFile, QStringLiteral("xsthd.rmf"));
    EXPECT_EQ(r.print.variable("收货仓库"), QStringLiteral("总库"));
    EXPECT_EQ(r.print.variable("应付金额"), QStringLiteral("6.00"));
}

TEST_F(SalesTest, ANumberTakenMeanwhileMovesToTheNextFreeOne) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    SalesHeader h = header();
    line(h, QStringLiteral("00001"), 1, "25");
    SalesDocument doc = document(Kind::Sale, h);
    // Another copy of the program posted under the same number in the meantime.
    exec("insert into PJ_CK(id,C_id,YS_je,SS_je,YH_je,YFK_JE,dj_zt) values(:v0,'00001',0,0,0,0,1)",
         {h.number});

    // post() finds serial 0001 taken, moves to 0002 and writes that number back into doc.header,
    // so the stock lines and the print data use it too.
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted);
    EXPECT_EQ(r.number, QStringLiteral("CK2024030501-0002"));
    EXPECT_EQ(doc.header.number, r.number);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {r.number}), 1);
    EXPECT_EQ(r.print.variable("单号"), r.number);
    // The working lines are still cleared after the renumbered posting.
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}
