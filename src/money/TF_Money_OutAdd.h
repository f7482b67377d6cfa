#pragma once

#include "expenses.h"

#include <QDialog>

class MoneyEdit;
class Messages;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QToolButton;
class RememberedCombo;
class TDM;

// "添加支出费用" / "添加其它收入": enters one expense or other-income record,
// or changes one (RecordId ≠ 0, caption "修改费用支出" / "修改其它收入").
// A modal dialog.
class TF_Money_OutAdd : public QDialog {
    Q_OBJECT
public:
    TF_Money_OutAdd(TDM& dm, Messages& messages, MoneyRecords::Kind kind, QWidget* parent = nullptr);

    // Fills the dialog with a stored record to change it.
    void edit(const MoneyRecords::MoneyRecord& record);

    void Button1Click();      // 保存
    void SpeedButton1Click(); // the item list

    QDateEdit* DateTimePicker1 = nullptr;
    MoneyEdit* AdvEdit1 = nullptr;           // amount
    RememberedCombo* AdvComboBox1 = nullptr; // item
    QToolButton* SpeedButton1 = nullptr;     // item list
    RememberedCombo* AdvComboBox2 = nullptr; // handler
    RememberedCombo* AdvComboBox3 = nullptr; // account
    QLineEdit* AdvEdit2 = nullptr;           // remark
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    qint64 RecordId = 0;

private:
    TDM& dm_;
    Messages& messages_;
    MoneyRecords::Kind kind_;
};
