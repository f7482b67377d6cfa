#pragma once

#include "TF_QueryFrame.h"
#include "purchaseanalysis.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
struct CategoryTrees;

// "采购汇总报表": the purchases and purchase returns of a period summed per
// part, per class and per supplier, one tab each, with the lines behind the
// current row under each summary, or as a bar chart by amount or quantity.
// A query rebuilds the summary of the active tab only. Reads only.
class TF_P_cghz : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_P_cghz(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    PurchaseAnalysis::SummaryFilters filters() const;

    enum View { PartsView, ClassesView, SuppliersView };

    // One tab: its summary, the lines of the current row, the chart.
    struct Tab {
        SqlList* summary = nullptr;
        SqlList* lines = nullptr;
        QLabel* linesHeader = nullptr;
        QStackedWidget* stack = nullptr;
        QueryChart* chart = nullptr;
        QRadioButton* byAmount = nullptr;   // 按总金额显示
        QRadioButton* byQuantity = nullptr; // 按总数量显示
        PurchaseAnalysis::SummaryKey key;
        QString keyField;   // the row's key (spid, lxid, ghsid)
        QString shownKey;   // what the caption bar shows of it
        QString keyCaption; // "商品编号：", "商品类型：", "供货商名称："
        QString labelField; // the bar's label
        PurchaseAnalysis::SummaryFilters filters; // of the tab's last query
        bool queried = false;
    };
    Tab& tab(int view) { return tabs_[view]; }
    // Refills the lines under a tab's summary for its current row.
    void showLines(int view);
    // Redraws a tab's chart from its summary.
    void drawChart(int view);

    QComboBox* AdvComboBox1 = nullptr;       // 单据类型
    QComboBox* AdvComboBox2 = nullptr;       // 仓库名称
    QComboBox* AdvComboBox4 = nullptr;       // 经办人
    QueryClassFilter* AdvEditBtn1 = nullptr; // 商品类型
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // 供货商名称
    QLineEdit* AdvEdit1 = nullptr;           // 查询条件
    QRadioButton* RadioButton1 = nullptr;    // 表格显示
    QRadioButton* RadioButton2 = nullptr;    // 图表显示

private:
    void addTab(int view, const QString& title, const char* gridName, const char* linesName,
                const QList<QueryColumn>& columns, const QString& chartTitle);
    Tab tabs_[3];
};
