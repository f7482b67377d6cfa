#pragma once

#include "expenses.h"
#include "moneyscreens.h"

class QToolButton;

// "费用支出" / "其它收入": the records of one kind over a date range, summed
// per item and listed one by one; records are added, changed and deleted
// here. A modal dialog (F_Money_Out / F_Money_In).
class TF_Money_Out : public MoneyPagesDialog {
    Q_OBJECT
public:
    TF_Money_Out(TDM& dm, Messages& messages, MoneyRecords::Kind kind, QWidget* parent = nullptr);
    ~TF_Money_Out() override;

    void addRecord();                          // 添加支出 / 添加收入 (F2)
    void editRecord();                         // 修改支出 / 修改收入 (double click on the detail)
    void deleteRecord();                       // 删除支出 / 删除收入
    void viewDetail() { showRowsOfCurrent(); } // 查看明细 (double click on the summary)
    // 导出 (F3) and 打印 (F4) are the pages' own.

    QToolButton* SpeedButton1 = nullptr; // add
    QToolButton* SpeedButton2 = nullptr; // export
    QToolButton* SpeedButton3 = nullptr; // print
    QToolButton* SpeedButton4 = nullptr; // exit
    SqlList* ADOQuery7 = nullptr;        // summary
    SqlList* ADOQuery6 = nullptr;        // detail

protected:
    Statement summaryStatement(const Period::Range& range, const QString& item) const override;
    Statement detailStatement(const Period::Range& range, const QString& item) const override;

private:
    void refillFilter();

    MoneyRecords::Kind kind_;
};
