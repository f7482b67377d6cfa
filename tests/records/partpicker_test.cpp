/*
 * Tests PartPicker against the PartPickerShop data. The tests cover the part lists each mode
 * offers, the movement histories, the price, quantity and stock each mode offers for a part, and
 * the other prices of a mode's family. They also cover staging lines in T_Table1 under the
 * request's linesKey, editing and removing those lines, saving them into T_Table, and discarding
 * them. Each test builds a picker from dm() and a request. List and history methods return a
 * Statement that the fixture runs. Staging goes through offer(), then stage(), then the set*
 * methods, and save() moves the staged lines into the document.
 */
#include "partpickerfixture.h"

#include <QSqlQuery>

// Lets googletest print QString values as quoted text in failure messages, instead of as raw
// bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {
using Mode = Pickers::PartRequest::Mode;
using List = PartPicker::List;
} // namespace

// ------------------------------------------------------------------ lists

TEST_F(PartPickerShop, WarehouseModesListOnlyWhatTheWarehouseHoldsAndOtherModesEveryActivePart) {
    struct Case {
        const char* what;
        Pickers::PartRequest request;
        QStringList codes;
    };
    // Every part except 00005, which is stopped. It includes 00004, whose class is empty, so modes
    // that do not list by warehouse keep classless parts.
    const QStringList everyActive{"00001", "00002", "00003", "00004", "00006"};
    const Case cases[] = {
        // A zero or negative stock row lists the part; no row, no class or stopped does not.
        {"purchase return",
         request(Mode::PurchaseReturn, "主仓库", "00001", "供货商甲"),
         {"00001", "00002", "00003"}},
        {"transfer", request(Mode::Stock, "主仓库"), {"00001", "00002", "00003"}},
        {"transfer, second warehouse", request(Mode::Stock, "二号库"), {"00006"}},
        {"sale", request(Mode::Sales, "主仓库", "00007", "客户乙"), {"00001", "00002", "00003"}},
        {"repair order", request(Mode::RepairOrder, "二号库"), {"00006"}},
        {"repair order without warehouse", request(Mode::RepairOrder), everyActive},
        {"sales return", request(Mode::SalesReturn, "主仓库", "00007", "客户乙"), everyActive},
        {"estimate", request(Mode::Estimate), everyActive},
        {"purchase", request(Mode::Purchase, "", "00001", "供货商甲"), everyActive},
    };
    // A fresh picker for each case, listing with empty search text and no class filter. Results
    // are compared sorted, because the list statements have no order of their own.
    for (const Case& c : cases) {
        PartPicker picker(dm(), c.request);
        EXPECT_EQ(codes(picker.allParts(QString(), {})), c.codes) << c.what;
    }
}

// In 主仓库 the stock rows are 7.6, 0 and -2 for these parts. Quantity::toText prints them without
// trailing zeros.
TEST_F(PartPickerShop, WarehouseListShowsThatWarehousesQuantity) {
    PartPicker picker(dm(), request(Mode::Stock, "主仓库"));
    QSqlQuery q = Sql::exec(db(), picker.allParts(QString(), {}));
    QHash<QString, QString> shown;
    while (Sql::next(q))
        shown.insert(q.value("P_ID").toString(), Quantity::toText(q.value("Part_SL").toDouble()));
    EXPECT_EQ(shown.value("00001"), "7.6");
    EXPECT_EQ(shown.value("00002"), "0");
    EXPECT_EQ(shown.value("00003"), "-2");
}

TEST_F(PartPickerShop, SearchTextAndClassNarrowTheList) {
    struct Case {
        const char* text;
        QStringList classes;
        QStringList codes;
    };
    const Case cases[] = {
        {"   ", {}, {"00001", "00002", "00003", "00004", "00006"}},      // blanks only: everything
        {"滤", {}, {"00001", "00006"}},                                  // name
        {"hhs", {}, {"00003"}},                                          // pinyin short code, any case
        {"0000", {"00000002", "00000003"}, {"00001", "00002", "00006"}}, // a model with its descendants
        {"0000", {"00000003"}, {"00001", "00006"}},
        {"00%3", {}, {"00003"}}, // wildcards typed pass on as they are
        {"00005", {}, {}},       // a stopped part never shows, even by its exact code
    };
    // Purchase mode is used because its list does not depend on warehouse stock, so only the text
    // and class filters narrow it.
    PartPicker picker(dm(), request(Mode::Purchase));
    for (const Case& c : cases)
        EXPECT_EQ(codes(picker.allParts(S(c.text), c.classes)), c.codes) << c.text;
}

TEST_F(PartPickerShop, PartnerListHoldsWhatThePartnerBoughtOrDeliveredWithTheLatestDate) {
    // The supplier's parts: purchases only (not returns), active parts of a known class.
    PartPicker purchase(dm(), request(Mode::Purchase, "", "00001", "供货商甲"));
    // Only the supplier's purchases count. 00004 was bought too but has no class, so it is left
    // out. 00003 came from another supplier, so it is left out as well.
    const Statement st = purchase.partnerParts(QString(), {});
    EXPECT_EQ(codes(st), (QStringList{"00001", "00002"}));
    QSqlQuery q = Sql::exec(db(), st);
    QHash<QString, QString> dates;
    while (Sql::next(q))
        dates.insert(q.value("P_ID").toString(), q.value("rq").toString());
    // 00001 was also returned to the supplier on 2024-06-01. The rq column keeps 05-01 because
    // returns do not count as deliveries.
    EXPECT_EQ(dates.value("00001"), "2024-05-01 09:00:00");
    EXPECT_EQ(dates.value("00002"), "2024-04-01 09:00:00");
    // "刹" matches the name 刹车片 of 00002.
    EXPECT_EQ(codes(purchase.partnerParts("刹", {})), QStringList{"00002"});
    // Class 00000004 holds only 00003, which this supplier never delivered, so the list is empty.
    EXPECT_EQ(codes(purchase.partnerParts(QString(), {"00000004"})), QStringList{});

    // A purchase return lists the supplier's deliveries too, whatever the warehouse holds.
    PartPicker returns(dm(), request(Mode::PurchaseReturn, "二号库", "00001", "供货商甲"));
    // 二号库 holds neither part, yet both are listed, because the partner list ignores stock.
    EXPECT_EQ(codes(returns.partnerParts(QString(), {})), (QStringList{"00001", "00002"}));

    // The customer's parts: sales; an empty code matches the sales without a customer code.
    PartPicker sale(dm(), request(Mode::Sales, "主仓库", "00007", "客户乙"));
    EXPECT_EQ(codes(sale.partnerParts(QString(), {})), QStringList{"00003"});
    // With no partner code, the repair order matches the sale of 00006, whose movement has an
    // empty partner code.
    PartPicker repair(dm(), request(Mode::RepairOrder, "主仓库"));
    EXPECT_EQ(codes(repair.partnerParts(QString(), {})), QStringList{"00006"});
}

TEST_F(PartPickerShop, HistoriesShowTheModesMovementsNewestFirst) {
    PartPicker purchase(dm(), request(Mode::Purchase, "", "00001", "供货商甲"));
    // Newest first, from the two purchases of 00001. The 06-01 return is not part of the purchase
    // history.
    EXPECT_EQ(column(purchase.partHistory("00001"), "Date_Time"),
              (QStringList{"2024-05-01 09:00:00", "2024-03-01 09:00:00"}));
    // zje is the price times the quantity: 12.5 × 3 = 37.5 and 11 × 2 = 22.
    EXPECT_EQ(column(purchase.partHistory("00001"), "zje"), (QStringList{"37.5", "22"}));
    // Unlike partnerParts, the partner history keeps the classless 00004. It runs newest first
    // over all four purchases.
    EXPECT_EQ(column(purchase.partnerHistory(), "P_ID"), (QStringList{"00001", "00004", "00002", "00001"}));

    PartPicker returns(dm(), request(Mode::PurchaseReturn, "主仓库", "00001", "供货商甲"));
    // The return mode shows only the supplier's return movement.
    EXPECT_EQ(column(returns.partHistory("00001"), "Date_Time"), QStringList{"2024-06-01 09:00:00"});
    EXPECT_EQ(column(returns.partnerHistory(), "P_ID"), QStringList{"00001"});

    PartPicker sale(dm(), request(Mode::Sales, "主仓库", "00007", "客户乙"));
    // The sales history of 00003 holds both the 07-01 sale and the 07-03 return.
    EXPECT_EQ(column(sale.partHistory("00003"), "Date_Time"),
              (QStringList{"2024-07-03 09:00:00", "2024-07-01 09:00:00"}));
    // The quantities are -1 for the 07-03 return and 1 for the 07-01 sale. The anonymous sale of
    // 00006 is not included.
    EXPECT_EQ(column(sale.partnerHistory(), "sl"), (QStringList{"-1", "1"}));

    // Only 主仓库 holds 00001, so its stock statement yields one row.
    EXPECT_EQ(column(PartPicker::stockOfPart("00001"), "Part_ZJE").size(), 1);
}

// ------------------------------------------------------------------ offers

TEST_F(PartPickerShop, EachModeOffersItsPriceAndQuantity) {
    struct Case {
        const char* what;
        Pickers::PartRequest request;
        const char* part;
        List from;
        const char* price;
        const char* quantity;
        const char* stock;
    };
    // Count mode offers the warehouse stock rounded to a whole quantity.
    Pickers::PartRequest count = request(Mode::Stock, "主仓库");
    count.countMode = true;
    // 二号库 holds 2.5 of 00006, which makes the rounding case a tie.
    Pickers::PartRequest countTie = request(Mode::Stock, "二号库");
    countTie.countMode = true;
    // The request lacks the price right, but the price still comes out as 12.5.
    Pickers::PartRequest noPriceRight = request(Mode::Purchase, "", "00001", "供货商甲");
    noPriceRight.priceEditable = false;
    // In the cases, a purchase offers Lately_PurchasePrice and a purchase return offers
    // P_PurchasePrice1. A transfer or count offers the warehouse's Part_CB cost, and a sale offers
    // the khxsje price of the customer. A partner-list offer carries stock 0, and so does an offer
    // with no warehouse. The count cases round 7.6 to 8, keep -2 as it is, and turn 2.5 into 2. A
    // customer with no khxsje row for the part is offered 0. The estimate takes the row with an
    // empty customer code, which is 9.9.
    const Case cases[] = {
        {"purchase: latest purchase price", request(Mode::Purchase), "00001", List::AllParts, "12.5", "1",
         "0"},
        {"purchase without the price right", noPriceRight, "00001", List::PartnerParts, "12.5", "1", "0"},
        {"purchase return: planned price 1", request(Mode::PurchaseReturn, "主仓库", "00001"), "00001",
         List::AllParts, "10.1234", "1", "7.6"},
        {"purchase return from the supplier's list", request(Mode::PurchaseReturn, "主仓库", "00001"),
         "00001", List::PartnerParts, "10.1234", "1", "0"},
        {"transfer: the warehouse's cost", request(Mode::Stock, "主仓库"), "00001", List::AllParts, "11.2345",
         "1", "7.6"},
        {"count: the stock rounded", count, "00001", List::AllParts, "11.2345", "8", "7.6"},
        {"count: a negative stock", count, "00003", List::AllParts, "8", "-2", "-2"},
        {"count: a tie goes to the even number", countTie, "00006", List::AllParts, "38", "2", "2.5"},
        {"sale: the customer's last price", request(Mode::Sales, "主仓库", "00007"), "00001", List::AllParts,
         "35", "1", "0"},
        {"sale: never bought", request(Mode::Sales, "主仓库", "00007"), "00002", List::AllParts, "0", "1",
         "0"},
        {"sales return", request(Mode::SalesReturn, "", "00007"), "00001", List::PartnerParts, "35", "1",
         "0"},
        {"estimate: the price without a customer", request(Mode::Estimate), "00002", List::AllParts, "9.9",
         "1", "0"},
        {"repair order", request(Mode::RepairOrder, "主仓库"), "00001", List::AllParts, "0", "1", "0"},
    };
    // Each case checks the price, the quantity and the stock that the offer carries.
    for (const Case& c : cases) {
        PartPicker picker(dm(), c.request);
        const PartPicker::Offer o = picker.offer(c.part, c.from);
        EXPECT_EQ(o.price.toText(), c.price) << c.what;
        EXPECT_EQ(Quantity::toText(o.quantity), c.quantity) << c.what;
        EXPECT_EQ(Quantity::toText(o.stock), c.stock) << c.what;
    }
}

TEST_F(PartPickerShop, OtherPricesFollowTheFamily) {
    // Flattens the options into caption=price strings, keeping their order, so that a whole family
    // compares in one check.
    auto captions = [](const std::vector<PriceOption>& rows) {
        QStringList out;
        for (const PriceOption& o : rows)
            out << o.caption + "=" + o.price.toText();
        return out;
    };
    // The purchase family lists planned prices 1 to 3 and then the latest purchase price 12.5. The
    // fixture sets prices 2 and 3 to 2.5 and 3.5.
    EXPECT_EQ(captions(PartPicker(dm(), request(Mode::Purchase)).otherPrices("00001")),
              (QStringList{"计划进价1=10.1234", "计划进价2=2.5", "计划进价3=3.5", "最近进价=12.5"}));
    // A transfer lists the planned purchase prices without the latest one.
    EXPECT_EQ(captions(PartPicker(dm(), request(Mode::Stock, "主仓库")).otherPrices("00001")),
              (QStringList{"计划进价1=10.1234", "计划进价2=2.5", "计划进价3=3.5"}));
    // The repair order falls in the sales family: trade prices 20, 21 and 22, retail price 30, and
    // the customer 00007's last price of 35 from khxsje.
    EXPECT_EQ(captions(PartPicker(dm(), request(Mode::RepairOrder, "主仓库", "00007")).otherPrices("00001")),
              (QStringList{"批发价格1=20", "批发价格2=21", "批发价格3=22", "零售价格=30", "最近售价=35"}));
}

// ----------------------------------------------------------------- staging

TEST_F(PartPickerShop, LinesAreStagedUnderTheDocumentNumberAndTheOperatorAsTyped) {
    struct Case {
        Mode mode;
        const char* warehouse;
        const char* stock; // Part_SL of the staged line
    };
    // The staged Part_SL copies the offer's stock. It is 7.6 only where the mode offers the
    // warehouse stock, and 0 for the purchase and the sale.
    const Case cases[] = {{Mode::Purchase, "", "0"},
                          {Mode::PurchaseReturn, "主仓库", "7.6"},
                          {Mode::Stock, "主仓库", "7.6"},
                          {Mode::Sales, "主仓库", "0"}};
    for (const Case& c : cases) {
        // Empties the staging table so that each case's stagedCount is exactly 1.
        Sql::exec(db(), "delete from T_Table1");
        PartPicker picker(dm(), request(c.mode, c.warehouse, "00007"));
        const PartPicker::Offer o = picker.offer("00001", List::AllParts);
        // stage() returns the new line's Auto_ID. The price keeps four decimals and the quantity
        // keeps 1.125.
        const qint64 id = picker.stage(o, money("12.3456"), 1.125);
        QSqlQuery q =
            Sql::exec(db(), "select id,P_ID,dj,sl,U_Name,bz,Part_SL from T_Table1 where Auto_ID=:v0", {id});
        ASSERT_TRUE(Sql::next(q));
        EXPECT_EQ(q.value(0).toString(), kDoc);
        EXPECT_EQ(q.value(1).toString(), "00001");
        EXPECT_EQ(Currency::fromVariant(q.value(2)).toText(), "12.3456");
        EXPECT_EQ(Quantity::toText(q.value(3).toDouble()), "1.125");
        EXPECT_EQ(q.value(4).toString(), "admin");
        EXPECT_EQ(q.value(5).toString(), "");
        EXPECT_EQ(Quantity::toText(q.value(6).toDouble()), c.stock);
        EXPECT_EQ(picker.stagedCount(), 1);
    }
}

// Staging judges nothing (the entry box does); the save judges every staged
// line by the document's rule and moves nothing while one is refused.
TEST_F(PartPickerShop, StagingTheSamePartTwiceGivesTwoLinesAndTheSaveJudgesThem) {
    PartPicker picker(dm(), request(Mode::Purchase));
    const PartPicker::Offer o = picker.offer("00002", List::AllParts);
    // A zero price and a zero quantity are still staged.
    const qint64 first = picker.stage(o, money("0"), 0);
    const qint64 second = picker.stage(o, money("-3"), -2);
    // The line total is the price times the quantity: 0 × 0 = 0, and -3 × -2 = 6.
    EXPECT_EQ(column(picker.stagedLines(), "zje"), (QStringList{"0", "6"}));
    // save() returns an empty Check on success. When it refuses, it returns the refusal and writes
    // nothing.
    const Check refused = picker.save();
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text, QStringLiteral("配件编码：00002  数量必须大于0！"));
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {kDoc}), 0);
    EXPECT_EQ(picker.stagedCount(), 2);
    // Once both quantities are positive, the same two lines save.
    picker.setQuantity(first, 1);
    picker.setQuantity(second, 2);
    ASSERT_FALSE(picker.save());
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0 and P_ID='00002'", {kDoc}), 2);
}

TEST_F(PartPickerShop, EditsAndRemovalTouchOnlyTheLinesOfThisDocument) {
    // Both pickers are purchases. They differ only in linesKey, so their staged lines share
    // T_Table1.
    PartPicker mine(dm(), request(Mode::Purchase));
    Pickers::PartRequest otherRequest = request(Mode::Purchase);
    otherRequest.linesKey = kOtherDoc;
    PartPicker other(dm(), otherRequest);
    const qint64 a = mine.stage(mine.offer("00001", List::AllParts), money("1"), 1);
    const qint64 b = other.stage(other.offer("00001", List::AllParts), money("1"), 1);

    mine.setPrice(a, money("2.0209"));
    mine.setQuantity(a, 0.3);
    mine.setRemark(a, "左's \"前\"");
    // These edits aim at the other form's line, and the picker ignores them. Line b stays at dj=1
    // and sl=1.
    mine.setPrice(b, money("99"));
    mine.setQuantity(b, 99);
    mine.remove(b);
    QSqlQuery q = Sql::exec(db(), "select dj,sl,bz from T_Table1 where Auto_ID=:v0", {a});
    ASSERT_TRUE(Sql::next(q));
    EXPECT_EQ(Currency::fromVariant(q.value(0)).toText(), "2.0209");
    EXPECT_EQ(Quantity::toText(q.value(1).toDouble()), "0.3");
    // The quote and apostrophe characters are stored exactly as typed.
    EXPECT_EQ(q.value(2).toString(), "左's \"前\"");
    // Releases the open select before the following statements run on the same connection.
    q.finish();
    EXPECT_EQ(count("select count(*) from T_Table1 where Auto_ID=:v0 and dj=1 and sl=1", {b}), 1);
    EXPECT_EQ(mine.partOfLine(a), "00001");
    // A line of another document yields an empty part code.
    EXPECT_EQ(mine.partOfLine(b), "");

    mine.remove(a);
    EXPECT_EQ(mine.stagedCount(), 0);
    EXPECT_EQ(other.stagedCount(), 1);
}

// -------------------------------------------------------------------- save

TEST_F(PartPickerShop, SaveMovesEveryStagedLineIntoTheDocumentAsTheFamilySays) {
    struct Case {
        Mode mode;
        const char* warehouse;
        QStringList stock;   // Part_SL of the saved lines
        QStringList replace; // Replace_ZT
    };
    // Replace_ZT becomes 1 for the sales return and the estimate, and 0 for the purchase and the
    // transfer.
    const Case cases[] = {
        {Mode::Purchase, "", {"0", "0"}, {"0", "0"}},
        {Mode::Stock, "主仓库", {"7.6", "0"}, {"0", "0"}},
        {Mode::SalesReturn, "", {"0", "0"}, {"1", "1"}},
        {Mode::Estimate, "", {"0", "0"}, {"1", "1"}},
    };
    for (const Case& c : cases) {
        Sql::exec(db(), "delete from T_Table");
        Sql::exec(db(), "delete from T_Table1");
        // A line already on the document stays; another document's staged line is not moved.
        Sql::exec(db(), "insert into T_Table(id,P_ID,SL,DJ,U_Name) values(:v0,'00003',1,1,'admin')", {kDoc});
        Pickers::PartRequest otherRequest = request(c.mode, c.warehouse);
        otherRequest.linesKey = kOtherDoc;
        // The Offer is brace-initialised with only the part code, and it is staged under
        // kOtherDoc.
        PartPicker(dm(), otherRequest).stage({"00006"}, money("1"), 1);

        PartPicker picker(dm(), request(c.mode, c.warehouse));
        picker.stage(picker.offer("00001", List::AllParts), money("12.3456"), 1.5);
        // An offer taken from the partner list carries stock 0. That is why even the transfer
        // saves Part_SL 0 for this line.
        qint64 second = picker.stage(picker.offer("00002", List::PartnerParts), money("3"), 2);
        picker.setRemark(second, "加急");
        ASSERT_EQ(picker.save(), std::nullopt);

        // Leaves out the document's pre-existing 00003 line. Ordering by Auto_ID gives the lines
        // in staging order.
        const Statement saved{"select P_ID,SL,DJ,U_Name,bz,Part_SL,Replace_ZT from T_Table where id=:v0 and "
                              "P_ID<>'00003' order by Auto_ID",
                              {kDoc}};
        EXPECT_EQ(column(saved, "P_ID"), (QStringList{"00001", "00002"}));
        EXPECT_EQ(column(saved, "SL"), (QStringList{"1.5", "2"}));
        EXPECT_EQ(column(saved, "DJ"), (QStringList{"12.3456", "3"}));
        EXPECT_EQ(column(saved, "U_Name"), (QStringList{"admin", "admin"}));
        EXPECT_EQ(column(saved, "bz"), (QStringList{"", "加急"}));
        EXPECT_EQ(column(saved, "Part_SL"), c.stock);
        EXPECT_EQ(column(saved, "Replace_ZT"), c.replace);
        // The total of 3 is the pre-existing line plus the two saved ones.
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {kDoc}), 3);
        EXPECT_EQ(picker.stagedCount(), 0);
        // The other document's staged line stays staged, and nothing of it reaches T_Table.
        EXPECT_EQ(count("select count(*) from T_Table1 where id=:v0", {kOtherDoc}), 1);
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {kOtherDoc}), 0);
    }
}

TEST_F(PartPickerShop, SaveWithNothingStagedIsRefused) {
    PartPicker picker(dm(), request(Mode::Purchase));
    const Check refusal = picker.save();
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, "还没有选择配件，请先选择配件再保存！");
    // The refusal writes nothing at all to T_Table.
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}

TEST_F(PartPickerShop, AFailureOnTheSecondLineLeavesTheDocumentAndTheStagedLinesAsTheyWere) {
    Sql::exec(db(), "insert into T_Table(id,P_ID,SL,DJ,U_Name) values(:v0,'00003',1,1,'admin')", {kDoc});
    PartPicker picker(dm(), request(Mode::Purchase));
    for (const char* code : {"00001", "00002", "00006"})
        picker.stage(picker.offer(code, List::AllParts), money("1"), 1);
    // The document's table refuses the second line, as a full disk or a lock would.
    Sql::exec(db(), "create trigger refuse_second before insert on T_Table when new.P_ID='00002' "
                    "begin select raise(abort, 'disk full'); end");

    // The save throws DbError rather than returning a Check. It leaves no transaction open, the
    // document holds only its earlier line, and all three lines stay staged.
    EXPECT_THROW(picker.save(), DbError);
    EXPECT_FALSE(Transaction::isOpen(db()));
    EXPECT_EQ(column({"select P_ID from T_Table where id=:v0", {kDoc}}, "P_ID"), QStringList{"00003"});
    EXPECT_EQ(column(picker.stagedLines(), "P_ID"), (QStringList{"00001", "00002", "00006"}));

    // Once the fault is gone the same lines save.
    Sql::exec(db(), "drop trigger refuse_second");
    ASSERT_EQ(picker.save(), std::nullopt);
    // The total of 4 is the earlier 00003 line plus the three staged lines.
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {kDoc}), 4);
}

TEST_F(PartPickerShop, DiscardDeletesExactlyThisDocumentsStagedLines) {
    PartPicker picker(dm(), request(Mode::Sales, "主仓库", "00007"));
    picker.stage(picker.offer("00001", List::AllParts), money("1"), 1);
    picker.stage(picker.offer("00002", List::AllParts), money("1"), 1);
    Sql::exec(db(), "insert into T_Table1(id,P_ID,dj,sl,U_Name) values(:v0,'00001',1,1,'admin')",
              {kOtherDoc});
    // discard() returns the number of lines it deleted, here 2. The row under kOtherDoc is kept.
    EXPECT_EQ(picker.discard(), 2);
    EXPECT_EQ(count("select count(*) from T_Table1"), 1);
}

TEST_F(PartPickerShop, CaptionsAndFormsOfTheModes) {
    struct Case {
        Pickers::PartRequest request;
        const char* caption;
        const char* form;
    };
    Pickers::PartRequest given = request(Mode::Stock, "主仓库");
    given.caption = S("自定标题");
    // The cases show which mode picks which form. Purchase uses F_SelectSP, purchase return and
    // transfer use F_SelectSP1, and the sales family uses F_SelectSPck. A caption set in the
    // request replaces the built one. The customer name appears for the sale and the sales return,
    // but not for the repair order, although that request carries a name. The purchase return
    // shows its warehouse but not its supplier.
    const Case cases[] = {
        {request(Mode::Purchase, "", "00001", "供货商甲"), "选择配件(供货商：供货商甲)", "F_SelectSP"},
        {request(Mode::Purchase), "选择配件", "F_SelectSP"},
        {request(Mode::PurchaseReturn, "主仓库", "00001", "供货商甲"), "选择配件 当前仓库(主仓库)",
         "F_SelectSP1"},
        {request(Mode::Stock, "二号库"), "选择配件 当前仓库(二号库)", "F_SelectSP1"},
        {given, "自定标题", "F_SelectSP1"},
        {request(Mode::Sales, "主仓库", "00007", "客户乙"), "选择配件 当前仓库(主仓库) 客户：客户乙",
         "F_SelectSPck"},
        {request(Mode::SalesReturn, "", "00007", "客户乙"), "选择配件 客户：客户乙", "F_SelectSPck"},
        {request(Mode::RepairOrder, "主仓库", "", "客户乙"), "选择配件 当前仓库(主仓库)", "F_SelectSPck"},
        {request(Mode::Estimate), "选择配件", "F_SelectSPck"},
    };
    for (const Case& c : cases) {
        const PartPickerSettings s = PartPicker::settingsFor(c.request);
        EXPECT_EQ(s.caption, S(c.caption));
        EXPECT_EQ(s.formName, c.form);
    }
}
