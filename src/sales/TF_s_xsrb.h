#pragma once

#include "TF_QueryFrame.h"
#include "salesreports.h"

class QComboBox;
class QLabel;
class QRadioButton;
class QStackedWidget;

// "销售日报": one row per day of the period, also without sales, with the
// quantity, amount, cost and profit of the sale and return lines and the
// receivable, received, discount and open amounts of the documents dated
// that day; a click on a row lists its lines below. "图表显示" shows the
// report as a line of the sales amounts or of the profits. The monthly
// report (TF_s_xsyb) is the same per month. Reads only.
class TF_s_xsrb : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_s_xsrb(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    SalesReports::Span span() const { return span_; }

    QComboBox* ComboBox1 = nullptr;       // 操作员
    QRadioButton* RadioButton1 = nullptr; // 表格显示
    QRadioButton* RadioButton2 = nullptr; // 图表显示
    QRadioButton* RadioButton3 = nullptr; // 按销售总额显示
    QRadioButton* RadioButton4 = nullptr; // 按销售利润显示
    SqlList* DBGridEh1 = nullptr;         // the report
    SqlList* DBGridEh2 = nullptr;         // the lines of the chosen row
    QLabel* Label3 = nullptr;             // 当前日期：
    QStackedWidget* Pages = nullptr;      // the grids, or the chart
    QueryChart* Chart1 = nullptr;

    // Redraws the chart from the report's rows in the order shown.
    void drawChart();

protected:
    TF_s_xsrb(TDM& dm, Messages& messages, SalesReports::Span span, const QString& formName,
              const QString& caption, QWidget* parent);

private:
    void showLines();
    SalesReports::Span span_;
};
