/*
 * Builds a sales summary form with four tabs: parts, part classes, customers and employees. Each
 * tab is a stacked page: page 0 has the summary grid above a caption label and the lines grid, and
 * page 1 has a bar chart. The shared filter widgets feed filters(). runQuery passes those filters
 * to SalesAnalysis::summary for the active tab only, then redraws that tab's bars. A click on a
 * summary row calls showLines, which reads the tab's key column from the current row and fills the
 * lines grid. currentDocument turns the current line into a document reference. kTabs, tabs and
 * SummaryTab share one index, so kTabs must stay in the enum's order.
 */
#include "TF_s_xshz.h"

#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "querychart.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QBarSeries>
#include <QBarSet>
#include <QButtonGroup>
#include <QChart>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLegend>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QVBoxLayout>
#include <QValueAxis>
#include <algorithm>

using SalesAnalysis::SummaryTab;

namespace {
using F = QueryColumn::Footer;

// The number columns of the class, customer and employee tabs.
QList<QueryColumn> mergedColumns(bool profitSums) {
    // profitSums decides whether cost and profit get a sum footer. The class tab passes false, so
    // its cost and profit show no total; the customer and employee tabs pass true.
    return {{"xssl", QStringLiteral("销售数量"), F::Sum},
            {"xsje", QStringLiteral("销售总额"), F::Sum, 2},
            {"thsl", QStringLiteral("退货数量"), F::Sum},
            {"thje", QStringLiteral("退货总额"), F::Sum, 2},
            {"zsl", QStringLiteral("数量合计"), F::Sum},
            {"zje", QStringLiteral("金额合计"), F::Sum, 2},
            {"cb", QStringLiteral("销售成本"), profitSums ? F::Sum : F::None, QueryColumn::Cost},
            {"lr", QStringLiteral("销售利润"), profitSums ? F::Sum : F::None, QueryColumn::Cost}};
}

// Per tab: the key, the name the lines' label shows, the bars' label, the
// label's caption.
struct TabInfo {
    // The column of the current summary row whose value showLines hands to summaryLines.
    const char* key;
    // The column whose value showLines appends to the caption; on the class tab it differs from
    // the key (splx shown, lxid queried).
    const char* shown;
    // The column drawBars takes as the label of each bar.
    const char* barLabel;
    const char* caption;
};
// Read by int(SummaryTab), the same index as tabs; for example, index 2 (customers) queries lines
// by khid but shows khmc in the label.
const TabInfo kTabs[] = {
    {"spid", "spid", "spmc", "商品编号："},
    {"lxid", "splx", "splx", "商品类型："},
    {"khid", "khmc", "khmc", "客户名称："},
    {"ygmc", "ygmc", "ygmc", "员工名称："},
};
} // namespace

TF_s_xshz::TF_s_xshz(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_s_xshz"), QStringLiteral("销售汇总报表"), parent),
      trees_(trees) {

    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("单据号/商品："),
                         QStringLiteral("也可以输入其它的相关信息进行查询"));
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("单据类型："), SalesQuery::docKindChoices());
    AdvComboBox2 = addWarehouseChoice("AdvComboBox2", QStringLiteral("仓库名称："), true);
    AdvComboBox4 = addEmployeeChoice("AdvComboBox4", QStringLiteral("经办人："));
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("商品类型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有类型"));
    AdvEditBtn2 = addCustomerBox("AdvEditBtn2", QStringLiteral("客户/会员："),
                                 QStringLiteral("可以输入客户或会员编号、名称、简码查询"));

    // "表格显示" / "图表显示" switch every tab at once.
    const DisplaySwitch shows = makeDisplaySwitch(this);
    GridButton = shows.grid;
    ChartButton = shows.chart;
    // Beside each other left of "退出", as in the purchase summary.
    toolbar()->insertWidget(toolbar()->count() - 1, GridButton);
    // Each insert goes before the current last item. With 5 items, the grid button goes to index 4
    // and the last item moves to 5; the chart button then goes to index 5, so it lands right after
    // the grid button.
    toolbar()->insertWidget(toolbar()->count() - 1, ChartButton);
    // Page 1 of every stack is the chart page and page 0 the split grid page, matching the order
    // of addWidget in addTab; a false toggle brings every tab back to its grids.
    connect(ChartButton, &QRadioButton::toggled, this, [this](bool on) {
        for (Tab& t : tabs)
            t.stack->setCurrentIndex(on ? 1 : 0);
    });

    addTab(SummaryTab::Parts, QStringLiteral("按商品汇总"), "DBGridEh1", "DBGridEh2",
           {{"spid", QStringLiteral("商品编码")},
            {"spmc", QStringLiteral("商品名称")},
            {"dw", QStringLiteral("单位")},
            {"gg", QStringLiteral("规格")},
            {"splx", QStringLiteral("商品类型")},
            {"xssl", QStringLiteral("销售数量"), F::Sum},
            {"thsl", QStringLiteral("退货数量"), F::Sum},
            {"zsl", QStringLiteral("总数量"), F::Sum},
            {"dj", QStringLiteral("平均单价"), F::None, QueryColumn::Price},
            {"zje", QStringLiteral("总金额"), F::Sum, 2},
            {"cb", QStringLiteral("销售成本"), F::Sum, QueryColumn::Cost},
            {"lr", QStringLiteral("销售利润"), F::Sum, QueryColumn::Cost}},
           QStringLiteral("商品汇总图表"));
    addTab(SummaryTab::Classes, QStringLiteral("按商品类型汇总"), "DBGridEh3", "DBGridEh4",
           QList<QueryColumn>{{"splx", QStringLiteral("商品类型")}} + mergedColumns(false),
           QStringLiteral("商品汇总图表"));
    addTab(SummaryTab::Customers, QStringLiteral("按客户汇总"), "DBGridEh5", "DBGridEh6",
           QList<QueryColumn>{{"khmc", QStringLiteral("客户名称/会员")}} + mergedColumns(true),
           QStringLiteral("客户汇总图表"));
    addTab(SummaryTab::Employees, QStringLiteral("按员工汇总"), "DBGridEh7", "DBGridEh8",
           QList<QueryColumn>{{"ygmc", QStringLiteral("员工名称")}} + mergedColumns(true),
           QStringLiteral("员工汇总图表"));
    setActiveView(0);
    finishSetup();
}

void TF_s_xshz::addTab(SummaryTab which, const QString& title, const char* grid, const char* linesGrid,
                       const QList<QueryColumn>& columns, const QString& chartTitle) {
    // The same i indexes tabs and kTabs, and names the label LinesLabel1 to LinesLabel4.
    const int i = int(which);
    Tab& t = tabs[i];
    auto* page = new QStackedWidget(this);
    t.stack = page;
    t.summary = makeList(grid, columns, title, page);
    t.summary->model()->setShape(SalesAnalysis::summaryShape()); // a summary, computed once per run
    // Only the part tab counts its rows.
    if (which != SummaryTab::Parts) {
        // In these tabs, columns[0] is the one prepended name column and columns[1] is xssl, the
        // first of mergedColumns. So the name's footer is cleared and the sums start at xssl.
        t.summary->grid()->setFooter(columns[0].field, DataGrid::FooterKind::None);
        t.summary->grid()->setFooter(columns[1].field, DataGrid::FooterKind::Sum);
    }
    // The price column of the lines reads "销售单价" on the class tab and "售价" on the others.
    t.lines =
        makeList(linesGrid,
                 {{"id", QStringLiteral("单据号")},
                  {"Date_Time", QStringLiteral("日期")},
                  {"DW_Name", QStringLiteral("客户/会员")},
                  {"W_Name", QStringLiteral("仓库名称")},
                  {"P_ID", QStringLiteral("商品编码")},
                  {"P_Name", QStringLiteral("商品名称")},
                  {"P_Unit", QStringLiteral("单位")},
                  {"Dj", which == SummaryTab::Classes ? QStringLiteral("销售单价") : QStringLiteral("售价"),
                   F::None, QueryColumn::Price},
                  {"Sl", QStringLiteral("销售数量"), F::Sum},
                  {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                 title, page);
    auto* header = new QWidget(page);
    auto* headerRow = new QHBoxLayout(header);
    headerRow->setContentsMargins(4, 2, 4, 2);
    headerRow->addWidget(new QLabel(QStringLiteral("该商品进退明细"), header));
    headerRow->addSpacing(24);
    // Starts as the bare caption; showLines appends the current row's shown value.
    t.linesLabel = new QLabel(QString::fromUtf8(kTabs[i].caption), header);
    t.linesLabel->setObjectName(QStringLiteral("LinesLabel%1").arg(i + 1));
    headerRow->addWidget(t.linesLabel);
    headerRow->addStretch();
    // Added first, so the split page is stack index 0, which the chart switch relies on.
    page->addWidget(splitPage(t.summary, header, t.lines));

    auto* chartPage = new QWidget(page);
    t.chart = makeChart(chartPage);
    t.chart->setTitle(chartTitle);
    t.byAmount = new QRadioButton(QStringLiteral("按总金额显示"), chartPage);
    t.byQuantity = new QRadioButton(QStringLiteral("按总数量显示"), chartPage);
    // Amount is the default measure: drawChart plots zje until the quantity button is checked. The
    // group keeps the two buttons exclusive.
    t.byAmount->setChecked(true);
    auto* measures = new QButtonGroup(chartPage);
    measures->addButton(t.byAmount);
    measures->addButton(t.byQuantity);
    auto* measureRow = new QHBoxLayout;
    measureRow->addWidget(t.byAmount);
    measureRow->addWidget(t.byQuantity);
    measureRow->addStretch();
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->setContentsMargins(0, 0, 0, 0);
    chartLayout->addLayout(measureRow);
    chartLayout->addWidget(t.chart, 1);
    page->addWidget(chartPage);
    // The lambdas capture i, not t, so each redraw reads tabs[i] when it runs.
    connect(measures, &QButtonGroup::buttonClicked, this,
            [this, i] { guarded(messages_, Messages::SystemInfo(), [&] { drawChart(i); }); });
    // A title click orders the summary, and the bars follow.
    connect(t.summary->model(), &SqlListModel::sorted, this,
            [this, i] { guarded(messages_, Messages::SystemInfo(), [&] { drawChart(i); }); });

    // showLines works on activeView(), not on this tab's index; a click can only come from the tab
    // in sight.
    auto follow = [this] { guarded(messages_, Messages::SystemInfo(), [this] { showLines(); }); };
    connect(t.summary->grid(), &QAbstractItemView::clicked, this, follow);
    // Clicks on the frozen columns must follow too; the frozen view may not exist, hence the null
    // check.
    if (QTableView* frozen = t.summary->grid()->frozenView())
        connect(frozen, &QAbstractItemView::clicked, this, follow);
    addView(title, page, t.summary, title);
    followChart(t.summary, t.chart, [this, i] { drawChart(i); });
}

SalesAnalysis::Filters TF_s_xshz::filters() const {
    SalesAnalysis::Filters f;
    f.first = firstDay();
    f.last = lastDay();
    f.search = AdvEdit1->text();
    // currentIndex() is -1 when nothing is chosen; max clamps it to 0, the first document kind.
    f.kind = static_cast<SalesQuery::DocKind>(std::max(0, AdvComboBox1->currentIndex()));
    f.warehouse = choiceValue(AdvComboBox2);
    f.employee = choiceValue(AdvComboBox4);
    f.customer = AdvEditBtn2->text();
    f.classes = AdvEditBtn1->codes();
    return f;
}

void TF_s_xshz::runQuery() {
    const int i = activeView();
    // With no valid active view there is nothing to run; the other tabs keep their old rows.
    if (i < 0 || i >= int(tabs.size())) return;
    tabs[i].summary->runInOwnOrder(SalesAnalysis::summary(SummaryTab(i), filters()));
    // The bars are rebuilt right after the run so they match the new rows.
    drawChart(i);
}

void TF_s_xshz::drawChart(int i) {
    const Tab& t = tabs[i];
    // The quantity button selects zsl; otherwise the bars show zje.
    drawBars(t.chart, t.summary, QString::fromUtf8(kTabs[i].barLabel),
             t.byQuantity->isChecked() ? QStringLiteral("zsl") : QStringLiteral("zje"));
}

void TF_s_xshz::showLines() {
    const int i = activeView();
    if (i < 0 || i >= int(tabs.size())) return;
    Tab& t = tabs[i];
    const QString caption = QString::fromUtf8(kTabs[i].caption);
    // An empty summary resets the caption and clears the lines, so no lines of an earlier run stay
    // on screen.
    if (t.summary->rowCount() == 0) {
        t.linesLabel->setText(caption);
        t.lines->model()->clear();
        return;
    }
    t.linesLabel->setText(caption + t.summary->currentValue(QString::fromUtf8(kTabs[i].shown)).toString());
    const QString key = t.summary->currentValue(QString::fromUtf8(kTabs[i].key)).toString();
    t.lines->run(SalesAnalysis::summaryLines(SummaryTab(i), key, filters()));
}

std::optional<QueryFrame::DocumentRef> TF_s_xshz::currentDocument() const {
    const int i = activeView();
    if (i < 0 || i >= int(tabs.size())) return std::nullopt;
    const SqlList* lines = tabs[i].lines;
    // There is no document when the lines were never run (empty statement) or hold no rows.
    // Otherwise the current line's Zt and id, with the sales kinds, make the reference.
    if (lines->model()->statement().sql.isEmpty() || lines->rowCount() == 0) return std::nullopt;
    return MovementStatements::lineDocument(SalesQuery::kinds(),
                                            lines->currentValue(QStringLiteral("Zt")).toInt(),
                                            lines->currentValue(QStringLiteral("id")).toString());
}
