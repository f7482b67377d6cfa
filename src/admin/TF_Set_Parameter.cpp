/*
 * Edits the parameters of the open set. It reads them with AccountParameters::read as it is built,
 * shows them with showValues, collects them with values and stores them with
 * AccountParameters::save. The purchase-price warning has no flag of its own: a stored gap of zero
 * means the tick is off, and any other amount ticks it. Saving checks the amount only while the
 * tick is on, then shows the saved values again.
 */
#include "TF_Set_Parameter.h"

#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "numberedit.h"
#include "refusal.h"
#include "tdm.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TF_Set_Parameter::TF_Set_Parameter(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    using FormKit::named;
    setObjectName(QStringLiteral("F_Set_Parameter"));
    setWindowTitle(QStringLiteral("参数设置"));

    auto* box = new QGroupBox(QStringLiteral("系统参数"), this);
    box->setObjectName(QStringLiteral("GroupBox1"));
    CheckBox1 = named<QCheckBox>("CheckBox1", box);
    CheckBox1->setText(QStringLiteral("进货时本次进价与最近进价相差"));
    AdvEdit2 = named<PriceEdit>("AdvEdit2", box);
    AdvEdit2->setAllowNegative(false);
    AdvEdit2->setFieldName(QStringLiteral("进价相差金额"));
    AdvEdit2->setFixedWidth(90);
    auto* unit = new QLabel(QStringLiteral("元时弹出提示"), box);
    CheckBox2 = named<QCheckBox>("CheckBox2", box);
    CheckBox2->setText(QStringLiteral("销售时销售价小于最低售价时弹出提示"));
    CheckBox4 = named<QCheckBox>("CheckBox4", box);
    CheckBox4->setText(QStringLiteral("库存为零时允许出库"));
    CheckBox5 = named<QCheckBox>("CheckBox5", box);
    CheckBox5->setText(QStringLiteral("出库时出库数量大于库存量时弹出提示"));
    CheckBox3 = named<QCheckBox>("CheckBox3", box);
    CheckBox3->setText(QStringLiteral("添加商品时自动编号"));

    auto* priceRow = new QHBoxLayout;
    priceRow->setSpacing(4);
    priceRow->addWidget(CheckBox1);
    priceRow->addWidget(AdvEdit2);
    priceRow->addWidget(unit);
    priceRow->addStretch();
    auto* boxLayout = new QVBoxLayout(box);
    boxLayout->setContentsMargins(16, 14, 16, 14);
    boxLayout->setSpacing(12);
    boxLayout->addLayout(priceRow);
    for (QCheckBox* c : {CheckBox2, CheckBox4, CheckBox5, CheckBox3})
        boxLayout->addWidget(c);

    keys_ = new DialogKeys(this);
    auto* buttons = new ButtonRow(this, keys_);
    Button1 = buttons->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = buttons->add(QStringLiteral("退出(Esc)"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    // clicked fires only on user action, not on setChecked, so showValues does not trigger
    // CheckBox1Click.
    connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 12);
    layout->setSpacing(12);
    layout->addWidget(box);
    layout->addLayout(buttons);

    AccountParameters::Values stored;
    // When the read fails, stored stays default-constructed, and those defaults are shown.
    guarded(messages_, Messages::SystemInfo(), [&] { stored = AccountParameters::read(dm_.db()); });
    showValues(stored);
}

AccountParameters::Values TF_Set_Parameter::values() const {
    AccountParameters::Values v;
    // An unticked box stores a zero gap whatever the edit holds: if 5 was typed and the box then
    // cleared, 0 is stored.
    v.purchasePriceGap = CheckBox1->isChecked() ? AdvEdit2->value() : Currency();
    v.minPriceWarn = CheckBox2->isChecked();
    v.allowNegativeStock = CheckBox4->isChecked();
    v.stockShortWarn = CheckBox5->isChecked();
    v.autoPartId = CheckBox3->isChecked();
    return v;
}

void TF_Set_Parameter::showValues(const AccountParameters::Values& v) {
    AdvEdit2->setValue(v.purchasePriceGap);
    // The tick is derived from the amount: a stored 0 shows unticked with the edit disabled.
    CheckBox1->setChecked(!v.purchasePriceGap.isZero());
    AdvEdit2->setEnabled(CheckBox1->isChecked());
    CheckBox2->setChecked(v.minPriceWarn);
    CheckBox4->setChecked(v.allowNegativeStock);
    CheckBox5->setChecked(v.stockShortWarn);
    CheckBox3->setChecked(v.autoPartId);
}

void TF_Set_Parameter::CheckBox1Click() {
    AdvEdit2->setEnabled(CheckBox1->isChecked());
    // Unticking zeroes the edit, so ticking again starts from 0.
    if (!CheckBox1->isChecked()) AdvEdit2->setValue(Currency());
    if (AdvEdit2->isEnabled()) {
        // The amount is typed over, not appended to the 0 it shows.
        AdvEdit2->setFocus(Qt::OtherFocusReason);
        AdvEdit2->selectAll();
    }
}

void TF_Set_Parameter::Button1Click() {
    if (CheckBox1->isChecked()) {
        // firstProblem gives the first edit whose content fails its own check, or null. Its
        // refusal text and object name build the message, and nothing is saved.
        if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit2})) {
            showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
            return;
        }
    }
    const AccountParameters::Values v = values();
    // A failed save is reported under SaveFailed, and the dialog stays as the user left it.
    if (!guarded(messages_, Messages::SaveFailed(), [&] { AccountParameters::save(dm_, v); })) return;
    // What was stored is what the dialog shows: a tick with the amount 0 means no warning.
    showValues(v);
    messages_.information(Messages::SystemInfo(), QStringLiteral("保存成功！"));
}
