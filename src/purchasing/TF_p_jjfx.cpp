/*
 * Builds the purchase price analysis form: the purchase lines of a period, filtered by part class
 * and search text. runQuery keeps its filters in last_. showTrend asks priceTrend for the current
 * row's part under those filters. It opens the chart with a callback that reruns priceTrend with a
 * copy of the same filters and part, so the open chart keeps to the query it came from.
 */
#include "TF_p_jjfx.h"

#include "TF_p_jjfx_tb.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "tdm.h"

#include <QLineEdit>
#include <QToolButton>

namespace {
using F = QueryColumn::Footer;
} // namespace

// The lines' columns: the price has no footer and uses price precision, while quantity and amount
// are summed, the amount to two places.
QList<QueryColumn> purchaseLineColumns() {
    return {{"id", QStringLiteral("单据号")},
            {"Date_Time", QStringLiteral("日期")},
            {"DW_Name", QStringLiteral("供货商名称")},
            {"W_Name", QStringLiteral("仓库名称")},
            {"P_ID", QStringLiteral("商品编码")},
            {"P_Name", QStringLiteral("商品名称")},
            {"P_Unit", QStringLiteral("单位")},
            {"dj", QStringLiteral("进价"), F::None, QueryColumn::Price},
            {"sl", QStringLiteral("进货数量"), F::Sum},
            {"zje", QStringLiteral("总金额"), F::Sum, 2}};
}

TF_p_jjfx::TF_p_jjfx(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_p_jjfx"), QStringLiteral("商品进价分析"), parent) {
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("商品类型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有类型"));
    AdvEdit1 =
        addSearch("AdvEdit1", QStringLiteral("查询条件："), QStringLiteral("也可以输入相关信息进行查询"));
    // Once a class is chosen, focus moves on to the search field.
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEdit1->setFocus(); });

    // The toolbar's third button draws the price trend.
    TrendButton = SpeedButton3;
    TrendButton->setText(QStringLiteral("价格走势"));
    TrendButton->setToolTip(QString());
    // The button's existing clicked connections are all dropped so a click only draws the trend.
    disconnect(TrendButton, &QToolButton::clicked, nullptr, nullptr);
    connect(TrendButton, &QToolButton::clicked, this,
            [this] { guarded(messages_, Messages::SystemInfo(), [this] { showTrend(); }); });

    const QString caption = QStringLiteral("商品进价分析");
    Lines = addListView(caption, "DBGridEh1", purchaseLineColumns(), caption);
    onDoubleClick(Lines, [this] { guarded(messages_, Messages::SystemInfo(), [this] { showTrend(); }); });
    addRowAction(Lines, QStringLiteral("价格走势"), [this] { showTrend(); });
    finishSetup();
}

PurchaseAnalysis::PriceFilters TF_p_jjfx::filters() const {
    PurchaseAnalysis::PriceFilters f;
    f.first = firstDay();
    f.last = lastDay();
    f.search = AdvEdit1->text();
    f.classes = AdvEditBtn1->codes();
    return f;
}

void TF_p_jjfx::runQuery() {
    // The trend works from these stored filters, not from whatever the filter bar holds later.
    last_ = filters();
    Lines->clearFilter();
    Lines->run(PurchaseAnalysis::priceLines(last_));
}

void TF_p_jjfx::showTrend() {
    // An empty list draws no trend.
    if (Lines->rowCount() == 0) return;
    const QString part = Lines->currentValue(QStringLiteral("P_ID")).toString();
    const QString name = Lines->currentValue(QStringLiteral("P_Name")).toString();
    // The part's lines of the last query, whatever the list's order.
    const PurchaseAnalysis::ChartPoints points = PurchaseAnalysis::priceTrend(dm_.db(), last_, part);
    // While it is open the trend follows the purchases posted meanwhile.
    TF_p_jjfx_tb::showChart(this, dm_.context().ChartColors, PurchaseAnalysis::priceTrendTitle(name),
                            points.labels, points.values, [this, f = last_, part]() -> TF_p_jjfx_tb::Points {
                                // The callback's copy `f` is taken when the chart opens, so a
                                // later runQuery does not change what an open chart reads.
                                const PurchaseAnalysis::ChartPoints now =
                                    PurchaseAnalysis::priceTrend(dm_.db(), f, part);
                                return std::pair{now.labels, now.values};
                            });
}
