/*
 * Describes the supplier list screen as one static RecordList::Kind and passes it to
 * NumberedRecordList. Listing, delete checks, the delete question, removal and row shaping go
 * through Suppliers by function pointer. The constructor fills the list before restoring the saved
 * grid layouts, and makeEditor supplies a fresh TF_Set_ProvideAdd for adding and modifying.
 */
#include "TF_Set_Provide.h"

#include "TF_Set_ProvideAdd.h"
#include "suppliers.h"

namespace {

// The balances are read but not shown.
const RecordList::Kind& supplierList() {
    // Built once on the first call and read by every supplier tab. Unlike the employee list, the
    // keys are Commands, the search sits in the toolbar, and the status text lists the same F2 to
    // F6 and Esc as the button hints.
    static const RecordList::Kind kind{
        .formName = "F_Set_Provide",
        .title = "供货商设置",
        .size = {1000, 600},
        .listName = "ProvideList",
        .key = "Provide_id",
        .countField = "Provide_Name",
        .columns = {{"Provide_id", "供货商编号"},
                    {"Provide_Name", "供货商名称"},
                    {"Provide_Linkman", "联系人"},
                    {"Provide_Tel", "联系电话"},
                    {"Provide_Address", "联系地址"},
                    {"mr", "默认供货商"},
                    {"Provide_Stop", "是否禁用"},
                    {"Provide_BZ", "备注"}},
        .tickFields = {"mr", "Provide_Stop"},
        // Names and addresses are long; a saved layout wins over these widths.
        .widths = {{"Provide_id", 80},
                   {"Provide_Name", 260},
                   {"Provide_Tel", 120},
                   {"Provide_Address", 280},
                   {"Provide_BZ", 180}},
        .buttons = {{RecordList::Add, "SpeedButton1", "添加", "快捷键是：F2"},
                    {RecordList::Modify, "SpeedButton2", "修改", "快捷键是：F3"},
                    {RecordList::Delete, "SpeedButton3", "删除", "快捷键是：F4"},
                    {RecordList::Export, "SpeedButton4", "导出", "快捷键是：F5"},
                    {RecordList::Print, "SpeedButton5", "打印", "快捷键是：F6"},
                    {RecordList::Exit, "SpeedButton6", "退出", "快捷键是：Esc"}},
        .menu = {{RecordList::Columns, "N1", "设置显示列"},
                 {RecordList::Separator},
                 {RecordList::Add, "N3", "添加供货商"},
                 {RecordList::Modify, "N4", "修改供货商"},
                 {RecordList::Delete, "N5", "删除供货商"},
                 {RecordList::Separator},
                 {RecordList::Export, "N7", "导    出"},
                 {RecordList::Print, "N8", "打    印"}},
        .searchCaption = "供货商编号或名称：",
        .searchWidth = 220,
        .disabledCaption = "显示禁用供货商",
        .searchPlace = RecordList::SearchPlace::ToolBar,
        .statusText = "  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出",
        .keys = RecordList::Keys::Commands,
        .printTitle = "供货商信息表",
        .listStatement = &Suppliers::listStatement,
        .deleteRefusal = &Suppliers::deleteRefusal,
        .remove = &Suppliers::remove,
        .deleteQuestion = &Suppliers::DeleteQuestion,
        .shape = &Suppliers::listShape};
    return kind;
}

} // namespace

TF_Set_Provide::TF_Set_Provide(TDM& dm, Messages& messages, QWidget* parent)
    : NumberedRecordList(supplierList(), dm, messages, parent) {
    // The list is filled at once; the saved column layouts then go back over the grid.
    search();
    restoreGridLayouts();
}

std::unique_ptr<RecordEditor> TF_Set_Provide::makeEditor() {
    // A new supplier editor for each call, parented to this list.
    return std::make_unique<TF_Set_ProvideAdd>(dm_, messages_, this);
}
