#pragma once

#include "recordscreens.h"
#include "settlementmethods.h"

#include <QDialog>
#include <optional>

class MoneyEdit;

// "付款方式(现金银行)设置": the settlement methods, which are also the cash
// and bank accounts, with their opening balances; added and changed in an
// entry panel under the list, deleted while no stock movement names them.
// A modal dialog.
class TF_Set_Settlement : public RecordPanelDialog {
    Q_OBJECT
public:
    TF_Set_Settlement(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The name of the current row; empty when the list is empty.
    QString currentName() const;

    SqlList* SettlementList = list();
    MoneyEdit* AdvEdit2 = nullptr; // 期初金额

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void startAdd() override;
    bool startModify() override;
    Check checkInput() const override;
    Check save() override;
    bool removeCurrent() override;

private:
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
