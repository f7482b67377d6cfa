/*
 * Checks the business report against one fixed set of postings, made through the program's own
 * routines: opening stock, a purchase, a sale and its return, a loss, a gain, a transfer and a
 * repair order. The report helper turns each row from BusinessReport::rows into one pipe-joined
 * string, so a whole row is compared at once. summaryJob is checked by the named variables it
 * hands to the day and month print templates. The TF_yybb form is driven through its two pages,
 * its warehouse combo, its summary preview and its rights checks. The month presets and the bounds
 * of range are checked without any postings.
 */
#include "TF_yybb.h"
#include "businessreport.h"
#include "modals.h"
#include "moneyfixture.h"
#include "programfolder.h"
#include "repairorder.h"
#include "reportengine.h"
#include "rights.h"
#include "scratchlines.h"
#include "sqllist.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDateEdit>
#include <QTabWidget>

namespace {

using BusinessReport::Span;

const QString P1 = QStringLiteral("00001"); // 刹车片, 20 held at 30
const QString P2 = QStringLiteral("00002"); // 机油滤清器, 20 held at 8
const QString P3 = QStringLiteral("00003"); // 火花塞, 10 held at 5

// Business of four days in March 2024, posted through the program's own
// routines: a purchase on the 5th, a sale and a sales return on the 6th, a
// loss, a gain and a transfer to 分库 on the 7th, a repair order on the 8th.
class BusinessReportTest : public MoneyTest {
protected:
    // The opening stock is worth 20×30 + 20×8 + 10×5 = 810, which the monthly test shows as the
    // 2024-01 row. Every posting after it falls between 5 and 8 March 2024.
    BusinessReportTest() {
        holdStock(P1, QStringLiteral("总库"), 20, "30");
        holdStock(P2, QStringLiteral("总库"), 20, "8");
        holdStock(P3, QStringLiteral("总库"), 10, "5");
        postPurchase(Purchase::Kind::Purchase, {{P3, 10}}, "5", "50");
        postSale(Sales::Kind::Sale, {{P1, 2}}, "50", "80", "10"); // 10 unpaid, cost 60
        postSale(Sales::Kind::Return, {{P1, 1}}, "50", "50");     // cost 30 back
        // The loss is 3 × 8 = 24, the gain 2 × 5 = 10 and the transfer 1 × 30 = 30. These are the
        // figures in the 7 March row and in its printed summary.
        postStock(StockDocument::Kind::Loss, QStringLiteral("总库"), {{P2, 3}}, "8");
        postStock(StockDocument::Kind::Overflow, QStringLiteral("总库"), {{P3, 2}}, "5");
        postStock(StockDocument::Kind::Transfer, QStringLiteral("总库"), {{P1, 1}}, "30");
        postRepair({{P2, 1}}, "20", 0, "0", "20");
        // A customer receipt moves no goods and counts nowhere.
        exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,YS_je,SS_je,YH_je,XS_CB,dj_zt) "
             "values('SK2403080001','2024-03-08 09:00:00','00002','鸿运车行','总库',500,500,0,0,3)");
        // The invariants must still hold after all the postings. A failure here points at the
        // fixture data rather than at the report.
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }

    // "rq|入库|出库|营业|成本|优惠|欠款|利润|报损|报溢" per row.
    QStringList report(Span span, QDate from, QDate to, const QString& ware = BusinessReport::AllWarehouses) {
        // Each row becomes one string with the column order given above. A wrong figure therefore
        // shows its date and all its neighbours in the failure message.
        QStringList out;
        for (const BusinessReport::Row& r :
             BusinessReport::rows(db(), span, BusinessReport::range(span, from, to), ware))
            out << QStringList{r.rq,
                               r.received.toText(),
                               r.issued.toText(),
                               r.turnover.toText(),
                               r.salesCost.toText(),
                               r.discount.toText(),
                               r.unpaid.toText(),
                               r.profit.toText(),
                               r.loss.toText(),
                               r.gain.toText()}
                       .join('|');
        return out;
    }
};

TEST_F(BusinessReportTest, DailyRowsOfReceiptsIssuesTurnoverCostDebtAndProfit) {
    EXPECT_EQ(report(Span::Day, QDate(2024, 3, 5), QDate(2024, 3, 8)),
              (QStringList{
                  // The purchase: goods in only.
                  QStringLiteral("2024-03-05|50|0|0|0|0|0|0|0|0"),
                  // Sale 100 less the return 50 (issued and turnover), less the
                  // discount 10; cost 60 − 30; profit (100 − 10 − 60) − (50 − 30).
                  QStringLiteral("2024-03-06|0|50|40|30|10|10|10|0|0"),
                  // Gain 10 and transfer in 30; loss 24 and transfer out 30; the
                  // loss and the gain change the profit by −24 + 10.
                  QStringLiteral("2024-03-07|40|54|0|0|0|0|-14|-24|10"),
                  // The repair order: turnover, cost and profit, but its part
                  // line is not counted as issued; the receipt adds nothing.
                  QStringLiteral("2024-03-08|0|0|20|8|0|0|12|0|0"),
              }));
    // A one-day range returns the same 6 March row as the four-day query, so each day's row does
    // not depend on the rows around it.
    EXPECT_EQ(report(Span::Day, QDate(2024, 3, 6), QDate(2024, 3, 6)),
              QStringList{QStringLiteral("2024-03-06|0|50|40|30|10|10|10|0|0")});
}

TEST_F(BusinessReportTest, MonthlyRowsAndAWarehouseLimitBothMembers) {
    // February has no business and gets no row, so empty months are left out. The March row sums
    // the daily rows: received 50 + 40 = 90, issued 50 + 54 = 104, turnover 40 + 20 = 60, cost 30
    // + 8 = 38, profit 10 − 14 + 12 = 8.
    EXPECT_EQ(report(Span::Month, QDate(2024, 1, 20), QDate(2024, 3, 1)),
              (QStringList{QStringLiteral("2024-01|810|0|0|0|0|0|0|0|0"), // opening stock
                           QStringLiteral("2024-03|90|104|60|38|10|10|8|-24|10")}));
    // 分库 only received the transfer.
    EXPECT_EQ(report(Span::Day, QDate(2024, 3, 1), QDate(2024, 3, 31), QStringLiteral("分库")),
              QStringList{QStringLiteral("2024-03-07|30|0|0|0|0|0|0|0|0")});
}

TEST_F(BusinessReportTest, PrintedSummaryOfADayAndOfAMonth) {
    // Here the warehouse is an empty name, and the printed summary still labels it 所有仓库.
    const auto day = BusinessReport::rows(
        db(), Span::Day, BusinessReport::range(Span::Day, QDate(2024, 3, 7), QDate(2024, 3, 7)), {});
    // This is an ASSERT because day[0] is read next.
    ASSERT_EQ(day.size(), 1u);
    const PrintJob d = BusinessReport::summaryJob(db(), Span::Day, day[0], {});
    EXPECT_EQ(d.templateFile, QStringLiteral("mrbb.rmf"));
    EXPECT_FALSE(d.companyDetails);
    // 入库总额 40 is 调拔入库 30 plus 报溢入库 10, and 出库总额 54 is 调拔出库 30 plus 报损出库 24. The sales keys are
    // zero because 7 March had no sale.
    const QMap<QString, QString> expected{
        {QStringLiteral("统计日期"), QStringLiteral("2024-03-07")},
        {QStringLiteral("仓库名称"), QStringLiteral("所有仓库")},
        {QStringLiteral("入库总额"), QStringLiteral("40.00")},
        {QStringLiteral("出库总额"), QStringLiteral("54.00")},
        {QStringLiteral("营业总额"), QStringLiteral("0.00")},
        {QStringLiteral("销售成本"), QStringLiteral("0.00")},
        {QStringLiteral("优惠金额"), QStringLiteral("0.00")},
        {QStringLiteral("欠款金额"), QStringLiteral("0.00")},
        {QStringLiteral("当日报损"), QStringLiteral("24.00")},
        {QStringLiteral("当日报溢"), QStringLiteral("10.00")},
        {QStringLiteral("当日毛利"), QStringLiteral("-14.00")},
        {QStringLiteral("期初建帐"), QStringLiteral("0.00")},
        {QStringLiteral("进货入库"), QStringLiteral("0.00")},
        {QStringLiteral("采购退货"), QStringLiteral("0.00")},
        {QStringLiteral("调拔入库"), QStringLiteral("30.00")},
        {QStringLiteral("报溢入库"), QStringLiteral("10.00")},
        {QStringLiteral("销售出库"), QStringLiteral("0.00")},
        {QStringLiteral("销售退货"), QStringLiteral("0.00")},
        {QStringLiteral("配件退货金额"), QStringLiteral("0.00")},
        {QStringLiteral("配件销售金额"), QStringLiteral("0.00")},
        {QStringLiteral("调拔出库"), QStringLiteral("30.00")},
        {QStringLiteral("报损出库"), QStringLiteral("24.00")},
        {QStringLiteral("配件销售成本"), QStringLiteral("0.00")},
        {QStringLiteral("配件退货成本"), QStringLiteral("0.00")},
    };
    EXPECT_EQ(d.variables, expected);

    const auto month = BusinessReport::rows(
        db(), Span::Month, BusinessReport::range(Span::Month, QDate(2024, 3, 1), QDate(2024, 3, 1)),
        QStringLiteral("总库"));
    ASSERT_EQ(month.size(), 1u);
    // This job is limited to 总库, yet its profit of 8 equals the all-warehouse figure. The only
    // business in 分库 was the transfer, and a transfer does not change profit.
    const PrintJob m = BusinessReport::summaryJob(db(), Span::Month, month[0], QStringLiteral("总库"));
    EXPECT_EQ(m.templateFile, QStringLiteral("mybb.rmf"));
    // The month template spells the opening-stock key 期初建账, while the day job uses 期初建帐.
    const QStringList names{"仓库名称", "期初建账",     "进货入库",     "销售出库",
                            "销售退货", "配件退货金额", "配件销售金额", "当月报损",
                            "当月毛利", "配件销售成本", "配件退货成本"};
    QStringList values;
    for (const QString& n : names)
        values << n + '=' + m.variable(n);
    // Returns carry a negative sign here: 销售退货 and 配件退货金额 are −50, and 配件退货成本 is −30.
    EXPECT_EQ(values, (QStringList{"仓库名称=总库", "期初建账=0.00", "进货入库=50.00", "销售出库=100.00",
                                   "销售退货=-50.00", "配件退货金额=-50.00",
                                   "配件销售金额=120.00", // the sale 100 and the repair's part 20
                                   "当月报损=24.00", "当月毛利=8.00",
                                   "配件销售成本=68.00", // the sale and the repair order
                                   "配件退货成本=-30.00"}));
    // The day job's 帐 spelling must not also appear in the month job.
    EXPECT_FALSE(m.variables.contains(QStringLiteral("期初建帐")));
}

// Keeps the previews instead of showing them.
class PreviewStub : public ReportOutput {
public:
    // While the stub exists it stays registered as the current output, and its destructor clears
    // the registration. It therefore has to outlive the viewSummary call.
    PreviewStub() { ReportOutput::setCurrent(this); }
    ~PreviewStub() override { ReportOutput::setCurrent(nullptr); }
    // Each preview is kept in order, so the test can count them and read their variables.
    void preview(const Report& r, const OutputGuard&) override { previews.push_back(r); }
    bool print(const Report&, QString*) override { return false; }
    std::vector<Report> previews;
};

TEST_F(BusinessReportTest, ScreenQueriesBothPagesAndPreviewsTheSummaryOfTheCurrentRow) {
    // The shipped templates beside the program.
    ProgramFolder::copyTree(QCoreApplication::applicationDirPath() + "/../bin/report",
                            set.folder().file("report"));
    ScriptedMessages messages;
    TF_yybb form(dm(), messages);
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(form.PageControl1->currentIndex(), 0);
    EXPECT_EQ(form.ComboBox1->currentText(), QStringLiteral("所有仓库"));
    // The form starts by querying today, and no business exists for today.
    EXPECT_EQ(form.DayList->rowCount(), 0); // today: no business
    EXPECT_EQ(form.MonthList->rowCount(), 0);

    form.DateTimePicker1->setDate(QDate(2024, 3, 1));
    form.DateTimePicker2->setDate(QDate(2024, 3, 31));
    form.queryDays();
    EXPECT_EQ(form.DayList->rowCount(), 4);
    // Choosing a warehouse runs the query at once.
    form.ComboBox1->setCurrentIndex(form.ComboBox1->findText(QStringLiteral("分库")));
    // The DayList is read straight after the combo change, with no queryDays call, so picking a
    // warehouse must refresh it.
    ASSERT_EQ(form.DayList->rowCount(), 1);
    EXPECT_EQ(form.DayList->currentValue(QStringLiteral("rq")).toString(), QStringLiteral("2024-03-07"));

    form.PageControl1->setCurrentIndex(1);
    form.DateTimePicker3->setDate(QDate(2024, 3, 20));
    form.DateTimePicker4->setDate(QDate(2024, 3, 20));
    form.queryMonths();
    ASSERT_EQ(form.MonthList->rowCount(), 1);
    PreviewStub stub;
    // ComboBox1 still shows 分库, yet the month summary reports 所有仓库 with the all-warehouse profit
    // of 8 and loss of 24. The month page does not take its warehouse from that combo.
    form.viewSummary();
    ASSERT_EQ(stub.previews.size(), 1u);
    EXPECT_EQ(stub.previews[0].variable(QStringLiteral("统计日期")), QStringLiteral("2024-03"));
    EXPECT_EQ(stub.previews[0].variable(QStringLiteral("仓库名称")), QStringLiteral("所有仓库"));
    EXPECT_EQ(stub.previews[0].variable(QStringLiteral("当月毛利")), QStringLiteral("8.00"));
    EXPECT_EQ(stub.previews[0].variable(QStringLiteral("当月报损")), QStringLiteral("24.00"));
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(BusinessReportTest, ExportAndPrintNeedTheirRight) {
    ScriptedMessages messages;
    TF_yybb form(dm(), messages);
    OperatorContext& c = ctx();
    c.OperatorName = QStringLiteral("clerk");
    // With this rights string for the Other group, neither export nor print may open a dialog.
    // Each call instead logs exactly one noPermission message.
    c.OperatorRights[static_cast<std::size_t>(RightsGroup::Other)] = QStringLiteral("1111110");
    ModalScript script; // no dialog expected
    form.exportPage();
    form.printPage();
    EXPECT_TRUE(script.titles().isEmpty());
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[0].kind, "noPermission");
    EXPECT_EQ(messages.log[1].kind, "noPermission");
}

TEST(BusinessReportPresets, MonthPresetsIncludingLastMonthInJanuary) {
    struct Case {
        const char* name;
        QDate today, from, to;
    } cases[] = {
        {"本月", QDate(2024, 3, 15), QDate(2024, 3, 15), QDate(2024, 3, 15)},
        {"上月", QDate(2024, 3, 31), QDate(2024, 2, 29), QDate(2024, 2, 29)},
        {"上月", QDate(2025, 1, 10), QDate(2024, 12, 10), QDate(2024, 12, 10)},
        {"本年", QDate(2024, 3, 15), QDate(2024, 1, 1), QDate(2024, 3, 15)},
    };
    for (const Case& c : cases) {
        // 上月 keeps the day of the month where it can and clamps it where it cannot: 31 March gives
        // 29 February 2024, and 10 January 2025 gives 10 December 2024. 本年 runs from 1 January to
        // today.
        const auto p = BusinessReport::monthPreset(QString::fromUtf8(c.name), c.today);
        ASSERT_TRUE(p.has_value()) << c.name;
        EXPECT_EQ(p->first, c.from) << c.name;
        EXPECT_EQ(p->second, c.to) << c.name;
        const Period::Range r = BusinessReport::range(Span::Month, p->first, p->second);
        // For the month span, range widens from to the first day of its month, whatever day the
        // preset chose.
        EXPECT_EQ(r.from, QDate(c.from.year(), c.from.month(), 1).toString(Qt::ISODate)) << c.name;
    }
    // until is the first day of the month after the range, so December rolls over into January of
    // the next year.
    EXPECT_EQ(BusinessReport::range(Span::Month, QDate(2024, 12, 10), QDate(2024, 12, 10)).until,
              QStringLiteral("2025-01-01"));
}

} // namespace
