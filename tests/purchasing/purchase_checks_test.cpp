/*
 * Pins down the rules that run before or beside a posting. GetJhid numbers a document from the
 * operator's highest serial of the day. changeDate moves a form onto another day's number.
 * checkHeader and checkSave refuse a document with one message and the field to focus. SelectGhs
 * fills the supplier header, and ScratchLines edits the form's unposted lines. The fixture's
 * header() takes a number from GetJhid, line() stores a scratch line under the header's linesKey
 * and document() reads those lines back, so numbers and lines set up early feed the checks later
 * in each test.
 */
#include "docnumbers.h"
#include "purchasefixture.h"

#include <functional>

using namespace Purchase;

// ------------------------------------------------------------------ numbers

TEST_F(PurchaseTest, NumberFollowsThePostedPurchasesOfTheOperatorAndDay) {
    // With nothing posted the serial starts at 0001; the two digits after the date are the
    // operator's ID, which is why lisi with ID 02 gets RK...02 further down.
    EXPECT_EQ(GetJhid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("RK2024030501-0001"));

    // Inserts one stock movement carrying the given number, kind (Zt), timestamp and operator, so
    // the numbering can be fed without a real posting.
    auto movement = [&](const char* id, int kind, const char* when, const char* op) {
        exec("insert into StockChange(id,Zt,P_ID,Sl,Date_Time,U_Name,W_Name) "
             "values(:v0,:v1,'00001',1,:v2,:v3,'总库')",
             {QString::fromUtf8(id), kind, QString::fromUtf8(when), QString::fromUtf8(op)});
    };
    movement("RK2024030501-0003", 2, "2024-03-05 09:00:00", "admin");
    // The last second of the day still belongs to it, and the duplicate on the next line shows
    // that the next serial comes from the highest number, 0007, not from a count of rows, which
    // would give 0004.
    movement("RK2024030501-0007", 2, "2024-03-05 23:59:59", "admin");
    movement("RK2024030501-0007", 2, "2024-03-05 23:59:59", "admin");
    // These three rows each differ from admin's purchases of the 5th in one respect, operator, day
    // or kind, and none of them moves admin's next serial.
    movement("RK2024030502-0020", 2, "2024-03-05 10:00:00", "lisi");  // another operator
    movement("RK2024030601-0030", 2, "2024-03-06 00:00:00", "admin"); // another day
    movement("CT2024030501-0040", 3, "2024-03-05 10:00:00", "admin"); // another kind
    // Highest qualifying serial 0007 plus one gives 0008; the 4th has no purchases, so its serial
    // starts again at 0001.
    EXPECT_EQ(GetJhid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("RK2024030501-0008"));
    EXPECT_EQ(GetJhid(db(), QDate(2024, 3, 4), ctx()), QStringLiteral("RK2024030401-0001"));

    // Another operator numbers from their own rows: lisi's highest serial on the 5th is 0020,
    // giving 0021 under operator ID 02.
    OperatorContext lisi;
    lisi.OperatorName = QStringLiteral("lisi");
    lisi.OperatorID = QStringLiteral("02");
    EXPECT_EQ(GetJhid(db(), QDate(2024, 3, 5), lisi), QStringLiteral("RK2024030502-0021"));

    // A number still carried by a posted header without lines, or by a
    // reversed document, is not handed out again.
    exec("insert into PJ_RK(id,Provide_id,dj_zt) values('RK2024030501-0008','00001',1)");
    // PJ_RK's 0008 and Del_PJ's 0009 lift the highest serial past StockChange's 0007, so the next
    // one is 0010.
    exec("insert into Del_PJ(id,dw_id,dj_zt) values('RK2024030501-0009','00001',1)");
    EXPECT_EQ(GetJhid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("RK2024030501-0010"));
}

// Serial 9999 is the last four-digit one, so the day has no next number and GetJhid returns
// nullopt; the row's quantity of 0 does not stop it from counting.
TEST_F(PurchaseTest, ADayWhoseSerialsAreUsedUpGivesNoNumber) {
    exec("insert into StockChange(id,Zt,P_ID,Sl,Date_Time,U_Name,W_Name) "
         "values('RK2024030501-9999',2,'00001',0,'2024-03-05 18:00:00','admin','总库')");
    EXPECT_EQ(GetJhid(db(), QDate(2024, 3, 5), ctx()), std::nullopt);

    // The form starts on the 6th with a valid number; moving it onto the full 5th must refuse at
    // the date field and leave both the number and the scratch line as they were.
    PurchaseHeader h = header(QDate(2024, 3, 6));
    line(h, QStringLiteral("00001"), 1, "5");
    const DateChange change = changeDate(db(), h.number, QDate(2024, 3, 5), ctx());
    EXPECT_EQ(change.number, h.number);
    EXPECT_EQ(change.refusal, (Refusal{DocNumbers::DayFullText, Field::Date}));
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 1);

    // A document whose number is empty, as a full day leaves it, gets the same refusal from
    // checkHeader, so it cannot go on to posting without a number.
    PurchaseDocument doc = document(h);
    doc.header.number.clear();
    EXPECT_EQ(checkHeader(doc), (Refusal{DocNumbers::DayFullText, Field::Date}));
}

// Three postings on the 6th use serials 0001 to 0003 there, so the day-5 form moving to the 6th
// must get 0004.
TEST_F(PurchaseTest, DateChangeRenumbersTheDocumentAndKeepsItsLines) {
    for (int serial = 1; serial <= 3; ++serial) {
        PurchaseHeader posted = header(QDate(2024, 3, 6));
        line(posted, QStringLiteral("00001"), 1, "5");
        PurchaseDocument doc = document(posted);
        ASSERT_EQ(post(doc).status, PostResult::Status::Posted);
    }
    PurchaseHeader h = header(QDate(2024, 3, 5));
    ASSERT_EQ(h.number, QStringLiteral("RK2024030501-0001"));
    line(h, QStringLiteral("00001"), 1, "5");
    line(h, QStringLiteral("00002"), 2, "6");

    // Lines stay under the form's linesKey, which is separate from the document number: none
    // appear under the new number and both stay under the old key.
    const DateChange change = changeDate(db(), h.number, QDate(2024, 3, 6), ctx());
    EXPECT_EQ(change.number, QStringLiteral("RK2024030601-0004"));
    EXPECT_FALSE(change.refusal);
    // The lines are the form's, whatever its number.
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 2);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {change.number}), 0);
}

TEST_F(PurchaseTest, ADateChangeWritesNothing) {
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 1, "5");
    // The trigger aborts any UPDATE of T_Table; changeDate succeeding below shows it renumbers
    // without touching the scratch lines.
    exec("create trigger no_move before update on T_Table begin select raise(abort,'磁盘已满'); end");

    const DateChange change = changeDate(db(), h.number, QDate(2024, 3, 6), ctx());
    EXPECT_EQ(change.number, QStringLiteral("RK2024030601-0001"));
    EXPECT_FALSE(change.refusal);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 1);
}

// ------------------------------------------------------------------ checks

TEST_F(PurchaseTest, AmountsFollowTheLines) {
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 2, "12.50");
    PurchaseDocument doc = document(h); // the form pays the full amount by default
    EXPECT_EQ(doc.payable(), C("25"));
    EXPECT_EQ(doc.header.paid, C("25"));
    EXPECT_EQ(doc.debt(), C("0"));
    // Debt is payable minus paid minus discount: 25 − 20 − 3 = 2.
    doc.header.paid = C("20");
    doc.header.discount = C("3");
    EXPECT_EQ(doc.debt(), C("2"));

    line(h, QStringLiteral("00002"), 0.333, "3.33"); // 1.10889: the line owes 1.11
    // Here document() takes paid and discount as arguments: 25 + 1.11 = 26.11 payable, 26.11 − 20
    // − 3 = 3.11 debt, and the quantity total 2 + 0.333 is left unrounded.
    doc = document(h, C("20"), C("3"));
    EXPECT_EQ(doc.payable(), C("26.11"));
    EXPECT_EQ(doc.debt(), C("3.11"));
    EXPECT_EQ(doc.totalQuantity(), 2.333);
}

TEST_F(PurchaseTest, HeaderChecksComeInTheirOrderWithTheirMessages) {
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 2, "12.5");
    const PurchaseDocument valid = document(h);
    ASSERT_EQ(checkHeader(valid), std::nullopt);

    // Each case breaks one field and names the refusal checkHeader must give for it; the list
    // order is the order in which the checks run.
    struct Case {
        std::function<void(PurchaseDocument&)> breakIt;
        Refusal refusal;
    };
    const std::vector<Case> cases{
        {[](PurchaseDocument& d) { d.lines.clear(); }, {QStringLiteral("请选择配件信息！"), Field::Grid}},
        {[](PurchaseDocument& d) { d.header.supplierId.clear(); },
         {QStringLiteral("请选择供货商！"), Field::Supplier}},
        {[](PurchaseDocument& d) { d.header.warehouse.clear(); },
         {QStringLiteral("请选择出货仓库！"), Field::Warehouse}},
        {[](PurchaseDocument& d) { d.header.handler.clear(); },
         {QStringLiteral("请选择经办人！"), Field::Handler}},
        {[](PurchaseDocument& d) { d.header.settlement.clear(); },
         {QStringLiteral("请选择付款方式！"), Field::Settlement}},
        {[](PurchaseDocument& d) { d.header.paid = d.payable() + C("0.01"); },
         {QStringLiteral("欠款金额不能为负数，请调整后再保存！"), Field::Paid}},
        {[](PurchaseDocument& d) { d.header.number.clear(); }, {DocNumbers::DayFullText, Field::Date}},
    };
    // Breaking a field and every field after it shows the first one's message.
    for (size_t i = 0; i < cases.size(); ++i) {
        PurchaseDocument doc = valid;
        // Also breaking every later field proves that case i is checked before all of them; across
        // all i this fixes the whole order, from the empty grid to the missing number.
        for (size_t j = i; j < cases.size(); ++j)
            cases[j].breakIt(doc);
        EXPECT_EQ(checkHeader(doc), cases[i].refusal) << i;
    }

    // A debt of exactly 0 passes; the posting itself refuses what the checks refuse.
    PurchaseDocument settled = valid;
    // Paid 20 plus discount 5 exactly covers the payable of 25, so the debt of 0 is not the
    // negative debt that paid = payable + 0.01 triggers above.
    settled.header.paid = C("20");
    settled.header.discount = C("5");
    EXPECT_EQ(checkHeader(settled), std::nullopt);

    PurchaseDocument broken = valid;
    broken.header.handler.clear();
    ScriptedMessages messages;
    // SaveRK runs the same checks first: it returns Refused with the handler's message, asks no
    // question and writes no header.
    const PostResult r = SaveRK(dm(), broken, messages);
    EXPECT_EQ(r.status, PostResult::Status::Refused);
    EXPECT_EQ(r.refusal, (Refusal{QStringLiteral("请选择经办人！"), Field::Handler}));
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
}

TEST_F(PurchaseTest, SaveTakesTheSuppliersCurrentName) {
    PurchaseHeader h = header();
    line(h, QStringLiteral("00001"), 1, "5");
    PurchaseDocument doc = document(h);
    exec("update ProvideBasic set Provide_Name='华通汽配城' where Provide_id='00001'");
    // checkSave re-reads the supplier by id and copies its current name into the header, so a
    // rename made after the form opened is what gets posted.
    EXPECT_EQ(checkSave(db(), doc), std::nullopt);
    EXPECT_EQ(doc.header.supplierName, QStringLiteral("华通汽配城"));

    exec("delete from ProvideBasic where Provide_id='00001'");
    // A supplier deleted since the form opened is refused as if none had been chosen.
    EXPECT_EQ(checkSave(db(), doc), (Refusal{QStringLiteral("请选择供货商！"), Field::Supplier}));
}

TEST_F(PurchaseTest, SupplierHeaderShowsTheDefaultSupplierAndTheBalanceCaption) {
    // An empty id picks the supplier flagged by mr; clearing every mr flag below leaves no default
    // and yields an empty id.
    SupplierInfo s = SelectGhs(db(), {});
    EXPECT_EQ(s.id, QStringLiteral("00001"));
    EXPECT_EQ(s.name, QStringLiteral("华通汽配"));
    EXPECT_EQ(s.linkman, QStringLiteral("王经理"));
    EXPECT_EQ(s.tel, QStringLiteral("0571-1234"));
    EXPECT_EQ(s.address, QStringLiteral("杭州"));
    EXPECT_EQ(s.balanceCaption(), QStringLiteral("我方欠款："));

    // A negative Provide_Money switches the caption, and balanceShown gives its magnitude, 20.5
    // rather than −20.5.
    exec("update ProvideBasic set Provide_Money=-20.5 where Provide_id='00002'");
    s = SelectGhs(db(), QStringLiteral("00002"));
    EXPECT_EQ(s.balanceCaption(), QStringLiteral("我方预付："));
    EXPECT_EQ(s.balanceShown(), C("20.5"));

    // An unknown id yields an empty SupplierInfo rather than an error.
    EXPECT_TRUE(SelectGhs(db(), QStringLiteral("00099")).id.isEmpty());
    exec("update ProvideBasic set mr=0");
    EXPECT_TRUE(SelectGhs(db(), {}).id.isEmpty());
}

// ------------------------------------------------------------------ lines

TEST_F(PurchaseTest, ScratchLinesAreEditedByTheirKey) {
    PurchaseHeader h = header();
    // line() returns the scratch row's key, which every ScratchLines setter takes instead of the
    // part code.
    const qint64 a = line(h, QStringLiteral("00001"), 2, "12.5");
    const qint64 b = line(h, QStringLiteral("00002"), 1, "3");
    // Neither this line nor the next one appears in read(): this one has no catalogue part, the
    // next one has another linesKey.
    line(h, QStringLiteral("00009"), 1, "3"); // a part no longer in the catalogue
    ScratchLines::add(db(), dm().newLinesKey(), QStringLiteral("lisi"), QStringLiteral("00001"), 1,
                      C("1")); // another form's line

    ScratchLines::setPrice(db(), a, C("13"));
    ScratchLines::setQuantity(db(), b, 2.5);
    ScratchLines::setRemark(db(), b, QStringLiteral("加急"));
    std::vector<ScratchLine> lines = ScratchLines::read(db(), h.linesKey);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].partName, QStringLiteral("刹车片"));
    // amount() is price × quantity: 13 × 2 = 26.
    EXPECT_EQ(lines[0].amount(), C("26"));
    EXPECT_EQ(lines[1].qty, 2.5);
    EXPECT_EQ(lines[1].remark, QStringLiteral("加急"));

    // The grid statement joins each line to its part for the unit and computes the line total as
    // zje.
    const Statement grid = ScratchLines::gridStatement(h.linesKey);
    QSqlQuery q = Sql::exec(db(), grid.sql, grid.params);
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(QStringLiteral("P_Unit")).toString(), QStringLiteral("套"));
    EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("zje"))), C("26"));

    // Price and quantity change together, 0.5 × 3 = 1.5, and after removing b one readable line is
    // left.
    ScratchLines::setPriceAndQuantity(db(), a, C("0.5"), 3);
    ScratchLines::remove(db(), b);
    lines = ScratchLines::read(db(), h.linesKey);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].amount(), C("1.5"));

    // clear() deletes by linesKey, which takes the uncatalogued 00009 line with it, while the
    // other form's line survives as the single row left.
    ScratchLines::clear(db(), h.linesKey);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 0);
    EXPECT_EQ(count("select count(*) from T_Table"), 1);
}
