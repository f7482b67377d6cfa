/*
 * Builds the purchase summary report with three views, by part, by part class and by supplier.
 * Each view is a Tab holding a stacked widget: a grid page with the summary and the lines of its
 * current row, and a chart page. runQuery runs only the active view and stores the filters it used
 * in that tab, so the tab's lines and chart follow the query that made its summary, not later
 * edits of the filters. The grid and chart radio buttons flip every tab's stack at once, and each
 * chart can switch between total amount and total quantity.
 */
#include "TF_P_cghz.h"

#include "TF_p_jjfx.h"
#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "querychart.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using F = QueryColumn::Footer;

// These figure columns are shared by the class and supplier views: quantities sum with no decimals
// and amounts with two.
QList<QueryColumn> figures() {
    return {{"jhsl", QStringLiteral("进货数量"), F::Sum}, {"jhje", QStringLiteral("进货总额"), F::Sum, 2},
            {"thsl", QStringLiteral("退货数量"), F::Sum}, {"thje", QStringLiteral("退货总额"), F::Sum, 2},
            {"zsl", QStringLiteral("数量合计"), F::Sum},  {"zje", QStringLiteral("金额合计"), F::Sum, 2}};
}
} // namespace

TF_P_cghz::TF_P_cghz(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_P_cghz"), QStringLiteral("采购汇总报表"), parent) {

    SpeedButton3->hide(); // no row stands for one document
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("单据类型："), PurchaseQuery::docKindChoices());
    AdvComboBox2 = addWarehouseChoice("AdvComboBox2", QStringLiteral("仓库名称："), true);
    AdvComboBox4 = addEmployeeChoice("AdvComboBox4", QStringLiteral("经办人："));
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("商品类型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有类型"));
    AdvEditBtn2 = addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
    AdvEditBtn2->edit()->setToolTip(QStringLiteral("可以输入供货商编号、名称、简码查询"));
    AdvEdit1 =
        addSearch("AdvEdit1", QStringLiteral("查询条件："), QStringLiteral("也可以输入相关信息进行查询"));
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEdit1->setFocus(); });

    // "表格显示" / "图表显示" switch every tab at once.
    const DisplaySwitch shows = makeDisplaySwitch(this);
    RadioButton1 = shows.grid;
    RadioButton2 = shows.chart;
    // count() - 1 puts each button just before the toolbar's last item, so the second one lands
    // after the first.
    toolbar()->insertWidget(toolbar()->count() - 1, RadioButton1);
    toolbar()->insertWidget(toolbar()->count() - 1, RadioButton2);
    // Index 1 is the chart page, the second page that addTab adds to each stack.
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool chart) {
        for (Tab& t : tabs_)
            t.stack->setCurrentIndex(chart ? 1 : 0);
    });

    tabs_[PartsView].key = PurchaseAnalysis::SummaryKey::Part;
    // Parts use spid both as the lines' key and as the shown key, whereas the class view keys on
    // lxid but shows splx.
    tabs_[PartsView].keyField = tabs_[PartsView].shownKey = QStringLiteral("spid");
    // keyCaption must be set before addTab, because addTab builds the lines header from it.
    tabs_[PartsView].keyCaption = QStringLiteral("商品编号：");
    tabs_[PartsView].labelField = QStringLiteral("spmc");
    addTab(PartsView, QStringLiteral("按商品汇总"), "DBGridEh1", "DBGridEh4",
           {{"spid", QStringLiteral("商品编码")},
            {"spmc", QStringLiteral("商品名称")},
            {"dw", QStringLiteral("单位")},
            {"gg", QStringLiteral("规格")},
            {"splx", QStringLiteral("商品类型")},
            {"jhsl", QStringLiteral("进货数量"), F::Sum},
            {"thsl", QStringLiteral("退货数量"), F::Sum},
            {"zsl", QStringLiteral("总数量"), F::Sum},
            {"dj", QStringLiteral("平均单价"), F::None, QueryColumn::Price},
            {"zje", QStringLiteral("总金额"), F::Sum, 2}},
           QStringLiteral("商品汇总图表"));

    tabs_[ClassesView].key = PurchaseAnalysis::SummaryKey::Class;
    tabs_[ClassesView].keyField = QStringLiteral("lxid");
    tabs_[ClassesView].shownKey = QStringLiteral("splx");
    tabs_[ClassesView].keyCaption = QStringLiteral("商品类型：");
    tabs_[ClassesView].labelField = QStringLiteral("splx");
    addTab(ClassesView, QStringLiteral("按商品类型汇总"), "DBGridEh2", "DBGridEh5",
           QList<QueryColumn>{{"splx", QStringLiteral("商品类型")}} + figures(),
           QStringLiteral("商品类型图表"));

    tabs_[SuppliersView].key = PurchaseAnalysis::SummaryKey::Supplier;
    tabs_[SuppliersView].keyField = QStringLiteral("ghsid");
    tabs_[SuppliersView].shownKey = QStringLiteral("ghsmc");
    tabs_[SuppliersView].keyCaption = QStringLiteral("供货商名称：");
    tabs_[SuppliersView].labelField = QStringLiteral("ghsmc");
    addTab(SuppliersView, QStringLiteral("按供货商汇总"), "DBGridEh3", "DBGridEh6",
           QList<QueryColumn>{{"ghsmc", QStringLiteral("供货商名称")}} + figures(),
           QStringLiteral("供货商汇总图表"));
    // There the second column is a figure: its footer is its sum.
    for (int v : {ClassesView, SuppliersView})
        tabs_[v].summary->grid()->setFooter(QStringLiteral("jhsl"), DataGrid::FooterKind::Sum);

    // The parts view is made active before finishSetup.
    setActiveView(PartsView);
    finishSetup();
}

void TF_P_cghz::addTab(int view, const QString& title, const char* gridName, const char* linesName,
                       const QList<QueryColumn>& columns, const QString& chartTitle) {
    Tab& t = tabs_[view];
    t.stack = new QStackedWidget(this);
    t.summary = makeList(gridName, columns, title);
    // All three summaries share PurchaseAnalysis::summaryShape.
    t.summary->model()->setShape(PurchaseAnalysis::summaryShape()); // a summary, computed once per run
    t.lines = makeList(linesName, purchaseLineColumns(), QStringLiteral("该商品进退明细"));
    t.linesHeader = new QLabel(QStringLiteral("该商品进退明细    ") + t.keyCaption, this);
    t.stack->addWidget(splitPage(t.summary, t.linesHeader, t.lines));

    auto* chartPage = new QWidget(t.stack);
    t.chart = makeChart(chartPage);
    t.chart->setObjectName(QStringLiteral("Chart%1").arg(view + 1));
    t.chart->setTitle(chartTitle);
    t.byAmount = new QRadioButton(QStringLiteral("按总金额显示"), chartPage);
    t.byQuantity = new QRadioButton(QStringLiteral("按总数量显示"), chartPage);
    // The amount measure is the default; the QButtonGroup makes the two buttons exclusive.
    t.byAmount->setChecked(true);
    auto* measures = new QButtonGroup(chartPage);
    measures->addButton(t.byAmount);
    measures->addButton(t.byQuantity);
    // A click on either measure redraws this view's chart, with errors reported through guarded.
    connect(measures, &QButtonGroup::buttonClicked, this,
            [this, view] { guarded(messages_, Messages::SystemInfo(), [&] { drawChart(view); }); });
    auto* row = new QHBoxLayout;
    row->addWidget(t.byAmount);
    row->addWidget(t.byQuantity);
    row->addStretch();
    auto* v = new QVBoxLayout(chartPage);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(row);
    v->addWidget(t.chart, 1);
    t.stack->addWidget(chartPage);

    addView(title, t.stack, t.summary, title);
    // The chart and the lines are wired to the summary, so a new result or a new current row
    // redraws the chart or refreshes the lines.
    followChart(t.summary, t.chart, [this, view] { drawChart(view); });
    followCurrentRow(t.summary, [this, view] { showLines(view); });
}

PurchaseAnalysis::SummaryFilters TF_P_cghz::filters() const {
    PurchaseAnalysis::SummaryFilters f;
    f.first = firstDay();
    f.last = lastDay();
    // With nothing chosen, currentIndex is -1, and std::max turns it into 0, the first kind
    // choice.
    f.kind = static_cast<PurchaseQuery::DocKind>(std::max(0, AdvComboBox1->currentIndex()));
    f.warehouse = choiceValue(AdvComboBox2);
    f.employee = choiceValue(AdvComboBox4);
    // A supplier text of only spaces counts as no supplier; any other text is used untrimmed.
    f.supplier = AdvEditBtn2->text().trimmed().isEmpty() ? QString() : AdvEditBtn2->text();
    f.search = AdvEdit1->text();
    f.classes = AdvEditBtn1->codes();
    return f;
}

void TF_P_cghz::runQuery() {
    const int view = activeView();
    // Only the three summary views run; any other active view does nothing.
    if (view < 0 || view > SuppliersView) return;
    Tab& t = tabs_[view];
    t.filters = filters();
    // queried marks that t.filters is valid for showLines and drawChart.
    t.queried = true;
    // Any grid filter of the earlier result is cleared before the new summary runs.
    t.summary->clearFilter();
    switch (view) {
    case PartsView:
        t.summary->run(PurchaseAnalysis::byPart(t.filters));
        break;
    case ClassesView:
        t.summary->run(PurchaseAnalysis::byClass(t.filters));
        break;
    default:
        t.summary->run(PurchaseAnalysis::bySupplier(t.filters));
        break;
    }
    // The chart is redrawn at once, even while the grid page is the one shown.
    drawChart(view);
}

void TF_P_cghz::showLines(int view) {
    Tab& t = tabs_[view];
    // Before the first query, or when it found nothing, the header keeps only its caption and the
    // lines are emptied.
    if (!t.queried || t.summary->rowCount() == 0) {
        t.linesHeader->setText(QStringLiteral("该商品进退明细    ") + t.keyCaption);
        t.lines->model()->clear();
        return;
    }
    // For example, in the supplier view the header reads "该商品进退明细    供货商名称：" followed by the
    // current row's ghsmc.
    t.linesHeader->setText(QStringLiteral("该商品进退明细    ") + t.keyCaption +
                           t.summary->currentValue(t.shownKey).toString());
    // The lines follow the filters of the query that made the summary.
    t.lines->run(
        PurchaseAnalysis::summaryLines(t.filters, t.key, t.summary->currentValue(t.keyField).toString()));
}

void TF_P_cghz::drawChart(int view) {
    Tab& t = tabs_[view];
    // An unqueried tab shows an empty chart.
    if (!t.queried) {
        t.chart->clear();
        return;
    }
    // Bars are labelled from labelField, with zsl as the value for quantity and zje for amount.
    drawBars(t.chart, t.summary, t.labelField,
             t.byQuantity->isChecked() ? QStringLiteral("zsl") : QStringLiteral("zje"));
}
