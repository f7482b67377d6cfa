#pragma once

#include "moneyscreens.h"

class QToolButton;

// "现金银行": for a date range, how much went through each cash and bank
// account and the ledger behind it; deposits, withdrawals and transfers are
// booked, changed and deleted here. A modal dialog.
class TF_Money_Yh : public MoneyPagesDialog {
    Q_OBJECT
public:
    TF_Money_Yh(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_Money_Yh() override;

    void deposit();                            // 入款 (F2)
    void withdraw();                           // 出款 (F3)
    void transfer();                           // 转账 (F4)
    void editMove();                           // 修改 (double click on the ledger)
    void deleteMove();                         // 删除
    void viewLedger() { showRowsOfCurrent(); } // 查看账户明细 (double click on the summary)
    // 导出 (F5) and 打印 (F6) are the pages' own; a choice of account queries.

    QToolButton* SpeedButton1 = nullptr; // 出款
    QToolButton* SpeedButton2 = nullptr; // 入款
    QToolButton* SpeedButton3 = nullptr; // 转账
    QToolButton* SpeedButton4 = nullptr; // 导出
    QToolButton* SpeedButton6 = nullptr; // 打印
    QToolButton* SpeedButton7 = nullptr; // 退出
    SqlList* SummaryList = nullptr;
    SqlList* LedgerList = nullptr;

protected:
    Statement summaryStatement(const Period::Range& range, const QString& account) const override;
    Statement detailStatement(const Period::Range& range, const QString& account) const override;

private:
    void refillAccounts();
    void afterDialog(bool saved);
};
