#pragma once

#include "recordscreens.h"

#include <functional>

// "客户信息": the customer list beside the customer-type tree, a docked tab
// ("F_Set_Customer"). Adds, modifies and deletes customers through the
// customer editor, edits the types, exports and prints the list. The list
// stays empty until a search or a type is chosen; a type lists its
// customers and its descendants' ("所有客户": every one).
class TF_Set_Customer : public TreeRecordList {
    Q_OBJECT
public:
    // `trees` holds the program's loaded trees: the list shows a copy of the
    // customer types and hands its edits back when it closes. Without it the
    // tree is read from the database.
    TF_Set_Customer(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent = nullptr);

    // The customer import, installed by the screen that provides it; while
    // unset its button stays disabled.
    static std::function<void(TF_Set_Customer& list)> importCustomers;

    void SpeedButton5Click() { run(Add); }     // 添加
    void SpeedButton7Click() { run(Modify); }  // 修改
    void SpeedButton8Click() { run(Delete); }  // 删除
    void SpeedButton10Click() { run(Export); } // 导出
    void SpeedButton11Click() { run(Import); } // 导入
    void SpeedButton12Click() { run(Print); }  // 打印

    QToolButton* SpeedButton5 = button(Add);
    QToolButton* SpeedButton7 = button(Modify);
    QToolButton* SpeedButton8 = button(Delete);
    QToolButton* SpeedButton10 = button(Export);
    QToolButton* SpeedButton11 = button(Import);
    QToolButton* SpeedButton12 = button(Print);
    QToolButton* SpeedButton13 = button(Exit);
    SqlList* CustomerList = list();

protected:
    std::unique_ptr<RecordEditor> makeEditor() override;
    void importRecords() override;
};
