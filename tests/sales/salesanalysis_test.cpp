/*
 * Tests the sales analyses: summaries per part, class, customer and employee with their detail
 * lines; customer tracking by last purchase, totals and debt; customer and type rankings; and slow
 * movers with their turnover text. Each fixture class builds its data in SetUp, either by real
 * postings through SalesTest::post or by writing StockChange and PJ_CK rows directly. It then runs
 * the Statement an analysis function returns and reads the rows by field name. Expected values are
 * traced from those fixtures, so a change to a SetUp changes the numbers in every test of that
 * class.
 */
#include "codes.h"
#include "plainanalyses.h"
#include "queryrows.h"
#include "salesanalysis.h"
#include "salesfixture.h"

#include <map>

namespace {

using SalesAnalysis::SummaryTab;

// Rows of a statement, each by field name.
class AnalysisTest : public SalesTest {
protected:
    // Runs a Statement and returns each row as a map from field name to value.
    std::vector<Row> rows(const Statement& s) { return rowsOf(db(), s); }
    // Returns the first row whose field has the given text, or nullptr. text and money then give
    // "none" for a missing row, so a test can expect a row's absence as a string.
    static const Row* find(const std::vector<Row>& rs, const char* field, const char* value) {
        for (const Row& r : rs)
            if (r.at(QString::fromUtf8(field)).toString() == QString::fromUtf8(value)) return &r;
        return nullptr;
    }
    static QString text(const Row* r, const char* field) {
        return r ? r->at(QString::fromUtf8(field)).toString() : QStringLiteral("none");
    }
    static QString money(const Row* r, const char* field) {
        return r ? Currency::fromVariant(r->at(QString::fromUtf8(field))).format() : QStringLiteral("none");
    }
    // A movement row as the postings write it (returns negative).
    void movement(const char* id, int zt, const char* part, const char* price, double qty, const char* cost,
                  const char* when, const char* customer, const char* ware = "总库",
                  const char* handler = "张三") {
        exec("insert into "
             "StockChange(id,Zt,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,Personnel_Name,"
             "wx_zt) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,'admin',:v7,:v8,"
             "(select C_Name from CustomerBasic where C_ID=:v8),:v9,0)",
             {QString::fromUtf8(id), zt, QString::fromUtf8(part), C(price).toVariant(), qty,
              C(cost).toVariant(), QString::fromUtf8(when), QString::fromUtf8(ware),
              QString::fromUtf8(customer), QString::fromUtf8(handler)});
    }
};

// 丰田 (class 00000002) holds 刹车片 and 机油滤清器; 火花塞's class code has
// no row. On 5 March 鸿运车行 buys 10 刹车片 at 5.00 from 张三 and 1 火花塞
// at 8.00; on 6 March it returns 2 刹车片 at 5.00; on 7 March 零售客户 returns
// 1 机油滤清器 at 10.00 through 李四. All posted.
class SummaryTest : public AnalysisTest {
protected:
    // Class 00000002 is put under 00000001 and given to 00001 and 00002, while 00003 gets
    // 00000077, which has no Part_Class row. Stock costs of 3, 4 and 2 are what the postings take
    // as cost.
    void SetUp() override {
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002' where P_ID in ('00001','00002')");
        exec("update PartBasic set P_Specifications='00000077' where P_ID='00003'");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李四',0)");
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "3");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 100, "4");
        holdStock(QStringLiteral("00003"), QStringLiteral("总库"), 100, "2");
        post(Sales::Kind::Sale, {2024, 3, 5}, {{"00001", 10, "5"}, {"00003", 1, "8"}});
        post(Sales::Kind::Return, {2024, 3, 6}, {{"00001", 2, "5"}});
        post(Sales::Kind::Return, {2024, 3, 7}, {{"00002", 1, "10"}}, "李四", true);
    }
    struct Line {
        const char* part;
        double qty;
        const char* price;
    };
    // Posts one document through the fixture with the given handler; walkIn replaces the customer
    // with 00001 零售客户.
    void post(Sales::Kind kind, const QDate& date, std::initializer_list<Line> lines,
              const char* handler = "张三", bool walkIn = false) {
        Sales::SalesHeader h = header(kind, date);
        h.handler = QString::fromUtf8(handler);
        if (walkIn) {
            h.customerId = QStringLiteral("00001");
            h.customerName = QStringLiteral("零售客户");
        }
        for (const Line& l : lines)
            line(h, QString::fromUtf8(l.part), l.qty, l.price);
        Sales::SalesDocument d = document(kind, h);
        ASSERT_EQ(SalesTest::post(d).status, Sales::PostResult::Status::Posted);
    }
    // The whole of March, which holds all three postings.
    static SalesAnalysis::Filters march() {
        SalesAnalysis::Filters f;
        f.first = QDate(2024, 3, 1);
        f.last = QDate(2024, 3, 31);
        return f;
    }
    // 销售数量 退货数量 总数量 | 销售总额 退货总额 总金额 | 成本 利润.
    static QString merged(const Row* r) {
        if (!r) return QStringLiteral("none");
        // Quantities print as plain numbers and amounts with two decimals, so 10 sold reads "10"
        // and 50 reads "50.00".
        auto n = [&](const char* f) { return QString::number(r->at(QString::fromUtf8(f)).toDouble()); };
        return n("xssl") + ' ' + n("thsl") + ' ' + n("zsl") + " | " + money(r, "xsje") + ' ' +
               money(r, "thje") + ' ' + money(r, "zje") + " | " + money(r, "cb") + ' ' + money(r, "lr");
    }
};

} // namespace

TEST_F(SummaryTest, ReturnsAreSubtractedOnEveryTab) {
    SalesAnalysis::Filters f = march();
    f.search = QStringLiteral("刹车片");
    // The search keeps only 刹车片: 10 sold at 5.00 is 50.00 and 2 returned is 10.00, net 40.00. Cost
    // is (10 − 2) × 3 = 24.00, leaving a profit of 16.00.
    const auto parts = rows(SalesAnalysis::partSummary(f));
    ASSERT_EQ(parts.size(), 1u);
    const Row& pads = parts[0];
    EXPECT_EQ(text(&pads, "spmc"), "刹车片");
    EXPECT_EQ(text(&pads, "splx"), "丰田");
    EXPECT_DOUBLE_EQ(pads.at("xssl").toDouble(), 10);
    EXPECT_DOUBLE_EQ(pads.at("thsl").toDouble(), 2);
    EXPECT_DOUBLE_EQ(pads.at("zsl").toDouble(), 8);
    EXPECT_EQ(money(&pads, "dj"), "5.00");
    EXPECT_EQ(money(&pads, "zje"), "40.00");
    EXPECT_EQ(money(&pads, "cb"), "24.00");
    EXPECT_EQ(money(&pads, "lr"), "16.00");

    const char* same = "10 2 8 | 50.00 10.00 40.00 | 24.00 16.00";
    // Only 刹车片 passes the search, so its class, its buyer and its handler each show the same
    // totals.
    EXPECT_EQ(merged(find(rows(SalesAnalysis::classSummary(f)), "lxid", "00000002")), same);
    EXPECT_EQ(merged(find(rows(SalesAnalysis::customerSummary(f)), "khid", "00002")), same);
    EXPECT_EQ(merged(find(rows(SalesAnalysis::employeeSummary(f)), "ygmc", "张三")), same);
}

TEST_F(SummaryTest, APartOnlyReturnedIsNegativeAtItsReturnPrice) {
    const auto parts = rows(SalesAnalysis::partSummary(march()));
    const Row* filter = find(parts, "spid", "00002");
    ASSERT_NE(filter, nullptr);
    // 机油滤清器 was only returned: nothing sold and 1 back gives quantity −1 and amount −10.00, with
    // the return price 10.00 as its unit price.
    EXPECT_DOUBLE_EQ(filter->at("xssl").toDouble(), 0);
    EXPECT_DOUBLE_EQ(filter->at("thsl").toDouble(), 1);
    EXPECT_DOUBLE_EQ(filter->at("zsl").toDouble(), -1);
    EXPECT_EQ(money(filter, "dj"), "10.00");
    EXPECT_EQ(money(filter, "zje"), "-10.00");
    // Ordered by 总金额, the return last.
    ASSERT_EQ(parts.size(), 2u);
    // There are only two part rows because 火花塞's class has no row, and the negative return sorts
    // after 刹车片's 40.00.
    EXPECT_EQ(text(&parts.back(), "spid"), "00002");
}

TEST_F(SummaryTest, KindChoiceAndClassesPerTab) {
    struct Case {
        const char* what;
        SummaryTab tab;
        SalesQuery::DocKind kind;
        const char* field;
        const char* key;
        const char* expected;
    };
    // Traces: 张三 sold 10 × 5 + 1 × 8 = 58 at cost 10 × 3 + 1 × 2 = 32. 鸿运车行's returns alone are 2
    // × 5 = 10 at cost −6, and with its sales 48 at cost 32 − 6 = 26. Class 00000002 has 10 sold
    // and 2 + 1 returned, so 50 − 10 − 10 = 30 at cost 30 − 6 − 4 = 20.
    const Case cases[] = {
        {"returns only: negative totals", SummaryTab::Customers, SalesQuery::DocKind::Return, "khid", "00002",
         "0 2 -2 | 0.00 10.00 -10.00 | -6.00 -4.00"},
        {"sales only", SummaryTab::Employees, SalesQuery::DocKind::Sale, "ygmc", "张三",
         "11 0 11 | 58.00 0.00 58.00 | 32.00 26.00"},
        // 火花塞's class has no row: missing from the class tab, counted per customer.
        {"customer with a classless part", SummaryTab::Customers, SalesQuery::DocKind::All, "khid", "00002",
         "11 2 9 | 58.00 10.00 48.00 | 26.00 22.00"},
        {"class of the classless part", SummaryTab::Classes, SalesQuery::DocKind::All, "lxid", "00000077",
         "none"},
        {"class with a returned part", SummaryTab::Classes, SalesQuery::DocKind::All, "lxid", "00000002",
         "10 3 7 | 50.00 20.00 30.00 | 20.00 10.00"},
    };
    for (const Case& c : cases) {
        SalesAnalysis::Filters f = march();
        f.kind = c.kind;
        EXPECT_EQ(merged(find(rows(SalesAnalysis::summary(c.tab, f)), c.field, c.key)), c.expected) << c.what;
    }
    // The part tab leaves out 火花塞 as well, since its class code has no Part_Class row.
    EXPECT_EQ(find(rows(SalesAnalysis::partSummary(march())), "spid", "00003"), nullptr);
}

TEST_F(SummaryTest, LinesOfARowIgnoreThePartSearchButKeepTheKind) {
    SalesAnalysis::Filters f = march();
    f.search = QStringLiteral("无此配件");
    // The search matches no part, yet both lines of 00001, the sale and the return, are listed.
    EXPECT_EQ(rows(SalesAnalysis::summaryLines(SummaryTab::Parts, QStringLiteral("00001"), f)).size(), 2u);
    f.kind = SalesQuery::DocKind::Return;
    const auto returns = rows(SalesAnalysis::summaryLines(SummaryTab::Parts, QStringLiteral("00001"), f));
    ASSERT_EQ(returns.size(), 1u);
    EXPECT_EQ(money(&returns[0], "zje"), "-10.00");
    // The employee tab's lines are not restricted by the employee list.
    f = march();
    f.employee = QStringLiteral("李四");
    // 张三's three lines (two sold parts and one return) stay although the employee filter names 李四.
    // The customer tab's lines for 00002, all handled by 张三, are filtered out by it.
    EXPECT_EQ(rows(SalesAnalysis::summaryLines(SummaryTab::Employees, QStringLiteral("张三"), f)).size(), 3u);
    EXPECT_EQ(rows(SalesAnalysis::summaryLines(SummaryTab::Customers, QStringLiteral("00002"), f)).size(),
              0u);
}

// The summaries and rankings group the lines by their key first and name the
// groups afterwards; they give the rows of the plain statements that join
// every line first, also where a join could go wrong: a part whose class
// code has no row (火花塞), a part no longer on file, a customer deleted
// after buying, a line without handler, a price with four decimals, a
// fractional quantity, a customer type without a row.
TEST_F(SummaryTest, EveryTabGivesThePlainJoinsRowsUnderEveryFilter) {
    // Customer 00009 buys on 8 March and is then deleted, so its lines keep a name that no
    // customer row has.
    exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00009','旧客户',0,0,0)");
    // A price of 12.3457 and a quantity of 0.5 bring in four decimals and a fraction.
    movement("CK202403080001", smkSale, "00001", "12.3457", 0.5, "3", "2024-03-08 10:00:00", "00009");
    // Sold from 分库 with an empty handler, which the update below turns into null.
    movement("CK202403080001", smkSale, "00003", "7.2857", 1.25, "2", "2024-03-08 10:00:00", "00009", "分库",
             "");
    exec("delete from CustomerBasic where C_ID='00009'");
    exec("update StockChange set Personnel_Name=null where Personnel_Name=''");
    // Part 00099 has no PartBasic row; this line and the return below fall in May, outside March.
    movement("CK202405010001", smkSale, "00099", "10.125", 1, "1", "2024-05-01 10:00:00", "00002");
    movement("XT202405020001", smkSaleReturn, "00002", "10.135", -1, "4", "2024-05-02 10:00:00", "00002");
    // Only type 00000002 has a row, and customer 00001 is given 00000099, which has none.
    exec("delete from Customer_Type");
    exec("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
         "values('0','00000001','所有客户',0,0),('00000001','00000002','批发',0,0)");
    exec("update CustomerBasic set C_Type='00000002' where C_ID='00002'");
    exec("update CustomerBasic set C_Type='00000099' where C_ID='00001'");
    // Compares every tab against the plain statements that join each line first, for each
    // combination of these filter values in 2024.
    PlainAnalyses::expectSameAsPlainUnderEveryFilter(
        db(), 2024, QStringLiteral("刹车"), {QStringLiteral("00000002")}, QStringLiteral("总库"),
        QStringLiteral("张三"), QStringLiteral("鸿运车行"), {QStringLiteral("00000002")});
    // The filters reach the rows at all: the month has both tabs' rows.
    EXPECT_EQ(rows(SalesAnalysis::partSummary(march())).size(), 2u);
}

// ---------------------------------------------------------------- tracking

namespace {

// Today is 2024-05-10. 鸿运车行 last bought yesterday at 23:59:59, 宏达 on
// 8 May, 新客户 today, 无消费 never (only a repair order, 90.00 open).
class TrackingTest : public AnalysisTest {
protected:
    // 新客户 has a sale movement but no PJ_CK row, so its document totals are 0, while the debts
    // follow YS_je − SS_je. 无消费 owes 100 − 10 = 90, 鸿运车行 owes 30 − 20 = 10 on the counted sale,
    // and 宏达 owes 50 − 50 − 20 = −20 after its separate payment.
    void SetUp() override {
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00003','宏达',0,0,0),"
             "('00004','新客户',0,0,0),('00005','无消费',0,1,0)");
        movement("CK202405090001", smkSale, "00001", "5", 1, "3", "2024-05-09 23:59:59", "00002");
        movement("CK202405010001", smkSale, "00001", "5", 1, "3", "2024-05-01 10:00:00", "00002");
        movement("CK202405080001", smkSale, "00001", "5", 1, "3", "2024-05-08 00:00:00", "00003");
        movement("CK202405100001", smkSale, "00001", "5", 1, "3", "2024-05-10 00:00:00", "00004");
        // A return and a repair order are no purchase.
        movement("XT202405100001", smkSaleReturn, "00001", "5", -1, "3", "2024-05-10 09:00:00", "00003");
        movement("WX202405100001", smkRepair, "00001", "5", 1, "3", "2024-05-10 09:00:00", "00005");
        exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,YFK_JE,dj_zt,bz) values"
             "('WX202405100001','2024-05-10 09:00:00','00005','无消费',100,10,0,0,6,null),"
             // 鸿运车行: a sale without remark counts; a POS sale does not.
             "('CK202405090001','2024-05-09 23:59:59','00002','鸿运车行',30,20,0,0,1,null),"
             "('CK202405010001','2024-05-01 10:00:00','00002','鸿运车行',70,70,0,0,1,'POS销售'),"
             // 宏达 paid ahead: it owes less than nothing.
             "('CK202405080001','2024-05-08 00:00:00','00003','宏达',50,50,0,0,1,'月结'),"
             "('SK202405080002','2024-05-08 00:00:00','00003','宏达',0,20,0,0,3,'')");
    }
    // Fixes today at 2024-05-10, runs the tracking statement and returns the customer names
    // sorted, so cases compare regardless of row order.
    QStringList customers(SalesAnalysis::Tracking t) {
        t.today = QDate(2024, 5, 10);
        QStringList out;
        for (const Row& r : rows(SalesAnalysis::customerTracking(t)))
            out << r.at(QStringLiteral("c_name")).toString();
        out.sort();
        return out;
    }
    static SalesAnalysis::Tracking notSince(int days) {
        SalesAnalysis::Tracking t;
        t.mode = SalesAnalysis::Tracking::Mode::NotSince;
        t.days = days;
        return t;
    }
};

} // namespace

TEST_F(TrackingTest, DaysSinceTheLastPurchaseAtTheirEdges) {
    struct Case {
        int days;
        QStringList expected;
    };
    // Whoever never bought passes; a purchase on the cut-off day does not.
    const Case cases[] = {
        {0, {"宏达", "无消费", "零售客户", "鸿运车行"}},
        {1, {"宏达", "无消费", "零售客户"}}, // the cut-off is 9 May: 23:59:59 that day is too late
        {2, {"无消费", "零售客户"}},         // 8 May 00:00:00 lies on the cut-off day
        {3, {"无消费", "零售客户"}},
    };
    // days counts back from today to a cut-off day, and any purchase on that day fails. At 0 the
    // cut-off is 10 May, which drops 新客户's midnight purchase; at 1 it is 9 May, which drops 鸿运车行
    // at 23:59:59; at 2 it is 8 May, which drops 宏达 at 00:00:00.
    for (const Case& c : cases) {
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(customers(notSince(c.days)), expected) << c.days;
    }
    // 2024 is a leap year, so one day before 1 March is 29 February.
    EXPECT_EQ(SalesAnalysis::trackingCutOff(QDate(2024, 3, 1), 1), QDate(2024, 2, 29));

    SalesAnalysis::Tracking never;
    never.mode = SalesAnalysis::Tracking::Mode::NeverBought;
    QStringList neverBought{"无消费", "零售客户"};
    neverBought.sort();
    // Only customers without a sale movement pass: 无消费 has just a repair order, and 零售客户 has
    // nothing.
    EXPECT_EQ(customers(never), neverBought);
}

TEST_F(TrackingTest, TotalsKeepDocumentsWithoutRemarkAndLeaveOutPosSales) {
    SalesAnalysis::Tracking t;
    t.mode = SalesAnalysis::Tracking::Mode::Purchases;
    t.today = QDate(2024, 5, 10);
    SalesAnalysis::Tracking before = notSince(0);
    before.today = t.today;
    // notSince(0) lists every customer but 新客户, so its rows carry the totals of the others.
    const auto all = rows(SalesAnalysis::customerTracking(before));
    const Row* wholesale = find(all, "c_id", "00002");
    // 鸿运车行 counts only its 30.00 sale without a remark, not the 70.00 POS sale, and 30 − 20 leaves
    // 10.00 owed.
    EXPECT_EQ(money(wholesale, "xsje"), "30.00");
    EXPECT_EQ(money(wholesale, "qkje"), "10.00");
    EXPECT_EQ(text(wholesale, "xsrq"), "2024-05-09 23:59:59");
    // Repairs are purchases without a last sale.
    const Row* repaired = find(all, "c_id", "00005");
    EXPECT_EQ(text(repaired, "xsrq"), "");
    EXPECT_EQ(money(repaired, "xsje"), "100.00");
    EXPECT_EQ(money(repaired, "qkje"), "90.00");

    struct Case {
        SalesAnalysis::Tracking::Mode mode;
        SalesAnalysis::Compare compare;
        const char* amount;
        QStringList expected;
    };
    using M = SalesAnalysis::Tracking::Mode;
    using Cmp = SalesAnalysis::Compare;
    const Case cases[] = {
        // "=" 0.00 lists the customers without documents.
        {M::Purchases, Cmp::Equal, "0", {"新客户", "零售客户"}},
        {M::Purchases, Cmp::Greater, "30", {"宏达", "无消费"}},
        {M::Purchases, Cmp::NotEqual, "30", {"宏达", "新客户", "无消费", "零售客户"}},
        {M::Debt, Cmp::Greater, "10", {"无消费"}},
        {M::Debt, Cmp::Less, "0", {"宏达"}},
        {M::Debt, Cmp::Equal, "10", {"鸿运车行"}},
        // A prepaid customer owes nothing.
        {M::NoDebt, Cmp::Equal, "0", {"宏达", "新客户", "零售客户"}},
    };
    // Purchases compares a customer's document total, and Debt compares what it owes. NoDebt lists
    // those owing nothing, which includes 宏达 at −20 but not 鸿运车行 at 10 or 无消费 at 90.
    for (const Case& c : cases) {
        t.mode = c.mode;
        t.compare = c.compare;
        t.amount = C(c.amount);
        QStringList expected = c.expected;
        expected.sort();
        EXPECT_EQ(customers(t), expected) << int(c.mode) << ' ' << int(c.compare) << ' ' << c.amount;
    }
}

// ----------------------------------------------------------------- ranking

namespace {

// Types 批发 (00000002) for 鸿运车行; 宏达's type code has no row. In April:
// 鸿运车行 buys 4 at 10.00, 宏达 only returns 1 at 10.00, and a "LS" sale of
// 100.00 to 鸿运车行 that never counts.
class RankingTest : public AnalysisTest {
protected:
    // 宏达 gets type 00000099, which has no Customer_Type row, and only returns goods; the LS
    // document of 100.00 is there to be left out.
    void SetUp() override {
        exec("delete from Customer_Type");
        exec("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values('0','00000001','所有客户',0,0),('00000001','00000002','批发',0,0)");
        exec("update CustomerBasic set C_Type='00000002' where C_ID='00002'");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Type,C_Money,C_Stop,mr) "
             "values('00003','宏达','00000099',0,0,0)");
        movement("CK202404020001", smkSale, "00001", "10", 4, "6", "2024-04-02 10:00:00", "00002");
        movement("XT202404030001", smkSaleReturn, "00001", "10", -1, "6", "2024-04-03 10:00:00", "00003");
        movement("LS202404040001", smkSale, "00001", "100", 1, "6", "2024-04-04 10:00:00", "00002");
    }
    static SalesAnalysis::RankingFilters april() {
        SalesAnalysis::RankingFilters f;
        f.first = QDate(2024, 4, 1);
        f.last = QDate(2024, 4, 30);
        return f;
    }
};

} // namespace

TEST_F(RankingTest, CustomersAndTypesNetOfReturnsWithoutLsDocuments) {
    const auto customers = rows(SalesAnalysis::customerRanking(april()));
    ASSERT_EQ(customers.size(), 2u);
    // 鸿运车行 ranks first at 4 × 10 = 40.00, without the 100.00 LS sale.
    EXPECT_EQ(text(&customers[0], "khmc"), "鸿运车行");
    EXPECT_EQ(money(&customers[0], "zje"), "40.00");
    // Returns only: last, negative.
    EXPECT_EQ(text(&customers[1], "khmc"), "宏达");
    EXPECT_EQ(money(&customers[1], "zje"), "-10.00");
    EXPECT_EQ(money(&customers[1], "thje"), "10.00");

    const auto types = rows(SalesAnalysis::typeRanking(april()));
    ASSERT_EQ(types.size(), 1u); // 宏达's type has no row
    EXPECT_EQ(text(&types[0], "khlx"), "批发");
    EXPECT_EQ(money(&types[0], "zje"), "40.00");

    // The lines are the CK sale and the XT return; the LS line is left out here too.
    const auto lines = rows(SalesAnalysis::rankingLines(april()));
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(text(&lines[0], "id"), "XT202404030001"); // newest first

    SalesAnalysis::RankingFilters f = april();
    // The type filter leaves 鸿运车行 alone, and the customer filter matches by the name 宏达.
    f.types = {QStringLiteral("00000002")};
    EXPECT_EQ(rows(SalesAnalysis::customerRanking(f)).size(), 1u);
    f = april();
    f.customer = QStringLiteral("宏达");
    EXPECT_EQ(rows(SalesAnalysis::rankingLines(f)).size(), 1u);
}

// ------------------------------------------------------------- slow movers

namespace {

// 刹车片: 10 opening in 总库, 10 bought and 2 returned to the supplier, 10
// sold and 1 taken back, 5 moved to 分库. 机油滤清器: sold from nothing.
// 火花塞: only a stock row.
class SlowMoversTest : public AnalysisTest {
protected:
    // For 刹车片, intake is 10 opening + 10 bought − 2 returned = 18 and sales are 10 − 1 = 9. The
    // stock rows hold 4 in 总库 and 5 in 分库; only the sale movements name a customer.
    void SetUp() override {
        movement("20240101", smkOpening, "00001", "3", 10, "3", "2024-01-01 08:00:00", "");
        movement("RK1", smkPurchase, "00001", "3", 10, "3", "2024-01-02 08:00:00", "");
        movement("RT1", smkPurchaseReturn, "00001", "3", -2, "3", "2024-01-03 08:00:00", "");
        movement("CK1", smkSale, "00001", "5", 10, "3", "2024-01-04 08:00:00", "00002");
        movement("XT1", smkSaleReturn, "00001", "5", -1, "3", "2024-01-05 08:00:00", "00002");
        movement("DB1", smkTransferOut, "00001", "3", -5, "3", "2024-01-06 08:00:00", "", "总库");
        movement("DB1", smkTransferIn, "00001", "3", 5, "3", "2024-01-06 08:00:00", "", "分库");
        movement("CK2", smkSale, "00002", "5", 3, "3", "2024-01-04 08:00:00", "00002");
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('总库','00001',4,3,0),"
             "('分库','00001',5,3,0),('总库','00003',7,2,0)");
    }
};

} // namespace

TEST_F(SlowMoversTest, IntakeAgainstSalesPerPart) {
    struct Case {
        const char* warehouse;
        const char* part;
        const char* expected; // 进货 销售 库存 比率
    };
    const Case cases[] = {
        {"", "00001", "18 9 9  50%"},   {"总库", "00001", "18 9 4  50%"},
        {"分库", "00001", "0 0 5  0%"}, // a transfer in is no intake
        {"", "00002", "0 3 0  0%"},     {"", "00003", "0 0 7  0%"},
    };
    for (const Case& c : cases) {
        const auto list = rows(SalesAnalysis::slowMovers(QString::fromUtf8(c.warehouse), {}));
        const Row* r = find(list, "p_id", c.part);
        // The rate is sales over intake, so 9 / 18 gives 50%, and it is 0% without intake. The two
        // blanks are the separator plus the leading blank turnoverText puts before a non-negative
        // rate.
        const QString got = r ? QString::number(r->at("jhsl").toDouble()) + ' ' +
                                    QString::number(r->at("xssl").toDouble()) + ' ' +
                                    QString::number(r->at("kcsl").toDouble()) + ' ' + text(r, "bl")
                              : QStringLiteral("none");
        EXPECT_EQ(got, c.expected) << c.warehouse << ' ' << c.part;
    }
    // The search text matches one part by name, 机油滤清器.
    EXPECT_EQ(rows(SalesAnalysis::slowMovers({}, QStringLiteral("滤清"))).size(), 1u);
}

TEST(TurnoverText, NumberTextWithBlankBeforeNonNegative) {
    struct Case {
        double intake, sold;
        const char* expected;
    };
    const Case cases[] = {
        {10, 5, " 50%"},  {0, 5, " 0%"},    {3, 1, " 33.3333333333333%"},
        {10, -2, "-20%"}, {8, 12, " 150%"}, {3, 0, " 0%"},
    };
    // The rate is sold / intake × 100 followed by %, and it is 0% when intake or sold is 0. 1 / 3
    // shows 15 significant digits, and a negative rate has no leading blank.
    for (const Case& c : cases)
        EXPECT_EQ(SalesAnalysis::turnoverText(c.intake, c.sold), c.expected) << c.intake << ' ' << c.sold;
}

TEST_F(SlowMoversTest, TheListShowsTheRateAsTurnoverTextDoes) {
    // A new part with just one purchase and one sale, so its rate comes from 3 in and 1 out alone.
    exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00009','雨刮','个')");
    movement("RK9", smkPurchase, "00009", "3", 3, "3", "2024-02-01 08:00:00", "");
    movement("CK9", smkSale, "00009", "5", 1, "3", "2024-02-02 08:00:00", "00002");
    const auto list = rows(SalesAnalysis::slowMovers({}, QStringLiteral("00009")));
    ASSERT_EQ(list.size(), 1u);
    // The list's bl column must read exactly as turnoverText does for 3 bought and 1 sold.
    EXPECT_EQ(text(&list[0], "bl"), SalesAnalysis::turnoverText(3, 1));
}
