/*
 * Exercises reopening a document into an entry form. Choosing a draft or a posted document stages
 * its lines per operator in T_OpenTempSP, and the line dialog's setters tick them and set
 * quantities. openDraft or openPurchase then copies the ticked lines into the form's T_Table rows
 * under its linesKey and fills the header. The tests keep the order choose, edit the staged rows,
 * open, post. Other tests cover the document lists and their filters, the rights check, deleting,
 * date presets, duplicate headers and the rollback of a failed opening, all on the fixture's
 * database and operator context.
 */
#include "codes.h"
#include "purchasefixture.h"
#include "reopen.h"

#include <QSqlRecord>

using namespace Purchase;
using Status = PostResult::Status;

namespace {

// The rows of a statement, each as "value|value|…" of the named columns.
QStringList rows(const QSqlDatabase& db, const Statement& st, const QStringList& columns) {
    // Reads each column by name, so every name must be a column of the statement's result. Values
    // are joined in the order of columns, and rows keep the statement's own order.
    QStringList out;
    QSqlQuery q = Sql::exec(db, st.sql, st.params);
    while (q.next()) {
        QStringList fields;
        for (const QString& c : columns)
            fields << q.value(c).toString();
        out << fields.join(QLatin1Char('|'));
    }
    return out;
}

} // namespace

// The helpers work for the fixture's current operator, ctx().OperatorName, which the copied rows
// show as admin. Staged rows are keyed and read by that name.
class ReopenTest : public PurchaseTest {
protected:
    // A draft of the kind with the given lines, saved at `time`; returns its id.
    QString draft(Kind kind, const std::vector<std::pair<const char*, double>>& lines, QTime time,
                  const QString& remark = {}) {
        // Every draft is dated 5 March with a price of 5 per line. The invoice number carries the
        // saving time, 09:00 giving FP-0900, so drafts saved at other times can be told apart.
        PurchaseHeader h = header(QDate(2024, 3, 5), kind);
        h.invoiceNo = QStringLiteral("FP-") + time.toString(QStringLiteral("HHmm"));
        h.remark = remark;
        for (const auto& [part, qty] : lines)
            line(h, QString::fromUtf8(part), qty, "5");
        PurchaseDocument doc = document(h);
        // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a
        // value. A failed save still returns whatever draftId the document holds.
        EXPECT_TRUE(saveDraft(db(), doc, time).saved);
        return doc.header.draftId;
    }

    // The staged lines the line dialog shows: part, full quantity, quantity to take, ticked.
    QStringList staged(const QString& docId) {
        return rows(db(), Reopen::linesStatement(docId, ctx().OperatorName),
                    {"P_ID", "SL", "t_sl", "Select_zt"});
    }
    // Auto_ID of one staged row, keyed by document, part and operator. A missing row gives 0,
    // since a null value converts to 0.
    qint64 stagedId(const QString& docId, const char* part) {
        return scalar("select Auto_ID from T_OpenTempSP where id=:v0 and P_ID=:v1 and U_Name=:v2",
                      {docId, QString::fromUtf8(part), ctx().OperatorName})
            .toLongLong();
    }
    QStringList scratch(const QString& linesKey) {
        // The form's copied lines in insert order. A null bz shows as <null>, so it can be told
        // apart from an empty remark.
        return rows(db(),
                    {QStringLiteral("select P_ID,SL,DJ,U_Name,coalesce(bz,'<null>') as bz from T_Table "
                                    "where id=:v0 order by Auto_ID"),
                     {linesKey}},
                    {"P_ID", "SL", "DJ", "U_Name", "bz"});
    }
    Reopen::ChooseOutcome choose(Kind kind, Reopen::Tab tab, const QString& id, ScriptedMessages& messages,
                                 bool posted = false) {
        // Takes the caller from the kind's moveKind, so Kind::Purchase chooses as the purchase
        // form and Kind::Return as the return form.
        return Reopen::choose(db(), ctx(), Reopen::caller(config(kind).moveKind), tab,
                              Reopen::Chosen{id, posted}, messages);
    }
};

TEST_F(ReopenTest, AReopenedDraftPostsItsRemainderUntilNothingIsLeft) {
    const QString id = draft(Kind::Purchase, {{"00001", 10}, {"00002", 5}}, QTime(9, 0, 0), "月底结");
    const Reopen::Caller caller = Reopen::caller(smkPurchase);

    // First opening: 6 of the first part only.
    ScriptedMessages messages;
    // Choosing stages every line of the draft, ticked, at its full quantity. The two setters then
    // take 6 of 00001 and drop 00002.
    ASSERT_EQ(choose(Kind::Purchase, Reopen::Tab::Drafts, id, messages), Reopen::ChooseOutcome::Staged);
    EXPECT_EQ(staged(id), (QStringList{"00001|10|10|1", "00002|5|5|1"}));
    Reopen::setTakeQuantity(db(), stagedId(id, "00001"), 6);
    Reopen::setTicked(db(), stagedId(id, "00002"), false);

    // The form starts without a supplier and with warehouse 分库, so the opened header shows which
    // fields the draft writes over.
    PurchaseHeader form = header(QDate(2024, 3, 8));
    form.supplierId.clear(); // the form shows no supplier yet
    form.supplierName.clear();
    form.warehouse = QStringLiteral("分库");
    line(form, QStringLiteral("00003"), 1, "1"); // a line already on the form is replaced
    // The 00003 line already in the form's rows is gone after opening. Only 6 of 00001 remain, at
    // the draft's price of 5.
    OpenResult opened = openDraft(db(), form, id, ctx());
    ASSERT_TRUE(opened.opened) << opened.error.toStdString();
    EXPECT_EQ(scratch(form.linesKey), (QStringList{"00001|6|5|admin|<null>"}));
    // The draft's header comes in; the date and number stay.
    EXPECT_EQ(opened.header.draftId, id);
    EXPECT_EQ(opened.header.supplierId, QStringLiteral("00001"));
    EXPECT_EQ(opened.supplier.name, QStringLiteral("华通汽配"));
    EXPECT_EQ(opened.header.warehouse, QStringLiteral("总库"));
    EXPECT_EQ(opened.header.handler, QStringLiteral("张三"));
    EXPECT_EQ(opened.header.invoiceNo, QStringLiteral("FP-0900"));
    EXPECT_EQ(opened.header.remark, QStringLiteral("月底结"));
    EXPECT_EQ(opened.header.number, form.number);
    EXPECT_EQ(opened.header.date, QDate(2024, 3, 8));

    PurchaseDocument doc = document(opened.header);
    PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    // draftPosted stays false because 4 of 00001 and all 5 of 00002 are still unposted.
    EXPECT_FALSE(r.draftPosted);

    // The list shows what is left: 4 + 5 pieces, 45 at price.
    Reopen::Filter filter;
    const Statement list = Reopen::listStatement(Reopen::Tab::Drafts, caller.docZt, filter);
    // SaveZT stays 0 while any quantity is left. The detail lists each part's remainder at price
    // 5: 4 × 5 = 20 and 5 × 5 = 25.
    EXPECT_EQ(rows(db(), list, {"id", "zsl", "zje", "SaveZT", "dj_bz"}),
              (QStringList{id + "|9|45|0|月底结"}));
    EXPECT_EQ(rows(db(), *Reopen::detailStatement(Reopen::Tab::Drafts, id), {"p_id", "p_name", "sl", "zje"}),
              (QStringList{"00001|刹车片|4|20", "00002|机油滤清器|5|25"}));

    // Second opening offers the rest, ticked, and posts it all.
    ASSERT_EQ(choose(Kind::Purchase, Reopen::Tab::Drafts, id, messages), Reopen::ChooseOutcome::Staged);
    // The staged quantities now equal what is left, not the draft's first 10 and 5.
    EXPECT_EQ(staged(id), (QStringList{"00001|4|4|1", "00002|5|5|1"}));
    PurchaseHeader next = header(QDate(2024, 3, 8));
    opened = openDraft(db(), next, id, ctx());
    ASSERT_TRUE(opened.opened);
    doc = document(opened.header);
    r = post(doc);
    ASSERT_EQ(r.status, Status::Posted);
    // With nothing left, draftPosted turns true, and stock holds the full 10 and 5 across the two
    // posts.
    EXPECT_TRUE(r.draftPosted);
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 10);
    EXPECT_EQ(stockQty(QStringLiteral("00002")), 5);

    // A posted draft is listed only on request, and cannot be chosen.
    EXPECT_TRUE(
        rows(db(), Reopen::listStatement(Reopen::Tab::Drafts, caller.docZt, filter), {"id"}).isEmpty());
    filter.showPosted = true;
    // On request the posted draft is listed with zsl 0 and SaveZT 1.
    EXPECT_EQ(
        rows(db(), Reopen::listStatement(Reopen::Tab::Drafts, caller.docZt, filter), {"id", "zsl", "SaveZT"}),
        (QStringList{id + "|0|1"}));
    ScriptedMessages refused;
    // The last argument flags the choice as a posted document, which is refused with one message.
    EXPECT_EQ(choose(Kind::Purchase, Reopen::Tab::Drafts, id, refused, true),
              Reopen::ChooseOutcome::PostedDraft);
    ASSERT_EQ(refused.log.size(), 1u);
    EXPECT_EQ(refused.log[0].caption, QStringLiteral("系统信息"));
    EXPECT_EQ(refused.log[0].text, QStringLiteral("已过账的单据不能选中！"));
}

TEST_F(ReopenTest, LineDialogTicksAndQuantitiesDecideWhatIsCopied) {
    const QString id = draft(Kind::Purchase, {{"00001", 10}, {"00002", 5}, {"00003", 7}}, QTime(9, 0, 0));
    ScriptedMessages messages;
    ASSERT_EQ(choose(Kind::Purchase, Reopen::Tab::Drafts, id, messages), Reopen::ChooseOutcome::Staged);

    // Unticking puts the full quantity back; ticking again keeps it.
    Reopen::setTakeQuantity(db(), stagedId(id, "00001"), 2);
    Reopen::setTicked(db(), stagedId(id, "00001"), false);
    Reopen::setTicked(db(), stagedId(id, "00001"), true);
    // A quantity set to 0 stays ticked but is not copied; more than the line is taken as typed.
    Reopen::setTakeQuantity(db(), stagedId(id, "00002"), 0);
    Reopen::setTakeQuantity(db(), stagedId(id, "00003"), 12.5);
    EXPECT_EQ(staged(id), (QStringList{"00001|10|10|1", "00002|5|0|1", "00003|7|12.5|1"}));

    // "全部选中" ticked keeps the quantities typed; unticked restores them all.
    Reopen::setAllTicked(db(), ctx().OperatorName, true);
    EXPECT_EQ(staged(id), (QStringList{"00001|10|10|1", "00002|5|0|1", "00003|7|12.5|1"}));
    // takenLines leaves out the line with 0 to take, so only 00001 and 00003 remain, with 00003
    // second.
    const std::vector<Reopen::TakenLine> taken = Reopen::takenLines(db(), id, ctx().OperatorName);
    ASSERT_EQ(taken.size(), 2u);
    EXPECT_EQ(taken[1].partId, QStringLiteral("00003"));
    EXPECT_EQ(taken[1].qty, 12.5);
    // Unticking all clears every tick and resets every quantity to its line's full one, so nothing
    // is taken.
    Reopen::setAllTicked(db(), ctx().OperatorName, false);
    EXPECT_EQ(staged(id), (QStringList{"00001|10|10|0", "00002|5|5|0", "00003|7|7|0"}));
    EXPECT_TRUE(Reopen::takenLines(db(), id, ctx().OperatorName).empty());

    // Another operator's choice does not touch this operator's rows; a new
    // choice of this operator replaces them.
    OperatorContext lisi = ctx();
    lisi.OperatorName = QStringLiteral("lisi");
    // lisi's choice of the same draft stages three rows of his own and leaves admin's unticked
    // rows as they were.
    ASSERT_EQ(Reopen::choose(db(), lisi, Reopen::caller(smkPurchase), Reopen::Tab::Drafts, Reopen::Chosen{id},
                             messages),
              Reopen::ChooseOutcome::Staged);
    EXPECT_EQ(count("select count(*) from T_OpenTempSP where U_Name='lisi'"), 3);
    EXPECT_EQ(staged(id), (QStringList{"00001|10|10|0", "00002|5|5|0", "00003|7|7|0"}));
    const QString other = draft(Kind::Purchase, {{"00002", 1}}, QTime(9, 30, 0));
    // admin's choice of another one-line draft drops admin's three earlier rows and leaves 1,
    // while lisi's three remain.
    ASSERT_EQ(choose(Kind::Purchase, Reopen::Tab::Drafts, other, messages), Reopen::ChooseOutcome::Staged);
    EXPECT_EQ(count("select count(*) from T_OpenTempSP where U_Name='admin'"), 1);
    EXPECT_EQ(count("select count(*) from T_OpenTempSP where U_Name='lisi'"), 3);
}

TEST_F(ReopenTest, ReturnCopiesTheTickedLinesOfAPostedPurchase) {
    // A purchase posted on 1 March: three lines, one remark, one part since deleted.
    PurchaseHeader bought = header(QDate(2024, 3, 1));
    bought.supplierId = QStringLiteral("00002");
    bought.supplierName = QStringLiteral("远大配件");
    // 00009 exists only while the purchase is posted. Deleting it afterwards leaves a posted line
    // whose part is gone.
    exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00009','雨刮片','副')");
    line(bought, QStringLiteral("00001"), 10, "6", QStringLiteral("左前"));
    line(bought, QStringLiteral("00002"), 4, "3");
    line(bought, QStringLiteral("00009"), 2, "15");
    PurchaseDocument purchase = document(bought);
    ASSERT_EQ(post(purchase).status, Status::Posted);
    exec("delete from PartBasic where P_ID='00009'");

    const Reopen::Caller caller = Reopen::caller(smkPurchaseReturn);
    // YF_je is 10 × 6 + 4 × 3 + 2 × 15 = 60 + 12 + 30 = 102, with 0 open. The detail lists only
    // the two lines whose part still exists.
    EXPECT_EQ(rows(db(), Reopen::listStatement(Reopen::Tab::Purchases, caller.docZt, {}),
                   {"id", "Provide_Name", "W_Name", "YF_je", "qk"}),
              (QStringList{bought.number + "|远大配件|总库|102|0"}));
    EXPECT_EQ(rows(db(), *Reopen::detailStatement(Reopen::Tab::Purchases, bought.number),
                   {"p_id", "sl", "dj", "zje"}),
              (QStringList{"00001|10|6|60", "00002|4|3|12"}));

    ScriptedMessages messages;
    ASSERT_EQ(choose(Kind::Return, Reopen::Tab::Purchases, bought.number, messages),
              Reopen::ChooseOutcome::Staged);
    // Choosing a posted purchase for a return raises no message.
    EXPECT_TRUE(messages.log.empty());
    // The line of the deleted part is staged but not shown.
    EXPECT_EQ(staged(bought.number), (QStringList{"00001|10|10|1", "00002|4|4|1"}));
    // Three staged rows exist, one per line, all with SaveZT 0 and an empty dj_bz, though the
    // dialog shows only two.
    EXPECT_EQ(
        count("select count(*) from T_OpenTempSP where id=:v0 and SaveZT=0 and dj_bz=''", {bought.number}),
        3);
    Reopen::setTakeQuantity(db(), stagedId(bought.number, "00001"), 3);
    Reopen::setTicked(db(), stagedId(bought.number, "00002"), false);

    // The return form, opened from a draft before, with lines of its own.
    PurchaseHeader form = returnHeader(QDate(2024, 3, 4));
    // The form carries a draft id, cash settlement, 5 paid and a line of its own, to show what
    // opening a purchase keeps and what it clears.
    form.draftId = QStringLiteral("T-20240304080000");
    form.settlement = QStringLiteral("现金");
    form.paid = C("5");
    line(form, QStringLiteral("00003"), 1, "1");
    // The date passed in gives the new return its date and its number, CT2024032001-0001 for 20
    // March.
    const OpenResult opened = openPurchase(db(), form, bought.number, ctx(), QDate(2024, 3, 20));
    ASSERT_TRUE(opened.opened) << opened.error.toStdString();
    const QString number = QStringLiteral("CT2024032001-0001");
    EXPECT_EQ(opened.header.number, number);
    EXPECT_EQ(opened.header.date, QDate(2024, 3, 20));
    // The remark names the purchase and the draft id is cleared. The supplier comes from the
    // purchase, while settlement and paid stay as the form had them.
    EXPECT_EQ(opened.header.remark, QStringLiteral("采购单：") + bought.number);
    EXPECT_TRUE(opened.header.draftId.isEmpty());
    EXPECT_EQ(opened.header.supplierId, QStringLiteral("00002"));
    EXPECT_EQ(opened.header.supplierName, QStringLiteral("远大配件"));
    EXPECT_EQ(opened.header.settlement, QStringLiteral("现金"));
    EXPECT_EQ(opened.header.paid, C("5"));
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0 and P_ID='00003'", {form.linesKey}), 0);
    // Copied are 3 of 00001 at the purchase price 6, with remark 左前 followed by the purchase
    // number and ';', and the deleted part's 2 × 15 with no remark. The unticked 00002 and the
    // form's own 00003 are left out.
    EXPECT_EQ(scratch(form.linesKey),
              (QStringList{"00001|3|6|admin|左前" + bought.number + ";", "00009|2|15|admin|<null>"}));

    // Posted, the return takes the 3 out at the average the purchase left.
    PurchaseDocument doc = document(opened.header, C("18"));
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 7);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("6"));
    EXPECT_EQ(stockQty(QStringLiteral("00002")), 4);
    EXPECT_EQ(Currency::fromVariant(scalar("select YF_je from PJ_RK where id=:v0", {number})), C("-18"));
}

TEST_F(ReopenTest, ASupplierGoneSinceLeavesTheFormWithoutOne) {
    // A return draft and a purchase draft are saved first. Then a posted purchase of 远大配件 is
    // written by hand and every supplier is deleted.
    const QString id = draft(Kind::Return, {{"00001", 1}}, QTime(9, 0, 0));
    // Drafts are saved while the supplier is on file.
    const QString purchaseDraft = draft(Kind::Purchase, {{"00001", 1}}, QTime(9, 10, 0));
    exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,W_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt) "
         "values('RK2024030101-0001','2024-03-01 10:00:00','00002','远大配件','总库',0,0,0,0,1)");
    exec("insert into StockChange(id,Zt,P_ID,Sl,Dj,Date_Time,U_Name,W_Name,DW_ID,DW_Name) "
         "values('RK2024030101-0001',2,'00001',1,5,'2024-03-01 10:00:00','admin','总库','00002','远大配件')");
    exec("delete from ProvideBasic");

    // The return form keeps the supplier texts it showed; GhsID is empty.
    ScriptedMessages messages;
    PurchaseHeader form = returnHeader();
    ASSERT_EQ(choose(Kind::Return, Reopen::Tab::Drafts, id, messages), Reopen::ChooseOutcome::Staged);
    OpenResult opened = openDraft(db(), form, id, ctx());
    ASSERT_TRUE(opened.opened);
    EXPECT_TRUE(opened.header.supplierId.isEmpty());
    EXPECT_TRUE(opened.supplier.id.isEmpty());
    // The name 华通汽配 stays with both ids empty. It stays so even when the purchase opened next
    // belongs to 远大配件.
    EXPECT_EQ(opened.header.supplierName, QStringLiteral("华通汽配"));
    ASSERT_EQ(choose(Kind::Return, Reopen::Tab::Purchases, "RK2024030101-0001", messages),
              Reopen::ChooseOutcome::Staged);
    opened = openPurchase(db(), form, "RK2024030101-0001", ctx(), QDate(2024, 3, 20));
    ASSERT_TRUE(opened.opened);
    EXPECT_TRUE(opened.header.supplierId.isEmpty());
    EXPECT_EQ(opened.header.supplierName, QStringLiteral("华通汽配"));
    // Saving then stops at the supplier.
    PurchaseDocument doc = document(opened.header);
    EXPECT_EQ(checkHeader(doc), (Refusal{QStringLiteral("请选择供货商！"), Field::Supplier}));

    // The purchase form shows no supplier at all.
    ASSERT_EQ(choose(Kind::Purchase, Reopen::Tab::Drafts, purchaseDraft, messages),
              Reopen::ChooseOutcome::Staged);
    opened = openDraft(db(), header(), purchaseDraft, ctx());
    ASSERT_TRUE(opened.opened);
    EXPECT_TRUE(opened.header.supplierId.isEmpty());
    EXPECT_TRUE(opened.header.supplierName.isEmpty());
}

TEST_F(ReopenTest, AFailedOpeningRollsBackAndLeavesTheFormAsItWas) {
    const QString id = draft(Kind::Purchase, {{"00001", 10}, {"00002", 5}}, QTime(9, 0, 0));
    ScriptedMessages messages;
    ASSERT_EQ(choose(Kind::Purchase, Reopen::Tab::Drafts, id, messages), Reopen::ChooseOutcome::Staged);

    PurchaseHeader form = header(QDate(2024, 3, 8));
    form.remark = QStringLiteral("原备注");
    // The form's own line and remark are what must survive the failed opening.
    line(form, QStringLiteral("00003"), 2, "4");
    const QStringList before = scratch(form.linesKey);
    // The second copied line cannot be written.
    exec("create trigger no_second before insert on T_Table when new.P_ID='00002' "
         "begin select raise(abort,'磁盘已满'); end");

    // The trigger aborts the insert of 00002 after 00001 went in. The opening undoes that first
    // insert, leaves the rows, remark and draft id as they were, and passes the trigger's message
    // on as the error.
    const OpenResult opened = openDraft(db(), form, id, ctx());
    EXPECT_FALSE(opened.opened);
    EXPECT_EQ(opened.error, QStringLiteral("磁盘已满"));
    EXPECT_EQ(Reopen::OpenFailedCaption, QStringLiteral("打开单据失败"));
    EXPECT_EQ(scratch(form.linesKey), before);
    EXPECT_EQ(opened.header.remark, QStringLiteral("原备注"));
    EXPECT_TRUE(opened.header.draftId.isEmpty());
    // The staged rows stay for another try.
    EXPECT_EQ(Reopen::takenLines(db(), id, ctx().OperatorName).size(), 2u);

    // The return's copy of a purchase fails the same way and keeps its number.
    PurchaseHeader ret = returnHeader(QDate(2024, 3, 8));
    line(ret, QStringLiteral("00003"), 1, "4");
    // A posted line of 00002 under a purchase number is enough to choose and open it, and copying
    // it meets the same trigger.
    exec("insert into StockChange(id,Zt,P_ID,Sl,Dj,Date_Time,U_Name,W_Name) "
         "values('RK2024030101-0001',2,'00002',1,5,'2024-03-01 10:00:00','admin','总库')");
    ASSERT_EQ(choose(Kind::Return, Reopen::Tab::Purchases, "RK2024030101-0001", messages),
              Reopen::ChooseOutcome::Staged);
    const OpenResult failed = openPurchase(db(), ret, "RK2024030101-0001", ctx(), QDate(2024, 3, 20));
    EXPECT_FALSE(failed.opened);
    EXPECT_EQ(failed.error, QStringLiteral("磁盘已满"));
    // On failure the return keeps its number. T_Table holds only each form's own line, 2 in all,
    // so neither opening left a row behind.
    EXPECT_EQ(failed.header.number, ret.number);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {ret.linesKey}), 1);
    EXPECT_EQ(count("select count(*) from T_Table"), 2);
}

TEST_F(ReopenTest, ChoosingADraftNeedsTheCallersRight) {
    // position counts from 1 within the group's rights string. 0 means the caller tests no right,
    // as for repair.
    struct Case {
        int docZt;
        RightsGroup group;
        int position; // 0: no right tested
    } cases[] = {
        {smkPurchase, RightsGroup::Purchase, 9}, {smkPurchaseReturn, RightsGroup::Purchase, 11},
        {smkSale, RightsGroup::Sale, 10},        {smkSaleReturn, RightsGroup::Sale, 12},
        {smkRepair, RightsGroup::Kc, 0},
    };
    const QString id = draft(Kind::Purchase, {{"00001", 1}}, QTime(9, 0, 0));
    ctx().OperatorName = QStringLiteral("lisi");
    for (const Case& c : cases) {
        // Each case starts from full rights, strings of twenty '1', and then turns off only the
        // position under test.
        for (QString& r : ctx().OperatorRights)
            r = QString(20, QLatin1Char('1'));
        if (c.position) ctx().OperatorRights[int(c.group)][c.position - 1] = QLatin1Char('0');
        // Staged rows are cleared first, so the count after a refused choice shows that nothing
        // was staged.
        exec("delete from T_OpenTempSP");
        ScriptedMessages messages;
        const Reopen::ChooseOutcome outcome = Reopen::choose(
            db(), ctx(), Reopen::caller(c.docZt), Reopen::Tab::Drafts, Reopen::Chosen{id}, messages);
        if (c.position) {
            EXPECT_EQ(outcome, Reopen::ChooseOutcome::NoRight) << c.docZt;
            ASSERT_EQ(messages.log.size(), 1u);
            EXPECT_EQ(messages.log[0].kind, QStringLiteral("noPermission"));
            EXPECT_EQ(count("select count(*) from T_OpenTempSP"), 0);
        } else {
            EXPECT_EQ(outcome, Reopen::ChooseOutcome::Staged) << c.docZt;
            EXPECT_TRUE(messages.log.empty());
        }
        // The right is tested before the list is looked at.
        ScriptedMessages empty;
        // Without a choice, a missing right still yields NoRight; only with the right does the
        // empty choice give Nothing.
        EXPECT_EQ(
            Reopen::choose(db(), ctx(), Reopen::caller(c.docZt), Reopen::Tab::Drafts, std::nullopt, empty),
            c.position ? Reopen::ChooseOutcome::NoRight : Reopen::ChooseOutcome::Nothing);
    }
    // caller throws invalid_argument for 7.
    EXPECT_THROW(Reopen::caller(7), std::invalid_argument);
}

TEST_F(ReopenTest, DeletingRemovesEveryRowOfTheDraftOnlyAfterYes) {
    const QString id = draft(Kind::Purchase, {{"00001", 10}, {"00002", 5}}, QTime(9, 0, 0));
    const QString kept = draft(Kind::Purchase, {{"00003", 1}}, QTime(9, 1, 0));
    // The first line is set to 0 as if posted, yet deletion still removes both rows of the draft.
    exec("update TempSheet set sl=0 where id=:v0 and P_ID='00001'", {id}); // partly posted

    ScriptedMessages no;
    // Unanswered, the question counts as no: the call asks once, returns Kept and leaves both
    // rows.
    EXPECT_EQ(Reopen::deleteDocument(db(), Reopen::Tab::Drafts, id, no), Reopen::DeleteOutcome::Kept);
    ASSERT_EQ(no.log.size(), 1u);
    EXPECT_EQ(no.log[0].caption, QStringLiteral("系统提示"));
    EXPECT_EQ(no.log[0].text, QStringLiteral("是否要删除该单据?"));
    EXPECT_EQ(count("select count(*) from TempSheet where id=:v0", {id}), 2);

    ScriptedMessages yes;
    yes.answer(true);
    EXPECT_EQ(Reopen::deleteDocument(db(), Reopen::Tab::Drafts, id, yes), Reopen::DeleteOutcome::Deleted);
    EXPECT_EQ(count("select count(*) from TempSheet where id=:v0", {id}), 0);
    EXPECT_EQ(count("select count(*) from TempSheet where id=:v0", {kept}), 1);

    // With no document selected the result is Nothing, and no question is asked.
    ScriptedMessages none;
    EXPECT_EQ(Reopen::deleteDocument(db(), Reopen::Tab::Drafts, std::nullopt, none),
              Reopen::DeleteOutcome::Nothing);
    EXPECT_TRUE(none.log.empty());
    // The posted lists refuse to delete, with a message naming the kind of document, even for an
    // id that no document has.
    const std::pair<Reopen::Tab, const char*> refusals[] = {{Reopen::Tab::Purchases, "进货单不能删除！"},
                                                            {Reopen::Tab::Sales, "销售单不能删除！"},
                                                            {Reopen::Tab::Estimates, "估价单不能删除！"}};
    for (const auto& [tab, text] : refusals) {
        ScriptedMessages m;
        EXPECT_EQ(Reopen::deleteDocument(db(), tab, QStringLiteral("X"), m),
                  Reopen::DeleteOutcome::NotAllowed);
        ASSERT_EQ(m.log.size(), 1u);
        EXPECT_EQ(m.log[0].caption, QStringLiteral("系统信息"));
        EXPECT_EQ(m.log[0].text, QString::fromUtf8(text));
    }
}

TEST_F(ReopenTest, ListFiltersMatchTypedTextAndAPeriodOfWholeDays) {
    // Drafts of three dates and two kinds, by two handlers.
    auto put = [&](const char* id, int kind, const char* date, const char* supplier, const char* handler) {
        // Each draft row has one line of 00001, 1 at 2, with SaveZT 0. The Zt 3 row,
        // T-20240302100000, is absent from every case of the smkPurchase list.
        exec("insert into TempSheet(id,Zt,P_ID,sl,dj,Provide_Name,Personnel_Name,Date_Time,Savezt) "
             "values(:v0,:v1,'00001',1,2,:v2,:v3,:v4,0)",
             {QString::fromUtf8(id), kind, QString::fromUtf8(supplier), QString::fromUtf8(handler),
              QString::fromUtf8(date)});
    };
    put("T-20240301090000", 2, "2024-03-01", "华通汽配", "张三");
    put("T-20240302090000", 2, "2024-03-02", "远大配件", "李四");
    put("T-20240303090000", 2, "2024-03-03", "华通 汽配", "张三");
    put("T-20240302100000", 3, "2024-03-02", "华通汽配", "张三");

    struct Case {
        Reopen::Filter filter;
        QStringList ids; // newest first
    };
    auto f = [](QString number, QString name, QString handler, bool byDate = false, QDate from = {},
                QDate to = {}) {
        Reopen::Filter r;
        r.number = number;
        r.name = name;
        r.handler = handler;
        r.byDate = byDate;
        r.from = from;
        r.to = to;
        return r;
    };
    // Number, name and handler match part of the text: 0302 finds only the 2 March draft of this
    // kind, 李 finds 李四, and 华通 finds both 华通 names. Dates cover whole days, so 2–3 March keeps
    // both drafts of those days.
    const Case cases[] = {
        {f("", "", ""), {"T-20240303090000", "T-20240302090000", "T-20240301090000"}},
        {f("  ", " ", ""), {"T-20240303090000", "T-20240302090000", "T-20240301090000"}}, // blanks: no filter
        {f("0302", "", ""), {"T-20240302090000"}},
        {f("", "华通", ""), {"T-20240303090000", "T-20240301090000"}},
        {f("", "华通 ", ""), {"T-20240303090000"}}, // matched as typed, blank included
        {f("", "", "李"), {"T-20240302090000"}},
        {f("", "", "", true, QDate(2024, 3, 2), QDate(2024, 3, 3)), {"T-20240303090000", "T-20240302090000"}},
        {f("", "", "", true, QDate(2024, 3, 3), QDate(2024, 3, 2)), {}}, // an empty period
        {f("", "华通", "张三", true, QDate(2024, 3, 1), QDate(2024, 3, 1)), {"T-20240301090000"}},
        // The dates are kept but not used while "查询时间" is not ticked.
        {f("", "", "李", false, QDate(2030, 1, 1), QDate(2030, 1, 1)), {"T-20240302090000"}},
    };
    // The index i in the message names the failing case.
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Statement st = Reopen::listStatement(Reopen::Tab::Drafts, smkPurchase, cases[i].filter);
        EXPECT_EQ(rows(db(), st, {"id"}), cases[i].ids) << i;
    }

    // The other lists take the same filters; they work on empty tables, the
    // estimates list shows every estimate once, also one of labour lines
    // only, newest first.
    exec("insert into Quotations(id,Date_Time,C_ID,C_Name,Personnel_Name,P_ID,WX_ZT,PJ_je,WX_je,Other_je) "
         "values('GJ1','2024-03-02 10:00:00','00001','刘先生','张三','00001',0,100,50,5)");
    // GJ1 has a parts line and a labour line with the same totals. It is listed once with zje 100
    // + 50 + 5 = 155, and GJ2, labour only, with 0 + 80 + 0 = 80, first because it is newer.
    exec("insert into Quotations(id,Date_Time,C_ID,C_Name,Personnel_Name,P_ID,WX_ZT,PJ_je,WX_je,Other_je) "
         "values('GJ1','2024-03-02 10:00:00','00001','刘先生','张三','R01',1,100,50,5)");
    exec("insert into Quotations(id,Date_Time,C_ID,C_Name,Personnel_Name,P_ID,WX_ZT,PJ_je,WX_je,Other_je) "
         "values('GJ2','2024-03-03 10:00:00','00002','陈女士','张三','R01',1,0,80,0)");
    // A sale and a sale return for 刘先生 on 2 March. The sales list for the return caller shows only
    // the sale, with qk 80 − 50 − 10 = 20.
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,dj_zt,Personnel_Name) "
         "values('CK2024030201-0001','2024-03-02 11:00:00','00001','刘先生','总库',80,50,10,1,'李四')");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,dj_zt) "
         "values('XT2024030201-0001','2024-03-02 12:00:00','00001','刘先生',-20,0,0,2)");
    const Reopen::Filter march2 = f("", "刘", "", true, QDate(2024, 3, 2), QDate(2024, 3, 2));
    EXPECT_EQ(rows(db(), Reopen::listStatement(Reopen::Tab::Sales, smkSaleReturn, march2), {"id", "qk"}),
              (QStringList{"CK2024030201-0001|20"}));
    EXPECT_EQ(rows(db(), Reopen::listStatement(Reopen::Tab::Estimates, smkRepair, {}), {"id", "zje"}),
              (QStringList{"GJ2|80", "GJ1|155"}));
    EXPECT_EQ(rows(db(), Reopen::listStatement(Reopen::Tab::Estimates, smkRepair, f("", "陈", "")), {"id"}),
              QStringList{"GJ2"});
    // No purchase matches 刘 on 2 March, so that list is empty, and estimates have no detail
    // statement.
    EXPECT_EQ(rows(db(), Reopen::listStatement(Reopen::Tab::Purchases, smkPurchaseReturn, march2), {"id"}),
              QStringList{});
    EXPECT_FALSE(Reopen::detailStatement(Reopen::Tab::Estimates, "GJ1").has_value());
}

TEST_F(ReopenTest, DatePresetsEndTodayExceptYesterday) {
    // Presets end on the given today except 昨天, which is the single day before it. The week starts
    // on Monday, and 所有 starts on 1 January 2000.
    const QDate today(2024, 3, 7); // a Thursday
    const struct {
        Reopen::Preset preset;
        const char* text;
        QDate from;
        QDate to;
    } cases[] = {
        {Reopen::Preset::Today, "今天", today, today},
        {Reopen::Preset::Yesterday, "昨天", QDate(2024, 3, 6), QDate(2024, 3, 6)},
        {Reopen::Preset::ThisWeek, "本周", QDate(2024, 3, 4), today},
        {Reopen::Preset::ThisMonth, "本月", QDate(2024, 3, 1), today},
        {Reopen::Preset::ThisYear, "本年", QDate(2024, 1, 1), today},
        {Reopen::Preset::All, "所有", QDate(2000, 1, 1), today},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Reopen::presetText(c.preset), QString::fromUtf8(c.text));
        const Reopen::Dates d = Reopen::presetDates(c.preset, today);
        EXPECT_EQ(d.from, c.from) << c.text;
        EXPECT_EQ(d.to, c.to) << c.text;
    }
    // On a Monday and a Sunday the week starts that Monday.
    EXPECT_EQ(Reopen::presetDates(Reopen::Preset::ThisWeek, QDate(2024, 3, 4)).from, QDate(2024, 3, 4));
    EXPECT_EQ(Reopen::presetDates(Reopen::Preset::ThisWeek, QDate(2024, 3, 10)).from, QDate(2024, 3, 4));
}

// Another program wrote a second header under a posted number: the posted
// lists (打开单据) list the document once, with its first header's money.
TEST_F(ReopenTest, APostedNumberWithTwoHeadersIsListedOnceAsItsFirst) {
    // RK1 and XS1 each have two headers that differ only in the due amount. Each number is listed
    // once with the first header's open amount: 100 − 0 − 0 = 100 and 160 − 0 − 0 = 160.
    exec("insert into PJ_RK(id,Date_Time,Provide_id,Provide_Name,YF_je,SF_je,YH_je,Dj_zt) values"
         "('RK1','2024-03-05 09:00:00','00001','华通汽配',100,0,0,1),"
         "('RK1','2024-03-05 09:00:00','00001','华通汽配',999,0,0,1)");
    exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,Dj_zt) values"
         "('XS1','2024-03-05 09:00:00','00001','李四',160,0,0,1),"
         "('XS1','2024-03-05 09:00:00','00001','李四',999,0,0,1)");
    const Reopen::Filter all;
    EXPECT_EQ(rows(db(), Reopen::listStatement(Reopen::Tab::Purchases, 0, all), {"id", "qk"}),
              QStringList{"RK1|100"});
    EXPECT_EQ(rows(db(), Reopen::listStatement(Reopen::Tab::Sales, 0, all), {"id", "qk"}),
              QStringList{"XS1|160"});
}
