#pragma once

#include "recordscreens.h"

// "员工设置": the employee list, a docked tab ("F_Set_Personnel"). Searches
// the employees, adds and modifies them through the employee editor, deletes
// those without business, exports and prints the list.
class TF_Set_Personnel : public NumberedRecordList {
    Q_OBJECT
public:
    TF_Set_Personnel(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    SqlList* PersonnelList = list(); // the employees with their grid and filter row

protected:
    std::unique_ptr<RecordEditor> makeEditor() override;
};
