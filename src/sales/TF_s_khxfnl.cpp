/*
 * Ranks customers and customer types by what they bought in a period, and lists the lines behind
 * them. Each ranking tab is a QStackedWidget with the list at page 0 and a bar chart at page 1.
 * One grid/chart radio pair switches both stacks together and is hidden on the lines tab. runQuery
 * fills only the active tab and then redraws that tab's chart. Charts are also redrawn after a
 * list is sorted and through followChart. No query runs at construction.
 */
#include "TF_s_khxfnl.h"

#include "TF_s_xshz.h"
#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "querychart.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTabWidget>

namespace {
using F = QueryColumn::Footer;

// Builds one ranking's columns: the key column, then sales, returns, their net totals, cost and
// profit. The constructor later clears the footer under the key column.
QList<QueryColumn> rankingColumns(const char* keyField, const QString& keyTitle) {
    return {{keyField, keyTitle},
            {"xssl", QStringLiteral("销售数量"), F::Sum},
            {"xsje", QStringLiteral("销售总额"), F::Sum, 2},
            {"thsl", QStringLiteral("退货数量"), F::Sum},
            {"thje", QStringLiteral("退货总额"), F::Sum, 2},
            {"zsl", QStringLiteral("数量合计"), F::Sum},
            {"zje", QStringLiteral("金额合计"), F::Sum, 2},
            {"cb", QStringLiteral("销售成本"), F::Sum, QueryColumn::Cost},
            {"lr", QStringLiteral("销售利润"), F::Sum, QueryColumn::Cost}};
}

} // namespace

TF_s_khxfnl::TF_s_khxfnl(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_s_khxfnl"), QStringLiteral("客户消费能力排行"), parent) {
    AdvEditBtn2 = addCustomerBox("AdvEditBtn2", QStringLiteral("客户信息："),
                                 QStringLiteral("可以输入客户编号、名称、简码查询"));
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("客户类型："),
                                 classTree(TreeTable::Customer_Type, trees), QStringLiteral("所有客户"));

    // The two radio buttons come from makeDisplaySwitch and sit on the toolbar.
    const DisplaySwitch shows = makeDisplaySwitch(this);
    GridButton = shows.grid;
    ChartButton = shows.chart;
    toolbar()->addWidget(GridButton);
    toolbar()->addWidget(ChartButton);

    Customers = makeList("DBGridEh1", rankingColumns("khmc", QStringLiteral("客户名称")),
                         QStringLiteral("按客户排行"));

    Customers->model()->setShape(SalesAnalysis::summaryShape()); // a summary, computed once per run
    CustomerChart = makeChart();
    addView(QStringLiteral("按客户排行"), rankingPage(Customers, CustomerChart), Customers,
            QStringLiteral("按客户排行"));
    Types = makeList("DBGridEh2", rankingColumns("khlx", QStringLiteral("客户类型")),
                     QStringLiteral("按客户类型排行"));
    Types->model()->setShape(SalesAnalysis::summaryShape()); // a summary, computed once per run
    TypeChart = makeChart();
    addView(QStringLiteral("按客户类型排行"), rankingPage(Types, TypeChart), Types,
            QStringLiteral("按客户类型排行"));
    // The rankings count no rows.
    for (SqlList* list : {Customers, Types}) {
        // The first field is the key, khmc or khlx, as set by rankingColumns.
        list->grid()->setFooter(list->model()->fields().value(0), DataGrid::FooterKind::None);
        list->grid()->setFooter(QStringLiteral("xssl"), DataGrid::FooterKind::Sum);
    }
    Lines = addListView(QStringLiteral("客户消费明细"), "DBGridEh3",
                        {{"id", QStringLiteral("单据号")},
                         {"Date_Time", QStringLiteral("日期")},
                         {"DW_Name", QStringLiteral("客户名称")},
                         {"W_Name", QStringLiteral("仓库名称")},
                         {"P_ID", QStringLiteral("商品编码")},
                         {"P_Name", QStringLiteral("商品名称")},
                         {"P_Unit", QStringLiteral("单位")},
                         {"Dj", QStringLiteral("单价"), F::None, QueryColumn::Price},
                         {"sl", QStringLiteral("销售数量"), F::Sum},
                         {"zje", QStringLiteral("总金额"), F::Sum, 2},
                         {"lr", QStringLiteral("利润"), F::Sum, QueryColumn::Cost},
                         {"bz", QStringLiteral("备注")}},
                        QStringLiteral("客户消费明细"));
    addDocumentAction(Lines);
    onDoubleClick(Lines, [this] { openDocument(); });

    // Both stacks switch together, with 1 for the chart and 0 for the list. When the chart button
    // is unchecked, on is false and the lists show again.
    connect(ChartButton, &QRadioButton::toggled, this, [this](bool on) {
        for (QStackedWidget* s : stacks_)
            s->setCurrentIndex(on ? 1 : 0);
    });
    // The switch is for the rankings only.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        GridButton->setVisible(i != LinesView);
        ChartButton->setVisible(i != LinesView);
    });
    // A sort reorders the rows, so the chart is redrawn to keep its bars in list order. The redraw
    // is wrapped in guarded.
    connect(Customers->model(), &SqlListModel::sorted, this, [this] {
        guarded(messages_, Messages::SystemInfo(),
                [&] { drawBars(CustomerChart, Customers, QStringLiteral("khmc"), QStringLiteral("zje")); });
    });
    connect(Types->model(), &SqlListModel::sorted, this, [this] {
        guarded(messages_, Messages::SystemInfo(),
                [&] { drawBars(TypeChart, Types, QStringLiteral("khlx"), QStringLiteral("zje")); });
    });
    // followChart is given the same drawBars call for each list and chart pair.
    followChart(Customers, CustomerChart, [this] {
        drawBars(CustomerChart, Customers, QStringLiteral("khmc"), QStringLiteral("zje"));
    });
    followChart(Types, TypeChart,
                [this] { drawBars(TypeChart, Types, QStringLiteral("khlx"), QStringLiteral("zje")); });
    setActiveView(CustomersView);
    finishSetup();
}

// Puts the list at page 0 and the chart at page 1, and gives both charts the same title. The stack
// goes into the first empty slot of stacks_: the first call fills slot 0, the second slot 1, and
// any further call would overwrite slot 1.
QWidget* TF_s_khxfnl::rankingPage(SqlList* list, QueryChart* chart) {
    auto* stack = new QStackedWidget(this);
    stack->addWidget(list);
    chart->setTitle(QStringLiteral("客户汇总图表"));
    stack->addWidget(chart);
    stacks_[stacks_[0] ? 1 : 0] = stack;
    return stack;
}

SalesAnalysis::RankingFilters TF_s_khxfnl::filters() const {
    SalesAnalysis::RankingFilters f;
    f.first = firstDay();
    f.last = lastDay();
    // The customer text is passed untrimmed.
    f.customer = AdvEditBtn2->text();
    f.types = AdvEditBtn1->codes();
    return f;
}

// Only the active tab is queried, so switching tabs shows the old rows until "查询" is pressed
// again. Each ranking redraws its chart right after it runs, plotting zje per key.
void TF_s_khxfnl::runQuery() {
    const SalesAnalysis::RankingFilters f = filters();
    switch (activeView()) {
    case CustomersView:
        Customers->runInOwnOrder(SalesAnalysis::customerRanking(f));
        drawBars(CustomerChart, Customers, QStringLiteral("khmc"), QStringLiteral("zje"));
        break;
    case TypesView:
        Types->runInOwnOrder(SalesAnalysis::typeRanking(f));
        drawBars(TypeChart, Types, QStringLiteral("khlx"), QStringLiteral("zje"));
        break;
    case LinesView:
        Lines->runInOwnOrder(SalesAnalysis::rankingLines(f));
        break;
    default:
        break;
    }
}

// A document exists only on the lines tab with at least one row. The row's Zt and id are resolved
// against the sales kinds.
std::optional<QueryFrame::DocumentRef> TF_s_khxfnl::currentDocument() const {
    if (activeView() != LinesView || Lines->rowCount() == 0) return std::nullopt;
    return MovementStatements::lineDocument(SalesQuery::kinds(),
                                            Lines->currentValue(QStringLiteral("Zt")).toInt(),
                                            Lines->currentValue(QStringLiteral("id")).toString());
}
