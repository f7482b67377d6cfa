#pragma once

#include "categorytree.h"
#include "hostedform.h"
#include "statement.h"

#include <functional>

class CategoryTreeView;
class DataGrid;
class Messages;
class QAction;
class QCheckBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QSplitter;
class QToolButton;
class QTreeWidgetItem;
class SqlList;
class TDM;
class TF_Set_CustomerAdd;

// "客户信息": the customer list beside the customer-type tree, a docked tab
// ("F_Set_Customer"). Adds, modifies and deletes customers through the
// customer editor, edits the types, exports and prints the list. The list
// stays empty until a search or a type is chosen.
class TF_Set_Customer : public HostedForm {
    Q_OBJECT
public:
    // `trees` holds the program's loaded trees: the list shows a copy of the
    // customer types and hands its edits back when it closes. Without it the
    // tree is read from the database.
    TF_Set_Customer(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent = nullptr);
    ~TF_Set_Customer() override;

    // The customer import, installed by the screen that provides it; while
    // unset its button stays disabled.
    static std::function<void(TF_Set_Customer& list)> importCustomers;

    // Code of the current row; empty when the list is empty.
    QString currentCode() const;
    // Customers listed (all of them, not only the rows read so far).
    int rowCount() const;
    // The codes of every listed row, in the order shown.
    QStringList listedCodes() const;
    // Runs the list's statement again (the search when none ran yet) and
    // moves to the customer's row.
    void reopen(const QString& locateCode = QString());

    // "查询", Enter in the search box, "显示禁用客户".
    void search();
    // The customers of a type and its descendants ("所有客户": every one).
    void showNode(QTreeWidgetItem* item);

    void SpeedButton5Click();  // 添加
    void SpeedButton7Click();  // 修改
    void SpeedButton8Click();  // 删除
    void SpeedButton10Click(); // 导出
    void SpeedButton11Click(); // 导入
    void SpeedButton12Click(); // 打印
    void SpeedButton1Click();  // 增加 (tree)
    void SpeedButton2Click();  // 修改 (tree)
    void SpeedButton3Click();  // 删除 (tree)

    // The editor the add and modify commands open, before it is shown.
    std::function<void(TF_Set_CustomerAdd& editor)> beforeEditorShown;

    QToolButton* SpeedButton5 = nullptr;
    QToolButton* SpeedButton7 = nullptr;
    QToolButton* SpeedButton8 = nullptr;
    QToolButton* SpeedButton10 = nullptr;
    QToolButton* SpeedButton11 = nullptr;
    QToolButton* SpeedButton12 = nullptr;
    QToolButton* SpeedButton13 = nullptr; // 退出
    QLineEdit* AdvEdit1 = nullptr;        // 客户编号或名称
    QPushButton* BitBtn1 = nullptr;       // 查询
    QCheckBox* CheckBox1 = nullptr;       // 显示禁用客户
    QSplitter* Splitter1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    CategoryTreeView* RzTreeView1 = nullptr;
    SqlList* CustomerList = nullptr;
    DataGrid* DBGridEh1 = nullptr;
    QLabel* StatusBar1 = nullptr;
    QMenu* PopupMenu1 = nullptr; // list
    QMenu* PopupMenu2 = nullptr; // tree

    void FormKeyDown(QKeyEvent* event) override;

protected:
    void FormClose() override;
    void showEvent(QShowEvent* event) override;

private:
    void buildUi();
    void run(const Statement& statement, const QString& locateCode = QString());
    void openEditor(bool modify);

    TDM& dm_;
    Messages& messages_;
    CategoryTrees* trees_;
    bool loadingTree_ = false;
    // The code of the type whose customers are listed; empty after a search.
    QString shownType_;
};
