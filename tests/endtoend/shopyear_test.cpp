// A year of a shop through every posting, with the shop's books checked
// after each step and its reports checked at the end against figures worked
// out by hand from the script.

#include "shopyear.h"

#include "businessreport.h"
#include "cashbank.h"
#include "expenses.h"
#include "moneyitems.h"
#include "payables.h"
#include "profitstatement.h"
#include "receivables.h"
#include "reopen.h"

using Kind = Purchase::Kind;
using SKind = Sales::Kind;
using Side = PartnerSettlement::Side;
using PS = ProfitStatement::Line;

namespace {
// Drives one shop's year through the ShopYear fixture's posting helpers and the modules' own
// calls, checking stock quantity and unit cost, partner balances and document settlements after
// each step. The steps share one database and run in script order, so each expected figure builds
// on every earlier posting and reversal; moving or dropping a step changes the numbers checked
// after it. Half way, the profit statement, one business-report day and the cash and bank totals
// are checked with everything posted. Six documents are then reversed and a July sale is posted.
// The year's reports, partner totals and account totals are then checked against what remains.
const QString Main = QStringLiteral("总库");
const QString Branch = QStringLiteral("分库");
const QString Cash = QStringLiteral("现金");
const QString Bank = QStringLiteral("银行");
const QString P1 = QStringLiteral("00001"); // 刹车片
const QString P2 = QStringLiteral("00002"); // 机油滤清器
const QString P3 = QStringLiteral("00003"); // 火花塞
const QString S1 = QStringLiteral("00001"); // 华通汽配
const QString S2 = QStringLiteral("00002"); // 远大配件
const QString C1 = QStringLiteral("00001"); // 零售客户
const QString C2 = QStringLiteral("00002"); // 鸿运车行

// Every date in the script falls in 2024, the year the reports at the end are asked for.
QDate day(int month, int d) {
    return QDate(2024, month, d);
}
} // namespace

// Adds assertion helpers over the ShopYear fixture's queries, so each step can state its expected
// figures as literal text.
class ShopYearTest : public ShopYear {
protected:
    // Quantity is compared as a double and unit cost as the money value written in the call, and
    // any failure names the part and warehouse.
    void expectStock(const QString& part, const QString& ware, double qty, const char* cost) {
        SCOPED_TRACE((part + QLatin1Char(' ') + ware).toStdString());
        EXPECT_DOUBLE_EQ(stockQty(part, ware), qty);
        EXPECT_EQ(stockCost(part, ware), C(cost));
    }
    // Only the lines named in the map are checked; any other line of the statement is left
    // unchecked.
    void expectProfit(const ProfitStatement::Amounts& a, const std::map<PS, const char*>& expected) {
        for (const auto& [line, amount] : expected)
            EXPECT_EQ(a[line], C(amount)) << ProfitStatement::lineName(line).toStdString();
    }
    void expectCash(const char* cash, const char* bank) {
        // Collects the year's totals per account. Comparing the whole map also fails if a third
        // account appears or one of the two is missing.
        std::map<QString, Currency> got;
        for (const CashBank::AccountTotal& t : CashBank::summary(db(), Period::year(2024), {}))
            got[t.account] = t.amount;
        EXPECT_EQ(got, (std::map<QString, Currency>{{Cash, C(cash)}, {Bank, C(bank)}}));
    }
    // The nine columns are compared in the order of the got vector, so the expected texts must
    // follow that same order; rq is the row's day as text.
    void expectBusinessDay(const BusinessReport::Row& r, const char* rq, const std::vector<const char*>& v) {
        SCOPED_TRACE(rq);
        EXPECT_EQ(r.rq, QString::fromUtf8(rq));
        const std::vector<Currency> got{r.received, r.issued, r.turnover, r.salesCost, r.discount,
                                        r.unpaid,   r.profit, r.loss,     r.gain};
        std::vector<Currency> want;
        for (const char* x : v)
            want.push_back(C(x));
        EXPECT_EQ(got, want);
    }
    // Finds the staging row that Reopen::stagePosted made for one part of a posted document under
    // the current operator, so a step can untick it or change the quantity taken.
    qint64 stagedId(const QString& docId, const QString& part) {
        return scalar("select Auto_ID from T_OpenTempSP where id=:v0 and P_ID=:v1 and U_Name=:v2",
                      {docId, part, ctx().OperatorName})
            .toLongLong();
    }
    // Runs a reversal and shows its result as the journal does: nothing may be shown.
    Reversal::Status reverse(const std::function<Reversal::Result(Messages&)>& routine) {
        // A messages object with no scripted answers: any message the result produces lands in its
        // log and fails the expectation, which reports the first text logged.
        ScriptedMessages messages;
        const Reversal::Result r = routine(messages);
        Reversal::show(r, messages);
        EXPECT_TRUE(messages.log.empty()) << (messages.log.empty() ? "" : messages.log[0].text.toStdString());
        return r.status;
    }
};

// Each step relies on the state the steps before it left. A failed ASSERT inside a step's lambda
// returns from that lambda only, so later steps still run and may report follow-on differences.
TEST_F(ShopYearTest, EveryPostingKeepsTheBooksAndTheYearEndFiguresAreTheScriptsOwn) {
    // Negative stock is allowed without a question until the last month.
    ctx().AllowNegativeStock = true;
    // Off, so a sale below zero posts without asking; the July step switches it on to see the
    // question.
    ctx().StockShortWarn = false;

    step("opening stock", [&] {
        // A falsy result means the opening quantity was saved; the three openings are given
        // moments one second apart.
        EXPECT_FALSE(PartBegin::save(dm(), P1, Main, 10, C("50"), QDateTime(day(1, 2), QTime(8, 0, 0))));
        EXPECT_FALSE(PartBegin::save(dm(), P2, Main, 20, C("8"), QDateTime(day(1, 2), QTime(8, 0, 1))));
        EXPECT_FALSE(PartBegin::save(dm(), P3, Branch, 5, C("12"), QDateTime(day(1, 2), QTime(8, 0, 2))));
    });

    // 10 × 60 + 20 × 10 = 800, 300 paid in cash: 500 owed.
    QString rk1;
    step("purchase with a part payment", [&] {
        // rk1 is kept so the purchase return can be taken from it and the supplier payment can be
        // set against it.
        rk1 = purchase(Kind::Purchase, day(1, 10), S1, Main, {{"00001", 10, "60"}, {"00003", 20, "10"}},
                       "300", "0", Cash);
        expectStock(P1, Main, 20, "55"); // (10 × 50 + 600) / 20
        expectStock(P3, Main, 20, "10");
        EXPECT_EQ(supplierBalance(S1), C("500"));
    });

    // 50 × 7 = 350 less a discount of 50, nothing paid: 300 owed.
    QString rk2;
    step("purchase on credit with a discount", [&] {
        // The discount does not enter the unit cost: 350, not 300, is added to the stock value in
        // the check below.
        rk2 = purchase(Kind::Purchase, day(1, 15), S2, Main, {{"00002", 50, "7"}}, "0", "50", Bank);
        expectStock(P2, Main, 70, "7.2857"); // (20 × 8 + 350) / 70 = 7.285714…
        EXPECT_EQ(supplierBalance(S2), C("300"));
    });

    // 5 of the purchase's 火花塞 go back, at 11 instead of the 10 paid: 55
    // due back, 20 refunded in cash.
    step("purchase return taken from the purchase, with a refund", [&] {
        // Stages every line of the purchase for the operator, then unticks the 刹车片 and takes 5 of
        // the 火花塞, so the return opens with that one line.
        Reopen::stagePosted(db(), rk1, ctx().OperatorName);
        Reopen::setTicked(db(), stagedId(rk1, P1), false);
        Reopen::setTakeQuantity(db(), stagedId(rk1, P3), 5);
        Purchase::PurchaseHeader form;
        form.kind = Kind::Return;
        // The number is taken for the return's own kind and date.
        form.number = *Purchase::nextNumber(db(), Kind::Return, day(2, 3), ctx());
        form.linesKey = dm().newLinesKey();
        form.date = day(2, 3);
        form.warehouse = Main;
        form.handler = QStringLiteral("张三");
        form.settlement = Cash;
        // Opening from rk1 fills in the supplier from the purchase, as the next check shows, and
        // loads the staged line at the purchase's price of 10.
        const Purchase::OpenResult opened = Purchase::openPurchase(db(), form, rk1, ctx(), day(2, 3));
        ASSERT_TRUE(opened.opened) << opened.error.toStdString();
        EXPECT_EQ(opened.header.supplierId, S1);
        Purchase::PurchaseDocument doc = Purchase::load(db(), opened.header);
        ASSERT_EQ(doc.lines.size(), 1u);
        EXPECT_EQ(doc.lines[0].partId, P3);
        EXPECT_DOUBLE_EQ(doc.lines[0].qty, 5);
        EXPECT_EQ(doc.lines[0].price, C("10"));
        // The price is changed on the scratch line and the document is reloaded, so the post sees
        // 5 × 11 = 55 rather than 50.
        ScratchLines::setPrice(db(), doc.lines[0].autoId, C("11"));
        doc = Purchase::load(db(), opened.header);
        // With 20 refunded, the supplier's balance falls by 55 and rises by 20: 500 − 55 + 20 =
        // 465.
        doc.header.paid = C("20");
        ScriptedMessages messages;
        const Purchase::PostResult r = Purchase::post(dm(), doc, messages, QTime(10, 0, 0));
        ASSERT_EQ(r.status, Purchase::PostResult::Status::Posted) << r.error.toStdString();
        // The remaining 15 keep the unit cost of 10. The 5 charged above cost on the return shows
        // later as the purchase return margin.
        expectStock(P3, Main, 15, "10");
        EXPECT_EQ(supplierBalance(S1), C("465"));
    });

    // 4 × 90 + 10 × 15 = 510, 200 received, 10 off: 300 owed.
    QString xs1;
    step("sale with a part payment and a discount", [&] {
        // xs1 is kept for the sales return, both receipts and its own reversal.
        xs1 = sale(SKind::Sale, day(2, 10), C2, Main, {{"00001", 4, "90"}, {"00002", 10, "15"}}, "200", "10",
                   Cash);
        // XS_CB on the sale header holds the sale's cost at the unit costs held at that moment.
        EXPECT_EQ(Currency::fromVariant(scalar("select XS_CB from PJ_CK where id=:v0", {xs1})),
                  C("292.857")); // 4 × 55 + 10 × 7.2857
        EXPECT_EQ(customerBalance(C2), C("300"));
    });

    // 20 sold from 15 held: the stock goes to −5.
    QString xs2;
    step("cash sale taking stock below zero", [&] {
        xs2 = sale(SKind::Sale, day(2, 10), C1, Main, {{"00003", 20, "18"}}, "360", "0", Cash);
        // Selling through zero leaves the unit cost at 10.
        expectStock(P3, Main, -5, "10");
        EXPECT_EQ(customerBalance(C1), C("0"));
    });

    // One 刹车片 of the sale comes back, on account.
    step("sales return taken from the sale", [&] {
        // Unticks the 机油滤清器 and takes one 刹车片, so only that line is copied into the return's
        // lines.
        Reopen::stagePosted(db(), xs1, ctx().OperatorName);
        Reopen::setTicked(db(), stagedId(xs1, P2), false);
        Reopen::setTakeQuantity(db(), stagedId(xs1, P1), 1);
        Sales::SalesHeader h;
        h.number = *Sales::nextNumber(db(), SKind::Return, day(2, 20), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = day(2, 20);
        h.customerId = C2;
        h.customerName = customerName(C2);
        h.warehouse = Main;
        h.handler = QStringLiteral("张三");
        h.settlement = Cash;
        // Copies the staged lines under the return's new key, priced as on the sale.
        const Reopen::CopyResult copied = Reopen::replaceLines(db(), h.linesKey, xs1, ctx().OperatorName,
                                                               LineQuantity::Document::SaleReturn);
        ASSERT_TRUE(copied.copied) << copied.error.toStdString();
        Sales::SalesDocument doc = Sales::load(db(), SKind::Return, h);
        // 1 × 90, the price the sale charged.
        ASSERT_EQ(doc.due(), C("90"));
        ScriptedMessages messages;
        const Sales::PostResult r = Sales::post(dm(), doc, messages, QTime(11, 0, 0));
        ASSERT_EQ(r.status, Sales::PostResult::Status::Posted) << r.error.toStdString();
        // 20 held after the purchase, 4 sold and 1 back: 17, still at 55.
        expectStock(P1, Main, 17, "55");
        // Nothing is paid on the return, so its 90 is set against the customer: 300 − 90 = 210.
        EXPECT_EQ(customerBalance(C2), C("210"));
    });

    // 250 in cash and 20 off against the sale's 300 still open.
    step("receipt with a discount", [&] {
        // The sale's paid and discount totals grow by this receipt's 250 and 20.
        settle(Side::Customer, day(3, 1), QTime(9, 0, 0), C2, "250", "20", Cash, {xs1});
        const Header h = customerDocument(xs1);
        EXPECT_EQ(h.paid, C("450"));
        EXPECT_EQ(h.discount, C("30"));
        EXPECT_EQ(customerBalance(C2), C("-60")); // 30 open on the sale, 90 owed back on the return
    });

    step("prepayment by a customer", [&] {
        // With no documents named, the whole 500 stays with the receipt, leaving the customer at
        // −500.
        settle(Side::Customer, day(3, 5), QTime(9, 0, 0), C1, "500", "0", Bank, {});
        EXPECT_EQ(customerBalance(C1), C("-500"));
    });

    step("supplier payment with a discount", [&] {
        // rk1's paid grows from 300 to 700, and 800 − 700 − 15 leaves 85 open.
        settle(Side::Supplier, day(3, 10), QTime(10, 0, 0), S1, "400", "15", Cash, {rk1});
        const Header h = supplierDocument(rk1);
        EXPECT_EQ(h.paid, C("700"));
        EXPECT_EQ(h.discount, C("15"));
        EXPECT_EQ(supplierBalance(S1), C("50")); // 85 open on the purchase, 35 owed back on the return
    });

    // 500 against 300 open: 200 stays with the payment as paid in advance.
    QString fk2;
    step("supplier payment beyond what is owed", [&] {
        fk2 = settle(Side::Supplier, day(3, 12), QTime(10, 0, 0), S2, "500", "0", Bank, {rk2});
        // The payment document's paid shows the 200 not applied to rk2.
        EXPECT_EQ(supplierDocument(fk2).paid, C("200"));
        EXPECT_EQ(supplierBalance(S2), C("-200"));
    });

    QString db1;
    step("transfer into a warehouse without the part", [&] {
        // Main goes from 17 to 12, and Branch, which held no 刹车片, takes the sender's cost of 55.
        db1 = stockDocument(StockDocument::Kind::Transfer, day(4, 2), Main, Branch, {{"00001", 5, "55"}});
        expectStock(P1, Main, 12, "55");
        expectStock(P1, Branch, 5, "55");
    });

    // The receiving warehouse holds −5 at 10: (5 × 10 + 5 × 12) / 10.
    step("transfer into negative stock", [&] {
        stockDocument(StockDocument::Kind::Transfer, day(4, 2), Branch, Main, {{"00003", 5, "12"}});
        // The sending warehouse keeps its cost of 12 at zero quantity.
        expectStock(P3, Branch, 0, "12");
        expectStock(P3, Main, 0, "11");
    });

    QString bs1;
    step("loss", [&] {
        // 70 − 10 sold − 2 lost = 58; a loss leaves the unit cost unchanged.
        bs1 = stockDocument(StockDocument::Kind::Loss, day(4, 15), Main, {}, {{"00002", 2, "7.2857"}});
        expectStock(P2, Main, 58, "7.2857");
    });

    QString by1;
    step("gain", [&] {
        // Branch held 5 at 55 after the transfer, and one more makes 6.
        by1 = stockDocument(StockDocument::Kind::Overflow, day(4, 15), Branch, {}, {{"00001", 1, "55"}});
        expectStock(P1, Branch, 6, "55");
    });

    step("stock count and its correction", [&] {
        StockCount::FromStock request;
        request.warehouse = Main;
        // Main holds 刹车片, 机油滤清器 and 火花塞 (the last at zero), hence 3 lines.
        StockCount::Created c =
            StockCount::createFromStock(db(), request, QDateTime(day(5, 6), QTime(9, 0, 0)));
        ASSERT_FALSE(c.refusal);
        EXPECT_EQ(c.lines, 3);
        c.sheet.handler = QStringLiteral("张三");
        // Counts 11 of the 12 刹车片 held (a loss of 1) and 60 of the 58 机油滤清器 (a gain of 2); the 火花塞
        // line is left as created.
        for (const auto& [part, counted] : {std::pair{P1, 11.0}, std::pair{P2, 60.0}}) {
            const qint64 id =
                scalar("select id from StockPD where pd_id=:v0 and P_ID=:v1", {c.sheet.number, part})
                    .toLongLong();
            ASSERT_FALSE(StockCount::setCounted(db(), id, counted));
        }
        // Scripts a yes answer for the correction's question.
        ScriptedMessages yes;
        yes.answer(true);
        const StockCount::CorrectionResult r =
            StockCount::correct(dm(), c.sheet, yes, QDateTime(day(5, 6), QTime(17, 0, 0)));
        ASSERT_EQ(r.status, StockCount::CorrectionResult::Status::Corrected) << r.error.toStdString();
        EXPECT_EQ(r.lossRows, 1);
        EXPECT_EQ(r.gainRows, 1);
        expectStock(P1, Main, 11, "55");
        expectStock(P2, Main, 60, "7.2857");
        expectStock(P3, Main, 0, "11");
    });

    // 2 × 95 + 2 hours × 35 + 10 other charges = 270, 100 received.
    QString wx1;
    step("repair order with labour", [&] {
        // The fixture's repair order for C2 takes two 刹车片 from Main, which gives the cost of 2 ×
        // 55 = 110 and the drop from 11 to 9.
        Repair::RepairOrder o = repairOrder(day(5, 20), day(5, 21), Main);
        ASSERT_EQ(o.total(), C("270"));
        ScriptedMessages messages;
        const Repair::PostResult r = Repair::post(dm(), o, messages, QTime(15, 0, 0));
        ASSERT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
        EXPECT_EQ(r.cost, C("110"));
        wx1 = r.number;
        expectStock(P1, Main, 9, "55");
        // −60 before, plus the 170 left unpaid on the 270: 110.
        EXPECT_EQ(customerBalance(C2), C("110"));
    });

    // 100 in cash: the sale's last 30 first (oldest first), 70 to the repair.
    step("receipt over a sale and a repair order", [&] {
        settle(Side::Customer, day(6, 1), QTime(9, 0, 0), C2, "100", "0", Cash, {xs1, wx1});
        EXPECT_EQ(customerDocument(xs1).paid, C("480"));
        EXPECT_EQ(customerDocument(wx1).paid, C("170"));
        // 110 − 100 = 10.
        EXPECT_EQ(customerBalance(C2), C("10"));
    });

    step("expenses and other income", [&] {
        using MK = MoneyItems::Kind;
        // The three items are added before any record uses them; a falsy result means each one was
        // added.
        for (const auto& [kind, name] : {std::pair{MK::Expense, "房租"}, std::pair{MK::Expense, "水电"},
                                         std::pair{MK::Income, "废品回收"}})
            ASSERT_FALSE(MoneyItems::add(db(), kind, QString::fromUtf8(name), {}));
        // Saves one record dated 3 June and returns the id it was stored under, which the last
        // call uses to remove it.
        const auto record = [&](MK kind, const char* item, const char* amount, const QString& account) {
            MoneyRecords::MoneyRecord r;
            r.item = QString::fromUtf8(item);
            r.amount = C(amount);
            r.date = day(6, 3);
            r.handler = QStringLiteral("张三");
            r.account = account;
            EXPECT_FALSE(MoneyRecords::save(dm(), kind, r, QTime(16, 0, 0)));
            return r.id;
        };
        record(MK::Expense, "房租", "1200", Bank);
        record(MK::Expense, "水电", "300.50", Cash);
        record(MK::Income, "废品回收", "80", Cash);
        // The 99 record is saved and removed at once, so expenses stay at 1200 + 300.50 = 1500.50.
        EXPECT_TRUE(MoneyRecords::remove(dm(), MK::Expense, record(MK::Expense, "水电", "99", Cash)));
    });

    step("cash and bank movements", [&] {
        // Saves one deposit or withdrawal dated 5 June and returns the group it was stored under.
        const auto movement = [&](CashBank::MoveKind kind, const QString& account, const char* amount) {
            CashBank::Movement m;
            m.kind = kind;
            m.account = account;
            m.amount = C(amount);
            m.moment = QDateTime(day(6, 5), QTime(9, 0, 0));
            m.handler = QStringLiteral("张三");
            QString group;
            EXPECT_FALSE(CashBank::save(dm(), m, group, QDateTime(day(6, 5), QTime(9, 0, 0))));
            return group;
        };
        movement(CashBank::MoveKind::Deposit, Cash, "1000");
        movement(CashBank::MoveKind::Withdrawal, Bank, "200");
        CashBank::Transfer t;
        t.fromAccount = Cash;
        t.toAccount = Bank;
        t.amount = C("800");
        t.date = day(6, 5);
        t.handler = QStringLiteral("张三");
        QString group;
        EXPECT_FALSE(CashBank::save(dm(), t, group, QDateTime(day(6, 5), QTime(9, 30, 0))));
        const QString mistaken = movement(CashBank::MoveKind::Deposit, Bank, "999");
        // The removal names the account and amount as well as the group; the later bank totals
        // show no trace of the 999.
        EXPECT_TRUE(CashBank::remove(dm(), mistaken, Bank, C("999")));
    });

    // Half way: everything posted, nothing reversed.
    {
        SCOPED_TRACE("before the reversals");
        expectProfit(
            ProfitStatement::amounts(db()),
            {{PS::SalesIncome, "1020"}, // 480 + 360 − 90 + 270: the receipt's discount lowers the sale
             {PS::GainIncome, "69.57"}, // 55 + 2 × 7.2857 (14.57)
             {PS::PurchaseReturnMargin, "5"},
             {PS::OtherIncome, "80"},
             {PS::Income, "1174.57"},
             {PS::SalesCost, "547.857"},     // 292.857 + 200 − 55 + 110
             {PS::LossExpenditure, "69.57"}, // 2 × 7.2857 (14.57) + 55
             {PS::Expenses, "1500.50"},
             {PS::Expenditure, "2117.927"},
             {PS::Profit, "-943.357"}});
        // The two sales of 10 February: issued 360 + 150 + 360, 30 off
        // (10 on the sale, 20 with the receipt), nothing open.
        const auto rows = BusinessReport::rows(db(), BusinessReport::Span::Day, Period::day(day(2, 10)), {});
        // Only 10 February has business in this one-day period.
        ASSERT_EQ(rows.size(), 1u);
        expectBusinessDay(rows[0], "2024-02-10",
                          {"0", "870", "840", "492.857", "30", "0", "347.143", "0", "0"});
        // The year-end cash of 749.50 plus the 200 and 360 that the two later-reversed sales took
        // in gives 1309.50; the reversals leave the bank at 4400.
        expectCash("1309.50", "4400");
    }

    // The 20 come back at the 10 they left with into 0 held: (0 × 11 + 200) / 20.
    step("reversal of a paid cash sale", [&] {
        // A paid cash sale leaves the customer's balance untouched when posted and when reversed,
        // so C1 stays at its −500 prepayment.
        EXPECT_EQ(reverse([&](Messages&) { return Sales::reverse(dm(), xs2); }), Reversal::Status::Reversed);
        expectStock(P3, Main, 20, "10");
        EXPECT_EQ(customerBalance(C1), C("-500"));
    });

    // What the two receipts gave it (250 and 20, and 30) goes back to them as
    // money paid in advance.
    step("reversal of a sale settled by later receipts", [&] {
        // 9 + 4 = 13 and 60 + 10 = 70: all 4 刹车片 of the sale come back, although one had already
        // come back with the return.
        EXPECT_EQ(reverse([&](Messages&) { return Sales::reverse(dm(), xs1); }), Reversal::Status::Reversed);
        expectStock(P1, Main, 13, "55");
        expectStock(P2, Main, 70, "7.2857");
        EXPECT_EQ(customerBalance(C2), C("-290")); // −90 return, −270 and −30 receipts, +100 repair
    });

    step("reversal of a transfer", [&] {
        EXPECT_EQ(reverse([&](Messages& m) { return StockDocument::reverseTransfer(dm(), db1, m); }),
                  Reversal::Status::Reversed);
        // The 5 move back: Main 13 + 5, Branch 6 − 5.
        expectStock(P1, Main, 18, "55");
        expectStock(P1, Branch, 1, "55");
    });

    step("reversal of a loss", [&] {
        EXPECT_EQ(reverse([&](Messages& m) { return StockDocument::reverseNote(dm(), bs1, Main, m); }),
                  Reversal::Status::Reversed);
        // 70 + the 2 that were lost.
        expectStock(P2, Main, 72, "7.2857");
    });

    // The payment's 300 goes back to it: 500 paid in advance. The 350 the
    // purchase brought leaves the stock value: (72 × 7.2857 − 350) / 22.
    step("reversal of a purchase settled by a later payment", [&] {
        EXPECT_EQ(reverse([&](Messages&) { return Purchase::reverse(dm(), rk2); }),
                  Reversal::Status::Reversed);
        // 72 × 7.2857 − 350 = 174.57, and 174.57 / 22 = 7.935.
        expectStock(P2, Main, 22, "7.935");
        EXPECT_EQ(supplierDocument(fk2).paid, C("500"));
        EXPECT_EQ(supplierBalance(S2), C("-500"));
    });

    step("reversal of a gain", [&] {
        EXPECT_EQ(reverse([&](Messages& m) { return StockDocument::reverseNote(dm(), by1, Branch, m); }),
                  Reversal::Status::Reversed);
        // 1 − 1 = 0, with the cost left at 55.
        expectStock(P1, Branch, 0, "55");
    });

    step("sale refused for want of stock, then posted below zero after the question", [&] {
        // With negative stock refused, the sale of 10 from Branch, which holds none, must stop
        // before a header is written.
        ctx().AllowNegativeStock = false;
        const int headers = count("select count(*) from PJ_CK");
        ScriptedMessages refused;
        EXPECT_EQ(
            sale(SKind::Sale, day(7, 1), C1, Branch, {{"00003", 10, "20"}}, "0", "0", Cash, refused).status,
            Sales::PostResult::Status::Short);
        ASSERT_EQ(refused.log.size(), 1u);
        EXPECT_TRUE(refused.log[0].text.startsWith(Sales::ShortageRefusalText));
        EXPECT_EQ(count("select count(*) from PJ_CK"), headers);
        // T_Table is emptied between the two attempts, which stage the same line again.
        exec("delete from T_Table");

        ctx().AllowNegativeStock = true;
        // Allowed but warned: the post asks once, and the scripted yes lets it through.
        ctx().StockShortWarn = true;
        ScriptedMessages asked;
        asked.answer(true);
        EXPECT_EQ(
            sale(SKind::Sale, day(7, 1), C1, Branch, {{"00003", 10, "20"}}, "0", "0", Cash, asked).status,
            Sales::PostResult::Status::Posted);
        ASSERT_EQ(asked.log.size(), 1u);
        EXPECT_TRUE(asked.log[0].text.startsWith(Sales::ShortageQuestionText));
        // 0 − 10 at the branch's cost of 12; the sale's 200 on account moves C1 from −500 to −300.
        expectStock(P3, Branch, -10, "12");
        EXPECT_EQ(customerBalance(C1), C("-300"));
    });

    // ---- The year's end ----
    expectStock(P1, Main, 18, "55");
    expectStock(P2, Main, 22, "7.935");
    expectStock(P3, Main, 20, "10");
    expectStock(P1, Branch, 0, "55");
    expectStock(P3, Branch, -10, "12");
    // Five rows: the three parts in Main, plus 刹车片 and 火花塞 in Branch, the zero ones included.
    EXPECT_EQ(count("select count(*) from Stock"), 5);

    // Left: the sales return, the repair order and the July sale; the return
    // to the supplier; the count's loss of 1 × 55 and gain of 2 × 7.2857 (14.57).
    expectProfit(ProfitStatement::amounts(db()), {{PS::SalesIncome, "380"}, // −90 + 270 + 200
                                                  {PS::GainIncome, "14.57"},
                                                  {PS::CostDownIncome, "0"},
                                                  {PS::PurchaseReturnMargin, "5"},
                                                  {PS::GoodsIncome, "19.57"},
                                                  {PS::OtherIncome, "80"},
                                                  {PS::Income, "479.57"},
                                                  {PS::SalesCost, "175"}, // −55 + 110 + 120
                                                  {PS::LossExpenditure, "55"},
                                                  {PS::CostUpExpenditure, "0"},
                                                  {PS::GoodsExpenditure, "55"},
                                                  {PS::Expenses, "1500.50"},
                                                  {PS::Expenditure, "1730.50"},
                                                  {PS::Profit, "-1250.93"}});
    // May: 270 − 110 on the repair, plus the count's 14.57 gain less its 55 loss: 160 − 40.43 =
    // 119.57.
    expectProfit(ProfitStatement::amounts(db(), Period::month(2024, 5)),
                 {{PS::SalesIncome, "270"}, {PS::SalesCost, "110"}, {PS::Profit, "119.57"}});
    // February: the return's −90 less its −55 cost is −35, plus the purchase return margin of 5
    // from 3 February: −30.
    expectProfit(ProfitStatement::amounts(db(), Period::month(2024, 2)),
                 {{PS::SalesIncome, "-90"}, {PS::SalesCost, "-55"}, {PS::Profit, "-30"}});

    // Days with something left: 入库, 出库, 营业, 成本, 优惠, 欠款, 利润, 报损, 报溢.
    const auto rows = BusinessReport::rows(db(), BusinessReport::Span::Day, Period::year(2024), {});
    // Eight days remain; days whose postings were all reversed, and days with only receipts,
    // payments or money records, have no row.
    ASSERT_EQ(rows.size(), 8u);
    // The opening stock: 10 × 50 + 20 × 8 + 5 × 12 = 720.
    expectBusinessDay(rows[0], "2024-01-02", {"720", "0", "0", "0", "0", "0", "0", "0", "0"});
    expectBusinessDay(rows[1], "2024-01-10", {"800", "0", "0", "0", "0", "0", "0", "0", "0"});
    // The purchase return: 5 × 11 taken out as −55.
    expectBusinessDay(rows[2], "2024-02-03", {"-55", "0", "0", "0", "0", "0", "0", "0", "0"});
    expectBusinessDay(rows[3], "2024-02-20", {"0", "-90", "-90", "-55", "0", "-90", "-35", "0", "0"});
    // Only the 火花塞 transfer is left, 5 × 12 both in and out.
    expectBusinessDay(rows[4], "2024-04-02", {"60", "60", "0", "0", "0", "0", "0", "0", "0"});
    // The count: gain 2 × 7.2857 in, loss 1 × 55 out, profit 14.57 − 55 = −40.43.
    expectBusinessDay(rows[5], "2024-05-06", {"14.57", "55", "0", "0", "0", "0", "-40.43", "-55", "14.57"});
    expectBusinessDay(rows[6], "2024-05-20", {"0", "0", "270", "110", "0", "100", "160", "0", "0"});
    // The July sale: 10 × 20 = 200 on account at a cost of 10 × 12 = 120.
    expectBusinessDay(rows[7], "2024-07-01", {"0", "200", "200", "120", "0", "200", "80", "0", "0"});

    // The printed summaries of the count's day and of the repair order's day.
    const auto summary = [&](const BusinessReport::Row& r, const std::map<QString, QString>& expected) {
        SCOPED_TRACE(r.rq.toStdString());
        // Builds the print job for one day and checks its variables as text formatted with two
        // decimals.
        const PrintJob job = BusinessReport::summaryJob(db(), BusinessReport::Span::Day, r, {});
        for (const auto& [name, text] : expected)
            EXPECT_EQ(job.variable(name), text) << name.toStdString();
    };
    summary(rows[5], {{"入库总额", "14.57"},
                      {"出库总额", "55.00"},
                      {"当日报损", "55.00"},
                      {"当日报溢", "14.57"},
                      {"当日毛利", "-40.43"},
                      {"报溢入库", "14.57"},
                      {"报损出库", "55.00"},
                      {"营业总额", "0.00"},
                      {"配件销售金额", "0.00"}});
    // 配件销售金额 is the parts' 2 × 95 = 190 of the 270 total, without the labour and other charges.
    summary(rows[6], {{"营业总额", "270.00"},
                      {"销售成本", "110.00"},
                      {"欠款金额", "100.00"},
                      {"当日毛利", "160.00"},
                      {"配件销售金额", "190.00"},
                      {"配件销售成本", "110.00"},
                      {"出库总额", "0.00"}});

    // Receivables and payables per partner: due, paid, discount, open.
    Receivables::Filters rf;
    rf.allAccounts = true;
    const auto receivables = moneyRows(Receivables::customerTotals(rf), 2);
    // C1: the July sale's 200 due, against the 500 prepaid.
    EXPECT_EQ(receivables.value(C1), (std::vector<Currency>{C("200"), C("500"), C("0"), C("-300")}));
    // C2: due −90 + 270; paid 250 + 30 + 170; discount the receipt's 20; open 180 − 450 − 20 =
    // −290.
    EXPECT_EQ(receivables.value(C2), (std::vector<Currency>{C("180"), C("450"), C("20"), C("-290")}));
    EXPECT_EQ(customerBalance(C1), C("-300"));
    EXPECT_EQ(customerBalance(C2), C("-290"));
    Payables::Filters pf;
    pf.allAccounts = true;
    const auto payables = moneyRows(Payables::supplierTotals(pf), 2);
    // S1: due 800 − 55; paid 300 − 20 + 400; open 745 − 680 − 15 = 50.
    EXPECT_EQ(payables.value(S1), (std::vector<Currency>{C("745"), C("680"), C("15"), C("50")}));
    // S2: the reversed purchase leaves nothing due, so all 500 paid stays open in the shop's
    // favour.
    EXPECT_EQ(payables.value(S2), (std::vector<Currency>{C("0"), C("500"), C("0"), C("-500")}));
    EXPECT_EQ(supplierBalance(S1), C("50"));
    EXPECT_EQ(supplierBalance(S2), C("-500"));

    // 现金: 1000 − 300 + 20 + 250 − 400 + 100 + 100 + 1000 − 800 − 300.50 + 80;
    // 银行: 5000 + 500 − 500 − 200 + 800 − 1200.
    expectCash("749.50", "4400");

    expectAnalysesAsPlainJoins(2024);
}
