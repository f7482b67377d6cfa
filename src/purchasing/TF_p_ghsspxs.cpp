/*
 * Builds the supplier part sales form: a summary per supplier and part above the purchase and
 * sales lines of the current row's part. runQuery stores the filters in last_ and runs the
 * summary. Every change of current row, and every click on the record-kind buttons, calls
 * showLines. showLines reruns the lines for the row's part over the period kept in last_, so the
 * lines follow the last query's dates, not the ones now in the date fields. queried_ keeps
 * showLines from querying before the first runQuery.
 */
#include "TF_p_ghsspxs.h"

#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QToolButton>

namespace {
using F = QueryColumn::Footer;
}

TF_p_ghsspxs::TF_p_ghsspxs(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_p_ghsspxs"), QStringLiteral("供货商商品销售查询"),
                    parent) {
    // The toolbar's third button has no use on this form.
    SpeedButton3->hide();
    AdvEditBtn2 = addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
    AdvEditBtn2->edit()->setToolTip(QStringLiteral("可以输入供货商编号、名称、简码查询"));
    AdvEdit1 =
        addSearch("AdvEdit1", QStringLiteral("查询条件："), QStringLiteral("也可以输入相关信息进行查询"));

    const QString caption = QStringLiteral("供货商商品销售查询");
    Summary = makeList("DBGridEh1",
                       {{"ghsmc", QStringLiteral("商品信息\n供货商名称")},
                        {"spid", QStringLiteral("商品信息\n商品编码")},
                        {"spmc", QStringLiteral("商品信息\n商品名称")},
                        {"dw", QStringLiteral("商品信息\n单位")},
                        {"gg", QStringLiteral("商品信息\n规格")},
                        {"jhsl", QStringLiteral("进货信息\n进货数量"), F::Sum},
                        {"jhzje", QStringLiteral("进货信息\n进货总额"), F::Sum, 2},
                        {"xssl", QStringLiteral("销售信息\n销售数量"), F::Sum},
                        {"xszje", QStringLiteral("销售信息\n销售总额"), F::Sum, 2},
                        {"xscb", QStringLiteral("销售信息\n销售成本"), F::Sum, QueryColumn::Cost},
                        {"xslr", QStringLiteral("销售信息\n销售利润"), F::Sum, QueryColumn::Cost},
                        {"kcsl", QStringLiteral("库存结余\n库存数量"), F::Sum},
                        {"kczje", QStringLiteral("库存结余\n库存总值"), F::Sum, 2}},
                       caption);
    Summary->model()->setShape(PurchaseAnalysis::summaryShape()); // a summary, computed once per run
    // "记录数：" stands under the part's code, the count under its name.
    DataGrid* grid = Summary->grid();
    grid->setFooter(QStringLiteral("ghsmc"), DataGrid::FooterKind::None);
    grid->setFooter(QStringLiteral("spid"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    grid->setFooter(QStringLiteral("spmc"), DataGrid::FooterKind::Count);

    Lines = makeList("DBGridEh2",
                     {{"id", QStringLiteral("单据号")},
                      {"Date_Time", QStringLiteral("日期")},
                      {"W_Name", QStringLiteral("仓库名称")},
                      {"P_ID", QStringLiteral("商品编码")},
                      {"P_Name", QStringLiteral("商品名称")},
                      {"P_Unit", QStringLiteral("单位")},
                      {"dj", QStringLiteral("单价"), F::None, QueryColumn::Price},
                      {"sl", QStringLiteral("数量"), F::Sum},
                      {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                     QStringLiteral("该商品变动明细"));
    // One row sits between the summary and the lines. It holds the caption label, which gets the
    // part code appended, and the three record-kind buttons, pushed right by the stretch.
    auto* header = new QWidget(this);
    LinesHeader = new QLabel(QStringLiteral("该商品变动明细    商品编号："), header);
    RadioButton1 = new QRadioButton(QStringLiteral("所有记录"), header);
    RadioButton2 = new QRadioButton(QStringLiteral("进货记录"), header);
    RadioButton3 = new QRadioButton(QStringLiteral("销售记录"), header);
    RadioButton1->setChecked(true);
    // A QButtonGroup is exclusive by default, so exactly one kind stays checked. "所有记录" starts
    // checked, which makes All the first choice.
    auto* kinds = new QButtonGroup(header);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(LinesHeader);
    row->addStretch();
    // The object names follow the member names, RadioButton1 to RadioButton3, in the order of the
    // list.
    int i = 1;
    for (QRadioButton* b : {RadioButton1, RadioButton2, RadioButton3}) {
        b->setObjectName(QStringLiteral("RadioButton%1").arg(i++));
        kinds->addButton(b);
        row->addWidget(b);
    }
    connect(kinds, &QButtonGroup::buttonClicked, this,
            [this] { guarded(messages_, Messages::SystemInfo(), [this] { showLines(); }); });
    addView(caption, splitPage(Summary, header, Lines), Summary, caption);
    followCurrentRow(Summary, [this] { showLines(); });
    finishSetup();
}

PurchaseAnalysis::SupplierSalesFilters TF_p_ghsspxs::filters() const {
    PurchaseAnalysis::SupplierSalesFilters f;
    f.first = firstDay();
    f.last = lastDay();
    f.supplier = AdvEditBtn2->text().trimmed().isEmpty() ? QString() : AdvEditBtn2->text();
    f.search = AdvEdit1->text();
    return f;
}

void TF_p_ghsspxs::runQuery() {
    // Keeping the filters here lets showLines use this query's period later, even after the date
    // fields change.
    last_ = filters();
    queried_ = true;
    Summary->clearFilter();
    Summary->run(PurchaseAnalysis::supplierSales(last_));
}

void TF_p_ghsspxs::showLines() {
    // Before the first query, or on an empty summary, the header falls back to the bare caption
    // and the lines are emptied rather than queried.
    if (!queried_ || Summary->rowCount() == 0) {
        LinesHeader->setText(QStringLiteral("该商品变动明细    商品编号："));
        Lines->model()->clear();
        return;
    }
    const QString part = Summary->currentValue(QStringLiteral("spid")).toString();
    LinesHeader->setText(QStringLiteral("该商品变动明细    商品编号：") + part);
    using K = PurchaseAnalysis::LineKinds;
    // The checked button chooses the lines: RadioButton2 gives purchases only, RadioButton3 gives
    // sales only, and anything else gives all.
    const K kinds = RadioButton2->isChecked() ? K::Purchases : RadioButton3->isChecked() ? K::Sales : K::All;
    // Example: query 1 to 31 March, then change the dates to April without querying again. Moving
    // to another row still shows that part's March lines.
    Lines->run(PurchaseAnalysis::partLines(part, last_.first, last_.last, kinds));
}
