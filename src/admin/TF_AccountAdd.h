#pragma once

#include "accountsets.h"

#include <QDialog>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class QToolButton;
class DialogKeys;
class Messages;
class MoneyEdit;

// "新增账套": the wizard that makes a new account set from the template in
// three pages (names and folder, the first parameters, confirmation) and
// registers it. Accepted once the set exists.
class TF_AccountAdd : public QDialog {
    Q_OBJECT
public:
    TF_AccountAdd(AccountSetRegistry& registry, Messages& messages, QWidget* parent = nullptr);

    // 0: opened from the chooser; 1: from the account-set list.
    int Tag = 0;

    // What the pages hold.
    AccountSets::NewSet newSet() const;
    // The registry row of the set made (after acceptance).
    const RegistryRow& created() const { return created_; }

    int currentPage() const; // 0, 1, 2
    void nextPage();         // 下一步
    void previousPage();     // 上一步
    void chooseFolder();     // the button beside the folder
    void finish();           // 完成

    QStackedWidget* PageControl1 = nullptr;
    // Page 1
    QLineEdit* AdvEdit1 = nullptr; // 账套名称
    QLineEdit* AdvEdit2 = nullptr; // 数据库名称
    QLineEdit* AdvEdit3 = nullptr; // 数据库保存路径 (read-only)
    QToolButton* SpeedButton1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;      // 默认账套
    QToolButton* SpeedButton2 = nullptr; // help on the default set
    QFrame* Panel1 = nullptr;            // the help
    // Page 2
    QLineEdit* AdvEdit4 = nullptr;  // 车牌号码默认
    QCheckBox* CheckBox2 = nullptr; // 进货时本次进价与最近进价相差
    MoneyEdit* AdvEdit5 = nullptr;  // the amount
    QCheckBox* CheckBox3 = nullptr; // 销售时销售价小于最低售价时弹出提示
    QCheckBox* CheckBox4 = nullptr; // 库存为零时允许出库
    QCheckBox* CheckBox5 = nullptr; // 出库时出库数量大于库存量时弹出提示
    // Page 3
    QLabel* Label13 = nullptr; // set name
    QLabel* Label14 = nullptr; // database name
    QLabel* Label15 = nullptr; // folder
    // Buttons
    QPushButton* ButtonBack = nullptr;   // 上一步
    QPushButton* ButtonNext = nullptr;   // 下一步
    QPushButton* ButtonFinish = nullptr; // 完成
    QPushButton* ButtonExit = nullptr;   // 退出

private:
    void showPage(int page);

    AccountSetRegistry& registry_;
    Messages& messages_;
    DialogKeys* keys_ = nullptr;
    RegistryRow created_;
};
