#pragma once

#include "CategoryTreeView.h"
#include "recordscreens.h"

#include <functional>

class QTreeWidgetItem;

// "客户信息": the customer list beside the customer-type tree, a docked tab
// ("F_Set_Customer"). Adds, modifies and deletes customers through the
// customer editor, edits the types, exports and prints the list. The list
// stays empty until a search or a type is chosen.
class TF_Set_Customer : public RecordList {
    Q_OBJECT
public:
    // `trees` holds the program's loaded trees: the list shows a copy of the
    // customer types and hands its edits back when it closes. Without it the
    // tree is read from the database.
    TF_Set_Customer(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent = nullptr);

    // The customer import, installed by the screen that provides it; while
    // unset its button stays disabled.
    static std::function<void(TF_Set_Customer& list)> importCustomers;

    // "查询", Enter in the search box, "显示禁用客户".
    void search(const QString& locateCode = QString()) override;
    // The customers of a type and its descendants ("所有客户": every one).
    void showNode(QTreeWidgetItem* item);

    void SpeedButton5Click() { run(Add); }                     // 添加
    void SpeedButton7Click() { run(Modify); }                  // 修改
    void SpeedButton8Click() { run(Delete); }                  // 删除
    void SpeedButton10Click() { run(Export); }                 // 导出
    void SpeedButton11Click() { run(Import); }                 // 导入
    void SpeedButton12Click() { run(Print); }                  // 打印
    void SpeedButton1Click() { RzTreeView1->addChild(); }      // 增加 (tree)
    void SpeedButton2Click() { RzTreeView1->renameCurrent(); } // 修改 (tree)
    void SpeedButton3Click() { RzTreeView1->deleteCurrent(); } // 删除 (tree)

    QToolButton* SpeedButton5 = button(Add);
    QToolButton* SpeedButton7 = button(Modify);
    QToolButton* SpeedButton8 = button(Delete);
    QToolButton* SpeedButton10 = button(Export);
    QToolButton* SpeedButton11 = button(Import);
    QToolButton* SpeedButton12 = button(Print);
    QToolButton* SpeedButton13 = button(Exit);
    SqlList* CustomerList = list();
    QSplitter* Splitter1 = nullptr;
    QToolButton* SpeedButton1 = nullptr;
    QToolButton* SpeedButton2 = nullptr;
    QToolButton* SpeedButton3 = nullptr;
    CategoryTreeView* RzTreeView1 = nullptr;
    QMenu* PopupMenu2 = nullptr; // tree

    void FormKeyDown(QKeyEvent* event) override;

protected:
    std::unique_ptr<RecordEditor> makeEditor() override;
    void importRecords() override;
    void FormClose() override;

private:
    CategoryTrees* trees_;
    RecordScreens::TreePanel tree_{};
    // The code of the type whose customers are listed; empty after a search.
    QString shownType_;
};
