#pragma once

#include <QDateTime>
#include <QDialog>
#include <functional>

class Messages;
class QCheckBox;
class QPushButton;
class TDM;

// "备份数据": offered when the program closes; a backup under a name the
// operator chooses.
class TF_AutoBf : public QDialog {
    Q_OBJECT
public:
    TF_AutoBf(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    QPushButton* Button1 = nullptr; // "备份"
    QPushButton* Button2 = nullptr; // "退出"
    QCheckBox* CheckBox2 = nullptr; // "软件退出时显示该窗口"

    void Button1Click();

    std::function<QDateTime()> now = [] { return QDateTime::currentDateTime(); };

private:
    TDM& dm_;
    Messages& messages_;
};
