/*
 * Screen tests for the staff, customer-event, part-tracking, daily, monthly and monthly-part sales
 * reports. They all share one fixture: 刹车片 bought in yesterday, then sold today and partly
 * returned. Each test drives a form as an operator would, by setting boxes, pages and dates and
 * calling query, and then reads rows, labels and chart points. TearDown turns any message still in
 * the log into a failure, so a test that expects a message has to clear the log once it has
 * checked it.
 */
#include "TF_p_jjfx_tb.h"
#include "TF_s_khsjgz.h"
#include "TF_s_xsrb.h"
#include "TF_s_xsyb.h"
#include "TF_s_xsyfx.h"
#include "TF_s_ygxsfx.h"
#include "TF_spxsfx.h"
#include "datagrid.h"
#include "modals.h"
#include "numberedit.h"
#include "querychart.h"
#include "salesfixture.h"
#include "sqllist.h"

#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QStackedWidget>

namespace {

// Today 张三 sells 10 刹车片 at 50 to 鸿运车行 and takes 2 back; 刹车片 was
// bought from 甲供应商 yesterday and fits 丰田.
class SalesReportsScreenTest : public SalesTest {
protected:
    void SetUp() override {
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002' where P_ID='00001'");
        // Stock is held at 95 and then raised to 100, the KC_sl that the purchase row below
        // records after its 5 came in.
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 95, "30");
        exec("update Stock set Part_SL=100 where P_ID='00001'");
        // A purchase (Zt 2) of 5 at 30 from 甲供应商 at 10:00 yesterday; its date is bound to :v0 as
        // yyyy-MM-dd hh:mm:ss.
        exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,wx_zt,KC_sl) "
             "values('RK1',2,'进货入库','00001',30,5,30,:v0,'admin','总库','甲供应商',0,100)",
             {QDate::currentDate().addDays(-1).toString(QStringLiteral("yyyy-MM-dd")) +
              QStringLiteral(" 10:00:00")});
        for (auto [kind, qty] : {std::pair{Sales::Kind::Sale, 10.0}, std::pair{Sales::Kind::Return, 2.0}}) {
            Sales::SalesHeader h = header(kind, QDate::currentDate());
            line(h, QStringLiteral("00001"), qty, "50");
            Sales::SalesDocument d = document(kind, h);
            ASSERT_EQ(post(d).status, Sales::PostResult::Status::Posted);
            numbers << h.number;
        }
    }
    void TearDown() override {
        // Runs after every test, so any message left unchecked fails the test even when the test
        // body made no empty-log check of its own.
        for (const auto& e : messages.log)
            ADD_FAILURE() << "unexpected message " << e.kind.toStdString() << ": " << e.text.toStdString();
    }
    QStringList numbers; // the sale's and the return's
    ScriptedMessages messages;
};

} // namespace

TEST_F(SalesReportsScreenTest, StaffSalesRunTheActivePageAndTheCommission) {
    TF_s_ygxsfx form(dm(), messages, nullptr);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0); // nothing runs at creation
    form.query();
    // 张三 handled both documents, which gives one staff row with 400 = (10 − 2) × 50.
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh1->currentValue(QStringLiteral("ygmc")).toString(), "张三");
    EXPECT_EQ(Currency::fromVariant(form.DBGridEh1->currentValue(QStringLiteral("zje"))), C("400"));
    EXPECT_EQ(form.DBGridEh2->rowCount(), 0); // only the page shown

    form.setActiveView(TF_s_ygxsfx::LinesView);
    form.ComboBox1->setCurrentText(QStringLiteral("张三")); // a change runs the page
    // The lines page lists the sale and the return as two separate rows.
    EXPECT_EQ(form.DBGridEh2->rowCount(), 2);

    exec("update PersonnelBasic set Personnel_Tc=1 where Personnel_Name='张三'");
    // A commission of 2 on each of the two rows with Zt 4 or 5 adds up to the 4 checked below.
    exec("update StockChange set tcje=2 where Zt in (4,5)");
    form.setActiveView(TF_s_ygxsfx::CommissionView);
    EXPECT_FALSE(form.AdvEditBtn1->isEnabled());
    form.query();
    ASSERT_EQ(form.DBGridEh3->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh3->currentValue(QStringLiteral("tcms")).toString(), "按商品销售提成");
    EXPECT_EQ(Currency::fromVariant(form.DBGridEh3->currentValue(QStringLiteral("tcje"))), C("4"));
    ASSERT_EQ(form.DBGridEh4->rowCount(), 1); // its per-item lines, per part and price
    // The sale and the return share one part and one price, so they fold into a single line of 8.
    EXPECT_DOUBLE_EQ(form.DBGridEh4->currentValue(QStringLiteral("sl")).toDouble(), 8);
    EXPECT_TRUE(form.Label5->text().endsWith(QStringLiteral("张三")));
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(SalesReportsScreenTest, CustomerEventsOpenTheReturnAsAReturn) {
    TF_s_khsjgz form(dm(), messages);
    std::optional<QueryFrame::DocumentRef> opened;
    form.documentOpener = [&](const QueryFrame::DocumentRef& ref) { opened = ref; };
    form.ComboBox1->setCurrentIndex(2); // 退货事件
    // The combo change runs the query by itself, and only the return is left.
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh1->currentValue(QStringLiteral("sjlx")).toString(), "销售退货");
    form.openDocument();
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->kind, StoredDocument::XSTH);
    // The opener receives the return's own number, as recorded by SetUp.
    EXPECT_EQ(opened->id, numbers[1]);

    form.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 2);
    form.AdvEditBtn1->edit()->setText(QStringLiteral("鸿运")); // typed, not chosen
    form.query();
    // Text typed into the box without choosing an entry matches no customer, so the list comes
    // back empty.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(SalesReportsScreenTest, PartSalesTrackingFollowsItsChoice) {
    TF_spxsfx form(dm(), messages);
    EXPECT_FALSE(form.DateTimePicker1->isVisibleTo(&form));
    form.Edit1->setText(QStringLiteral("1"));
    form.query();
    EXPECT_EQ(form.DBGridEh1->rowCount(), 1); // sold today after 14:00, a day after 10:00 yesterday
    form.Edit1->setText(QStringLiteral("2"));
    form.query();
    // With a gap of 2 days, no row qualifies any more.
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    form.RadioButton2->setChecked(true);
    form.query();
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    // Once the sale rows become Zt 1, 刹车片 has no sale, so the RadioButton2 choice lists it
    // together with the supplier it came from.
    exec("update StockChange set Zt=1 where Zt=4"); // as if never sold
    form.query();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh1->currentValue(QStringLiteral("dwname")).toString(), "甲供应商");
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(SalesReportsScreenTest, DailyReportChecksThePeriodAndDrawsEveryDay) {
    TF_s_xsrb form(dm(), messages);
    const QDate today = QDate::currentDate();
    form.DateTimePicker1->setDate(today.addDays(1));
    form.query();
    // A start date after the end date is refused with one message, and the query doesn't run.
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    EXPECT_EQ(messages.log[0].text, "开始日期不能大于截止日期！");
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    // Cleared so that TearDown doesn't report the expected message as a failure.
    messages.log.clear();

    form.DateTimePicker1->setDate(today.addDays(-11));
    form.query();
    // From today − 11 to today inclusive is 12 days, and each day gets a row even when it has no
    // sales.
    ASSERT_EQ(form.DBGridEh1->rowCount(), 12);
    form.DBGridEh1->locate(QStringLiteral("rq"), today.toString(QStringLiteral("yyyy-MM-dd")));
    EXPECT_EQ(Currency::fromVariant(form.DBGridEh1->currentValue(QStringLiteral("xsje"))), C("400"));
    // Finding today's row fills the day's lines, which are the sale and the return.
    EXPECT_EQ(form.DBGridEh2->rowCount(), 2); // the day's lines
    EXPECT_TRUE(form.Label3->text().endsWith(today.toString(QStringLiteral("yyyy-MM-dd"))));

    form.RadioButton2->setChecked(true);
    EXPECT_EQ(form.Pages->currentIndex(), 1);
    // The chart takes one point per row, so it has 12 points, the last one being today's 400.
    ASSERT_EQ(form.Chart1->valueCount(), 12);
    EXPECT_EQ(form.Chart1->values().last(), 400.0);
    auto* series = qobject_cast<QLineSeries*>(form.Chart1->chart()->series().value(0));
    ASSERT_NE(series, nullptr);
    // Colours cycle through ChartColors by i % 9, so points 9 to 11 reuse the first three colours.
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(series->pointConfiguration(i).value(QXYSeries::PointConfiguration::Color).value<QColor>(),
                  QColor::fromRgb(QRgb(ctx().ChartColors[i % 9])))
            << i;
    form.RadioButton4->setChecked(true); // the profits: (50 − 30) × 8
    EXPECT_EQ(form.Chart1->values().last(), 160.0);
}

TEST_F(SalesReportsScreenTest, MonthlyReportPresetsRunPerMonth) {
    TF_s_xsyb form(dm(), messages);
    const QDate today = QDate::currentDate();
    // 本年 gives one row per month from January up to the current month, so the count equals
    // today.month().
    form.applyMonthPreset(QStringLiteral("本年"), today);
    ASSERT_EQ(form.DBGridEh1->rowCount(), today.month());
    form.DBGridEh1->locate(QStringLiteral("rq"), today.toString(QStringLiteral("yyyy-MM")));
    EXPECT_DOUBLE_EQ(form.DBGridEh1->currentValue(QStringLiteral("xssl")).toDouble(), 8);
    form.applyMonthPreset(QStringLiteral("上月"), today);
    // 上月 gives a single row for the previous month, with 0 sold because every sale is dated today.
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    EXPECT_EQ(form.DBGridEh1->currentValue(QStringLiteral("rq")).toString(),
              today.addMonths(-1).toString(QStringLiteral("yyyy-MM")));
    EXPECT_DOUBLE_EQ(form.DBGridEh1->currentValue(QStringLiteral("xssl")).toDouble(), 0);
    EXPECT_TRUE(messages.log.empty());
}

// The chart window gets all twelve months of the row, each month in its
// chart colour, October to December the first three again.
TEST_F(SalesReportsScreenTest, MonthlyPartSalesChartHasTwelveColouredMonths) {
    const QDate today = QDate::currentDate();
    // Two warehouses for the box, so that switching to 分库 below lands on a warehouse with no
    // sales.
    ctx().UserWarehouses = QStringList{QStringLiteral("总库"), QStringLiteral("分库")};
    TF_s_xsyfx form(dm(), messages, nullptr, today);
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    form.query();
    ASSERT_EQ(form.DBGridEh1->rowCount(), 1);
    DataGrid* grid = form.DBGridEh1->grid();
    // Columns je1 to je12 stand for months 1 to 12, and every month after the current one is
    // hidden.
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(grid->isColumnHidden(grid->columnOfField(QStringLiteral("je%1").arg(m))), m > today.month())
            << m;

    QStringList labels;
    QList<double> values;
    QList<QColor> colours;
    QString title;
    ModalScript script;
    // Queued before showChart so that it reads the modal chart window and then rejects it.
    script.then<TF_p_jjfx_tb>([&](TF_p_jjfx_tb& window) {
        labels = window.labels();
        values = window.values();
        title = window.title();
        auto* series = qobject_cast<QLineSeries*>(window.Chart3->chart()->series().value(0));
        if (series)
            for (int i = 0; i < series->count(); ++i)
                colours << series->pointConfiguration(i)
                               .value(QXYSeries::PointConfiguration::Color)
                               .value<QColor>();
        window.reject();
    });
    // By quantity, the row's 8 falls in the current month and the other eleven months are 0.
    form.showChart(TF_s_xsyfx::Measure::Quantity);
    ASSERT_EQ(values.size(), 12);
    EXPECT_EQ(labels.first(), "一月");
    EXPECT_EQ(labels.last(), "十二月");
    EXPECT_EQ(title, "商品月分析图(商品名称：刹车片)");
    for (int m = 1; m <= 12; ++m)
        EXPECT_EQ(values[m - 1], m == today.month() ? 8.0 : 0.0) << m;
    ASSERT_EQ(colours.size(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(colours[i], QColor::fromRgb(QRgb(ctx().ChartColors[i % 9]))) << i;

    // A warehouse without sales empties the list; the chart then shows nothing.
    form.ComboBox1->setCurrentText(QStringLiteral("分库"));
    EXPECT_EQ(form.DBGridEh1->rowCount(), 0);
    // With no row in the list, the chart call still has to raise no message; both the empty-log
    // check and TearDown hold it to that.
    form.showChart(TF_s_xsyfx::Measure::Amount);
    EXPECT_TRUE(messages.log.empty());
}
