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
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString kName = QStringLiteral("Settlement");
const QString kMoney = QStringLiteral("S_Money");

using RecordScreens::isEnter;

MoneyEdit* amountEdit(QWidget* parent) {
    auto* e = FormKit::named<AmountEdit>("AdvEdit2", parent);
    e->setFieldName(QStringLiteral("期初金额"));
    e->setAlignment(Qt::AlignRight);
    return e;
}

Check onName(Check refused) {
    return RecordScreens::onControls(refused, {{"Settlement", "AdvEdit1"}});
}

} // namespace

// ------------------------------------------------------------------- list

TF_Set_Settlement::TF_Set_Settlement(TDM& dm, Messages& messages, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages) {
    using RecordScreens::toolButton;
    setObjectName(QStringLiteral("F_Set_Settlement"));
    setWindowTitle(QStringLiteral("付款方式(现金银行)设置"));

    SpeedButton1 = toolButton(QStringLiteral("添加"), "SpeedButton1", QStyle::SP_FileIcon, this);
    SpeedButton2 =
        toolButton(QStringLiteral("修改"), "SpeedButton2", QStyle::SP_FileDialogDetailedView, this);
    SpeedButton3 = toolButton(QStringLiteral("删除"), "SpeedButton3", QStyle::SP_TrashIcon, this);
    SpeedButton4 = toolButton(QStringLiteral("退出"), "SpeedButton4", QStyle::SP_DialogCloseButton, this);
    auto* toolbar = new QHBoxLayout;
    toolbar->setSpacing(2);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3})
        toolbar->addWidget(b);
    toolbar->addStretch();
    toolbar->addWidget(SpeedButton4);

    SettlementList = new SqlList(messages_, this);
    SettlementList->setObjectName(QStringLiteral("SettlementList"));
    SettlementList->setDatabase(dm_.db());
    SqlListModel* model = SettlementList->model();
    model->setFields({kName, kMoney});
    model->setFieldTitle(kName, QStringLiteral("付款方式"));
    model->setFieldTitle(kMoney, QStringLiteral("期初金额"));
    model->setKeyField(kName);
    DBGridEh1 = SettlementList->grid();
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setColumnDecimals(kMoney, 2);
    DBGridEh1->setFooter(kName, DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(kMoney, DataGrid::FooterKind::Sum);
    DBGridEh1->setColumnWidth(0, 200);
    DBGridEh1->setColumnWidth(1, 140);

    Panel1 = FormKit::named<QFrame>("Panel1", this);
    Panel1->setFrameShape(QFrame::StyledPanel);
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", Panel1);
    AdvEdit1->setMaxLength(FieldLengths::ShortText);
    AdvEdit2 = amountEdit(Panel1);
    BitBtn1 = FormKit::button(QStringLiteral("保存"), "BitBtn1", Panel1);
    BitBtn2 = FormKit::button(QStringLiteral("退出"), "BitBtn2", Panel1);
    auto* entry = new QGridLayout(Panel1);
    entry->setContentsMargins(8, 6, 8, 6);
    FormKit::addRow(entry, 0, 0, QStringLiteral("付款方式："), AdvEdit1);
    FormKit::addRow(entry, 1, 0, QStringLiteral("期初金额："), AdvEdit2);
    entry->addWidget(BitBtn1, 0, 2);
    entry->addWidget(BitBtn2, 1, 2);
    entry->setColumnStretch(1, 1);
    Panel1->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->setSpacing(4);
    layout->addLayout(toolbar);
    layout->addWidget(SettlementList, 1);
    layout->addWidget(Panel1);
    resize(460, 460);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { SpeedButton1Click(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { SpeedButton2Click(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { SpeedButton3Click(); });
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::reject);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] { SpeedButton2Click(); });
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });
    AdvEdit1->installEventFilter(this);
    AdvEdit2->installEventFilter(this);
    // The panel goes when the operator turns to another control of the
    // dialog (not when a message box takes the focus for a while).
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
        if (now && now->window() == this && !Panel1->isHidden() && !Panel1->isAncestorOf(now)) Panel1->hide();
    });

    SettlementList->run(SettlementMethods::listStatement());
}

TF_Set_Settlement::~TF_Set_Settlement() = default;

bool TF_Set_Settlement::eventFilter(QObject* watched, QEvent* event) {
    if (isEnter(event)) {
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

QStringList TF_Set_Settlement::listedNames() const {
    QStringList names;
    for (const QVariant& name : SettlementList->listedValues(kName))
        names << name.toString();
    return names;
}

int TF_Set_Settlement::rowCount() const {
    return SettlementList->rowCount();
}

void TF_Set_Settlement::showPanel() {
    Panel1->show();
    AdvEdit1->setFocus(Qt::TabFocusReason);
}

void TF_Set_Settlement::SpeedButton1Click() {
    EditMode = 1;
    oldName_.clear();
    AdvEdit1->clear();
    // The amount keeps what it last showed.
    AdvEdit2->setEnabled(true);
    showPanel();
}

void TF_Set_Settlement::SpeedButton2Click() {
    if (rowCount() == 0) return;
    const QString name = currentName();
    std::optional<SettlementMethods::SettlementRecord> method;
    bool used = false;
    if (!guarded(messages_, Messages::SystemInfo(), [&] {
            WaitCursor wait;
            method = SettlementMethods::load(dm_.db(), name);
            used = SettlementMethods::inUse(dm_.db(), name);
        }))
        return;
    if (!method) {
        // Deleted meanwhile: the list shows what is there now.
        SettlementList->reload();
        return;
    }
    EditMode = 2;
    oldName_ = method->Settlement;
    FieldLengths::setStoredText(AdvEdit1, method->Settlement);
    AdvEdit2->setValue(method->S_Money);
    // A method that stock movements name keeps its opening balance.
    AdvEdit2->setEnabled(!used);
    showPanel();
}

void TF_Set_Settlement::BitBtn1Click() {
    if (Panel1->isHidden()) return;
    const SettlementMethods::SettlementRecord method{AdvEdit1->text(), AdvEdit2->value()};
    // An empty name is refused by the logic before the amount counts; an
    // amount the box cannot take is no amount: the operator says what was meant.
    if (!method.Settlement.trimmed().isEmpty() &&
        showRefusal(messages_, this, RecordScreens::amountProblem(AdvEdit2)))
        return;
    Check refused;
    const bool ran = guarded(messages_, Messages::SaveFailed(), [&] {
        WaitCursor wait;
        refused = EditMode == 1 ? SettlementMethods::add(dm_.db(), method)
                                : SettlementMethods::modify(dm_.db(), oldName_, method);
    });
    if (!ran) return; // the panel stays open with its input
    if (showRefusal(messages_, this, onName(refused))) return;
    SettlementList->reload();
    Panel1->hide();
}

void TF_Set_Settlement::BitBtn2Click() {
    Panel1->hide();
}

void TF_Set_Settlement::SpeedButton3Click() {
    if (rowCount() == 0) return;
    const QString name = currentName();
    if (RecordScreens::removeRecord(
            messages_, this, Messages::SystemInfo(), [&] { return SettlementMethods::deleteRefusal(dm_.db(), name); },
            SettlementMethods::DeleteQuestion, [&] { return SettlementMethods::remove(dm_.db(), name); }))
        SettlementList->reload();
}

void TF_Set_Settlement::done(int result) {
    SettlementList->model()->clear();
    QDialog::done(result);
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
    if (!guarded(messages_, Messages::SaveFailed(), [&] {
            WaitCursor wait;
            refused = SettlementMethods::add(dm_.db(), method);
        }))
        return;
    if (showRefusal(messages_, this, onName(refused))) return;
    accept();
}
