// Money that changes hands is whole cents, whatever decimals the logic is
// handed: a line's amount is its price (four decimals) times its quantity
// rounded to the cent, and totals, payments, discounts, opening balances,
// cash and bank movements and expenses are stored in cents. Prices and costs
// keep four decimals. An amount beyond the money range is refused in Chinese.

#include "shopyear.h"

#include "cashbank.h"
#include "customers.h"
#include "expenses.h"
#include "moneyitems.h"
#include "settlementmethods.h"
#include "suppliers.h"

// A fixture on ShopYear that adds one reader: the total of a single cash or bank account.
class Cents : public ShopYear {
protected:
    // Takes the account's row from CashBank::summary over the days 2000-01-01 to 2099-12-31, with
    // an empty third argument, and returns its amount.
    Currency accountTotal(const QString& account) {
        for (const CashBank::AccountTotal& t :
             CashBank::summary(db(), Period::days(QDate(2000, 1, 1), QDate(2099, 12, 31)), {}))
            if (t.account == account) return t.amount;
        // An account that no summary row names gives a default Currency rather than an error.
        return {};
    }
};

// 10.12345 × 3: the price keeps 10.1234, the line and the document owe 30.37,
// and paying the 30.37 shown settles the document and the supplier.
TEST_F(Cents, APurchaseAtAFourDecimalPriceOwesWholeCentsAndAPaymentSettlesIt) {
    QString earlier, number;
    // This earlier purchase leaves 7 × 100 = 700.00 owed to supplier 00001. That is why the
    // balance below reads 730.37, and why the payment lists both documents.
    step("earlier purchase", [&] {
        earlier = purchase(Purchase::Kind::Purchase, QDate(2024, 2, 1), QStringLiteral("00001"),
                           QStringLiteral("总库"), {{"00002", 7, "100"}}, "0", "0", QStringLiteral("现金"));
    });
    step("purchase", [&] {
        number =
            purchase(Purchase::Kind::Purchase, QDate(2024, 3, 1), QStringLiteral("00001"),
                     QStringLiteral("总库"), {{"00001", 3, "10.12345"}}, "0", "0", QStringLiteral("现金"));
    });
    const Header h = supplierDocument(number);
    // The price is held as 10.1234, so the line is 10.1234 × 3 = 30.3702, which rounds to 30.37.
    EXPECT_EQ(h.due, C("30.37"));
    // 700.00 from the earlier purchase plus 30.37 from this one.
    EXPECT_EQ(supplierBalance(), C("730.37"));
    EXPECT_EQ(Currency::fromVariant(scalar("select Dj from StockChange where id=:v0", {number})),
              C("10.1234"));
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("10.1234")) << "the cost keeps four decimals";

    step("payment", [&] {
        // 730.37 is the whole balance, spread over both listed documents, so each one ends paid in
        // full.
        settle(PartnerSettlement::Side::Supplier, QDate(2024, 3, 2), QTime(9, 0, 0), QStringLiteral("00001"),
               "730.37", "0", QStringLiteral("现金"), {earlier, number});
    });
    EXPECT_EQ(supplierBalance(), C("0"));
    EXPECT_EQ(supplierDocument(number).paid, C("30.37"));
    // An empty list of open documents means neither purchase is still owing anything.
    EXPECT_TRUE(
        PartnerSettlement::openDocuments(db(), PartnerSettlement::Side::Supplier, QStringLiteral("00001"))
            .empty())
        << "the document is settled";
}

// What the logic is handed with more than two decimals is stored in cents:
// the document's own amounts, the balances they move and the cash they move.
TEST_F(Cents, PaymentsDiscountsAndChargesHandedWithMoreDecimalsAreStoredInCents) {
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 10, "5");
    QString purchaseNo, saleNo;
    step("purchase", [&] {
        purchaseNo = purchase(Purchase::Kind::Purchase, QDate(2024, 3, 1), QStringLiteral("00002"),
                              QStringLiteral("总库"), {{"00001", 1.5, "7.3333"}}, "5.005", "0.0049",
                              QStringLiteral("银行"));
    });
    // 7.3333 × 1.5 = 10.99995 → 11.00; paid 5.005 → 5.00 (a tie to even); discount 0.0049 → 0.00.
    const Header p = supplierDocument(purchaseNo);
    EXPECT_EQ(p.due, C("11"));
    EXPECT_EQ(p.paid, C("5"));
    EXPECT_EQ(p.discount, C("0"));
    // 11.00 due − 5.00 paid − 0.00 discount = 6.00 still owed to supplier 00002.
    EXPECT_EQ(supplierBalance(QStringLiteral("00002")), C("6"));

    step("sale", [&] {
        saleNo = sale(Sales::Kind::Sale, QDate(2024, 3, 1), QStringLiteral("00002"), QStringLiteral("总库"),
                      {{"00002", 3, "2.3456"}}, "3.333", "0.015", QStringLiteral("现金"));
    });
    // 2.3456 × 3 = 7.0368 → 7.04; received 3.333 → 3.33; discount 0.015 → 0.02.
    const Header s = customerDocument(saleNo);
    EXPECT_EQ(s.due, C("7.04"));
    EXPECT_EQ(s.paid, C("3.33"));
    EXPECT_EQ(s.discount, C("0.02"));
    // 7.04 due − 3.33 received − 0.02 discount = 3.69.
    EXPECT_EQ(customerBalance(), C("3.69"));

    // A receipt of 1.005 with a discount of 0.0051: 1.00 and 0.01.
    step("receipt", [&] {
        // 1.005 rounds to 1.00, a tie to even as with 5.005 above.
        settle(PartnerSettlement::Side::Customer, QDate(2024, 3, 2), QTime(9, 0, 0), QStringLiteral("00002"),
               "1.005", "0.0051", QStringLiteral("现金"), {saleNo});
    });
    // 3.69 − 1.00 received − 0.01 discount = 2.68.
    EXPECT_EQ(customerBalance(), C("2.68"));
    // The receipt adds to the sale's own figures: paid 3.33 + 1.00 = 4.33, and discount 0.02 +
    // 0.01 = 0.03.
    EXPECT_EQ(customerDocument(saleNo).paid, C("4.33"));
    EXPECT_EQ(customerDocument(saleNo).discount, C("0.03"));

    // A repair order: the labour line's amount, other charges, received.
    Repair::RepairHeader rh;
    rh.number = Repair::nextNumber(db(), QDate(2024, 3, 3), QTime(10, 0, 0));
    rh.linesKey = dm().newLinesKey();
    rh.date = QDate(2024, 3, 3);
    rh.customerId = QStringLiteral("00002");
    rh.customerName = customerName(rh.customerId);
    rh.pickupDate = rh.date;
    rh.warehouse = QStringLiteral("总库");
    rh.handler = QStringLiteral("张三");
    rh.settlement = QStringLiteral("现金");
    // 5.555 is a tie that rounds to even, giving 5.56. The PJ_CK check below confirms it.
    rh.otherCharges = C("5.555");
    // 10.005 is a tie to even that comes down to 10.00, the opposite direction from 5.555.
    rh.received = C("10.005");
    // The parts line is 1 × 1.2345, which counts as 1.23 in the order's total.
    ScratchLines::add(db(), rh.linesKey, ctx().OperatorName, QStringLiteral("00002"), 1, C("1.2345"), {});
    // The labour line is 1.5 × 33.3333 = 49.99995, which becomes 50.00 once loaded.
    RepairItems::stage(db(), rh.linesKey, ctx().OperatorName, QStringLiteral("R01"), 1.5, C("33.3333"));
    // Here, as with each add or save call in these tests, a false return is what lets the test go
    // on.
    ASSERT_FALSE(RepairItems::saveStaged(db(), rh.linesKey));
    // The order is loaded from the saved lines, so the labour amount is checked as the posting
    // will see it.
    Repair::RepairOrder order = Repair::load(db(), rh);
    ASSERT_EQ(order.labour.size(), 1u);
    EXPECT_EQ(order.labour[0].amount, C("50")); // 49.99995
    step("repair", [&] {
        ScriptedMessages m;
        const Repair::PostResult r = Repair::post(dm(), order, m, QTime(10, 0, 0));
        ASSERT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
        // The posting hands back the number it actually used, and that number replaces the one
        // taken before posting.
        rh.number = r.number;
    });
    // Parts 1.23 + labour 50 + other 5.56 = 56.79; received 10.00.
    const Header w = customerDocument(rh.number);
    EXPECT_EQ(w.due, C("56.79"));
    EXPECT_EQ(w.paid, C("10"));
    EXPECT_EQ(Currency::fromVariant(scalar("select Other_je from PJ_CK where id=:v0", {rh.number})),
              C("5.56"));
    // 2.68 left from the sale + 56.79 due − 10.00 received = 49.47.
    EXPECT_EQ(customerBalance(), C("49.47"));
}

// The figures for what is no document: an expense of 500.12345, a
// customer's opening balance of 12.34567, an account's opening amount of
// 1000.12345, a deposit and a transfer.
TEST_F(Cents, OpeningBalancesCashMovementsAndExpensesAreStoredInCents) {
    Customers::CustomerRecord c;
    c.C_ID = QStringLiteral("00009");
    c.C_Name = QStringLiteral("新客户");
    c.C_Type = QStringLiteral("00000001");
    // 12.34567 becomes 12.35. It appears on the customer row and as YS_je of a PJ_CK row for that
    // customer, both checked below.
    c.Customer_Qcje = C("12.34567");
    ASSERT_FALSE(Customers::add(db(), c, QDateTime(QDate(2024, 1, 1), QTime(9, 0, 0))));
    EXPECT_EQ(customerBalance(QStringLiteral("00009")), C("12.35"));
    EXPECT_EQ(Currency::fromVariant(scalar("select Customer_Qcje from CustomerBasic where C_ID='00009'")),
              C("12.35"));
    EXPECT_EQ(Currency::fromVariant(scalar("select YS_je from PJ_CK where C_id='00009'")), C("12.35"));
    // The ledger's invariants must still hold after the opening balance is written.
    EXPECT_TRUE(LedgerInvariants::hold(db()));

    Suppliers::SupplierRecord s;
    s.Provide_id = QStringLiteral("00009");
    s.Provide_Name = QStringLiteral("新供货商");
    // A negative opening balance is rounded the same way: −3.3351 becomes −3.34.
    s.Provide_Qcje = C("-3.3351");
    ASSERT_FALSE(Suppliers::add(db(), s, QDateTime(QDate(2024, 1, 1), QTime(9, 0, 0))));
    EXPECT_EQ(supplierBalance(QStringLiteral("00009")), C("-3.34"));

    // The account's opening amount of 1000.12345 is kept as 1000.12 in S_Money.
    ASSERT_FALSE(SettlementMethods::add(db(), {QStringLiteral("微信"), C("1000.12345")}));
    EXPECT_EQ(Currency::fromVariant(scalar("select S_Money from Settlement where Settlement='微信'")),
              C("1000.12"));

    ASSERT_FALSE(MoneyItems::add(db(), MoneyItems::Kind::Expense, QStringLiteral("房租"), {}));
    MoneyRecords::MoneyRecord r;
    r.item = QStringLiteral("房租");
    r.amount = C("500.12345");
    r.date = QDate(2024, 1, 2);
    r.handler = QStringLiteral("张三");
    r.account = QStringLiteral("现金");
    // The expense is stored as 500.12.
    ASSERT_FALSE(MoneyRecords::save(dm(), MoneyItems::Kind::Expense, r, QTime(9, 0, 0)));
    EXPECT_EQ(Currency::fromVariant(scalar("select je from Fy_Sr_jl where id=:v0", {r.id})), C("500.12"));
    // 499.88 + 500.12 = 1000.00, so the cash total fell by exactly the stored expense.
    EXPECT_EQ(accountTotal(QStringLiteral("现金")), C("499.88"));

    CashBank::Movement deposit;
    deposit.kind = CashBank::MoveKind::Deposit;
    deposit.account = QStringLiteral("银行");
    // 0.125 is a tie that rounds to even, giving 0.12 into the bank.
    deposit.amount = C("0.125");
    deposit.moment = QDateTime(QDate(2024, 1, 3), QTime(9, 0, 0));
    deposit.handler = QStringLiteral("张三");
    QString group;
    ASSERT_FALSE(CashBank::save(dm(), deposit, group, QDateTime(QDate(2024, 1, 3), QTime(9, 0, 0))));
    CashBank::Transfer t;
    t.fromAccount = QStringLiteral("银行");
    t.toAccount = QStringLiteral("现金");
    // 0.3351 rounds to 0.34, which leaves the bank and reaches the cash account.
    t.amount = C("0.3351");
    t.date = QDate(2024, 1, 3);
    t.handler = QStringLiteral("张三");
    QString transfer;
    ASSERT_FALSE(CashBank::save(dm(), t, transfer, QDateTime(QDate(2024, 1, 3), QTime(9, 0, 1))));
    EXPECT_EQ(accountTotal(QStringLiteral("银行")), C("4999.78")); // 5000 + 0.12 − 0.34
    EXPECT_EQ(accountTotal(QStringLiteral("现金")), C("500.22"));  // 499.88 + 0.34

    // An amount of less than half a cent moves nothing and is refused.
    deposit.amount = C("0.004");
    QString none;
    // A true return is the refusal, and the account totals checked above are not moved by it.
    EXPECT_TRUE(CashBank::save(dm(), deposit, none, QDateTime(QDate(2024, 1, 3), QTime(9, 0, 2))));
}

// A line beyond the money range (9,999,999 × 99,999,999) is refused by every
// posting with the Chinese text, and nothing is written.
TEST_F(Cents, AnAmountBeyondTheMoneyRangeIsRefusedInChinese) {
    // 99,999,999 × 9,999,999 = 999,999,890,000,001, well past any amount in cents the postings
    // accept.
    const std::vector<ScriptLine> huge{{"00001", 99999999, "9999999"}};
    {
        Purchase::PurchaseHeader h;
        // nextNumber returns a value that is dereferenced for the document number.
        h.number = *Purchase::nextNumber(db(), h.kind, QDate(2024, 3, 1), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 3, 1);
        h.supplierId = QStringLiteral("00001");
        h.supplierName = supplierName(h.supplierId);
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        // The huge line goes into the same lines key the header points to, so load picks it up.
        addLines(h.linesKey, huge);
        Purchase::PurchaseDocument doc = Purchase::load(db(), h);
        ScriptedMessages m;
        const Purchase::PostResult r = Purchase::post(dm(), doc, m, QTime(9, 0, 0));
        EXPECT_EQ(r.status, Purchase::PostResult::Status::Refused);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->text, QStringLiteral("金额超出范围！"));
        // The refusal comes back in the result alone. Nothing went through the scripted messages.
        EXPECT_TRUE(m.log.empty());
    }
    {
        ScriptedMessages m;
        // This overload of the sale helper takes the messages and returns the posting result
        // instead of a number.
        const Sales::PostResult r = sale(Sales::Kind::Sale, QDate(2024, 3, 1), QStringLiteral("00002"),
                                         QStringLiteral("总库"), huge, "0", "0", QStringLiteral("现金"), m);
        EXPECT_EQ(r.status, Sales::PostResult::Status::Refused);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->text, QStringLiteral("金额超出范围！"));
    }
    {
        StockDocument::Header h;
        // A stock loss carries no partner, only the warehouse, and is still refused on the amount.
        h.kind = StockDocument::Kind::Loss;
        h.number = *StockDocument::nextNumber(db(), h.kind, QDate(2024, 3, 1), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 3, 1);
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        addLines(h.linesKey, huge);
        StockDocument::Document doc = StockDocument::load(db(), h);
        ScriptedMessages m;
        const StockDocument::PostResult r = StockDocument::post(dm(), doc, m, QTime(9, 0, 0));
        EXPECT_EQ(r.status, StockDocument::PostResult::Status::Refused);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->text, QStringLiteral("金额超出范围！"));
    }
    {
        Repair::RepairHeader h;
        h.number = Repair::nextNumber(db(), QDate(2024, 3, 1), QTime(9, 0, 0));
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 3, 1);
        h.customerId = QStringLiteral("00002");
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        addLines(h.linesKey, huge);
        // The repair order is loaded without a customer name set. The refusal comes from the line
        // amount regardless.
        Repair::RepairOrder o = Repair::load(db(), h);
        ScriptedMessages m;
        const Repair::PostResult r = Repair::post(dm(), o, m, QTime(9, 0, 0));
        EXPECT_EQ(r.status, Repair::PostResult::Status::Refused);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->text, QStringLiteral("金额超出范围！"));
    }
    // A count of zero in StockChange, PJ_RK and PJ_CK shows that none of the four refused postings
    // left a line or a header.
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
    EXPECT_EQ(count("select count(*) from PJ_RK") + count("select count(*) from PJ_CK"), 0);
}
