#pragma once

#include "TF_QueryFrame.h"
#include "salesreports.h"

class QComboBox;
class QLabel;
struct CategoryTrees;

// "员工销售能力分析": each employee's sales and returns of a period
// ("员工销售汇总"), the lines behind them ("员工销售明细") and each
// employee's commission by the employee's commission mode ("员工销售提成",
// with the per-item commission lines of the chosen employee). "查询", a
// change of employee, a preset or a class runs the page shown. Reads only.
class TF_s_ygxsfx : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the part-class tree the class filter copies (none: the
    // tree is read from the database).
    TF_s_ygxsfx(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    SalesReports::StaffFilters filters() const;

    enum View { SummaryView, LinesView, CommissionView };

    QComboBox* ComboBox1 = nullptr;          // 员工名称
    QueryClassFilter* AdvEditBtn1 = nullptr; // 商品类型
    SqlList* DBGridEh1 = nullptr;            // 员工销售汇总
    SqlList* DBGridEh2 = nullptr;            // 员工销售明细
    SqlList* DBGridEh3 = nullptr;            // 员工销售提成
    SqlList* DBGridEh4 = nullptr;            // 员工提成明细
    QLabel* Label5 = nullptr;                // 员工名称： of the commission lines

private:
    // The commission lines of the current employee when paid per item.
    void showCommissionLines();
};
