/*
 * Builds the sales ranking form, which ranks the sales of a period three ways: per part, per
 * customer and per employee. The filter widgets are read into one SalesRanking::Filters by
 * filters(). runQuery feeds that same snapshot to all three lists. showDetail takes a preset from
 * the current row of whichever tab is active and opens TF_S_XS_TH on it as a dialog. The
 * constructor builds every widget and list, then runs one query before finishSetup.
 */
#include "TF_S_XSPH.h"

#include "datagrid.h"
#include "guarded.h"
#include "hostedform.h"
#include "messages.h"
#include "receivables.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QToolButton>
#include <algorithm>

namespace {
using F = QueryColumn::Footer;

// Gives the four summed columns that end every ranking. Cost and profit use the Cost precision,
// the amount uses 2 decimals and the quantity the default. Each call returns a new list, so each
// ranking gets its own copy.
QList<QueryColumn> sums() {
    return {{"xssl", QStringLiteral("销售数量"), F::Sum},
            {"xsje", QStringLiteral("销售总额"), F::Sum, 2},
            {"xscb", QStringLiteral("销售成本"), F::Sum, QueryColumn::Cost},
            {"lr", QStringLiteral("利润"), F::Sum, QueryColumn::Cost}};
}

} // namespace

TF_S_XSPH::TF_S_XSPH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_S_XSPH"), QStringLiteral("销售排行"), parent),
      trees_(trees) {
    // warehouses is called at once for the combo's items and is also handed to followNames along
    // with the Warehouse name kind.
    const auto warehouses = nameSource(&SalesRanking::warehouseNames, QStringLiteral("所有仓库"));

    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("配件编码："),
                         QStringLiteral("可以输入配件编码、名称、简码查询"));
    // A change of kind, warehouse or employee waits for "查询".
    AdvComboBox1 =
        addChoice("AdvComboBox1", QStringLiteral("单据类型："), SalesQuery::docKindChoices(), false);
    AdvComboBox2 = addChoice("AdvComboBox2", QStringLiteral("仓库名称："), warehouses(), false);
    followNames(AdvComboBox2, ListedName::Warehouse, warehouses);
    AdvComboBox4 = addEmployeeChoice("AdvComboBox4", QStringLiteral("经办人："), false);
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("适用车型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有车型"));
    AdvEditBtn2 = addPartnerBox("AdvEditBtn2", QStringLiteral("客户名称："), ListedName::Customer,
                                &Receivables::customerSearch, QStringLiteral("C_Name"),
                                {{"C_ID", QStringLiteral("编号")},
                                 {"C_Name", QStringLiteral("名称")},
                                 {"C_Tel", QStringLiteral("联系电话")},
                                 {"C_Address", QStringLiteral("联系地址")}});
    // Once a vehicle-model class is chosen, focus goes back to the part search box.
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEdit1->setFocus(); });

    // The toolbar's third button shows the lines behind a row.
    SpeedButton3->setText(QStringLiteral("查看明细"));
    // Drops every receiver already on the button's clicked signal, so a click runs only
    // showDetail.
    disconnect(SpeedButton3, &QToolButton::clicked, nullptr, nullptr);
    // The toolbar button runs showDetail inside guarded with messages_. The double-click and the
    // row action below call it directly.
    connect(SpeedButton3, &QToolButton::clicked, this,
            [this] { guarded(messages_, Messages::SystemInfo(), [this] { showDetail(); }); });

    Parts = addListView(QStringLiteral("配件销售排行"), "DBGridEh1",
                        QList<QueryColumn>{{"P_ID", QStringLiteral("配件编码")},
                                           {"P_Name", QStringLiteral("配件名称")},
                                           {"P_Unit", QStringLiteral("单位")},
                                           {"P_Type", QStringLiteral("规格")},
                                           {"NoteName", QStringLiteral("适用车型")}} +
                            sums() + QList<QueryColumn>{{"ll", QStringLiteral("毛利率(%)"), F::None, 2}},
                        QStringLiteral("配件销售排行"));

    Parts->model()->setShape(SalesRanking::summaryShape()); // a summary, computed once per run
    Customers = addListView(
        QStringLiteral("客户销售排行"), "DBGridEh2",
        QList<QueryColumn>{{"DW_ID", QStringLiteral("客户编号")}, {"DW_Name", QStringLiteral("客户名称")}} +
            sums(),
        QStringLiteral("客户销售排行"));
    Customers->model()->setShape(SalesRanking::summaryShape()); // a summary, computed once per run
    Employees = addListView(QStringLiteral("员工销售排行"), "DBGridEh3",
                            QList<QueryColumn>{{"Personnel_Name", QStringLiteral("员工姓名")}} + sums(),
                            QStringLiteral("员工销售排行"));
    Employees->model()->setShape(SalesRanking::summaryShape()); // a summary, computed once per run
    // All three lists open the same detail. showDetail picks its preset by the active tab, not by
    // the list that was clicked.
    for (SqlList* list : {Parts, Customers, Employees}) {
        onDoubleClick(list, [this] { showDetail(); });
        addRowAction(list, QStringLiteral("查看明细"), [this] { showDetail(); });
    }

    // The parts tab comes up first, and the query runs once during construction.
    setActiveView(PartsView);
    query();
    finishSetup();
}

SalesRanking::Filters TF_S_XSPH::filters() const {
    SalesRanking::Filters f;
    f.first = firstDay();
    f.last = lastDay();
    f.search = AdvEdit1->text();
    // An empty combo gives index -1, which is clamped to 0. The index is cast straight to DocKind,
    // so index 2 becomes DocKind(2), and the combo's order must match the enum.
    f.kind = static_cast<SalesQuery::DocKind>(std::max(0, AdvComboBox1->currentIndex()));
    f.warehouse = choiceValue(AdvComboBox2);
    f.employee = choiceValue(AdvComboBox4);
    // The customer text goes in as typed, without trimming.
    f.customer = AdvEditBtn2->text();
    f.classes = AdvEditBtn1->codes();
    return f;
}

// Each list's grid filter is cleared before it runs, so a filter left over from an earlier run
// cannot hide new rows. All three lists run from one Filters snapshot, so they agree on the period
// and the filters.
void TF_S_XSPH::runQuery() {
    const SalesRanking::Filters f = filters();
    Parts->clearFilter();
    Parts->run(SalesRanking::parts(f));
    Customers->clearFilter();
    Customers->run(SalesRanking::customers(f));
    Employees->clearFilter();
    Employees->run(SalesRanking::employees(f));
}

// The dates are always copied. Only the field for the active tab is set, and only when that list
// has rows; the other fields stay empty, so showLines leaves those filters alone. For example, on
// the customers tab with a current row, p.customer becomes that row's DW_Name.
TF_S_XS_TH::Preset TF_S_XSPH::detailPreset() const {
    TF_S_XS_TH::Preset p;
    p.first = firstDay();
    p.last = lastDay();
    switch (activeView()) {
    case PartsView:
        if (Parts->rowCount() > 0) p.search = Parts->currentValue(QStringLiteral("P_Name")).toString();
        break;
    case CustomersView:
        if (Customers->rowCount() > 0)
            p.customer = Customers->currentValue(QStringLiteral("DW_Name")).toString();
        break;
    case EmployeesView:
        if (Employees->rowCount() > 0)
            p.employee = Employees->currentValue(QStringLiteral("Personnel_Name")).toString();
        break;
    // Any other view yields a preset with the dates only.
    default:
        break;
    }
    return p;
}

void TF_S_XSPH::showDetail() {
    const TF_S_XS_TH::Preset preset = detailPreset();
    // A new detail form is built on each call, sharing dm_, messages_ and trees_. showLines runs
    // its query before the dialog is shown.
    auto* detail = new TF_S_XS_TH(dm_, messages_, trees_);
    detail->showLines(preset);
    runFormAsDialog(detail, this);
}
