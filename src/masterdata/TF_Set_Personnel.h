#pragma once

#include "recordscreens.h"

// "员工设置": the employee list, a docked tab ("F_Set_Personnel"). Searches
// the employees, adds and modifies them through the employee editor, deletes
// those without business, exports and prints the list.
class TF_Set_Personnel : public RecordList {
    Q_OBJECT
public:
    TF_Set_Personnel(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void SpeedButton1Click() { run(Add); }    // 添加员工
    void SpeedButton2Click() { run(Modify); } // 修改员工 (and a double click)
    void SpeedButton3Click() { run(Delete); } // 删除员工
    void SpeedButton4Click() { run(Export); } // 导出员工
    void SpeedButton5Click() { run(Print); }  // 打印

    QToolButton* SpeedButton1 = button(Add);
    QToolButton* SpeedButton2 = button(Modify);
    QToolButton* SpeedButton3 = button(Delete);
    QToolButton* SpeedButton4 = button(Export);
    QToolButton* SpeedButton5 = button(Print);
    QToolButton* SpeedButton6 = button(Exit);
    SqlList* PersonnelList = list(); // the employees with their grid and filter row

protected:
    std::unique_ptr<RecordEditor> makeEditor() override;
};
