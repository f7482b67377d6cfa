/*
 * Lists every customer by one of three tracking conditions, ignoring the period. ComboBox1 picks
 * the condition, and its index also picks the matching page in Pages. tracking() reads only that
 * page's widgets into a SalesAnalysis::Tracking dated today. runQuery runs the result into the
 * single customer list. Pressing Enter in any number box runs the query.
 */
#include "TF_s_khxsfx.h"

#include "datagrid.h"
#include "formkit.h"
#include "numberedit.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStackedWidget>
#include <QToolButton>
#include <algorithm>

namespace {
using F = QueryColumn::Footer;

// Lays the widgets out on one horizontal strip with no margins. The trailing stretch keeps them
// packed to the left.
QWidget* row(QWidget* parent, std::initializer_list<QWidget*> widgets) {
    auto* page = new QWidget(parent);
    auto* layout = new QHBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    layout->addStretch();
    return page;
}
} // namespace

TF_s_khxsfx::TF_s_khxsfx(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_s_khxsfx"), QStringLiteral("客户销售跟踪分析"), parent) {
    // The customers as they stand now: no period, no document.
    for (QWidget* w : {static_cast<QWidget*>(DateTimePicker1), static_cast<QWidget*>(DateTimePicker2),
                       static_cast<QWidget*>(SpeedButton1)})
        w->setEnabled(false);
    // There is no document to show, so the third toolbar button is hidden.
    SpeedButton3->hide();

    // The item order must match the order the pages are added below and the cases in tracking(): 0
    // is time, 1 is amount, 2 is debt.
    ComboBox1 = addChoice(
        "ComboBox1", QStringLiteral("跟踪方式："),
        {QStringLiteral("消费时间跟踪"), QStringLiteral("消费金额跟踪"), QStringLiteral("客户欠款跟踪")},
        false);
    Pages = FormKit::named<QStackedWidget>("Pages", this);

    RadioButton1 = FormKit::named<QRadioButton>("RadioButton1", this);
    RadioButton1->setText(QStringLiteral("显示最后一次消费后"));
    // The day count starts at 0 and cannot go negative.
    Edit1 = FormKit::named<WholeNumberEdit>("Edit1", this);
    Edit1->setAllowNegative(false);
    Edit1->setValue(0);
    Edit1->setMaximumWidth(60);
    RadioButton2 = FormKit::named<QRadioButton>("RadioButton2", this);
    RadioButton2->setText(QStringLiteral("从未消费过的客户"));
    // Each condition page has its own exclusive button group with its first button checked, so the
    // two pairs never affect each other.
    RadioButton1->setChecked(true);
    auto* timeGroup = new QButtonGroup(this);
    timeGroup->addButton(RadioButton1);
    timeGroup->addButton(RadioButton2);
    Pages->addWidget(row(
        this, {RadioButton1, Edit1, new QLabel(QStringLiteral("天内未再消费的客户"), this), RadioButton2}));

    ComboBox2 = FormKit::named<QComboBox>("ComboBox2", this);
    ComboBox2->addItems(SalesAnalysis::compareChoices());
    Edit2 = FormKit::named<AmountEdit>("Edit2", this);
    Edit2->setMaximumWidth(120);
    Pages->addWidget(row(this, {new QLabel(QStringLiteral("累计消费金额"), this), ComboBox2, Edit2}));

    RadioButton3 = FormKit::named<QRadioButton>("RadioButton3", this);
    RadioButton3->setText(QStringLiteral("累计欠款金额"));
    ComboBox3 = FormKit::named<QComboBox>("ComboBox3", this);
    ComboBox3->addItems(SalesAnalysis::compareChoices());
    Edit3 = FormKit::named<AmountEdit>("Edit3", this);
    Edit3->setMaximumWidth(120);
    RadioButton4 = FormKit::named<QRadioButton>("RadioButton4", this);
    RadioButton4->setText(QStringLiteral("无欠款的客户"));
    RadioButton3->setChecked(true);
    auto* debtGroup = new QButtonGroup(this);
    debtGroup->addButton(RadioButton3);
    debtGroup->addButton(RadioButton4);
    Pages->addWidget(row(this, {RadioButton3, ComboBox3, Edit3, RadioButton4}));
    addFilterWidget(QString(), Pages);
    // The combo index is used directly as the page index.
    connect(ComboBox1, &QComboBox::currentIndexChanged, Pages, &QStackedWidget::setCurrentIndex);
    // Pressing Enter in any of the three number boxes runs the query.
    for (NumberEdit* e :
         {static_cast<NumberEdit*>(Edit1), static_cast<NumberEdit*>(Edit2), static_cast<NumberEdit*>(Edit3)})
        connect(e, &QLineEdit::returnPressed, this, &TF_QueryFrame::query);

    Customers = addListView(QStringLiteral("客户销售跟踪分析"), "DBGridEh1",
                            {{"c_id", QStringLiteral("客户编号")},
                             {"c_name", QStringLiteral("客户名称")},
                             {"khlx", QStringLiteral("客户类型")},
                             {"lxr", QStringLiteral("联系人")},
                             {"lxdh", QStringLiteral("联系电话")},
                             {"ywy", QStringLiteral("业务员")},
                             {"xsrq", QStringLiteral("最后消费日期")},
                             {"xsje", QStringLiteral("累计消费"), F::Sum, 2},
                             {"qkje", QStringLiteral("欠款金额"), F::Sum, 2},
                             {"lxdz", QStringLiteral("联系地址")}},
                            QStringLiteral("客户销售跟踪分析"));

    Customers->model()->setShape(SalesAnalysis::summaryShape()); // a summary, computed once per run
    // Column 6 counts from 0 and is xsrq, the last purchase date.
    Customers->grid()->setColumnWidth(6, 140);
    finishSetup();
}

// Index 1 compares total purchases and index 2 compares debt, unless "无欠款的客户" is checked. Any
// other index, including 0 and the -1 of an empty combo, tracks days without a purchase. An empty
// relation combo is clamped to its first choice. The day count is clamped to 0..100000 before the
// cast to int, so 250000 becomes 100000. today comes from the caller.
SalesAnalysis::Tracking TF_s_khxsfx::tracking(const QDate& today) const {
    using Mode = SalesAnalysis::Tracking::Mode;
    SalesAnalysis::Tracking t;
    t.today = today;
    switch (ComboBox1->currentIndex()) {
    case 1:
        t.mode = Mode::Purchases;
        t.compare = SalesAnalysis::Compare(std::max(0, ComboBox2->currentIndex()));
        t.amount = Edit2->value();
        break;
    case 2:
        t.mode = RadioButton4->isChecked() ? Mode::NoDebt : Mode::Debt;
        t.compare = SalesAnalysis::Compare(std::max(0, ComboBox3->currentIndex()));
        t.amount = Edit3->value();
        break;
    default:
        t.mode = RadioButton2->isChecked() ? Mode::NeverBought : Mode::NotSince;
        t.days = int(std::clamp<qint64>(Edit1->value(), 0, 100000));
        break;
    }
    return t;
}

void TF_s_khxsfx::runQuery() {
    Customers->clearFilter();
    // The condition is dated with the current date at the moment of the run.
    Customers->run(SalesAnalysis::customerTracking(tracking(QDate::currentDate())));
}
