/*
 * Edits one registry row. It shows the creation date and the path read-only, lets the name and the
 * default mark change, and saves through AccountSets::saveRow keyed by Tag. The dialog is accepted
 * only when the save neither threw nor was refused, and TF_Set_Account reloads its list only in
 * that case.
 */
#include "TF_Set_Account_Access.h"

#include "accountsets.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "refusal.h"

#include <QCheckBox>
#include <QDir>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TF_Set_Account_Access::TF_Set_Account_Access(AccountSetRegistry& registry, const RegistryRow& row,
                                             Messages& messages, QWidget* parent)
    : QDialog(parent), registry_(registry), messages_(messages) {
    using FormKit::addRow;
    using FormKit::named;
    setObjectName(QStringLiteral("F_Set_Account_Access"));
    setWindowTitle(QStringLiteral("修改账套信息"));
    // Tag carries the row's id into saveRow; the dialog keeps no other copy of the row.
    Tag = row.id;

    Label3 = named<QLabel>("Label3", this);
    Label3->setText(row.rq);
    AdvEdit1 = named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setMaxLength(FieldLengths::Name);
    FieldLengths::setStoredText(AdvEdit1, row.DB_Name);
    AdvEdit1->setMinimumWidth(320);
    AdvEdit2 = named<QLineEdit>("AdvEdit2", this);
    AdvEdit2->setReadOnly(true);
    // Native separators are for display only: the field is read-only and the save never reads it.
    AdvEdit2->setText(QDir::toNativeSeparators(row.DB_Path));
    AdvEdit2->setCursorPosition(0);
    CheckBox1 = named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("默认账套"));
    // Only a zt of 1 ticks the box; any other value leaves it clear.
    CheckBox1->setChecked(row.zt == 1);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(10);
    addRow(grid, 0, 0, QStringLiteral("创建日期："), Label3);
    addRow(grid, 1, 0, QStringLiteral("账套名称："), AdvEdit1);
    addRow(grid, 2, 0, QStringLiteral("数据库路径："), AdvEdit2);
    grid->addWidget(CheckBox1, 3, 1);

    keys_ = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys_);
    Button1 = buttons->add(QStringLiteral("保存"), "Button1");
    Button2 = buttons->add(QStringLiteral("退出"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // Enter walks from the name to the path; in the path it saves (this
    // filter, installed last, sees the key first).
    keys_->setEnterOrder({AdvEdit1, AdvEdit2});
    // Enter in the path field saves, since this handler sees the key before the enter order moves
    // focus.
    FormKit::onEnter(AdvEdit2, [this] { Button1Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 16, 18, 12);
    layout->setSpacing(14);
    layout->addLayout(grid);
    layout->addLayout(buttons);
}

// A thrown error is reported under SaveFailed, and a refusal from saveRow is shown. In both cases
// the dialog stays open with the typed values, so the user can correct them and save again.
void TF_Set_Account_Access::Button1Click() {
    Check refused;
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            refused = AccountSets::saveRow(registry_, Tag, AdvEdit1->text(), CheckBox1->isChecked());
        }))
        return;
    if (showRefusal(messages_, this, refused)) return;
    accept();
}
