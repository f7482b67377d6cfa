/*
 * Tests what posting a document writes. Each transfer line writes an out row (Zt 7) and an in row
 * (Zt 8) under the document number. The receiving warehouse takes a moving average cost rounded to
 * four places, and the sending warehouse keeps its cost. Loss and overflow notes write one row per
 * line and change only the quantity. The shortage rule is driven by AllowNegativeStock and
 * StockShortWarn in ctx(), and ScriptedMessages records and answers what the post shows. Further
 * tests cover a number taken meanwhile and the print job a post returns.
 */
#include "codes.h"
#include "documentkinds.h"
#include "stockfixture.h"

#include <map>

#include <QSqlRecord>

using namespace StockDocument;
using Status = PostResult::Status;

namespace {

// These are the tables a posting writes. The shortage test dumps each one before and after to show
// that a stopped post changes none of them.
const QStringList postedTables{"Stock", "StockChange", "T_Table", "UseLog", "PJ_CK", "PJ_RK"};
} // namespace

// ------------------------------------------------------------------ transfer

TEST_F(StockDocTest, TransferWritesAPairOfRowsPerLineUnderOneNumber) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 4, "2.5");
    holdStock(QStringLiteral("00001"), QStringLiteral("分库"), 2, "8");
    Header h = header(Kind::Transfer);
    line(h, QStringLiteral("00001"), 3, "5", QStringLiteral("左前"));
    line(h, QStringLiteral("00002"), 1, "2.5");
    Document doc = document(h);
    // totalAmount sums quantity times price: 3 × 5 + 1 × 2.5 = 17.5.
    ASSERT_EQ(doc.totalAmount(), C("17.5"));

    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    const QString number = QStringLiteral("DB2024050301-0001");
    EXPECT_EQ(r.number, number);
    // The stamp is the posting moment and becomes every row's Date_Time.
    EXPECT_EQ(r.stamp, QStringLiteral("2024-05-03 14:07:09"));

    // Ordered by Auto_ID, each line's out row comes right before its in row. Zt<>1 leaves out
    // kind-1 rows.
    QSqlQuery sc = Sql::exec(db(), "select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,"
                                   "Settlement,bz,Personnel_Name,KC_sl from StockChange where Zt<>1 "
                                   "order by Auto_ID");
    const QString at = QStringLiteral("2024-05-03 14:07:09");
    // Out rows book the sending cost, and their KC_sl holds what is left there (10 - 3 = 7). In
    // rows book the receiving cost after the move. 00002 is not held in 分库, so its in row gets 2.5
    // at quantity 1.
    const QList<QStringList> expected{
        // 分库 held 2 at 8: (16 + 15) / 5 = 6.2.
        {number, "7", "调拔出库", "00001", "5", "-3", "5", at, "admin", "总库", "", "", "", "左前", "张三",
         "7"},
        {number, "8", "调拔入库", "00001", "5", "3", "6.2", at, "admin", "分库", "", "", "", "左前", "张三",
         "5"},
        {number, "7", "调拔出库", "00002", "2.5", "-1", "2.5", at, "admin", "总库", "", "", "", "", "张三",
         "3"},
        {number, "8", "调拔入库", "00002", "2.5", "1", "2.5", at, "admin", "分库", "", "", "", "", "张三",
         "1"},
    };
    for (const QStringList& row : expected) {
        ASSERT_TRUE(sc.next());
        for (int i = 0; i < row.size(); ++i)
            EXPECT_EQ(sc.value(i).toString(), row[i]) << sc.record().fieldName(i).toStdString();
    }
    EXPECT_FALSE(sc.next());
    // No partner and no settlement: empty text, not NULL.
    EXPECT_EQ(count("select count(*) from StockChange where Zt in (7,8) and "
                    "(DW_Name is null or DW_ID is null or Settlement is null)"),
              0);

    EXPECT_EQ(stockQty(QStringLiteral("00001")), 7);
    // 总库 keeps its cost of 5 after sending; only the receiving side averages.
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("5"));
    EXPECT_EQ(stockQty(QStringLiteral("00001"), QStringLiteral("分库")), 5);
    EXPECT_EQ(stockCost(QStringLiteral("00001"), QStringLiteral("分库")), C("6.2"));
    EXPECT_EQ(stockQty(QStringLiteral("00002"), QStringLiteral("分库")), 1);
    EXPECT_EQ(stockCost(QStringLiteral("00002"), QStringLiteral("分库")), C("2.5"));

    // A posted form's lines leave T_Table, and a transfer touches neither PJ_CK, PJ_RK nor the use
    // log.
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    EXPECT_EQ(count("select count(*) from PJ_CK") + count("select count(*) from PJ_RK"), 0);
    EXPECT_EQ(count("select count(*) from UseLog where Content like '%DB2024%'"), 0);
    // The used serial 0001 makes the next transfer of the day 0002.
    EXPECT_EQ(nextNumber(db(), Kind::Transfer, h.date, ctx()), QStringLiteral("DB2024050301-0002"));
}

struct AverageCase {
    // The name of the generated test.
    const char* name;
    bool held;        // the receiving warehouse holds the part
    double qty;       // … this many
    const char* cost; // … at this cost
    // The quantity on the single transfer line.
    double lineQty;
    const char* price; // the line price
    double onHand;     // receiving Part_SL and KC_sl after the line
    // The receiving cost after the line, rounded to four places.
    const char* newCost;
    const char* sendingCost = nullptr; // the sending warehouse's cost; none: the line price
};

// Runs the average test once for each AverageCase.
class TransferAverageTest : public StockDocTest, public ::testing::WithParamInterface<AverageCase> {};

TEST_P(TransferAverageTest, ReceivingWarehouseTakesTheMovingAverageAndTheSendingOneKeepsItsCost) {
    const AverageCase& c = GetParam();
    const QString part = QStringLiteral("00001");
    // Without sendingCost, 总库 holds the part at the line price.
    const char* sendingCost = c.sendingCost ? c.sendingCost : c.price;
    // 100 on hand covers every line quantity in the cases.
    holdStock(part, QStringLiteral("总库"), 100, sendingCost);
    if (c.held) holdStock(part, QStringLiteral("分库"), c.qty, c.cost);
    Header h = header(Kind::Transfer);
    line(h, part, c.lineQty, c.price);
    Document doc = document(h);
    ASSERT_EQ(post(doc).status, Status::Posted);

    EXPECT_EQ(stockQty(part, QStringLiteral("分库")), c.onHand);
    EXPECT_EQ(stockCost(part, QStringLiteral("分库")), C(c.newCost));
    // bookedCost reads the Cb of the row of that kind. The in row books the new average, and the
    // out row books the unchanged sending cost.
    EXPECT_EQ(bookedCost(smkTransferIn), C(c.newCost));
    EXPECT_EQ(Quantity::fromVariant(scalar("select KC_sl from StockChange where Zt=8")), c.onHand);

    // Quantity::add gives the expected sending quantity, for example 96 after a line of 4.
    EXPECT_EQ(stockQty(part), Quantity::add(100, -c.lineQty));
    EXPECT_EQ(stockCost(part), C(sendingCost));
    EXPECT_EQ(bookedCost(smkTransferOut), C(sendingCost));
}

// Costs round to four places with ties to even: 0.87505 keeps 0.875, and 0.87515 becomes 0.8752.
// Each test is named after its case's name.
INSTANTIATE_TEST_SUITE_P(
    Cases, TransferAverageTest,
    ::testing::Values(
        AverageCase{"held", true, 10, "5", 4, "6", 14, "5.2857"},             // (50 + 24) / 14
        AverageCase{"heldBelowZero", true, -3, "5", 4, "6", 1, "5.5714"},     // (15 + 24) / 7
        AverageCase{"exactQuantity", true, 2.5, "4", 1, "10", 3.5, "5.7143"}, // (10 + 10) / 3.5
        AverageCase{"tieDown", true, 28, "1", 4, "0.0004", 32, "0.875"},      // 28.0016 / 32 = 0.87505
        AverageCase{"tieUp", true, 28, "1", 4, "0.0012", 32, "0.8752"},       // 28.0048 / 32 = 0.87515
        AverageCase{"notHeld", false, 0, "0", 4, "6", 4, "6"},
        // The receiving row averages with the line price, whatever the sending one's cost.
        AverageCase{"sendingCostsMore", true, 10, "5", 4, "6", 14, "5.2857", "9"},   // (50 + 24) / 14
        AverageCase{"sendingCostsLess", true, 3, "8", 1, "2.5", 4, "6.625", "1.2"}), // (24 + 2.5) / 4
    [](const ::testing::TestParamInfo<AverageCase>& info) { return std::string(info.param.name); });

TEST_F(StockDocTest, TransferCarriesTheSendingCostIntoAWarehouseWithoutARow) {
    ctx().AllowNegativeStock = true; // 00003 is not held in 总库
    // The sending cost rose to 7 after 00001 and 00002 were picked at 6.
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "7");
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 10, "7");
    holdStock(QStringLiteral("00002"), QStringLiteral("分库"), 4, "5");
    Header h = header(Kind::Transfer);
    // The lines are priced at 6 while the sending cost is 7, so the booked values show which of
    // the two each row takes.
    line(h, QStringLiteral("00001"), 4, "6");
    line(h, QStringLiteral("00002"), 4, "6");
    line(h, QStringLiteral("00003"), 2, "3");
    Document doc = document(h);
    ASSERT_EQ(post(doc).status, Status::Posted);

    // Each kind has only one row per part here, so scalar returns that row's Cb.
    auto booked = [&](int kind, const char* part) {
        return Currency::fromVariant(
            scalar("select Cb from StockChange where Zt=:v0 and P_ID=:v1", {kind, QString::fromUtf8(part)}));
    };
    // No row in 分库: the new row takes the sending cost, the movement books the line price.
    EXPECT_EQ(booked(smkTransferOut, "00001"), C("7"));
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("7"));
    EXPECT_EQ(stockQty(QStringLiteral("00001"), QStringLiteral("分库")), 4);
    EXPECT_EQ(stockCost(QStringLiteral("00001"), QStringLiteral("分库")), C("7"));
    EXPECT_EQ(booked(smkTransferIn, "00001"), C("6"));
    // A row in 分库: the average takes the line amount, (20 + 24) / 8.
    EXPECT_EQ(stockCost(QStringLiteral("00002"), QStringLiteral("分库")), C("5.5"));
    EXPECT_EQ(booked(smkTransferIn, "00002"), C("5.5"));
    EXPECT_EQ(stockCost(QStringLiteral("00002")), C("7"));
    // Held nowhere: both warehouses get a row at the line price.
    EXPECT_EQ(stockQty(QStringLiteral("00003")), -2);
    EXPECT_EQ(stockCost(QStringLiteral("00003")), C("3"));
    EXPECT_EQ(stockQty(QStringLiteral("00003"), QStringLiteral("分库")), 2);
    EXPECT_EQ(stockCost(QStringLiteral("00003"), QStringLiteral("分库")), C("3"));
    EXPECT_EQ(booked(smkTransferOut, "00003"), C("3"));
    EXPECT_EQ(booked(smkTransferIn, "00003"), C("3"));
}

TEST_F(StockDocTest, LinesOfOnePartFollowEachOther) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    holdStock(QStringLiteral("00001"), QStringLiteral("分库"), 10, "8");
    Header h = header(Kind::Transfer);
    // The two lines of one part post one after the other, and the second sees the stock the first
    // left.
    line(h, QStringLiteral("00001"), 5, "5");
    line(h, QStringLiteral("00001"), 5, "5");
    Document doc = document(h);
    ASSERT_EQ(post(doc).status, Status::Posted);

    // 分库: (80 + 25) / 15 = 7, then (105 + 25) / 20 = 6.5.
    QSqlQuery q = Sql::exec(db(), "select Zt,KC_sl,Cb from StockChange where Zt in (7,8) order by Auto_ID");
    // Rows are Zt, KC_sl, Cb. 总库 goes 10 → 5 → 0 at cost 5, while 分库 goes to 15 and then 20 with
    // the averages above.
    const QList<QStringList> expected{{"7", "5", "5"}, {"8", "15", "7"}, {"7", "0", "5"}, {"8", "20", "6.5"}};
    for (const QStringList& row : expected) {
        ASSERT_TRUE(q.next());
        for (int i = 0; i < row.size(); ++i)
            EXPECT_EQ(q.value(i).toString(), row[i]) << i;
    }
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 0);
    EXPECT_EQ(stockCost(QStringLiteral("00001"), QStringLiteral("分库")), C("6.5"));
}

// ------------------------------------------------------------------ loss and gain

struct NoteCase {
    // The name of the generated test.
    const char* name;
    // Loss or overflow.
    Kind kind;
    // Whether 总库 holds the part before the note.
    bool held;
    // The quantity held beforehand.
    double qty;
    // The cost held beforehand.
    const char* cost;
    // The quantity on the single note line.
    double lineQty;
    // The line price, stored as Dj.
    const char* price;
    double sl;          // the movement's Sl
    double onHand;      // Part_SL and KC_sl after the line
    const char* booked; // Cb, and the row's cost after the line
};

// Runs the note test once for each NoteCase.
class NoteTest : public StockDocTest, public ::testing::WithParamInterface<NoteCase> {};

TEST_P(NoteTest, LossAndGainChangeTheQuantityAndNeverTheCost) {
    const NoteCase& c = GetParam();
    ctx().AllowNegativeStock = true; // the shortage rule has tests of its own
    const QString part = QStringLiteral("00001");
    if (c.held) holdStock(part, QStringLiteral("总库"), c.qty, c.cost);
    Header h = header(c.kind);
    // The remark 破损 must land in the row's bz.
    line(h, part, c.lineQty, c.price, QStringLiteral("破损"));
    Document doc = document(h);
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    // Loss numbers start with BS and overflow numbers with BY; the rest is built as for transfers.
    EXPECT_EQ(r.number, (c.kind == Kind::Loss ? QStringLiteral("BS") : QStringLiteral("BY")) +
                            QStringLiteral("2024050301-0001"));

    const int kind = c.kind == Kind::Loss ? smkLoss : smkOverflow;
    // Exactly one movement row is expected for the single line.
    QSqlQuery q = Sql::exec(db(), "select id,Zt,Ztsm,Dj,Sl,Cb,KC_sl,W_Name,bz,Personnel_Name,DW_Name "
                                  "from StockChange where Zt<>1");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), r.number);
    EXPECT_EQ(q.value(1).toInt(), kind);
    EXPECT_EQ(q.value(2).toString(), ztsmText(kind));
    // Dj keeps the line price, while Cb shows the stock cost that the note leaves alone.
    EXPECT_EQ(Currency::fromVariant(q.value(3)), C(c.price));
    EXPECT_EQ(q.value(4).toDouble(), c.sl);
    EXPECT_EQ(Currency::fromVariant(q.value(5)), C(c.booked));
    EXPECT_EQ(q.value(6).toDouble(), c.onHand);
    EXPECT_EQ(q.value(7).toString(), QStringLiteral("总库"));
    EXPECT_EQ(q.value(8).toString(), QStringLiteral("破损"));
    EXPECT_EQ(q.value(9).toString(), QStringLiteral("张三"));
    // DW_Name must not be NULL, even though a note has no partner.
    EXPECT_FALSE(q.value(10).isNull());
    EXPECT_FALSE(q.next());

    EXPECT_EQ(stockQty(part), c.onHand);
    EXPECT_EQ(stockCost(part), C(c.booked));
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, NoteTest,
    ::testing::Values(NoteCase{"loss", Kind::Loss, true, 5.5, "8", 2, "5", -2, 3.5, "8"},
                      NoteCase{"lossNeverHeld", Kind::Loss, false, 0, "0", 1, "4", -1, -1, "4"},
                      NoteCase{"gainOnEmptyStock", Kind::Overflow, true, 0, "8", 3, "5", 3, 3, "8"},
                      NoteCase{"gain", Kind::Overflow, true, 2, "8", 0.5, "9", 0.5, 2.5, "8"},
                      NoteCase{"gainNeverHeld", Kind::Overflow, false, 0, "0", 2, "5", 2, 2, "5"}),
    [](const ::testing::TestParamInfo<NoteCase>& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ shortage rule

TEST_F(StockDocTest, ShortageRuleRefusesAsksOrPostsWithLinesOfOnePartAddedUp) {
    // Each case holds the refusal text, the question text and the label that comes before the
    // summed quantity in the list.
    struct Case {
        Kind kind;
        const char* refusal;
        const char* question;
        const char* label;
    } cases[] = {
        {Kind::Transfer, "下列配件库存数量小于调出数量。\n",
         "下列配件库存数量小于调出数量，请确认是否继续过账？\n", "调出数量："},
        {Kind::Loss, "下列配件库存数量小于报损数量。\n",
         "下列配件库存数量小于报损数量，请确认是否继续过账？\n", "报损数量："},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Stock and ledger are reset for each kind, because the first kind's posts leave 00001 at
        // -2.
        exec("delete from Stock");
        exec("delete from StockChange");
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 5, "2");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 10, "1");
        Header h = header(c.kind);
        // 00001: 3 + 3 = 6 > 5; 00002: 1 ≤ 10.
        line(h, QStringLiteral("00001"), 3, "2");
        line(h, QStringLiteral("00002"), 1, "1");
        line(h, QStringLiteral("00001"), 3, "2");
        Document doc = document(h);
        // There is one list entry per short part, with its two lines added up to 6. 00002 is
        // covered and not listed.
        const QString list = QStringLiteral("配件编码：00001  库存数量：5  ") + QString::fromUtf8(c.label) +
                             QStringLiteral("6\n");
        // A snapshot of every posted table, compared after each stopped post.
        std::map<QString, QStringList> before;
        for (const QString& t : postedTables)
            before[t] = dump(db(), t);

        // Negative stock not allowed: refused with the list, nothing written.
        ctx().AllowNegativeStock = false;
        // The warning is on, but with negative stock forbidden the post is refused with an
        // information box instead of a question.
        ctx().StockShortWarn = true;
        ScriptedMessages refused;
        EXPECT_EQ(StockDocument::post(dm(), doc, refused).status, Status::Short);
        ASSERT_EQ(refused.log.size(), 1u);
        EXPECT_EQ(refused.log[0].kind, QStringLiteral("information"));
        EXPECT_EQ(refused.log[0].caption, QStringLiteral("系统信息"));
        EXPECT_EQ(refused.log[0].text, QString::fromUtf8(c.refusal) + list);
        for (const QString& t : postedTables)
            EXPECT_EQ(dump(db(), t), before[t]) << t.toStdString();

        // Allowed with the warning: No posts nothing, Yes posts.
        ctx().AllowNegativeStock = true;
        ScriptedMessages asked;
        // ScriptedMessages answers the question with No until told otherwise, which gives
        // Declined.
        EXPECT_EQ(StockDocument::post(dm(), doc, asked).status, Status::Declined);
        ASSERT_EQ(asked.log.size(), 1u);
        EXPECT_EQ(asked.log[0].kind, QStringLiteral("question"));
        EXPECT_EQ(asked.log[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(asked.log[0].text, QString::fromUtf8(c.question) + list);
        for (const QString& t : postedTables)
            EXPECT_EQ(dump(db(), t), before[t]) << t.toStdString();
        // The same document is posted again. The question is asked a second time, hence two log
        // entries, and 5 - 6 leaves -1.
        asked.answer(true);
        EXPECT_EQ(StockDocument::post(dm(), doc, asked).status, Status::Posted);
        EXPECT_EQ(asked.log.size(), 2u);
        EXPECT_EQ(stockQty(QStringLiteral("00001")), -1);
        EXPECT_TRUE(LedgerInvariants::hold(db()));

        // Allowed without the warning: posted without a word.
        ctx().StockShortWarn = false;
        // A new form for one more unit takes 00001 from -1 to -2.
        Header next = header(c.kind);
        line(next, QStringLiteral("00001"), 1, "2");
        Document more = document(next);
        EXPECT_EQ(post(more).status, Status::Posted);
        EXPECT_EQ(stockQty(QStringLiteral("00001")), -2);
    }
}

TEST_F(StockDocTest, AGainIsNeverRefusedForStock) {
    ctx().AllowNegativeStock = false;
    ctx().StockShortWarn = true;
    // Stock is already below zero and negative stock is forbidden, yet the gain posts: -5 + 1 =
    // -4, and the unheld 00003 gets 1.
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), -5, "2");
    Header h = header(Kind::Overflow);
    line(h, QStringLiteral("00001"), 1, "2");
    line(h, QStringLiteral("00003"), 1, "4");
    Document doc = document(h);
    EXPECT_EQ(post(doc).status, Status::Posted);
    EXPECT_EQ(stockQty(QStringLiteral("00001")), -4);
    EXPECT_EQ(stockQty(QStringLiteral("00003")), 1);
}

// ------------------------------------------------------------------ failures

TEST_F(StockDocTest, ANumberTakenMeanwhileMovesToTheNextFreeOne) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    Header h = header(Kind::Loss);
    line(h, QStringLiteral("00001"), 1, "5");
    Document doc = document(h);
    // Another copy of the program posted a note under the same number meanwhile.
    exec("insert into Del_StockChange(id,Zt,P_ID,Sl,W_Name) values(:v0,9,'00001',-1,'总库')", {h.number});

    // post moves to the next free serial, 0002, writes it into the document's header, and still
    // clears the lines.
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted);
    EXPECT_EQ(r.number, QStringLiteral("BS2024050301-0002"));
    EXPECT_EQ(doc.header.number, r.number);
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0", {r.number}), 1);
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
}

// ------------------------------------------------------------------ printing

TEST_F(StockDocTest, PrintJobsCarryTheFormsVariablesAndLines) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    struct Case {
        Kind kind;
        const char* file;
        QStringList variables;
    } cases[] = {
        {Kind::Transfer, "dbd.rmf", {"日期", "单号", "发货仓库", "收货仓库", "经办人", "备注"}},
        {Kind::Loss, "bsd.rmf", {"日期", "单号", "报损仓库", "经办人", "备注"}},
        {Kind::Overflow, "byd.rmf", {"日期", "单号", "报溢仓库", "经办人", "备注"}},
    };
    for (const Case& c : cases) {
        Header h = header(c.kind);
        h.remark = QStringLiteral("月底盘整");
        line(h, QStringLiteral("00001"), 2, "5", QStringLiteral("左前"));

        // printJob is built from the header and its stored lines before posting.
        const PrintJob before = printJob(db(), h);
        EXPECT_EQ(before.templateFile, QString::fromUtf8(c.file));
        QStringList names = c.variables;
        // Both name lists are sorted, so the order of the variable keys does not matter.
        names.sort();
        QStringList keys = before.variables.keys();
        keys.sort();
        EXPECT_EQ(keys, names) << c.file;
        EXPECT_EQ(before.variable(QStringLiteral("日期")), QStringLiteral("2024-05-03"));
        EXPECT_EQ(before.variable(QStringLiteral("单号")), h.number);
        // The third name is the kind's warehouse label.
        EXPECT_EQ(before.variable(QString(c.variables[2])), QStringLiteral("总库"));
        EXPECT_EQ(before.variable(QStringLiteral("经办人")), QStringLiteral("张三"));
        EXPECT_EQ(before.variable(QStringLiteral("备注")), QStringLiteral("月底盘整"));
        ASSERT_TRUE(before.lines);
        ASSERT_EQ(before.lines->rowCount(), 1);
        EXPECT_EQ(before.lines->value(0, QStringLiteral("P_Name")), QStringLiteral("刹车片"));
        // zje is the line amount, 2 × 5.
        EXPECT_EQ(before.lines->value(0, QStringLiteral("zje")), QStringLiteral("10"));
        EXPECT_EQ(before.lines->value(0, QStringLiteral("bz")), QStringLiteral("左前"));

        // After the commit the lines are gone from T_Table; the result keeps them.
        Document doc = document(h);
        const PostResult r = post(doc);
        ASSERT_EQ(r.status, Status::Posted);
        // The job in the result must match the one built before posting.
        EXPECT_EQ(r.print.templateFile, before.templateFile);
        EXPECT_EQ(r.print.variables, before.variables);
        ASSERT_TRUE(r.print.lines);
        EXPECT_EQ(r.print.lines->rowCount(), 1);
        // sl is the line quantity as it is printed.
        EXPECT_EQ(r.print.lines->value(0, QStringLiteral("sl")), QStringLiteral("2"));
        // Only the transfer template has a receiving warehouse, which header() sets to 分库.
        if (c.kind == Kind::Transfer)
            EXPECT_EQ(r.print.variable(QStringLiteral("收货仓库")), QStringLiteral("分库"));
    }
}
