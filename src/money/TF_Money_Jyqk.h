#pragma once

#include "profitstatement.h"

#include <QDialog>

class Messages;
class QDateEdit;
class QPushButton;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDM;

// "经营情况表(利润表)": income, expenses and profit as a fixed tree of
// fifteen lines, for all time and for a chosen month. A modal dialog.
class TF_Money_Jyqk : public QDialog {
    Q_OBJECT
public:
    TF_Money_Jyqk(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void query();      // 查询: the month column for the picker's month
    void exportTree(); // 导出
    void viewDetail(); // 查看明细 (double click on a line)
    // The lines' texts in tree order: "name;￥all;￥month".
    QStringList lineTexts() const;
    // The picker's month, "yyyy-mm".
    QString month() const;

    QToolButton* SpeedButton1 = nullptr; // 导出
    QToolButton* SpeedButton2 = nullptr; // 查看明细
    QToolButton* SpeedButton3 = nullptr; // 退出
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr; // 查询
    QTreeWidget* TreeView1 = nullptr;

private:
    void showLine(int line);

    TDM& dm_;
    Messages& messages_;
    ProfitStatement::Amounts all_{};
    ProfitStatement::Amounts month_{};
    QTreeWidgetItem* items_[ProfitStatement::LineCount] = {};
};
