#pragma once

#include "TF_QueryFrame.h"
#include "salesanalysis.h"

#include <optional>

class QRadioButton;
class QStackedWidget;
struct CategoryTrees;

// "客户消费能力排行": the customers and the customer types of a period ranked
// by what they bought, returns subtracted, as lists or bar charts, and the
// sold and returned lines. "查询" fills the active tab only. Reads only.
class TF_s_khxfnl : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the customer-type tree the type filter copies (none:
    // the tree is read from the database).
    TF_s_khxfnl(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    // The document of the current line on "客户消费明细".
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    SalesAnalysis::RankingFilters filters() const;

    QueryPartnerBox* AdvEditBtn2 = nullptr;  // 客户信息
    QueryClassFilter* AdvEditBtn1 = nullptr; // 客户类型
    QRadioButton* GridButton = nullptr;      // 表格显示
    QRadioButton* ChartButton = nullptr;     // 图表显示
    SqlList* Customers = nullptr;
    SqlList* Types = nullptr;
    SqlList* Lines = nullptr;
    QueryChart* CustomerChart = nullptr;
    QueryChart* TypeChart = nullptr;

    enum View { CustomersView, TypesView, LinesView };

private:
    QWidget* rankingPage(SqlList* list, QueryChart* chart);
    QStackedWidget* stacks_[2] = {nullptr, nullptr};
};
