#pragma once

#include "recordscreens.h"

// "供货商设置": the supplier list, a docked tab ("F_Set_Provide"). Searches
// the suppliers, adds and modifies them through the supplier editor, deletes
// those without business, exports and prints the list.
class TF_Set_Provide : public NumberedRecordList {
    Q_OBJECT
public:
    TF_Set_Provide(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    SqlList* ProvideList = list(); // the suppliers with their grid and filter row

protected:
    std::unique_ptr<RecordEditor> makeEditor() override;
};
