/*
 * Builds a monthly sales analysis of parts for the year of today_. It hides the period pickers and
 * adds class, warehouse, customer and part text filters. The grid holds year totals plus sl1 to
 * sl12 and je1 to je12, with the months after today_'s month hidden. runQuery runs
 * monthlyPartSales with filters(). showChart is reached from the toolbar menu, a double click or
 * the row menu, and opens the TF_p_jjfx_tb chart window with the current row's twelve values and a
 * callback that reads them again.
 */
#include "TF_s_xsyfx.h"

#include "TF_p_jjfx_tb.h"
#include "categorytree.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QAction>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
using F = QueryColumn::Footer;

} // namespace

TF_s_xsyfx::TF_s_xsyfx(TDM& dm, Messages& messages, const CategoryTrees* trees, const QDate& today,
                       QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_s_xsyfx"), QStringLiteral("商品销售月分析"), parent),
      today_(today) {
    // The year is always the current one: no period.
    DateTimePicker1->parentWidget()->hide();
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QStringLiteral("查询日期：")) label->hide();
    SpeedButton3->hide();

    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("商品类型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有类型"));
    AdvEditBtn1->edit()->setText(QStringLiteral("商品类型"));
    ComboBox1 = addWarehouseChoice("ComboBox1", QStringLiteral("仓库名称："), true);
    AdvEditBtn2 = addCustomerBox("AdvEditBtn2", QStringLiteral("客户名称："),
                                 QStringLiteral("可以输入客户编号、名称、简码查询"));
    Edit1 = addSearch("Edit1", QStringLiteral("商品信息："), QStringLiteral("也可以输入相关信息进行查询"));
    // After a class or a customer is chosen, the cursor moves on to the part text.
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { Edit1->setFocus(); });
    connect(AdvEditBtn2, &QueryPartnerBox::chosen, this, [this] { Edit1->setFocus(); });

    // "图表分析" with its two measures, on the toolbar and in the grid's menu.
    ChartButton = FormKit::named<QToolButton>("ChartButton", this);
    ChartButton->setText(QStringLiteral("图表分析"));
    ChartButton->setAutoRaise(true);
    ChartButton->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(ChartButton);
    menu->addAction(QStringLiteral("按金额显示"), this, [this] { showChart(Measure::Amount); });
    menu->addAction(QStringLiteral("按数量显示"), this, [this] { showChart(Measure::Quantity); });
    ChartButton->setMenu(menu);
    // Placed at position 2 of the toolbar.
    toolbar()->insertWidget(2, ChartButton);

    QList<QueryColumn> columns{{"spid", QStringLiteral("商品编码")},
                               {"spmc", QStringLiteral("商品名称")},
                               {"dw", QStringLiteral("单位")},
                               {"gg", QStringLiteral("规格")},
                               {"zsl", QStringLiteral("本年总额数量"), F::Sum},
                               {"zje", QStringLiteral("本年总额金额"), F::Sum, 2}};
    // For m = 3 this adds sl3 and je3 titled with monthTitle(3). showChart reads these fields as
    // prefix plus month number, so the names must stay in this form.
    for (int m = 1; m <= 12; ++m) {
        const QString month = SalesReports::monthTitle(m);
        columns << QueryColumn{QStringLiteral("sl%1").arg(m), month + QStringLiteral("数量"), F::Sum}
                << QueryColumn{QStringLiteral("je%1").arg(m), month + QStringLiteral("金额"), F::Sum, 2};
    }
    DBGridEh1 =
        addListView(QStringLiteral("商品销售月分析"), "DBGridEh1", columns, QStringLiteral("商品销售月分析"));
    DBGridEh1->model()->setShape(SalesReports::summaryShape()); // a summary, computed once per run
    // With today_ in April the loop hides sl5 to sl12 and je5 to je12; in December it hides
    // nothing. The hidden columns still exist, and showChart reads all twelve months.
    for (int m = today_.month() + 1; m <= 12; ++m) {
        DBGridEh1->grid()->setColumnHidden(DBGridEh1->grid()->columnOfField(QStringLiteral("sl%1").arg(m)),
                                           true);
        DBGridEh1->grid()->setColumnHidden(DBGridEh1->grid()->columnOfField(QStringLiteral("je%1").arg(m)),
                                           true);
    }
    onDoubleClick(DBGridEh1, [this] { showChart(Measure::Amount); });
    // The row action itself does nothing; its submenu carries the two measures.
    auto* chart = addRowAction(DBGridEh1, QStringLiteral("图表分析"), [] {});
    auto* sub = new QMenu(this);
    sub->addAction(QStringLiteral("按金额"), this, [this] { showChart(Measure::Amount); });
    sub->addAction(QStringLiteral("按数量"), this, [this] { showChart(Measure::Quantity); });
    chart->setMenu(sub);
}

SalesReports::MonthlyFilters TF_s_xsyfx::filters() const {
    SalesReports::MonthlyFilters f;
    f.year = today_.year();
    f.classes = AdvEditBtn1->codes();
    f.warehouse = choiceValue(ComboBox1);
    // A customer text of only spaces becomes a null string; otherwise the text is passed
    // untrimmed, while the search text is trimmed.
    f.customer = AdvEditBtn2->text().trimmed().isEmpty() ? QString() : AdvEditBtn2->text();
    f.search = Edit1->text().trimmed();
    return f;
}

void TF_s_xsyfx::runQuery() {
    DBGridEh1->clearFilter();
    DBGridEh1->run(SalesReports::monthlyPartSales(filters()));
}

void TF_s_xsyfx::showChart(Measure measure) {
    guarded(messages_, Messages::SystemInfo(), [&] {
        // Without rows there is no part to chart.
        if (DBGridEh1->rowCount() == 0) return;
        const QString prefix = measure == Measure::Amount ? QStringLiteral("je") : QStringLiteral("sl");
        QStringList labels;
        for (int m = 1; m <= 12; ++m)
            labels << SalesReports::monthLabel(m);
        // The months of the row's part, as the list shows them.
        const QString part = DBGridEh1->currentValue(QStringLiteral("spid")).toString();
        // Returns nullopt once the list is empty or the current row's spid differs from part.
        // Otherwise it reads the twelve values of the live row again, so a rerun of the list
        // refreshes the chart.
        const auto months = [this, prefix, part, labels]() -> TF_p_jjfx_tb::Points {
            if (DBGridEh1->rowCount() == 0 ||
                DBGridEh1->currentValue(QStringLiteral("spid")).toString() != part)
                return std::nullopt;
            QList<double> values;
            for (int m = 1; m <= 12; ++m)
                values << DBGridEh1->currentValue(prefix + QString::number(m)).toDouble();
            return std::pair{labels, values};
        };
        const QString title = QStringLiteral("商品月分析图(商品名称：") +
                              DBGridEh1->currentValue(QStringLiteral("spmc")).toString() + QLatin1Char(')');
        // While it is open the chart follows the list, which follows the books.
        TF_p_jjfx_tb::showChart(this, dm_.context().ChartColors, title, labels, months()->second, months);
    });
}
