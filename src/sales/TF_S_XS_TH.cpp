/*
 * Supplies the sales side of the movement query. A static MovementQuerySide describes it:
 * captions, column lists, a factory for the customer box, the document kinds and the summary
 * shape. The constructor hands that description to TF_MovementQuery. showLines lets another form,
 * such as the sales ranking, preset the period and filters, switch to the movements tab and run
 * the query once.
 */
#include "TF_S_XS_TH.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QSignalBlocker>

namespace {
using F = QueryColumn::Footer;
} // namespace

// The description is a function-local static, built on the first call. Every form shares it
// afterwards, and it lives until the program ends, so the reference passed to the base constructor
// stays valid.
const MovementQuerySide& TF_S_XS_TH::side() {
    static const MovementQuerySide side{
        .formName = QStringLiteral("F_S_XS_TH"),
        .caption = QStringLiteral("销售及退货查询"),
        .kindChoices = SalesQuery::docKindChoices(),
        .partnerBox =
            [](TF_QueryFrame& form) {
                // Builds the customer box on whichever form it is given, under the object name
                // AdvEditBtn2.
                return form.addCustomerBox("AdvEditBtn2", QStringLiteral("客户名称："),
                                           QStringLiteral("可以输入客户编号、名称、简码查询"));
            },
        .documentsTitle = QStringLiteral("销退货单查询"),
        .documentsPrintTitle = QStringLiteral("销售单据表"),
        .summaryTitle = QStringLiteral("销退货汇总查询"),
        .summaryPrintTitle = QStringLiteral("销售汇总表"),
        .movementsTitle = QStringLiteral("销退货流水查询"),
        .movementsPrintTitle = QStringLiteral("销售流水表"),
        .classesTitle = QStringLiteral("配件销售分类查询"),
        .classesPrintTitle = QStringLiteral("销售分类表"),
        .documentColumns = {{"id", QStringLiteral("单据号")},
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
                            {"lr", QStringLiteral("利润"), F::Sum, QueryColumn::Cost},
                            {"Settlement", QStringLiteral("付款方式")},
                            {"InvoiceNO", QStringLiteral("发票号")},
                            {"bz", QStringLiteral("备注")}},
        .partnerTitle = QStringLiteral("客户名称"),
        .priceTitle = QStringLiteral("单价"),
        .quantityTitle = QStringLiteral("销售数量"),
        .summaryColumns = {{"P_ID", QStringLiteral("配件编码")},
                           {"P_Name", QStringLiteral("配件名称")},
                           {"P_Unit", QStringLiteral("单位")},
                           {"P_Type", QStringLiteral("规格")},
                           {"NoteName", QStringLiteral("适用车型")},
                           {"xssl", QStringLiteral("销售数量"), F::Sum},
                           {"xscb", QStringLiteral("销售成本"), F::Sum, QueryColumn::Cost},
                           {"xsje", QStringLiteral("销售总额"), F::Sum, 2},
                           {"lr", QStringLiteral("利润"), F::Sum, QueryColumn::Cost}},
        .movementColumns = {{"id", QStringLiteral("单据号")},
                            {"Date_Time", QStringLiteral("日期")},
                            {"dw_id", QStringLiteral("客户编号")},
                            {"DW_Name", QStringLiteral("客户名称")},
                            {"W_Name", QStringLiteral("仓库名称")},
                            {"P_ID", QStringLiteral("配件编码")},
                            {"P_Name", QStringLiteral("配件名称")},
                            {"P_Unit", QStringLiteral("单位")},
                            {"Dj", QStringLiteral("售价"), F::None, QueryColumn::Price},
                            {"Sl", QStringLiteral("销售数量"), F::Sum},
                            {"zje", QStringLiteral("总金额"), F::Sum, 2},
                            {"lr", QStringLiteral("利润"), F::Sum, QueryColumn::Cost}},
        .classTitle = QStringLiteral("商品类型"),
        .classQuantity = QStringLiteral("xssl"),
        .classAmount = QStringLiteral("xsje"),
        .classAmountTitle = QStringLiteral("销售总额"),
        .classesOnLinesOnly = true,
        .classesFindPart = true,
        .kinds = &SalesQuery::kinds(),
        .summaryShape = SalesQuery::summaryShape(),
    };
    return side;
}

// Passes the shared static from side(), never a temporary.
TF_S_XS_TH::TF_S_XS_TH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_MovementQuery(dm, messages, side(), trees, parent) {}

void TF_S_XS_TH::showLines(const Preset& preset) {
    {
        // The blockers last only to the closing brace of this inner block. Setting the dates and
        // the employee therefore emits no change signals, and the one query runs after the
        // blockers are gone. The search box and the customer box are not blocked.
        const QSignalBlocker b1(DateTimePicker1);
        const QSignalBlocker b2(DateTimePicker2);
        const QSignalBlocker b3(AdvComboBox4);
        DateTimePicker1->setDate(preset.first);
        DateTimePicker2->setDate(preset.last);
        // An empty preset field leaves the widget's current text as it is.
        if (!preset.search.isEmpty()) AdvEdit1->setText(preset.search);
        if (!preset.customer.isEmpty()) AdvEditBtn2->edit()->setText(preset.customer);
        if (!preset.employee.isEmpty()) {
            // The match is exact and case-sensitive.
            int index =
                AdvComboBox4->findText(preset.employee, Qt::MatchFixedString | Qt::MatchCaseSensitive);
            // A result of 0 counts as missing just as -1 does. So a name that matches only the
            // first entry is appended again and then selected. For example, with the items [x, A],
            // "A" gives index 1 and is selected in place, while "Z" gives -1 and is appended at
            // index 2.
            if (index <= 0) {
                AdvComboBox4->addItem(preset.employee);
                index = AdvComboBox4->count() - 1;
            }
            AdvComboBox4->setCurrentIndex(index);
        }
    }
    // The view is switched before query() runs.
    setActiveView(MovementsView);
    query();
}
