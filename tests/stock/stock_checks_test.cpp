/*
 * Tests how StockDocument numbers transfer, loss and overflow documents, and how it refuses bad
 * entries and unsaveable forms. A number is the kind's prefix, the document date, the operator's
 * digits, a dash and a four-digit serial. The serial is one past the highest already used by that
 * kind, operator and document date, counting rows in both StockChange and Del_StockChange.
 * checkAddParts, setQuantity, changeDate and checkSave each answer with a Refusal, which gives the
 * text and the field to focus, or with nothing. The tests write ledger rows directly with exec and
 * read them back with count and scalar.
 */
#include "docnumbers.h"
#include "stockfixture.h"

#include <functional>

using namespace StockDocument;

// ------------------------------------------------------------------ numbers

TEST_F(StockDocTest, NumbersCountPerKindOperatorAndDocumentDate) {
    // Before any movement, every kind starts at 0001. The digits 01 after the date come from the
    // default context's operator ID, as lisi's 02 shows below.
    const QDate day(2024, 5, 3);
    EXPECT_EQ(nextNumber(db(), Kind::Transfer, day, ctx()), QStringLiteral("DB2024050301-0001"));
    EXPECT_EQ(nextNumber(db(), Kind::Loss, day, ctx()), QStringLiteral("BS2024050301-0001"));
    EXPECT_EQ(nextNumber(db(), Kind::Overflow, day, ctx()), QStringLiteral("BY2024050301-0001"));

    // The lambda binds :v0 to :v3 in list order. Each row has zero quantity, so only its id, kind,
    // date and operator matter for numbering.
    auto movement = [&](const char* id, int kind, const char* when, const char* op) {
        exec("insert into StockChange(id,Zt,P_ID,Sl,Date_Time,U_Name,W_Name) "
             "values(:v0,:v1,'00001',0,:v2,:v3,'总库')",
             {QString::fromUtf8(id), kind, QString::fromUtf8(when), QString::fromUtf8(op)});
    };
    // A transfer leaves a kind-7 and a kind-8 row under one id, so this pair of 0003 rows stands
    // for a single document.
    movement("DB2024050301-0003", 7, "2024-05-03 09:00:00", "admin");
    movement("DB2024050301-0003", 8, "2024-05-03 09:00:00", "admin");
    movement("DB2024050301-0009", 8, "2024-05-03 10:00:00", "admin"); // only kind 7 counts
    // Written at 23:59:59, this row still belongs to 05-03, so the next loss of that day is 0006.
    movement("BS2024050301-0005", 9, "2024-05-03 23:59:59", "admin");
    movement("BS2024050302-0020", 9, "2024-05-03 10:00:00", "lisi");   // another operator
    movement("BY2024050401-0030", 10, "2024-05-04 00:00:00", "admin"); // another day
    EXPECT_EQ(nextNumber(db(), Kind::Transfer, day, ctx()), QStringLiteral("DB2024050301-0004"));
    EXPECT_EQ(nextNumber(db(), Kind::Loss, day, ctx()), QStringLiteral("BS2024050301-0006"));
    // The only overflow row is dated 05-04. So 05-03 starts at 0001, while 05-04 continues past
    // 0030.
    EXPECT_EQ(nextNumber(db(), Kind::Overflow, day, ctx()), QStringLiteral("BY2024050301-0001"));
    EXPECT_EQ(nextNumber(db(), Kind::Overflow, day.addDays(1), ctx()), QStringLiteral("BY2024050401-0031"));

    OperatorContext lisi;
    lisi.OperatorName = QStringLiteral("lisi");
    lisi.OperatorID = QStringLiteral("02");
    // lisi's 0020 is the only loss that counts for this operator, giving 0021. admin's 0005 plays
    // no part.
    EXPECT_EQ(nextNumber(db(), Kind::Loss, day, lisi), QStringLiteral("BS2024050302-0021"));

    // A reversed note keeps its number.
    exec("insert into Del_StockChange(id,Zt,P_ID,Sl,W_Name) values('BS2024050301-0006',9,'00001',-1,'总库')");
    // The deleted-row table counts alongside StockChange: its 0006 pushes the next loss to 0007.
    EXPECT_EQ(nextNumber(db(), Kind::Loss, day, ctx()), QStringLiteral("BS2024050301-0007"));
}

TEST_F(StockDocTest, AStockCountCorrectionOfTheDayMovesTheNoteSerials) {
    // Both parts get a Stock row in 总库 so the corrections below can update it and read its cost.
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "4");
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 10, "2");
    // A correction's rows: its own numbers ("BS"/"BY" + the moment it ran),
    // dated with the count sheet's date, by this operator, at the part's cost.
    auto correction = [&](const char* id, int kind, const char* part, double sl, const char* when) {
        // The stock is updated first, so the inserted row's KC_sl subquery reads the quantity
        // after the correction.
        exec("update Stock set Part_SL=Part_SL+:v0 where P_ID=:v1 and W_Name='总库'",
             {sl, QString::fromUtf8(part)});
        exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,KC_sl) "
             "values(:v0,:v1,:v2,:v3,4,:v4,(select Part_CB from Stock where P_ID=:v5 and W_Name='总库'),"
             ":v6,'admin','总库',(select Part_SL from Stock where P_ID=:v7 and W_Name='总库'))",
             {QString::fromUtf8(id), kind, kind == smkLoss ? Ztsm::CountLoss : Ztsm::CountOverflow,
              QString::fromUtf8(part), sl, QString::fromUtf8(part), QString::fromUtf8(when),
              QString::fromUtf8(part)});
    };
    // The count sheet PD20240503141522 was corrected at 14:15:22 the same day.
    exec("insert into StockPD(pd_id,W_Name,P_ID,Part_SL,Part_CB,PD_SL,PDZT,Date_Time,U_Name,Personnel_Name) "
         "values('PD20240503141522','总库','00001',10,4,7,1,'2024-05-03','admin','张三')");
    // A correction id is the prefix plus the run moment. Its last four digits, 1522, act as a
    // serial of the day the row is dated.
    correction("BS20240503141522", smkLoss, "00001", -3, "2024-05-03 14:15:22");
    correction("BY20240503141522", smkOverflow, "00002", 2, "2024-05-03 14:15:22");
    ASSERT_TRUE(LedgerInvariants::hold(db()));

    const QDate day(2024, 5, 3);
    // Both note kinds continue from the correction's 1522. Transfers have no row of their kind
    // that day and stay at 0001.
    EXPECT_EQ(nextNumber(db(), Kind::Loss, day, ctx()), QStringLiteral("BS2024050301-1523"));
    EXPECT_EQ(nextNumber(db(), Kind::Overflow, day, ctx()), QStringLiteral("BY2024050301-1523"));
    EXPECT_EQ(nextNumber(db(), Kind::Transfer, day, ctx()), QStringLiteral("DB2024050301-0001"));

    // A note posted then carries that number; the next follows it.
    Header h = header(Kind::Loss);
    line(h, QStringLiteral("00001"), 1, "4");
    Document doc = document(h);
    // post saves the note under the header's number, 1523. That row then leads the next loss to
    // 1524.
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, PostResult::Status::Posted);
    EXPECT_EQ(r.number, QStringLiteral("BS2024050301-1523"));
    EXPECT_EQ(nextNumber(db(), Kind::Loss, day, ctx()), QStringLiteral("BS2024050301-1524"));

    // A greater serial of the day's notes stays ahead of the correction.
    exec("insert into StockChange(id,Zt,P_ID,Sl,Date_Time,U_Name,W_Name,KC_sl) "
         "values('BY2024050301-2000',10,'00002',0,'2024-05-03 16:00:00','admin','总库',12)");
    // 2000 is above 1522, so the overflow serial follows the highest one and becomes 2001.
    EXPECT_EQ(nextNumber(db(), Kind::Overflow, day, ctx()), QStringLiteral("BY2024050301-2001"));

    // A sheet of 05-03 corrected the next morning: its rows carry the sheet's
    // date, so they count for 05-03, not for the day in their number.
    correction("BS20240504093015", smkLoss, "00001", -1, "2024-05-03 09:30:15");
    // The late correction is dated 05-03, so its 3015 is now the highest loss serial of 05-03 and
    // the next is 3016. 05-04 has no loss rows and starts at 0001.
    EXPECT_EQ(nextNumber(db(), Kind::Loss, day, ctx()), QStringLiteral("BS2024050301-3016"));
    EXPECT_EQ(nextNumber(db(), Kind::Loss, day.addDays(1), ctx()), QStringLiteral("BS2024050401-0001"));
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(StockDocTest, DateChangeRenumbersTheDocumentAndKeepsItsLines) {
    // An earlier transfer on 05-01 means moving the form to that day must continue from 0002.
    exec("insert into StockChange(id,Zt,P_ID,Sl,Date_Time,U_Name,W_Name) "
         "values('DB2024050101-0002',7,'00001',0,'2024-05-01 08:00:00','admin','总库')");
    Header h = header(Kind::Transfer);
    // header() numbers the form for 05-03, where no transfer exists yet.
    ASSERT_EQ(h.number, QStringLiteral("DB2024050301-0001"));
    line(h, QStringLiteral("00001"), 1, "5");
    line(h, QStringLiteral("00002"), 2, "6");

    const DateChange change = changeDate(db(), h, QDate(2024, 5, 1), ctx());
    EXPECT_EQ(change.number, QStringLiteral("DB2024050101-0003"));
    EXPECT_FALSE(change.refusal);
    // The lines are the form's, whatever its number.
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 2);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {change.number}), 0);

    // A day whose serials are used up keeps the number as it was.
    exec("insert into StockChange(id,Zt,P_ID,Sl,Date_Time,U_Name,W_Name) "
         "values('DB2024050201-9999',7,'00001',0,'2024-05-02 08:00:00','admin','总库')");
    // The 05-01 number is put into h so the refused change below can be checked to keep it.
    h.number = change.number;
    // With 9999 used on 05-02 there is no next serial. The refusal points at the date field, and
    // the number stays the 05-01 one.
    const DateChange full = changeDate(db(), h, QDate(2024, 5, 2), ctx());
    EXPECT_EQ(full.number, h.number);
    EXPECT_EQ(full.refusal, (Refusal{DocNumbers::DayFullText, Field::Date}));
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 2);
}

// ------------------------------------------------------------------ entry

TEST_F(StockDocTest, AddingPartsNeedsTheWarehouse) {
    // Each kind names its own warehouse in the refusal text, and all of them point at the
    // warehouse field.
    const struct {
        Kind kind;
        const char* text;
    } cases[] = {{Kind::Transfer, "请选择发货仓库！"},
                 {Kind::Loss, "请选择报损仓库！"},
                 {Kind::Overflow, "请选择报溢仓库！"}};
    for (const auto& c : cases) {
        Header h = header(c.kind);
        // header() fills in the warehouse, so adding parts is allowed until the warehouse is
        // cleared.
        EXPECT_EQ(checkAddParts(h), std::nullopt);
        h.warehouse.clear();
        EXPECT_EQ(checkAddParts(h), (Refusal{QString::fromUtf8(c.text), Field::Warehouse}));
    }
}

TEST_F(StockDocTest, AQuantityOfZeroOrBelowIsRefusedAtEntry) {
    Header h = header(Kind::Transfer);
    // line() stores the row in T_Table with quantity 3 and returns its Auto_ID, which setQuantity
    // and stored() address.
    const qint64 id = line(h, QStringLiteral("00001"), 3, "5");
    auto stored = [&] {
        return Quantity::fromVariant(scalar("select SL from T_Table where Auto_ID=:v0", {id}));
    };
    // Zero, negative and tiny negative quantities are each refused and leave the stored 3 as it
    // was.
    for (double qty : {0.0, -1.0, -0.001}) {
        EXPECT_EQ(setQuantity(db(), Kind::Transfer, id, qty), (Refusal{QuantityText, Field::Grid})) << qty;
        EXPECT_EQ(stored(), 3);
    }
    // A fractional quantity is accepted and reads back exactly as 2.125.
    EXPECT_EQ(setQuantity(db(), Kind::Transfer, id, 2.125), std::nullopt);
    EXPECT_EQ(stored(), 2.125);
    EXPECT_EQ(QuantityText, QStringLiteral("数量必须大于0！"));
}

// ------------------------------------------------------------------ save checks

struct CheckStep {
    Refusal refusal; // what the check says while the step is not done
    // Changes the document so this step's check passes and the next step's check becomes the first
    // to fail.
    std::function<void(Document&)> fix;
};

// Starting from a document where everything is wrong, each step's refusal
// comes first until the step is done, in the order the form checks.
static void walkChecks(Document doc, const std::vector<CheckStep>& steps) {
    // doc is a copy, so the fixes never reach the caller. checkSave must report exactly this
    // step's refusal before its fix runs.
    for (const CheckStep& step : steps) {
        EXPECT_EQ(checkSave(doc), step.refusal) << step.refusal.text.toStdString();
        step.fix(doc);
    }
    EXPECT_EQ(checkSave(doc), std::nullopt);
}

TEST_F(StockDocTest, TransferChecksRunInTheFormsOrder) {
    // good supplies the number and two stored lines. The second line's zero quantity lets the walk
    // reach the per-line check.
    const Header good = header(Kind::Transfer);
    line(good, QStringLiteral("00001"), 1, "5");
    line(good, QStringLiteral("00002"), 0, "6");
    const Document complete = document(good);
    ASSERT_EQ(complete.lines.size(), 2u);

    // Apart from the kind and the date, every header field and the line list start empty, so every
    // check fails at once.
    Document doc{Header{Kind::Transfer, {}, good.date, {}, {}, {}, {}}, {}};
    // The receiving warehouse is checked twice: first for being empty, then for equalling the
    // sending warehouse. The line check names the part code. The empty number is checked last and
    // is refused with the day-full text on the date field.
    walkChecks(doc, {
                        {{QStringLiteral("请选择配件信息！"), Field::Grid},
                         [&](Document& d) { d.lines = complete.lines; }},
                        {{QStringLiteral("请选择发货仓库！"), Field::Warehouse},
                         [](Document& d) { d.header.warehouse = QStringLiteral("总库"); }},
                        {{QStringLiteral("请选择收货仓库！"), Field::Receiving},
                         [](Document& d) { d.header.receiving = QStringLiteral("总库"); }},
                        {{QStringLiteral("发货仓库与收货仓库不能相同！"), Field::Receiving},
                         [](Document& d) { d.header.receiving = QStringLiteral("分库"); }},
                        {{QStringLiteral("请选择经办人！"), Field::Handler},
                         [](Document& d) { d.header.handler = QStringLiteral("张三"); }},
                        {{QStringLiteral("配件编码：00002  数量必须大于0！"), Field::Grid},
                         [](Document& d) { d.lines[1].qty = 2; }},
                        {{DocNumbers::DayFullText, Field::Date},
                         [&](Document& d) { d.header.number = good.number; }},
                    });
}

TEST_F(StockDocTest, NoteChecksRunInTheFormsOrder) {
    const struct {
        Kind kind;
        const char* warehouse;
    } cases[] = {{Kind::Loss, "请选择报损仓库！"}, {Kind::Overflow, "请选择报溢仓库！"}};
    for (const auto& c : cases) {
        const Header good = header(c.kind);
        // A negative quantity makes the line check fail for notes, just as zero does for
        // transfers.
        line(good, QStringLiteral("00001"), -2, "5");
        const Document complete = document(good);
        Document doc{Header{c.kind, {}, good.date, {}, {}, {}, {}}, {}};
        // Notes have no receiving warehouse, so this walk has no receiving steps.
        walkChecks(doc, {
                            {{QStringLiteral("请选择配件信息！"), Field::Grid},
                             [&](Document& d) { d.lines = complete.lines; }},
                            {{QString::fromUtf8(c.warehouse), Field::Warehouse},
                             [](Document& d) { d.header.warehouse = QStringLiteral("总库"); }},
                            {{QStringLiteral("请选择经办人！"), Field::Handler},
                             [](Document& d) { d.header.handler = QStringLiteral("张三"); }},
                            {{QStringLiteral("配件编码：00001  数量必须大于0！"), Field::Grid},
                             [](Document& d) { d.lines[0].qty = 2; }},
                            {{DocNumbers::DayFullText, Field::Date},
                             [&](Document& d) { d.header.number = good.number; }},
                        });
    }
}

TEST_F(StockDocTest, ARefusedSaveWritesNothingAndShowsNothing) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    Header h = header(Kind::Transfer);
    // The only fault is sending to and receiving in the same warehouse.
    h.receiving = h.warehouse;
    line(h, QStringLiteral("00001"), 1, "5");
    Document doc = document(h);
    ScriptedMessages messages;
    const PostResult r = StockDocument::post(dm(), doc, messages);
    EXPECT_EQ(r.status, PostResult::Status::Refused);
    EXPECT_EQ(r.refusal, (Refusal{SameWarehouseText, Field::Receiving}));
    // Nothing was shown, no movement other than Zt 1 was written, and the form's one line is still
    // in T_Table.
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(count("select count(*) from StockChange where Zt<>1"), 0);
    EXPECT_EQ(count("select count(*) from T_Table"), 1);
}
