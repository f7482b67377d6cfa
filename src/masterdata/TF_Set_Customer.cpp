/*
 * Builds the customer list screen from a static RecordList::Kind. The Kind holds the columns,
 * buttons, context menu, search row, print settings and status text. It also names the Customers
 * functions that list, check before delete, remove and shape records, and the customer-type tree
 * whose chosen node lists through listClassStatement. The class itself adds only two things: an
 * editor factory that passes the tree into the customer editor and takes edited types back, and an
 * import action that runs the import dialog and then reopens the list.
 */
#include "TF_Set_Customer.h"

#include "CategoryTreeView.h"
#include "TF_InputCustomer.h"
#include "TF_Set_CustomerAdd.h"
#include "customers.h"
#include "modal.h"

namespace {

const RecordList::Kind& customerList() {
    // A function-local static is built on the first call and shared by every list made afterwards.
    // As designated initializers, the members must stay in the order RecordList::Kind declares
    // them. Separator entries in the menu carry only their action, and the tree has its own menu
    // for adding, renaming and deleting types.
    static const RecordList::Kind kind{
        .formName = "F_Set_Customer",
        .title = "客户信息",
        .size = {1100, 640},
        .listName = "CustomerList",
        .key = "C_ID",
        .countField = "C_Name",
        .columns = {{"C_ID", "客户编号"},
                    {"C_Name", "客户名称"},
                    {"NoteName", "客户类型"},
                    {"C_Linkman", "联系人"},
                    {"C_Tel", "联系电话"},
                    {"C_Personnel_Name", "业务员"},
                    {"C_Address", "联系地址"},
                    {"mr", "默认客户"},
                    {"C_Stop", "是否禁用"},
                    {"C_BZ", "备注"}},
        .tickFields = {"mr", "C_Stop"},
        .widths = {{"C_Name", 200}, {"C_Address", 200}},
        .frozenColumns = 2,
        .buttons = {{RecordList::Add, "SpeedButton5", "添加"},
                    {RecordList::Modify, "SpeedButton7", "修改"},
                    {RecordList::Delete, "SpeedButton8", "删除"},
                    {RecordList::Export, "SpeedButton10", "导出"},
                    {RecordList::Print, "SpeedButton12", "打印"},
                    {RecordList::Import, "SpeedButton11", "导入"},
                    {RecordList::Exit, "SpeedButton13", "退出"}},
        .menu = {{RecordList::Add, "N1", "添加客户"},
                 {RecordList::Modify, "N2", "修改客户"},
                 {RecordList::Delete, "N3", "删除客户"},
                 {RecordList::Separator},
                 {RecordList::Export, "N5", "导    出"},
                 {RecordList::Print, "N6", "打    印"},
                 {RecordList::Separator},
                 {RecordList::Columns, "N8", "设置显示列"}},
        .searchCaption = "客户编号或名称：",
        .searchWidth = 240,
        .disabledCaption = "显示禁用客户",
        .searchPlace = RecordList::SearchPlace::Row,
        .statusText = "  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出",
        .statusBar = true,
        .keys = RecordList::Keys::CommandsAfterDelivery,
        .printTitle = "客户信息表",
        .landscape = true,
        .listStatement = &Customers::listStatement,
        .deleteRefusal = &Customers::deleteRefusal,
        .remove = &Customers::remove,
        .deleteQuestion = &Customers::DeleteQuestion,
        .deleteFailureCaption = &Messages::SaveFailed,
        .shape = &Customers::listShape,
        .tree = RecordList::Tree{.table = TreeTable::Customer_Type,
                                 .title = "客户类型",
                                 .menu = {{"N9", "增加子类型"}, {"N10", "修改类型"}, {"N11", "删除类型"}},
                                 .texts = [] { return CategoryTreeTexts::types(TreeTable::Customer_Type); },
                                 .statement = &Customers::listClassStatement}};
    return kind;
}

} // namespace

TF_Set_Customer::TF_Set_Customer(TDM& dm, Messages& messages, CategoryTrees* trees, QWidget* parent)
    : TreeRecordList(customerList(), dm, messages, parent, trees) {
    // This runs in the derived constructor, after the TreeRecordList base has built the list from
    // the Kind.
    restoreGridLayouts();
}

std::unique_ptr<RecordEditor> TF_Set_Customer::makeEditor() {
    // The editor is returned as a unique_ptr, so the caller decides its lifetime; the connection
    // below holds only a raw pointer to it.
    auto editor = std::make_unique<TF_Set_CustomerAdd>(dm_, messages_, this);
    // The editor gets a copy of the tree view's tree, so types edited there reach the list only
    // through the finished handler.
    editor->setTree(RzTreeView1->toTree());
    // Types added in the editor show in the list's tree, saved or not.
    connect(editor.get(), &QDialog::finished, this, [this, e = editor.get()] {
        if (e->treeEdited()) tree().load(e->tree());
    });
    return editor;
}

void TF_Set_Customer::importRecords() {
    TF_InputCustomer dialog(dm_, messages_, this);
    // The dialog's result is ignored: the list is reopened however the import ended.
    runModal(dialog);
    // The list shows the imported customers (the search when none ran yet).
    reopen(currentCode());
}
