#pragma once

#include "TF_QueryFrame.h"
#include "salesreports.h"

class QComboBox;
class QLineEdit;
struct CategoryTrees;

// "商品销售月分析": every part sold in the current year with its net quantity
// and amount in each month and in the year (returns subtracted), filtered by
// part class, warehouse, customer and part text; "图表分析" shows a part's
// twelve months in the chart window. The months after the current one stay
// hidden. Nothing is queried until asked. Reads only.
class TF_s_xsyfx : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the part-class tree the class filter copies (none: the
    // tree is read from the database). `today` fixes the year and the
    // months shown.
    TF_s_xsyfx(TDM& dm, Messages& messages, const CategoryTrees* trees,
               const QDate& today = QDate::currentDate(), QWidget* parent = nullptr);

    void runQuery() override;
    SalesReports::MonthlyFilters filters() const;

    enum class Measure { Amount, Quantity };
    // The chart window of the current row's twelve months; nothing without rows.
    void showChart(Measure measure);

    QueryClassFilter* AdvEditBtn1 = nullptr; // 商品类型
    QComboBox* ComboBox1 = nullptr;          // 仓库名称
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // 客户名称
    QLineEdit* Edit1 = nullptr;              // 商品信息
    QToolButton* ChartButton = nullptr;      // 图表分析
    SqlList* DBGridEh1 = nullptr;

private:
    QDate today_;
};
