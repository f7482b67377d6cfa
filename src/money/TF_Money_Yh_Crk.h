#pragma once

#include "cashbank.h"

#include <QDialog>
#include <QTime>

class MoneyEdit;
class Messages;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class RememberedCombo;
class TDM;

// "入款" / "出款": one deposit into or withdrawal from an account, new or
// changed (bound to its group). A modal dialog.
class TF_Money_Yh_Crk : public QDialog {
    Q_OBJECT
public:
    TF_Money_Yh_Crk(TDM& dm, Messages& messages, CashBank::MoveKind kind, QWidget* parent = nullptr);

    // Fills the dialog with a stored movement of `group` to change it.
    void edit(const CashBank::Movement& movement, const QString& group);

    void Button1Click();      // 保存
    void SpeedButton1Click(); // the settlement-method list

    RememberedCombo* AdvComboBox1 = nullptr; // account
    QToolButton* SpeedButton1 = nullptr;
    MoneyEdit* AdvEdit1 = nullptr;           // amount
    RememberedCombo* AdvComboBox2 = nullptr; // handler
    QLineEdit* AdvEdit2 = nullptr;           // remark
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    QString group() const { return group_; }

private:
    void fillAccounts();

    TDM& dm_;
    Messages& messages_;
    CashBank::MoveKind kind_;
    QTime time_ = QTime::currentTime(); // the time of day the picker holds
    QString group_;
};

// "转账": a transfer between two accounts, new or changed. A modal dialog.
class TF_Money_Yh_Zz : public QDialog {
    Q_OBJECT
public:
    TF_Money_Yh_Zz(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void edit(const CashBank::Transfer& transfer, const QString& group);

    void Button1Click(); // 保存

    QComboBox* AdvComboBox1 = nullptr;       // paying account
    QComboBox* AdvComboBox3 = nullptr;       // receiving account
    MoneyEdit* AdvEdit1 = nullptr;           // amount
    RememberedCombo* AdvComboBox2 = nullptr; // handler
    QLineEdit* AdvEdit2 = nullptr;           // remark
    QDateEdit* DateTimePicker1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;

    QString group() const { return group_; }

private:
    TDM& dm_;
    Messages& messages_;
    QString group_;
};
