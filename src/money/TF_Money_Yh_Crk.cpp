/*
 * Builds the two booking dialogs for cash and bank moves: one for a single deposit or withdrawal,
 * chosen by the MoveKind passed in, and one for a transfer between two accounts. Each constructor
 * lays out its fields, fills the account boxes from the settlement methods and the handler box
 * from the active employees, and hands the boxes to MoneyScreens::followNames. A caller changing a
 * stored move calls edit() after construction, which loads the fields and the group. Saving checks
 * the amount first, then calls CashBank::save with a copy of the group, and group() returns the
 * group kept after a successful save.
 */
#include "TF_Money_Yh_Crk.h"

#include "TF_Set_Settlement.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "moneyscreens.h"
#include "numberedit.h"
#include "rightstable.h"
#include "settlementmethods.h"
#include "tdm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Both dialogs take their picker from here under the same object name; it starts on today and
// holds only a date, so any time of day must be kept apart from it.
QDateEdit* datePicker(QWidget* parent) {
    auto* e = FormKit::named<QDateEdit>("DateTimePicker1", parent);
    e->setCalendarPopup(true);
    e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    e->setDate(QDate::currentDate());
    return e;
}

// Creates an AmountEdit but returns it as a MoneyEdit; the field name comes from the caption, so
// the withdrawal dialog's amount is named from 出款金额： and the deposit's from 入款金额：.
MoneyEdit* amountEdit(const QString& caption, QWidget* parent) {
    auto* e = FormKit::named<AmountEdit>("AdvEdit1", parent);
    e->setAlignment(Qt::AlignRight);
    e->setFieldName(FormKit::fieldName(caption));
    return e;
}

// Stacks the group box over a right-aligned row of save and exit buttons; the layout is parented
// to the dialog, so callers may drop the return value, as both do.
QVBoxLayout* dialogLayout(QDialog* dialog, QGroupBox* group, QPushButton* save, QPushButton* exit) {
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(save);
    buttons->addWidget(exit);
    auto* layout = new QVBoxLayout(dialog);
    layout->addWidget(group);
    layout->addLayout(buttons);
    return layout;
}

// Returns true after showing the edit's refusal text and moving focus to it, so the caller stops
// before saving; when firstProblem finds nothing, nothing is shown and false comes back.
bool refuseAmount(Messages& messages, MoneyEdit* amount) {
    if (NumberEdit* bad = NumberEdit::firstProblem({amount})) {
        messages.information(Messages::SystemInfo(), bad->refusal());
        bad->setFocus();
        return true;
    }
    return false;
}

} // namespace

// ------------------------------------------------------ deposit, withdrawal

TF_Money_Yh_Crk::TF_Money_Yh_Crk(TDM& dm, Messages& messages, CashBank::MoveKind kind, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), kind_(kind) {
    // Deposits and withdrawals use the same form name for the window and for their remembered
    // boxes; only the caption and kind_ tell them apart.
    const QString form = QStringLiteral("F_Money_Yh_Crk");
    // Any kind other than Withdrawal is captioned as a deposit.
    const QString caption =
        kind == CashBank::MoveKind::Withdrawal ? QStringLiteral("出款") : QStringLiteral("入款");
    setObjectName(form);
    setWindowTitle(caption);

    AdvComboBox1 = new RememberedCombo(form, "AdvComboBox1", this);
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", this);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("付款方式设置"));
    AdvEdit1 = amountEdit(caption + QStringLiteral("金额："), this);
    AdvComboBox2 = new RememberedCombo(form, "AdvComboBox2", this);
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", this);
    DateTimePicker1 = datePicker(this);
    Button1 = FormKit::button(QStringLiteral("保存"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("退出"), "Button2", this);

    auto* group = new QGroupBox(caption + QStringLiteral("金额"), this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(8);
    FormKit::addRow(grid, 0, 0, QStringLiteral("账户名称："), AdvComboBox1, SpeedButton1);
    FormKit::addRow(grid, 1, 0, caption + QStringLiteral("金额："), AdvEdit1);
    FormKit::addRow(grid, 2, 0, QStringLiteral("经办人："), AdvComboBox2);
    FormKit::addRow(grid, 3, 0, QStringLiteral("备注信息："), AdvEdit2);
    FormKit::addRow(grid, 4, 0, QStringLiteral("日期："), DateTimePicker1);
    grid->setColumnStretch(1, 1);
    auto* keys = new DialogKeys(this);
    // Enter walks account, amount, handler, remark and then save; the date picker is left out of
    // that order.
    keys->setEnterOrder({AdvComboBox1, AdvEdit1, AdvComboBox2, AdvEdit2, Button1});
    dialogLayout(this, group, Button1, Button2);
    // The width is fixed at 380 and the height taken from the finished layout.
    resize(380, sizeHint().height());

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });

    // Both lists are read inside one guarded call with the system-info title; the constructor goes
    // on whatever that call returns.
    guarded(messages_, Messages::SystemInfo(), [&] {
        AdvComboBox1->addItems(SettlementMethods::names(dm_.db()));
        AdvComboBox2->addItems(Employees::activeNames(dm_.db()));
    });
    // Clearing the index before restore() keeps a box from starting on its first item when
    // restore() sets nothing.
    for (RememberedCombo* box : {AdvComboBox1, AdvComboBox2}) {
        box->setCurrentIndex(-1);
        box->restore();
    }
    // Registered only after the boxes are filled and restored, so it starts from their final
    // content.
    MoneyScreens::followNames(this, dm_, messages_, {.handler = AdvComboBox2, .accounts = {AdvComboBox1}});
}

// Meant to run after the constructor, so it overrides the restored choices. The stored time of day
// goes into time_, so a move stored at 09:30 and moved to another day is saved again at 09:30; an
// invalid moment leaves today's date and the time the dialog was built.
void TF_Money_Yh_Crk::edit(const CashBank::Movement& movement, const QString& group) {
    group_ = group;
    MoneyScreens::choose(AdvComboBox1, movement.account);
    MoneyScreens::choose(AdvComboBox2, movement.handler);
    AdvEdit1->setValue(movement.amount);
    AdvEdit2->setText(movement.remark);
    if (movement.moment.isValid()) {
        DateTimePicker1->setDate(movement.moment.date());
        time_ = movement.moment.time();
    }
}

// Only the account box is refilled; the handler list stays as loaded by the constructor.
void TF_Money_Yh_Crk::fillAccounts() {
    guarded(messages_, Messages::SystemInfo(),
            [&] { MoneyScreens::refill(AdvComboBox1, SettlementMethods::names(dm_.db())); });
}

void TF_Money_Yh_Crk::SpeedButton1Click() {
    // Opening the settlement-method list needs the serSettlements right; without it nothing opens.
    if (!HasRight(dm_.context(), serSettlements, messages_)) return;
    TF_Set_Settlement list(dm_, messages_, this);
    runModal(list);
    // The accounts are refilled whatever the list dialog returns, since methods may have changed
    // there.
    fillAccounts();
}

void TF_Money_Yh_Crk::Button1Click() {
    if (refuseAmount(messages_, AdvEdit1)) return;
    // The date comes from the picker and the time of day from time_, which edit() may have set.
    CashBank::Movement m{kind_,
                         AdvComboBox1->currentText(),
                         AdvEdit1->value(),
                         QDateTime(DateTimePicker1->date(), time_),
                         AdvComboBox2->currentText(),
                         AdvEdit2->text()};
    Check refused;
    // save works on a copy of group_, so a failed or refused save leaves group_ as it was; the
    // written group is kept only once the save has gone through.
    QString group = group_;
    // When guarded returns false the dialog stays open with its fields untouched.
    if (!guarded(messages_, Messages::SaveFailed(), [&] { refused = CashBank::save(dm_, m, group); })) return;
    // A refusal is shown over this dialog, which stays open for correction.
    if (showRefusal(messages_, this, refused)) return;
    group_ = group;
    accept();
}

// ---------------------------------------------------------------- transfer

TF_Money_Yh_Zz::TF_Money_Yh_Zz(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    const QString form = QStringLiteral("F_Money_Yh_Zz");
    setObjectName(form);
    setWindowTitle(QStringLiteral("转账"));

    // Unlike the handler, the two account boxes are plain combos: they remember nothing and start
    // empty each time.
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", this);
    AdvComboBox3 = FormKit::named<QComboBox>("AdvComboBox3", this);
    AdvEdit1 = amountEdit(QStringLiteral("出款金额："), this);
    AdvComboBox2 = new RememberedCombo(form, "AdvComboBox2", this);
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", this);
    DateTimePicker1 = datePicker(this);
    Button1 = FormKit::button(QStringLiteral("保存"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("退出"), "Button2", this);

    auto* group = new QGroupBox(QStringLiteral("转账"), this);
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(8);
    FormKit::addRow(grid, 0, 0, QStringLiteral("出款账户："), AdvComboBox1);
    FormKit::addRow(grid, 1, 0, QStringLiteral("入款账户："), AdvComboBox3);
    FormKit::addRow(grid, 2, 0, QStringLiteral("出款金额："), AdvEdit1);
    FormKit::addRow(grid, 3, 0, QStringLiteral("经办人："), AdvComboBox2);
    FormKit::addRow(grid, 4, 0, QStringLiteral("备注信息："), AdvEdit2);
    FormKit::addRow(grid, 5, 0, QStringLiteral("日期："), DateTimePicker1);
    grid->setColumnStretch(1, 1);
    auto* keys = new DialogKeys(this);
    keys->setEnterOrder({AdvComboBox1, AdvComboBox3, AdvEdit1, AdvComboBox2, AdvEdit2, Button1});
    dialogLayout(this, group, Button1, Button2);
    resize(380, sizeHint().height());

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);

    // The settlement methods are read once and given to both account boxes, so both sides offer
    // the same names.
    guarded(messages_, Messages::SystemInfo(), [&] {
        const QStringList accounts = SettlementMethods::names(dm_.db());
        AdvComboBox1->addItems(accounts);
        AdvComboBox3->addItems(accounts);
        AdvComboBox2->addItems(Employees::activeNames(dm_.db()));
    });
    // The handler alone gets its remembered choice back after the reset.
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox3->setCurrentIndex(-1);
    AdvComboBox2->setCurrentIndex(-1);
    AdvComboBox2->restore();
    // Both account boxes follow name changes, together with the handler box.
    MoneyScreens::followNames(this, dm_, messages_,
                              {.handler = AdvComboBox2, .accounts = {AdvComboBox1, AdvComboBox3}});
}

// A transfer carries only a date, so no time of day is kept here; an invalid date leaves today in
// the picker.
void TF_Money_Yh_Zz::edit(const CashBank::Transfer& transfer, const QString& group) {
    group_ = group;
    MoneyScreens::choose(AdvComboBox1, transfer.fromAccount);
    MoneyScreens::choose(AdvComboBox3, transfer.toAccount);
    MoneyScreens::choose(AdvComboBox2, transfer.handler);
    AdvEdit1->setValue(transfer.amount);
    AdvEdit2->setText(transfer.remark);
    if (transfer.date.isValid()) DateTimePicker1->setDate(transfer.date);
}

// Follows the deposit dialog's order: amount check, save on a copy of the group, then keep that
// group and accept only on success.
void TF_Money_Yh_Zz::Button1Click() {
    if (refuseAmount(messages_, AdvEdit1)) return;
    const CashBank::Transfer t{AdvComboBox1->currentText(), AdvComboBox3->currentText(), AdvEdit1->value(),
                               DateTimePicker1->date(),     AdvComboBox2->currentText(), AdvEdit2->text()};
    Check refused;
    QString group = group_;
    if (!guarded(messages_, Messages::SaveFailed(), [&] { refused = CashBank::save(dm_, t, group); })) return;
    if (showRefusal(messages_, this, refused)) return;
    group_ = group;
    accept();
}
