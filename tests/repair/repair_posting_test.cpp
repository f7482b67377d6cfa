/*
 * Tests Repair::post end to end against the fixture's account set. One post writes the PJ_CK
 * header, a KhFk receipt and StockChange rows for parts and labour, moves the customer's balance
 * and stock quantities, and clears the order's working lines in T_Table. Refusals, declined
 * questions, a missing mechanic and a database failure are each shown to leave every table as it
 * was. nextNumber is shown to skip numbers already used by posted orders or drafts.
 */
#include "repairfixture.h"

using Status = Repair::PostResult::Status;

// Two part lines, a labour line and other charges: every row and amount the
// posting writes.
TEST_F(RepairTest, PostsHeaderBalanceReceiptStockPartsLabourAndCost) {
    holdStock("00001", 10, "12.5");
    holdStock("00002", 5, "30");
    Repair::RepairHeader h = header();
    part(h, "00001", 2, "45", "前轮");
    part(h, "00002", 1, "60");
    labour(h, "R01", 2, "35", "李师傅");
    h.otherCharges = C("15");
    h.remark = QStringLiteral("异响");
    h.dueDateTicked = true;
    // Total 235 is parts 2×45 + 1×60 = 150, plus labour 2×35 = 70, plus other charges 15. The debt
    // of 30 is 235 − 200 received − 5 discount.
    Repair::RepairOrder o = order(h, C("200"), C("5"));
    ASSERT_EQ(o.total(), C("235"));
    ASSERT_EQ(o.debt(), C("30"));

    const Repair::PostResult r = post(o);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    EXPECT_EQ(r.number, h.number);
    EXPECT_EQ(r.stamp, "2024-03-05 14:07:09");
    // Cost 55 comes only from the parts' stock costs, 2×12.5 + 1×30; the labour line adds nothing.
    EXPECT_EQ(r.cost, C("55"));

    // pj_je and wx_je split the total into parts 150 and labour 70, with the 15 in Other_je.
    // HK_Date_Time holds the ticked due date because a debt remains.
    EXPECT_EQ(
        rows("select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
             "Settlement,SS,sm,HK_Date_Time,YH,YFK_JE,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,"
             "wx_je,XS_CB from PJ_CK"),
        (QList<QStringList>{{h.number,
                             "2024-03-05 14:07:09",
                             "00002",
                             "鸿运车行",
                             "总库",
                             "FP001",
                             "235",
                             "200",
                             "5",
                             "张三",
                             "异响",
                             "4",
                             "现金",
                             "200",
                             "维修销售:[现金]收款于[鸿运车行]200.00元",
                             "2024-04-05",
                             "5",
                             "0",
                             "浙A12345",
                             "15",
                             "王经理",
                             "0571-5566",
                             "大众帕萨特",
                             "2024-03-06",
                             "150",
                             "70",
                             "55"}}));
    // The customer's balance rises by the debt of 30, not by the total.
    EXPECT_EQ(customerBalance(), C("30"));
    // The receipt carries the 200 received and the 5 discount, filed under the order number in
    // both Fk_ID and FkTo_ID.
    EXPECT_EQ(
        rows("select Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,C_id,C_Name,Yh_je,Personnel_Name from KhFk"),
        (QList<QStringList>{{h.number, "2024-03-05 14:07:09", "200", "现金", h.number, "1", "00002",
                             "鸿运车行", "5", "张三"}}));
    EXPECT_EQ(stockQty("00001"), 8);
    EXPECT_EQ(stockQty("00002"), 4);
    // Part rows carry the stock cost as Cb and the quantity left after the move as KC_sl. The
    // labour row has Cb and KC_sl of 0 and wx_zt 1, and it names the mechanic. It also carries the
    // item's commission 8 as tc and its amount 70 as ze.
    EXPECT_EQ(
        rows("select Zt,Ztsm,P_ID,Dj,Sl,Cb,U_Name,W_Name,DW_ID,DW_Name,bz,Settlement,Personnel_Name,KC_sl,"
             "InvoiceNO,wx_zt,coalesce(Personnel_Name_wx,''),coalesce(tc,0),coalesce(ze,0) from StockChange "
             "where id=:v0 order by Auto_ID",
             {h.number}),
        (QList<QStringList>{
            {"6", "维修销售", "00001", "45", "2", "12.5", "admin", "总库", "00002", "鸿运车行", "前轮",
             "现金", "张三", "8", "FP001", "0", "", "0", "0"},
            {"6", "维修销售", "00002", "60", "1", "30", "admin", "总库", "00002", "鸿运车行", "", "现金",
             "张三", "4", "FP001", "0", "", "0", "0"},
            {"6", "维修项目", "R01", "35", "2", "0", "admin", "总库", "00002", "鸿运车行", "", "现金", "张三",
             "0", "FP001", "1", "李师傅", "8", "70"},
        }));
    // Every row written by one post shares the single posting stamp.
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0 and Date_Time<>'2024-03-05 14:07:09'",
                    {h.number}),
              0);
    // Posting consumes the order's working lines.
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 0);
    // The print data holds the total formatted to two decimals, the two part lines and the one
    // labour line.
    EXPECT_EQ(r.print.variable(QStringLiteral("费用小写")), "235.00");
    EXPECT_EQ(r.print.lines->rowCount(), 2);
    EXPECT_EQ(r.print.labour->rowCount(), 1);
}

// Labour only: no stock moves, no cost; discount without money: no receipt
// row; a debt of 0 with the due date ticked keeps it empty.
TEST_F(RepairTest, LabourOnlyAndReceiptCases) {
    struct Case {
        const char* received;
        const char* discount;
        bool receipt;
        const char* balance;
    };
    // Labour comes to 2×35 = 70. In the first case nothing is received and 10 is taken off,
    // leaving a balance of 60 and no receipt row. In the second case 70 pays it all, so a receipt
    // is written; with a debt of 0, HK_Date_Time stays empty despite the tick.
    for (const Case& c : {Case{"0", "10", false, "60"}, Case{"70", "0", true, "0"}}) {
        // Each case starts from empty ledgers and a zero balance, so the counts below see only
        // that case.
        exec("delete from PJ_CK");
        exec("delete from KhFk");
        exec("delete from StockChange");
        exec("update CustomerBasic set C_Money=0");
        Repair::RepairHeader h = header();
        labour(h, "R01", 2, "35");
        h.dueDateTicked = true;
        Repair::RepairOrder o = order(h, C(c.received), C(c.discount));
        const Repair::PostResult r = post(o);
        ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
        EXPECT_EQ(count("select count(*) from KhFk"), c.receipt ? 1 : 0) << c.received;
        EXPECT_EQ(customerBalance(), C(c.balance));
        // With no part lines, no Stock row is created.
        EXPECT_EQ(count("select count(*) from Stock"), 0);
        // XS_CB is 0 without parts, and the discount appears in both YH_je and YH.
        EXPECT_EQ(
            rows("select XS_CB,YH_je,YH,HK_Date_Time from PJ_CK"),
            (QList<QStringList>{{"0", c.discount, c.discount, C(c.balance).isZero() ? "" : "2024-04-05"}}));
    }
}

// Part quantities are whole numbers above 0: a fraction is refused, not
// rounded, so the stock and the bill keep to the same quantity; a part
// without a Stock row gets one at the line price, which is its cost.
TEST_F(RepairTest, QuantitiesAreWholeAndMissingStockRowTakesLinePrice) {
    // Negative stock is allowed so that part 00002, which has no Stock row, can still be posted
    // below.
    ctx().AllowNegativeStock = true;
    holdStock("00001", 10, "12.5");
    Repair::RepairHeader h = header();
    part(h, "00001", 2.5, "45");
    Repair::RepairOrder fraction = order(h);
    // A quantity of 2.5 is refused rather than rounded, before any StockChange row is written.
    const Repair::PostResult refused = post(fraction);
    ASSERT_EQ(refused.status, Status::Refused);
    EXPECT_EQ(refused.refusal->text, "配件编码：00001  数量只能是整数，请重新输入！");
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {h.number}), 0);
    // A refusal leaves the order's lines in T_Table, so the refused line is removed by hand before
    // the valid lines are added.
    exec("delete from T_Table where id=:v0", {h.linesKey});

    part(h, "00001", 2, "45");
    part(h, "00001", 4, "45");
    part(h, "00002", 1, "60");
    Repair::RepairOrder o = order(h);
    const Repair::PostResult r = post(o);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    // The two lines of the same part move stock in turn, so KC_sl reads 10−2 = 8 and then 8−4 = 4.
    // Part 00002 gets a new Stock row costed at its line price of 60 and ends at −1.
    EXPECT_EQ(rows("select P_ID,Sl,Cb,KC_sl from StockChange where id=:v0 order by Auto_ID", {h.number}),
              (QList<QStringList>{
                  {"00001", "2", "12.5", "8"}, {"00001", "4", "12.5", "4"}, {"00002", "1", "60", "-1"}}));
    EXPECT_EQ(stockQty("00002"), -1);
    // Cost 135 = 2×12.5 + 4×12.5 + 1×60.
    EXPECT_EQ(r.cost, C("135"));
}

// Every refusal and every declined question writes nothing.
TEST_F(RepairTest, RefusalsAndDeclinesWriteNothing) {
    // Only one 00001 is in stock. That is enough for the single part line in the refusal cases,
    // but not once a second line of the same part is added below.
    holdStock("00001", 1, "12.5");
    struct Case {
        const char* name;
        std::function<void(Repair::RepairOrder&)> change;
        const char* text;
    };
    // Each case breaks one field of an otherwise valid order: part 45 plus labour 50, total 95,
    // paid in full. In the negative-debt case received stays 95, so a discount of 1 makes the debt
    // −1.
    const std::vector<Case> cases = {
        {"no lines", [](Repair::RepairOrder& o) { o.parts.clear(), o.labour.clear(); },
         "请选择待换配件或维修项目！"},
        {"customer", [](Repair::RepairOrder& o) { o.header.customerId.clear(); }, "请选择客户！"},
        {"warehouse", [](Repair::RepairOrder& o) { o.header.warehouse.clear(); }, "请选择出货仓库！"},
        {"handler", [](Repair::RepairOrder& o) { o.header.handler.clear(); }, "请选择经办人！"},
        {"settlement", [](Repair::RepairOrder& o) { o.header.settlement.clear(); }, "请选择付款方式！"},
        {"negative received",
         [](Repair::RepairOrder& o) { o.header.received = C("-1"), o.header.discount = C("10"); },
         "实收金额不能为负数，请调整后再保存！"},
        {"negative discount", [](Repair::RepairOrder& o) { o.header.discount = C("-1"); },
         "优惠金额不能为负数，请调整后再保存！"},
        {"negative debt", [](Repair::RepairOrder& o) { o.header.discount = C("1"); },
         "欠款金额不能为负数，请调整后再保存！"},
    };
    Repair::RepairHeader h = header();
    part(h, "00001", 1, "45");
    labour(h, "R02", 1, "50");
    for (const Case& c : cases) {
        Repair::RepairOrder o = order(h);
        c.change(o);
        ScriptedMessages messages;
        // Repair::post is called directly instead of through the fixture's post(), which asserts
        // that no message was shown.
        const Repair::PostResult r = Repair::post(dm(), o, messages);
        EXPECT_EQ(r.status, Status::Refused) << c.name;
        ASSERT_TRUE(r.refusal) << c.name;
        EXPECT_EQ(r.refusal->text, QString::fromUtf8(c.text)) << c.name;
    }

    // Short of stock (the labour line's code never counts), then No to the
    // minimum-price question.
    part(h, "00001", 1, "10");
    {
        // The two 00001 lines now ask for 2 against 1 in stock. With negative stock not allowed,
        // the post ends as Short after one message listing the part; the R02 labour line is not
        // counted.
        Repair::RepairOrder o = order(h);
        ScriptedMessages messages;
        EXPECT_EQ(Repair::post(dm(), o, messages).status, Status::Short);
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].text,
                  "下列配件库存数量小于销售数量。\n配件编码：00001  库存数量：1  销售数量：2\n");
    }
    // Once negative stock is allowed, the shortage no longer stops the post. The new line's price
    // of 10 is under the part's minimum of 20, so the minimum-price question is asked, and
    // answering No declines the post.
    ctx().AllowNegativeStock = true;
    ctx().MinPriceWarn = true;
    {
        Repair::RepairOrder o = order(h);
        ScriptedMessages messages;
        messages.answer(false);
        EXPECT_EQ(Repair::post(dm(), o, messages).status, Status::Declined);
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].text, "下列配件销售价低于最低售价，请确认是否继续过账？\n配件名称：刹车片  "
                                        "最低售价：20元  本次售价：10元\n");
    }
    // None of these stops wrote a header, receipt, sale move, stock change or balance. The order's
    // three working lines, two parts and one labour, remain.
    EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
    EXPECT_EQ(count("select count(*) from KhFk"), 0);
    EXPECT_EQ(count("select count(*) from StockChange where Zt=6"), 0);
    EXPECT_EQ(stockQty("00001"), 1);
    EXPECT_EQ(customerBalance(), Currency());
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 3);
}

// A labour line's mechanic (another than the handler) deleted elsewhere
// after the form chose him: nothing is written, the operator reads his name.
TEST_F(RepairTest, AMechanicNoLongerOnFileRefusesTheOrder) {
    holdStock("00001", 10, "12.5");
    Repair::RepairHeader h = header();
    part(h, "00001", 1, "45");
    labour(h, "R01", 2, "35", "李师傅");
    // The mechanic is deleted after his name was put on the labour line, so the refusal comes from
    // post itself.
    exec("delete from PersonnelBasic where Personnel_Name='李师傅'");
    Repair::RepairOrder o = order(h);
    ScriptedMessages messages;
    const Repair::PostResult r = Repair::post(dm(), o, messages);
    EXPECT_EQ(r.status, Status::Refused);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, "员工“李师傅”已不存在（可能已被改名或删除），请重新选择员工！");
    // The part line is not moved either, so stock stays at 10.
    EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
    EXPECT_EQ(count("select count(*) from StockChange where Zt=6"), 0);
    EXPECT_EQ(stockQty("00001"), 10);
}

// A failure inside the transaction rolls back every row; the lines stay.
TEST_F(RepairTest, FailureRollsBackEverything) {
    holdStock("00001", 10, "12.5");
    Repair::RepairHeader h = header();
    part(h, "00001", 2, "45");
    labour(h, "R01", 2, "35");
    // The trigger aborts only the insert of the labour row, which comes after the part rows in the
    // posting. Whatever was written before it has to be undone, as the counts below check.
    exec("create trigger fail_labour before insert on StockChange when new.wx_zt=1 "
         "begin select raise(abort,'磁盘已满'); end");
    Repair::RepairOrder o = order(h, C("100"));
    ScriptedMessages messages;
    const Repair::PostResult r = Repair::post(dm(), o, messages);
    EXPECT_EQ(r.status, Status::Failed);
    // The database's abort message reaches PostResult::error.
    EXPECT_TRUE(r.error.contains("磁盘已满")) << r.error.toStdString();
    EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
    EXPECT_EQ(count("select count(*) from KhFk"), 0);
    EXPECT_EQ(stockQty("00001"), 10);
    EXPECT_EQ(customerBalance(), Currency());
    // The order's two working lines stay in place for another attempt.
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 2);
}

// Numbers: the serial continues from the day's greatest (orders and drafts),
// whatever the seconds; a number taken meanwhile moves to the next serial.
TEST_F(RepairTest, NumbersNeverCollide) {
    const QDate day(2024, 3, 5);
    // The number is WX, the date as yyyyMMdd, the two-digit seconds, then a four-digit daily
    // serial. 2024-03-05 at 9:00:30 gives 20240305, 30 and serial 0001.
    EXPECT_EQ(Repair::nextNumber(db(), day, QTime(9, 0, 30)), "WX2024030530-0001");
    exec("insert into StockChange(id,Zt,Date_Time,wx_zt) values('WX2024030530-0001',6,'2024-03-05 "
         "09:00:30',1)");
    // The TempSheet draft's serial 0002, despite its other seconds, outranks the posted 0001, so
    // 9:01:05 gets 0003 with seconds 05. The next day starts again at 0001.
    exec("insert into TempSheet(id,Zt,Date_Time) values('WX2024030510-0002',6,'2024-03-05')");
    EXPECT_EQ(Repair::nextNumber(db(), day, QTime(9, 1, 5)), "WX2024030505-0003");
    EXPECT_EQ(Repair::nextNumber(db(), day.addDays(1), QTime(9, 1, 5)), "WX2024030605-0001");

    // Two forms open with the same number: the second posting takes the next.
    holdStock("00001", 10, "12.5");
    Repair::RepairHeader h = header();
    part(h, "00001", 1, "45");
    Repair::RepairOrder first = order(h);
    // The first post takes h.number and clears the working lines, so the second order holds only
    // the R02 labour line.
    ASSERT_EQ(post(first).status, Status::Posted);
    labour(h, "R02", 1, "50");
    Repair::RepairOrder second = order(h);
    const Repair::PostResult r = post(second);
    ASSERT_EQ(r.status, Status::Posted);
    // The second post finds h.number already used and takes another number, and its labour row is
    // filed under that new number.
    EXPECT_NE(r.number, h.number);
    EXPECT_EQ(count("select count(*) from PJ_CK where id=:v0", {h.number}), 1);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0 and wx_zt=1", {r.number}), 1);
}
