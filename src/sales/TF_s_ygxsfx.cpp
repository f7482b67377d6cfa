/*
 * Builds an employee sales analysis with three views: a summary per employee (DBGridEh1), the sale
 * lines (DBGridEh2), and commission per employee (DBGridEh3) above its per-item lines (DBGridEh4).
 * filters() gathers the period, the employee and the part classes. runQuery runs the statement of
 * the active view only. Moving the current commission row calls showCommissionLines, which lists
 * lines only for rows in per-item mode. The class filter is disabled while the commission view is
 * shown.
 */
#include "TF_s_ygxsfx.h"

#include "categorytree.h"
#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QComboBox>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>

namespace {
using F = QueryColumn::Footer;

} // namespace

TF_s_ygxsfx::TF_s_ygxsfx(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_s_ygxsfx"), QStringLiteral("员工销售能力分析"), parent) {
    ComboBox1 = addEmployeeChoice("ComboBox1", QStringLiteral("员工名称："));
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("商品类型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有类型"));
    SpeedButton3->hide(); // no stored document behind a row

    DBGridEh1 = addListView(QStringLiteral("员工销售汇总"), "DBGridEh1",
                            {{"ygmc", QStringLiteral("员工名称")},
                             {"xssl", QStringLiteral("销售数量"), F::Sum},
                             {"xsje", QStringLiteral("销售总额"), F::Sum, 2},
                             {"thsl", QStringLiteral("退货数量"), F::Sum},
                             {"thje", QStringLiteral("退货总额"), F::Sum, 2},
                             {"zsl", QStringLiteral("数量合计"), F::Sum},
                             {"zje", QStringLiteral("金额合计"), F::Sum, 2},
                             {"cb", QStringLiteral("销售成本"), F::Sum, QueryColumn::Cost},
                             {"lr", QStringLiteral("销售利润"), F::Sum, QueryColumn::Cost}},
                            QStringLiteral("员工销售汇总"));

    DBGridEh1->model()->setShape(SalesReports::summaryShape()); // a summary, computed once per run
    // The summary's footer holds the sums only.
    DBGridEh1->grid()->setFooter(QStringLiteral("ygmc"), DataGrid::FooterKind::None);
    DBGridEh1->grid()->setFooter(QStringLiteral("xssl"), DataGrid::FooterKind::Sum);

    DBGridEh2 = addListView(QStringLiteral("员工销售明细"), "DBGridEh2",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"DW_Name", QStringLiteral("客户名称")},
                             {"Personnel_Name", QStringLiteral("员工名称")},
                             {"W_Name", QStringLiteral("仓库名称")},
                             {"P_ID", QStringLiteral("商品编码")},
                             {"P_Name", QStringLiteral("商品名称")},
                             {"P_Unit", QStringLiteral("单位")},
                             {"Dj", QStringLiteral("单价"), F::None, QueryColumn::Price},
                             {"Sl", QStringLiteral("销售数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2},
                             {"lr", QStringLiteral("利润"), F::Sum, QueryColumn::Cost},
                             {"bz", QStringLiteral("备注")}},
                            QStringLiteral("员工销售明细"));

    // Made with makeList rather than addListView because it shares one page with DBGridEh4 through
    // splitPage.
    DBGridEh3 = makeList("DBGridEh3",
                         {{"ygmc", QStringLiteral("员工名称")},
                          {"xsje", QStringLiteral("销售总额"), F::Sum, 2},
                          {"xslr", QStringLiteral("销售利润"), F::Sum, QueryColumn::Cost},
                          {"tcms", QStringLiteral("提成模式")},
                          {"tcje", QStringLiteral("提成金额"), F::Sum, 2},
                          {"sm", QStringLiteral("说明")}},
                         QStringLiteral("员工销售提成"));

    DBGridEh3->model()->setShape(SalesReports::summaryShape()); // a summary, computed once per run
    // The name column's footer is cleared; the money columns keep the sum footers given in their
    // column list.
    DBGridEh3->grid()->setFooter(QStringLiteral("ygmc"), DataGrid::FooterKind::None);
    DBGridEh4 = makeList("DBGridEh4",
                         {{"P_ID", QStringLiteral("商品编号")},
                          {"P_Name", QStringLiteral("商品名称")},
                          {"P_Unit", QStringLiteral("单位")},
                          {"Dj", QStringLiteral("单价"), F::None, QueryColumn::Price},
                          {"sl", QStringLiteral("数量"), F::Sum},
                          {"zje", QStringLiteral("总金额"), F::Sum, 2},
                          {"tcje", QStringLiteral("提成金额"), F::Sum, 2}},
                         QStringLiteral("员工提成明细"));
    // The fixed prefix; showCommissionLines appends the chosen employee's name.
    Label5 = new QLabel(QStringLiteral("员工提成明细(只显示按商品销售提成明细)    员工名称："), this);
    addView(QStringLiteral("员工销售提成"), splitPage(DBGridEh3, Label5, DBGridEh4), DBGridEh3,
            QStringLiteral("员工销售提成"));
    followCurrentRow(DBGridEh3, [this] { showCommissionLines(); });

    // The commission is of whole documents: the class filter has no say there.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int page) { AdvEditBtn1->setEnabled(page != CommissionView); });
    setActiveView(SummaryView);
    finishSetup();
}

SalesReports::StaffFilters TF_s_ygxsfx::filters() const {
    SalesReports::StaffFilters f;
    f.first = firstDay();
    f.last = lastDay();
    f.employee = choiceValue(ComboBox1);
    f.classes = AdvEditBtn1->codes();
    return f;
}

void TF_s_ygxsfx::runQuery() {
    const SalesReports::StaffFilters f = filters();
    // Each view runs only when it is active; an unknown view index runs nothing.
    switch (activeView()) {
    case SummaryView:
        DBGridEh1->clearFilter();
        DBGridEh1->run(SalesReports::staffSummary(f));
        break;
    case LinesView:
        DBGridEh2->clearFilter();
        DBGridEh2->run(SalesReports::staffLines(f));
        break;
    case CommissionView:
        DBGridEh3->clearFilter();
        // Only the period and the employee go to the commission query; the class codes in f are
        // not used.
        DBGridEh3->run(SalesReports::staffCommission(f.first, f.last, f.employee));
        break;
    default:
        break;
    }
}

void TF_s_ygxsfx::showCommissionLines() {
    // The mode is read from the current row even though the grid shows no mode column. Lines exist
    // only when there are rows and that mode equals cmPerItem.
    const bool perItem = DBGridEh3->rowCount() > 0 &&
                         DBGridEh3->currentValue(QStringLiteral("mode")).toInt() == SalesReports::cmPerItem;
    // Any other mode, or an empty list, resets the label and clears the lines.
    if (!perItem) {
        Label5->setText(QStringLiteral("员工提成明细(只显示按商品销售提成明细)    员工名称："));
        DBGridEh4->model()->clear();
        return;
    }
    const QString name = DBGridEh3->currentValue(QStringLiteral("ygmc")).toString();
    Label5->setText(QStringLiteral("员工提成明细(只显示按商品销售提成明细)    员工名称：") + name);
    // The lines are chosen by employee name and by the period currently in the date pickers, read
    // at the moment of the row change.
    DBGridEh4->run(SalesReports::commissionLines(firstDay(), lastDay(), name));
}
