#include "TF_P_RKTH.h"

#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

namespace {
using F = QueryColumn::Footer;
} // namespace

TF_P_RKTH::TF_P_RKTH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_P_RKTH"), QStringLiteral("进退货查询"), parent) {
    const QStringList warehouses = userWarehouseChoices();
    const QStringList employees = employeeChoices();

    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("单据号/配件："),
                         QStringLiteral("也可以输入其它的相关信息进行查询"));
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("单据类型："), PurchaseQuery::docKindChoices());
    AdvComboBox2 = addChoice("AdvComboBox2", QStringLiteral("仓库名称："), warehouses);
    AdvComboBox4 = addChoice("AdvComboBox4", QStringLiteral("经办人："), employees);
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("适用车型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有车型"));
    AdvEditBtn2 = addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEdit1->setFocus(); });

    // View 1: the documents, and the lines of the current one.
    Documents = makeList("DBGridEh1",
                         {{"id", QStringLiteral("单据号")},
                          {"Date_Time", QStringLiteral("进货日期")},
                          {"Provide_Name", QStringLiteral("供货商名称")},
                          {"W_Name", QStringLiteral("仓库名称")},
                          {"Personnel_Name", QStringLiteral("经办人")},
                          {"YF_je", QStringLiteral("应付金额"), F::Sum, 2},
                          {"SF_je", QStringLiteral("实付金额"), F::Sum, 2},
                          {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
                          {"Settlement", QStringLiteral("付款方式")},
                          {"InvoiceNO", QStringLiteral("发票号")},
                          {"bz", QStringLiteral("备注")}},
                         QStringLiteral("进退货单据表"));
    DocLines = makeList("DBGridEh4",
                        {{"id", QStringLiteral("单据号")},
                         {"Date_Time", QStringLiteral("日期")},
                         {"DW_Name", QStringLiteral("供货商名称")},
                         {"W_Name", QStringLiteral("仓库名称")},
                         {"P_ID", QStringLiteral("配件编码")},
                         {"P_Name", QStringLiteral("配件名称")},
                         {"P_Unit", QStringLiteral("单位")},
                         {"Dj", QStringLiteral("进价"), F::None, 2},
                         {"sl", QStringLiteral("进货数量"), F::Sum},
                         {"zje", QStringLiteral("总金额"), F::Sum, 2},
                         {"bz", QStringLiteral("备注")}},
                        QStringLiteral("该单据配件明细"));
    DocLinesHeader = new QLabel(QStringLiteral("该单据配件明细    单据号码："), this);
    addView(QStringLiteral("进退货单查询"), splitPage(Documents, DocLinesHeader, DocLines), Documents,
            QStringLiteral("进退货单据表"));
    followCurrentRow(Documents, [this] { showDocumentLines(); });
    onDoubleClick(Documents, [this] { openDocument(); });
    addDocumentAction(Documents);
    addRowAction(Documents, QStringLiteral("查看本单明细"), [this] {
        if (Documents->rowCount() == 0) return;
        searchLines(Documents->currentValue(QStringLiteral("id")).toString());
    });

    Summary = addListView(QStringLiteral("进退货汇总查询"), "DBGridEh2",
                          {{"P_ID", QStringLiteral("配件编码")},
                           {"P_Name", QStringLiteral("配件名称")},
                           {"P_Unit", QStringLiteral("单位")},
                           {"P_Type", QStringLiteral("规格")},
                           {"NoteName", QStringLiteral("适用车型")},
                           {"rksl", QStringLiteral("进货数量"), F::Sum},
                           {"rkje", QStringLiteral("平均进价"), F::None, 2},
                           {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                          QStringLiteral("进退货汇总表"));
    auto partLines = [this] {
        if (Summary->rowCount() == 0) return;
        searchLines(Summary->currentValue(QStringLiteral("P_ID")).toString());
    };
    onDoubleClick(Summary, partLines);
    addDocumentAction(Summary)->setEnabled(false); // a part's totals are no document
    addRowAction(Summary, QStringLiteral("查看该配件明细"), partLines);

    Movements = addListView(QStringLiteral("进退货流水查询"), "DBGridEh3",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"DW_Name", QStringLiteral("供货商名称")},
                             {"W_Name", QStringLiteral("仓库名称")},
                             {"P_ID", QStringLiteral("配件编码")},
                             {"P_Name", QStringLiteral("配件名称")},
                             {"P_Unit", QStringLiteral("单位")},
                             {"Dj", QStringLiteral("进价"), F::None, 2},
                             {"sl", QStringLiteral("进货数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                            QStringLiteral("进退货流水表"));
    onDoubleClick(Movements, [this] {
        if (Movements->rowCount() == 0) return;
        AdvEdit1->setText(Movements->currentValue(QStringLiteral("P_ID")).toString());
        query();
    });
    addDocumentAction(Movements);

    Classes = addListView(QStringLiteral("配件进货分类查询"), "DBGridEh7",
                          {{"splx", QStringLiteral("适用车型")},
                           {"jhsl", QStringLiteral("进货数量"), F::Sum},
                           {"jhje", QStringLiteral("进货总额"), F::Sum, 2},
                           {"thsl", QStringLiteral("退货数量"), F::Sum},
                           {"thje", QStringLiteral("退货总额"), F::Sum, 2},
                           {"zsl", QStringLiteral("数量合计"), F::Sum},
                           {"zje", QStringLiteral("金额合计"), F::Sum, 2}},
                          QStringLiteral("进货分类表"));
    // The second column here is a figure: its footer is its sum, not the count.
    Classes->grid()->setFooter(QStringLiteral("jhsl"), DataGrid::FooterKind::Sum);

    setActiveView(DocumentsView);
    query();
    finishSetup();
}

PurchaseQuery::Filters TF_P_RKTH::filters() const {
    PurchaseQuery::Filters f;
    f.first = firstDay();
    f.last = lastDay();
    f.search = AdvEdit1->text();
    f.kind = static_cast<PurchaseQuery::DocKind>(std::max(0, AdvComboBox1->currentIndex()));
    f.warehouse = choiceValue(AdvComboBox2);
    f.employee = choiceValue(AdvComboBox4);
    f.supplier = AdvEditBtn2->text();
    f.classes = AdvEditBtn1->codes();
    return f;
}

void TF_P_RKTH::runQuery() {
    const PurchaseQuery::Filters f = filters();
    Documents->clearFilter();
    Documents->run(PurchaseQuery::documents(f));
    Summary->clearFilter();
    Summary->run(PurchaseQuery::summary(f));
    Movements->clearFilter();
    Movements->run(PurchaseQuery::movements(f));
    // The class totals are built only while they are shown.
    if (activeView() == ClassesView) {
        Classes->clearFilter();
        Classes->run(PurchaseQuery::classes(f));
    }
}

void TF_P_RKTH::showDocumentLines() {
    if (Documents->rowCount() == 0) {
        DocLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码："));
        DocLines->model()->clear();
        return;
    }
    const QString id = Documents->currentValue(QStringLiteral("id")).toString();
    DocLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码：") + id);
    DocLines->run(PurchaseQuery::documentLines(id));
}

void TF_P_RKTH::searchLines(const QString& text) {
    AdvEdit1->setText(text);
    setActiveView(MovementsView);
    query();
}

std::optional<QueryFrame::DocumentRef> TF_P_RKTH::currentDocument() const {
    switch (activeView()) {
    case DocumentsView:
        if (Documents->rowCount() == 0) return std::nullopt;
        return PurchaseQuery::headerDocument(Documents->currentValue(QStringLiteral("Dj_zt")).toInt(),
                                             Documents->currentValue(QStringLiteral("id")).toString());
    case MovementsView:
        if (Movements->rowCount() == 0) return std::nullopt;
        return PurchaseQuery::lineDocument(Movements->currentValue(QStringLiteral("Zt")).toInt(),
                                           Movements->currentValue(QStringLiteral("id")).toString());
    default:
        return std::nullopt;
    }
}
