#include "TF_P_cghz.h"
#include "TF_p_ghssjgz.h"
#include "TF_p_ghsspxs.h"
#include "TF_p_jhyfx.h"
#include "TF_p_jjfx.h"
#include "TF_p_jjfx_tb.h"
#include "datagrid.h"
#include "modal.h"
#include "purchasefixture.h"
#include "querychart.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QLineSeries>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace Purchase;

namespace {

// Ten purchases of 刹车片 from 华通汽配, one a day up to today, at 10, 11,
// … 19; today also 机油滤清器 4 × 3.5 and a return of 2 刹车片 at 19; and
// 火花塞 5 × 2.2 from 远大配件 yesterday. The operator's chart colours are
// 0x010101 … 0x090909.
class AnalysisScreensTest : public PurchaseTest {
protected:
    void SetUp() override {
        ctx().ChartColors = {0x010101, 0x020202, 0x030303, 0x040404, 0x050505,
                             0x060606, 0x070707, 0x080808, 0x090909};
        ctx().UserWarehouses = {QStringLiteral("总库"), QStringLiteral("分库")};
        for (int i = 0; i < 10; ++i) {
            PurchaseHeader h = header(today.addDays(i - 9));
            line(h, QStringLiteral("00001"), 1, QByteArray::number(10 + i).constData());
            if (i == 9) line(h, QStringLiteral("00002"), 4, "3.5");
            postIt(h);
        }
        PurchaseHeader r = returnHeader(today);
        line(r, QStringLiteral("00001"), 2, "19");
        postIt(r);
        PurchaseHeader other = header(today.addDays(-1));
        other.supplierId = QStringLiteral("00002");
        other.supplierName = QStringLiteral("远大配件");
        line(other, QStringLiteral("00003"), 5, "2.2");
        postIt(other);
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002'");
        trees.loadAll(db());
    }
    void postIt(const PurchaseHeader& h) {
        PurchaseDocument d = document(h);
        ASSERT_EQ(post(d).status, PostResult::Status::Posted);
    }
    QColor colour(int i) { return QColor::fromRgb(QRgb(ctx().ChartColors[std::size_t(i % 9)])); }

    const QDate today = QDate::currentDate();
    CategoryTrees trees;
    ScriptedMessages messages;
};

// Opens the chart window through the modal handler and keeps what it showed.
struct ShownChart {
    QString title;
    QStringList labels;
    QList<double> values;
    QList<QColor> colours;
    int shown = 0;
    ModalHandler previous;
    ShownChart() {
        previous = setModalHandler([this](QDialog& dialog) {
            auto* window = dynamic_cast<TF_p_jjfx_tb*>(&dialog);
            if (!window) return int(QDialog::Rejected);
            ++shown;
            title = window->title();
            labels = window->labels();
            values = window->values();
            auto* line = qobject_cast<QLineSeries*>(window->Chart3->chart()->series().value(0));
            for (int i = 0; line && i < line->count(); ++i)
                colours << line->pointConfiguration(i)
                               .value(QXYSeries::PointConfiguration::Color)
                               .value<QColor>();
            return int(QDialog::Rejected);
        });
    }
    ~ShownChart() { setModalHandler(previous); }
};

} // namespace

// The summary opens empty and queries its active tab only; its chart takes the
// rows in the summary's order and the operator's colours; the lines of the
// current row show under it; a title click orders the summary in SQL.
TEST_F(AnalysisScreensTest, PurchaseSummaryQueriesTheActiveTabAndDrawsItsBars) {
    TF_P_cghz form(dm(), messages, &trees);
    EXPECT_EQ(form.objectName(), "F_P_cghz");
    EXPECT_EQ(form.PageControl1->count(), 3);
    SqlList* parts = form.tab(TF_P_cghz::PartsView).summary;
    SqlList* suppliers = form.tab(TF_P_cghz::SuppliersView).summary;
    EXPECT_EQ(parts->rowCount(), 0); // nothing at opening

    form.DateTimePicker1->setDate(today.addDays(-30));
    form.query();
    ASSERT_EQ(parts->rowCount(), 3);
    EXPECT_EQ(suppliers->rowCount(), 0);                        // the other tabs wait for their own query
    EXPECT_EQ(parts->currentValue("spid").toString(), "00001"); // the largest amount first
    DataGrid* grid = parts->grid();
    EXPECT_EQ(grid->footerText(grid->columnOfField("zje")), "132.00"); // 145 − 38 + 14 + 11
    // The lines behind the current part: ten purchases and the return.
    EXPECT_EQ(form.tab(TF_P_cghz::PartsView).lines->rowCount(), 11);
    EXPECT_TRUE(form.tab(TF_P_cghz::PartsView).linesHeader->text().endsWith("商品编号：00001"));

    QueryChart* chart = form.tab(TF_P_cghz::PartsView).chart;
    EXPECT_EQ(chart->labels(), (QStringList{"刹车片", "机油滤清器", "火花塞"}));
    ASSERT_EQ(chart->valueCount(), 3);
    EXPECT_NEAR(chart->values()[0], 107, 1e-9);
    EXPECT_NEAR(chart->values()[2], 11, 1e-9);
    auto* bars = qobject_cast<QBarSeries*>(chart->chart()->series().value(0));
    ASSERT_TRUE(bars);
    EXPECT_EQ(bars->barSets()[1]->color(), colour(1));
    form.tab(TF_P_cghz::PartsView).byQuantity->click();
    EXPECT_EQ(chart->values(), (QList<double>{8, 4, 5}));

    // "图表显示" turns every tab to its chart.
    form.RadioButton2->click();
    EXPECT_EQ(form.tab(TF_P_cghz::SuppliersView).stack->currentIndex(), 1);
    form.RadioButton1->click();

    // A title click orders in SQL, the operator's row staying current; the
    // chart keeps its rows.
    parts->model()->sort(grid->columnOfField("zje"), Qt::AscendingOrder);
    EXPECT_EQ(parts->currentValue("spid").toString(), "00001");
    EXPECT_EQ(chart->labels().first(), "刹车片");

    form.setActiveView(TF_P_cghz::SuppliersView);
    form.query();
    ASSERT_EQ(suppliers->rowCount(), 2);
    EXPECT_EQ(form.tab(TF_P_cghz::SuppliersView).chart->labels(), (QStringList{"华通汽配", "远大配件"}));
    // The supplier's name typed in part filters nothing but finds nothing.
    form.AdvEditBtn2->edit()->setText(QStringLiteral("远大"));
    form.query();
    EXPECT_EQ(suppliers->rowCount(), 0);
    EXPECT_EQ(form.tab(TF_P_cghz::SuppliersView).chart->valueCount(), 0);
    EXPECT_TRUE(messages.log.empty());
}

// "价格走势": the part of the current line, its prices in date order, each
// point in the next chart colour, the tenth in the first again.
TEST_F(AnalysisScreensTest, PriceAnalysisDrawsTheTrendOfTheCurrentPart) {
    TF_p_jjfx form(dm(), messages, &trees);
    EXPECT_EQ(form.TrendButton->text(), "价格走势");
    ShownChart shown;
    form.TrendButton->click(); // an empty list draws nothing
    EXPECT_EQ(shown.shown, 0);

    form.DateTimePicker1->setDate(today.addDays(-30));
    form.query();
    EXPECT_EQ(form.Lines->rowCount(), 12); // purchases only, no return
    // Ordered by price downwards, the current line is the dearest brake pad.
    form.Lines->model()->sort(form.Lines->grid()->columnOfField("dj"), Qt::DescendingOrder);
    ASSERT_EQ(form.Lines->currentValue("P_ID").toString(), "00001");
    form.TrendButton->click();
    ASSERT_EQ(shown.shown, 1);
    EXPECT_EQ(shown.title, "进价走势图(商品名称：刹车片)");
    ASSERT_EQ(shown.values.size(), 10);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(shown.values[i], 10 + i) << i;
        EXPECT_EQ(shown.labels[i], today.addDays(i - 9).toString(Qt::ISODate)) << i;
        EXPECT_EQ(shown.colours.value(i), colour(i)) << i;
    }
    EXPECT_EQ(shown.colours.value(9), colour(0));

    // The search narrows the chart as it narrows the list.
    form.AdvEdit1->setText(QStringLiteral("机油"));
    form.query();
    ASSERT_EQ(form.Lines->rowCount(), 1);
    form.TrendButton->click();
    EXPECT_EQ(shown.title, "进价走势图(商品名称：机油滤清器)");
    EXPECT_EQ(shown.values, (QList<double>{3.5}));
    EXPECT_TRUE(messages.log.empty());
}

// The month pivot shows the months up to the day's month; its chart has all
// twelve, each month in its colour.
TEST_F(AnalysisScreensTest, MonthlyAnalysisShowsMonthsSoFarAndChartsTwelve) {
    const QDate march(today.year(), 3, 15);
    TF_p_jhyfx form(dm(), messages, &trees, nullptr, march);
    DataGrid* grid = form.Pivot->grid();
    EXPECT_FALSE(grid->isColumnHidden(grid->columnOfField("je3")));
    EXPECT_TRUE(grid->isColumnHidden(grid->columnOfField("sl4")));
    EXPECT_TRUE(grid->isColumnHidden(grid->columnOfField("je12")));
    EXPECT_FALSE(form.DateTimePicker1->isVisibleTo(&form));

    form.query();
    ASSERT_GE(form.Pivot->rowCount(), 2);
    ASSERT_TRUE(form.Pivot->locate("spid", QStringLiteral("00002")));
    ShownChart shown;
    form.showMonthChart(true);
    ASSERT_EQ(shown.shown, 1);
    EXPECT_EQ(shown.title, "商品月分析图(商品名称：机油滤清器)");
    EXPECT_EQ(shown.labels.size(), 12);
    EXPECT_EQ(shown.labels.first(), "一月");
    QList<double> expected(12, 0.0);
    expected[today.month() - 1] = 14;
    EXPECT_EQ(shown.values, expected);
    EXPECT_EQ(shown.colours.value(9), colour(0)); // October takes January's colour
    form.showMonthChart(false);
    expected[today.month() - 1] = 4;
    EXPECT_EQ(shown.values, expected);
    EXPECT_TRUE(messages.log.empty());
}

// The events newest first; "查看单据" opens the row's stored document.
TEST_F(AnalysisScreensTest, SupplierEventsOpenTheRowsDocument) {
    TF_p_ghssjgz form(dm(), messages);
    EXPECT_EQ(form.Events->rowCount(), 0);
    form.DateTimePicker1->setDate(today.addDays(-30));
    form.query();
    EXPECT_EQ(form.Events->rowCount(), 12);
    form.AdvComboBox1->setCurrentIndex(2); // 退货事件 runs at once
    ASSERT_EQ(form.Events->rowCount(), 1);
    EXPECT_EQ(form.Events->currentValue("sjlx").toString(), "采购退货");
    std::vector<QueryFrame::DocumentRef> opened;
    form.documentOpener = [&](const QueryFrame::DocumentRef& ref) { opened.push_back(ref); };
    form.SpeedButton3->click();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].kind, StoredDocument::TH);
    EXPECT_TRUE(messages.log.empty());
}

// Supplier goods sales: one row per supplier and part; the lines of the
// current part follow the radio buttons.
TEST_F(AnalysisScreensTest, SupplierSalesListThePartsLines) {
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_ID,DW_Name) "
         "values('CK1',4,'销售','00001',30,3,12,:v0,'总库','00002','客户')",
         {today.toString(Qt::ISODate) + QStringLiteral(" 09:00:00")});
    TF_p_ghsspxs form(dm(), messages);
    form.DateTimePicker1->setDate(today.addDays(-30));
    form.query();
    ASSERT_EQ(form.Summary->rowCount(), 3);
    ASSERT_TRUE(form.Summary->locate("spid", QStringLiteral("00001")));
    EXPECT_EQ(form.Summary->currentValue("xssl").toDouble(), 3);
    EXPECT_EQ(form.Lines->rowCount(), 12);
    form.RadioButton3->click();
    EXPECT_EQ(form.Lines->rowCount(), 1);
    form.RadioButton2->click();
    EXPECT_EQ(form.Lines->rowCount(), 11);
    EXPECT_TRUE(messages.log.empty());
}
