#pragma once

#include "businessreport.h"
#include "hostedform.h"
#include "reportengine.h"

class DataGrid;
class Messages;
class QComboBox;
class QDateEdit;
class QPushButton;
class QTabWidget;
class QToolButton;
class SqlList;
class TDM;

// "营业报表": per day or per month, goods received and issued, turnover, cost
// of sales, unpaid amounts and gross profit, for all warehouses or one, with
// the printed summary of a day or a month. A tab of the main window.
class TF_yybb : public HostedForm {
    Q_OBJECT
public:
    TF_yybb(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void queryDays();   // 查询 of the daily page
    void queryMonths(); // 查询 of the monthly page
    void exportPage();  // 导出
    void printPage();   // 打印
    void viewSummary(); // 查看明细 (double click)
    // The right of the report's export and print ("导出、打印营业报表"), which
    // the summary's preview asks for its "导出PDF" and "打印" as well.
    OutputGuard outputGuard();
    // The active page's span.
    BusinessReport::Span span() const;

    void FormKeyDown(QKeyEvent* event) override;

    QToolButton* SpeedButton1 = nullptr; // 导出
    QToolButton* SpeedButton2 = nullptr; // 打印
    QToolButton* SpeedButton3 = nullptr; // 查看明细
    QToolButton* SpeedButton4 = nullptr; // 退出
    QTabWidget* PageControl1 = nullptr;
    // 营业日报表
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QToolButton* SpeedButton5 = nullptr; // 更多查询
    QComboBox* ComboBox1 = nullptr;      // 仓库名称
    QPushButton* Button1 = nullptr;      // 查询
    SqlList* DayList = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    // 营业月报表
    QDateEdit* DateTimePicker3 = nullptr;
    QDateEdit* DateTimePicker4 = nullptr;
    QToolButton* SpeedButton6 = nullptr; // 更多查询
    QComboBox* ComboBox2 = nullptr;      // 仓库名称
    QPushButton* Button2 = nullptr;      // 查询
    SqlList* MonthList = nullptr;
    DataGrid* DBGridEh2 = nullptr;

protected:
    void FormClose() override;

private:
    QWidget* makePage(BusinessReport::Span span);
    SqlList* activeList() const;
    QComboBox* activeWarehouse() const;

    TDM& dm_;
    Messages& messages_;
};
