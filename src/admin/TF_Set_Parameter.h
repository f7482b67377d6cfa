#pragma once

#include "accountparameters.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QPushButton;
class DialogKeys;
class Messages;
class MoneyEdit;
class TDM;

// "参数设置": the business parameters of the open account set. A save takes
// effect at once: the operator context follows, so the next posting and the
// next new part use the new values.
class TF_Set_Parameter : public QDialog {
    Q_OBJECT
public:
    TF_Set_Parameter(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The values the controls show.
    AccountParameters::Values values() const;
    void showValues(const AccountParameters::Values& values);

    void CheckBox1Click();
    void Button1Click(); // 保存(F5)

    QCheckBox* CheckBox1 = nullptr; // 进货时本次进价与最近进价相差
    MoneyEdit* AdvEdit2 = nullptr;  // the amount
    QCheckBox* CheckBox2 = nullptr; // 销售时销售价小于最低售价时弹出提示
    QCheckBox* CheckBox4 = nullptr; // 库存为零时允许出库
    QCheckBox* CheckBox5 = nullptr; // 出库时出库数量大于库存量时弹出提示
    QCheckBox* CheckBox3 = nullptr; // 添加商品时自动编号
    QPushButton* Button1 = nullptr; // 保存(F5)
    QPushButton* Button2 = nullptr; // 退出(Esc)

private:
    TDM& dm_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
};
