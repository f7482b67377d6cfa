/*
 * Checks the report statements of SalesReports: the staff summary and its lines, commission under
 * each mode, the customer event list, part sales tracking, daily and monthly sales reports and the
 * monthly pivot per part. One test posts through the sales forms. The others write StockChange
 * lines with move and PJ_CK documents with head directly, so each case sets the exact kind code,
 * signed quantity, amounts and timestamp. Each report runs through rowsOf, and its rows are
 * compared field by field through figures.
 */
#include "queryrows.h"
#include "salesfixture.h"
#include "salesreports.h"

#include <map>

namespace {

// The masters of SalesTest, with 刹车片 and 机油滤清器 of class 丰田 and
// 李四 as a second employee. Lines are written as the postings write them
// (a return's quantity negative), at the moments the cases need.
class SalesReportsTest : public SalesTest {
protected:
    void SetUp() override {
        // The class tree is rebuilt so that 00000002 (丰田) is the only child class. 00001 and 00002
        // go into it; 00003 does not.
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002' where P_ID in ('00001','00002')");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李四',0)");
    }

    // The cases use these zt codes: 2 for a purchase, 4 a sale, 5 a return and 6 a repair line.
    // Amounts stay as text until C parses them.
    struct Move {
        int zt;
        const char* part;
        double sl; // signed as stored
        const char* dj;
        const char* cb;
        const char* when;
        const char* employee = "张三";
        const char* customer = "鸿运车行";
        const char* ware = "总库";
        const char* id = "CK01";
    };
    // DW_ID is always written as '00002' and U_Name as 'admin', whatever customer or employee is
    // given. Only DW_Name, Personnel_Name, warehouse, part, amounts and time vary between lines.
    void move(const Move& m) {
        exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,DW_ID,"
             "Personnel_Name,wx_zt,bz) "
             "values(:v0,:v1,'',:v2,:v3,:v4,:v5,:v6,'admin',:v7,:v8,'00002',:v9,0,'')",
             {QString::fromUtf8(m.id), m.zt, QString::fromUtf8(m.part), C(m.dj).toVariant(), m.sl,
              C(m.cb).toVariant(), QString::fromUtf8(m.when), QString::fromUtf8(m.ware),
              QString::fromUtf8(m.customer), QString::fromUtf8(m.employee)});
    }
    // The cases use djZt 1 for a sale, 2 a return and 3 a receipt. C_id is fixed at '00002' and
    // only C_Name follows customer, so the customer filters below can only tell documents apart by
    // name.
    void head(const char* id, int djZt, const char* when, const char* ys, const char* ss, const char* yh,
              const char* cost = "0", const char* employee = "张三", const char* customer = "鸿运车行") {
        exec(
            "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,YFK_JE,Personnel_Name,dj_zt,"
            "Settlement,sm,U_Name,XS_CB) values(:v0,:v1,'00002',:v2,'总库',:v3,:v4,:v5,0,:v6,:v7,'现金','',"
            "'admin',:v8)",
            {QString::fromUtf8(id), QString::fromUtf8(when), QString::fromUtf8(customer), C(ys).toVariant(),
             C(ss).toVariant(), C(yh).toVariant(), QString::fromUtf8(employee), djZt, C(cost).toVariant()});
    }

    std::vector<Row> rows(const Statement& s) { return rowsOf(db(), s); }
    static const Row* find(const std::vector<Row>& rs, const char* field, const char* value) {
        for (const Row& r : rs)
            if (r.at(QString::fromUtf8(field)).toString() == QString::fromUtf8(value)) return &r;
        return nullptr;
    }
    // The fields of a row, quantities as numbers and amounts with two decimals.
    static QString figures(const Row* r, std::initializer_list<const char*> fields) {
        if (!r) return QStringLiteral("none");
        QStringList out;
        for (const char* f : fields) {
            const QString name = QString::fromUtf8(f);
            const QVariant v = r->at(name);
            static const QStringList quantities{QStringLiteral("xssl"), QStringLiteral("thsl"),
                                                QStringLiteral("zsl"), QStringLiteral("kcsl")};
            if (quantities.contains(name) || name.startsWith(QStringLiteral("sl")))
                out << QString::number(v.toDouble());
            else if (v.typeId() == QMetaType::QString)
                out << v.toString();
            else
                out << Currency::fromVariant(v).format();
        }
        return out.join(QLatin1Char(' '));
    }
};

} // namespace

// A sale of 100.00 and a return of 30.00 posted by the sales forms: the
// employee's row shows both and the net, cost and profit net of the return.
TEST_F(SalesReportsTest, StaffSummaryNetsPostedReturnsAgainstSales) {
    // The cost is 6 per unit, so 张三's net 7 cost 7 × 6 = 42, leaving a profit of 70 − 42 = 28.
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "6");
    // Posts a sale of 10 and a return of 3, both at 10, through the sales postings.
    for (auto [kind, qty] : {std::pair{Sales::Kind::Sale, 10.0}, std::pair{Sales::Kind::Return, 3.0}}) {
        Sales::SalesHeader h = header(kind, QDate(2024, 3, 5));
        line(h, QStringLiteral("00001"), qty, "10");
        Sales::SalesDocument d = document(kind, h);
        ASSERT_EQ(post(d).status, Sales::PostResult::Status::Posted);
    }
    move({4, "00002", 1, "8", "3", "2024-03-09 10:00:00", ""}); // no employee
    // 李四 sells 2 at 8 with a cost of 3 each: 16 turnover, 6 cost and 10 profit.
    move({4, "00002", 2, "8", "3", "2024-03-09 10:00:00", "李四"});
    move({5, "00002", -1, "8", "3", "2024-04-01 00:00:00", "李四"}); // after the period

    SalesReports::StaffFilters f{QDate(2024, 3, 1), QDate(2024, 3, 31), {}, {}};
    const auto staff = rows(SalesReports::staffSummary(f));
    // Three rows: 张三, 李四 and the line with no employee, which forms its own row under an empty
    // ygmc.
    ASSERT_EQ(staff.size(), 3u);
    const auto all = {"xssl", "xsje", "thsl", "thje", "zsl", "zje", "cb", "lr"};
    // 10 sold for 100 and 3 returned for 30 net to 7 and 70.
    EXPECT_EQ(figures(&staff[0], all), "10 100.00 3 30.00 7 70.00 42.00 28.00");
    EXPECT_EQ(staff[0].at(QStringLiteral("ygmc")).toString(), "张三");
    EXPECT_EQ(figures(find(staff, "ygmc", "李四"), all), "2 16.00 0 0.00 2 16.00 6.00 10.00");
    EXPECT_EQ(figures(find(staff, "ygmc", ""), all), "1 8.00 0 0.00 1 8.00 3.00 5.00");

    // The lines behind them, with the same filters; the class filter drops
    // the part of another class.
    f.employee = QStringLiteral("张三");
    // Once the employee is set, only 张三's sale and return lines remain.
    EXPECT_EQ(rows(SalesReports::staffLines(f)).size(), 2u);
    // Moves 机油滤清器 out of 丰田, so the class filter below keeps only 张三's 刹车片.
    exec("update PartBasic set P_Specifications='00000009' where P_ID='00002'");
    f.employee.clear();
    f.classes = QStringList{QStringLiteral("00000002")};
    const auto toyota = rows(SalesReports::staffSummary(f));
    ASSERT_EQ(toyota.size(), 1u);
    // 70.00 is the net of 张三's 刹车片 alone.
    EXPECT_EQ(figures(&toyota[0], {"zje"}), "70.00");
}

// Each commission mode on the documents of March: 张三 sold for 1,000.00
// less 50.00 discount and took back 150.00 (net 800.00, cost 500.00).
TEST_F(SalesReportsTest, CommissionFollowsEachMode) {
    // Profit is 800 − 500 = 300, the base of the profit mode. CK1 and XT1 set these totals; CK2
    // and SK1 must be ignored.
    head("CK1", 1, "2024-03-05 10:00:00", "1000", "1000", "50", "600");
    head("XT1", 2, "2024-03-06 10:00:00", "-150", "-150", "0", "-100");
    head("CK2", 1, "2024-04-01 00:00:00", "999", "0", "0", "0"); // after the period
    head("SK1", 3, "2024-03-07 10:00:00", "0", "300", "0");      // a receipt is no sale
    move({4, "00001", 10, "100", "60", "2024-03-05 10:00:00"});
    move({5, "00001", -1, "150", "100", "2024-03-06 10:00:00"});
    // tcje is the per-line commission that mode 1 sums: 12.5 − 1.25 = 11.25.
    exec("update StockChange set tcje=12.5 where Zt=4");
    exec("update StockChange set tcje=-1.25 where Zt=5");
    // 张三's tiers run 0–499.99 at 1, 500–800 at 3 and 800–5000 at 9, so 800 lies in both the second
    // and third. 李四 has a single tier.
    exec("insert into Personnel_Tc(Personnel_Name,Tc_SX,Tc_XX,Tc_JE,Tc_bz) values"
         "('张三',0,499.99,1,'低档'),('张三',500,800,3,'中档'),('张三',800,5000,9,'高档'),"
         "('李四',0,800,7,'李四的')");

    struct Case {
        int mode;
        double percent;
        const char* expected; // tcms tcje sm
    };
    // Mode 2 takes the percentage of the first tier holding 800, 3%, giving 24.00. Mode 4 pays
    // that tier's amount itself, 3.00. Mode 7 is not one of the modes and is reported as 不提成 with
    // 0.
    const Case cases[] = {
        {0, 0, "不提成 0.00 "},
        {1, 0, "按商品销售提成 11.25 "},
        {2, 0, "按销售额分等级百分比提成 24.00 中档"},                 // 800 × 3%: the first tier holding it
        {3, 12.5, "按销售利润百分比提成 37.50 按销售利润的12.5%提成"}, // 300 × 12.5%
        {4, 0, "按销售额分等级固定金额提成 3.00 中档"},
        {7, 0, "不提成 0.00 "},
    };
    // Each pass rewrites 张三's mode and percent before running, so the cases do not depend on their
    // order.
    for (const Case& c : cases) {
        exec("update PersonnelBasic set Personnel_Tc=:v0,Personnel_Tc_Je=:v1 where Personnel_Name='张三'",
             {c.mode, c.percent});
        const auto r = rows(SalesReports::staffCommission(QDate(2024, 3, 1), QDate(2024, 3, 31), {}));
        ASSERT_EQ(r.size(), 2u) << c.mode; // every employee
        const Row* z = find(r, "ygmc", "张三");
        EXPECT_EQ(figures(z, {"xsje", "xslr", "tcms", "tcje", "sm"}),
                  QStringLiteral("800.00 300.00 ") + QString::fromUtf8(c.expected))
            << c.mode;
    }

    // No tier holds a total of 0: 李四 sold nothing.
    exec("update PersonnelBasic set Personnel_Tc=2 where Personnel_Name='李四'");
    // With no tiers left and no sales, 李四's total of 0 finds no tier. The commission is 0 and sm
    // carries a message.
    exec("delete from Personnel_Tc where Personnel_Name='李四'");
    const auto one =
        rows(SalesReports::staffCommission(QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("李四")));
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(figures(&one[0], {"xsje", "tcje", "sm"}), "0.00 0.00 销售金额不在提成等级中");

    const auto lines =
        rows(SalesReports::commissionLines(QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("张三")));
    // These are the two lines written by move for 张三, a sale and a return, both in March.
    ASSERT_EQ(lines.size(), 2u);
}

TEST_F(SalesReportsTest, CustomerEventsListTheChosenKindAndOpenItsDocument) {
    // CK1 owes 100 − 60 − 10 = 30, which qk shows below.
    head("CK1", 1, "2024-03-05 10:00:00", "100", "60", "10");
    head("XT1", 2, "2024-03-06 10:00:00", "-30", "-30", "0");
    head("SK1", 3, "2024-03-07 10:00:00", "0", "50", "0");
    head("WX1", 4, "2024-03-08 10:00:00", "80", "0", "0");
    // CK2 is the only document under another customer name, 零售客户.
    head("CK2", 1, "2024-03-08 11:00:00", "5", "5", "0", "0", "张三", "零售客户");

    struct Case {
        int event;
        const char* customer;
        const char* ids;
    };
    // Event 0 lists every document newest first. Events 1, 2 and 3 keep only sales, returns and
    // receipts, so WX1 appears only under 0.
    const Case cases[] = {
        {0, "", "CK2 WX1 SK1 XT1 CK1"},     {1, "", "CK2 CK1"}, {2, "", "XT1"}, {3, "", "SK1"},
        {0, "鸿运车行", "WX1 SK1 XT1 CK1"}, {0, "鸿运", ""}, // a name typed in part matches nothing
    };
    for (const Case& c : cases) {
        QStringList ids;
        for (const Row& r : rows(SalesReports::customerEvents(QDate(2024, 3, 1), QDate(2024, 3, 31), c.event,
                                                              QString::fromUtf8(c.customer))))
            ids << r.at(QStringLiteral("id")).toString();
        EXPECT_EQ(ids.join(QLatin1Char(' ')), QString::fromUtf8(c.ids)) << c.event << c.customer;
    }
    const auto all = rows(SalesReports::customerEvents(QDate(2024, 3, 1), QDate(2024, 3, 31), 0, {}));
    EXPECT_EQ(figures(find(all, "id", "CK1"), {"sjlx", "qk"}), "销售出库 30.00");
    // WX1 has no event caption, so sjlx is empty. Its qk of 80 is the full YS, since nothing was
    // paid.
    EXPECT_EQ(figures(find(all, "id", "WX1"), {"sjlx", "qk"}), " 80.00");

    // Event kinds 1, 2 and 3 open as XS, XSTH and SKD; kind 4 opens nothing.
    EXPECT_EQ(SalesReports::eventDocument(1, "CK1")->kind, StoredDocument::XS);
    EXPECT_EQ(SalesReports::eventDocument(2, "XT1")->kind, StoredDocument::XSTH);
    EXPECT_EQ(SalesReports::eventDocument(3, "SK1")->kind, StoredDocument::SKD);
    EXPECT_FALSE(SalesReports::eventDocument(4, "WX1"));
}

TEST_F(SalesReportsTest, PartSalesTrackingListsPartsThatLagBehindTheirPurchase) {
    // Five of each part are held in 总库 at cost 1. 分库 adds 2 刹车片, so its kcsl is 7.
    for (const char* p : {"00001", "00002", "00003"})
        holdStock(QString::fromUtf8(p), QStringLiteral("总库"), 5, "1");
    exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values('分库','00001',2,1,0)");
    exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00004','雨刮','个')"); // bought, no stock row
    // 刹车片: bought from two suppliers, last sold 1 April 09:00.
    move({2, "00001", 5, "1", "1", "2024-03-01 10:00:00", "", "甲供应商"});
    move({2, "00001", 5, "1", "1", "2024-03-20 10:00:00", "", "乙供应商"});
    move({4, "00001", 1, "2", "1", "2024-04-01 09:00:00"});
    move({5, "00001", -1, "2", "1", "2024-06-01 09:00:00"}); // a return is no sale
    // 机油滤清器: bought and never sold; 火花塞: last sold before its purchase.
    move({2, "00002", 5, "1", "1", "2024-03-01 10:00:00", "", "甲供应商"});
    move({4, "00003", 1, "2", "1", "2024-02-01 09:00:00"});
    move({2, "00003", 5, "1", "1", "2024-03-01 10:00:00", "", "甲供应商"});
    move({2, "00004", 5, "1", "1", "2024-03-01 10:00:00", "", "甲供应商"});

    // Each row prints as part/supplier, so the order and the supplier pairing are checked
    // together.
    auto listed = [&](std::optional<int> days) {
        QStringList out;
        for (const Row& r : rows(SalesReports::partSalesTracking(days)))
            out << r.at(QStringLiteral("p_id")).toString() + '/' + r.at(QStringLiteral("dwname")).toString();
        return out.join(QLatin1Char(' '));
    };
    // 甲's purchase at 1 March 10:00 is 30 days 23 hours before the last sale at 1 April 09:00, so
    // it is listed at 30 but not 31. 乙's purchase on 20 March lags by under 12 days. 机油滤清器 was
    // never sold and is always listed. 火花塞's sale precedes its purchase, so it never is. 雨刮 has no
    // stock row and never is either.
    EXPECT_EQ(listed(30), "00001/甲供应商 00002/甲供应商");
    EXPECT_EQ(listed(31), "00002/甲供应商");
    EXPECT_EQ(listed(0), "00001/乙供应商 00001/甲供应商 00002/甲供应商"); // names by character code
    // Without a day count, only parts that were never sold are listed.
    EXPECT_EQ(listed(std::nullopt), "00002/甲供应商");

    const auto r = rows(SalesReports::partSalesTracking(30));
    // jhrq is 甲's purchase and xsrq the last sale; the June return does not count.
    EXPECT_EQ(figures(&r[0], {"kcsl", "jhrq", "xsrq"}), "7 2024-03-01 10:00:00 2024-04-01 09:00:00");
    // A part that was never sold has an empty xsrq.
    EXPECT_EQ(r[1].at(QStringLiteral("xsrq")).toString(), "");
}

// Every day of the period has a row; a day's sale less its return gives the
// net figures, repair lines never count; the documents give the amounts.
TEST_F(SalesReportsTest, DailyAndMonthlyReportsNetReturnsAndListEveryDay) {
    // A sale of 10 at 5 and a return of 3 on the same day, cost 3, give net 7, turnover 35, cost
    // 21 and profit 14. The repair line of 4 at 9 is left out.
    move({4, "00001", 10, "5", "3", "2024-01-31 23:59:59"});
    move({5, "00001", -3, "5", "3", "2024-01-31 08:00:00"});
    move({6, "00001", 4, "9", "3", "2024-01-31 12:00:00"}); // repair order
    move({4, "00002", 1, "2", "1", "2024-02-01 00:00:00"});
    move({4, "00002", 1, "2", "1", "2024-02-02 00:00:00"}); // after the period
    // 31 January's document amounts: YS 50 − 15 = 35, with WX1's 36 left out; SS 20 − 15 = 5; YH
    // 5. That leaves 35 − 5 − 5 = 25 owed.
    head("CK1", 1, "2024-01-31 23:59:59", "50", "20", "5");
    head("XT1", 2, "2024-01-31 08:00:00", "-15", "-15", "0");
    head("WX1", 4, "2024-01-31 12:00:00", "36", "0", "0");

    const auto days =
        rows(SalesReports::salesReport(SalesReports::Span::Day, {2024, 1, 30}, {2024, 2, 1}, {}));
    // Three rows for three days, including 30 January, which has nothing on it.
    ASSERT_EQ(days.size(), 3u);
    const auto all = {"rq", "xssl", "xsje", "xscb", "xslr", "ysje", "ssje", "yhje", "qkje"};
    EXPECT_EQ(figures(&days[0], all), "2024-01-30 0 0.00 0.00 0.00 0.00 0.00 0.00 0.00");
    EXPECT_EQ(figures(&days[1], all), "2024-01-31 7 35.00 21.00 14.00 35.00 5.00 5.00 25.00");
    // 1 February has a line but no document, so the document amounts are 0.
    EXPECT_EQ(figures(&days[2], all), "2024-02-01 1 2.00 1.00 1.00 0.00 0.00 0.00 0.00");

    // Months: 31 January to 1 February covers both months whole.
    const auto months =
        rows(SalesReports::salesReport(SalesReports::Span::Month, {2024, 1, 31}, {2024, 2, 1}, {}));
    ASSERT_EQ(months.size(), 2u);
    EXPECT_EQ(figures(&months[0], {"rq", "xssl", "xsje", "qkje"}), "2024-01 7 35.00 25.00");
    // February counts both of its lines, 2 units for 4.00, including the one dated 2 February that
    // fell outside the day range.
    EXPECT_EQ(figures(&months[1], {"rq", "xssl", "xsje", "qkje"}), "2024-02 2 4.00 0.00");
    const auto year =
        rows(SalesReports::salesReport(SalesReports::Span::Month, {2023, 11, 5}, {2024, 2, 1}, {}));
    // 5 November 2023 to 1 February 2024 gives four months, November through February.
    ASSERT_EQ(year.size(), 4u);
    EXPECT_EQ(year[1].at(QStringLiteral("rq")).toString(), "2023-12");

    // Another operator's lines and documents are left out when one is chosen.
    EXPECT_EQ(figures(&rows(SalesReports::salesReport(SalesReports::Span::Day, {2024, 1, 31}, {2024, 1, 31},
                                                      QStringLiteral("张三")))[0],
                      {"xssl", "ysje"}),
              "0 0.00");
    // 1 January 2000 to 1 January 2024 is 24 × 365 + 6 leap days = 8766 days. Counting through 31
    // January inclusive adds 31, giving 8797 rows, one per day.
    EXPECT_EQ(
        rows(SalesReports::salesReport(SalesReports::Span::Day, {2000, 1, 1}, {2024, 1, 31}, {})).size(),
        8797u);

    // These are the sale and the return of 31 January; the repair line is not among them.
    EXPECT_EQ(rows(SalesReports::reportLines(SalesReports::Span::Day, "2024-01-31", {})).size(), 2u);
    // The key 2024-02 brings back both February sale lines.
    EXPECT_EQ(rows(SalesReports::reportLines(SalesReports::Span::Month, "2024-02", {})).size(), 2u);
    // A start after the end is refused with a message. Equal dates give an empty text, which means
    // the period is accepted.
    EXPECT_EQ(SalesReports::periodRefusal({2024, 2, 1}, {2024, 1, 31}), "开始日期不能大于截止日期！");
    EXPECT_TRUE(SalesReports::periodRefusal({2024, 2, 1}, {2024, 2, 1}).isEmpty());
}

// The months of one year: a line at the first moment of 1 January and one at
// the last minute of 31 December count; one of the next year does not; a
// return counts negative in its own month; repair orders never count.
TEST_F(SalesReportsTest, MonthlyPartSalesPivotTheYear) {
    // Lines at the edges of 2024 and just outside them: only the 1 January and 31 December lines
    // count.
    move({4, "00001", 2, "10", "1", "2024-01-01 00:00:00"});
    move({4, "00001", 3, "10", "1", "2024-12-31 23:59:00"});
    move({4, "00001", 7, "10", "1", "2025-01-01 00:00:00"});
    move({4, "00001", 1, "10", "1", "2023-12-31 23:59:59"});
    // 机油滤清器 is sold in 分库 to 零售客户 in March and returned in April, giving +4 and −4 in those
    // months.
    move({4, "00002", 4, "2.5", "1", "2024-03-10 10:00:00", "张三", "零售客户", "分库"});
    move({5, "00002", -4, "2.5", "1", "2024-04-02 10:00:00", "张三", "零售客户", "分库"});
    // The repair line of 火花塞 is left out, so the pivot has two rows.
    move({6, "00003", 5, "3", "1", "2024-05-02 10:00:00"});

    SalesReports::MonthlyFilters f;
    f.year = 2024;
    const auto r = rows(SalesReports::monthlyPartSales(f));
    ASSERT_EQ(r.size(), 2u);
    const Row* pads = find(r, "spid", "00001");
    // 2 in January and 3 in December give totals of 5 and 50.00; February and November stay at 0.
    EXPECT_EQ(figures(pads, {"zsl", "zje", "sl1", "je1", "sl2", "sl11", "sl12", "je12"}),
              "5 50.00 2 20.00 0 0 3 30.00");
    const Row* filters = find(r, "spid", "00002");
    // 4 × 2.5 = 10.00 in March and −10.00 in April net to a total of 0.
    EXPECT_EQ(figures(filters, {"zsl", "zje", "sl3", "je3", "sl4", "je4"}), "0 0.00 4 10.00 -4 -10.00");

    struct Case {
        const char* what;
        QString warehouse, customer, search;
        QStringList classes;
        const char* parts;
    };
    // A customer must match the whole name, while search matches part of a part's name. 刹车片 and
    // 机油滤清器 are both in 00000002, and nothing is in 00000009.
    const Case cases[] = {
        {"warehouse", QStringLiteral("分库"), {}, {}, {}, "00002"},
        {"customer", {}, QStringLiteral("鸿运车行"), {}, {}, "00001"},
        {"part of a customer's name", {}, QStringLiteral("鸿运"), {}, {}, ""},
        {"part name", {}, {}, QStringLiteral("滤清"), {}, "00002"},
        {"class", {}, {}, {}, {QStringLiteral("00000002")}, "00001 00002"},
        {"another class", {}, {}, {}, {QStringLiteral("00000009")}, ""},
    };
    for (const Case& c : cases) {
        SalesReports::MonthlyFilters g = f;
        g.warehouse = c.warehouse;
        g.customer = c.customer;
        g.search = c.search;
        g.classes = c.classes;
        QStringList parts;
        for (const Row& row : rows(SalesReports::monthlyPartSales(g)))
            parts << row.at(QStringLiteral("spid")).toString();
        // The parts are sorted, so the expectation does not depend on row order.
        parts.sort();
        EXPECT_EQ(parts.join(QLatin1Char(' ')), QString::fromUtf8(c.parts)) << c.what;
    }
    // Month captions are derived from the month number.
    EXPECT_EQ(SalesReports::monthTitle(11), "十一月份");
    EXPECT_EQ(SalesReports::monthLabel(1), "一月");
}
