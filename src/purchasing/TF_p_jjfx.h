#pragma once

#include "TF_QueryFrame.h"
#include "purchaseanalysis.h"

class QLineEdit;
struct CategoryTrees;

// The purchase lines the purchase analyses list: number, date, supplier,
// warehouse, goods, unit, purchase price, quantity and amount (both summed).
QList<QueryColumn> purchaseLineColumns();

// "商品进价分析": the purchase lines of a period with their prices, and
// "价格走势", the purchase price of the current line's part over the listed
// lines as a line chart in the chart window "价格走势图". Reads only.
class TF_p_jjfx : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_p_jjfx(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    PurchaseAnalysis::PriceFilters filters() const;
    // "价格走势": nothing on an empty list.
    void showTrend();

    QueryClassFilter* AdvEditBtn1 = nullptr; // 商品类型
    QLineEdit* AdvEdit1 = nullptr;           // 查询条件
    QToolButton* TrendButton = nullptr;      // 价格走势
    SqlList* Lines = nullptr;

private:
    PurchaseAnalysis::PriceFilters last_;
};
