/*
 * Builds the parts list screen as a TreeRecordList described by one static Kind: its columns,
 * buttons, menus, rights, vehicle-model tree and per-warehouse stock detail, with search, delete
 * checks, removal and list shape supplied by PartCatalog. The constructor builds the list from
 * that Kind, runs the first search and then restores saved grid layouts. Add and modify open
 * TF_PartBasic modally with a copy of the tree. When the editor closes, its tree is loaded back
 * and the list is read again at the edited part, or found again by the added part's code. Import
 * and bulk price change each open their own modal dialog.
 */
#include "TF_Part.h"

#include "CategoryTreeView.h"
#include "TF_M_Input_new.h"
#include "TF_PartBasic.h"
#include "TF_SetPrice.h"
#include "changes.h"
#include "modal.h"
#include "partcatalog.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>

namespace {

// Kept at namespace scope because the Kind stores its address, so the string must outlive every
// list built from it.
const QString kDeleteQuestion = QStringLiteral("是否要删除该配件信息?");

// The stock of a part per warehouse, a value per column of the stock grid.
std::vector<QVariantList> stockLines(const QSqlDatabase& db, const QString& code) {
    std::vector<QVariantList> lines;
    // One row per warehouse, with values in the order of the detail grid's columns below (code,
    // warehouse, quantity, cost, total). Cost and total are converted to double for the grid.
    for (const PartCatalog::StockLine& l : PartCatalog::stockDetail(db, code))
        lines.push_back({l.P_ID, l.W_Name, l.Part_SL, l.Part_CB.toDouble(), l.Part_ZJE.toDouble()});
    return lines;
}

// Returns a reference to one function-local static, built on the first call, so every parts list
// shares the same description.
const RecordList::Kind& partList() {
    using L = RecordList;
    // Designated initializers must follow the member order of RecordList::Kind; a field moved here
    // out of that order does not compile.
    static const L::Kind kind{
        .formName = "F_Part",
        .title = "配件信息",
        .size = {1100, 640},
        .listName = "PartsList",
        .key = "P_ID",
        .countField = "P_Name",
        .columns = {{"P_ID", "配件编码"},
                    {"P_Name", "配件名称"},
                    {"P_NameShort", "配件简拼"},
                    {"P_Unit", "单位"},
                    {"P_Type", "规格"},
                    {"P_Brand", "品牌"},
                    {"cx", "适用车型"},
                    {"P_StopUse", "是否禁用"},
                    {"P_Import", "是否进口"},
                    {"P_PurchasePrice1", "计划进价1"},
                    {"P_PurchasePrice2", "计划进价2"},
                    {"P_PurchasePrice3", "计划进价3"},
                    {"P_TradePrice1", "批发价格1"},
                    {"P_TradePrice2", "批发价格2"},
                    {"P_TradePrice3", "批发价格3"},
                    {"P_RetailPrice", "零售价格"},
                    {"P_MinimumPrice", "最低售价"},
                    {"hjwz", "货架位置"},
                    {"P_Address", "产地"},
                    {"P_P_Number", "每包数量"},
                    {"P_Weight", "重量"},
                    {"P_HandBook", "用户手册"},
                    {"P_BeginPage", "页次"},
                    {"P_EndPage", "序号"},
                    {"P_StockUp", "库存上限"},
                    {"P_StockDown", "库存下限"},
                    {"P_BZ", "备注"}},
        .tickFields = {"P_StopUse", "P_Import"},
        .widths = {{"P_Name", 160}},
        .frozenColumns = 2,
        .buttons = {{L::Add, "SpeedButton5", "添加配件"},
                    {L::Modify, "SpeedButton7", "修改配件"},
                    {L::Delete, "SpeedButton8", "删除配件"},
                    {L::BulkChange, "SpeedButton9", "批量调价"},
                    {L::Export, "SpeedButton10", "导出配件"},
                    {L::Import, "SpeedButton11", "导入配件"},
                    {L::Print, "SpeedButton12", "打印"},
                    {L::ToggleTree, "SpeedButton4", "隐藏车型"},
                    {L::Exit, "SpeedButton13", "退出"}},
        .menu = {{L::Add, "N9", "添加配件"},
                 {L::Modify, "N10", "修改配件"},
                 {L::Delete, "N11", "删除配件"},
                 {L::Separator},
                 {L::BulkChange, "N13", "批量调价"},
                 {L::Export, "N14", "导出配件"},
                 {L::Import, "N15", "导入配件"},
                 {L::Print, "N16", "打    印"},
                 {L::Separator},
                 {L::Columns, "N7", "设置显示列"},
                 {L::ToggleDetail, "N18", "显示库存明细"}},
        .searchCaption = "请输入配件编码或名称：",
        .searchWidth = 260,
        .disabledCaption = "显示禁用配件",
        .searchPlace = L::SearchPlace::Row,
        .keys = L::Keys::EscOnly,
        .printTitle = "配件信息表",
        .landscape = true,
        // A part added, changed or deleted anywhere, and the prices, shown at
        // the operator's record.
        .follows =
            Change::Parts | Change::Prices | Change::Stock | Change::Documents | Change::PartnerBalances,
        .listStatement = &PartCatalog::searchStatement,
        .deleteRefusal = &PartCatalog::checkRemove,
        .remove = &PartCatalog::remove,
        .deleteQuestion = &kDeleteQuestion,
        .deleteFailureCaption = &QApplication::applicationDisplayName,
        .priceFields = {"P_PurchasePrice1", "P_PurchasePrice2", "P_PurchasePrice3", "P_TradePrice1",
                        "P_TradePrice2", "P_TradePrice3", "P_RetailPrice", "P_MinimumPrice"},
        // Names in the order of their pinyin short code.
        .shape = &PartCatalog::listShape,
        // The button and the list's menu come to the same command, under the same right.
        .rights = {{L::Add, serAddPart},
                   {L::Modify, serEditPart},
                   {L::Delete, serDeletePart},
                   {L::BulkChange, serBulkPrice},
                   {L::Export, serExportParts},
                   {L::Import, serExportParts},
                   {L::Print, serExportParts}},
        .tree = L::Tree{.table = TreeTable::Part_Class,
                        .title = "适用车型",
                        .menu = {{"N4", "增加子车型"}, {"N5", "修改车型"}, {"N6", "删除车型"}},
                        .texts = &CategoryTreeTexts::vehicleModels,
                        .statement = &PartCatalog::classStatement,
                        .showCaption = "显示车型"},
        .detail = L::Detail{.gridName = "DBGridEh2",
                            .menuName = "PopupMenu3",
                            .columnsEntry = "N19",
                            .columns = {{"P_ID", "配件编号"},
                                        {"W_Name", "所在仓库"},
                                        {"Part_SL", "库存数量"},
                                        {"Part_CB", "成本价"},
                                        {"Part_ZJE", "库存总价"}},
                            .moneyFields = {"Part_ZJE"},
                            .priceFields = {"Part_CB"},
                            .sumFields = {"Part_SL", "Part_ZJE"},
                            .lines = &stockLines}};
    return kind;
}

} // namespace

TF_Part::TF_Part(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent)
    : TreeRecordList(partList(), dm, messages, parent, trees) {
    // Both are looked up only after the base constructor has built the list and its menus from the
    // Kind.
    FilterRow = PartsList->filterRow();
    PopupMenu3 = findChild<QMenu*>(QStringLiteral("PopupMenu3"));
    search();
    // The grid's columns come in their design order; a saved layout then wins.
    restoreGridLayouts();
}

void TF_Part::reopenAtLastRow() {
    // With rows showing, the current statement runs again with no code to look for and the
    // last-row flag set. An empty list is reopened plainly instead.
    if (rowCount() > 0)
        showRows(PartsList->model()->statement(), QString(), true);
    else
        reopen(); // a first part shows at once
}

void TF_Part::openEditor(bool modify) {
    // The wait cursor covers building the editor, which reads warehouses, lookup lists and a new
    // code. It is restored before every message and before the modal run.
    WaitCursor wait;
    TF_PartBasic editor(dm_, messages_, this);
    editor.setTree(RzTreeView1->toTree());
    editor.mainTrees = trees();
    editor.Tag = 0;
    // Captured before the editor runs; after a save, the modify path reopens the list at this
    // code.
    const QString code = currentCode();
    if (modify) {
        std::optional<PartCatalog::PartRecord> part;
        try {
            // The record is read fresh from the database, not from the grid. A database error is
            // reported and the editor is never shown.
            part = PartCatalog::load(dm_.db(), code);
        } catch (const DbError& e) {
            wait.restore();
            messages_.error(Messages::SystemInfo(), e.message());
            return;
        }
        if (!part) {
            // Deleted meanwhile: the list shows what is there now.
            wait.restore();
            reopen();
            return;
        }
        editor.loadPart(*part);
        editor.setModifyForm();
    }
    // A part this editor adds while it stays open for the next: the list
    // reopens at its last row. Any other change of the parts (another
    // screen, another copy of the program) is followed keeping the
    // operator's record (the list's follower).
    connect(&editor, &TF_PartBasic::added, this, [this, &editor] {
        // The editor is a local of this call, so the connection ends when it is destroyed and the
        // reference capture never outlives it. CheckBox3 is hidden in the modify form, so only the
        // add form in continue mode reacts.
        if (!editor.CheckBox3->isHidden() && editor.CheckBox3->isChecked()) reopenAtLastRow();
    });
    // Test hook, called once the editor is fully loaded and before the cursor is restored.
    if (beforeEditorShown) beforeEditorShown(editor);
    wait.restore();
    const bool saved = runModal(editor) == QDialog::Accepted;
    // The tree is taken back whether or not a part was saved, because the picker writes its tree
    // edits at once.
    tree().load(editor.RzTreeView1->toTree());
    // Leaving with Esc after adds in continue mode also lands here; those adds have already
    // reopened the list through the added signal.
    if (!saved) {
        // Models renamed in the editor's picker show their new names.
        if (editor.treeEdited()) reopen(currentCode());
        return;
    }
    // A modified part reopens at its code. An added part is found by running the current search
    // again with the editor's trimmed code, for example "A01 " becomes "A01".
    if (modify)
        reopen(code);
    else
        showRows(PartCatalog::searchStatement(AdvEdit1->text(), CheckBox1->isChecked()),
                 editor.AdvEdit1->text().trimmed());
}

void TF_Part::importRecords() {
    TF_M_Input_new dialog(dm_, messages_, this);
    // Runs the parts import on the same data module; the dialog's result is not used here.
    runModal(dialog);
}

bool TF_Part::bulkChange() {
    // The dialog receives the codes currently listed, and the list reports a price change only
    // when the dialog is accepted.
    TF_SetPrice dialog(dm_, messages_, listedCodes(), this);
    return runModal(dialog) == QDialog::Accepted;
}
