/*
 * Builds the mail-server settings dialog, fills it from `MailServer::load()`, and writes it back
 * with `MailServer::save()` only after every check passes. The constructor lays out the host,
 * port, sender mailbox, password and plain-sending option. It wires 保存 to `Button1Click` and 退出 to
 * `reject`. `Button1Click` stops at the first failing check and shows a refusal that names the
 * field to go back to. A failed save keeps the dialog open, and only a successful one closes it
 * with `accept`.
 */
#include "TF_MailServer.h"

#include "backupmail.h"
#include "formkit.h"
#include "messages.h"
#include "numberedit.h"
#include "refusal.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_MailServer::TF_MailServer(Messages& messages, QWidget* parent) : QDialog(parent), messages_(messages) {
    setObjectName(QStringLiteral("F_MailServer"));
    setWindowTitle(QStringLiteral("邮件服务器设置"));
    keys_ = new DialogKeys(this);

    SmtpHost = FormKit::named<QLineEdit>("SmtpHost", this);
    SmtpHost->setPlaceholderText(QStringLiteral("例如 smtp.163.com"));
    SmtpPort = FormKit::named<WholeNumberEdit>("SmtpPort", this);
    SmtpPort->setAllowNegative(false);
    SmtpUser = FormKit::named<QLineEdit>("SmtpUser", this);
    SmtpUser->setPlaceholderText(QStringLiteral("发送备份邮件所用的邮箱"));
    SmtpPassword = FormKit::named<QLineEdit>("SmtpPassword", this);
    SmtpPassword->setEchoMode(QLineEdit::Password);
    SmtpPlain = FormKit::named<QCheckBox>("SmtpPlain", this);
    SmtpPlain->setText(QStringLiteral("服务器不支持加密时，允许不加密发送"));

    const MailServer server = MailServer::load();
    SmtpHost->setText(server.host);
    SmtpPort->setValue(server.port);
    SmtpUser->setText(server.user);
    // The stored password is never put into the field; the placeholder only tells whether a
    // password is already saved.
    SmtpPassword->setPlaceholderText(server.password.isEmpty() ? QStringLiteral("发件邮箱的密码或授权码")
                                                               : QStringLiteral("已保存，不修改请留空"));
    SmtpPlain->setChecked(server.allowPlain);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(8);
    FormKit::addRow(grid, 0, 0, QStringLiteral("SMTP服务器："), SmtpHost);
    FormKit::addRow(grid, 1, 0, QStringLiteral("端口："), SmtpPort);
    FormKit::addRow(grid, 2, 0, QStringLiteral("发件邮箱："), SmtpUser);
    FormKit::addRow(grid, 3, 0, QStringLiteral("邮箱密码："), SmtpPassword);
    grid->addWidget(SmtpPlain, 4, 1);
    auto* note = new QLabel(QStringLiteral("端口465使用SSL加密连接，其它端口使用STARTTLS加密连接。"), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    grid->addWidget(note, 5, 0, 1, 2);

    auto* buttons = new ButtonRow(this, keys_);
    buttons->addStretch();
    Button1 = buttons->add(QStringLiteral("保存"), "Button1");
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2");
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter moves through the fields in this order and ends on the save button.
    keys_->setEnterOrder({SmtpHost, SmtpPort, SmtpUser, SmtpPassword, SmtpPlain, Button1});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    // The width is fixed at 420, and the height is whatever the layout needs.
    resize(420, sizeHint().height());
}

void TF_MailServer::Button1Click() {
    // The port edit's own check runs first, so `value()` is read only from a field that parsed.
    if (NumberEdit* wrong = NumberEdit::firstProblem({SmtpPort})) {
        showRefusal(messages_, this, Refusal{wrong->refusal(), wrong->objectName()});
        return;
    }
    MailServer server;
    server.host = SmtpHost->text().trimmed();
    server.port = static_cast<int>(SmtpPort->value());
    server.user = SmtpUser->text().trimmed();
    // The password is taken exactly as typed, without the trimming applied to host and user.
    server.password = SmtpPassword->text();
    server.allowPlain = SmtpPlain->isChecked();
    if (server.host.isEmpty()) {
        showRefusal(messages_, this,
                    Refusal{QStringLiteral("请输入SMTP服务器！"), QStringLiteral("SmtpHost")});
        return;
    }
    // Digits alone can still give 0 or 70000, so the range is checked here. For example, 0 is
    // refused and focus goes to SmtpPort.
    if (server.port < 1 || server.port > 65535) {
        showRefusal(messages_, this,
                    Refusal{QStringLiteral("端口应在1到65535之间！"), QStringLiteral("SmtpPort")});
        return;
    }
    // The message quotes the trimmed mailbox, so an entry of " a@b " is shown as "a@b".
    if (!BackupMail::isMailbox(server.user)) {
        showRefusal(messages_, this,
                    Refusal{QStringLiteral("发件邮箱“%1”不正确，请重新输入！").arg(server.user),
                            QStringLiteral("SmtpUser")});
        return;
    }
    if (!server.save()) {
        messages_.information(Messages::SaveFailed(),
                              QStringLiteral("邮件服务器设置未能保存，请检查设置文件的权限。"));
        return;
    }
    messages_.information(Messages::SystemInfo(), QStringLiteral("保存成功！"));
    accept();
}
