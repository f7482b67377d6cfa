/*
 * Tests for posting sales and sales returns through the SalesTest fixture. They cover how document
 * numbers are drawn per operator code and day, the order and wording of the header checks, the
 * stock-shortage and minimum-price questions put to the operator, and the print preview. Each test
 * builds a header and its lines with the fixture's helpers, then calls a numbering, check, post or
 * preview function against the test database and reads PJ_CK, StockChange and T_Table afterwards.
 * ScriptedMessages answers questions from its queued answers in order and logs every message it
 * shows. A refused or declined post must leave PJ_CK and the sale movements untouched and keep the
 * form's lines in T_Table under the lines key.
 */
#include "codes.h"
#include "docnumbers.h"
#include "salescustomer.h"
#include "salesfixture.h"

#include <functional>
#include <memory>
#include <utility>

using namespace Sales;
using Status = PostResult::Status;

// ------------------------------------------------------------------ numbers

TEST_F(SalesTest, NumbersRunPerOperatorCodeAndDayWhoeverPostedThem) {
    // A number is the prefix (CK for sales, XT for returns), the day as yyyyMMdd, the operator
    // code, then a dash and a four-digit serial; with no movements yet the first serial of a day
    // is 0001.
    EXPECT_EQ(GetXsid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("CK2024030501-0001"));
    EXPECT_EQ(GetThid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("XT2024030501-0001"));

    // Writes a zero-quantity movement straight into StockChange, so only its id, kind, time and
    // operator name can bear on numbering; kind 4 carries CK ids, 5 XT ids and 2 a purchase, as
    // the cases below label them.
    auto movement = [&](const char* id, int kind, const char* when, const char* op) {
        exec("insert into StockChange(id,Zt,P_ID,Sl,Date_Time,U_Name,W_Name) "
             "values(:v0,:v1,'00001',0,:v2,:v3,'总库')",
             {QString::fromUtf8(id), kind, QString::fromUtf8(when), QString::fromUtf8(op)});
    };
    // Of the movements below, only this one and the 0007 one belong to 5 March under code 01, so
    // the next serial is 0007 + 1 = 0008, whoever posted them and at any time of that day.
    movement("CK2024030501-0003", 4, "2024-03-05 09:00:00", "admin");
    // Posted under code 01 by someone whose name is no longer admin's.
    movement("CK2024030501-0007", 4, "2024-03-05 23:59:59", "老王");
    // A 0020 on code 02 would push code 01 to 0021 if codes were shared; it must not.
    movement("CK2024030502-0020", 4, "2024-03-05 10:00:00", "lisi");   // another operator code
    movement("CK2024030601-0030", 4, "2024-03-06 00:00:00", "admin");  // another day
    movement("XT2024030501-0040", 5, "2024-03-05 10:00:00", "admin");  // the other series
    movement("RK2024030501-0050", 2, "2024-03-05 10:00:00", "admin");  // a purchase
    // A five-digit serial does not fit the series, so 19999 must not make the next number 20000.
    movement("CK2024030501-19999", 4, "2024-03-05 10:00:00", "admin"); // not a number of the series
    EXPECT_EQ(GetXsid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("CK2024030501-0008"));
    // A day with no matching ids starts again at 0001.
    EXPECT_EQ(GetXsid(db(), QDate(2024, 3, 4), ctx()), QStringLiteral("CK2024030401-0001"));
    // Returns count only XT ids on 5 March under code 01: 0040 + 1 = 0041.
    EXPECT_EQ(GetThid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("XT2024030501-0041"));

    // A second operator sharing code 01 draws the same series.
    OperatorContext other;
    // Numbering keys on OperatorID alone; the different name changes nothing.
    other.OperatorName = QStringLiteral("老王");
    other.OperatorID = QStringLiteral("01");
    EXPECT_EQ(GetXsid(db(), QDate(2024, 3, 5), other), QStringLiteral("CK2024030501-0008"));
    other.OperatorID = QStringLiteral("02");
    // Code 02's highest serial is 0020 from the movement above, so it gets 0021.
    EXPECT_EQ(GetXsid(db(), QDate(2024, 3, 5), other), QStringLiteral("CK2024030502-0021"));

    // A header without lines and a reversed document keep their numbers.
    exec("insert into PJ_CK(id,C_id,dj_zt) values('CK2024030501-0009','00001',1)");
    // Together with the header-only PJ_CK row above, ids kept in Del_PJ and Del_StockChange still
    // count as used: the highest is 0011, so the next is 0012.
    exec("insert into Del_PJ(id,dw_id,dj_zt) values('CK2024030501-0010','00001',1)");
    exec("insert into Del_StockChange(id,Zt,P_ID) values('CK2024030501-0011',4,'00001')");
    EXPECT_EQ(GetXsid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("CK2024030501-0012"));

    // Return drafts reserve nothing.
    exec("insert into TempSheet(id,Zt,P_ID,sl,Date_Time,Savezt) "
         "values('T-20240305105930',5,'00001',1,'2024-03-05',0)");
    EXPECT_EQ(GetThid(db(), QDate(2024, 3, 5), ctx()), QStringLiteral("XT2024030501-0041"));
}

// The fixture's header takes the next free number when it is made, so once the first post has used
// 0001 the second operator is offered 0002 and posts under it, leaving two distinct ids in PJ_CK.
TEST_F(SalesTest, TwoOperatorsPostingUnderOneCodeNeverShareANumber) {
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "5");
    SalesHeader first = header();
    line(first, QStringLiteral("00001"), 1, "25");
    SalesDocument doc = document(Kind::Sale, first);
    ASSERT_EQ(post(doc).status, Status::Posted);

    // Only the name changes; OperatorID stays 01, so both posts draw from one series.
    ctx().OperatorName = QStringLiteral("老王"); // same code 01
    SalesHeader second = header();
    EXPECT_EQ(second.number, QStringLiteral("CK2024030501-0002"));
    line(second, QStringLiteral("00001"), 1, "25");
    SalesDocument doc2 = document(Kind::Sale, second);
    const PostResult r = post(doc2);
    ASSERT_EQ(r.status, Status::Posted);
    EXPECT_EQ(r.number, QStringLiteral("CK2024030501-0002"));
    EXPECT_EQ(count("select count(distinct id) from PJ_CK"), 2);
}

// Serial 9999 is the last four-digit value, so 5 March under code 01 has no number left and
// GetXsid returns nullopt.
TEST_F(SalesTest, ADayWhoseSerialsAreUsedUpRenumbersNothingAndSaysWhy) {
    exec("insert into StockChange(id,Zt,P_ID,Sl,Date_Time,U_Name,W_Name) "
         "values('CK2024030501-9999',4,'00001',0,'2024-03-05 18:00:00','admin','总库')");
    EXPECT_EQ(GetXsid(db(), QDate(2024, 3, 5), ctx()), std::nullopt);

    SalesHeader h = header(Kind::Sale, QDate(2024, 3, 6));
    line(h, QStringLiteral("00001"), 1, "25");
    // Moving a 6 March sale onto the full day is refused on the date field; the document keeps its
    // number and its one line stays in T_Table under its lines key.
    const DateChange change = changeDate(db(), Kind::Sale, h.number, QDate(2024, 3, 5), ctx());
    EXPECT_EQ(change.number, h.number);
    EXPECT_EQ(change.refusal, (Refusal{DocNumbers::DayFullText, Field::Date}));
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 1);

    SalesDocument doc = document(Kind::Sale, h);
    // With its number cleared, the header dated on the full day gets the same refusal on the date
    // field from checkHeader.
    doc.header.number.clear();
    EXPECT_EQ(checkHeader(doc), (Refusal{DocNumbers::DayFullText, Field::Date}));
}

TEST_F(SalesTest, DateChangeRenumbersTheDocumentAndKeepsItsLines) {
    SalesHeader h = header(Kind::Return, QDate(2024, 5, 6));
    line(h, QStringLiteral("00001"), 1, "25");
    line(h, QStringLiteral("00002"), 2, "6");
    // A header numbered 0003 on 7 May means the renumbered return must take 0004.
    exec("insert into PJ_CK(id,C_id,dj_zt) values('XT2024050701-0003','00001',2)");
    // A date change writes nothing: the lines are the form's, whatever its number.
    exec("create trigger no_move before update on T_Table begin select raise(abort,'磁盘已满'); end");

    // The trigger aborts any update of T_Table, so success here shows changeDate touches no line
    // rows: both lines stay under linesKey and none move under the new number.
    const DateChange change = changeDate(db(), Kind::Return, h.number, QDate(2024, 5, 7), ctx());
    EXPECT_EQ(change.number, QStringLiteral("XT2024050701-0004"));
    EXPECT_FALSE(change.refusal);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 2);
    EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {change.number}), 0);
}

// ------------------------------------------------------------------ checks

TEST_F(SalesTest, AmountsFollowTheLines) {
    SalesHeader h = header();
    line(h, QStringLiteral("00001"), 2, "12.50");
    line(h, QStringLiteral("00002"), 0.333, "3.33"); // 1.10889: the line owes 1.11
    // The last two arguments are the amount received and the discount: due is 2 × 12.50 + 1.11 =
    // 26.11 and debt is 26.11 − 20 − 3 = 3.11.
    SalesDocument doc = document(Kind::Sale, h, C("20"), C("3"));
    EXPECT_EQ(doc.due(), C("26.11"));
    EXPECT_EQ(doc.debt(), C("3.11"));
    // Quantities are summed unrounded: 2 + 0.333.
    EXPECT_EQ(doc.totalQuantity(), 2.333);
}

TEST_F(SalesTest, HeaderChecksComeInTheirOrderWithTheirMessages) {
    for (Kind kind : {Kind::Sale, Kind::Return}) {
        SalesHeader h = header(kind);
        line(h, QStringLiteral("00001"), 2, "12.5");
        const SalesDocument valid = document(kind, h);
        ASSERT_EQ(checkHeader(valid), std::nullopt);

        struct Case {
            std::function<void(SalesDocument&)> breakIt;
            Refusal refusal;
        };
        // Cases are listed in the order the checks run; the last two both drive the debt below
        // zero and share one refusal on the paid field.
        const std::vector<Case> cases{
            {[](SalesDocument& d) { d.lines.clear(); }, {QStringLiteral("请选择配件信息！"), Field::Grid}},
            {[](SalesDocument& d) { d.header.customerId.clear(); },
             {QStringLiteral("请选择客户！"), Field::Customer}},
            {[](SalesDocument& d) { d.header.warehouse.clear(); },
             {QStringLiteral("请选择出货仓库！"), Field::Warehouse}},
            {[](SalesDocument& d) { d.header.handler.clear(); },
             {QStringLiteral("请选择经办人！"), Field::Handler}},
            {[](SalesDocument& d) { d.header.settlement.clear(); },
             {QStringLiteral("请选择付款方式！"), Field::Settlement}},
            {[](SalesDocument& d) { d.header.received = d.due() + C("0.01"); },
             {QStringLiteral("欠款金额不能为负数，请调整后再保存！"), Field::Paid}},
            {[](SalesDocument& d) { d.header.discount = C("0.01"); },
             {QStringLiteral("欠款金额不能为负数，请调整后再保存！"), Field::Paid}},
        };
        // Each check in turn: breaking it and every later one gives its refusal.
        for (size_t i = 0; i < cases.size(); ++i) {
            SalesDocument doc = valid;
            for (size_t j = i; j < cases.size(); ++j)
                cases[j].breakIt(doc);
            EXPECT_EQ(checkHeader(doc), cases[i].refusal) << i;
            ScriptedMessages messages;
            const int headers = count("select count(*) from PJ_CK");
            // post runs the same checks first: it returns Refused with the same Refusal, shows no
            // message and writes no header.
            const PostResult r = Sales::post(dm(), doc, messages);
            EXPECT_EQ(r.status, Status::Refused);
            EXPECT_EQ(r.refusal, cases[i].refusal);
            EXPECT_TRUE(messages.log.empty());
            EXPECT_EQ(count("select count(*) from PJ_CK"), headers);
        }
    }
}

TEST_F(SalesTest, TheSaveTakesTheCustomersCurrentName) {
    SalesHeader h = header();
    line(h, QStringLiteral("00001"), 1, "25");
    SalesDocument doc = document(Kind::Sale, h);
    // checkSave reads the customer again and copies its current name into the header before
    // saving.
    exec("update CustomerBasic set C_Name='鸿运汽车' where C_ID='00002'");
    EXPECT_EQ(checkSave(db(), doc), std::nullopt);
    EXPECT_EQ(doc.header.customerName, QStringLiteral("鸿运汽车"));

    // A customer deleted since it was chosen is refused as though none had been chosen.
    exec("delete from CustomerBasic where C_ID='00002'");
    EXPECT_EQ(checkSave(db(), doc), (Refusal{QStringLiteral("请选择客户！"), Field::Customer}));
}

TEST_F(SalesTest, AddingPartsToASaleNeedsAWarehouse) {
    // Only a sale needs its warehouse before parts are added; a return with none is let through.
    EXPECT_EQ(addPartsRefusal(Kind::Sale, QString()),
              (Refusal{QStringLiteral("请先选择仓库！"), Field::Warehouse}));
    EXPECT_EQ(addPartsRefusal(Kind::Sale, QStringLiteral("总库")), std::nullopt);
    EXPECT_EQ(addPartsRefusal(Kind::Return, QString()), std::nullopt);
}

TEST_F(SalesTest, TheCustomerShownOwesOrHasPrepaid) {
    // An empty id falls back to the customer marked as default.
    Customers::CustomerInfo c = SelectKH(db(), QString());
    EXPECT_EQ(c.id, QStringLiteral("00001")); // the default customer
    EXPECT_EQ(c.balanceCaption(), QStringLiteral("客户欠款："));

    // A negative C_Money is money paid in advance: the caption switches to the prepaid one and the
    // shown balance is its magnitude, 120.50.
    exec("update CustomerBasic set C_Money=-120.5 where C_ID='00002'");
    c = SelectKH(db(), QStringLiteral("00002"));
    EXPECT_EQ(c.name, QStringLiteral("鸿运车行"));
    EXPECT_EQ(c.linkman, QStringLiteral("王经理"));
    EXPECT_EQ(c.address, QStringLiteral("杭州文一路"));
    EXPECT_EQ(c.remark, QStringLiteral("月结"));
    EXPECT_EQ(c.salesman, QStringLiteral("李四"));
    EXPECT_EQ(c.balanceCaption(), QStringLiteral("客户预付："));
    EXPECT_EQ(c.balanceShown().format(2), QStringLiteral("120.50"));

    // With no customer marked default, an empty id yields an empty record with a zero balance
    // under the owing caption.
    exec("update CustomerBasic set mr=0");
    c = SelectKH(db(), QString());
    EXPECT_TRUE(c.id.isEmpty());
    EXPECT_TRUE(c.name.isEmpty());
    EXPECT_EQ(c.balanceCaption(), QStringLiteral("客户欠款："));
    EXPECT_EQ(c.balanceShown().format(2), QStringLiteral("0.00"));
}

// ------------------------------------------------------------------ questions

struct ShortageCase {
    const char* name;
    bool allowNegative;
    bool warn;
    std::optional<bool> answer; // the question's answer; none when no question is asked
    Status status;
};

// Runs the shortage test once for each ShortageCase in the instantiation below.
class SalesShortageTest : public SalesTest, public ::testing::WithParamInterface<ShortageCase> {};

TEST_P(SalesShortageTest, TheShortageRuleRefusesAsksOrLetsThrough) {
    const ShortageCase& c = GetParam();
    ctx().AllowNegativeStock = c.allowNegative;
    ctx().StockShortWarn = c.warn;
    // 00001 holds 1 while its two lines ask 1.5 + 1.5 = 3, and 00003 has no stock at all; both
    // appear in the list in that order, while 00002 (2 of 9) does not.
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 1, "5");
    holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 9, "5");
    SalesHeader h = header();
    line(h, QStringLiteral("00001"), 1.5, "25");
    line(h, QStringLiteral("00002"), 2, "25");   // enough of this one
    line(h, QStringLiteral("00001"), 1.5, "25"); // the part's lines are added up
    line(h, QStringLiteral("00003"), 1, "25");   // never held here: holds 0
    SalesDocument doc = document(Kind::Sale, h);

    ScriptedMessages messages;
    if (c.answer) messages.answer(*c.answer);
    const PostResult r = Sales::post(dm(), doc, messages);
    EXPECT_EQ(r.status, c.status);
    const QString list = QStringLiteral("配件编码：00001  库存数量：1  销售数量：3\n"
                                        "配件编码：00003  库存数量：0  销售数量：1\n");
    // Without negative stock allowed the list is only shown as information and the post ends Short
    // whatever the warn flag; with it, warn asks a question whose answer decides between Declined
    // and Posted; without warn the post goes through with no message.
    if (!c.allowNegative) {
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, QStringLiteral("information"));
        EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统信息"));
        EXPECT_EQ(messages.log[0].text, QStringLiteral("下列配件库存数量小于销售数量。\n") + list);
    } else if (c.warn) {
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, QStringLiteral("question"));
        EXPECT_EQ(messages.log[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(messages.log[0].text,
                  QStringLiteral("下列配件库存数量小于销售数量，请确认是否继续过账？\n") + list);
    } else {
        EXPECT_TRUE(messages.log.empty());
    }

    if (c.status == Status::Posted) {
        // Posting anyway drives stock below zero: 1 − 3 = −2 for 00001 and 0 − 1 = −1 for 00003.
        EXPECT_EQ(stockQty(QStringLiteral("00001")), -2);
        EXPECT_EQ(stockQty(QStringLiteral("00003")), -1);
    } else {
        // Nothing written; the lines stay for the operator.
        EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
        EXPECT_EQ(count("select count(*) from StockChange where Zt=4"), 0);
        EXPECT_EQ(stockQty(QStringLiteral("00001")), 1);
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 4);
    }
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// Each case's name field becomes the suffix of its test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, SalesShortageTest,
    ::testing::Values(ShortageCase{"refused", false, true, std::nullopt, Status::Short},
                      ShortageCase{"refusedWithoutWarning", false, false, std::nullopt, Status::Short},
                      ShortageCase{"askedNo", true, true, false, Status::Declined},
                      ShortageCase{"askedYes", true, true, true, Status::Posted},
                      ShortageCase{"silent", true, false, std::nullopt, Status::Posted}),
    [](const ::testing::TestParamInfo<ShortageCase>& info) { return std::string(info.param.name); });

// A copy that read 允许负库存 switched on at its login judges a sale by what
// the set holds when it posts: switched off by another copy before the save,
// or while the shortage question is open, the sale is refused and nothing
// is written.
TEST_F(SalesTest, TheShortageRuleJudgesByTheParametersTheSetHoldsWhenItPosts) {
    // Runs its hook once, on the first question, before answering; std::exchange empties it so a
    // later question would not run it again.
    struct SwitchingMessages : ScriptedMessages {
        std::function<void()> whileAsked;
        bool question(const QString& caption, const QString& text) override {
            if (whileAsked) std::exchange(whileAsked, {})();
            return ScriptedMessages::question(caption, text);
        }
    };
    const QString refusal = QStringLiteral("下列配件库存数量小于销售数量。\n"
                                           "配件编码：00001  库存数量：1  销售数量：3\n");
    std::unique_ptr<TDM> other = set.anotherCopy();
    // Another copy turns Fkc off in the shared set; Fkc is what loadParameters reads into
    // AllowNegativeStock, as the assertion below shows.
    const auto switchOff = [&] { Sql::exec(other->db(), "update Sys_Setup set Fkc=0"); };
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 1, "5");
    for (const bool whileAsked : {false, true}) {
        SCOPED_TRACE(whileAsked ? "switched off while asked" : "switched off before the save");
        // CK_TS is on only in the case that switches while asked, so only that case gets the
        // shortage question.
        exec("update Sys_Setup set Fkc=1,CK_TS=:v0", {whileAsked ? 1 : 0});
        dm().loadParameters(); // as at the login
        ASSERT_TRUE(ctx().AllowNegativeStock);
        SalesHeader h = header();
        line(h, QStringLiteral("00001"), 3, "25");
        SalesDocument doc = document(Kind::Sale, h);

        SwitchingMessages messages;
        if (whileAsked) {
            messages.whileAsked = switchOff;
            messages.answer(true);
        } else {
            switchOff();
        }
        // post reads the parameters again: either way the sale ends Short with the information
        // message last, after the answered question when one was asked, and the context's flag now
        // reads off.
        EXPECT_EQ(Sales::post(dm(), doc, messages).status, Status::Short);
        ASSERT_FALSE(messages.log.empty());
        EXPECT_EQ(messages.log.back().kind, QStringLiteral("information"));
        EXPECT_EQ(messages.log.back().text, refusal);
        EXPECT_EQ(messages.log.size(), whileAsked ? 2u : 1u);
        EXPECT_FALSE(ctx().AllowNegativeStock);
        EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
        EXPECT_EQ(count("select count(*) from StockChange where Zt=4"), 0);
        EXPECT_EQ(stockQty(QStringLiteral("00001")), 1);
    }
}

TEST_F(SalesTest, NothingShortAsksNothing) {
    ctx().StockShortWarn = true;
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 2.5, "5");
    SalesHeader h = header();
    line(h, QStringLiteral("00001"), 2.5, "25"); // exactly what is held
    SalesDocument doc = document(Kind::Sale, h);
    // Held equals sold, so no shortage arises and the warning asks nothing; stock drops to exactly
    // 0.
    EXPECT_EQ(post(doc).status, Status::Posted);
    EXPECT_EQ(stockQty(QStringLiteral("00001")), 0);
}

TEST_F(SalesTest, TheMinimumPriceQuestionListsLinesBelowThePartsMinimum) {
    // Lets these sales of unheld parts pass the shortage rule, so only the price question can stop
    // them.
    ctx().AllowNegativeStock = true;
    struct Case {
        bool warn;
        const char* price;
        bool asked;
    } cases[] = {
        {false, "1", false},   // the test is off
        {true, "20", false},   // at the minimum
        {true, "19.99", true}, // below it
    };
    // At the minimum of 20 nothing is asked; at 19.99 one question names only the line below its
    // minimum. Unanswered, ScriptedMessages says no, so the post is Declined and writes nothing;
    // posting the same document again with yes succeeds.
    for (const Case& c : cases) {
        ctx().MinPriceWarn = c.warn;
        SalesHeader h = header();
        line(h, QStringLiteral("00001"), 1, c.price);
        line(h, QStringLiteral("00002"), 1, "0.5"); // no minimum price
        SalesDocument doc = document(Kind::Sale, h);

        ScriptedMessages no;
        const int headers = count("select count(*) from PJ_CK");
        PostResult r = Sales::post(dm(), doc, no);
        if (!c.asked) {
            EXPECT_EQ(r.status, Status::Posted) << c.price;
            EXPECT_TRUE(no.log.empty()) << c.price;
            continue;
        }
        EXPECT_EQ(r.status, Status::Declined);
        ASSERT_EQ(no.log.size(), 1u);
        EXPECT_EQ(no.log[0].kind, QStringLiteral("question"));
        EXPECT_EQ(no.log[0].caption, QStringLiteral("系统提示"));
        EXPECT_EQ(no.log[0].text, QStringLiteral("下列配件销售价低于最低售价，请确认是否继续过账？\n"
                                                 "配件名称：刹车片  最低售价：20元  本次售价：19.99元\n"));
        EXPECT_EQ(count("select count(*) from PJ_CK"), headers);
        EXPECT_EQ(count("select count(*) from T_Table where id=:v0", {h.linesKey}), 2);

        ScriptedMessages yes;
        yes.answer(true);
        r = Sales::post(dm(), doc, yes);
        EXPECT_EQ(r.status, Status::Posted);
        EXPECT_EQ(yes.log.size(), 1u);
    }
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

TEST_F(SalesTest, TheShortageQuestionComesBeforeTheMinimumPriceQuestion) {
    ctx().AllowNegativeStock = true;
    ctx().StockShortWarn = true;
    ctx().MinPriceWarn = true;
    SalesHeader h = header();
    // Nothing is held and 10 is below 00001's minimum of 20, so both questions arise.
    line(h, QStringLiteral("00001"), 1, "10");
    SalesDocument doc = document(Kind::Sale, h);

    ScriptedMessages messages;
    // Answers are used in order: yes to the shortage question, then no to the price question, so
    // the post ends Declined and writes no header.
    messages.answer(true);
    messages.answer(false);
    EXPECT_EQ(Sales::post(dm(), doc, messages).status, Status::Declined);
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_TRUE(messages.log[0].text.startsWith(QStringLiteral("下列配件库存数量小于销售数量")));
    EXPECT_TRUE(messages.log[1].text.startsWith(QStringLiteral("下列配件销售价低于最低售价")));
    EXPECT_EQ(count("select count(*) from PJ_CK"), 0);
}

// ------------------------------------------------------------------ printing

TEST_F(SalesTest, ThePreviewPrintsTheDocumentOnTheForm) {
    SalesHeader h = header();
    h.invoiceNo = QStringLiteral("FP7");
    h.remark = QStringLiteral("急件");
    line(h, QStringLiteral("00001"), 3, "25", QStringLiteral("左前"));
    SalesDocument doc = document(Kind::Sale, h, C("50"), C("5"));
    // A sale previews with xsd.rmf; header amounts are formatted to two decimals and the debt is
    // 75 − 50 − 5 = 20.
    PrintJob job = previewJob(db(), doc);
    EXPECT_EQ(job.templateFile, QStringLiteral("xsd.rmf"));
    const QMap<QString, QString> sale{
        {"客户", "鸿运车行"},       {"联系人", "王经理"},   {"联系电话", "0571-5566"},
        {"联系地址", "杭州文一路"}, {"日期", "2024-03-05"}, {"单号", "CK2024030501-0001"},
        {"出货仓库", "总库"},       {"经办人", "张三"},     {"应收金额", "75.00"},
        {"实收金额", "50.00"},      {"优惠金额", "5.00"},   {"欠款金额", "20.00"},
        {"备注", "急件"},           {"发票号", "FP7"},      {"结算方式", "现金"},
        {"客户编号", "00002"},      {"客户类型", ""}};
    EXPECT_EQ(job.variables, sale);
    ASSERT_TRUE(job.lines);
    EXPECT_EQ(job.lines->rowCount(), 1);
    // Line values come through unformatted, "3" and "75", unlike the header amounts.
    EXPECT_EQ(job.lines->value(0, "sl"), QStringLiteral("3"));
    EXPECT_EQ(job.lines->value(0, "zje"), QStringLiteral("75"));
    EXPECT_EQ(job.lines->value(0, "P_Brand"), QStringLiteral("博世"));
    EXPECT_EQ(job.lines->value(0, "bz"), QStringLiteral("左前"));

    // Values are printed as they are: nothing in them is evaluated.
    SalesHeader r = header(Kind::Return);
    // The remark looks like an expression that uses [客户] but must reach the variables unchanged.
    r.remark = QStringLiteral("'+[客户]+'");
    line(r, QStringLiteral("00002"), 1, "8");
    SalesDocument ret = document(Kind::Return, r, C("0"));
    job = previewJob(db(), ret);
    // A return uses xsthd.rmf, with the receiving warehouse and payable keys in place of the
    // sale's, and no address, customer number or customer type entries.
    EXPECT_EQ(job.templateFile, QStringLiteral("xsthd.rmf"));
    const QMap<QString, QString> salesReturn{
        {"客户", "鸿运车行"},   {"联系人", "王经理"},          {"联系电话", "0571-5566"},
        {"日期", "2024-03-05"}, {"单号", "XT2024030501-0001"}, {"收货仓库", "总库"},
        {"经办人", "张三"},     {"应付金额", "8.00"},          {"实付金额", "0.00"},
        {"优惠金额", "0.00"},   {"欠款金额", "8.00"},          {"备注", "'+[客户]+'"},
        {"发票号", ""},         {"结算方式", "现金"}};
    EXPECT_EQ(job.variables, salesReturn);
}
