#pragma once

#include "settlementmethods.h"

#include <QDialog>
#include <optional>

class DataGrid;
class DialogKeys;
class Messages;
class MoneyEdit;
class QFrame;
class QLineEdit;
class QPushButton;
class QToolButton;
class SqlList;
class TDM;

// "付款方式(现金银行)设置": the settlement methods, which are also the cash
// and bank accounts, with their opening balances; added and changed in an
// entry panel under the list, deleted while no stock movement names them.
// A modal dialog.
class TF_Set_Settlement : public QDialog {
    Q_OBJECT
public:
    TF_Set_Settlement(TDM& dm, Messages& messages, QWidget* parent = nullptr);
    ~TF_Set_Settlement() override;

    void SpeedButton1Click(); // 添加
    void SpeedButton2Click(); // 修改 (and a double click)
    void SpeedButton3Click(); // 删除
    void BitBtn1Click();      // 保存
    void BitBtn2Click();      // 退出 of the panel

    // The name of the current row; empty when the list is empty.
    QString currentName() const;
    QStringList listedNames() const;
    int rowCount() const;

    void done(int result) override;

    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    QToolButton* SpeedButton4 = nullptr; // 退出
    SqlList* SettlementList = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QFrame* Panel1 = nullptr;
    QLineEdit* AdvEdit1 = nullptr; // 付款方式
    MoneyEdit* AdvEdit2 = nullptr; // 期初金额
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showPanel();

    TDM& dm_;
    Messages& messages_;
    int EditMode = 1; // 1 adds, 2 changes `oldName_`
    QString oldName_;
};

// "付款方式": adds one settlement method (the "+" beside the settlement box
// of the purchase and sales forms).
class TF_Set_SettlementAdd : public QDialog {
    Q_OBJECT
public:
    TF_Set_SettlementAdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The dialog, modally: the new method's name as stored, nullopt when the
    // operator left without saving.
    static std::optional<QString> addMethod(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // "保存": adds the method and closes with OK.
    void Button1Click();
    // The name as stored (trimmed).
    QString name() const;

    QLineEdit* AdvEdit1 = nullptr;  // 付款方式
    MoneyEdit* AdvEdit2 = nullptr;  // 期初金额
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    TDM& dm_;
    Messages& messages_;
};
