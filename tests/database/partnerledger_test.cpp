#include "codes.h"
#include "documentrows.h"
#include "ledgerinvariants.h"
#include "partnerledger.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

using PartnerLedger::Side;

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

Currency money(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

const QDateTime kMoment(QDate(2024, 3, 5), QTime(8, 0, 0));

// A partner of each side under the code "00001", with nothing booked yet.
class PartnerBooks {
public:
    PartnerBooks() {
        Sql::exec(db(), "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Qcje) "
                        "values('00001','华通汽配',0,0)");
        Sql::exec(db(), "insert into CustomerBasic(C_ID,C_Name,C_Money,Customer_Qcje) "
                        "values('00001','李四',0,0)");
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('080000','总库')");
    }
    QSqlDatabase db() { return set.db(); }

    void open(Side side, const char* balance, bool existing = false) {
        PartnerLedger::open(
            db(), side, {QStringLiteral("00001"), QStringLiteral("甲"), money(balance), kMoment, existing});
    }
    // A document of the side that leaves `due` open (kind 1: a purchase or a sale).
    void document(Side side, const char* number, const char* due) {
        const PartnerLedger::SideInfo& t = PartnerLedger::tables(side);
        DocumentRows::write(db(), {.side = side,
                                   .number = QString::fromLatin1(number),
                                   .stamp = QStringLiteral("2024-03-06 09:00:00"),
                                   .partnerId = QStringLiteral("00001"),
                                   .partnerName = QStringLiteral("甲"),
                                   .header = {{t.due, money(due).toVariant()},
                                              {t.paid, 0},
                                              {QStringLiteral("YH_je"), 0},
                                              {QStringLiteral("YFK_JE"), 0},
                                              {QStringLiteral("dj_zt"), 1}},
                                   .balanceChange = money(due)});
    }
    // A payment (receipt) "P1" of `cash` and `discount` that settles them
    // towards document "D1", which owed 100 and had nothing paid.
    void settle(Side side, const char* cash, const char* discount) {
        const PartnerLedger::SideInfo& t = PartnerLedger::tables(side);
        const QString stamp = QStringLiteral("2024-03-07 09:00:00");
        const QString number = QStringLiteral("P1");
        PartnerLedger::settle(db(), side,
                              {number, stamp, money(cash), QStringLiteral("现金"), QStringLiteral("D1"),
                               t.settlementRowKind, QStringLiteral("00001"), QStringLiteral("甲"),
                               money(discount), QStringLiteral("张三")},
                              money(cash), money(discount));
        DocumentRows::write(db(), {.side = side,
                                   .number = number,
                                   .stamp = stamp,
                                   .partnerId = QStringLiteral("00001"),
                                   .partnerName = QStringLiteral("甲"),
                                   .header = {{t.due, 0},
                                              {t.paid, 0},
                                              {QStringLiteral("YH_je"), 0},
                                              {QStringLiteral("YFK_JE"), 0},
                                              {QStringLiteral("dj_zt"), t.settlementKind}},
                                   .balanceChange = -(money(cash) + money(discount))});
    }
    // The reversal of "D1": the ledger takes back what it added, then its header goes.
    void reverse(Side side) {
        const PartnerLedger::SideInfo& t = PartnerLedger::tables(side);
        PartnerLedger::takeBack(db(), side, QStringLiteral("D1"), QStringLiteral("00001"),
                                openOf(side, "D1"));
        Sql::exec(db(), QStringLiteral("delete from %1 where id='D1'").arg(t.header));
    }

    Currency openOf(Side side, const char* number) {
        const PartnerLedger::SideInfo& t = PartnerLedger::tables(side);
        QSqlQuery q = Sql::exec(
            db(),
            QStringLiteral("select %1,%2,YH_je,YFK_JE from %3 where id=:v0").arg(t.due, t.paid, t.header),
            {QString::fromLatin1(number)});
        if (!q.next()) return {};
        return openAmount(Currency::fromVariant(q.value(0)), Currency::fromVariant(q.value(1)),
                          Currency::fromVariant(q.value(2)), Currency::fromVariant(q.value(3)));
    }
    Currency balance(Side side, const char* column) {
        const PartnerLedger::SideInfo& t = PartnerLedger::tables(side);
        return Currency::fromVariant(
            Sql::scalar(db(), QStringLiteral("select %1 from %2 where %3='00001'")
                                  .arg(QString::fromLatin1(column) == "opening" ? t.opening : t.balance,
                                       t.master, t.code)));
    }
    // The partner's opening rows as "due/paid".
    QStringList openingRows(Side side) {
        QStringList rows;
        for (const PartnerLedger::OpeningRow& r :
             PartnerLedger::openingRows(db(), side, QStringLiteral("00001")))
            rows << r.due.toText() + QLatin1Char('/') + r.paid.toText();
        return rows;
    }
    int moneyRows(Side side, const char* where) {
        return Sql::scalar(db(), QStringLiteral("select count(*) from %1 where %2")
                                     .arg(PartnerLedger::tables(side).payments, QString::fromLatin1(where)))
            .toInt();
    }

    TestAccountSet set;
};

struct LedgerCase {
    const char* name;
    Side side;
    std::function<void(PartnerBooks&)> steps;
    const char* balance;                           // the running balance afterwards
    const char* opening;                           // the opening balance afterwards
    QStringList openingRows;                       // "due/paid" of each opening row
    std::function<void(PartnerBooks&)> check = {}; // what else the case checks
};

} // namespace

// Each routine of the partner ledger leaves the partner's balance the sum of
// its documents' open amounts.
TEST(PartnerLedger, EachRoutineKeepsTheBalanceTheSumOfTheDocuments) {
    const std::vector<LedgerCase> cases{
        {"openOwing",
         Side::Supplier,
         [](PartnerBooks& b) { b.open(Side::Supplier, "120"); },
         "120",
         "120",
         {"120/0"}},
        {"openInAdvance",
         Side::Customer,
         [](PartnerBooks& b) { b.open(Side::Customer, "-50"); },
         "-50",
         "-50",
         {"0/50"}},
        // A new partner without a balance gets no row.
        {"openAtZero", Side::Supplier, [](PartnerBooks& b) { b.open(Side::Supplier, "0"); }, "0", "0", {}},
        {"changeToAdvance",
         Side::Customer,
         [](PartnerBooks& b) {
             b.open(Side::Customer, "100");
             b.open(Side::Customer, "-30", true);
         },
         "-30",
         "-30",
         {"0/30"}},
        // A partner saved before without a row gets one, also for 0.
        {"changeWithoutARow",
         Side::Supplier,
         [](PartnerBooks& b) {
             b.open(Side::Supplier, "0");
             b.open(Side::Supplier, "0", true);
         },
         "0",
         "0",
         {"0/0"}},
        // The partner goes with its opening rows; the other side's stay.
        {"remove",
         Side::Customer,
         [](PartnerBooks& b) {
             b.open(Side::Customer, "25");
             b.open(Side::Supplier, "9");
             PartnerLedger::removeOpening(b.db(), Side::Customer, QStringLiteral("00001"));
             Sql::exec(b.db(), "delete from CustomerBasic where C_ID='00001'");
         },
         "0",
         "0",
         {},
         [](PartnerBooks& b) { EXPECT_EQ(b.openingRows(Side::Supplier), QStringList{"9/0"}); }},
        // 60 paid and 10 discounted on a purchase of 100: 30 stays open.
        {"settle",
         Side::Supplier,
         [](PartnerBooks& b) {
             b.open(Side::Supplier, "5");
             b.document(Side::Supplier, "D1", "100");
             b.settle(Side::Supplier, "60", "10");
         },
         "35",
         "5",
         {"5/0"},
         [](PartnerBooks& b) {
             EXPECT_EQ(b.openOf(Side::Supplier, "D1"), money("30"));
             EXPECT_EQ(Sql::scalar(b.db(), "select FK_ZT from PJ_RK where id='D1'").toInt(), 1);
             EXPECT_EQ(b.moneyRows(Side::Supplier, "Fk_ID='P1' and FkTo_ID='D1' and Fk_je=60 and Yh_je=10"),
                       1);
         }},
        // The sale reversed: the receipt gets back what it gave and now
        // stands as money received in advance.
        {"reverse",
         Side::Customer,
         [](PartnerBooks& b) {
             b.document(Side::Customer, "D1", "100");
             b.settle(Side::Customer, "60", "10");
             b.reverse(Side::Customer);
         },
         "-70",
         "0",
         {},
         [](PartnerBooks& b) {
             EXPECT_EQ(b.openOf(Side::Customer, "P1"), money("-70"));
             EXPECT_EQ(b.moneyRows(Side::Customer, "FkTo_ID='D1'"), 0);
             EXPECT_EQ(b.moneyRows(Side::Customer, "Fk_ID='P1' and FkTo_ID='P1'"), 1);
         }},
    };
    for (const LedgerCase& c : cases) {
        SCOPED_TRACE(c.name);
        PartnerBooks books;
        c.steps(books);
        EXPECT_EQ(books.balance(c.side, "balance"), money(c.balance));
        EXPECT_EQ(books.balance(c.side, "opening"), money(c.opening));
        EXPECT_EQ(books.openingRows(c.side), c.openingRows);
        if (c.check) c.check(books);
        EXPECT_TRUE(LedgerInvariants::hold(books.db()));
    }
}

// The opening row's number is the side's prefix and the moment, moved on
// while another header of the side has it.
TEST(PartnerLedger, AnOpeningRowTakesTheNextFreeSecond) {
    PartnerBooks books;
    Sql::exec(books.db(), "insert into PJ_CK(id,C_id,YS_je,SS_je,YH_je,YFK_JE,dj_zt) "
                          "values('SK20240305080000','X',0,0,0,0,3)");
    books.open(Side::Customer, "8");
    books.open(Side::Supplier, "8");
    EXPECT_EQ(PartnerLedger::openingRows(books.db(), Side::Customer, "00001").front().id, "SK20240305080001");
    EXPECT_EQ(PartnerLedger::openingRows(books.db(), Side::Supplier, "00001").front().id, "FK20240305080000");
    EXPECT_EQ(PartnerLedger::openingRows(books.db(), Side::Customer, "00001").front().Date_Time,
              "2024-03-05 08:00:00");
}

// A document writes the name of its partner's code as stored: where another
// program left two records of the code, the first one's.
TEST(PartnerLedger, TheStoredNameIsTheCodesFirstRecords) {
    PartnerBooks books;
    Sql::exec(books.db(), "insert into ProvideBasic(Provide_id,Provide_Name) values('00001','华通二厂')");
    Sql::exec(books.db(), "insert into CustomerBasic(C_ID,C_Name) values('00001','王五')");
    EXPECT_EQ(PartnerLedger::storedName(books.db(), Side::Supplier, "00001", "甲"), "华通汽配");
    EXPECT_EQ(PartnerLedger::storedName(books.db(), Side::Customer, "00001", "甲"), "李四");
}

// A sale's rows: one part on two lines sees its Stock row as the first line
// left it; the cost of goods is the sum of Sl × Cb and lands in XS_CB.
TEST(DocumentRows, ASaleBooksItsHeaderBalanceMoneyAndLines) {
    PartnerBooks books;
    QSqlDatabase db = books.db();
    Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','00001',10,2.5)");
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,W_Name,KC_sl) "
                  "values('Q',1,'00001',2.5,10,2.5,'总库',10)");
    const StockMovement base{.docId = "CK1",
                             .kind = smkSale,
                             .warehouse = "总库",
                             .dateTime = "2024-03-06 09:00:00",
                             .partnerId = "00001",
                             .partnerName = "甲"};
    const DocumentRows::Written w = DocumentRows::write(
        db, {.side = Side::Customer,
             .number = "CK1",
             .stamp = "2024-03-06 09:00:00",
             .partnerId = "00001",
             .partnerName = "甲",
             .header = {{"YS_je", 50}, {"SS_je", 20}, {"YH_je", 0}, {"YFK_JE", 0}, {"dj_zt", 1}},
             .balanceChange = money("30"),
             .money = DocumentRows::Money{money("20"), {}, cpkWithSale, "现金", "张三"},
             .lines = {base.forLine("00001", money("5"), 3, {}), base.forLine("00001", money("5"), 7, {}),
                       base.forLine("00002", money("4"), 1, {})},
             .costColumn = "XS_CB"});
    // 3 and 7 at 2.5, and 1 of a part never held, booked at its price.
    EXPECT_EQ(w.cost, money("29"));
    ASSERT_EQ(w.lines.size(), 3u);
    EXPECT_EQ(w.lines[1].onHand, 0.0);
    EXPECT_EQ(Currency::fromVariant(Sql::scalar(db, "select XS_CB from PJ_CK where id='CK1'")), money("29"));
    EXPECT_EQ(Currency::fromVariant(Sql::scalar(db, "select C_Money from CustomerBasic")), money("30"));
    EXPECT_EQ(
        Sql::scalar(db, "select count(*) from KhFk where Fk_ID='CK1' and FkTo_ID='CK1' and Fk_je=20").toInt(),
        1);
    EXPECT_TRUE(LedgerInvariants::hold(db));

    // A partner no longer there fails with the text given.
    try {
        DocumentRows::write(db, {.side = Side::Supplier,
                                 .number = "FK1",
                                 .partnerId = "00009",
                                 .header = {{"dj_zt", 3}},
                                 .balanceChange = money("-1"),
                                 .missingPartner = "请选择供货商！"});
        ADD_FAILURE() << "a missing partner was booked";
    } catch (const DbError& e) {
        EXPECT_EQ(e.message(), QStringLiteral("请选择供货商！"));
    }
}
