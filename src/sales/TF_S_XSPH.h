#pragma once

#include "TF_QueryFrame.h"
#include "TF_S_XS_TH.h"
#include "salesranking.h"

#include <optional>

class QComboBox;
class QLineEdit;
struct CategoryTrees;

// "销售排行": the sales of a period ranked per part, per customer and per
// employee, returns subtracted; a click on a column title orders a ranking.
// "查看明细" shows the lines behind the current row in the sales and returns
// query. Reads only.
class TF_S_XSPH : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the vehicle-model tree the class filter copies (none: the
    // tree is read from the database).
    TF_S_XSPH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    SalesRanking::Filters filters() const;

    // What "查看明细" presets in the sales and returns query for the current
    // row of the active ranking: both dates, and the part's name, the
    // customer's name or the employee's name; only the dates with an empty
    // ranking.
    TF_S_XS_TH::Preset detailPreset() const;
    // "查看明细": the sales and returns query, preset, as a dialog.
    void showDetail();

    QLineEdit* AdvEdit1 = nullptr;           // 配件编码
    QComboBox* AdvComboBox1 = nullptr;       // 单据类型
    QComboBox* AdvComboBox2 = nullptr;       // 仓库名称
    QComboBox* AdvComboBox4 = nullptr;       // 经办人
    QueryClassFilter* AdvEditBtn1 = nullptr; // 适用车型
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // 客户名称
    SqlList* Parts = nullptr;
    SqlList* Customers = nullptr;
    SqlList* Employees = nullptr;

    enum View { PartsView, CustomersView, EmployeesView };

private:
    const CategoryTrees* trees_;
};
