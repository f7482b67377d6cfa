/*
 * Builds the sales-lag page on the shared query frame. The date range and its label are hidden,
 * and a row with two radio choices and a days field is added as the filter. One list shows the
 * rows of SalesReports::partSalesTracking. days() turns the radio choice into that call's
 * argument, and runQuery clears the list's filter before running it.
 */
#include "TF_spxsfx.h"

#include "datagrid.h"
#include "formkit.h"
#include "numberedit.h"
#include "salesreports.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <algorithm>

namespace {
using F = QueryColumn::Footer;
} // namespace

TF_spxsfx::TF_spxsfx(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_spxsfx"), QStringLiteral("商品销售分析"), parent) {
    // The analysis looks at every movement: no period.
    DateTimePicker1->parentWidget()->hide();
    // The date label is found by matching its exact text among all child labels, so a changed
    // caption would leave it visible.
    for (QLabel* label : findChildren<QLabel*>())
        if (label->text() == QStringLiteral("查询日期：")) label->hide();
    SpeedButton3->hide();

    auto* conditions = new QWidget(this);
    auto* row = new QHBoxLayout(conditions);
    row->setContentsMargins(0, 0, 0, 0);
    RadioButton1 = FormKit::named<QRadioButton>("RadioButton1", conditions);
    RadioButton1->setText(QStringLiteral("显示最后一次进货后"));
    // The first choice is the default, so days() returns a number until the second radio is
    // picked; both radios share one parent and exclude each other.
    RadioButton1->setChecked(true);
    Edit1 = FormKit::named<WholeNumberEdit>("Edit1", conditions);
    Edit1->setAllowNegative(false);
    Edit1->setValue(0);
    Edit1->setMaximumWidth(60);
    RadioButton2 = FormKit::named<QRadioButton>("RadioButton2", conditions);
    RadioButton2->setText(QStringLiteral("进货后一直未销售的商品"));
    row->addWidget(RadioButton1);
    row->addWidget(Edit1);
    row->addWidget(new QLabel(QStringLiteral("天内未销售的商品"), conditions));
    row->addSpacing(16);
    row->addWidget(RadioButton2);
    addFilterWidget(QStringLiteral("查询条件："), conditions);
    // Enter in the days field runs the query at once, without pressing 查询.
    connect(Edit1, &QLineEdit::returnPressed, this, &TF_QueryFrame::query);

    DBGridEh1 = addListView(QStringLiteral("商品销售分析"), "DBGridEh1",
                            {{"p_id", QStringLiteral("商品编号")},
                             {"p_name", QStringLiteral("商品名称")},
                             {"dw", QStringLiteral("单位")},
                             {"gg", QStringLiteral("规格")},
                             {"kcsl", QStringLiteral("库存数量"), F::Sum},
                             {"jhrq", QStringLiteral("最后进货日期")},
                             {"xsrq", QStringLiteral("最后销售日期")},
                             {"dwname", QStringLiteral("最后进货单位")},
                             {"bz", QStringLiteral("备注")}},
                            QStringLiteral("商品销售分析"));

    DBGridEh1->model()->setShape(SalesReports::summaryShape()); // a summary, computed once per run
    DBGridEh1->grid()->setColumnWidth(5, 140);
    DBGridEh1->grid()->setColumnWidth(6, 140);
    finishSetup();
}

std::optional<int> TF_spxsfx::days() const {
    if (RadioButton2->isChecked()) return std::nullopt;
    // The edit already refuses negatives; the clamp also caps large values before narrowing to
    // int, e.g. 250000 becomes 100000.
    return static_cast<int>(std::clamp<qint64>(Edit1->value(), 0, 100000));
}

void TF_spxsfx::runQuery() {
    DBGridEh1->clearFilter();
    DBGridEh1->run(SalesReports::partSalesTracking(days()));
}
