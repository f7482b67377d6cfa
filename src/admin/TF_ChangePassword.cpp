/*
 * Lets the logged-in operator change his own password. The constructor builds a disabled name
 * field and three masked fields. Button1Click passes the old, new and confirmation texts to
 * PasswordChange::change for the operator named in the data module's context. A failure or a
 * refusal keeps the dialog open; only a completed change shows the notice and accepts.
 */
#include "TF_ChangePassword.h"

#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "passwordchange.h"
#include "refusal.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_ChangePassword::TF_ChangePassword(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    using FormKit::addRow;
    using FormKit::named;
    setObjectName(QStringLiteral("F_ChangePassword"));
    setWindowTitle(QStringLiteral("修改当前操作员密码"));

    AdvEdit1 = named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setEnabled(false);
    // The same context name is passed to the change, so this field only shows whose password is
    // changed and can never select another operator.
    AdvEdit1->setText(dm_.context().OperatorName);
    AdvEdit2 = named<QLineEdit>("AdvEdit2", this);
    AdvEdit3 = named<QLineEdit>("AdvEdit3", this);
    AdvEdit4 = named<QLineEdit>("AdvEdit4", this);
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4}) {
        e->setEchoMode(QLineEdit::Password);
        // The three masked fields take at most FieldLengths::Password characters each.
        e->setMaxLength(FieldLengths::Password);
        e->setMinimumWidth(200);
    }
    // Typed passwords show as "*".
    setStyleSheet(QStringLiteral("QLineEdit { lineedit-password-character: 42; }"));

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(10);
    addRow(grid, 0, 0, QStringLiteral("当前操作员："), AdvEdit1);
    addRow(grid, 1, 0, QStringLiteral("旧密码："), AdvEdit2);
    addRow(grid, 2, 0, QStringLiteral("新密码："), AdvEdit3);
    addRow(grid, 3, 0, QStringLiteral("确认密码："), AdvEdit4);

    keys_ = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys_);
    Button1 = buttons->add(QStringLiteral("保存"), "Button1");
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter walks the fields; from the confirmation it reaches "保存".
    keys_->setEnterOrder({AdvEdit2, AdvEdit3, AdvEdit4, Button1});

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 18, 20, 12);
    layout->setSpacing(16);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    AdvEdit2->setFocus();
}

void TF_ChangePassword::Button1Click() {
    // The texts are read once, before the wait cursor and the call, so the change works on exactly
    // what was on screen at the click.
    const PasswordChange::Input input{AdvEdit2->text(), AdvEdit3->text(), AdvEdit4->text()};
    Check refused;
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            WaitCursor wait;
            refused = PasswordChange::change(dm_, dm_.context().OperatorName, input);
        }))
        return;
    // A refusal is shown and the dialog stays open with the typed values, so the operator can
    // correct them; the notice and accept() come only after neither guarded nor showRefusal
    // stopped the save.
    if (showRefusal(messages_, this, refused)) return;
    messages_.information(Messages::SystemInfo(), QStringLiteral("密码修改完成！"));
    accept();
}
