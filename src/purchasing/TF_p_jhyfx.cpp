/*
 * Builds the monthly incoming-goods pivot for the year of `today`. filters() carries that year
 * with the warehouse, supplier, search text and class codes. runQuery fills one list of six fixed
 * columns plus a quantity and an amount column per month. showMonthChart reads the current row's
 * twelve values and passes them to the chart window, together with a callback that reads them
 * again while the window stays open.
 */
#include "TF_p_jhyfx.h"

#include "TF_p_jjfx_tb.h"
#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
using F = QueryColumn::Footer;
// Month group captions, indexed by month minus one.
const char* const kMonthGroups[12] = {"一月份", "二月份", "三月份", "四月份", "五月份",   "六月份",
                                      "七月份", "八月份", "九月份", "十月份", "十一月份", "十二月份"};
} // namespace

TF_p_jhyfx::TF_p_jhyfx(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent, QDate today)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_p_jhyfx"), QStringLiteral("商品进货月分析"), parent) {
    // A default, invalid date stands for the clock's date. Both the year and the hidden month
    // columns come from it.
    if (!today.isValid()) today = QDate::currentDate();
    year_ = today.year();
    // The year is the clock's: no period.
    DateTimePicker1->parentWidget()->hide();
    // The period label is found by its text among all child labels, so it hides together with the
    // picker.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QStringLiteral("查询日期：")) label->hide();

    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("商品类型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有类型"));
    AdvComboBox2 = addWarehouseChoice("AdvComboBox2", QStringLiteral("仓库名称："), true);
    AdvEditBtn2 = addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
    AdvEditBtn2->edit()->setToolTip(QStringLiteral("可以输入供货商编号、名称、简码查询"));
    AdvEdit1 =
        addSearch("AdvEdit1", QStringLiteral("商品信息："), QStringLiteral("也可以输入相关信息进行查询"));
    connect(AdvEditBtn2, &QueryPartnerBox::chosen, this, [this] { AdvEdit1->setFocus(); });

    // The toolbar's third button offers the month chart.
    ChartButton = SpeedButton3;
    ChartButton->setText(QStringLiteral("图表分析"));
    ChartButton->setToolTip(QString());
    // Every existing clicked connection on the button is dropped so a click no longer runs its
    // former handler. The menu, popped up at once by InstantPopup, takes over.
    disconnect(ChartButton, &QToolButton::clicked, nullptr, nullptr);
    // chart(byAmount) builds a slot that draws the current row's months by amount or by quantity.
    // It is shared by the toolbar menu, the double-click and the row menu.
    auto chart = [this](bool byAmount) {
        return [this, byAmount] {
            guarded(messages_, Messages::SystemInfo(), [&] { showMonthChart(byAmount); });
        };
    };
    auto* menu = new QMenu(ChartButton);
    menu->addAction(QStringLiteral("按金额显示"), this, chart(true));
    menu->addAction(QStringLiteral("按数量显示"), this, chart(false));
    ChartButton->setMenu(menu);
    ChartButton->setPopupMode(QToolButton::InstantPopup);

    QList<QueryColumn> columns{{"spid", QStringLiteral("商品信息\n商品编码")},
                               {"spmc", QStringLiteral("商品信息\n商品名称")},
                               {"dw", QStringLiteral("商品信息\n单位")},
                               {"gg", QStringLiteral("商品信息\n规格")},
                               {"zsl", QStringLiteral("本年总额\n数量"), F::Sum},
                               {"zje", QStringLiteral("本年总额\n金额"), F::Sum, 2}};
    // Adds fields sl1 to sl12 and je1 to je12. Example: for m = 3 the group is "三月份\n", giving
    // fields sl3 and je3 with captions "三月份\n数量" and "三月份\n金额".
    for (int m = 1; m <= 12; ++m) {
        const QString group = QString::fromUtf8(kMonthGroups[m - 1]) + QLatin1Char('\n');
        columns << QueryColumn{QStringLiteral("sl%1").arg(m), group + QStringLiteral("数量"), F::Sum}
                << QueryColumn{QStringLiteral("je%1").arg(m), group + QStringLiteral("金额"), F::Sum, 2};
    }
    const QString caption = QStringLiteral("商品进货月分析");
    Pivot = addListView(caption, "DBGridEh1", columns, caption);
    Pivot->model()->setShape(PurchaseAnalysis::summaryShape()); // a summary, computed once per run
    // A double-click charts the row by amount.
    onDoubleClick(Pivot, chart(true));
    auto* chartAction = new QAction(QStringLiteral("图表分析"), this);
    auto* chartMenu = new QMenu(this);
    chartMenu->addAction(QStringLiteral("按金额"), this, chart(true));
    chartMenu->addAction(QStringLiteral("按数量"), this, chart(false));
    chartAction->setMenu(chartMenu);
    // The chart entry is appended to whatever row actions the grid already has.
    Pivot->grid()->setRowActions(Pivot->grid()->rowActions() << chartAction);
    finishSetup();
    // The months up to this one are shown; the later ones wait for their turn.
    DataGrid* grid = Pivot->grid();
    // A month is hidden when it lies after today's month. With today in June, sl7 to je12 are
    // hidden: twelve columns.
    for (int m = 1; m <= 12; ++m)
        for (const QString& field : {QStringLiteral("sl%1").arg(m), QStringLiteral("je%1").arg(m)})
            grid->setColumnHidden(grid->columnOfField(field), m > today.month());
}

PurchaseAnalysis::MonthFilters TF_p_jhyfx::filters() const {
    PurchaseAnalysis::MonthFilters f;
    f.year = year_;
    f.warehouse = choiceValue(AdvComboBox2);
    f.supplier = AdvEditBtn2->text().trimmed().isEmpty() ? QString() : AdvEditBtn2->text();
    f.search = AdvEdit1->text();
    f.classes = AdvEditBtn1->codes();
    return f;
}

void TF_p_jhyfx::runQuery() {
    Pivot->clearFilter();
    Pivot->run(PurchaseAnalysis::monthly(filters()));
}

void TF_p_jhyfx::showMonthChart(bool byAmount) {
    // An empty list draws nothing.
    if (Pivot->rowCount() == 0) return;
    // The months of the row's part, as the list shows them.
    const QString part = Pivot->currentValue(QStringLiteral("spid")).toString();
    // Each time the chart refreshes, this reads the list again. It returns nullopt once the list
    // is empty or its current row no longer holds the part the chart was opened for. Otherwise it
    // returns the month names and the twelve je or sl values.
    const auto months = [this, byAmount, part]() -> TF_p_jjfx_tb::Points {
        if (Pivot->rowCount() == 0 || Pivot->currentValue(QStringLiteral("spid")).toString() != part)
            return std::nullopt;
        QList<double> values;
        for (int m = 1; m <= 12; ++m)
            values << Pivot->currentValue((byAmount ? QStringLiteral("je%1") : QStringLiteral("sl%1")).arg(m))
                          .toDouble();
        return std::pair{PurchaseAnalysis::monthNames(), values};
    };
    // While it is open the chart follows the list, which follows the books.
    TF_p_jjfx_tb::showChart(
        this, dm_.context().ChartColors,
        PurchaseAnalysis::monthChartTitle(Pivot->currentValue(QStringLiteral("spmc")).toString()),
        PurchaseAnalysis::monthNames(), months()->second, months);
}
