#pragma once

#include "commandregistry.h"

#include <QDialog>
#include <QList>

class QPushButton;

// "其它设置": the administration functions on one page of buttons. Each
// button runs the main menu's command of its function, with that command's
// rights test and without a recent-operations entry; a function whose screen
// is not built shows greyed.
class TF_Set_Other : public QDialog {
    Q_OBJECT
public:
    TF_Set_Other(CommandRegistry& registry, const CommandEnv& env, QWidget* parent = nullptr);
    ~TF_Set_Other() override;

    // The command a button runs ("Button1" runs "N59", "修改密码").
    static QString commandOf(const QString& button);
    // Runs the command of the button; the dialogs it opens sit on this one.
    CommandRegistry::Result run(const QString& button);
    // Greys the buttons whose command cannot run.
    void updateEnabled();

    QPushButton* button(const QString& name) const;
    QList<QPushButton*> buttons() const { return buttons_; }

private:
    CommandRegistry& registry_;
    CommandEnv env_;
    QList<QPushButton*> buttons_;
    int listener_ = 0;
};
