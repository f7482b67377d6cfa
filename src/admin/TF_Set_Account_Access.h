#pragma once

#include "registry.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class DialogKeys;
class Messages;

// "修改账套信息": the name and the default mark of one registered set.
class TF_Set_Account_Access : public QDialog {
    Q_OBJECT
public:
    TF_Set_Account_Access(AccountSetRegistry& registry, const RegistryRow& row, Messages& messages,
                          QWidget* parent = nullptr);

    int Tag = 0; // the row's id

    void Button1Click(); // 保存

    QLabel* Label3 = nullptr;       // 创建日期
    QLineEdit* AdvEdit1 = nullptr;  // 账套名称
    QLineEdit* AdvEdit2 = nullptr;  // 数据库路径 (read-only)
    QCheckBox* CheckBox1 = nullptr; // 默认账套
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出

private:
    AccountSetRegistry& registry_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
};
