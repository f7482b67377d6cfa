#pragma once

#include <QDate>
#include <QDialog>
#include <functional>

class DataGrid;
class Messages;
class MoneyEdit;
class QCheckBox;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QToolButton;
class SqlList;
class TDM;
class WholeNumberEdit;

// "提醒查询": customers' documents falling due for repayment, and customers
// who have not bought for a while or bought little.
class TF_Remind : public QDialog {
    Q_OBJECT
public:
    TF_Remind(
        TDM& dm, Messages& messages, QWidget* parent = nullptr,
        std::function<QDate()> today = [] { return QDate::currentDate(); });

    // Toolbar
    QToolButton* ToolButton1 = nullptr; // "导出"
    QToolButton* ToolButton2 = nullptr; // "打印"
    QToolButton* ToolButton3 = nullptr; // "退出"
    QToolButton* ToolButton4 = nullptr; // "查看单据"
    QCheckBox* CheckBox1 = nullptr;     // "系统启动时显示该窗口"
    QTabWidget* PageControl1 = nullptr;

    // "客户还款提醒"
    QRadioButton* RadioButton1 = nullptr; // due today
    QRadioButton* RadioButton2 = nullptr; // overdue
    QRadioButton* RadioButton3 = nullptr; // all
    QRadioButton* RadioButton4 = nullptr; // within AdvEdit1 days
    WholeNumberEdit* AdvEdit1 = nullptr;
    QPushButton* Button1 = nullptr; // "查询"
    SqlList* Repayments = nullptr;
    DataGrid* DBGridEh1 = nullptr;

    // "客户销售提醒"
    QCheckBox* CheckBox2 = nullptr; // idle for more than AdvEdit7 days
    WholeNumberEdit* AdvEdit7 = nullptr;
    QCheckBox* CheckBox3 = nullptr; // spent less than AdvEdit8
    MoneyEdit* AdvEdit8 = nullptr;
    QPushButton* Button2 = nullptr; // "查询"
    SqlList* Customers = nullptr;
    DataGrid* DBGridEh4 = nullptr;

    void queryRepayments();
    void queryCustomers();
    void exportList();
    void printList();
    // The current repayment row's document: a sale (kind 1) or a repair
    // order (kind 4), through `openDocument`.
    void showDocument();

    // Shows a stored document (kind, number); the reprint preview by default.
    std::function<void(int kind, const QString& id)> openDocument;

protected:
    void done(int result) override;

private:
    DataGrid* currentGrid() const;
    QString currentTitle() const;
    void showMenu(DataGrid* grid, const QPoint& at);

    TDM& dm_;
    Messages& messages_;
    std::function<QDate()> today_;
};
