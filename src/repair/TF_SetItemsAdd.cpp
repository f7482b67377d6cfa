/*
 * Dialog for adding repair items to the catalogue: code, name, whole-number standard hours, hourly
 * charge, commission and remark, with the total charge shown read-only. Save checks the numeric
 * fields, builds a RepairItem and passes it to RepairItems::add; a refusal is shown and the dialog
 * stays open. With "保存后继续添加" checked (remembered through SysSetup under the form name, checked by
 * default), each save clears part of the form and emits saved instead of closing. Otherwise the
 * dialog accepts, and savedCode gives the code of the item just added.
 */
#include "TF_SetItemsAdd.h"

#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "inifile.h"
#include "messages.h"
#include "numberedit.h"
#include "refusal.h"
#include "repairitems.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The dialog's object name and the SysSetup section that stores CheckBox3.
const QString kFormName = QStringLiteral("F_SetItemsAdd");
} // namespace

TF_SetItemsAdd::TF_SetItemsAdd(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(kFormName);
    setWindowTitle(QStringLiteral("添加维修项目"));
    auto* keys = new DialogKeys(this);

    Edit1 = FormKit::named<QLineEdit>("Edit1", this);
    Edit1->setMaxLength(FieldLengths::Text);
    Edit2 = FormKit::named<QLineEdit>("Edit2", this);
    Edit2->setMaxLength(FieldLengths::Text);
    Edit3 = FormKit::named<WholeNumberEdit>("Edit3", this);
    Edit3->setAllowNegative(false);
    // The hours start at 1, and Save sets them back to 1 for each further item.
    Edit3->setValue(1);
    Edit4 = FormKit::named<PriceEdit>("Edit4", this);
    Edit4->setAllowNegative(false);
    Edit5 = FormKit::named<PriceEdit>("Edit5", this);
    Edit5->setAllowNegative(false);
    Edit6 = FormKit::named<QLineEdit>("Edit6", this);
    Edit6->setMaxLength(FieldLengths::Text);
    Edit7 = FormKit::named<AmountEdit>("Edit7", this);
    Edit7->setReadOnly(true);

    auto* grid = new QGridLayout;
    FormKit::addRow(grid, 0, 0, QStringLiteral("维修代码："), Edit1);
    FormKit::addRow(grid, 1, 0, QStringLiteral("维修名称："), Edit2);
    FormKit::addRow(grid, 2, 0, QStringLiteral("标准工时："), Edit3);
    FormKit::addRow(grid, 3, 0, QStringLiteral("每工时收费："), Edit4);
    FormKit::addRow(grid, 4, 0, QStringLiteral("提成金额："), Edit5);
    FormKit::addRow(grid, 5, 0, QStringLiteral("备    注："), Edit6);
    FormKit::addRow(grid, 6, 0, QStringLiteral("维修总费用："), Edit7);

    CheckBox3 = FormKit::named<QCheckBox>("CheckBox3", this);
    CheckBox3->setText(QStringLiteral("保存后继续添加"));
    // Written on each click, so the next dialog opens with the operator's last choice.
    CheckBox3->setChecked(SysSetup::readBool(kFormName, QStringLiteral("CheckBox3"), true));
    connect(CheckBox3, &QCheckBox::clicked, this,
            [](bool on) { SysSetup::writeBool(kFormName, QStringLiteral("CheckBox3"), on); });

    auto* buttons = new ButtonRow(this, keys);
    Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2");
    buttons->insertWidget(0, CheckBox3);
    buttons->insertStretch(1);
    connect(Button1, &QPushButton::clicked, this, &TF_SetItemsAdd::Save);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter walks the fields in this order and ends on the save button.
    keys->setEnterOrder({Edit1, Edit2, Edit3, Edit4, Edit5, Edit6, Button1});

    connect(Edit3, &QLineEdit::textChanged, this, &TF_SetItemsAdd::updateTotal);
    connect(Edit4, &QLineEdit::textChanged, this, &TF_SetItemsAdd::updateTotal);
    updateTotal();

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(380, 300);
}

void TF_SetItemsAdd::updateTotal() {
    Currency total; // a total beyond the money range is not shown
    // The hours are cast to int for totalCharge; when the total leaves the money range Edit7 keeps
    // its last shown total.
    if (moneyInRange([&] { total = RepairItems::totalCharge(int(Edit3->value()), Edit4->value()); }))
        Edit7->setValue(total);
}

void TF_SetItemsAdd::Save() {
    // Same order of checks as the picker's panel: rounding of the money fields, then the first
    // field with a problem.
    if (NumberEdit::showRounded({Edit4, Edit5})) return;
    if (NumberEdit* bad = NumberEdit::firstProblem({Edit3, Edit4, Edit5})) {
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        return;
    }
    RepairItems::RepairItem item{Edit1->text(),  Edit2->text(),  int(Edit3->value()),
                                 Edit4->value(), Edit5->value(), Edit6->text()};
    Check refusal;
    bool done = false;
    guarded(messages_, Messages::SaveFailed(), [&] {
        WaitCursor wait;
        refusal = RepairItems::add(dm_.db(), item);
        done = true;
    });
    // A throw leaves done false; the dialog stays open with its input intact.
    if (!done) return;
    if (showRefusal(messages_, this, refusal)) return;
    // Trimmed and kept on both paths, so savedCode() after accept and the saved signal carry the
    // same code (" R01 " gives "R01").
    savedCode_ = item.id.trimmed();
    if (!CheckBox3->isChecked()) {
        accept();
        return;
    }
    // Ready for the next item: code, name and charge keep their text.
    Edit3->setValue(1);
    Edit5->setValue(Currency());
    Edit6->clear();
    Edit1->setFocus();
    // Emitted only when the dialog stays open; after acceptance the caller reads savedCode()
    // instead.
    Q_EMIT saved(savedCode_);
}
