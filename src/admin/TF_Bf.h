#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>

class DialogKeys;
class Messages;
class QCheckBox;
class QLineEdit;
class QPushButton;
class QToolButton;
class TDM;
class WholeNumberEdit;

// "数据备份": a backup of the open set into a chosen folder, and the
// settings of the automatic backup with its mail.
class TF_Bf : public QDialog {
    Q_OBJECT
public:
    TF_Bf(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // Upper group: the backup by hand.
    QLineEdit* AdvEdit1 = nullptr; // folder
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox2 = nullptr; // "软件退出时提示备份"
    QPushButton* Button1 = nullptr; // "开始备份"
    QPushButton* Button2 = nullptr; // "退出(Esc)"
    // Lower group: the automatic backup.
    QCheckBox* CheckBox1 = nullptr; // "启用自动备份功能"
    QLineEdit* AdvEdit2 = nullptr;  // folder
    QToolButton* SpeedButton2 = nullptr;
    WholeNumberEdit* AdvEdit3 = nullptr; // hours
    QCheckBox* CheckBox3 = nullptr;      // "备份后上传备份文件至邮箱"
    QLineEdit* AdvEdit8 = nullptr;       // recipients
    QPushButton* Button3 = nullptr;      // "保存"
    QPushButton* Button4 = nullptr;      // "保存并测试发送"
    QPushButton* Button5 = nullptr;      // "邮件服务器…"

    void Button1Click();
    // False when nothing was saved (a refusal or an unwritable file).
    bool Button3Click();
    void Button4Click();

    // The clock of the backup names (tests set their own).
    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    void chooseFolder(QLineEdit* field);

    TDM& dm_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
};
