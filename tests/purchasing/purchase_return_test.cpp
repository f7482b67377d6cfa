/*
 * Checks that posting a purchase return writes a PJ_RK header with its amounts negated, one GhsFk
 * refund row and StockChange lines that take stock out at the stored average cost. It also checks
 * that the supplier balance falls and that purchase prices stay as they were. A parameterized
 * suite shows how AllowNegativeStock and StockShortWarn decide, before anything is written,
 * whether a return larger than the stock is refused, asked about or posted. Further tests cover a
 * part never held, a return within stock, drafts of kind three, and the return form's rights and
 * warehouse rule.
 */
#include "codes.h"
#include "purchasefixture.h"
#include "rightstable.h"

#include <QSqlRecord>

using namespace Purchase;
using Status = PostResult::Status;

TEST_F(PurchaseTest, ReturnTakesStockOutAtItsAverageAndStoresItsAmountsNegated) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 5, "7.2");
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 10, "9.5");
    exec("update PartBasic set Lately_PurchasePrice=21 where P_ID='00001'");
    // The supplier is owed 50 from an earlier purchase.
    exec("insert into PJ_RK(id,Provide_id,Provide_Name,YF_je,SF_je,YH_je,YFK_JE,dj_zt) "
         "values('RK2024030101-0001','00001','华通汽配',50,0,0,0,1)");
    exec("update ProvideBasic set Provide_Money=50 where Provide_id='00001'");

    PurchaseHeader h = returnHeader();
    h.invoiceNo = QStringLiteral("FP7");
    h.remark = QStringLiteral("质量问题");
    line(h, QStringLiteral("00001"), 3, "20", QStringLiteral("破损"));
    line(h, QStringLiteral("00002"), 4, "10");
    PurchaseDocument doc = document(h, C("60"), C("10")); // 应收 100, 实收 60, 优惠 10, 欠款 30
    ASSERT_EQ(doc.payable(), C("100"));

    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted) << r.error.toStdString();
    const QString number = QStringLiteral("CT2024030501-0001");
    EXPECT_EQ(r.number, number);

    QSqlQuery rk = Sql::exec(db(),
                             "select YF_je,SF_je,YH_je,SF,YH,dj_zt,Sm,W_Name,InvoiceNO,bz "
                             "from PJ_RK where id=:v0",
                             {number});
    ASSERT_TRUE(rk.next());
    // Columns run in the select's order; dj_zt 2 marks the header as a return, and SF/YH repeat
    // the refund and discount with the same negated sign as SF_je/YH_je.
    const QStringList expectedHeader{
        "-100", "-60", "-10",     "-60", "-10", "2", "退货:[现金]收款于[华通汽配]60.00元",
        "总库", "FP7", "质量问题"};
    for (int i = 0; i < expectedHeader.size(); ++i)
        EXPECT_EQ(rk.value(i).toString(), expectedHeader[i]) << rk.record().fieldName(i).toStdString();

    // The balance falls by what the supplier still owes back.
    EXPECT_EQ(supplierBalance(), C("20"));

    // The balance checked above is 50 − (100 − 60 − 10) = 20; the refund itself lands as exactly
    // one GhsFk row, negated, pointing back at the return's number.
    QSqlQuery fk = Sql::exec(db(), "select Fk_je,Yh_je,zt,FkTo_ID from GhsFk");
    ASSERT_TRUE(fk.next());
    EXPECT_EQ(Currency::fromVariant(fk.value(0)), C("-60"));
    EXPECT_EQ(Currency::fromVariant(fk.value(1)), C("-10"));
    EXPECT_EQ(fk.value(2).toInt(), spkWithReturn);
    EXPECT_EQ(fk.value(3).toString(), number);
    EXPECT_FALSE(fk.next());

    // Out at the stored average: the cost stays, the line keeps its price.
    QSqlQuery sc = Sql::exec(db(),
                             "select P_ID,Zt,Ztsm,Dj,Sl,Cb,KC_sl,bz from StockChange "
                             "where id=:v0 order by Auto_ID",
                             {number});
    // Dj keeps each line's price while Cb is the average the stock held (7.2, 9.5); Sl is negative
    // and KC_sl is the stock left after the line: 5 − 3 = 2 and 10 − 4 = 6.
    const QList<QStringList> expectedLines{{"00001", "3", "配件退货", "20", "-3", "7.2", "2", "破损"},
                                           {"00002", "3", "配件退货", "10", "-4", "9.5", "6", ""}};
    for (const QStringList& expected : expectedLines) {
        ASSERT_TRUE(sc.next());
        for (int i = 0; i < expected.size(); ++i)
            EXPECT_EQ(sc.value(i).toString(), expected[i]) << sc.record().fieldName(i).toStdString();
    }
    EXPECT_FALSE(sc.next());
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 2);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("7.2"));
    EXPECT_EQ(stockQty(QStringLiteral("00002")), 6);
    EXPECT_EQ(stockCost(QStringLiteral("00002")), C("9.5"));

    // A return says nothing about purchase prices.
    EXPECT_EQ(Currency::fromVariant(scalar("select Lately_PurchasePrice from PartBasic where P_ID='00001'")),
              C("21"));
    // The scratch lines in T_Table are gone once the return has posted.
    EXPECT_EQ(count("select count(*) from T_Table"), 0);
    EXPECT_EQ(scalar("select Content from UseLog where Content like '%商品退货%'").toString(),
              QStringLiteral("操作员:admin;商品退货;单据号:CT2024030501-0001;商品数:2退货数量:7"
                             "应收金额:100.00实收金额:60.00优惠金额:10.00"));

    // Returns and purchases are numbered apart.
    EXPECT_EQ(GetThid(db(), h.date, ctx()), QStringLiteral("CT2024030501-0002"));
    // The CT sequence moved on to 0002 for the 5th, while the RK sequence of that day is still at
    // 0001, because the purchase inserted above is dated the 1st.
    EXPECT_EQ(GetJhid(db(), h.date, ctx()), QStringLiteral("RK2024030501-0001"));
}

TEST_F(PurchaseTest, ReturnOfAPartTheWarehouseNeverHeldBooksItsPriceAsCost) {
    // With negative stock allowed, a part with no stock row can still go out; having no average,
    // its cost becomes the line price, so stock ends at −2 with cost 4.5.
    ctx().AllowNegativeStock = true;
    PurchaseHeader h = returnHeader();
    line(h, QStringLiteral("00003"), 2, "4.5");
    // Paid is 0, so the full 2 × 4.5 = 9 stays owed back and the balance goes to −9.
    PurchaseDocument doc = document(h, C("0"));
    ASSERT_EQ(post(doc).status, Status::Posted);
    EXPECT_EQ(stockQty(QStringLiteral("00003")), -2);
    EXPECT_EQ(stockCost(QStringLiteral("00003")), C("4.5"));
    EXPECT_EQ(Currency::fromVariant(scalar("select Cb from StockChange where Zt=3")), C("4.5"));
    EXPECT_EQ(Quantity::fromVariant(scalar("select KC_sl from StockChange where Zt=3")), -2);
    // Nothing refunded: no refund row, the whole 9 is owed back.
    EXPECT_EQ(count("select count(*) from GhsFk"), 0);
    EXPECT_EQ(supplierBalance(), C("-9"));
}

// One shortage scenario: the two stock settings, the answers queued for questions in order, the
// expected status, and the single message expected, compared exactly by kind, caption and text.
struct ShortageCase {
    const char* name;
    bool allowNegative;
    bool warn;
    std::vector<bool> answers;
    Status status;
    const char* messageKind; // empty: nothing shown
    const char* caption;
    const char* text;
};

// Runs the shortage test once per ShortageCase given to INSTANTIATE_TEST_SUITE_P.
class PurchaseReturnShortageTest : public PurchaseTest, public ::testing::WithParamInterface<ShortageCase> {};

// The warehouse holds 3; the return takes 4 of the part on two lines of 2,
// so the part is short although each line alone would fit.
TEST_P(PurchaseReturnShortageTest, ShortageRuleDecidesBeforeAnythingIsWritten) {
    const ShortageCase& c = GetParam();
    ctx().AllowNegativeStock = c.allowNegative;
    ctx().StockShortWarn = c.warn;
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 3, "6");
    // Part 00002 holds exactly what its line takes, so only 00001 appears in the shortage message.
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 1, "2");
    PurchaseHeader h = returnHeader();
    line(h, QStringLiteral("00001"), 2, "6");
    line(h, QStringLiteral("00002"), 1, "2");
    line(h, QStringLiteral("00001"), 2, "6");
    PurchaseDocument doc = document(h);

    ScriptedMessages messages;
    for (bool a : c.answers)
        messages.answer(a);
    // The scripted answers stand in for the operator, and the log records every message that post
    // shows.
    const PostResult r = Purchase::post(dm(), doc, messages, QTime(9, 0, 0));
    EXPECT_EQ(r.status, c.status);

    // The first character tells an empty messageKind apart, and an empty one means no message may
    // appear.
    if (*c.messageKind) {
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, QString::fromUtf8(c.messageKind));
        EXPECT_EQ(messages.log[0].caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(messages.log[0].text, QString::fromUtf8(c.text));
    } else {
        EXPECT_TRUE(messages.log.empty());
    }

    // A posted return leaves 3 − 4 = −1 and 1 − 1 = 0; any other outcome must leave no header, no
    // kind-3 movement, the stock of 3 and all three scratch lines.
    if (r.status == Status::Posted) {
        EXPECT_EQ(stockQty(QStringLiteral("00001")), -1);
        EXPECT_EQ(stockQty(QStringLiteral("00002")), 0);
        EXPECT_EQ(count("select count(*) from T_Table"), 0);
    } else {
        EXPECT_EQ(count("select count(*) from PJ_RK"), 0);
        EXPECT_EQ(count("select count(*) from StockChange where Zt=3"), 0);
        EXPECT_EQ(stockQty(QStringLiteral("00001")), 3);
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 3);
    }
    // The ledger must balance whether or not the return posted.
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Refused: no negative stock, so only information is shown and the status is Short. Declined and
// confirmed: the question is asked and the answer decides. Silent: negative stock without warning
// posts with no message.
INSTANTIATE_TEST_SUITE_P(
    Cases, PurchaseReturnShortageTest,
    ::testing::Values(
        ShortageCase{"refused",
                     false,
                     true,
                     {},
                     Status::Short,
                     "information",
                     "系统信息",
                     "下列配件库存数量小于退货数量。\n配件编码：00001  库存数量：3  退货数量：4\n"},
        ShortageCase{"warnedDeclined",
                     true,
                     true,
                     {false},
                     Status::Declined,
                     "question",
                     "系统提示",
                     "下列配件库存数量小于退货数量，请确认是否继续过账？\n"
                     "配件编码：00001  库存数量：3  退货数量：4\n"},
        ShortageCase{"warnedConfirmed",
                     true,
                     true,
                     {true},
                     Status::Posted,
                     "question",
                     "系统提示",
                     "下列配件库存数量小于退货数量，请确认是否继续过账？\n"
                     "配件编码：00001  库存数量：3  退货数量：4\n"},
        ShortageCase{"silent", true, false, {}, Status::Posted, "", "", ""}),
    [](const ::testing::TestParamInfo<ShortageCase>& info) { return std::string(info.param.name); });

// Taking out exactly the 4 held is not a shortage; stock reaches 0 and the stored cost stays 6.
TEST_F(PurchaseTest, ReturnWithinStockIsNeverAsked) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 4, "6");
    PurchaseHeader h = returnHeader();
    line(h, QStringLiteral("00001"), 4, "6");
    PurchaseDocument doc = document(h);
    // post() checks that no message was shown.
    EXPECT_EQ(post(doc).status, Status::Posted);
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 0);
    EXPECT_EQ(stockCost(QStringLiteral("00001")), C("6"));
}

TEST_F(PurchaseTest, ReturnDraftIsKeptAsKindThreeAndReducedByItsPostings) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "6");
    PurchaseHeader h = returnHeader();
    line(h, QStringLiteral("00001"), 5, "6");
    PurchaseDocument draft = document(h);
    // SaveTempTH keeps the return draft in TempSheet under Zt 3; posting a document that carries
    // the same draftId marks that draft dsPosted and sets draftPosted.
    ASSERT_TRUE(SaveTempTH(db(), draft, QTime(10, 0, 0)).saved);
    EXPECT_EQ(count("select count(*) from TempSheet where id=:v0 and Zt=3", {draft.header.draftId}), 1);

    PurchaseHeader again = returnHeader();
    again.draftId = draft.header.draftId;
    line(again, QStringLiteral("00001"), 5, "6");
    PurchaseDocument doc = document(again);
    const PostResult r = post(doc);
    ASSERT_EQ(r.status, Status::Posted);
    EXPECT_TRUE(r.draftPosted);
    EXPECT_EQ(scalar("select Savezt from TempSheet where id=:v0", {draft.header.draftId}).toInt(), dsPosted);
}

TEST_F(PurchaseTest, ReturnFormsRightsAndWarehouseRules) {
    // Each kind tests its own positions of U_Purchase: 2/4 price, 8/10 post.
    ctx().OperatorName = QStringLiteral("lisi");
    // Positions are 1-based: this string has 1 at 2 and 8 and 0 at 4 and 10, so purchases may edit
    // prices and post while returns may do neither.
    ctx().OperatorRights[int(RightsGroup::Purchase)] = QStringLiteral("1110111110111111");
    EXPECT_TRUE(mayEditPrice(ctx(), Kind::Purchase));
    EXPECT_FALSE(mayEditPrice(ctx(), Kind::Return));
    EXPECT_TRUE(mayPost(ctx(), Kind::Purchase));
    EXPECT_FALSE(mayPost(ctx(), Kind::Return));
    // A position past the end of the 16-character string reads as allowed.
    EXPECT_TRUE(mayChangeDate(ctx(), Kind::Return)); // position 17 lies beyond the string
    // This 17-character string has 0 at 2, 8 and 17 and 1 at 10, which reverses the purchase and
    // return answers for posting.
    ctx().OperatorRights[int(RightsGroup::Purchase)] = QStringLiteral("10111110111111110");
    EXPECT_FALSE(mayEditPrice(ctx(), Kind::Purchase));
    EXPECT_FALSE(mayPost(ctx(), Kind::Purchase));
    EXPECT_TRUE(mayPost(ctx(), Kind::Return));
    EXPECT_FALSE(mayChangeDate(ctx(), Kind::Purchase));

    // The return's parts come out of the warehouse chosen first.
    PurchaseHeader h = returnHeader();
    // A return with no warehouse refuses new lines and names the Warehouse field, while a purchase
    // accepts them.
    h.warehouse.clear();
    EXPECT_EQ(checkAddLines(h), (Refusal{QStringLiteral("请先选择仓库！"), Field::Warehouse}));
    h.kind = Kind::Purchase;
    EXPECT_EQ(checkAddLines(h), std::nullopt);
    // For a return, whether the warehouse can be edited depends on the second argument; for a
    // purchase it stays editable.
    EXPECT_FALSE(warehouseEditable(Kind::Return, true));
    EXPECT_TRUE(warehouseEditable(Kind::Return, false));
    EXPECT_TRUE(warehouseEditable(Kind::Purchase, true));

    // Each form's posting takes only its own kind.
    PurchaseDocument doc = document(returnHeader());
    ScriptedMessages messages;
    // SaveRK rejects a return document with std::invalid_argument.
    EXPECT_THROW(SaveRK(dm(), doc, messages), std::invalid_argument);
}
