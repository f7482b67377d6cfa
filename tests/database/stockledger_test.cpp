/*
 * Tests how stock movements are booked on a warehouse's Stock row, and the checks that the books
 * agree with their documents. StockLedger::post adds or subtracts a line's quantity by its kind
 * and keeps a moving average cost. It writes a StockChange row carrying the running stock.
 * PostingRun::run drives one document through the checks, the questions, numbering, the write,
 * removal of the form's scratch lines and the log, and commits everything or nothing. Further
 * tests cover opening stock, cost adjustment, clearing and removing a part. After each change,
 * LedgerInvariants must still hold unless a case says otherwise.
 */
#include "codes.h"
#include "documentkinds.h"
#include "ledgerinvariants.h"
#include "period.h"
#include "postingrun.h"
#include "sql.h"
#include "stockledger.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>

// Lets gtest print QString values as quoted text in failure messages.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// An account set with the warehouses these tests book: the ledger books
// only warehouses on file.
class LedgerSet : public TestAccountSet {
public:
    // Every test here books into 总库 or 分库, so both names must be on file first.
    LedgerSet() {
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('080000','总库')");
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('080001','分库')");
    }
};

// Parses a decimal text into a Currency; every text passed here is a valid amount.
Currency money(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

struct LedgerCase {
    const char* name;
    bool held; // the part is held: 5 at 7.20
    // A movement kind constant, such as smkPurchase.
    int kind;
    // Signed quantity as the document holds it: returns, transfers out and losses are negative,
    // and sales and repairs positive.
    double sl;
    const char* price;
    double onHand;       // Part_SL and KC_sl after the line
    const char* rowCost; // Part_CB after the line
    const char* booked;  // Cb of the movement
};

class StockLedgerTest : public ::testing::TestWithParam<LedgerCase> {
protected:
    LedgerSet set;
};

} // namespace

TEST_P(StockLedgerTest, BooksTheLineOnItsStockRow) {
    const LedgerCase& c = GetParam();
    QSqlDatabase db = set.db();
    // The Stock row and its matching opening movement (Zt 1) make the books agree before the post.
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

    // A row is created exactly when none was held.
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

// Inbound kinds add sl and outbound kinds subtract it: a sale of 2 leaves 5 − 2 = 3, and a sale
// return of −2 leaves 7. Only purchases and transfers in average the cost, for example (36 + 44) /
// 10 = 8. The other kinds book at the row's cost, 7.2. A return with no row held books at its own
// price, 6, and leaves −3.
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

// Stock that reaches or leaves a round quantity from 100,000 up, and costs
// of that size: each line is booked, with its moving average, on the row.
TEST(StockLedger, RoundQuantitiesAndCostsFromAHundredThousandUpAreBooked) {
    // Each case holds its quantity at a cost of 100 before the line.
    struct Case {
        const char* name;
        double held; // at 100
        int kind;
        double sl;
        const char* price;
        double onHand;
        const char* rowCost;
    } cases[] = {
        {"purchaseTo100000", 99999, smkPurchase, 1, "100", 100000, "100"},
        {"purchaseAt100000", 1, smkPurchase, 1, "199900", 2, "100000"}, // (100 + 199900) / 2
        {"saleTo0", 100000, smkSale, 100000, "150", 0, "100"},
        {"saleTo1000000", 1500000, smkSale, 500000, "150", 1000000, "100"},
        {"returnTo200000", 200001, smkPurchaseReturn, -1, "100", 200000, "100"},
        {"transferInTo1e7", 9999000, smkTransferIn, 1000, "100", 10000000, "100"},
        {"gainTo100000", 99999.5, smkOverflow, 0.5, "100", 100000, "100"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerSet set;
        QSqlDatabase db = set.db();
        // Here :v0 appears twice in the statement but counts once, so one value fills both Sl and
        // KC_sl.
        Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','00001',:v0,100)",
                  {c.held});
        Sql::exec(
            db,
            "insert into StockChange(id,Zt,P_ID,Sl,Cb,W_Name,KC_sl) values('Q',1,'00001',:v0,100,'总库',:v0)",
            {c.held});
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
        EXPECT_EQ(posted.onHand, c.onHand);
        QSqlQuery row =
            Sql::exec(db, "select Part_SL,Part_CB from Stock where P_ID='00001' and W_Name='总库'");
        ASSERT_TRUE(row.next());
        EXPECT_EQ(row.value(0).toDouble(), c.onHand);
        EXPECT_EQ(Currency::fromVariant(row.value(1)), money(c.rowCost));
        EXPECT_TRUE(LedgerInvariants::stockMatchesMovements(db));
    }
}

TEST(StockLedger, OpeningStockAndUnknownKindsAreNotItsBusiness) {
    LedgerSet set;
    StockMovement m;
    m.partId = QStringLiteral("00001");
    m.warehouse = QStringLiteral("总库");
    // Opening stock goes through StockLedger::open, and 0 and 11 are no kind. Each throws before
    // any row is written.
    for (int kind : {0, int(smkOpening), 11}) {
        m.kind = kind;
        EXPECT_THROW(StockLedger::post(set.db(), m), std::invalid_argument) << kind;
    }
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from StockChange").toInt(), 0);
}

TEST(LedgerInvariants, FlagStockAndBalancesThatDisagreeWithTheirDocuments) {
    LedgerSet set;
    QSqlDatabase db = set.db();
    // Supplier balance check: 30 − 45 − 5 = −20 over documents A and B.
    Sql::exec(
        db, "insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money) values('00001','华通汽配',-20)");
    Sql::exec(
        db, "insert into PJ_RK(id,Provide_id,YF_je,SF_je,YH_je,YFK_JE,dj_zt) values('A','00001',30,0,0,0,3)");
    Sql::exec(
        db, "insert into PJ_RK(id,Provide_id,YF_je,SF_je,YH_je,YFK_JE,dj_zt) values('B','00001',0,45,5,0,3)");
    // Customer balance check: 20 − 7 − 0.5 = 12.5.
    Sql::exec(db, "insert into CustomerBasic(C_ID,C_Name,C_Money) values('00001','李四',12.5)");
    Sql::exec(db,
              "insert into PJ_CK(id,C_id,YS_je,SS_je,YH_je,YFK_JE,dj_zt) values('C','00001',20,7,0.5,0,1)");
    // Stock check: 5 in less 2 out gives 3, and each line's KC_sl follows. Line F, on part R01,
    // which has no Stock row, doesn't break the checks.
    Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','00001',3,1)");
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name,KC_sl) values('D',2,'00001',5,'总库',5)");
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name,KC_sl) values('E',4,'00001',2,'总库',3)");
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name,wx_zt) values('F',6,'R01',2,'总库',1)");
    EXPECT_TRUE(LedgerInvariants::hold(db));

    // A difference of 0.0001 in a balance is already flagged.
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
    // D's running stock should be 5, so 4 is flagged even though the last line is right.
    EXPECT_FALSE(LedgerInvariants::runningStockMatches(db));
    Sql::exec(db, "update StockChange set KC_sl=5 where id='D'");
    Sql::exec(db, "update StockChange set KC_sl=5 where id='E'");
    // With D right again, E's 5 is not the row's stock of 3.
    EXPECT_FALSE(LedgerInvariants::runningStockMatches(db));
    Sql::exec(db, "update StockChange set KC_sl=3 where id='E'");
    EXPECT_TRUE(LedgerInvariants::runningStockMatches(db));
    // A movement with no KC_sl into a warehouse without a Stock row.
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name) values('G',2,'00001',1,'分库')");
    EXPECT_FALSE(LedgerInvariants::stockMatchesMovements(db)); // moved into 分库 without a Stock row
}

// 10 held at 4, 5 bought at 7, 3 sold at 5: 12 worth 40 + 35 − 15 = 60.
TEST(LedgerInvariants, FlagAStockValueThatIsNotTheValueOfItsMovements) {
    LedgerSet set;
    QSqlDatabase db = set.db();
    Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('总库','00001',12,5)");
    Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,W_Name,KC_sl) values"
                  "('A',1,'00001',4,10,4,'总库',10),('B',2,'00001',7,5,5,'总库',15),"
                  "('C',4,'00001',9,3,5,'总库',12)");
    EXPECT_TRUE(LedgerInvariants::hold(db));

    // A hundredth on the cost is 0.12 on the value; a ten-thousandth is the
    // rounding of the average.
    Sql::exec(db, "update Stock set Part_CB=5.01");
    // Twelve at 5.01 is 60.12, against 60 from the movements.
    EXPECT_FALSE(LedgerInvariants::stockValueMatchesMovements(db));
    EXPECT_FALSE(LedgerInvariants::hold(db));
    // 12 × 5.0001 = 60.0012 is within the rounding allowed.
    Sql::exec(db, "update Stock set Part_CB=5.0001");
    EXPECT_TRUE(LedgerInvariants::stockValueMatchesMovements(db));

    // Places the check leaves out: one whose stock a reversed sale of 11 may
    // have taken below zero on the way, one whose cost was set by hand.
    Sql::exec(db, "update Stock set Part_CB=9");
    // Twelve at 9 is 108.
    EXPECT_FALSE(LedgerInvariants::stockValueMatchesMovements(db));
    Sql::exec(db, "insert into Del_StockChange(id,Zt,P_ID,Dj,Sl,Cb,W_Name,KC_sl) "
                  "values('D',4,'00001',9,11,5,'总库',1)");
    EXPECT_TRUE(LedgerInvariants::stockValueMatchesMovements(db));
    Sql::exec(db, "delete from Del_StockChange");
    // Taking the deleted line away brings the flag back, so that line alone exempted the place.
    EXPECT_FALSE(LedgerInvariants::stockValueMatchesMovements(db));
    // A recorded cost change for the part and warehouse exempts it as well.
    Sql::exec(db, "insert into CB_Change(P_ID,W_Name,Y_CB,H_CB,SL) values('00001','总库',5,9,12)");
    EXPECT_TRUE(LedgerInvariants::stockValueMatchesMovements(db));
}

namespace {

// One posting through the run: a line of 5 into 总库 under number "RK1",
// written from the form's scratch lines, with its log row.
struct RunCase {
    const char* name;
    bool refused;             // the checks refuse
    PostResult::Status asked; // what the questions come to
    bool numberTaken;         // another document took "RK1" meanwhile
    bool dayFull;             // and no serial of the day is left
    // Only values 1 and 2 are acted on; any other value behaves like 0.
    int fault; // 0 none; 1 the write fails after booking the line; 2 it finds the document stale
    PostResult::Status status; // the run's result
    const char* number;        // posted under
    const char* error;         // shown for a failure
};

class PostingRunTest : public ::testing::TestWithParam<RunCase> {
protected:
    LedgerSet set;
};

} // namespace

TEST_P(PostingRunTest, CommitsTheWholeDocumentOrNothing) {
    const RunCase& c = GetParam();
    QSqlDatabase db = set.db();
    // The form's scratch line under key K1; a post must remove it.
    Sql::exec(db, "insert into T_Table(id,P_ID,SL,DJ) values('K1','00001',5,7.2)");
    // A movement already numbered RK1 makes the run take the number from next.
    if (c.numberTaken)
        Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Sl,W_Name) values('RK1',3,'X',0,'分库')");
    const int logRows = Sql::scalar(db, "select count(*) from UseLog").toInt();
    bool written = false;
    // The form's number; the run rewrites it only when the document posts.
    QString formNumber = QStringLiteral("RK1");

    const PostResult r = PostingRun::run(
        set.dm(), {.date = QDate(2024, 3, 5),
                   .now = QTime(10, 0),
                   .check = [&]() -> std::optional<Refusal> {
                       if (c.refused)
                           return Refusal{QStringLiteral("请选择经办人！"), QStringLiteral("AdvComboBox2")};
                       return std::nullopt;
                   },
                   .ask = [&] { return c.asked; },
                   .number = &formNumber,
                   .next = [&]() -> std::optional<QString> {
                       // With dayFull no number is left, and the run fails before writing.
                       if (c.dayFull) return std::nullopt;
                       return QStringLiteral("RK2");
                   },
                   .write =
                       [&](const QString& number, const QString& stamp, PostResult& result) {
                           written = true;
                           StockMovement m{.docId = number,
                                           .kind = smkPurchase,
                                           .partId = QStringLiteral("00001"),
                                           .warehouse = QStringLiteral("总库"),
                                           .price = money("7.2"),
                                           .sl = 5,
                                           .dateTime = stamp,
                                           .operatorName = QStringLiteral("admin")};
                           StockLedger::post(db, m);
                           if (c.fault == 1) throw DbError(QStringLiteral("磁盘已满"));
                           if (c.fault == 2) result.status = PostResult::Status::Stale;
                       },
                   .linesKey = QStringLiteral("K1"),
                   .log = [](const QString& number) { return QStringLiteral("单据号:") + number; }});

    EXPECT_EQ(r.status, c.status);
    // The write runs only after the checks pass, the questions come to Posted and a number is
    // found.
    EXPECT_EQ(written, !c.refused && c.asked == PostResult::Status::Posted && !c.dayFull);
    EXPECT_EQ(r.error, QString::fromUtf8(c.error));
    if (c.refused) EXPECT_EQ(r.refusal->field, QStringLiteral("AdvComboBox2"));
    const bool posted = c.status == PostResult::Status::Posted;
    EXPECT_EQ(r.number, posted ? QString::fromUtf8(c.number) : QString());
    EXPECT_EQ(formNumber, posted ? QString::fromUtf8(c.number) : QStringLiteral("RK1"));
    // The stamp joins the document date with the time given as now.
    EXPECT_EQ(r.stamp, posted ? QStringLiteral("2024-03-05 10:00:00") : QString());
    // Nothing stays booked unless the run posted: a throw or a Stale write leaves stock at 0.
    EXPECT_EQ(Sql::scalar(db, "select coalesce(sum(Part_SL),0) from Stock where W_Name='总库'").toDouble(),
              posted ? 5.0 : 0.0);
    EXPECT_EQ(Sql::scalar(db, "select count(*) from StockChange where Zt=:v0 and id=:v1",
                          {int(smkPurchase), QString::fromUtf8(c.number)})
                  .toInt(),
              posted ? 1 : 0);
    EXPECT_EQ(Sql::scalar(db, "select count(*) from T_Table where id='K1'").toInt(), posted ? 0 : 1);
    // One log row for each posted document, and none otherwise.
    EXPECT_EQ(Sql::scalar(db, "select count(*) from UseLog").toInt(), logRows + (posted ? 1 : 0));
}

// Outcomes: posted as numbered, posted under the next number, out of numbers, refused by the
// checks, stopped by the shortage or declined at the questions, failing after a line, and stale.
INSTANTIATE_TEST_SUITE_P(
    Outcomes, PostingRunTest,
    ::testing::Values(RunCase{"posted", false, PostResult::Status::Posted, false, false, 0,
                              PostResult::Status::Posted, "RK1", ""},
                      RunCase{"numberTakenMeanwhile", false, PostResult::Status::Posted, true, false, 0,
                              PostResult::Status::Posted, "RK2", ""},
                      RunCase{"dayFull", false, PostResult::Status::Posted, true, true, 0,
                              PostResult::Status::Failed, "",
                              "本操作员当天的单据号已经用完（每天最多9999张），请更改单据日期！"},
                      RunCase{"refused", true, PostResult::Status::Posted, false, false, 0,
                              PostResult::Status::Refused, "", ""},
                      RunCase{"shortageRefused", false, PostResult::Status::Short, false, false, 0,
                              PostResult::Status::Short, "", ""},
                      RunCase{"declined", false, PostResult::Status::Declined, false, false, 0,
                              PostResult::Status::Declined, "", ""},
                      RunCase{"failsAfterALine", false, PostResult::Status::Posted, false, false, 1,
                              PostResult::Status::Failed, "", "磁盘已满"},
                      RunCase{"stale", false, PostResult::Status::Posted, false, false, 2,
                              PostResult::Status::Stale, "", ""}),
    [](const ::testing::TestParamInfo<RunCase>& info) { return std::string(info.param.name); });

namespace {

// One routine of the stock ledger beside the postings, on part 00001 held 5
// at 7.20 in 总库 (its Stock row and opening movement) and sold 2 at 15.
struct BookCase {
    // Each case starts from 5 held at 7.20 with opening movement Q, then a sale X1 of 2, leaving 3
    // on hand.
    const char* name;
    std::function<void(const QSqlDatabase&)> steps;
    QStringList stock;     // "part|warehouse|Part_SL|Part_CB|Begin_SL", by part and warehouse
    QStringList movements; // "id|Zt|part|warehouse|Sl|Cb|KC_sl", in posting order
    int costChanges;       // CB_Change rows
    // False where the case leaves stock and movements apart on purpose.
    bool stockAddsUp = true;
};

// The expected rows show an opening movement's id as the digits of this time, for example
// 20240301080000, so a different second keeps two openings from sharing an id.
StockLedger::Opening opening(const char* part, const char* ware, double qty, const char* cost,
                             int second = 0) {
    return {QString::fromUtf8(part),
            QString::fromUtf8(ware),
            qty,
            money(cost),
            QDateTime(QDate(2024, 3, 1), QTime(8, 0, second)),
            QStringLiteral("admin")};
}

// Joins each row's fields with "|". Doubles are written by Quantity::toText, so 3.0 reads "3" and
// 2.5 reads "2.5".
QStringList rows(const QSqlDatabase& db, const char* sql) {
    QStringList out;
    QSqlQuery q = Sql::exec(db, QString::fromUtf8(sql));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << (q.value(i).typeId() == QMetaType::Double ? Quantity::toText(q.value(i).toDouble())
                                                                : q.value(i).toString());
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

TEST(StockLedger, OpeningCostAdjustmentClearingAndRemovalKeepTheBooks) {
    const std::vector<BookCase> cases{
        {"openWithoutARow",
         [](const QSqlDatabase& db) { StockLedger::open(db, opening("00002", "分库", 4, "3.5")); },
         {"00001|总库|3|7.2|5", "00002|分库|4|3.5|4"},
         {"Q|1|00001|总库|5|7.2|5", "X1|4|00001|总库|2|7.2|3", "20240301080000|1|00002|分库|4|3.5|4"},
         0},
        // A row without its opening movement gets one; a row with one has both set.
        {"openOverARow",
         [](const QSqlDatabase& db) {
             // A bare row with no opening movement: the first open adds one, and the second
             // updates that movement in place, keeping its first id while taking 8 at 2.25.
             Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('分库','00002',0,0)");
             StockLedger::open(db, opening("00002", "分库", 6, "2"));
             StockLedger::open(db, opening("00002", "分库", 8, "2.25", 1));
         },
         {"00001|总库|3|7.2|5", "00002|分库|8|2.25|8"},
         {"Q|1|00001|总库|5|7.2|5", "X1|4|00001|总库|2|7.2|3", "20240301080000|1|00002|分库|8|2.25|8"},
         0},
        // Of two opening movements of the code there (another program wrote
        // them), the first is set and the other left as it is.
        {"openOverTwoOpeningMovements",
         [](const QSqlDatabase& db) {
             Sql::exec(db, "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('分库','00002',3,1)");
             for (const char* id : {"O1", "O2"})
                 Sql::exec(db,
                           "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name,KC_sl) "
                           "values(:v0,1,'00002',1,1,1,'2024-03-01 07:00:00','分库',1)",
                           {id});
             // O1 becomes 6 at 2 and O2 still adds 1. The row's 6 is then not the 7 its movements
             // sum to.
             StockLedger::open(db, opening("00002", "分库", 6, "2"));
         },
         {"00001|总库|3|7.2|5", "00002|分库|6|2|6"},
         {"Q|1|00001|总库|5|7.2|5", "X1|4|00001|总库|2|7.2|3", "O1|1|00002|分库|6|2|6",
          "O2|1|00002|分库|1|1|1"},
         0,
         false},
        {"openingBook",
         [](const QSqlDatabase& db) {
             // Entries added to a book give the same rows as separate open calls.
             StockLedger::OpeningBook book(db);
             book.add(opening("00002", "总库", 1, "10"));
             book.add(opening("00003", "总库", 2.5, "4", 1));
         },
         {"00001|总库|3|7.2|5", "00002|总库|1|10|1", "00003|总库|2.5|4|2.5"},
         {"Q|1|00001|总库|5|7.2|5", "X1|4|00001|总库|2|7.2|3", "20240301080000|1|00002|总库|1|10|1",
          "20240301080001|1|00003|总库|2.5|4|2.5"},
         0},
        {"costAdjustment",
         [](const QSqlDatabase& db) {
             // The row's cost moves from 7.2 to 8.1; movements are untouched and one CB_Change row
             // records the change.
             StockLedger::adjustCost(
                 db, {"00001", "总库", money("7.2"), money("8.1"), "2024-03-06 10:00:00", "admin"});
         },
         {"00001|总库|3|8.1|5"},
         {"Q|1|00001|总库|5|7.2|5", "X1|4|00001|总库|2|7.2|3"},
         1},
        // The movements of one day go and the others stay; until the
        // initialisation clears the stock too, the stock no longer adds up.
        {"clearADay",
         [](const QSqlDatabase& db) {
             // Only X1, dated 2024-03-05, goes; the row keeps 3 while Q alone sums to 5.
             StockLedger::clear(db, StockLedger::Book::Movements, Period::day(QDate(2024, 3, 5)));
         },
         {"00001|总库|3|7.2|5"},
         {"Q|1|00001|总库|5|7.2|5"},
         0,
         false},
        {"clearEverything",
         [](const QSqlDatabase& db) {
             // The CB_Change row written here is cleared in turn, so the count ends at 0.
             StockLedger::adjustCost(
                 db, {"00001", "总库", money("7.2"), money("8"), "2024-03-06 10:00:00", "admin"});
             StockLedger::clear(db, StockLedger::Book::Movements);
             StockLedger::clear(db, StockLedger::Book::Stock);
             StockLedger::clear(db, StockLedger::Book::CostChanges);
         },
         {},
         {},
         0},
        // A part about to be deleted: its opening movements and Stock rows go.
        {"removePart",
         [](const QSqlDatabase& db) {
             StockLedger::open(db, opening("00002", "分库", 4, "3.5"));
             StockLedger::open(db, opening("00002", "总库", 1, "3.5", 1));
             // Part 00002's openings in both warehouses and its Stock rows go, and part 00001 is
             // left as it was.
             StockLedger::removePart(db, "00002");
         },
         {"00001|总库|3|7.2|5"},
         {"Q|1|00001|总库|5|7.2|5", "X1|4|00001|总库|2|7.2|3"},
         0},
    };
    for (const BookCase& c : cases) {
        SCOPED_TRACE(c.name);
        LedgerSet set;
        QSqlDatabase db = set.db();
        // Begin_SL 5 is the opening quantity the expected rows carry in their last field.
        Sql::exec(db,
                  "insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00001',5,7.2,5)");
        Sql::exec(db, "insert into StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,W_Name,KC_sl) "
                      "values('Q',1,'00001',7.2,5,7.2,'2024-03-01 07:00:00','总库',5)");
        StockMovement sale{.docId = "X1",
                           .kind = smkSale,
                           .partId = "00001",
                           .warehouse = "总库",
                           .price = money("15"),
                           .sl = 2,
                           .dateTime = "2024-03-05 10:00:00"};
        // The sale gives the X1 line of 2 at cost 7.2, with running stock 3.
        StockLedger::post(db, sale);
        c.steps(db);
        EXPECT_EQ(rows(db, "select P_ID,W_Name,Part_SL,Part_CB,Begin_SL from Stock order by P_ID,W_Name"),
                  c.stock);
        EXPECT_EQ(rows(db, "select id,Zt,P_ID,W_Name,Sl,Cb,KC_sl from StockChange order by Auto_ID"),
                  c.movements);
        EXPECT_EQ(Sql::scalar(db, "select count(*) from CB_Change").toInt(), c.costChanges);
        if (c.stockAddsUp)
            EXPECT_TRUE(LedgerInvariants::hold(db));
        else
            EXPECT_FALSE(LedgerInvariants::stockMatchesMovements(db));
    }
}

TEST(StockLedger, StockRowsHaveNoDayToClear) {
    LedgerSet set;
    // Stock rows carry no date, so clearing them for one day is refused.
    EXPECT_THROW(StockLedger::clear(set.db(), StockLedger::Book::Stock, Period::day(QDate(2024, 3, 5))),
                 std::invalid_argument);
}
