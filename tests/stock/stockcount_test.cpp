/*
 * Exercises stock count sheets from creation to correction. A sheet is made from a warehouse's
 * stock with `createFromStock`, or empty with `createEmpty` and filled from rows picked into
 * `T_Table` under a form key. Counts are set line by line with `setCounted`. `correct` then asks
 * one question, sets each part's stock to its counted total and books shortfalls and surpluses as
 * one loss (BS) and one gain (BY) document in `StockChange`. Every sheet is made at `Made` and
 * corrected at `Corrected`, so numbers such as PD20240503093000 and BS20240504141522 can be
 * checked exactly, and most tests end by checking `LedgerInvariants::hold`.
 */
#include "codes.h"
#include "rightstable.h"
#include "stockcount.h"
#include "stockfixture.h"

using namespace StockCount;
using CStatus = CorrectionResult::Status;

namespace {
// Two warehouses and three parts, which the tests create stock and sheet lines for under these
// names.
const QString Main = QStringLiteral("总库");
const QString Branch = QStringLiteral("分库");
const QString P1 = QStringLiteral("00001");
const QString P2 = QStringLiteral("00002");
const QString P3 = QStringLiteral("00003");
// Sheet numbers come from this stamp (PD + 20240503093000), and booked document numbers come from
// `Corrected` (BS/BY + 20240504141522).
const QDateTime Made(QDate(2024, 5, 3), QTime(9, 30, 0));
const QDateTime Corrected(QDate(2024, 5, 4), QTime(14, 15, 22));
} // namespace

// Each helper writes through the fixture's database, so a test's sheet, stock and movements share
// one store.
class StockCountTest : public StockDocTest {
protected:
    // An open sheet of 总库 made from its stock, with the handler chosen.
    Sheet sheetFromStock(const FromStock& request = {}) {
        // A copy is taken because the default request is const; an empty warehouse becomes 总库.
        FromStock r = request;
        if (r.warehouse.isEmpty()) r.warehouse = Main;
        Created c = createFromStock(db(), r, Made);
        // `refusal` is empty when creation succeeds.
        EXPECT_FALSE(c.refusal);
        // The handler is set after creation because `correct` refuses a sheet without one (see the
        // "handler" case below).
        c.sheet.handler = QStringLiteral("张三");
        return c.sheet;
    }
    void setCount(const QString& part, double counted, const Sheet& s) {
        // With "order by id", a part standing on two lines of the sheet gets its count on the
        // lower id only.
        const qint64 id =
            scalar("select id from StockPD where pd_id=:v0 and P_ID=:v1 order by id", {s.number, part})
                .toLongLong();
        // `setCounted` returns a refusal only on failure, so an empty result means the count was
        // stored.
        ASSERT_FALSE(setCounted(db(), id, counted));
    }
    CorrectionResult correctYes(const Sheet& s, ScriptedMessages& m) {
        // Scripts a yes to the confirmation question that `correct` asks before writing.
        m.answer(true);
        return correct(dm(), s, m, Corrected);
    }
    CorrectionResult correctYes(const Sheet& s) {
        ScriptedMessages m;
        return correctYes(s, m);
    }
    // Counts movement rows of one kind; the queries below show loss rows with Zt 9 and gain rows
    // with Zt 10.
    int moves(int kind) { return count("select count(*) from StockChange where Zt=:v0", {kind}); }
    // The operator clerk, whose rights strings are stored in full.
    void setRight(RightsGroup g, int position, QChar value) {
        // On the first call the operator becomes clerk and every rights string is filled with 30
        // '1's, so only positions set afterwards differ; later calls keep earlier changes because
        // the name already matches.
        if (ctx().OperatorName != QStringLiteral("clerk")) {
            ctx().OperatorName = QStringLiteral("clerk");
            for (QString& s : ctx().OperatorRights)
                s = QString(30, QLatin1Char('1'));
        }
        // Positions are 1-based, hence the -1.
        ctx().OperatorRights[static_cast<std::size_t>(g)][position - 1] = value;
    }
};

// ---------------------------------------------------------------- correction

TEST_F(StockCountTest, TheCountedQuantityBecomesTheStockAndTheDifferenceIsBooked) {
    // Each case books against 10 held at 4.50: counted 7 books -3 as a loss, 10 books nothing,
    // 12.5 books +2.5 as a gain and 0.3 books -9.7.
    struct Case {
        double counted;
        int kind; // 0: nothing booked
        const char* number;
        double sl;
    };
    const Case cases[] = {
        {7, smkLoss, "BS20240504141522", -3},
        {10, 0, "", 0},
        {12.5, smkOverflow, "BY20240504141522", 2.5},
        {0.3, smkLoss, "BS20240504141522", -9.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.counted);
        // Clearing all three tables makes each case start from one stock row and a new sheet.
        exec("delete from Stock");
        exec("delete from StockChange");
        exec("delete from StockPD");
        holdStock(P1, Main, 10, "4.5");
        Sheet s = sheetFromStock();
        s.remark = QStringLiteral("月底盘点");
        setCount(P1, c.counted, s);

        ScriptedMessages m;
        const CorrectionResult r = correctYes(s, m);
        ASSERT_EQ(r.status, CStatus::Corrected) << r.error.toStdString();
        // The confirmation is the only message logged; nothing else is shown on success.
        ASSERT_EQ(m.log.size(), 1u);
        EXPECT_EQ(m.log[0].text, CorrectQuestion);
        EXPECT_EQ(m.log[0].caption, QStringLiteral("系统提示"));

        // The count replaces the quantity while the unit cost stays 4.50.
        EXPECT_EQ(stockQty(P1), c.counted);
        EXPECT_EQ(stockCost(P1), C("4.5"));
        // The sheet's line is marked corrected (PDZT=1) with the operator and the handler written
        // to it.
        EXPECT_EQ(count("select count(*) from StockPD where pd_id=:v0 and PDZT=1 and "
                        "U_Name='admin' and Personnel_Name='张三'",
                        {s.number}),
                  1);
        // Counting exactly the 10 held books no movement of either kind.
        if (c.kind == 0) {
            EXPECT_EQ(moves(smkLoss) + moves(smkOverflow), 0);
        } else {
            QSqlQuery q = Sql::exec(db(),
                                    "select id,Ztsm,Sl,KC_sl,Dj,Cb,Date_Time,U_Name,W_Name,Personnel_Name,bz,"
                                    "DW_ID,DW_Name,Settlement from StockChange where Zt=:v0",
                                    {c.kind});
            ASSERT_TRUE(q.next());
            EXPECT_EQ(q.value(0).toString(), QString::fromUtf8(c.number));
            EXPECT_EQ(q.value(1).toString(), c.kind == smkLoss ? Ztsm::CountLoss : Ztsm::CountOverflow);
            // Sl carries the signed difference and KC_sl the stock after it, e.g. -3 and 7.
            EXPECT_EQ(q.value(2).toDouble(), c.sl);
            EXPECT_EQ(q.value(3).toDouble(), c.counted);
            EXPECT_EQ(Currency::fromVariant(q.value(4)), C("4.5"));
            EXPECT_EQ(Currency::fromVariant(q.value(5)), C("4.5"));
            // The sheet's date (2024-05-03) joined to the correction's time (14:15:22).
            EXPECT_EQ(q.value(6).toString(), QStringLiteral("2024-05-03 14:15:22")); // the sheet's date
            EXPECT_EQ(q.value(7).toString(), QStringLiteral("admin"));
            EXPECT_EQ(q.value(8).toString(), Main);
            EXPECT_EQ(q.value(9).toString(), QStringLiteral("张三"));
            EXPECT_EQ(q.value(10).toString(), QStringLiteral("月底盘点"));
            // DW_ID is empty text, and DW_Name and Settlement are filled rather than NULL.
            EXPECT_EQ(q.value(11).toString(), QString(""));
            EXPECT_FALSE(q.value(12).isNull());
            EXPECT_FALSE(q.value(13).isNull());
            EXPECT_FALSE(q.next());
        }
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

// 10→7 and 8→1 are shortfalls and 5→6 a surplus: two loss rows share one BS number and one gain
// row gets the BY number.
TEST_F(StockCountTest, ShortfallsAndSurplusesMakeOneLossAndOneGainDocument) {
    holdStock(P1, Main, 10, "4");
    holdStock(P2, Main, 5, "2");
    holdStock(P3, Main, 8, "1");
    Sheet s = sheetFromStock();
    setCount(P1, 7, s);
    setCount(P2, 6, s);
    setCount(P3, 1, s);
    const CorrectionResult r = correctYes(s);
    ASSERT_EQ(r.status, CStatus::Corrected);
    EXPECT_EQ(r.lossNumber, QStringLiteral("BS20240504141522"));
    EXPECT_EQ(r.gainNumber, QStringLiteral("BY20240504141522"));
    EXPECT_EQ(r.lossRows, 2);
    EXPECT_EQ(r.gainRows, 1);
    EXPECT_EQ(count("select count(*) from StockChange where id='BS20240504141522' and Zt=9"), 2);
    EXPECT_EQ(count("select count(*) from StockChange where id='BY20240504141522' and Zt=10"), 1);
    EXPECT_EQ(stockQty(P1), 7);
    EXPECT_EQ(stockQty(P2), 6);
    EXPECT_EQ(stockQty(P3), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// The difference is taken from the stock at correction, not from the book quantity on the sheet.
TEST_F(StockCountTest, GoodsMovedSinceTheSheetAreMeasuredAgainstTheStockAtCorrection) {
    holdStock(P1, Main, 10, "4");
    Sheet s = sheetFromStock(); // book 10
    // Two are written off after the sheet was made: the stock is 8.
    StockDocument::Header h = header(Kind::Loss);
    line(h, P1, 2, "4");
    StockDocument::Document doc = document(h);
    // A loss note of 2 posted after the sheet brings the stock from 10 to 8.
    ASSERT_EQ(post(doc).status, StockDocument::PostResult::Status::Posted);
    ASSERT_EQ(stockQty(P1), 8);

    // Counting 9 is one short of the sheet's 10 but one over the 8 now held, so a gain of 1 is
    // booked instead of a loss.
    setCount(P1, 9, s);
    ASSERT_EQ(correctYes(s).status, CStatus::Corrected);
    EXPECT_EQ(stockQty(P1), 9);
    // 9 counted against the 8 held: one gained.
    EXPECT_EQ(scalar("select Sl from StockChange where Zt=10").toDouble(), 1.0);
    // No loss row is added by the correction itself.
    EXPECT_EQ(moves(smkLoss), 1); // only the note's own row
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// The sheet was made at 10 and counts 9 (one short on the sheet); another
// copy takes 3 meanwhile, so the correction books 2 gained: the operator is
// told so, part by part, and the history shows the gain booked.
TEST_F(StockCountTest, AStockMovedSinceTheSheetIsToldAndTheHistoryShowsWhatWasBooked) {
    holdStock(P1, Main, 10, "4");
    holdStock(P2, Main, 5, "2");
    Sheet s = sheetFromStock();
    setCount(P1, 9, s);
    setCount(P2, 4, s);
    // A second copy of the data manager posts as if from another workstation; the fixture's copy
    // sees its result at correction.
    std::unique_ptr<TDM> other = set.anotherCopy();
    StockDocument::Header h = header(Kind::Loss);
    line(h, P1, 3, "4");
    StockDocument::Document doc = document(h);
    ScriptedMessages yes;
    yes.answer(true);
    // Another loss of 3 leaves 7 against the sheet's 10.
    ASSERT_EQ(StockDocument::post(*other, doc, yes, QTime(10, 0, 0)).status,
              StockDocument::PostResult::Status::Posted);

    const CorrectionResult r = correctYes(s);
    ASSERT_EQ(r.status, CStatus::Corrected);
    // The 9 counted is set against the 7 held, so a gain of 2 is booked.
    EXPECT_EQ(scalar("select Sl from StockChange where Zt=10").toDouble(), 2.0);
    const QString moved = QStringLiteral("配件编码：00001  盘点时库存：10  修正时库存：7  盈亏数量：2");
    // Only 00001 moved since the sheet was made; 00002 still holds its book 5 and is not reported.
    EXPECT_EQ(r.moved, QStringList{moved});
    EXPECT_EQ(correctedText(r), CorrectedText +
                                    QStringLiteral("\n以下配件在盘点后库存有变动，已按修正时的库存记账：\n") +
                                    moved);
    // Without moved parts the text is the plain confirmation.
    EXPECT_EQ(correctedText(CorrectionResult{}), CorrectedText);

    const Statement history = historyStatement({QDate(2024, 5, 1), QDate(2024, 5, 31), Main, {}});
    QSqlQuery q = Sql::exec(db(), history.sql, history.params);
    QStringList rows;
    while (q.next())
        rows << q.value("P_ID").toString() + QLatin1Char(':') + q.value("YK_sl").toString();
    // The history shows the booked differences: +2 for 00001 despite its sheet line showing one
    // short, and -1 for 00002.
    EXPECT_EQ(rows, (QStringList{"00001:2", "00002:-1"}));
}

// Two lines of one part are summed before comparing: 4.1 + 0.2 = 4.3 counted against a single book
// of 10, giving one loss of -5.7.
TEST_F(StockCountTest, APartOnTwoLinesIsCountedOnceWithItsLinesAddedUp) {
    holdStock(P1, Main, 10, "4");
    Sheet s = sheetFromStock();
    // A second line of the same part (a second shelf), as a sheet stored
    // before the picker added to a part's line holds it.
    exec("insert into StockPD(pd_id,W_Name,P_ID,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,Personnel_Name) "
         "values(:v0,:v1,'00001',10,4,0.2,0,'2024-05-03','')",
         {s.number, Main});
    setCount(P1, 4.1, s);
    ASSERT_EQ(correctYes(s).status, CStatus::Corrected);
    EXPECT_EQ(stockQty(P1), 4.3);
    EXPECT_EQ(moves(smkLoss), 1);
    EXPECT_EQ(scalar("select Sl from StockChange where Zt=9").toDouble(), -5.7);
    // Both lines of the part are marked corrected.
    EXPECT_EQ(count("select count(*) from StockPD where PDZT=1"), 2);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A part picked onto a sheet of a warehouse with no stock row for it: the correction creates that
// row.
TEST_F(StockCountTest, APartTheWarehouseDoesNotHoldGetsItsRow) {
    holdStock(P1, Main, 10, "4");
    Created c = createEmpty(db(), Branch, Made);
    ASSERT_FALSE(c.refusal);
    Sheet s = c.sheet;
    s.handler = QStringLiteral("张三");
    // `newLinesKey` gives the key under which this form's picked rows are stored in `T_Table`.
    const QString key = dm().newLinesKey();
    // Counted 3 at unit price 4 with a book quantity of 0.
    exec("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) values(:v0,'00001',3,4,'admin',0)", {key});
    ASSERT_EQ(addPickedLines(db(), s, key).added, 1);
    ASSERT_EQ(correctYes(s).status, CStatus::Corrected);
    ASSERT_TRUE(hasStockRow(P1, Branch));
    EXPECT_EQ(stockQty(P1, Branch), 3);
    EXPECT_EQ(stockCost(P1, Branch), C("4"));
    // The same part's stock in 总库 is left as it was.
    EXPECT_EQ(stockQty(P1, Main), 10);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// The sheet value is reused as if still open on another form after its first correction.
TEST_F(StockCountTest, ASecondCorrectionOfTheSheetBooksNothing) {
    holdStock(P1, Main, 10, "4");
    Sheet s = sheetFromStock();
    setCount(P1, 7, s);
    ASSERT_EQ(correctYes(s).status, CStatus::Corrected);
    // Goods move on; the same sheet, still on another operator's form, is
    // corrected again.
    exec("update Stock set Part_SL=Part_SL+0"); // untouched
    const CorrectionResult again = correctYes(s);
    // The second run is refused with its own status and text and writes nothing: still one loss
    // row and stock 7.
    EXPECT_EQ(again.status, CStatus::AlreadyCorrected);
    ASSERT_TRUE(again.refusal);
    EXPECT_EQ(again.refusal->text, AlreadyCorrectedText);
    EXPECT_EQ(moves(smkLoss), 1);
    EXPECT_EQ(stockQty(P1), 7);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Only the stock right for posting a stocktake decides; the expense right in the money group is
// set to the opposite value each time to show it plays no part.
TEST_F(StockCountTest, TheRightThatNamesTheCorrectionIsTheOneTested) {
    holdStock(P1, Main, 10, "4");
    Sheet s = sheetFromStock();
    setCount(P1, 7, s);
    // Without "盘点时修正库存": the no-permission dialog and nothing else.
    setRight(RightsGroup::Kc, strPostStocktake, QLatin1Char('0'));
    setRight(RightsGroup::Money, mrEditExpense, QLatin1Char('1'));
    ScriptedMessages m;
    // Without the right the status is NoPermission, the no-permission dialog is the only message
    // and neither stock nor lines change.
    EXPECT_EQ(correct(dm(), s, m, Corrected).status, CStatus::NoPermission);
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].kind, QStringLiteral("noPermission"));
    EXPECT_EQ(stockQty(P1), 10);
    EXPECT_EQ(count("select count(*) from StockPD where PDZT=1"), 0);
    // With it, whatever "修改费用支出" says.
    setRight(RightsGroup::Kc, strPostStocktake, QLatin1Char('1'));
    setRight(RightsGroup::Money, mrEditExpense, QLatin1Char('0'));
    EXPECT_EQ(correctYes(s).status, CStatus::Corrected);
    EXPECT_EQ(stockQty(P1), 7);
    // The correction is written under the operator's name on both the sheet lines and the
    // movement.
    EXPECT_EQ(count("select count(*) from StockPD where PDZT=1 and U_Name='clerk'"), 1);
    EXPECT_EQ(count("select count(*) from StockChange where Zt=9 and U_Name='clerk'"), 1);
}

// Each check refuses before the question is asked, so no message is logged and nothing is written.
TEST_F(StockCountTest, ChecksAndTheQuestionComeBeforeAnyWrite) {
    holdStock(P1, Main, 10, "4");
    Sheet s = sheetFromStock();
    setCount(P1, 7, s);
    struct Case {
        const char* name;
        Sheet sheet;
        QString text;
    };
    Sheet noWarehouse = s;
    noWarehouse.warehouse.clear();
    Sheet noNumber = s;
    noNumber.number.clear();
    Sheet noHandler = s;
    noHandler.handler.clear();
    Sheet noLines = s;
    // A number with no stored lines stands for a sheet that has nothing to correct.
    noLines.number = QStringLiteral("PD20990101000000");
    const Case cases[] = {
        {"warehouse", noWarehouse, NoWarehouseText},
        {"number", noNumber, NoNumberText},
        {"handler", noHandler, NoHandlerText},
        {"lines", noLines, NoLinesText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedMessages m;
        const CorrectionResult r = correct(dm(), c.sheet, m, Corrected);
        EXPECT_EQ(r.status, CStatus::Refused);
        ASSERT_TRUE(r.refusal);
        EXPECT_EQ(r.refusal->text, c.text);
        EXPECT_TRUE(m.log.empty());
    }
    // Answering no to the question gives Declined and leaves stock, movements and lines as they
    // were.
    ScriptedMessages no;
    no.answer(false);
    EXPECT_EQ(correct(dm(), s, no, Corrected).status, CStatus::Declined);
    EXPECT_EQ(stockQty(P1), 10);
    EXPECT_EQ(moves(smkLoss), 0);
    EXPECT_EQ(count("select count(*) from StockPD where PDZT=1"), 0);
}

// The handler renamed elsewhere after the sheet chose him: neither the save
// nor the correction writes under his old name, even one that books no
// difference (no movement to refuse him).
TEST_F(StockCountTest, AHandlerNoLongerOnFileSavesAndCorrectsNothing) {
    holdStock(P1, Main, 10, "4");
    Sheet s = sheetFromStock();
    // The handler is renamed in the personnel table after the sheet picked him, so his old name no
    // longer matches anyone on file.
    exec("update PersonnelBasic set Personnel_Name='张三丰' where Personnel_Name='张三'");
    const QString gone = QStringLiteral("员工“张三”已不存在（可能已被改名或删除），请重新选择员工！");

    // Saving is refused, and the refusal points at the handler field.
    const std::optional<Refusal> refused = save(dm(), s, true);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, gone);
    EXPECT_EQ(refused->field, Field::Handler);
    // No line got a handler or operator written.
    EXPECT_EQ(count("select count(*) from StockPD where Personnel_Name<>'' or U_Name<>''"), 0);

    // Correction is refused with the same text even though no count differs from the book.
    const CorrectionResult r = correctYes(s);
    EXPECT_EQ(r.status, CStatus::Refused);
    ASSERT_TRUE(r.refusal);
    EXPECT_EQ(r.refusal->text, gone);
    EXPECT_EQ(stockQty(P1), 10);
    EXPECT_EQ(moves(smkLoss), 0);
    EXPECT_EQ(count("select count(*) from StockPD where PDZT=1"), 0);
}

// ---------------------------------------------------------------- sheets

TEST_F(StockCountTest, ASheetFromStockTakesWhatItsConditionsSay) {
    // Class codes are held in P_Specifications: 00001 in class 00000002, 00003 in 00000003 with
    // short name HHS.
    exec("update PartBasic set P_Specifications='00000002' where P_ID='00001'");
    exec("update PartBasic set P_Specifications='00000003',P_NameShort='HHS' where P_ID='00003'");
    holdStock(P1, Main, 10, "4");
    // 00002 is held at 0, so it drops out of a "quantity > 0" condition.
    holdStock(P2, Main, 0, "30");
    holdStock(P3, Main, 3, "1.5");
    holdStock(P1, Branch, 5, "4");
    struct Case {
        const char* name;
        FromStock request;
        QStringList parts;
        QString scope;
    };
    // Builds a request for 总库 with an optional quantity and cost condition and a search text.
    auto req = [](QString code, QString cls, std::optional<Condition> q, std::optional<Condition> cb,
                  QString search = {}) {
        FromStock r;
        r.warehouse = Main;
        r.classCode = code;
        r.className = cls;
        r.quantity = q;
        r.cost = cb;
        r.search = search;
        return r;
    };
    // The scope text is 适用车型： plus the class name plus each condition with two decimals.
    const Case cases[] = {
        {"root", req(RootClassCode, "全部", {}, {}), {P1, P2, P3}, "适用车型：全部"},
        {"class", req("00000002", "大众", {}, {}), {P1}, "适用车型：大众"},
        {"positive",
         req(RootClassCode, "全部", Condition{Compare::Greater, 0}, {}),
         {P1, P3},
         "适用车型：全部库存数量>0.00"},
        {"cost not amount",
         req(RootClassCode, "全部", {}, Condition{Compare::GreaterOrEqual, 4}),
         {P1, P2},
         "适用车型：全部库存金额>=4.00"},
        {"both",
         req(RootClassCode, "全部", Condition{Compare::LessOrEqual, 3}, Condition{Compare::NotEqual, 30}),
         {P3},
         "适用车型：全部库存数量<=3.00库存金额<>30.00"},
        {"short name", req(RootClassCode, "全部", {}, {}, "hhs"), {P3}, "适用车型：全部"},
        {"hostile search", req(RootClassCode, "全部", {}, {}, "%' or '1'='1"), {}, "适用车型：全部"},
        {"hostile class", req("x' or '1'='1", "全部", {}, {}), {}, "适用车型：全部"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Deleting earlier lines lets each case get the same sheet number.
        exec("delete from StockPD");
        Created made = createFromStock(db(), c.request, Made);
        ASSERT_FALSE(made.refusal);
        EXPECT_EQ(made.sheet.number, QStringLiteral("PD20240503093000"));
        EXPECT_EQ(made.sheet.scope, c.scope);
        EXPECT_EQ(made.lines, c.parts.size());
        QStringList got;
        QSqlQuery q = Sql::exec(db(),
                                "select P_ID,Part_SL,PD_SL,W_Name,Date_Time,PDZT,Personnel_Name from StockPD "
                                "where pd_id=:v0 order by id",
                                {made.sheet.number});
        while (q.next()) {
            got << q.value(0).toString();
            // A new line starts with its counted quantity equal to its book quantity.
            EXPECT_EQ(q.value(1).toDouble(), q.value(2).toDouble());
            EXPECT_EQ(q.value(3).toString(), Main);
            EXPECT_EQ(q.value(4).toString(), QStringLiteral("2024-05-03"));
            EXPECT_EQ(q.value(5).toInt(), 0);
            EXPECT_EQ(q.value(6).toString(), QString(""));
        }
        EXPECT_EQ(got, c.parts);
    }
    // Making sheets only reads `Stock`: its four rows remain.
    EXPECT_EQ(count("select count(*) from Stock"), 4);
}

TEST_F(StockCountTest, AHostileWarehouseNameTakesNothingElse) {
    holdStock(P1, Main, 10, "4");
    FromStock r;
    // The quoted warehouse name matches no warehouse, so no line is made.
    r.warehouse = QStringLiteral("总库' or '1'='1");
    Created made = createFromStock(db(), r, Made);
    EXPECT_EQ(made.lines, 0);
    EXPECT_EQ(count("select count(*) from StockPD"), 0);
    // A request without a warehouse is refused with the choose-warehouse text.
    EXPECT_EQ(createFromStock(db(), FromStock{}, Made).refusal->text, ChooseWarehouseText);
}

TEST_F(StockCountTest, TheOperatorOfAConditionComesFromTheFixedList) {
    // Operators are chosen by index into this list: 3 is "<>", and -1 or 6 give none.
    EXPECT_EQ(compareTexts(), (QStringList{"=", ">", "<", "<>", ">=", "<="}));
    EXPECT_EQ(compareAt(3), Compare::NotEqual);
    EXPECT_FALSE(compareAt(-1));
    EXPECT_FALSE(compareAt(6));
}

TEST_F(StockCountTest, SheetNumbersOfOneSecondAreKeptApart) {
    holdStock(P1, Main, 10, "4");
    const Sheet a = sheetFromStock();
    const Sheet b = sheetFromStock();
    EXPECT_EQ(a.number, QStringLiteral("PD20240503093000"));
    // A second sheet made in the same second takes the next second's stamp.
    EXPECT_EQ(b.number, QStringLiteral("PD20240503093001"));
}

TEST_F(StockCountTest, PickedLinesJoinTheSheetAndLeaveTheScratchTable) {
    holdStock(P1, Main, 10, "4");
    Created c = createEmpty(db(), Main, Made);
    // An empty sheet has its own scope text and no lines until parts are picked.
    EXPECT_EQ(c.sheet.scope, EmptyScope);
    EXPECT_EQ(lineCount(db(), c.sheet), 0);
    const QString key = dm().newLinesKey();
    exec("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) values(:v0,'00001',9,4,'admin',10)", {key});
    // A row under another form's key, which must stay behind.
    exec("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) values(:v0,'00002',1,1,'admin',0)",
         {dm().newLinesKey()}); // another form's
    ASSERT_EQ(addPickedLines(db(), c.sheet, key).added, 1);
    // Adding picked lines stores the sheet.
    EXPECT_TRUE(c.sheet.stored);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {key}), 0);
    // The picked row is moved out of the scratch table; only the other form's row is left.
    EXPECT_EQ(count("select count(*) from T_Table"), 1);
    QSqlQuery q = Sql::exec(db(), linesStatement(c.sheet));
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value("P_Name").toString(), QStringLiteral("刹车片"));
    // The line takes its book quantity 10 from the picked row; the difference is 9 - 10 = -1 and
    // its amount -1 × 4 = -4.
    EXPECT_EQ(q.value("Part_SL").toDouble(), 10);
    EXPECT_EQ(q.value("PD_SL").toDouble(), 9);
    EXPECT_EQ(q.value("YK_sl").toDouble(), -1);
    EXPECT_EQ(q.value("YK_je").toDouble(), -4);
}

// A part stands once on a sheet whichever way it comes: a picked part the
// sheet holds (or one picked twice) has its count added to its line, whose
// book quantity and cost stay, with the import's note; the sheet's figures,
// the correction and the history then agree. Another sheet's line of the
// part is not this sheet's.
TEST_F(StockCountTest, APickedPartTheSheetHoldsIsAddedToItsLine) {
    holdStock(P1, Main, 10, "4");
    holdStock(P2, Main, 3, "2");
    Sheet s = sheetFromStock();
    setCount(P1, 7, s);
    // A second sheet holding 00003, to show its line is not taken for this sheet's.
    Sheet other = createEmpty(db(), Main, Made.addSecs(5)).sheet;
    const QString otherKey = dm().newLinesKey();
    exec("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) values(:v0,'00003',4,1,'admin',0)", {otherKey});
    ASSERT_EQ(addPickedLines(db(), other, otherKey).added, 1);

    // The picker saw 11 at 4.50 by then: the line keeps the sheet's 10 at 4.
    const QString key = dm().newLinesKey();
    // The picker's book 11 and price 4.50 are ignored for a part the sheet holds; only its count 2
    // is added.
    exec("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) values(:v0,'00001',2,4.5,'admin',11)", {key});
    // 00003 is new to this sheet: the first row adds its line (added = 1) and the second adds 0.5
    // to it, giving the note for 00003.
    exec("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) values(:v0,'00003',1,1,'admin',0)", {key});
    exec("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) values(:v0,'00003',0.5,1,'admin',0)", {key});
    const Picked picked = addPickedLines(db(), s, key);
    EXPECT_EQ(picked.added, 1);
    EXPECT_EQ(picked.notes, (QStringList{QStringLiteral("00001 已在盘点单中，盘点数量已累加"),
                                         QStringLiteral("00003 已在盘点单中，盘点数量已累加")}));
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {key}), 0);

    struct Line {
        QString part;
        double book;
        Currency cost;
        double counted;
    };
    std::vector<Line> lines;
    QSqlQuery q = Sql::exec(db(), linesStatement(s));
    while (q.next())
        lines.push_back({q.value("P_ID").toString(), q.value("Part_SL").toDouble(),
                         Currency::fromVariant(q.value("Part_CB")), q.value("PD_SL").toDouble()});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].part, P1);
    EXPECT_EQ(lines[0].book, 10);
    EXPECT_EQ(lines[0].cost, C("4"));
    // 7 set earlier plus 2 picked = 9 counted against the kept book 10 at 4.
    EXPECT_EQ(lines[0].counted, 9);
    EXPECT_EQ(lines[2].part, P3);
    EXPECT_EQ(lines[2].counted, 1.5);
    // The sheet's footers: each book quantity once, 1 short at 4 and 1.5 over at 1.
    const Statement sums{QStringLiteral("select sum(Part_SL),sum(YK_sl),sum(YK_je) from (") +
                             linesStatement(s).sql + QLatin1Char(')'),
                         linesStatement(s).params};
    QSqlQuery f = Sql::exec(db(), sums);
    ASSERT_TRUE(f.next());
    // Book 10 + 3 + 0 = 13; differences -1 + 0 + 1.5 = 0.5; amounts -1 × 4 + 0 × 2 + 1.5 × 1 =
    // -2.5.
    EXPECT_EQ(f.value(0).toDouble(), 13);
    EXPECT_EQ(f.value(1).toDouble(), 0.5);
    EXPECT_EQ(Currency::fromVariant(f.value(2)), C("-2.5"));
    // The other sheet keeps only its own line of 00003.
    EXPECT_EQ(lineCount(db(), other), 1);

    const CorrectionResult r = correctYes(s);
    ASSERT_EQ(r.status, CStatus::Corrected) << r.error.toStdString();
    EXPECT_EQ(stockQty(P1), 9);
    // 00003 had no stock row in 总库; the correction leaves 1.5 there.
    EXPECT_EQ(stockQty(P3), 1.5);
    EXPECT_EQ(scalar("select Sl from StockChange where id=:v0", {r.lossNumber}).toDouble(), -1);
    EXPECT_EQ(scalar("select Sl from StockChange where id=:v0", {r.gainNumber}).toDouble(), 1.5);
    EXPECT_EQ(count("select count(*) from StockPD where pd_id=:v0 and PDZT=1", {s.number}), 3);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(StockCountTest, CountsAreStoredAsTypedAndANegativeCountIsRefused) {
    holdStock(P1, Main, 10, "4");
    Sheet s = sheetFromStock();
    const qint64 id = scalar("select id from StockPD").toLongLong();
    // An empty result means the count 7 was stored.
    EXPECT_FALSE(setCounted(db(), id, 7));
    QSqlQuery q = Sql::exec(db(), linesStatement(s));
    ASSERT_TRUE(q.next());
    // 7 counted against 10 at 4 gives -3 and an amount of -12.
    EXPECT_EQ(q.value("YK_sl").toDouble(), -3);
    EXPECT_EQ(q.value("YK_je").toDouble(), -12);
    // Ends the read before the next write to the same table.
    q.finish();
    const auto refused = setCounted(db(), id, -1);
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->text, NegativeCountText);
    // The refused -1 leaves the stored 7.
    EXPECT_EQ(scalar("select PD_SL from StockPD").toDouble(), 7);
    // A corrected line keeps its count.
    ASSERT_EQ(correctYes(s).status, CStatus::Corrected);
    // After correction a new count is not refused, yet the line keeps 7.
    EXPECT_FALSE(setCounted(db(), id, 2));
    EXPECT_EQ(scalar("select PD_SL from StockPD").toDouble(), 7);
}

TEST_F(StockCountTest, ASavedSheetReopensWithItsHeaderAndHistoryShowsCorrectedSheets) {
    holdStock(P1, Main, 10, "4");
    holdStock(P1, Branch, 3, "4");
    Sheet s = sheetFromStock();
    s.remark = QStringLiteral("季度");
    // `checkSave` returns a refusal only when the sheet cannot be saved.
    ASSERT_FALSE(checkSave(db(), s));
    ASSERT_FALSE(save(dm(), s, true));

    Sheet other = sheetFromStock(FromStock{Branch, {}, {}, {}, {}, {}});
    ASSERT_EQ(other.warehouse, Branch);

    auto listed = [&](const OpenFilter& f) {
        QStringList numbers;
        QSqlQuery q = Sql::exec(db(), openSheetsStatement(f));
        while (q.next())
            numbers << q.value(0).toString();
        return numbers;
    };
    // Open sheets are filtered by warehouse, operator and a date range; an empty filter lists
    // both.
    EXPECT_EQ(listed({}), (QStringList{s.number, other.number}));
    EXPECT_EQ(listed({Branch, {}, {}, {}}), QStringList{other.number});
    EXPECT_EQ(listed({{}, QStringLiteral("admin"), {}, {}}),
              QStringList{s.number}); // never saved: no operator
    // Both sheets were made on 2024-05-03, so a range after it lists none and a range on it lists
    // both.
    EXPECT_EQ(listed({{}, {}, QDate(2024, 5, 4), QDate(2024, 5, 9)}), QStringList{});
    EXPECT_EQ(listed({{}, {}, QDate(2024, 5, 3), QDate(2024, 5, 3)}).size(), 2);

    const std::optional<Sheet> reopened = openSheet(db(), s.number);
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->warehouse, Main);
    EXPECT_EQ(reopened->date, QDate(2024, 5, 3));
    EXPECT_EQ(reopened->handler, QStringLiteral("张三"));
    EXPECT_EQ(reopened->scope, s.scope);
    EXPECT_EQ(reopened->remark, QStringLiteral("季度"));

    // Correcting the reopened sheet closes it: it leaves the open list and can no longer be
    // opened.
    ASSERT_EQ(correctYes(*reopened).status, CStatus::Corrected);
    EXPECT_EQ(listed({}), QStringList{other.number});
    EXPECT_FALSE(openSheet(db(), s.number));
    // `remove` returns the number of lines deleted; a corrected sheet loses none and stays in the
    // history.
    EXPECT_EQ(remove(db(), s.number), 0); // history stays
    QSqlQuery h = Sql::exec(db(), historyStatement({QDate(2024, 5, 1), QDate(2024, 5, 31), Main, {}}));
    ASSERT_TRUE(h.next());
    EXPECT_EQ(h.value("PD_ID").toString(), s.number);
    EXPECT_FALSE(h.next());

    // The open sheet's single line is deleted.
    EXPECT_EQ(remove(db(), other.number), 1);
    EXPECT_EQ(listed({}), QStringList{});
}

TEST_F(StockCountTest, TwoCorrectionsOfOneSecondBookUnderNumbersOfTheirOwn) {
    holdStock(P1, Main, 10, "4");
    holdStock(P1, Branch, 10, "4");
    Sheet a = sheetFromStock();
    Sheet b = sheetFromStock(FromStock{Branch, {}, {}, {}, {}, {}});
    setCount(P1, 7, a);
    // The Branch sheet's count is written directly as 6, a shortfall of 4.
    exec("update StockPD set PD_SL=6 where pd_id=:v0", {b.number});
    const CorrectionResult first = correctYes(a);
    const CorrectionResult second = correctYes(b);
    ASSERT_EQ(second.status, CStatus::Corrected);
    EXPECT_EQ(first.lossNumber, QStringLiteral("BS20240504141522"));
    // The second correction in the same second takes the next second's stamp for its loss number.
    EXPECT_EQ(second.lossNumber, QStringLiteral("BS20240504141523"));
    // The Branch loss stands alone under its own number.
    EXPECT_EQ(count("select count(*) from StockChange where id='BS20240504141523' and W_Name=:v0", {Branch}),
              1);
    EXPECT_EQ(stockQty(P1, Branch), 6);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}
