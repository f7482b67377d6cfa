/*
 * Describes the purchase side of the shared movement query and builds TF_P_RKTH over it. side()
 * fills one MovementQuerySide on its first call: the titles, the document, summary and movement
 * column lists, the class figures and the PurchaseQuery kind table and summary shape. The
 * constructor passes that description and the optional category trees to TF_MovementQuery, which
 * builds the query from them. In the document list only the money columns carry sum footers, with
 * two decimals.
 */
#include "TF_P_RKTH.h"

namespace {
using F = QueryColumn::Footer;
} // namespace

// A function-local static, built once and then shared by every TF_P_RKTH.
const MovementQuerySide& TF_P_RKTH::side() {
    static const MovementQuerySide side{
        .formName = QStringLiteral("F_P_RKTH"),
        .caption = QStringLiteral("进退货查询"),
        .kindChoices = PurchaseQuery::docKindChoices(),
        .partnerBox =
            [](TF_QueryFrame& form) {
                return form.addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
            },
        .documentsTitle = QStringLiteral("进退货单查询"),
        .documentsPrintTitle = QStringLiteral("进退货单据表"),
        .summaryTitle = QStringLiteral("进退货汇总查询"),
        .summaryPrintTitle = QStringLiteral("进退货汇总表"),
        .movementsTitle = QStringLiteral("进退货流水查询"),
        .movementsPrintTitle = QStringLiteral("进退货流水表"),
        .classesTitle = QStringLiteral("配件进货分类查询"),
        .classesPrintTitle = QStringLiteral("进货分类表"),
        .documentColumns = {{"id", QStringLiteral("单据号")},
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
        .partnerTitle = QStringLiteral("供货商名称"),
        .priceTitle = QStringLiteral("进价"),
        .quantityTitle = QStringLiteral("进货数量"),
        .summaryColumns = {{"P_ID", QStringLiteral("配件编码")},
                           {"P_Name", QStringLiteral("配件名称")},
                           {"P_Unit", QStringLiteral("单位")},
                           {"P_Type", QStringLiteral("规格")},
                           {"NoteName", QStringLiteral("适用车型")},
                           {"rksl", QStringLiteral("进货数量"), F::Sum},
                           {"rkje", QStringLiteral("平均进价"), F::None, QueryColumn::Price},
                           {"zje", QStringLiteral("总金额"), F::Sum, 2}},
        .movementColumns =
            partLineColumns(QStringLiteral("供货商名称"), QStringLiteral("进价"), QStringLiteral("进货数量")),
        .classTitle = QStringLiteral("适用车型"),
        .classQuantity = QStringLiteral("jhsl"),
        .classAmount = QStringLiteral("jhje"),
        .classAmountTitle = QStringLiteral("进货总额"),
        .kinds = &PurchaseQuery::kinds(),
        .summaryShape = PurchaseQuery::summaryShape(),
    };
    return side;
}

// trees is passed through unchanged to the base, which may receive null.
TF_P_RKTH::TF_P_RKTH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_MovementQuery(dm, messages, side(), trees, parent) {}
