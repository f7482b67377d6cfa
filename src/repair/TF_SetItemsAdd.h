#pragma once

#include <QDialog>

class DialogKeys;
class Messages;
class MoneyEdit;
class QCheckBox;
class QLineEdit;
class QPushButton;
class TDM;
class WholeNumberEdit;

// "添加维修项目": adds repair items to the catalogue. With "保存后继续添加"
// ticked (remembered in "SysSetup.ini") it stays open for the next item.
class TF_SetItemsAdd : public QDialog {
    Q_OBJECT
public:
    TF_SetItemsAdd(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The code of the item last saved (trimmed).
    QString savedCode() const { return savedCode_; }
    void Save(); // "保存(F5)"

    QLineEdit* Edit1 = nullptr;       // 维修代码
    QLineEdit* Edit2 = nullptr;       // 维修名称
    WholeNumberEdit* Edit3 = nullptr; // 标准工时
    MoneyEdit* Edit4 = nullptr;       // 每工时收费
    MoneyEdit* Edit5 = nullptr;       // 提成金额
    QLineEdit* Edit6 = nullptr;       // 备注
    MoneyEdit* Edit7 = nullptr;       // 维修总费用, read-only
    QCheckBox* CheckBox3 = nullptr;   // 保存后继续添加
    QPushButton* Button1 = nullptr;   // 保存(F5)
    QPushButton* Button2 = nullptr;   // 退出(Esc)

Q_SIGNALS:
    // An item was saved and the editor stays open.
    void saved(const QString& code);

private:
    void updateTotal();

    TDM& dm_;
    Messages& messages_;
    QString savedCode_;
};
