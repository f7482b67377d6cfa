/*
 * Shows current stock as totals per warehouse, either as a grid or as a pie chart, and as a
 * per-part distribution over the warehouses in a second view. The warehouse list warehouses_ is
 * built at construction and backs both the choice box and the distribution query, and followNames
 * rebuilds it when warehouse names change. runQuery acts on whichever view is active. drawChart
 * reads the totals already in the grid, so it runs after each totals query and again on a value
 * button click or a stock change.
 */
#include "TF_kc_kcfbqk.h"

#include "TF_KC_Stock.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "querychart.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QRadioButton>
#include <QSqlQuery>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using F = QueryColumn::Footer;
}

TF_kc_kcfbqk::TF_kc_kcfbqk(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_kc_kcfbqk"), QStringLiteral("库存分布情况"), parent) {
    // stockWarehouseChoices fills warehouses_ and returns the names offered, so the choice box and
    // the list that runQuery indexes are built together.
    const QStringList names = stockWarehouseChoices(dm_, messages_, warehouses_);
    // The totals and the distribution show the stock of now: no period.
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
                       static_cast<QWidget*>(SpeedButton1)})
        w->setEnabled(false);
    SpeedButton3->hide();
    ComboBox1 = addChoice("ComboBox1", QStringLiteral("仓库名称："), names);
    keepChoicePerView(ComboBox1); // each tab has a warehouse of its own
    // A warehouse rename rebuilds the names and warehouses_ through the same call used here,
    // keeping combo positions and list entries in step.
    followNames(ComboBox1, ListedName::Warehouse,
                [this] { return stockWarehouseChoices(dm_, messages_, warehouses_); });
    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("商品编码或名称："), QStringLiteral("商品编码或名称"));

    auto* page = new QWidget(this);
    Totals = makeList("DBGridEh1",
                      {{"w_name", QStringLiteral("仓库名称")},
                       {"zsl", QStringLiteral("库存数量"), F::Sum},
                       {"zcb", QStringLiteral("库存总成本"), F::Sum, 2},
                       {"zje", QStringLiteral("库存销售总值"), F::Sum, 2}},
                      QStringLiteral("库存分布情况"), page);
    Totals->grid()->setFooter(QStringLiteral("zsl"), DataGrid::FooterKind::Sum);
    auto* chartPage = new QWidget(page);
    Chart = makeChart(chartPage);
    Chart->setTitle(QStringLiteral("库存分布图表"));
    ByQuantity = new QRadioButton(QStringLiteral("按库存数量显示"), chartPage);
    ByCost = new QRadioButton(QStringLiteral("按成本总值显示"), chartPage);
    BySales = new QRadioButton(QStringLiteral("按销售总值显示"), chartPage);
    // Quantity is the default chart value, matching drawChart's fallback to zsl when neither other
    // button is checked.
    ByQuantity->setChecked(true);
    auto* values = new QHBoxLayout;
    auto* valueGroup = new QButtonGroup(chartPage);
    for (QRadioButton* b : {ByQuantity, ByCost, BySales}) {
        values->addWidget(b);
        valueGroup->addButton(b);
    }
    values->addStretch();
    // A click on any value button redraws from the rows already listed, without rerunning the
    // query.
    connect(valueGroup, &QButtonGroup::buttonClicked, this, [this] { drawChart(); });
    auto* chartLayout = new QVBoxLayout(chartPage);
    chartLayout->addLayout(values);
    chartLayout->addWidget(Chart, 1);
    stack_ = new QStackedWidget(page);
    stack_->addWidget(Totals);
    stack_->addWidget(chartPage);
    const DisplaySwitch showSwitch = makeDisplaySwitch(page);
    GridButton = showSwitch.grid;
    ChartButton = showSwitch.chart;
    // Page 0 of the stack is the totals grid and page 1 the chart page, in the order they were
    // added.
    connect(ChartButton, &QRadioButton::toggled, this,
            [this](bool on) { stack_->setCurrentIndex(on ? 1 : 0); });
    auto* shows = new QHBoxLayout;
    shows->addWidget(GridButton);
    shows->addWidget(ChartButton);
    shows->addStretch();
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->addLayout(shows);
    pageLayout->addWidget(stack_, 1);
    addView(QStringLiteral("库存分布情况"), page, Totals, QStringLiteral("库存分布情况"));

    QList<QueryColumn> spread{{"P_ID", QStringLiteral("配件信息|配件编码")},
                              {"P_Name", QStringLiteral("配件信息|配件名称")},
                              {"P_Unit", QStringLiteral("配件信息|单位")},
                              {"P_Type", QStringLiteral("配件信息|规格")}};
    Distribution =
        addListView(QStringLiteral("库存分布明细"), "DBGridEh2", spread, QStringLiteral("库存分布明细"));
    Distribution->grid()->setFrozenColumns(4);
    // The pie follows the refreshed totals.
    ChangeHub::follow(this, Change::Stock, [this] { drawChart(); });
    finishSetup();
}

void TF_kc_kcfbqk::runQuery() {
    if (activeView() == TotalsView) {
        Totals->clearFilter();
        // The totals view covers the chosen warehouse or the context's UserWarehouses, and the pie
        // is redrawn from the fresh rows before returning.
        Totals->run(StockQuery::warehouseTotals(choiceValue(ComboBox1), dm_.context().UserWarehouses));
        drawChart();
        return;
    }
    // With no warehouses known there is nothing to distribute, and the distribution list is left
    // as it was.
    if (warehouses_.isEmpty()) return;
    const int i = ComboBox1->currentIndex();
    // Index 0, or -1 with nothing selected, means all warehouses, and index i picks
    // warehouses_[i-1]. For example, index 2 runs for the second entry only.
    const bool all = i <= 0;
    Distribution->clearFilter();
    runStockDistribution(dm_, messages_, Distribution, follower(Distribution),
                         all ? warehouses_ : QList{warehouses_.value(i - 1)}, all, AdvEdit1->text(), true);
}

void TF_kc_kcfbqk::drawChart() {
    // ByCost charts zcb and BySales zje, and any other state charts the quantity zsl.
    const QString field = ByCost->isChecked()    ? QStringLiteral("zcb")
                          : BySales->isChecked() ? QStringLiteral("zje")
                                                 : QStringLiteral("zsl");
    QStringList labels;
    QList<double> values;
    const QVariantList names = Totals->listedValues(QStringLiteral("w_name"));
    const QVariantList figures = Totals->listedValues(field);
    // The loop is bounded by both lists, so a length mismatch cannot read past either.
    for (int i = 0; i < names.size() && i < figures.size(); ++i) {
        labels << names[i].toString();
        values << figures[i].toDouble();
    }
    Chart->setPie(labels, values);
}
