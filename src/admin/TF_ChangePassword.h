#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;
class DialogKeys;
class Messages;
class TDM;

// "修改当前操作员密码": the logged-in operator changes his own password.
class TF_ChangePassword : public QDialog {
    Q_OBJECT
public:
    // The name field shows the logged-in operator.
    TF_ChangePassword(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void Button1Click(); // 保存

    QLineEdit* AdvEdit1 = nullptr;  // 当前操作员 (disabled)
    QLineEdit* AdvEdit2 = nullptr;  // 旧密码
    QLineEdit* AdvEdit3 = nullptr;  // 新密码
    QLineEdit* AdvEdit4 = nullptr;  // 确认密码
    QPushButton* Button1 = nullptr; // 保存
    QPushButton* Button2 = nullptr; // 退出(Esc)

private:
    TDM& dm_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
};
