#include "TF_S_XS_TH.h"

#include "categorytree.h"
#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QTabWidget>
#include <algorithm>

namespace {
using F = QueryColumn::Footer;

} // namespace

TF_S_XS_TH::TF_S_XS_TH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_S_XS_TH"), QStringLiteral("销售及退货查询"), parent) {
    const QStringList warehouses = userWarehouseChoices();
    const QStringList employees = employeeChoices();

    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("单据号/配件："),
                         QStringLiteral("也可以输入其它的相关信息进行查询"));
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("单据类型："), SalesQuery::docKindChoices());
    AdvComboBox2 = addChoice("AdvComboBox2", QStringLiteral("仓库名称："), warehouses);
    AdvComboBox4 = addChoice("AdvComboBox4", QStringLiteral("经办人："), employees);
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("适用车型："), classTree(TreeTable::Part_Class, trees),
                                 QStringLiteral("所有车型"));
    AdvEditBtn2 = addCustomerBox("AdvEditBtn2", QStringLiteral("客户名称："),
                                 QStringLiteral("可以输入客户编号、名称、简码查询"));
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEdit1->setFocus(); });

    // View 1: the documents, and the lines of the current one.
    Documents = makeList("DBGridEh1",
                         {{"id", QStringLiteral("单据号")},
                          {"Date_Time", QStringLiteral("销售日期")},
                          {"NoteName", QStringLiteral("客户类型")},
                          {"C_id", QStringLiteral("客户编号")},
                          {"C_Name", QStringLiteral("客户名称")},
                          {"W_Name", QStringLiteral("仓库名称")},
                          {"Personnel_Name", QStringLiteral("经办人")},
                          {"YS_je", QStringLiteral("应收金额"), F::Sum, 2},
                          {"SS_je", QStringLiteral("实收金额"), F::Sum, 2},
                          {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
                          {"lr", QStringLiteral("利润"), F::Sum, 2},
                          {"Settlement", QStringLiteral("付款方式")},
                          {"InvoiceNO", QStringLiteral("发票号")},
                          {"bz", QStringLiteral("备注")}},
                         QStringLiteral("销售单据表"));
    DocLines = makeList("DBGridEh4",
                        {{"id", QStringLiteral("单据号")},
                         {"Date_Time", QStringLiteral("日期")},
                         {"DW_Name", QStringLiteral("客户名称")},
                         {"W_Name", QStringLiteral("仓库名称")},
                         {"P_ID", QStringLiteral("配件编码")},
                         {"P_Name", QStringLiteral("配件名称")},
                         {"P_Unit", QStringLiteral("单位")},
                         {"Dj", QStringLiteral("单价"), F::None, 2},
                         {"sl", QStringLiteral("销售数量"), F::Sum},
                         {"zje", QStringLiteral("总金额"), F::Sum, 2},
                         {"bz", QStringLiteral("备注")}},
                        QStringLiteral("该单据配件明细"));
    DocLinesHeader = new QLabel(QStringLiteral("该单据配件明细    单据号码："), this);
    addView(QStringLiteral("销退货单查询"), splitPage(Documents, DocLinesHeader, DocLines), Documents,
            QStringLiteral("销售单据表"));
    followCurrentRow(Documents, [this] { showDocumentLines(); });
    onDoubleClick(Documents, [this] { openDocument(); });
    addDocumentAction(Documents);
    addRowAction(Documents, QStringLiteral("查看本单明细"), [this] {
        if (Documents->rowCount() == 0) return;
        searchLines(Documents->currentValue(QStringLiteral("id")).toString());
    });

    Summary = addListView(QStringLiteral("销退货汇总查询"), "DBGridEh2",
                          {{"P_ID", QStringLiteral("配件编码")},
                           {"P_Name", QStringLiteral("配件名称")},
                           {"P_Unit", QStringLiteral("单位")},
                           {"P_Type", QStringLiteral("规格")},
                           {"NoteName", QStringLiteral("适用车型")},
                           {"xssl", QStringLiteral("销售数量"), F::Sum},
                           {"xscb", QStringLiteral("销售成本"), F::Sum, 2},
                           {"xsje", QStringLiteral("销售总额"), F::Sum, 2},
                           {"lr", QStringLiteral("利润"), F::Sum, 2}},
                          QStringLiteral("销售汇总表"));
    auto partLines = [this] {
        if (Summary->rowCount() == 0) return;
        searchLines(Summary->currentValue(QStringLiteral("P_ID")).toString());
    };
    onDoubleClick(Summary, partLines);
    addDocumentAction(Summary)->setEnabled(false); // a part's totals are no document
    addRowAction(Summary, QStringLiteral("查看该配件明细"), partLines);

    Movements = addListView(QStringLiteral("销退货流水查询"), "DBGridEh3",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"dw_id", QStringLiteral("客户编号")},
                             {"DW_Name", QStringLiteral("客户名称")},
                             {"W_Name", QStringLiteral("仓库名称")},
                             {"P_ID", QStringLiteral("配件编码")},
                             {"P_Name", QStringLiteral("配件名称")},
                             {"P_Unit", QStringLiteral("单位")},
                             {"Dj", QStringLiteral("售价"), F::None, 2},
                             {"Sl", QStringLiteral("销售数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2},
                             {"lr", QStringLiteral("利润"), F::Sum, 2}},
                            QStringLiteral("销售流水表"));
    onDoubleClick(Movements, [this] { searchCurrentPart(); });
    addDocumentAction(Movements);

    Classes = addListView(QStringLiteral("配件销售分类查询"), "DBGridEh7",
                          {{"splx", QStringLiteral("商品类型")},
                           {"xssl", QStringLiteral("销售数量"), F::Sum},
                           {"xsje", QStringLiteral("销售总额"), F::Sum, 2},
                           {"thsl", QStringLiteral("退货数量"), F::Sum},
                           {"thje", QStringLiteral("退货总额"), F::Sum, 2},
                           {"zsl", QStringLiteral("数量合计"), F::Sum},
                           {"zje", QStringLiteral("金额合计"), F::Sum, 2}},
                          QStringLiteral("销售分类表"));
    // The second column here is a figure: its footer is its sum, not the count.
    Classes->grid()->setFooter(QStringLiteral("xssl"), DataGrid::FooterKind::Sum);
    onDoubleClick(Classes, [this] { searchCurrentPart(); });

    // The class filter does not apply to the documents.
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { AdvEditBtn1->setEnabled(index != DocumentsView); });
    setActiveView(DocumentsView);
    AdvEditBtn1->setEnabled(false);
    query();
    finishSetup();
}

SalesQuery::Filters TF_S_XS_TH::filters() const {
    SalesQuery::Filters f;
    f.first = firstDay();
    f.last = lastDay();
    f.search = AdvEdit1->text();
    f.kind = static_cast<SalesQuery::DocKind>(std::max(0, AdvComboBox1->currentIndex()));
    f.warehouse = choiceValue(AdvComboBox2);
    f.employee = choiceValue(AdvComboBox4);
    f.customer = AdvEditBtn2->text();
    f.classes = AdvEditBtn1->codes();
    return f;
}

void TF_S_XS_TH::runQuery() {
    const SalesQuery::Filters f = filters();
    Documents->clearFilter();
    Documents->run(SalesQuery::documents(f));
    Summary->clearFilter();
    Summary->run(SalesQuery::summary(f));
    Movements->clearFilter();
    Movements->run(SalesQuery::movements(f));
    // The class totals are built only while they are shown.
    if (activeView() == ClassesView) {
        Classes->clearFilter();
        Classes->run(SalesQuery::classes(f));
    }
}

void TF_S_XS_TH::showLines(const Preset& preset) {
    {
        const QSignalBlocker b1(DateTimePicker1);
        const QSignalBlocker b2(DateTimePicker2);
        const QSignalBlocker b3(AdvComboBox4);
        DateTimePicker1->setDate(preset.first);
        DateTimePicker2->setDate(preset.last);
        if (!preset.search.isEmpty()) AdvEdit1->setText(preset.search);
        if (!preset.customer.isEmpty()) AdvEditBtn2->edit()->setText(preset.customer);
        if (!preset.employee.isEmpty()) {
            int index = AdvComboBox4->findText(preset.employee, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            if (index <= 0) {
                AdvComboBox4->addItem(preset.employee);
                index = AdvComboBox4->count() - 1;
            }
            AdvComboBox4->setCurrentIndex(index);
        }
    }
    setActiveView(MovementsView);
    query();
}

void TF_S_XS_TH::showDocumentLines() {
    if (Documents->rowCount() == 0) {
        DocLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码："));
        DocLines->model()->clear();
        return;
    }
    const QString id = Documents->currentValue(QStringLiteral("id")).toString();
    DocLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码：") + id);
    DocLines->run(SalesQuery::documentLines(id));
}

void TF_S_XS_TH::searchLines(const QString& text) {
    AdvEdit1->setText(text);
    setActiveView(MovementsView);
    query();
}

void TF_S_XS_TH::searchCurrentPart() {
    if (Movements->rowCount() == 0) return;
    AdvEdit1->setText(Movements->currentValue(QStringLiteral("P_ID")).toString());
    query();
}

std::optional<QueryFrame::DocumentRef> TF_S_XS_TH::currentDocument() const {
    switch (activeView()) {
    case DocumentsView:
        if (Documents->rowCount() == 0) return std::nullopt;
        return SalesQuery::headerDocument(Documents->currentValue(QStringLiteral("Dj_zt")).toInt(),
                                          Documents->currentValue(QStringLiteral("id")).toString());
    case MovementsView:
        if (Movements->rowCount() == 0) return std::nullopt;
        return SalesQuery::lineDocument(Movements->currentValue(QStringLiteral("Zt")).toInt(),
                                        Movements->currentValue(QStringLiteral("id")).toString());
    default:
        return std::nullopt;
    }
}
