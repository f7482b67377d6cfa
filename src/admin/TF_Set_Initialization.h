#pragma once

#include <QDialog>

struct CategoryTrees;
class FormHost;
class Messages;
class QDateEdit;
class QPushButton;
class QRadioButton;
class TDM;

// "系统初始化": empties the open set in one of four modes, after a question
// and a safety copy.
class TF_Set_Initialization : public QDialog {
    Q_OBJECT
public:
    // `host`: the docked forms, closed first (nullptr: none); `trees`: the
    // main window's category trees, loaded again after mode 2 (nullptr: none).
    TF_Set_Initialization(TDM& dm, Messages& messages, FormHost* host, CategoryTrees* trees,
                          QWidget* parent = nullptr);

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QRadioButton* RadioButton3 = nullptr;
    QRadioButton* RadioButton4 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QPushButton* Button1 = nullptr; // "确定"
    QPushButton* Button2 = nullptr; // "退出"

    void Button1Click();

private:
    TDM& dm_;
    Messages& messages_;
    FormHost* host_;
    CategoryTrees* trees_;
};
