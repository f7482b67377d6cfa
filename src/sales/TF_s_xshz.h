#pragma once

#include "TF_QueryFrame.h"
#include "salesanalysis.h"

#include <array>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
struct CategoryTrees;

// "销售汇总报表": the sales and returns of a period totalled per part, part
// class, customer and employee, each tab with its summary, the lines behind
// the clicked row and a bar chart. "查询" rebuilds the active tab only.
// Reads only.
class TF_s_xshz : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the part-class tree the class filter copies (none: the
    // tree is read from the database).
    TF_s_xshz(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    // The document of the active tab's current line.
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    SalesAnalysis::Filters filters() const;

    // The lines behind the current row of the active tab's summary (a click
    // on a row); an empty summary clears them.
    void showLines();
    // Refills the active tab's chart from its summary.
    void drawChart(int tab);

    QLineEdit* AdvEdit1 = nullptr;           // 单据号/商品
    QComboBox* AdvComboBox1 = nullptr;       // 单据类型
    QComboBox* AdvComboBox2 = nullptr;       // 仓库名称
    QComboBox* AdvComboBox4 = nullptr;       // 经办人
    QueryClassFilter* AdvEditBtn1 = nullptr; // 商品类型
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // 客户/会员
    QRadioButton* GridButton = nullptr;      // 表格显示
    QRadioButton* ChartButton = nullptr;     // 图表显示

    // Per tab, in tab order (part, class, customer, employee).
    struct Tab {
        SqlList* summary = nullptr;
        SqlList* lines = nullptr;
        QLabel* linesLabel = nullptr;
        QueryChart* chart = nullptr;
        QRadioButton* byAmount = nullptr;   // 按总金额显示
        QRadioButton* byQuantity = nullptr; // 按总数量显示
        QStackedWidget* stack = nullptr;
    };
    std::array<Tab, 4> tabs;

private:
    void addTab(SalesAnalysis::SummaryTab which, const QString& title, const char* grid,
                const char* linesGrid, const QList<QueryColumn>& columns, const QString& chartTitle);
    const CategoryTrees* trees_;
};
