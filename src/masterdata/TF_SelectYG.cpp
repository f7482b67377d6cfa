/*
 * Builds the employee picker on RecordPicker. setup() describes the form, its search texts, the
 * list shape and the columns, and statement() supplies the search query from Employees. addRecord
 * and modifyRecord open the personnel editor so an employee can be made or changed without leaving
 * the picker. pick() builds a picker, fills the search box, runs one search before the dialog
 * shows and loads the chosen employee's record.
 */
#include "TF_SelectYG.h"

#include "TF_Set_PersonnelAdd.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QLineEdit>

namespace {

RecordPicker::Setup setup() {
    RecordPicker::Setup s;
    s.formName = QStringLiteral("F_SelectYG");
    s.caption = QStringLiteral("选择员工");
    s.searchLabel = QStringLiteral("员工编号或名称：");
    s.searchHint = QStringLiteral("可以输入员工编号、名称或名称简拼查询");
    s.shape = Employees::listShape();
    s.code = QStringLiteral("Personnel_id");
    s.columns = {{"Personnel_id", "员工编号"},
                 {"Personnel_Name", "员工姓名"},
                 {"Personnel_Section", "所在部门"},
                 {"Personnel_Group", "班组"},
                 {"Personnel_BZ", "备注"}};
    // Only the code, name and department get fixed widths; the group and remark columns keep the
    // picker's default width.
    s.widths = {{"Personnel_id", 80}, {"Personnel_Name", 120}, {"Personnel_Section", 120}};
    return s;
}

} // namespace

TF_SelectYG::TF_SelectYG(TDM& dm, Messages& messages, QWidget* parent)
    : RecordPicker(messages, dm.db(), setup(), parent), dm_(dm) {}

Statement TF_SelectYG::statement(const QString& text) const {
    return Employees::pickerStatement(text);
}

std::optional<QString> TF_SelectYG::addRecord() {
    TF_Set_PersonnelAdd editor(dm_, messages_, this);
    // With "continue adding" hidden, the editor adds a single employee and closes, and runEditor's
    // result becomes the picker's answer.
    editor.hideContinueAdding();
    return RecordScreens::runEditor(messages_, editor);
}

std::optional<QString> TF_SelectYG::modifyRecord(const QString& code) {
    TF_Set_PersonnelAdd editor(dm_, messages_, this);
    return RecordScreens::runEditor(messages_, editor, code);
}

std::optional<Employees::EmployeeRecord> TF_SelectYG::pick(TDM& dm, Messages& messages, const QString& text,
                                                           QWidget* parent) {
    std::optional<Employees::EmployeeRecord> chosen;
    // chosen stays nullopt unless the lambda gets past the modal check to its last line.
    guarded(messages, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        TF_SelectYG picker(dm, messages, parent);
        picker.AdvEdit1->setText(text);
        // The search runs before the dialog opens so the list is already filled; restore() then
        // gives back the normal cursor before the operator starts choosing.
        picker.SpeedButton6Click();
        wait.restore();
        if (runModal(picker) != QDialog::Accepted) return;
        // load's optional is passed on as it is, so a code it cannot load also gives nullopt.
        chosen = Employees::load(dm.db(), picker.chosenCode());
    });
    return chosen;
}
