/*
 * Describes the employee list screen as one static RecordList::Kind and passes it to
 * NumberedRecordList. The Kind names the columns, tick and hidden fields, buttons, menu, search
 * and keys. Its function pointers route listing, delete checks, the delete question, removal and
 * row shaping to Employees. The constructor fills the list and then restores the saved grid
 * layouts, and makeEditor supplies a fresh TF_Set_PersonnelAdd for adding and modifying.
 */
#include "TF_Set_Personnel.h"

#include "TF_Set_PersonnelAdd.h"
#include "employees.h"
#include "listfollower.h"

namespace {

const RecordList::Kind& employeeList() {
    // A function-local static, built on the first call and read by every employee tab. Here the
    // keys are EscOnly and the search sits in the row with the tick first, unlike the supplier
    // list.
    static const RecordList::Kind kind{
        .formName = "F_Set_Personnel",
        .title = "员工设置",
        .size = {900, 600},
        .listName = "PersonnelList",
        .key = "Personnel_id",
        .countField = "Personnel_Name",
        .columns = {{"Personnel_id", "员工编号"},
                    {"Personnel_Name", "员工姓名"},
                    {"Personnel_Section", "所在部门"},
                    {"Personnel_Stop", "是否禁用"},
                    {"Personnel_Repair", "是否维修人员"},
                    {"Personnel_Group", "班组"},
                    {"Personnel_BZ", "备注"}},
        .tickFields = {"Personnel_Stop", "Personnel_Repair"},
        // Whether an employee is a mechanic, and his work group, are shown on demand.
        .hiddenFields = {"Personnel_Repair", "Personnel_Group"},
        .widths = {{"Personnel_id", 80},
                   {"Personnel_Name", 140},
                   {"Personnel_Section", 140},
                   {"Personnel_BZ", 240}},
        .buttons = {{RecordList::Add, "SpeedButton1", "添加员工"},
                    {RecordList::Modify, "SpeedButton2", "修改员工"},
                    {RecordList::Delete, "SpeedButton3", "删除员工"},
                    {RecordList::Export, "SpeedButton4", "导出员工"},
                    {RecordList::Print, "SpeedButton5", "打印"},
                    {RecordList::Exit, "SpeedButton6", "退出"}},
        .menu = {{RecordList::Columns, "N1", "设置显示列"},
                 {RecordList::Separator},
                 {RecordList::Add, "N3", "添加员工"},
                 {RecordList::Modify, "N4", "修改员工"},
                 {RecordList::Delete, "N5", "删除员工"},
                 {RecordList::Separator},
                 {RecordList::Export, "N7", "导    出"},
                 {RecordList::Print, "N8", "打    印"}},
        .searchCaption = "员工编号或名称：",
        .searchWidth = 220,
        .disabledCaption = "显示禁用员工",
        .searchPlace = RecordList::SearchPlace::RowTickFirst,
        .keys = RecordList::Keys::EscOnly,
        .printTitle = "员工信息表",
        // An employee added, changed or deleted anywhere (announced with the
        // lists of names).
        .follows = ListFollower::DefaultKinds | Change::LookupLists,
        .listStatement = &Employees::listStatement,
        .deleteRefusal = &Employees::deleteRefusal,
        .remove = &Employees::remove,
        .deleteQuestion = &Employees::DeleteQuestion,
        .shape = &Employees::listShape};
    return kind;
}

} // namespace

TF_Set_Personnel::TF_Set_Personnel(TDM& dm, Messages& messages, QWidget* parent)
    : NumberedRecordList(employeeList(), dm, messages, parent) {
    // Runs the search at once, so the tab opens with its rows; the saved column layouts are then
    // put back over the grid.
    search();
    restoreGridLayouts();
}

std::unique_ptr<RecordEditor> TF_Set_Personnel::makeEditor() {
    // A new editor for each call, bound to this screen's data module and messages and parented to
    // the list.
    return std::make_unique<TF_Set_PersonnelAdd>(dm_, messages_, this);
}
