#pragma once

#include "expenses.h"
#include "moneyscreens.h"

#include <QDialog>

class DataGrid;
class Messages;
class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class SqlList;
class TDM;

// "费用支出" / "其它收入": the records of one kind over a date range, summed
// per item and listed one by one; records are added, changed and deleted
// here. A modal dialog (F_Money_Out / F_Money_In).
class TF_Money_Out : public QDialog {
    Q_OBJECT
public:
    TF_Money_Out(TDM& dm, Messages& messages, MoneyRecords::Kind kind, QWidget* parent = nullptr);
    ~TF_Money_Out() override;

    void query();        // 查询, the presets
    void addRecord();    // 添加支出 / 添加收入 (F2)
    void editRecord();   // 修改支出 / 修改收入 (double click on the detail)
    void deleteRecord(); // 删除支出 / 删除收入
    void viewDetail();   // 查看明细 (double click on the summary)
    void exportPage();   // 导出 (F3)
    void printPage();    // 打印 (F4)

    void done(int result) override;

    QToolButton* SpeedButton1 = nullptr; // add
    QToolButton* SpeedButton2 = nullptr; // export
    QToolButton* SpeedButton3 = nullptr; // print
    QToolButton* SpeedButton4 = nullptr; // exit
    MoneyScreens::RangeBar range;
    QComboBox* AdvComboBox1 = nullptr; // item filter
    QPushButton* Button1 = nullptr;    // 查询
    QTabWidget* PageControl1 = nullptr;
    SqlList* ADOQuery7 = nullptr; // summary
    SqlList* ADOQuery6 = nullptr; // detail
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;

private:
    void refillFilter();
    DataGrid* activeGrid() const;

    TDM& dm_;
    Messages& messages_;
    MoneyRecords::Kind kind_;
};
