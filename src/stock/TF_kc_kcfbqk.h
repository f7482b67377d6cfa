#pragma once

#include "TF_QueryFrame.h"
#include "stockquery.h"

class QComboBox;
class QLineEdit;
class QRadioButton;
class QStackedWidget;

// "库存分布情况": stock totals per warehouse as a list or a pie chart, and
// the distribution of every part over the warehouses.
class TF_kc_kcfbqk : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_kc_kcfbqk(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    void runQuery() override;
    // Redraws the chart from the totals.
    void drawChart();

    QComboBox* ComboBox1 = nullptr; // 仓库名称
    QLineEdit* AdvEdit1 = nullptr;  // 商品编码或名称
    SqlList* Totals = nullptr;
    SqlList* Distribution = nullptr;
    QueryChart* Chart = nullptr;
    QRadioButton* GridButton = nullptr;  // 表格显示
    QRadioButton* ChartButton = nullptr; // 图表显示
    QRadioButton* ByQuantity = nullptr;  // 按库存数量显示
    QRadioButton* ByCost = nullptr;      // 按成本总值显示
    QRadioButton* BySales = nullptr;     // 按销售总值显示

    enum View { TotalsView, DistributionView };

private:
    QStackedWidget* stack_ = nullptr;
    QList<StockQuery::Warehouse> warehouses_;
};
