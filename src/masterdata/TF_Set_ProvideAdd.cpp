/*
 * Builds the supplier add and modify dialog and moves a supplier record between its controls and
 * Suppliers. The constructor lays out the fields and pre-fills the next free code. loadRecord or
 * setModifyForm switch to the modify form, disabling the opening amount when the record is locked.
 * record() reads the controls back and carries the lock as the amount box's disabled state.
 * checkInput() checks the fields before the amount, and save() adds or modifies, with refusals
 * routed to the controls they name.
 */
#include "TF_Set_ProvideAdd.h"

#include "fieldlengths.h"
#include "formkit.h"
#include "numberedit.h"
#include "tdm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>

namespace {
// Also maps mr to the default-supplier tick, so a refusal about the default lands on that box.
Check onControls(Check refusal) {
    return RecordScreens::onControls(
        refusal, {{"Provide_id", "AdvEdit1"}, {"Provide_Name", "AdvEdit2"}, {"mr", "CheckBox2"}});
}
} // namespace

TF_Set_ProvideAdd::TF_Set_ProvideAdd(TDM& dm, Messages& messages, QWidget* parent)
    : RecordEditor(dm, messages, "F_Set_ProvideAdd", QStringLiteral("修改供货商"), parent) {
    using FormKit::lineEdit;
    using FormKit::named;
    setWindowTitle(QStringLiteral("添加供货商"));

    AdvEdit1 = lineEdit("AdvEdit1", FieldLengths::Code, this);
    AdvEdit2 = lineEdit("AdvEdit2", FieldLengths::Name, this);
    AdvEdit3 = lineEdit("AdvEdit3", FieldLengths::ShortText, this);
    AdvEdit4 = lineEdit("AdvEdit4", FieldLengths::ShortText, this);
    AdvEdit5 = lineEdit("AdvEdit5", FieldLengths::Name, this);
    // Enabled unless setModifyForm() loads a locked supplier.
    AdvEdit6 = named<AmountEdit>("AdvEdit6", this);
    AdvEdit6->setAlignment(Qt::AlignRight);
    AdvEdit7 = lineEdit("AdvEdit7", FieldLengths::Remark, this);
    CheckBox1 = named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("禁用该供货商"));
    CheckBox2 = named<QCheckBox>("CheckBox2", this);
    CheckBox2->setText(QStringLiteral("默认供货商"));

    QGridLayout* grid = FormKit::fieldGrid();
    FormKit::addRow(grid, 0, 0, QStringLiteral("供货商编号："), AdvEdit1);
    FormKit::addRow(grid, 1, 0, QStringLiteral("供货商名称："), AdvEdit2);
    FormKit::addRow(grid, 2, 0, QStringLiteral("联系人："), AdvEdit3);
    FormKit::addRow(grid, 3, 0, QStringLiteral("联系电话："), AdvEdit4);
    FormKit::addRow(grid, 4, 0, QStringLiteral("联系地址："), AdvEdit5);
    FormKit::addRow(grid, 5, 0, QStringLiteral("期初金额："), AdvEdit6);
    FormKit::addRow(grid, 6, 0, QStringLiteral("备    注："), AdvEdit7);
    grid->addLayout(FormKit::tickRow({CheckBox1, CheckBox2}), 7, 1);
    // Enter walks from the code to the opening amount and on to the remark,
    // where it saves.
    layOutFields(
        grid, AdvEdit1, {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7},
        {AdvEdit1, AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit6, AdvEdit7, CheckBox1, CheckBox2});

    // The add form opens with the next free code.
    AdvEdit1->setText(Suppliers::nextCode(dm_.db()));
    resize(520, sizeHint().height());
}

bool TF_Set_ProvideAdd::loadRecord(const QString& code) {
    const std::optional<Suppliers::SupplierRecord> supplier = Suppliers::load(dm_.db(), code);
    // An unknown code leaves the form untouched and returns false.
    if (supplier) setModifyForm(*supplier);
    return supplier.has_value();
}

void TF_Set_ProvideAdd::setModifyForm(const Suppliers::SupplierRecord& s) {
    FieldLengths::setStoredText(AdvEdit1, s.Provide_id);
    FieldLengths::setStoredText(AdvEdit2, s.Provide_Name);
    FieldLengths::setStoredText(AdvEdit3, s.Provide_Linkman);
    FieldLengths::setStoredText(AdvEdit4, s.Provide_Tel);
    FieldLengths::setStoredText(AdvEdit5, s.Provide_Address);
    AdvEdit6->setValue(s.Provide_Qcje);
    // Once business has moved the balance, the opening balance stays as it is.
    AdvEdit6->setEnabled(!s.openingLocked);
    FieldLengths::setStoredText(AdvEdit7, s.Provide_BZ);
    CheckBox1->setChecked(s.Provide_Stop);
    CheckBox2->setChecked(s.mr);
    showModifyForm();
    // Set after the form is filled; it stays empty in the add form.
    OldName = s.Provide_Name;
}

Suppliers::SupplierRecord TF_Set_ProvideAdd::record() const {
    Suppliers::SupplierRecord s;
    s.Provide_id = AdvEdit1->text();
    s.Provide_Name = AdvEdit2->text();
    s.Provide_Linkman = AdvEdit3->text();
    s.Provide_Tel = AdvEdit4->text();
    s.Provide_Address = AdvEdit5->text();
    s.Provide_Qcje = AdvEdit6->value();
    s.Provide_BZ = AdvEdit7->text();
    s.Provide_Stop = CheckBox1->isChecked();
    s.mr = CheckBox2->isChecked();
    // The lock is read back from the box: an enabled box in the add form gives false, and the
    // modify form returns what the loaded record said.
    s.openingLocked = !AdvEdit6->isEnabled();
    return s;
}

Check TF_Set_ProvideAdd::checkInput() const {
    // Field refusals come first; the amount is looked at only once the fields pass.
    if (Check refused = onControls(Suppliers::checkFields(record()))) return refused;
    // An amount the box cannot take is no amount: the operator says what was meant.
    return RecordScreens::amountProblem(AdvEdit6);
}

Check TF_Set_ProvideAdd::save() {
    const Suppliers::SupplierRecord s = record();
    // Both paths pass through onControls, so a refusal on the code, name or default tick is tied
    // to its control.
    return onControls(isModifyForm() ? Suppliers::modify(dm_.db(), s) : Suppliers::add(dm_.db(), s));
}

void TF_Set_ProvideAdd::clearForNext() {
    AdvEdit1->setText(Suppliers::nextCode(dm_.db()));
    for (QLineEdit* e : {AdvEdit2, AdvEdit3, AdvEdit4, AdvEdit5, AdvEdit7})
        e->clear();
    CheckBox1->setChecked(false);
    CheckBox2->setChecked(false);
    // Currency() is the amount's default value, and the next supplier starts from it.
    AdvEdit6->setValue(Currency());
    AdvEdit1->setFocus();
}
