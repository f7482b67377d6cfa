/*
 * Tests the settlement logic without screens: which documents a partner has open, how an
 * Allocation spreads cash and discount over ticked documents, and what PartnerSettlement::post
 * writes or refuses. Each test builds rows in an account set through the fixture's supplier,
 * customer, purchase and sale helpers. These also raise the partner's balance by each open amount,
 * so LedgerInvariants::hold can be checked after posting. Case tables call freshSet() for each
 * case, so no case sees another's rows. The fixture's post() answers yes to the confirmation and
 * fixes the clock, which fixes the payment number and stamp.
 */
#include "documentprint.h"
#include "ledgerinvariants.h"
#include "messages.h"
#include "settlement.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

using namespace PartnerSettlement;

namespace {

// Parses a decimal literal into Currency for inserted amounts and expected values.
Currency M(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

// A supplier 00001 华通汽配 and a customer 00001 李四 with open documents
// whose open amounts make up their balances; the operator is admin.
// An account set with the handler and the settlement method the payments
// name on file.
class PaymentSet : public TestAccountSet {
public:
    // Adds the handler and the settlement method that input() names; partners and documents are
    // added by each test.
    PaymentSet() {
        Sql::exec(db(), "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('00001','张三')");
        Sql::exec(db(), "insert into Settlement(Settlement,S_Money) values('现金',0)");
    }
};

class SettlementTest : public ::testing::Test {
protected:
    QSqlDatabase db() { return set->db(); }
    TDM& dm() { return set->dm(); }
    // A fresh account set, for each case of a table.
    void freshSet() {
        // The old set is destroyed before the new one is made. Its TestFolder clears PARTSHOP_HOME
        // on destruction, which would otherwise undo the variable the new set had just set.
        set.reset();
        set = std::make_unique<PaymentSet>();
    }

    void exec(const QString& sql, const QVariantList& params = {}) { Sql::exec(db(), sql, params); }
    QVariant scalar(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params);
    }
    int count(const QString& sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }
    Currency money(const QString& sql, const QVariantList& params = {}) {
        return Currency::fromVariant(scalar(sql, params));
    }

    // Supplier 00001 starts with a zero balance, and purchase() adds each document's open amount.
    void supplier() {
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Money,mr) "
             "values('00001','华通汽配','王经理','0571-1234',0,1)");
    }
    void customer() {
        exec("insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Money) "
             "values('00001','李四','李四','139',0)");
    }
    // A purchase-side header with its open amount added to the balance.
    void purchase(const QString& id, const char* date, const char* due, const char* paid = "0",
                  const char* discount = "0", int kind = 1) {
        // SF/YH and T_SF_je/T_YH_je repeat the paid and discount amounts given, next to SF_je and
        // YH_je.
        exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt,"
             "Settlement,SF,YH,T_SF_je,T_YH_je) "
             "values(:v0,:v1,'00001','华通汽配','总库',:v2,:v3,:v4,0,:v5,'现金',"
             ":v6,:v7,:v8,:v9)",
             {id, QString::fromLatin1(date), M(due).toVariant(), M(paid).toVariant(), M(discount).toVariant(),
              kind, M(paid).toVariant(), M(discount).toVariant(), M(paid).toVariant(),
              M(discount).toVariant()});
        // The balance grows by due − paid − discount, rounded to 4 places in SQL. For 250 with 50
        // paid, that is 200.
        exec("update ProvideBasic set Provide_Money=round(Provide_Money+:v0,4) where Provide_id='00001'",
             {(M(due) - M(paid) - M(discount)).toVariant()});
    }
    void sale(const QString& id, const char* date, const char* due, int kind = 1) {
        // Sales are stored with nothing paid, so the whole due amount is open.
        exec("insert into "
             "PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,YFK_JE,dj_zt,Settlement,SS,YH) "
             "values(:v0,:v1,'00001','李四','总库',:v2,0,0,0,:v3,'现金',0,0)",
             {id, QString::fromLatin1(date), M(due).toVariant(), kind});
        // The balance grows by the full due, so a return's negative due lowers it.
        exec("update CustomerBasic set C_Money=round(C_Money+:v0,4) where C_ID='00001'",
             {M(due).toVariant()});
    }

    // Three open purchases, oldest first: 100.12, 200, 300.5.
    void threePurchases() {
        supplier();
        // Open 100.12.
        purchase("RK2024030101-0001", "2024-03-01 09:00:00", "100.12");
        // Due 250 with 50 already paid leaves 200 open.
        purchase("RK2024030201-0001", "2024-03-02 09:00:00", "250", "50");
        purchase("RK2024030301-0001", "2024-03-03 09:00:00", "300.5");
        // Neither a return nor a supplier's opening row is ever offered.
        purchase("CT2024030401-0001", "2024-03-04 09:00:00", "-40", "0", "0", 2);
        purchase("FK20240101000000", "2024-01-01 00:00:00", "0", "-70", "0", 3);
    }

    PaymentInput input(Side side) {
        PaymentInput in;
        in.side = side;
        in.partnerId = QStringLiteral("00001");
        // The name differs from the stored one, which shows that posting takes the partner's name
        // from the database.
        in.partnerName = QStringLiteral("typed over");
        in.settlement = QStringLiteral("现金");
        in.handler = QStringLiteral("张三");
        in.remark = QStringLiteral("三月货款");
        in.date = QDate(2024, 3, 10);
        return in;
    }
    Allocation allocation(Side side, const char* cash, const char* discount) {
        // The open documents are read at this call, so an Allocation made before another posting
        // keeps the amounts it read.
        Allocation a(openDocuments(db(), side, QStringLiteral("00001")));
        a.setCash(M(cash));
        a.setDiscount(M(discount));
        return a;
    }
    PostResult post(PaymentInput in, const Allocation& a,
                    QDateTime now = QDateTime({2024, 3, 10}, {15, 30, 5})) {
        // The scripted messages answer yes, so the confirmation never stops a post made through
        // here.
        ScriptedMessages yes;
        yes.answer(true);
        return PartnerSettlement::post(dm(), in, a, yes, now);
    }

    // Each test starts with its own account set, and freshSet() replaces it.
    std::unique_ptr<PaymentSet> set = std::make_unique<PaymentSet>();
};

TEST_F(SettlementTest, OffersOnlyOpenPurchasesOldestFirst) {
    threePurchases();
    // This purchase is fully settled (80 − 60 − 20 = 0), so it is not offered although it is the
    // oldest.
    purchase("RK2024022801-0001", "2024-02-28 09:00:00", "80", "60", "20"); // settled
    const auto docs = openDocuments(db(), Side::Supplier, "00001");
    ASSERT_EQ(docs.size(), 3u);
    EXPECT_EQ(docs[0].id, "RK2024030101-0001");
    // The second purchase shows its open 200, not its due 250.
    EXPECT_EQ(docs[1].open(), M("200"));
    EXPECT_EQ(docs[2].id, "RK2024030301-0001");
}

// Cash and discount over the three purchases, ticked in list order.
TEST_F(SettlementTest, PaymentWithDiscountOverThreePurchases) {
    struct Case {
        const char* name;
        const char* cash;
        const char* discount;
        const char* yh[3]; // discount given to each document
        const char* sf[3]; // cash given to each document
        int ledgerRows;    // allocation rows + remainder row
        const char* restCash;
        const char* restDiscount;
    };
    // partial: the 100.12 purchase takes the 30 discount and then 70.12 cash, leaving 80.38 for
    // the 200 purchase. exact: a 20 discount plus 80.12 + 200 + 300.5 = 580.62 cash close all
    // three. surplus: a 20.01 discount plus 80.11 + 200 + 300.5 = 580.61 cash leave 19.39 on the
    // header, with a remainder row.
    const Case cases[] = {
        {"partial", "150.5", "30", {"30", "0", "0"}, {"70.12", "80.38", "0"}, 2, "0", "0"},
        {"exact", "580.62", "20", {"20", "0", "0"}, {"80.12", "200", "300.5"}, 3, "0", "0"},
        {"surplus", "600", "20.01", {"20.01", "0", "0"}, {"80.11", "200", "300.5"}, 4, "19.39", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshSet();
        threePurchases();
        const Currency before = money("select Provide_Money from ProvideBasic");

        Allocation a = allocation(Side::Supplier, c.cash, c.discount);
        // tickAll ticks in list order, oldest first, so the first purchase takes the discount.
        a.tickAll(true);
        EXPECT_EQ(a.countText(), "共选择了3个单据");
        // The debt text is the open total of the ticked documents, 100.12 + 200 + 300.5, whatever
        // is typed.
        EXPECT_EQ(a.debtText(), "600.62元");
        EXPECT_EQ(a.restCash(), M(c.restCash));
        EXPECT_EQ(a.restDiscount(), M(c.restDiscount));

        const PostResult r = post(input(Side::Supplier), a);
        ASSERT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();
        EXPECT_EQ(r.number, "FK20240310153005");
        EXPECT_EQ(r.stamp, "2024-03-10 15:30:05");

        const char* ids[] = {"RK2024030101-0001", "RK2024030201-0001", "RK2024030301-0001"};
        // The second purchase already had 50 paid, so its SF_je is that plus this payment's share.
        const char* storedPaid[] = {"0", "50", "0"};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(money("select SF_je from PJ_RK where id=:v0", {ids[i]}), M(storedPaid[i]) + M(c.sf[i]))
                << i;
            EXPECT_EQ(money("select YH_je from PJ_RK where id=:v0", {ids[i]}), M(c.yh[i])) << i;
            // A ledger row links the payment to a document only when that document received cash
            // or discount.
            const bool got = !M(c.sf[i]).isZero() || !M(c.yh[i]).isZero();
            EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID=:v0 and FkTo_ID=:v1", {r.number, ids[i]}),
                      got ? 1 : 0);
        }
        EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID=:v0", {r.number}), c.ledgerRows);
        // Every ledger row this payment wrote has zt 3.
        EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID=:v0 and zt<>3", {r.number}), 0);

        // The header holds what was not allocated.
        QSqlQuery h = Sql::exec(db(),
                                "select SF_je,YH_je,YF_je,SF,YH,dj_zt,Sm,Provide_Name,U_Name,bz from PJ_RK "
                                "where id=:v0",
                                {r.number});
        ASSERT_TRUE(h.next());
        // The payment header keeps only the unallocated rest in SF_je and YH_je, and the full
        // amounts in SF and YH, with no due.
        EXPECT_EQ(Currency::fromVariant(h.value(0)), M(c.restCash));
        EXPECT_EQ(Currency::fromVariant(h.value(1)), M(c.restDiscount));
        EXPECT_EQ(Currency::fromVariant(h.value(2)), Currency());
        EXPECT_EQ(Currency::fromVariant(h.value(3)), M(c.cash));
        EXPECT_EQ(Currency::fromVariant(h.value(4)), M(c.discount));
        EXPECT_EQ(h.value(5).toInt(), 3);
        // The description names every ticked document, including the third in the partial case,
        // which received nothing.
        EXPECT_EQ(h.value(6).toString(),
                  "付款:[现金]付款给[华通汽配]" + M(c.cash).format(2) +
                      "元.分配给：RK2024030101-0001;RK2024030201-0001;RK2024030301-0001;");
        EXPECT_EQ(h.value(7).toString(), "华通汽配"); // the stored name, not what was typed
        EXPECT_EQ(h.value(8).toString(), "admin");
        EXPECT_EQ(h.value(9).toString(), "三月货款");

        // The balance drops by the whole cash and discount, whether allocated or not.
        EXPECT_EQ(money("select Provide_Money from ProvideBasic"), before - M(c.cash) - M(c.discount));
        // The last use-log line records the operator, the side and both amounts to two decimals.
        EXPECT_EQ(scalar("select Content from UseLog order by rowid desc limit 1").toString(),
                  "操作员:admin;采购付款付款金额:" + M(c.cash).format(2) +
                      "优惠金额:" + M(c.discount).format(2));
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

TEST_F(SettlementTest, DiscountLargerThanTheOpenAmountGoesOnToTheNextAndLeavesTheRest) {
    threePurchases();
    // Only a discount of 150 is entered, against the first purchase's 100.12.
    Allocation a = allocation(Side::Supplier, "0", "150");
    a.tick(0, true);
    EXPECT_EQ(a.documents()[0].discountAllocated(), M("100.12"));
    EXPECT_EQ(a.documents()[0].cashAllocated(), Currency());
    // The discount is capped at the open amount: 150 − 100.12 = 49.88 is left.
    EXPECT_EQ(a.restDiscount(), M("49.88"));

    const PostResult r = post(input(Side::Supplier), a);
    ASSERT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();
    // The rest of the discount stays on the header and on the remainder ledger row, whose FkTo_ID
    // is the payment's own number.
    EXPECT_EQ(money("select YH_je from PJ_RK where id=:v0", {r.number}), M("49.88"));
    EXPECT_EQ(money("select Yh_je from GhsFk where FkTo_ID=:v0", {r.number}), M("49.88"));
    EXPECT_EQ(money("select Fk_je from GhsFk where FkTo_ID=:v0", {r.number}), Currency());
    // The first purchase is settled, so the second now heads the list.
    EXPECT_TRUE(openDocuments(db(), Side::Supplier, "00001")[0].id == "RK2024030201-0001");
    EXPECT_TRUE(LedgerInvariants::hold(db()));

    // The same discount over two documents reaches the second one.
    Allocation b = allocation(Side::Supplier, "10", "250");
    b.tick(0, true); // owes 200: all discount
    b.tick(1, true); // owes 300.5: 50 discount, then the 10 cash
    EXPECT_EQ(b.documents()[0].discountAllocated(), M("200"));
    EXPECT_EQ(b.documents()[1].discountAllocated(), M("50"));
    EXPECT_EQ(b.documents()[1].cashAllocated(), M("10"));
    EXPECT_TRUE(b.restCash().isZero() && b.restDiscount().isZero());
}

TEST_F(SettlementTest, UnallocatedRestIsAPrepaymentShownAsNegativeOpenAmount) {
    supplier();
    purchase("RK2024030101-0001", "2024-03-01 09:00:00", "100");
    // Nothing is ticked, so all 300.25 stays on the header.
    Allocation a = allocation(Side::Supplier, "300.25", "0");
    const PostResult r = post(input(Side::Supplier), a);
    ASSERT_EQ(r.status, PostResult::Status::Posted);
    // The header's open amount is 0 − 300.25 − 0 − 0, which the lists read as an advance.
    EXPECT_EQ(money("select YF_je-SF_je-YH_je-YFK_JE from PJ_RK where id=:v0", {r.number}), -M("300.25"));
    EXPECT_EQ(scalar("select Sm from PJ_RK where id=:v0", {r.number}).toString(),
              "付款:[现金]付款给[华通汽配]300.25元.分配给：");
    EXPECT_EQ(count("select count(*) from GhsFk where Fk_ID=:v0 and FkTo_ID=:v0", {r.number}), 1);
    // 100 owed − 300.25 paid leaves −200.25.
    EXPECT_EQ(money("select Provide_Money from ProvideBasic"), -M("200.25"));
    // The purchase stays open; the summary shows the advance.
    EXPECT_EQ(openDocuments(db(), Side::Supplier, "00001").size(), 1u);
    const PartnerSummary s = loadPartner(db(), Side::Supplier, "00001");
    EXPECT_EQ(s.name, "华通汽配");
    // A negative supplier balance gets the prepayment caption and is shown as a positive 200.25.
    EXPECT_EQ(s.balanceCaption(Side::Supplier), "我方预付：");
    EXPECT_EQ(s.balanceShown(), M("200.25"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(SettlementTest, CustomerReceiptOverTwoSalesInTickOrder) {
    struct Case {
        const char* name;
        std::vector<int> order;
        const char* yh[2];
        const char* ss[2];
    };
    // The sales are 200 and 400 (kind 4), with 300 cash and 50 discount. In list order, the 200
    // takes 50 discount and 150 cash, and the 400 takes the other 150. Ticked first, the 400 takes
    // the 50 discount and all 300 cash, so the 200 ticked after gets nothing.
    const Case cases[] = {
        {"list order", {0, 1}, {"50", "0"}, {"150", "150"}},
        {"second first", {1, 0}, {"0", "50"}, {"0", "300"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshSet();
        customer();
        sale("CK2024030101-0001", "2024-03-01 10:00:00", "200");
        sale("WX20240302100000", "2024-03-02 10:00:00", "400", 4);
        // The balance is 200 + 400 − 30 = 570. The return lowers it but is not among the two
        // documents offered.
        sale("XT2024030301-0001", "2024-03-03 10:00:00", "-30", 2); // a return is never offered

        Allocation a = allocation(Side::Customer, "300", "50");
        ASSERT_EQ(a.documents().size(), 2u);
        for (int i : c.order)
            a.tick(std::size_t(i), true);
        EXPECT_TRUE(a.restCash().isZero() && a.restDiscount().isZero());

        const PostResult r = post(input(Side::Customer), a);
        ASSERT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();
        EXPECT_TRUE(r.number.startsWith("SK"));
        const char* ids[] = {"CK2024030101-0001", "WX20240302100000"};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(money("select YH_je from PJ_CK where id=:v0", {ids[i]}), M(c.yh[i])) << i;
            EXPECT_EQ(money("select SS_je from PJ_CK where id=:v0", {ids[i]}), M(c.ss[i])) << i;
        }
        // When the second document is ticked first, the first receives nothing and so gets no
        // ledger row.
        const int expectedRows = c.order.front() == 0 ? 2 : 1;
        EXPECT_EQ(count("select count(*) from KhFk where Fk_ID=:v0 and zt=3", {r.number}), expectedRows);
        // Everything was allocated, so nothing stays on the receipt header.
        EXPECT_EQ(money("select SS_je+YH_je from PJ_CK where id=:v0", {r.number}), Currency());
        // SS holds the full cash received.
        EXPECT_EQ(money("select SS from PJ_CK where id=:v0", {r.number}), M("300"));
        EXPECT_EQ(scalar("select sm from PJ_CK where id=:v0", {r.number}).toString(),
                  "收款:[现金]收款于[李四]300.00元.分配给：CK2024030101-0001;WX20240302100000;");
        EXPECT_EQ(money("select C_Money from CustomerBasic"), M("220")); // 570 − 350
        EXPECT_EQ(scalar("select Content from UseLog order by rowid desc limit 1").toString(),
                  "操作员:admin;销售收款收款金额:300.00优惠金额:50.00");
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

// A receipt over a sale of 200 and a repair order of 400, both ticked: each
// takes the discount left first, up to what it owes, then cash into the
// room the discount left; what is left stays on the receipt.
TEST_F(SettlementTest, CustomerReceiptGivesTheDiscountBeforeTheCash) {
    struct Case {
        const char* name;
        const char* cash;
        const char* discount;
        const char* yh[2];
        const char* ss[2];
        const char* restCash;
    };
    // discountCoversTheFirst: 200 discount closes the 200 sale and leaves no room for cash, so all
    // 100 goes to the 400. discountBeyondTheFirst: 200 + 50 discount, then 50 cash.
    // discountShortByACent: 199.99 discount leaves 0.01 room, so the 400 takes 299.99.
    // cashLeftOver: 10 discount and 190 cash close the 200, the 400 takes 400, and 110 stays.
    const Case cases[] = {
        {"discountCoversTheFirst", "100", "200", {"200", "0"}, {"0", "100"}, "0"},
        {"discountBeyondTheFirst", "50", "250", {"200", "50"}, {"0", "50"}, "0"},
        {"discountShortByACent", "300", "199.99", {"199.99", "0"}, {"0.01", "299.99"}, "0"},
        {"discountOnly", "0", "150", {"150", "0"}, {"0", "0"}, "0"},
        {"cashLeftOver", "700", "10", {"10", "0"}, {"190", "400"}, "110"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        freshSet();
        customer();
        sale("CK2024030101-0001", "2024-03-01 10:00:00", "200");
        sale("WX20240302100000", "2024-03-02 10:00:00", "400", 4);

        Allocation a = allocation(Side::Customer, c.cash, c.discount);
        ASSERT_EQ(a.documents().size(), 2u);
        a.tickAll(true);
        const PostResult r = post(input(Side::Customer), a);
        ASSERT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();
        const char* ids[] = {"CK2024030101-0001", "WX20240302100000"};
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(money("select YH_je from PJ_CK where id=:v0", {ids[i]}), M(c.yh[i])) << i;
            EXPECT_EQ(money("select SS_je from PJ_CK where id=:v0", {ids[i]}), M(c.ss[i])) << i;
        }
        EXPECT_EQ(money("select SS_je from PJ_CK where id=:v0", {r.number}), M(c.restCash));
        // Every case here places its whole discount, so the receipt header keeps none.
        EXPECT_EQ(money("select YH_je from PJ_CK where id=:v0", {r.number}), Currency());
        // The balance is 600 minus everything received, allocated or not.
        EXPECT_EQ(money("select C_Money from CustomerBasic"), M("600") - M(c.cash) - M(c.discount));
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

TEST_F(SettlementTest, UntickAndNewAmountsGiveBackExactly) {
    threePurchases();
    // 30.01 discount and 70.11 cash close the 100.12 purchase, the 200 purchase gets 250 − 70.11 =
    // 179.89, and the third gets nothing.
    Allocation a = allocation(Side::Supplier, "250", "30.01");
    a.tickAll(true);
    EXPECT_EQ(a.documents()[0].cashAllocated(), M("70.11"));
    EXPECT_EQ(a.documents()[1].cashAllocated(), M("179.89"));
    EXPECT_FALSE(a.documents()[2].receivesSomething());

    a.tick(0, false); // gives back exactly what it took
    // Only the first document's share comes back; the second keeps its 179.89.
    EXPECT_EQ(a.restCash(), M("70.11"));
    EXPECT_EQ(a.restDiscount(), M("30.01"));
    EXPECT_EQ(a.countText(), "共选择了2个单据");

    a.setCash(M("100")); // the cash again over the ticked documents; the discount left follows
    // The freed 30.01 discount goes to the second document first, then 100 cash inside its 200 −
    // 30.01 = 169.99 room.
    EXPECT_EQ(a.documents()[1].discountAllocated(), M("30.01"));
    EXPECT_EQ(a.documents()[1].cashAllocated(), M("100"));
    EXPECT_FALSE(a.documents()[2].receivesSomething());
    a.tick(0, true); // nothing left: counted, nothing given
    EXPECT_FALSE(a.documents()[0].receivesSomething());
    EXPECT_EQ(a.countText(), "共选择了3个单据");

    // Unticking all returns every share, so the rest equals the amounts typed again.
    a.tickAll(false);
    EXPECT_EQ(a.countText(), "共选择了0个单据");
    EXPECT_EQ(a.debtText(), "0.00元");
    EXPECT_EQ(a.restCash(), M("100"));
    EXPECT_EQ(a.restDiscount(), M("30.01"));

    // A negative cash amount raises what the first ticked document owes.
    a.setCash(M("-20"));
    a.tick(1, true);
    EXPECT_EQ(a.documents()[1].cashAllocated(), M("-20"));
    // Only the second purchase is ticked, so its stored paid of 50 drops to 30 after the −20.
    const PostResult r = post(input(Side::Supplier), a);
    ASSERT_EQ(r.status, PostResult::Status::Posted);
    EXPECT_EQ(money("select SF_je from PJ_RK where id='RK2024030201-0001'"), M("30"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(SettlementTest, ChecksInOrderAndADeclinedConfirmationWriteNothing) {
    threePurchases();
    struct Case {
        void (*change)(PaymentInput&);
        const char* cash;
        const char* text;
        const char* field;
    };
    // The cases follow the check order. With both method and handler empty, the method refusal
    // comes first. The 99999 case has cash, so its refusal comes from the partner not existing.
    // Each refusal names the field that should take the focus.
    const Case cases[] = {
        {[](PaymentInput& in) { in.partnerId.clear(); }, "0", "请选择供货商！", "AdvEdit1"},
        {[](PaymentInput& in) {
             in.settlement.clear();
             in.handler.clear();
         },
         "1", "请选择付款方式！", "AdvComboBox3"},
        {[](PaymentInput& in) { in.handler.clear(); }, "0", "请选择经办人！", "AdvComboBox2"},
        {[](PaymentInput&) {}, "0", "付款金额与优惠金额不能同时为零！", "AdvEdit8"},
        {[](PaymentInput& in) { in.partnerId = "99999"; }, "1", "请选择供货商！", "AdvEdit1"},
    };
    for (const Case& c : cases) {
        PaymentInput in = input(Side::Supplier);
        c.change(in);
        const PostResult r = post(in, allocation(Side::Supplier, c.cash, "0"));
        EXPECT_EQ(r.status, PostResult::Status::Refused);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->text, QString::fromUtf8(c.text));
        EXPECT_EQ(r.refusal->field, QString::fromLatin1(c.field));
    }
    // This is the customer side's wording for a missing partner.
    EXPECT_EQ(config(Side::Customer).noPartnerText, "请选择客户！");

    Allocation a = allocation(Side::Supplier, "100", "5");
    a.tick(0, true);
    PaymentInput in = input(Side::Supplier);
    ScriptedMessages no;
    no.answer(false);
    // Answered no, the post is Declined.
    EXPECT_EQ(PartnerSettlement::post(dm(), in, a, no, QDateTime::currentDateTime()).status,
              PostResult::Status::Declined);
    ASSERT_EQ(no.log.size(), 1u);
    EXPECT_EQ(no.log[0].caption, "系统提示");
    // The confirmation shows the cash and discount to two decimals, the method and the handler.
    EXPECT_EQ(no.log[0].text,
              "请确认保存本次付款，保存后单据将不能修改？\n付款金额：100.00元    优惠金额：5.00\n"
              "付款方式：现金    经办人：张三");
    EXPECT_EQ(count("select count(*) from GhsFk"), 0);
    // The one dj_zt 3 header is the opening row from threePurchases; none was added.
    EXPECT_EQ(count("select count(*) from PJ_RK where dj_zt=3"), 1);
    EXPECT_EQ(money("select SF_je from PJ_RK where id='RK2024030101-0001'"), Currency());
}

TEST_F(SettlementTest, OpenAmountsChangedMeanwhileRefuseTheSaveAndWriteNothing) {
    threePurchases();
    // The 150 goes over the first two purchases: 100.12 to the first and 49.88 to the second.
    Allocation a = allocation(Side::Supplier, "150", "0");
    a.tick(0, true);
    a.tick(1, true);

    // Another program on the same set pays the second purchase meanwhile.
    Allocation other = allocation(Side::Supplier, "20", "0");
    other.tick(1, true);
    // A different time gives the other payment its own number. It pays 20 on the second purchase,
    // which this allocation read as 200 open.
    ASSERT_EQ(post(input(Side::Supplier), other, QDateTime({2024, 3, 10}, {15, 0, 0})).status,
              PostResult::Status::Posted);

    // Counts and the balance taken before the refused post show that it wrote nothing anywhere.
    const int ledgerRows = count("select count(*) from GhsFk");
    const int headers = count("select count(*) from PJ_RK");
    const int logRows = count("select count(*) from UseLog");
    const Currency balance = money("select Provide_Money from ProvideBasic");
    const PostResult r = post(input(Side::Supplier), a);
    EXPECT_EQ(r.status, PostResult::Status::Stale);
    ASSERT_TRUE(r.refusal);
    EXPECT_TRUE(r.refusal->text.contains("已被其他操作改变"));
    EXPECT_EQ(count("select count(*) from GhsFk"), ledgerRows);
    EXPECT_EQ(count("select count(*) from PJ_RK"), headers);
    EXPECT_EQ(count("select count(*) from UseLog"), logRows);
    EXPECT_EQ(money("select Provide_Money from ProvideBasic"), balance);
    EXPECT_EQ(money("select SF_je from PJ_RK where id='RK2024030101-0001'"), Currency());
    // This is the 50 stored plus the other payment's 20.
    EXPECT_EQ(money("select SF_je from PJ_RK where id='RK2024030201-0001'"), M("70"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));

    // A reversed (deleted) document refuses as well.
    Allocation b = allocation(Side::Supplier, "10", "0");
    b.tick(0, true);
    // Deleting a ticked document after the allocation read it also counts as a change.
    exec("delete from PJ_RK where id='RK2024030101-0001'");
    EXPECT_EQ(post(input(Side::Supplier), b).status, PostResult::Status::Stale);
}

TEST_F(SettlementTest, ANumberTakenInTheSameSecondMovesToTheNextFree) {
    threePurchases();
    const QDateTime now({2024, 3, 10}, {23, 59, 59});
    const PostResult first = post(input(Side::Supplier), allocation(Side::Supplier, "1", "0"), now);
    const PostResult second = post(input(Side::Supplier), allocation(Side::Supplier, "2", "0"), now);
    ASSERT_EQ(second.status, PostResult::Status::Posted);
    EXPECT_EQ(first.number, "FK20240310235959");
    // FK20240310235959 is taken, so the next second is used, which falls on the 11th.
    EXPECT_EQ(second.number, "FK20240311000000");
    EXPECT_EQ(second.stamp, "2024-03-10 23:59:59"); // the rows keep the chosen date and the time
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(SettlementTest, HistoryOfAPurchaseAndReprintOfItsPayment) {
    supplier();
    // Due 500 with 100 paid leaves 400 open, matched by the kind 1 ledger row below.
    purchase("RK2024030101-0001", "2024-03-01 09:00:00", "500", "100");
    exec("insert into GhsFk(Fk_ID,Date_Time,Fk_je,Settlement,FkTo_ID,zt,Provide_id,Provide_Name,Yh_je) "
         "values('RK2024030101-0001','2024-03-01 "
         "09:00:00',100,'现金','RK2024030101-0001',1,'00001','华通汽配',0)");
    // Counts the history rows by turning the statement's select into count(*); only the purchase's
    // own row exists yet.
    EXPECT_EQ(Sql::scalar(db(),
                          historyStatement(Side::Supplier, "RK2024030101-0001")
                              .sql.replace("select Fk_ID,", "select count(*),"),
                          historyStatement(Side::Supplier, "RK2024030101-0001").params)
                  .toInt(),
              1);

    // 10 discount and 150 cash leave 400 − 160 = 240 open.
    Allocation a = allocation(Side::Supplier, "150", "10");
    a.tick(0, true);
    const PostResult p1 = post(input(Side::Supplier), a, QDateTime({2024, 3, 10}, {9, 0, 0}));
    Allocation b = allocation(Side::Supplier, "1234.05", "0");
    b.tick(0, true);
    const PostResult p2 = post(input(Side::Supplier), b, QDateTime({2024, 3, 11}, {9, 0, 0}));
    ASSERT_EQ(p2.status, PostResult::Status::Posted);

    const Statement s = historyStatement(Side::Supplier, "RK2024030101-0001");
    QSqlQuery q = Sql::exec(db(), s.sql, s.params);
    QStringList ids;
    QList<int> kinds;
    Currency cash;
    Currency discount;
    while (q.next()) {
        ids << q.value("Fk_ID").toString();
        kinds << q.value("zt").toInt();
        cash += Currency::fromVariant(q.value("Fk_je"));
        discount += Currency::fromVariant(q.value("YH_JE"));
    }
    // The history lists the purchase's own row first, then the two payments.
    EXPECT_EQ(ids, QStringList({"RK2024030101-0001", p1.number, p2.number}));
    // Cash is 100 + 150 + 240 = 490, and the discount is 10.
    EXPECT_EQ(cash, M("490"));
    EXPECT_EQ(discount, M("10"));
    // The kind 1 row maps to the purchase and the payment row to FKD. On the customer side, a kind
    // 1 WX number maps to WXD.
    EXPECT_EQ(historyDocument(Side::Supplier, kinds[0], ids[0]), StoredDocument::RK);
    EXPECT_EQ(historyDocument(Side::Supplier, kinds[1], ids[1]), StoredDocument::FKD);
    EXPECT_EQ(historyDocument(Side::Customer, 1, "WX20240101000000"), StoredDocument::WXD);

    const DocumentInfo info = documentInfo(db(), Side::Supplier, "RK2024030101-0001");
    ASSERT_TRUE(info.found);
    EXPECT_EQ(info.open(), Currency());
    EXPECT_EQ(info.paid, M("490"));

    // The second payment left 1234.05 − 240 = 994.05 with its header.
    EXPECT_EQ(money("select SF_je from PJ_RK where id=:v0", {p2.number}), M("994.05"));
    // The stored payment prints with fkd.rmf, with the amount in words of 1234.05.
    const PrintJob job = storedDocumentJob(db(), dm().context(), StoredDocument::FKD, p2.number);
    EXPECT_EQ(job.templateFile, "fkd.rmf");
    EXPECT_EQ(job.variable("金额大写"), "壹仟贰佰叁拾肆元零伍分");
    EXPECT_EQ(job.variable("收款单位"), "华通汽配");

    // The voucher printed after saving says the same, from the canonical text.
    PaymentInput in = input(Side::Supplier);
    in.partnerName = "华通汽配";
    // The voucher after saving is built from the input and the allocation, not from the stored
    // row.
    const PrintJob after = voucherJob(dm().context(), in, b);
    EXPECT_EQ(after.templateFile, "fkd.rmf");
    EXPECT_EQ(after.variable("金额大写"), "壹仟贰佰叁拾肆元零伍分");
    EXPECT_EQ(after.variable("金额小写"), "￥1234.05");
    EXPECT_EQ(after.variable("经办人"), "张三");
    EXPECT_EQ(after.variable("操作员"), "admin");
    // The printed date is the input's date.
    EXPECT_EQ(after.variable("付款日期"), "2024-03-10");
    EXPECT_FALSE(after.companyDetails);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

} // namespace

// A document of 510.12 settled by a payment (receipt) of 490.00 with 20.12
// discount owes nothing, although its stored REAL amounts leave 3.55e-15:
// the next payment offers only the document still open, on either side.
TEST_F(SettlementTest, ADocumentSettledToTheCentIsNoLongerOffered) {
    // Both sides run the same case, each in its own fresh set.
    for (const Side side : {Side::Supplier, Side::Customer}) {
        const bool supplierSide = side == Side::Supplier;
        SCOPED_TRACE(supplierSide ? "supplier" : "customer");
        freshSet();
        const QString settled = supplierSide ? "RK2024030101-0001" : "CK2024030101-0001";
        const QString open = supplierSide ? "RK2024030201-0001" : "WX20240302100000";
        if (supplierSide) {
            supplier();
            purchase(settled, "2024-03-01 09:00:00", "510.12");
            // Due 650 with 210 paid leaves 440 open, the same as the customer's second sale.
            purchase(open, "2024-03-02 09:00:00", "650", "210");
        } else {
            customer();
            sale(settled, "2024-03-01 10:00:00", "510.12");
            sale(open, "2024-03-02 10:00:00", "440", 4);
        }
        const QString header = supplierSide ? "PJ_RK" : "PJ_CK";
        const QString openAmount = supplierSide ? "YF_je-SF_je-YH_je-YFK_JE" : "YS_je-SS_je-YH_je-YFK_JE";

        // 490 cash + 20.12 discount = 510.12 closes the first document exactly in decimal.
        Allocation a = allocation(side, "490", "20.12");
        ASSERT_EQ(a.documents().size(), 2u);
        a.tick(0, true);
        ASSERT_EQ(post(input(side), a).status, PostResult::Status::Posted);
        // The stored open amount is not exactly zero, so the case does exercise the cent-level
        // rule.
        ASSERT_NE(scalar(QStringLiteral("select %1 from %2 where id=:v0").arg(openAmount, header), {settled})
                      .toDouble(),
                  0.0);

        const auto docs = openDocuments(db(), side, "00001");
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0].id, open);
        EXPECT_EQ(docs[0].open(), M("440"));
        const PartnerSummary s = loadPartner(db(), side, "00001");
        // The balance is 950.12 − 510.12 = 440.
        EXPECT_EQ(s.balance(), M("440"));
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

// Another program wrote a second header under a sale's or a purchase's
// number: the list, the summary and the settlement take the number's first
// header, as every list does; the second is left as it is.
TEST_F(SettlementTest, ANumberWithTwoHeadersIsItsFirstInTheListTheSummaryAndTheSettlement) {
    struct Case {
        Side side;
        const char* number;
        const char* table;
        const char* paidColumn;
        const char* balance;
    };
    const Case cases[] = {
        {Side::Customer, "CK2024030101-0001", "PJ_CK", "SS_je", "select C_Money from CustomerBasic"},
        {Side::Supplier, "RK2024030101-0001", "PJ_RK", "SF_je", "select Provide_Money from ProvideBasic"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        freshSet();
        const QString table = QString::fromLatin1(c.table);
        if (c.side == Side::Customer) {
            customer();
            sale(c.number, "2024-03-01 10:00:00", "160");
        } else {
            supplier();
            purchase(c.number, "2024-03-01 10:00:00", "160");
        }
        // Copies the header under the same number; the copy gets the higher rowid.
        exec(QStringLiteral("insert into %1 select * from %1 where id=:v0").arg(table), {c.number});
        const QString due = c.side == Side::Customer ? QStringLiteral("YS_je") : QStringLiteral("YF_je");
        // Only the copy gets a due of 999, so a list reading the copy would show 999 instead of
        // 160.
        exec(QStringLiteral("update %1 set %2=999 where rowid=(select max(rowid) from %1)").arg(table, due));

        const auto docs = openDocuments(db(), c.side, "00001");
        ASSERT_EQ(docs.size(), 1u);
        EXPECT_EQ(docs[0].open(), M("160"));
        const PartnerSummary summary = loadPartner(db(), c.side, "00001");
        // The summary's due and balance also come from the first header only.
        EXPECT_EQ(summary.due, M("160"));
        EXPECT_EQ(summary.balance(), M("160"));

        Allocation a = allocation(c.side, "160", "0");
        a.tick(0, true);
        const PostResult r = post(input(c.side), a);
        ASSERT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();
        // Ordered by rowid, the first row read is the original header and the second is the copy.
        QSqlQuery q = Sql::exec(
            db(), QStringLiteral("select %1 from %2 where id=:v0 order by rowid").arg(c.paidColumn, table),
            {c.number});
        ASSERT_TRUE(q.next());
        EXPECT_EQ(Currency::fromVariant(q.value(0)), M("160"));
        ASSERT_TRUE(q.next());
        EXPECT_EQ(Currency::fromVariant(q.value(0)), M("0")) << "the second header is left as it is";
        q.finish();
        // 160 owed − 160 paid.
        EXPECT_EQ(money(QString::fromLatin1(c.balance)), M("0"));
    }
}
