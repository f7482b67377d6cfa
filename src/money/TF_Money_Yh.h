#pragma once

#include "moneyscreens.h"

#include <QDialog>

class DataGrid;
class Messages;
class QComboBox;
class QPushButton;
class QTabWidget;
class QToolButton;
class SqlList;
class TDM;

// "现金银行": for a date range, how much went through each cash and bank
// account and the ledger behind it; deposits, withdrawals and transfers are
// booked, changed and deleted here. A modal dialog.
class TF_Money_Yh : public QDialog {
    Q_OBJECT
public:
    TF_Money_Yh(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_Money_Yh() override;

    void query();      // 查询, the presets, a choice of account
    void deposit();    // 入款 (F2)
    void withdraw();   // 出款 (F3)
    void transfer();   // 转账 (F4)
    void editMove();   // 修改 (double click on the ledger)
    void deleteMove(); // 删除
    void viewLedger(); // 查看账户明细 (double click on the summary)
    void exportPage(); // 导出 (F5)
    void printPage();  // 打印 (F6)

    void done(int result) override;

    QToolButton* SpeedButton1 = nullptr; // 出款
    QToolButton* SpeedButton2 = nullptr; // 入款
    QToolButton* SpeedButton3 = nullptr; // 转账
    QToolButton* SpeedButton4 = nullptr; // 导出
    QToolButton* SpeedButton6 = nullptr; // 打印
    QToolButton* SpeedButton7 = nullptr; // 退出
    MoneyScreens::RangeBar range;
    QComboBox* AdvComboBox1 = nullptr; // account
    QPushButton* Button1 = nullptr;    // 查询
    QTabWidget* PageControl1 = nullptr;
    SqlList* SummaryList = nullptr;
    SqlList* LedgerList = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    DataGrid* DBGridEh2 = nullptr;

private:
    void refillAccounts();
    void afterDialog(bool saved);
    DataGrid* activeGrid() const;

    TDM& dm_;
    Messages& messages_;
};
