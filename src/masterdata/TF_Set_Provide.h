#pragma once

#include "recordscreens.h"

// "供货商设置": the supplier list, a docked tab ("F_Set_Provide"). Searches
// the suppliers, adds and modifies them through the supplier editor, deletes
// those without business, exports and prints the list.
class TF_Set_Provide : public RecordList {
    Q_OBJECT
public:
    TF_Set_Provide(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void SpeedButton1Click() { run(Add); }    // 添加 (F2)
    void SpeedButton2Click() { run(Modify); } // 修改 (F3, double click)
    void SpeedButton3Click() { run(Delete); } // 删除 (F4)
    void SpeedButton4Click() { run(Export); } // 导出 (F5)
    void SpeedButton5Click() { run(Print); }  // 打印 (F6)

    QToolButton* SpeedButton1 = button(Add);
    QToolButton* SpeedButton2 = button(Modify);
    QToolButton* SpeedButton3 = button(Delete);
    QToolButton* SpeedButton4 = button(Export);
    QToolButton* SpeedButton5 = button(Print);
    QToolButton* SpeedButton6 = button(Exit);
    SqlList* ProvideList = list(); // the suppliers with their grid and filter row

protected:
    std::unique_ptr<RecordEditor> makeEditor() override;
};
