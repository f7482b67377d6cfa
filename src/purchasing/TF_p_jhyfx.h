#pragma once

#include "TF_QueryFrame.h"
#include "purchaseanalysis.h"

class QComboBox;
class QLineEdit;

// "商品进货月分析": the incoming goods of the current year (opening stock,
// purchases, purchase returns) per part in twelve monthly quantities and
// amounts beside the year's totals; "图表分析" draws the twelve months of
// the current part in the chart window. Reads only.
class TF_p_jhyfx : public TF_QueryFrame {
    Q_OBJECT
public:
    // `today` fixes the year and the months shown (default: the clock's).
    TF_p_jhyfx(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr,
               QDate today = {});

    void runQuery() override;
    PurchaseAnalysis::MonthFilters filters() const;
    // The chart of the current row's months, by amount or by quantity;
    // nothing on an empty list.
    void showMonthChart(bool byAmount);

    QueryClassFilter* AdvEditBtn1 = nullptr; // 商品类型
    QComboBox* AdvComboBox2 = nullptr;       // 仓库名称
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // 供货商名称
    QLineEdit* AdvEdit1 = nullptr;           // 商品信息
    QToolButton* ChartButton = nullptr;      // 图表分析
    SqlList* Pivot = nullptr;

private:
    int year_;
};
