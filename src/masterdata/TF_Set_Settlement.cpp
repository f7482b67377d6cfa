/*
 * Holds two settlement method dialogs. TF_Set_Settlement is a RecordPanelDialog: its entry panel
 * edits the name and opening amount of the current or a new row, the grid footer sums the amounts,
 * and it adds, modifies and deletes through SettlementMethods. TF_Set_SettlementAdd is an add-only
 * dialog that returns the new name. Both build their amount box with amountEdit, and in both,
 * Enter moves from the name to the amount and then saves.
 */
#include "TF_Set_Settlement.h"

#include "datagrid.h"
#include "fieldlengths.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "numberedit.h"
#include "recordscreens.h"
#include "sqllist.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("Settlement");
const QString kMoney = QStringLiteral("S_Money");

using RecordScreens::isEnter;

// Both dialogs call this, so their amount boxes share object name, field name and alignment.
MoneyEdit* amountEdit(QWidget* parent) {
    auto* e = FormKit::named<AmountEdit>("AdvEdit2", parent);
    e->setFieldName(QStringLiteral("期初金额"));
    e->setAlignment(Qt::AlignRight);
    return e;
}

// Ties a refusal on the Settlement field to the name box.
Check onName(Check refused) {
    return RecordScreens::onControls(refused, {{"Settlement", "AdvEdit1"}});
}

const RecordPanelDialog::Kind& settlementMethods() {
    // Built once. The key is the Settlement name itself, so rows are found by name.
    static const RecordPanelDialog::Kind kind{"F_Set_Settlement",
                                              "付款方式(现金银行)设置",
                                              "",
                                              "SettlementList",
                                              "Settlement",
                                              {{"Settlement", "付款方式"}, {"S_Money", "期初金额"}},
                                              {460, 460},
                                              &SettlementMethods::listShape};
    return kind;
}

} // namespace

// ------------------------------------------------------------------- list

TF_Set_Settlement::TF_Set_Settlement(TDM& dm, Messages& messages, QWidget* parent)
    : RecordPanelDialog(settlementMethods(), dm, messages, parent) {
    // Amounts show two decimals and the footer sums them. Widths go by index, 0 for the name and 1
    // for the amount, in the Kind's column order.
    DBGridEh1->setColumnDecimals(kMoney, 2);
    DBGridEh1->setFooter(kMoney, DataGrid::FooterKind::Sum);
    DBGridEh1->setColumnWidth(0, 200);
    DBGridEh1->setColumnWidth(1, 140);

    AdvEdit2 = amountEdit(Panel1);
    auto* entry = new QGridLayout(Panel1);
    entry->setContentsMargins(8, 6, 8, 6);
    FormKit::addRow(entry, 0, 0, QStringLiteral("付款方式："), AdvEdit1);
    FormKit::addRow(entry, 1, 0, QStringLiteral("期初金额："), AdvEdit2);
    entry->addWidget(BitBtn1, 0, 2);
    entry->addWidget(BitBtn2, 1, 2);
    entry->setColumnStretch(1, 1);
    // Both boxes are filtered so that Enter can move on and save, as in eventFilter.
    AdvEdit1->installEventFilter(this);
    AdvEdit2->installEventFilter(this);

    SettlementList->run(SettlementMethods::listStatement());
}

bool TF_Set_Settlement::eventFilter(QObject* watched, QEvent* event) {
    if (isEnter(event)) {
        // When the amount is disabled for a method in use, Enter in the name saves at once;
        // otherwise it moves on to the amount.
        if (watched == AdvEdit1 && AdvEdit2->isEnabled()) {
            AdvEdit2->setFocus(Qt::TabFocusReason); // its text selected, ready to be typed over
            return true;
        }
        if (watched == AdvEdit1 || watched == AdvEdit2) {
            BitBtn1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TF_Set_Settlement::currentName() const {
    return SettlementList->currentValue(kName).toString();
}

void TF_Set_Settlement::startAdd() {
    oldName_.clear();
    AdvEdit1->clear();
    // The amount keeps what it last showed.
    AdvEdit2->setEnabled(true);
}

bool TF_Set_Settlement::startModify() {
    const QString name = currentName();
    const std::optional<SettlementMethods::SettlementRecord> method = SettlementMethods::load(dm_.db(), name);
    // A method that can no longer be loaded returns false and leaves the panel as it was.
    if (!method) return false;
    // The stored name, kept so save() modifies the record under its old name even after the box is
    // renamed.
    oldName_ = method->Settlement;
    FieldLengths::setStoredText(AdvEdit1, method->Settlement);
    AdvEdit2->setValue(method->S_Money);
    // A method that stock movements name keeps its opening balance.
    AdvEdit2->setEnabled(!SettlementMethods::inUse(dm_.db(), name));
    return true;
}

Check TF_Set_Settlement::checkInput() const {
    // An empty name is refused by the logic before the amount counts.
    if (AdvEdit1->text().trimmed().isEmpty()) return std::nullopt;
    return RecordScreens::amountProblem(AdvEdit2);
}

Check TF_Set_Settlement::save() {
    const SettlementMethods::SettlementRecord method{AdvEdit1->text(), AdvEdit2->value()};
    // EditMode 1 takes the add path. Any other value modifies the method stored as oldName_, which
    // lets a rename through.
    return EditMode == 1 ? SettlementMethods::add(dm_.db(), method)
                         : SettlementMethods::modify(dm_.db(), oldName_, method);
}

bool TF_Set_Settlement::removeCurrent() {
    // Taken once, so the refusal check and the removal act on the same name.
    const QString name = currentName();
    return RecordScreens::removeRecord(
        messages_, this, Messages::SystemInfo(),
        [&] { return SettlementMethods::deleteRefusal(dm_.db(), name); }, SettlementMethods::DeleteQuestion,
        [&] { return SettlementMethods::remove(dm_.db(), name); });
}

// ------------------------------------------------------------- add dialog

TF_Set_SettlementAdd::TF_Set_SettlementAdd(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    setObjectName(QStringLiteral("F_Set_SettlementAdd"));
    setWindowTitle(QStringLiteral("付款方式"));
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", this);
    AdvEdit1->setMaxLength(FieldLengths::ShortText);
    AdvEdit2 = amountEdit(this);
    Button1 = FormKit::button(QStringLiteral("保存"), "Button1", this);
    Button2 = FormKit::button(QStringLiteral("退出"), "Button2", this);

    auto* grid = new QGridLayout;
    grid->setVerticalSpacing(8);
    FormKit::addRow(grid, 0, 0, QStringLiteral("付款方式："), AdvEdit1);
    FormKit::addRow(grid, 1, 0, QStringLiteral("期初金额："), AdvEdit2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(14, 14, 14, 10);
    layout->setSpacing(12);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    resize(320, sizeHint().height());

    connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
    // 退出 closes without saving, so addMethod returns nullopt.
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
    AdvEdit1->installEventFilter(this);
    AdvEdit2->installEventFilter(this);
}

std::optional<QString> TF_Set_SettlementAdd::addMethod(TDM& dm, Messages& messages, QWidget* parent) {
    TF_Set_SettlementAdd dialog(dm, messages, parent);
    if (runModal(dialog) != QDialog::Accepted) return std::nullopt;
    return dialog.name();
}

bool TF_Set_SettlementAdd::eventFilter(QObject* watched, QEvent* event) {
    if (isEnter(event)) {
        // Unlike the panel, there is no enabled check: Enter in the name moves to the amount.
        if (watched == AdvEdit1) {
            AdvEdit2->setFocus(Qt::TabFocusReason);
            return true;
        }
        if (watched == AdvEdit2) {
            Button1Click();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

QString TF_Set_SettlementAdd::name() const {
    return AdvEdit1->text().trimmed();
}

void TF_Set_SettlementAdd::Button1Click() {
    const SettlementMethods::SettlementRecord method{AdvEdit1->text(), AdvEdit2->value()};
    // An empty name is refused by the logic before the amount counts; an
    // amount the box cannot take is no amount: the operator says what was meant.
    if (!method.Settlement.trimmed().isEmpty() &&
        showRefusal(messages_, this, RecordScreens::amountProblem(AdvEdit2)))
        return;
    Check refused;
    // If guarded does not succeed, the dialog stays open without accepting; the wait cursor lasts
    // only for the add.
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            WaitCursor wait;
            refused = SettlementMethods::add(dm_.db(), method);
        }))
        return;
    // A refusal from the logic is tied to the name box and keeps the dialog open; only an add
    // without refusal accepts.
    if (showRefusal(messages_, this, onName(refused))) return;
    accept();
}
