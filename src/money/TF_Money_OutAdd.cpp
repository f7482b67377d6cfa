/*
 * Builds the entry form for one money record of the given kind and saves it through
 * MoneyRecords::save. The constructor lays out six labelled rows, fills the three combos from the
 * database and restores their remembered values; edit then overwrites the fields with a stored
 * record and sets RecordId, which Button1Click passes on as the record's id. Button1Click checks
 * the amount, gathers every field into a MoneyRecord and accepts only when the save neither fails
 * nor is refused, so callers refresh their lists only on Accepted.
 */
#include "TF_Money_OutAdd.h"

#include "TF_Set_Fy_Sr.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "moneyscreens.h"
#include "numberedit.h"
#include "settlementmethods.h"
#include "tdm.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

TF_Money_OutAdd::TF_Money_OutAdd(TDM& dm, Messages& messages, MoneyRecords::Kind kind, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), kind_(kind) {
    const MoneyRecords::KindTexts& t = MoneyRecords::texts(kind);
    // The object name is t.addForm, the same key each RememberedCombo gets, so expense and income
    // forms keep separate remembered values.
    setObjectName(t.addForm);
    setWindowTitle(t.addCaption);

    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", this);
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setDate(QDate::currentDate());
    AdvEdit1 = FormKit::named<AmountEdit>("AdvEdit1", this);
    AdvEdit1->setAlignment(Qt::AlignRight);
    AdvComboBox1 = new RememberedCombo(t.addForm, "AdvComboBox1", this);
    AdvComboBox1->setEditable(true);
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", this);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(t.itemSetup);
    AdvComboBox2 = new RememberedCombo(t.addForm, "AdvComboBox2", this);
    AdvComboBox3 = new RememberedCombo(t.addForm, "AdvComboBox3", this);
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", this);
    Button1 = FormKit::button(QStringLiteral("保存"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("退出"), "Button2", this);

    auto* group = new QGroupBox(t.addGroup, this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(8);
    FormKit::addRow(grid, 0, 0, QStringLiteral("日    期："), DateTimePicker1);
    FormKit::addRow(grid, 1, 0, t.itemTitle + QStringLiteral("："), AdvComboBox1, SpeedButton1);
    FormKit::addRow(grid, 2, 0, t.amountTitle + QStringLiteral("："), AdvEdit1);
    FormKit::addRow(grid, 3, 0, QStringLiteral("经办人："), AdvComboBox2);
    FormKit::addRow(grid, 4, 0, t.accountTitle + QStringLiteral("："), AdvComboBox3);
    FormKit::addRow(grid, 5, 0, QStringLiteral("备注信息："), AdvEdit2);
    grid->setColumnStretch(1, 1);
    auto* keys = new DialogKeys(this);
    // Enter moves through item, amount, handler, account and remark to the save button; the date
    // picker is left out of this order.
    keys->setEnterOrder({AdvComboBox1, AdvEdit1, AdvComboBox2, AdvComboBox3, AdvEdit2, Button1});
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(380, sizeHint().height());

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    // All three reads share one guarded call, so if a read throws, the boxes after it in this
    // block stay unfilled.
    guarded(messages_, Messages::SystemInfo(), [&] {
        AdvComboBox1->addItems(MoneyItems::names(dm_.db(), kind_));
        AdvComboBox2->addItems(Employees::activeNames(dm_.db()));
        AdvComboBox3->addItems(SettlementMethods::names(dm_.db()));
    });
    // Each box is cleared to no selection before restore, so a box with nothing to restore starts
    // empty rather than on the first name in its list.
    for (RememberedCombo* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3}) {
        box->setCurrentIndex(-1);
        box->restore();
    }
    // Keeps the item, handler and account boxes in step when those name lists change while the
    // form is open.
    MoneyScreens::followNames(this, dm_, messages_, {AdvComboBox1, kind_, AdvComboBox2, {AdvComboBox3}});
}

// Called after construction, so the record's values replace whatever the boxes restored.
void TF_Money_OutAdd::edit(const MoneyRecords::MoneyRecord& record) {
    setWindowTitle(MoneyRecords::texts(kind_).editCaption);
    RecordId = record.id;
    // A name no longer in a list leaves its box empty, so saving asks for it.
    MoneyScreens::choose(AdvComboBox1, record.item);
    MoneyScreens::choose(AdvComboBox2, record.handler);
    MoneyScreens::choose(AdvComboBox3, record.account);
    AdvEdit1->setValue(record.amount);
    AdvEdit2->setText(record.remark);
    // An invalid stored date leaves the picker on today's date set in the constructor.
    if (record.date.isValid()) DateTimePicker1->setDate(record.date);
}

// The item box is refilled whatever the list dialog returns, since items may have been added or
// renamed there.
void TF_Money_OutAdd::SpeedButton1Click() {
    TF_Set_Fy_Sr list(dm_, messages_, kind_, this);
    runModal(list);
    guarded(messages_, Messages::SystemInfo(),
            [&] { MoneyScreens::refill(AdvComboBox1, MoneyItems::names(dm_.db(), kind_)); });
}

void TF_Money_OutAdd::Button1Click() {
    // Only the amount edit is checked; on a problem its refusal text is shown and the focus moves
    // to it.
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit1})) {
        messages_.information(Messages::SystemInfo(), bad->refusal());
        bad->setFocus();
        return;
    }
    MoneyRecords::MoneyRecord record;
    record.id = RecordId;
    // currentText is taken from the editable box, so a typed name that is not in the list goes to
    // save as typed.
    record.item = AdvComboBox1->currentText();
    record.amount = AdvEdit1->value();
    record.date = DateTimePicker1->date();
    record.handler = AdvComboBox2->currentText();
    record.account = AdvComboBox3->currentText();
    record.remark = AdvEdit2->text();
    // save returns a Check; when showRefusal reports a refusal the dialog stays open for
    // correction instead of accepting.
    Check refused;
    if (!guarded(messages_, Messages::SaveFailed(),
                 [&] { refused = MoneyRecords::save(dm_, kind_, record); }))
        return;
    if (showRefusal(messages_, this, refused)) return;
    accept();
}
