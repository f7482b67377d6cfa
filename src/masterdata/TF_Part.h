#pragma once

#include "recordscreens.h"

#include <functional>

class GridFilterRow;
class TF_PartBasic;

// "配件信息": the parts list beside the vehicle-model tree, a docked tab
// ("F_Part"), with the stock of the current part under it on demand. Adds,
// modifies and deletes parts through the part editor, edits the tree,
// changes prices in bulk, and imports, exports and prints the list, each
// command under its right.
class TF_Part : public TreeRecordList {
    Q_OBJECT
public:
    // `trees` holds the program's loaded trees: the list shows a copy of the
    // vehicle models and hands its edits back when it closes. Without it the
    // tree is read from the database.
    TF_Part(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent = nullptr);

    // After an editor saved and goes on adding: the list, when it shows rows,
    // is read again and moves to its last row.
    void reopenAtLastRow();

    void SpeedButton4Click() { run(ToggleTree); } // 隐藏车型 / 显示车型
    void SpeedButton9Click() { run(BulkChange); } // 批量调价
    void N18Click() { run(ToggleDetail); }        // 显示库存明细

    // The editor the add and modify commands open, before it is shown;
    // tests use it to drive the editor.
    std::function<void(TF_PartBasic& editor)> beforeEditorShown;

    QToolButton* SpeedButton4 = button(ToggleTree);
    QToolButton* SpeedButton9 = button(BulkChange);
    SqlList* PartsList = list(); // the parts query with its grid and filter row
    GridFilterRow* FilterRow = nullptr;
    DataGrid* DBGridEh2 = detailGrid(); // the stock of the current part
    QMenu* PopupMenu3 = nullptr;        // stock detail
    QAction* N18 = menuEntry(ToggleDetail);

protected:
    void openEditor(bool modify) override;
    // "导入配件": the parts import.
    void importRecords() override;
    // "批量调价" over the listed parts; true when prices changed.
    bool bulkChange() override;
};
