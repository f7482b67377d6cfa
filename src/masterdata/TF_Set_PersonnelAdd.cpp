/*
 * Builds the employee add and modify dialog and moves an employee record between its controls and
 * Employees. The constructor lays out the fields, pre-fills the next free code and ties the work
 * group box to the mechanic tick. loadRecord or setModifyForm switch the dialog to the modify
 * form. record() reads the controls back, checkInput() checks the amount before the fields, and
 * save() adds or modifies through Employees, with each refusal routed by onControls to its
 * control.
 */
#include "TF_Set_PersonnelAdd.h"

#include "codes.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "modal.h"
#include "numberedit.h"
#include "tdm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLineEdit>

namespace {
// Maps the field names a refusal may carry to their controls, so code and name refusals land on
// their line edits.
Check onControls(Check refusal) {
    return RecordScreens::onControls(refusal, {{"Personnel_id", "AdvEdit1"}, {"Personnel_Name", "AdvEdit2"}});
}
} // namespace

TF_Set_PersonnelAdd::TF_Set_PersonnelAdd(TDM& dm, Messages& messages, QWidget* parent)
    : RecordEditor(dm, messages, "F_Set_PersonnelAdd", QStringLiteral("修改员工"), parent) {
    using FormKit::lineEdit;
    using FormKit::named;
    // The add title; the modify title went to the base class above.
    setWindowTitle(QStringLiteral("添加员工"));

    AdvEdit1 = lineEdit("AdvEdit1", FieldLengths::Code, this);
    AdvEdit2 = lineEdit("AdvEdit2", FieldLengths::ShortText, this);
    AdvEdit3 = lineEdit("AdvEdit3", FieldLengths::ShortText, this);
    AdvEdit4 = lineEdit("AdvEdit4", FieldLengths::ShortText, this);
    // Stays closed until the mechanic tick is set; the toggled handler below opens it.
    AdvEdit4->setEnabled(false);
    AdvEdit5 = lineEdit("AdvEdit5", FieldLengths::Remark, this);
    AdvComboBox1 = named<QComboBox>("AdvComboBox1", this);
    // Adds one item per commission mode from cmNone to cmSalesTierAmount, each holding its mode
    // number as item data; record() and setModifyForm() use that data, not the row.
    for (int mode = cmNone; mode <= cmSalesTierAmount; ++mode)
        AdvComboBox1->addItem(commissionModeText(mode), mode);
    AdvEdit6 = named<PriceEdit>("AdvEdit6", this);
    AdvEdit6->setAllowNegative(false);
    AdvEdit6->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    CheckBox1 = named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("是否禁用该员工"));
    CheckBox2 = named<QCheckBox>("CheckBox2", this);
    CheckBox2->setText(QStringLiteral("该员工是否维修人员"));

    QGridLayout* grid = FormKit::fieldGrid();
    FormKit::addRow(grid, 0, 0, QStringLiteral("员工编号："), AdvEdit1);
    FormKit::addRow(grid, 1, 0, QStringLiteral("员工姓名："), AdvEdit2);
    FormKit::addRow(grid, 2, 0, QStringLiteral("所在部门："), AdvEdit3);
    grid->addLayout(FormKit::tickRow({CheckBox1, CheckBox2}), 3, 1);
    FormKit::addRow(grid, 4, 0, QStringLiteral("班    组："), AdvEdit4);
    FormKit::addRow(grid, 5, 0, QStringLiteral("提成方式："), AdvComboBox1);
    FormKit::addRow(grid, 6, 0, QStringLiteral("提成金额："), AdvEdit6);
    FormKit::addRow(grid, 7, 0, QStringLiteral("备    注："), AdvEdit5);
    // Enter walks through the fields (the work group only while it is open)
    // and saves in the remark.
    layOutFields(
        grid, AdvEdit1, {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvComboBox1, AdvEdit6, AdvEdit5},
        {AdvEdit1, AdvEdit2, AdvEdit3, CheckBox1, CheckBox2, AdvEdit4, AdvComboBox1, AdvEdit6, AdvEdit5});

    // Unticking clears the work group, so a non-mechanic is saved with an empty group. Focus moves
    // only while the dialog is visible, not while the form is filled out of sight.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool mechanic) {
        AdvEdit4->setEnabled(mechanic);
        if (mechanic) {
            if (isVisible()) AdvEdit4->setFocus();
        } else {
            AdvEdit4->clear();
        }
    });

    AdvEdit1->setText(Employees::nextCode(dm_.db()));
    resize(420, sizeHint().height());
}

std::optional<QString> TF_Set_PersonnelAdd::addFromDocument(TDM& dm, Messages& messages, QWidget* parent) {
    TF_Set_PersonnelAdd editor(dm, messages, parent);
    editor.hideContinueAdding();
    // Hiding the continue-adding choice means one save closes the editor.
    if (runModal(editor) != QDialog::Accepted) return std::nullopt;
    // Read before the stack-held editor is destroyed.
    return editor.AdvEdit2->text().trimmed();
}

bool TF_Set_PersonnelAdd::loadRecord(const QString& code) {
    const std::optional<Employees::EmployeeRecord> employee = Employees::load(dm_.db(), code);
    // An unknown code leaves the form as it was and returns false.
    if (employee) setModifyForm(*employee);
    return employee.has_value();
}

void TF_Set_PersonnelAdd::setModifyForm(const Employees::EmployeeRecord& e) {
    FieldLengths::setStoredText(AdvEdit1, e.Personnel_id);
    FieldLengths::setStoredText(AdvEdit2, e.Personnel_Name);
    FieldLengths::setStoredText(AdvEdit3, e.Personnel_Section);
    CheckBox1->setChecked(e.Personnel_Stop);
    // The toggled handler clears the group on an untick, so the group is written after the tick
    // and survives it.
    CheckBox2->setChecked(e.Personnel_Repair);
    // The work group shows as stored, open only for a mechanic.
    FieldLengths::setStoredText(AdvEdit4, e.Personnel_Group);
    FieldLengths::setStoredText(AdvEdit5, e.Personnel_BZ);
    // findData gives -1 for a stored mode with no item, for example 99, and std::max turns that
    // into row 0, the cmNone item.
    AdvComboBox1->setCurrentIndex(std::max(0, AdvComboBox1->findData(e.Personnel_Tc)));
    AdvEdit6->setValue(e.Personnel_Tc_Je);
    showModifyForm();
    // Set only after the form is filled, so oldName() stays empty in the add form.
    OldName = e.Personnel_Name;
}

Employees::EmployeeRecord TF_Set_PersonnelAdd::record() const {
    Employees::EmployeeRecord e;
    e.Personnel_id = AdvEdit1->text();
    e.Personnel_Name = AdvEdit2->text();
    e.Personnel_Section = AdvEdit3->text();
    e.Personnel_Group = AdvEdit4->text();
    e.Personnel_BZ = AdvEdit5->text();
    e.Personnel_Stop = CheckBox1->isChecked();
    e.Personnel_Repair = CheckBox2->isChecked();
    e.Personnel_Tc = AdvComboBox1->currentData().toInt();
    e.Personnel_Tc_Je = AdvEdit6->value();
    return e;
}

Check TF_Set_PersonnelAdd::checkInput() const {
    // An amount the box cannot take is refused before any field check runs.
    if (Check refused = RecordScreens::amountProblem(AdvEdit6)) return refused;
    return onControls(Employees::checkFields(record()));
}

Check TF_Set_PersonnelAdd::save() {
    const Employees::EmployeeRecord e = record();
    if (!isModifyForm()) return onControls(Employees::add(dm_.db(), e));
    QString notice;
    const Check refused = onControls(Employees::modify(dm_.db(), e, &notice));
    // Employees::modify may fill notice; it is shown only after a modify that was not refused.
    if (!refused && !notice.isEmpty()) messages_.information(Messages::SystemInfo(), notice);
    return refused;
}

void TF_Set_PersonnelAdd::clearForNext() {
    // A fresh code, and the name, remark and disabled tick are reset. The department, mechanic
    // tick, work group and commission carry over to the next employee.
    AdvEdit1->setText(Employees::nextCode(dm_.db()));
    AdvEdit2->clear();
    AdvEdit5->clear();
    CheckBox1->setChecked(false);
    AdvEdit1->setFocus();
}
