/*
 * Builds the sales report form per day; the monthly form reuses it through the protected
 * constructor with another Span. Pages holds the report grid DBGridEh1 above the lines grid
 * DBGridEh2 as page 0, and a line chart as page 1. runQuery first checks the period with
 * periodRefusal, then runs salesReport for the chosen operator. Moving the current report row
 * calls showLines, which runs reportLines for that row's rq. The chart is redrawn on switching to
 * the chart view, on changing the measure, and on every model reset while the chart is in sight.
 */
#include "TF_s_xsrb.h"

#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "querychart.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "uselogview.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using F = QueryColumn::Footer;

// Creates a radio button with the given caption and with its object name taken from the Latin-1
// name.
QRadioButton* radio(const char* name, const QString& caption, QWidget* parent) {
    auto* r = new QRadioButton(caption, parent);
    r->setObjectName(QString::fromLatin1(name));
    return r;
}
} // namespace

// The daily form: Span::Day with the daily form name and caption.
TF_s_xsrb::TF_s_xsrb(TDM& dm, Messages& messages, QWidget* parent)
    : TF_s_xsrb(dm, messages, SalesReports::Span::Day, QStringLiteral("F_s_xsrb"), QStringLiteral("销售日报"),
                parent) {}

TF_s_xsrb::TF_s_xsrb(TDM& dm, Messages& messages, SalesReports::Span span, const QString& formName,
                     const QString& caption, QWidget* parent)
    : TF_QueryFrame(dm, messages, formName, caption, parent), span_(span) {
    // day picks the period column title ("日期" or "月份") and the chart title.
    const bool day = span == SalesReports::Span::Day;
    // Starts with just the AllOperators entry; it is replaced only when operatorChoices returns a
    // list inside guarded.
    QStringList operators{UseLogView::AllOperators};
    guarded(messages_, Messages::SystemInfo(), [&] { operators = UseLogView::operatorChoices(dm_.db()); });
    ComboBox1 = addChoice("ComboBox1", QStringLiteral("操作员："), operators);
    SpeedButton3->hide(); // a day is no stored document

    auto* display = new QWidget(this);
    auto* displayRow = new QHBoxLayout(display);
    displayRow->setContentsMargins(0, 0, 0, 0);
    const DisplaySwitch shows = makeDisplaySwitch(display);
    RadioButton1 = shows.grid;
    RadioButton2 = shows.chart;
    displayRow->addWidget(RadioButton1);
    displayRow->addWidget(RadioButton2);
    addFilterWidget(QStringLiteral("显示方式："), display);

    const QString period = day ? QStringLiteral("日期") : QStringLiteral("月份");
    DBGridEh1 = makeList("DBGridEh1",
                         {{"rq", period},
                          {"xssl", QStringLiteral("销售数量"), F::Sum},
                          {"xsje", QStringLiteral("销售金额"), F::Sum, 2},
                          {"xscb", QStringLiteral("销售成本"), F::Sum, QueryColumn::Cost},
                          {"xslr", QStringLiteral("销售利润"), F::Sum, QueryColumn::Cost},
                          {"ysje", QStringLiteral("应收金额"), F::Sum, 2},
                          {"ssje", QStringLiteral("实收金额"), F::Sum, 2},
                          {"yhje", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"qkje", QStringLiteral("欠款金额"), F::Sum, 2}},
                         caption);
    DBGridEh1->model()->setShape(SalesReports::summaryShape()); // a summary, computed once per run
    // Every figure has its sum; the count stands under the dates.
    DBGridEh1->grid()->setFooter(QStringLiteral("rq"), DataGrid::FooterKind::Count);
    DBGridEh1->grid()->setFooter(QStringLiteral("xssl"), DataGrid::FooterKind::Sum);
    DBGridEh2 = makeList("DBGridEh2",
                         {{"id", QStringLiteral("单据号")},
                          {"Date_Time", QStringLiteral("日期")},
                          {"DW_Name", QStringLiteral("客户名称")},
                          {"W_Name", QStringLiteral("仓库名称")},
                          {"P_ID", QStringLiteral("商品编码")},
                          {"P_Name", QStringLiteral("商品名称")},
                          {"P_Unit", QStringLiteral("单位")},
                          {"dj", QStringLiteral("单价"), F::None, QueryColumn::Price},
                          {"sl", QStringLiteral("销售数量"), F::Sum},
                          {"zje", QStringLiteral("总金额"), F::Sum, 2},
                          {"bz", QStringLiteral("备注")}},
                         caption + QStringLiteral("明细"));
    // Holds only the prefix until showLines appends the chosen row's rq.
    Label3 = new QLabel(QStringLiteral("当前日期："), this);

    auto* chartPage = new QWidget(this);
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    auto* measures = new QHBoxLayout;
    RadioButton3 = radio("RadioButton3", QStringLiteral("按销售总额显示"), chartPage);
    RadioButton4 = radio("RadioButton4", QStringLiteral("按销售利润显示"), chartPage);
    // RadioButton3 and RadioButton4 share chartPage as parent, so Qt's auto-exclusivity makes them
    // a pair. The sales amount is the default.
    RadioButton3->setChecked(true);
    measures->addWidget(RadioButton3);
    measures->addWidget(RadioButton4);
    measures->addStretch();
    chartLayout->addLayout(measures);
    Chart1 = makeChart(chartPage);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setTitle(day ? QStringLiteral("销售日报图表") : QStringLiteral("销售月报图表"));
    chartLayout->addWidget(Chart1, 1);

    // Page 0 holds the grids and page 1 the chart; the RadioButton2 handler switches by these
    // indexes.
    Pages = new QStackedWidget(this);
    Pages->addWidget(splitPage(DBGridEh1, Label3, DBGridEh2));
    Pages->addWidget(chartPage);
    addView(caption, Pages, DBGridEh1, caption);

    followCurrentRow(DBGridEh1, [this] { showLines(); });
    auto redraw = [this] { guarded(messages_, Messages::SystemInfo(), [this] { drawChart(); }); };
    // Only a switch to the chart redraws it; going back to the grids just flips the page.
    connect(RadioButton2, &QRadioButton::toggled, this, [this, redraw](bool chart) {
        Pages->setCurrentIndex(chart ? 1 : 0);
        if (chart) redraw();
    });
    // Only RadioButton3 is connected: checking RadioButton4 unchecks it, so its toggled signal
    // fires for either choice.
    connect(RadioButton3, &QRadioButton::toggled, this, redraw);
    // A title click orders the report anew: the chart follows the order shown.
    connect(DBGridEh1->model(), &QAbstractItemModel::modelReset, this, [this, redraw] {
        // While the grids are shown the redraw is skipped; it happens when RadioButton2 is next
        // checked.
        if (RadioButton2->isChecked()) redraw();
    });
    // The chart in sight keeps the report following the books; it redraws
    // as the report runs again.
    followChart(DBGridEh1, Chart1);
    finishSetup();
}

void TF_s_xsrb::runQuery() {
    const QString refusal = SalesReports::periodRefusal(firstDay(), lastDay());
    // A non-empty refusal is shown as information and nothing runs, so the grid keeps its previous
    // rows.
    if (!refusal.isEmpty()) {
        messages_.information(Messages::SystemInfo(), refusal);
        return;
    }
    DBGridEh1->clearFilter();
    // Any earlier filter on the report is dropped before the new statement runs.
    DBGridEh1->run(SalesReports::salesReport(span_, firstDay(), lastDay(), choiceValue(ComboBox1)));
}

void TF_s_xsrb::showLines() {
    // rq is empty both without rows and when the current row's rq is empty; either way the label
    // is reset and the lines are cleared.
    const QString rq =
        DBGridEh1->rowCount() > 0 ? DBGridEh1->currentValue(QStringLiteral("rq")).toString() : QString();
    if (rq.isEmpty()) {
        Label3->setText(QStringLiteral("当前日期："));
        DBGridEh2->model()->clear();
        return;
    }
    Label3->setText(QStringLiteral("当前日期：") + rq);
    // span_ goes with rq, so the monthly form asks for the lines of a month rather than a day.
    DBGridEh2->run(SalesReports::reportLines(span_, rq, choiceValue(ComboBox1)));
}

void TF_s_xsrb::drawChart() {
    // An empty report leaves an empty chart rather than the previous line.
    if (DBGridEh1->rowCount() == 0) {
        Chart1->clear();
        return;
    }
    QStringList labels;
    for (const QVariant& v : DBGridEh1->listedValues(QStringLiteral("rq")))
        labels << v.toString();
    QList<double> values;
    const QString field = RadioButton4->isChecked() ? QStringLiteral("xslr") : QStringLiteral("xsje");
    // Labels and values come from the same listed rows, so point k pairs the k-th rq with the k-th
    // xsje or xslr.
    for (const QVariant& v : DBGridEh1->listedValues(field))
        values << v.toDouble();
    Chart1->setLine(labels, values, QueryChart::PointColours::EachPoint);
}
