#pragma once

#include <QDialog>

class DialogKeys;
class Messages;
class QCheckBox;
class QLineEdit;
class QPushButton;
class WholeNumberEdit;

// "邮件服务器设置": the server that the backup mails go through, its sender
// mailbox and password. The password is never shown: the field stays empty
// and a typed one replaces the stored one.
class TF_MailServer : public QDialog {
    Q_OBJECT
public:
    TF_MailServer(Messages& messages, QWidget* parent = nullptr);

    QLineEdit* SmtpHost = nullptr;
    WholeNumberEdit* SmtpPort = nullptr;
    QLineEdit* SmtpUser = nullptr;
    QLineEdit* SmtpPassword = nullptr;
    QCheckBox* SmtpPlain = nullptr;
    QPushButton* Button1 = nullptr; // "保存"
    QPushButton* Button2 = nullptr; // "退出(Esc)"

    void Button1Click();

private:
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
};
