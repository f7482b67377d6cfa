/*
 * Shows the program's message boxes through QMessageBox, each run modally over parent_ with
 * Chinese button texts. information, error and noPermission share showBox with a single OK button,
 * the question forms turn the pressed button into a bool or an Answer, and choose returns the
 * index of a caller-named button.
 */
#include "messages.h"

#include "modal.h"

#include <QMessageBox>
#include <QPushButton>

namespace {
void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& caption, const QString& text) {
    QMessageBox box(icon, caption, text, QMessageBox::Ok, parent);
    box.button(QMessageBox::Ok)->setText(QStringLiteral("确定"));
    runModal(box);
}
} // namespace

void QtMessages::information(const QString& caption, const QString& text) {
    showBox(parent_, QMessageBox::Information, caption, text);
}

bool QtMessages::question(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent_);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    // No is both the default and the escape button, so Enter or Esc without a click never
    // confirms.
    box.setDefaultButton(QMessageBox::No);
    box.setEscapeButton(QMessageBox::No);
    return runModal(box) == QMessageBox::Yes;
}

Messages::Answer QtMessages::questionWithCancel(const QString& caption, const QString& text) {
    QMessageBox box(QMessageBox::Question, caption, text,
                    QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent_);
    box.button(QMessageBox::Yes)->setText(QStringLiteral("是(&Y)"));
    box.button(QMessageBox::No)->setText(QStringLiteral("否(&N)"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("取消"));
    box.setDefaultButton(QMessageBox::No);
    // Here Esc answers Cancel, while Enter still picks No.
    box.setEscapeButton(QMessageBox::Cancel);
    switch (runModal(box)) {
    case QMessageBox::Yes:
        return Answer::Yes;
    case QMessageBox::No:
        return Answer::No;
    // Any result other than Yes or No is read as Cancel.
    default:
        return Answer::Cancel;
    }
}

void QtMessages::error(const QString& caption, const QString& text) {
    showBox(parent_, QMessageBox::Critical, caption, text);
}

void QtMessages::noPermission() {
    showBox(parent_, QMessageBox::Information, Prompt(), QStringLiteral("您没有权限操作该功能！"));
}

int QtMessages::choose(const QString& caption, const QString& text, const QStringList& buttons, int escape) {
    QMessageBox box(QMessageBox::Information, caption, text, QMessageBox::NoButton, parent_);
    QList<QAbstractButton*> added;
    for (int i = 0; i < buttons.size(); ++i)
        added << box.addButton(buttons[i], i == escape ? QMessageBox::RejectRole : QMessageBox::ActionRole);
    if (escape >= 0 && escape < added.size()) box.setEscapeButton(added[escape]);
    // The first button is the default for Enter.
    if (!added.isEmpty()) box.setDefaultButton(qobject_cast<QPushButton*>(added.constFirst()));
    runModal(box);
    const int pressed = static_cast<int>(added.indexOf(box.clickedButton()));
    // When no listed button was clicked, escape itself is returned; for example, buttons {"A","B"}
    // with escape -1 give -1 when the box closes without a click.
    return pressed >= 0 ? pressed : escape;
}
