#pragma once

#include "recordscreens.h"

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

    SqlList* CustomerList = list();

protected:
    std::unique_ptr<RecordEditor> makeEditor() override;
    void importRecords() override;
};
