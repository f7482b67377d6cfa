#pragma once

#include "recordscreens.h"
#include "warehouses.h"

// "仓库设置": the warehouses, added, renamed and deleted in an entry panel
// under the list. A modal dialog; when it closes, the operator's warehouse
// list is read again and open screens hear of the change.
class TF_Set_WareHouse : public RecordPanelDialog {
    Q_OBJECT
public:
    TF_Set_WareHouse(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    // The warehouse of the current row; nullopt when the list is empty.
    std::optional<Warehouses::Warehouse> current() const;

    void done(int result) override;

    SqlList* WareList = list();

protected:
    void startAdd() override;
    bool startModify() override;
    Check save() override;
    bool removeCurrent() override;

private:
    Warehouses::Warehouse editing_; // the warehouse renamed
};
