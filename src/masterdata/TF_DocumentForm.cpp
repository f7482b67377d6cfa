/*
 * Base form for a document made of part lines: a header with number and date, a grid over scratch
 * rows addressed by linesKey_, a floating panel for one line's price and quantity, optional amount
 * boxes and a bottom button row. The constructor only builds widgets, and init must run afterwards
 * to set today's date, fetch a number, bind the grid and restore its layout. Each change to the
 * lines is a ScratchLines write followed by reloadLines or a queued refresh. Each refresh
 * recomputes totals, calls linesChanged and emits linesReloaded. Numbering, saving, opening and
 * the print job come from nextNumber, renumber, saveDocument, openDocument and previewJob.
 */
#include "TF_DocumentForm.h"

#include "TF_SelectPrice.h"
#include "docnumbers.h"
#include "formkit.h"
#include "guarded.h"
#include "inifile.h"
#include "linegrid.h"
#include "messages.h"
#include "numberedit.h"
#include "scratchlines.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings key, stored under the form's name, that remembers the print-after-save tick between
// sessions.
const QString kPrintKey = QStringLiteral("CheckBox2");
const QString kDeleteQuestion = QStringLiteral("是否要删除该配件信息?");


// The hint becomes a tooltip only when non-empty. The icon is taken from the parent's style, so a
// parent is required.
QToolButton* toolButton(const QString& text, const QString& hint, const char* name,
                        QStyle::StandardPixmap icon, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setText(text);
    if (!hint.isEmpty()) b->setToolTip(hint);
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    b->setAutoRaise(true);
    return b;
}

// A price box (PriceEdit) or an amount box (AmountEdit).
template <class Edit> Edit* moneyBox(const char* name, bool readOnly, QWidget* parent) {
    auto* e = FormKit::named<Edit>(name, parent);
    e->setReadOnly(readOnly);
    e->setAllowNegative(readOnly); // a typed amount is never negative; 欠款 may show one
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

} // namespace

// Static hooks shared by all forms. Plus buttons made through addNameButton stay disabled while
// their hook is empty.
DocumentForm::AddName DocumentForm::addEmployee;
DocumentForm::AddName DocumentForm::addSettlementMethod;

DocumentForm::DocumentForm(TDM& dm, Messages& messages, const DocumentFormConfig& config, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages), config_(config), linesKey_(dm.newLinesKey()) {
    setObjectName(config_.formName);
    setWindowTitle(config_.caption);
    buildUi();
}

DocumentForm::~DocumentForm() = default;

// Builds widgets and connections only, with no data. AdvEdit6 and DateTimePicker2 are created
// here, but nothing in this file adds them to headerGrid_.
void DocumentForm::buildUi() {
    resize(980, 620);
    keys_ = new DialogKeys(this);

    HeaderPanel = new QWidget(this);
    HeaderPanel->setObjectName(QStringLiteral("HeaderPanel"));
    headerGrid_ = new QGridLayout(HeaderPanel);
    headerGrid_->setContentsMargins(0, 0, 0, 0);
    headerGrid_->setHorizontalSpacing(6);
    headerGrid_->setVerticalSpacing(4);

    AdvEdit6 = FormKit::named<QLineEdit>("AdvEdit6", HeaderPanel);
    AdvEdit6->setReadOnly(true);
    AdvEdit6->setMinimumWidth(170);
    DateTimePicker2 = new QDateEdit(HeaderPanel);
    DateTimePicker2->setObjectName(config_.dateControl);
    DateTimePicker2->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker2->setCalendarPopup(true);
    // A typed date counts once it is complete (Enter or leaving the box).
    DateTimePicker2->setKeyboardTracking(false);
    // onDateChanged ignores changes made through setDateQuietly, so only an operator's date change
    // tries to renumber.
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, &DocumentForm::onDateChanged);

    // Tool buttons above the grid.
    AddPartButton = toolButton(QStringLiteral("添加配件"), QStringLiteral("快捷键F8"), "AddPartButton",
                               QStyle::SP_FileIcon, this);
    EditPartButton = toolButton(QStringLiteral("修改配件"), QStringLiteral("快捷键F9"), "EditPartButton",
                                QStyle::SP_FileDialogDetailedView, this);
    DeletePartButton = toolButton(QStringLiteral("删除配件"), QStringLiteral("快捷键F10"), "DeletePartButton",
                                  QStyle::SP_TrashIcon, this);
    PrintButton =
        toolButton(QStringLiteral("打印单据"), {}, "PrintButton", QStyle::SP_FileDialogContentsView, this);
    MenuButton = toolButton(QString(), {}, "MenuButton", QStyle::SP_ArrowDown, this);
    MenuButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    for (QToolButton* b : {AddPartButton, EditPartButton, DeletePartButton, PrintButton, MenuButton})
        tools->addWidget(b);
    tools->addStretch();

    // The lines.
    DBGridEh1 = new LineGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setMessages(&messages_);
    DBGridEh1->setFieldTitles({{"Auto_ID", "序号"},
                               {"P_ID", "配件编码"},
                               {"P_Name", "配件名称"},
                               {"P_Unit", "单位"},
                               {"P_Type", "规格"},
                               {"P_Specifications", "型号"},
                               {"P_Brand", "品牌"},
                               {"P_Address", "产地"},
                               {"P_Import", "是否进口"},
                               {"dj", "单价"},
                               {"sl", "数量"},
                               {"zje", "总金额"},
                               {"bz", "备注"}});
    DBGridEh1->setFieldKind(QStringLiteral("dj"), LineGrid::FieldKind::Money);
    DBGridEh1->setFieldKind(QStringLiteral("sl"), LineGrid::FieldKind::Quantity);
    DBGridEh1->setColumnDecimals(QStringLiteral("zje"), 2);
    DBGridEh1->setCheckFields({QStringLiteral("P_Import")});
    // Quantity and remark are always editable; price is editable only when the config allows it,
    // and setPriceEditable can lock it again later.
    QStringList editable{QStringLiteral("sl"), QStringLiteral("bz")};
    if (config_.priceEditable) editable.prepend(QStringLiteral("dj"));
    DBGridEh1->setEditableFields(editable);
    // The price cell gets a button only with a price list configured; onGridButton ignores any
    // other field.
    if (config_.priceList) DBGridEh1->setButtonFields({QStringLiteral("dj")});
    DBGridEh1->setFooter(QStringLiteral("P_ID"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("P_Name"), DataGrid::FooterKind::Count);
    DBGridEh1->setFooter(QStringLiteral("sl"), DataGrid::FooterKind::Sum);
    DBGridEh1->setFooter(QStringLiteral("zje"), DataGrid::FooterKind::Sum, {}, 2);
    // Each cell edit goes to onLineEdit, which writes it to the scratch row and returns a refusal
    // text, an empty string after an already shown failure, or nothing on success.
    DBGridEh1->setEditHandler([this](const QVariant& key, const QString& field, const QVariant& value) {
        return onLineEdit(key, field, value);
    });
    connect(DBGridEh1, &LineGrid::buttonClicked, this, &DocumentForm::onGridButton);
    connect(DBGridEh1, &LineGrid::removeRequested, this, [this](const QVariant&) { DeleteLine(); });
    // A double-click opens the part picker on an empty grid and the line panel otherwise.
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this] {
        if (lineCount() == 0)
            AddParts();
        else
            EditLine();
    });

    // The grid's menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    const auto item = [this](const QString& text, const char* name, void (DocumentForm::*slot)()) {
        QAction* a = PopupMenu1->addAction(text);
        a->setObjectName(QString::fromLatin1(name));
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    item(QStringLiteral("设置显示列"), "N1", &DocumentForm::ChooseColumns);
    PopupMenu1->addSeparator();
    item(QStringLiteral("添加配件"), "N2", &DocumentForm::AddParts);
    item(QStringLiteral("修改配件"), "N3", &DocumentForm::EditLine);
    item(QStringLiteral("删除配件"), "N4", &DocumentForm::DeleteLine);
    PopupMenu1->addSeparator();
    item(QStringLiteral("打印单据"), "N5", &DocumentForm::PrintPreview);
    item(QStringLiteral("单据设置"), "N6", &DocumentForm::DocumentSetup);
    item(QStringLiteral("导出Excel"), "N7", &DocumentForm::ExportLines);
    PopupMenu1->addSeparator();
    // The open item exists only with the open button configured, matching the check in Open.
    if (config_.openButton) item(QStringLiteral("打    开"), "N8", &DocumentForm::Open);
    item(QStringLiteral("保    存"), "N9", &DocumentForm::Save);
    if (config_.rightClickMenu) {
        DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(pos)); });
    } else {
        DBGridEh1->setContextMenuPolicy(Qt::NoContextMenu);
    }

    connect(AddPartButton, &QToolButton::clicked, this, &DocumentForm::AddParts);
    connect(EditPartButton, &QToolButton::clicked, this, &DocumentForm::EditLine);
    connect(DeletePartButton, &QToolButton::clicked, this, &DocumentForm::DeleteLine);
    connect(PrintButton, &QToolButton::clicked, this, &DocumentForm::PrintPreview);
    connect(MenuButton, &QToolButton::clicked, this, &DocumentForm::showMenuBelowButton);

    // The line panel, shown over the grid.
    Panel3 = new QFrame(this);
    Panel3->setObjectName(QStringLiteral("Panel3"));
    Panel3->setFrameShape(QFrame::Panel);
    Panel3->setFrameShadow(QFrame::Raised);
    Panel3->setAutoFillBackground(true);
    // AdvEdit13 takes the price and AdvEdit14 the quantity; AdvEdit15 is read-only and shows the
    // line total from updatePanelTotal.
    AdvEdit13 = moneyBox<PriceEdit>("AdvEdit13", false, Panel3);
    AdvEdit14 = FormKit::named<QuantityEdit>("AdvEdit14", Panel3);
    AdvEdit14->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    AdvEdit15 = moneyBox<AmountEdit>("AdvEdit15", true, Panel3);
    SpeedButton10 = toolButton(QString(), QStringLiteral("选择其它价格"), "SpeedButton10",
                               QStyle::SP_FileDialogListView, Panel3);
    SpeedButton10->setToolButtonStyle(Qt::ToolButtonIconOnly);
    // The price-list button shows only when a price list is configured; pickPanelPrice checks the
    // same condition.
    SpeedButton10->setVisible(config_.priceList.has_value());
    PanelOkButton = FormKit::button(QStringLiteral("确定"), "PanelOkButton", Panel3);
    PanelCancelButton = FormKit::button(QStringLiteral("取消"), "PanelCancelButton", Panel3);
    auto* panelGrid = new QGridLayout(Panel3);
    PanelPriceLabel = FormKit::fieldLabel(config_.priceCaption, Panel3);
    panelGrid->addWidget(PanelPriceLabel, 0, 0);
    AdvEdit13->setFieldName(FormKit::fieldName(config_.priceCaption));
    auto* priceBox = new QHBoxLayout;
    priceBox->setSpacing(2);
    priceBox->addWidget(AdvEdit13, 1);
    priceBox->addWidget(SpeedButton10);
    panelGrid->addLayout(priceBox, 0, 1);
    FormKit::addRow(panelGrid, 1, 0, QStringLiteral("数量："), AdvEdit14);
    FormKit::addRow(panelGrid, 2, 0, QStringLiteral("总金额："), AdvEdit15);
    auto* panelButtons = new QHBoxLayout;
    panelButtons->addStretch();
    panelButtons->addWidget(PanelOkButton);
    panelButtons->addWidget(PanelCancelButton);
    panelGrid->addLayout(panelButtons, 3, 0, 1, 2);
    // A fixed width lets EditLine clamp the panel's position from Panel3->width() before it is
    // shown. The panel stays hidden until EditLine.
    Panel3->setFixedWidth(260);
    Panel3->adjustSize();
    Panel3->hide();
    if (!config_.priceEditable) AdvEdit13->setEnabled(false);
    connect(AdvEdit13, &QLineEdit::textChanged, this, &DocumentForm::updatePanelTotal);
    connect(AdvEdit14, &QLineEdit::textChanged, this, &DocumentForm::updatePanelTotal);
    // Enter on the price moves to the quantity, and Enter on the quantity confirms the panel like
    // the OK button.
    connect(AdvEdit13, &QLineEdit::returnPressed, this, [this] { AdvEdit14->setFocus(); });
    connect(AdvEdit14, &QLineEdit::returnPressed, this, &DocumentForm::PanelOk);
    connect(PanelOkButton, &QPushButton::clicked, this, &DocumentForm::PanelOk);
    connect(PanelCancelButton, &QPushButton::clicked, this, &DocumentForm::PanelCancel);
    connect(SpeedButton10, &QToolButton::clicked, this, &DocumentForm::pickPanelPrice);
    // Leaving the panel hides it without writing.
    connect(qApp, &QApplication::focusChanged, Panel3, [this](QWidget*, QWidget* now) {
        // Only focus moving to another widget of this same window cancels. Focus going to another
        // window, such as the modal price picker or a message box, or to nothing, leaves the panel
        // open.
        if (Panel3->isVisible() && now && !inPanel(now) && now->window() == window()) PanelCancel();
    });

    // Under the grid: amounts and the derived form's rows.
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("FooterPanel"));
    footerGrid_ = new QGridLayout(footer);
    footerGrid_->setContentsMargins(0, 0, 0, 0);
    footerGrid_->setHorizontalSpacing(6);
    footerGrid_->setVerticalSpacing(4);
    // AdvEdit8 (due) and AdvEdit11 (debt) are computed and read-only; AdvEdit9 (paid) and
    // AdvEdit10 (discount) are typed.
    AdvEdit8 = moneyBox<AmountEdit>("AdvEdit8", true, footer);
    AdvEdit9 = moneyBox<AmountEdit>("AdvEdit9", false, footer);
    AdvEdit10 = moneyBox<AmountEdit>("AdvEdit10", false, footer);
    AdvEdit11 = moneyBox<AmountEdit>("AdvEdit11", true, footer);
    // Without amounts, the four boxes still exist but stay hidden, and due, paid and discount all
    // read as zero.
    if (config_.amounts) {
        FormKit::addRow(footerGrid_, 0, 0, config_.dueCaption, AdvEdit8);
        FormKit::addRow(footerGrid_, 0, 1, config_.paidCaption, AdvEdit9);
        FormKit::addRow(footerGrid_, 0, 2, QStringLiteral("本单优惠金额："), AdvEdit10);
        FormKit::addRow(footerGrid_, 0, 3, QStringLiteral("本单欠款金额："), AdvEdit11);
        // Typing in paid or discount recomputes the debt at once.
        connect(AdvEdit9, &QLineEdit::textChanged, this, &DocumentForm::updateDebt);
        connect(AdvEdit10, &QLineEdit::textChanged, this, &DocumentForm::updateDebt);
    } else {
        for (MoneyEdit* e : {AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11})
            e->hide();
    }

    // The bottom row.
    CheckBox2 = FormKit::named<QCheckBox>("CheckBox2", this);
    CheckBox2->setText(QStringLiteral("保存后打印单据"));
    // The tick defaults to on when nothing is stored. Only a click by the operator, not
    // setChecked, writes it back.
    CheckBox2->setChecked(SysSetup::readBool(config_.formName, kPrintKey, true));
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { SysSetup::writeBool(config_.formName, kPrintKey, on); });
    auto* bottom = new ButtonRow(this, keys_);
    bottom->insertWidget(0, CheckBox2);
    Button3 = bottom->add(QStringLiteral("打开(F4)"), "Button3", Qt::Key_F4);
    Button3->setToolTip(config_.openHint);
    // The open button is built in every form but shown only when configured.
    Button3->setVisible(config_.openButton);
    Button1 = bottom->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = bottom->add(QStringLiteral("退出(Esc)"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, &DocumentForm::Save);
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
    connect(Button3, &QPushButton::clicked, this, &DocumentForm::Open);
    keys_->bind(Qt::Key_F8, AddPartButton);
    keys_->bind(Qt::Key_F9, EditPartButton);
    keys_->bind(Qt::Key_F10, DeletePartButton);
    // Esc first closes the line panel.
    keys_->beforeEscape = [this] {
        // Returns true only when it closed the panel, so that Escape closes the panel before it
        // reaches the exit button.
        if (!Panel3->isVisible()) return false;
        PanelCancel();
        return true;
    };

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(HeaderPanel);
    layout->addLayout(tools);
    layout->addWidget(DBGridEh1, 1);
    layout->addWidget(footer);
    layout->addLayout(bottom);
}

// Must run after construction. The date is set quietly so that no renumbering happens. When no
// number is available, the day-full refusal points at the date control and the number stays empty.
void DocumentForm::init() {
    setDateQuietly(QDate::currentDate());
    guarded(messages_, Messages::SystemInfo(), [&] {
        const std::optional<QString> next = nextNumber(date());
        if (!next) refuse(Refusal{DocNumbers::DayFullText, config_.dateControl});
        number_ = next.value_or(QString());
    });
    AdvEdit6->setText(number_);
    // A grid binding error is shown, but init goes on, so the form still opens with an empty grid.
    if (!DBGridEh1->setSource(dm_.db(), ScratchLines::gridStatement(linesKey_), QStringLiteral("Auto_ID")))
        messages_.error(Messages::SystemInfo(), DBGridEh1->lastError());
    // Columns the lines carry for printing, not shown.
    for (const char* hidden : {"Auto_ID", "P_Type", "P_Specifications", "P_Brand", "P_Address"})
        DBGridEh1->setColumnHidden(DBGridEh1->columnOfField(QString::fromLatin1(hidden)), true);
    if (!config_.importColumn)
        DBGridEh1->setColumnHidden(DBGridEh1->columnOfField(QStringLiteral("P_Import")), true);
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("P_Name")), 200);
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("bz")), 160);
    // Totals and linesChanged run even with no lines, so the footer starts from the real sum.
    updateTotals();
    linesChanged();
    restoreGridLayouts();
}

// ---------------------------------------------------------------- document

QDate DocumentForm::date() const {
    return DateTimePicker2->date();
}

int DocumentForm::lineCount() const {
    return DBGridEh1->rowCount();
}

bool DocumentForm::printAfterSave() const {
    return CheckBox2->isChecked();
}

// Due comes from due_, the last computed sum, not from the AdvEdit8 text. All three amounts read
// zero when amounts are off.
Currency DocumentForm::due() const {
    return config_.amounts ? due_ : Currency();
}
Currency DocumentForm::paid() const {
    return config_.amounts ? AdvEdit9->value() : Currency();
}
Currency DocumentForm::discount() const {
    return config_.amounts ? AdvEdit10->value() : Currency();
}
// For example, due 100 with paid 80 and discount 5 gives a debt of 15; with amounts off, the debt
// is always zero.
Currency DocumentForm::debt() const {
    return due() - paid() - discount();
}

// Rebinds the grid to the same linesKey_ statement, because the number does not address the lines.
// Unlike init, a grid error throws DbError for the caller's guarded to report.
void DocumentForm::setNumber(const QString& number) {
    number_ = number;
    AdvEdit6->setText(number_);
    DBGridEh1->setSource(dm_.db(), ScratchLines::gridStatement(linesKey_), QStringLiteral("Auto_ID"));
    if (!DBGridEh1->lastError().isEmpty()) throw DbError(DBGridEh1->lastError());
    updateTotals();
    linesChanged();
    Q_EMIT linesReloaded();
}

// settingDate_ silences onDateChanged while the date is set; shownDate_ keeps the last accepted
// date so that a refused change can be reverted.
void DocumentForm::setDateQuietly(const QDate& date) {
    settingDate_ = true;
    DateTimePicker2->setDate(date);
    settingDate_ = false;
    shownDate_ = date;
}

void DocumentForm::setDateEditable(bool editable) {
    DateTimePicker2->setEnabled(editable);
}

void DocumentForm::setPriceEditable(bool editable) {
    // Can only lock the price: it stays locked whenever the config forbids price editing.
    priceEditable_ = editable && config_.priceEditable;
    DBGridEh1->setFieldReadOnly(QStringLiteral("dj"), !priceEditable_);
    AdvEdit13->setEnabled(priceEditable_);
}

void DocumentForm::onDateChanged(const QDate& newDate) {
    // Changes made quietly, or back to the date already shown, do nothing. On a refusal, the old
    // date is restored quietly before the message, so the picker never keeps a date that was not
    // accepted.
    if (settingDate_ || newDate == shownDate_) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        const Renumbered r = renumber(number_, newDate);
        if (r.refusal) {
            setDateQuietly(shownDate_);
            refuse(r.refusal);
            return;
        }
        shownDate_ = newDate;
        setNumber(r.number);
    });
}

void DocumentForm::NextSheet() {
    // A new document gets a key of its own: nothing a picker kept staged for
    // the last one comes with it.
    linesKey_ = dm_.newLinesKey();
    // Not wrapped in guarded: errors from nextNumber or setNumber reach the caller. setNumber
    // reloads the grid for the new key, so updateTotals recomputes due and paid from the new
    // lines.
    setDateQuietly(QDate::currentDate());
    const std::optional<QString> next = nextNumber(date());
    if (config_.amounts) AdvEdit10->setValue(Currency());
    setNumber(next.value_or(QString()));
    // The refusal is shown after the empty number is in place, so the form never shows the
    // previous document's number.
    if (!next) refuse(Refusal{DocNumbers::DayFullText, config_.dateControl});
}

// ------------------------------------------------------------------ lines

void DocumentForm::OpenPJ() {
    // The same reload as reloadLines, with any database error reported instead of thrown.
    guarded(messages_, Messages::SystemInfo(), [&] { reloadLines(); });
}

void DocumentForm::reloadLines() {
    // Throws DbError on failure, leaving totals untouched; callers run it inside guarded.
    if (!DBGridEh1->reload()) throw DbError(DBGridEh1->lastError());
    updateTotals();
    linesChanged();
    Q_EMIT linesReloaded();
}

void DocumentForm::updateTotals() {
    // Sums Currency::lineAmount of each row's price and quantity, reading the grid rows as they
    // stand.
    Currency sum;
    for (int row = 0; row < DBGridEh1->rowCount(); ++row)
        sum += Currency::lineAmount(Currency::fromVariant(DBGridEh1->value(row, QStringLiteral("dj"))),
                                    Quantity::fromVariant(DBGridEh1->value(row, QStringLiteral("sl"))));
    if (!config_.amounts) {
        due_ = sum;
        return;
    }
    // Paid is overwritten only when the total moved. A paid amount typed as 20 against a due of 25
    // survives a remark edit that keeps the sum at 25, but becomes the new due once a quantity
    // change moves the sum.
    if (sum != due_ || AdvEdit8->value() != sum) {
        due_ = sum;
        AdvEdit8->setValue(sum);
        AdvEdit9->setValue(sum); // a new amount due is paid in full unless typed otherwise
    }
    updateDebt();
}

void DocumentForm::updateDebt() {
    if (config_.amounts) AdvEdit11->setValue(debt());
}

void DocumentForm::AddParts() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        // Derived forms may refuse through checkAddParts before the picker opens. When pickParts
        // returns false, nothing is reloaded.
        if (const Check refusal = checkAddParts()) {
            refuse(refusal);
            return;
        }
        if (!Pickers::pickParts(this, dm_, partRequest())) return;
        reloadLines();
        afterPartsAdded();
    });
}

void DocumentForm::afterPartsAdded() {
    // Hook for derived forms; by default it moves on to the paid amount after parts are added.
    if (config_.amounts) AdvEdit9->setFocus();
}

Check DocumentForm::checkLinePrice(Currency price) {
    // Only negative prices are refused; zero passes. The refusal points at the grid.
    if (price.isNegative())
        return Refusal{QStringLiteral("单价不能为负数，请重新输入！"), DBGridEh1->objectName()};
    return std::nullopt;
}

Check DocumentForm::checkLineQuantity(double qty) {
    // Only negative quantities are refused; zero passes.
    if (qty < 0) return Refusal{QStringLiteral("数量不能为负数，请重新输入！"), DBGridEh1->objectName()};
    return std::nullopt;
}

std::optional<QString> DocumentForm::onLineEdit(const QVariant& key, const QString& field,
                                                const QVariant& value) {
    std::optional<QString> refusal;
    // done is false only when the write threw and guarded has shown the error.
    const bool done = guarded(messages_, Messages::SaveFailed(), [&] {
        const qint64 id = key.toLongLong();
        // The row supplies the other column's current value, so the range check combines the new
        // value with the value already stored.
        const int row = DBGridEh1->rowOfKey(key);
        if (field == QLatin1String("dj")) {
            const Currency price = value.value<Currency>();
            if (const Check c = checkLinePrice(price)) {
                refusal = c->text;
                return;
            }
            // Refuses a price whose line amount with the stored quantity would leave the money
            // range; nothing is written then.
            if (!DBGridEh1->amountsFit(key, QStringLiteral("dj"), QStringLiteral("sl"), price,
                                       Quantity::fromVariant(DBGridEh1->value(row, QStringLiteral("sl"))))) {
                refusal = Currency::rangeText();
                return;
            }
            ScratchLines::setPrice(dm_.db(), id, price);
        } else if (field == QLatin1String("sl")) {
            const double qty = value.toDouble();
            if (const Check c = checkLineQuantity(qty)) {
                refusal = c->text;
                return;
            }
            if (!DBGridEh1->amountsFit(key, QStringLiteral("dj"), QStringLiteral("sl"),
                                       Currency::fromVariant(DBGridEh1->value(row, QStringLiteral("dj"))),
                                       qty)) {
                refusal = Currency::rangeText();
                return;
            }
            ScratchLines::setQuantity(dm_.db(), id, qty);
        } else if (field == QLatin1String("bz")) {
            // Remarks have no check. Any other field writes nothing, but still gets the refresh
            // below.
            ScratchLines::setRemark(dm_.db(), id, value.toString());
        }
    });
    if (!done) return QString(); // the failure has been shown
    if (refusal) return refusal;
    // The grid reads its lines again after the write; the totals follow.
    QMetaObject::invokeMethod(
        this,
        [this, field] {
            updateTotals();
            linesChanged();
            Q_EMIT linesReloaded();
            // A new price goes on to the quantity of the same line.
            if (field == QLatin1String("dj"))
                DBGridEh1->setCurrentCell(DBGridEh1->currentKey(), QStringLiteral("sl"));
        },
        Qt::QueuedConnection);
    return std::nullopt;
}

void DocumentForm::onGridButton(const QVariant& key, const QString& field) {
    // Only the price button, and only with a price list configured.
    if (field != QLatin1String("dj") || !config_.priceList) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        const int row = DBGridEh1->rowOfKey(key);
        if (row < 0) return;
        const QString part = DBGridEh1->value(row, QStringLiteral("P_ID")).toString();
        // An empty result means the picker was left without a choice, and the line stays as it
        // was.
        const std::optional<Currency> price =
            SelectPartPrice(dm_, messages_, *config_.priceList, part, priceCustomerId(), this);
        if (!price) return;
        if (const Check c = checkLinePrice(*price)) {
            refuse(c);
            return;
        }
        if (!DBGridEh1->amountsFit(key, QStringLiteral("dj"), QStringLiteral("sl"), *price,
                                   Quantity::fromVariant(DBGridEh1->value(row, QStringLiteral("sl"))))) {
            refuse(Refusal{Currency::rangeText(), DBGridEh1->objectName()});
            return;
        }
        ScratchLines::setPrice(dm_.db(), key.toLongLong(), *price);
        reloadLines();
        // The reload moves the grid, so the cursor is put back on this line's price.
        DBGridEh1->setCurrentCell(key, QStringLiteral("dj"));
    });
}

void DocumentForm::EditLine() {
    // Edits the current line, or the first line when none is current; an empty grid opens nothing.
    if (lineCount() == 0) return;
    const QVariant key = DBGridEh1->currentKey().isValid() ? DBGridEh1->currentKey() : DBGridEh1->keyAt(0);
    const int row = DBGridEh1->rowOfKey(key);
    panelKey_ = key;
    AdvEdit13->setValue(Currency::fromVariant(DBGridEh1->value(row, QStringLiteral("dj"))));
    AdvEdit14->setValue(Quantity::fromVariant(DBGridEh1->value(row, QStringLiteral("sl"))));
    updatePanelTotal();
    const QPoint at = DBGridEh1->geometry().topLeft() + QPoint(370, 40);
    // Placed 370 px right of the grid's top-left corner, but clamped so its right edge stays 8 px
    // inside the form and x stays at least 0. With a form 600 wide and a panel 260 wide, x is at
    // most 332.
    Panel3->move(std::min(at.x(), std::max(0, width() - Panel3->width() - 8)), at.y());
    Panel3->raise();
    Panel3->show();
    if (AdvEdit13->isEnabled())
        AdvEdit13->setFocus();
    else
        AdvEdit14->setFocus();
}

void DocumentForm::updatePanelTotal() {
    // A total beyond the money range is not shown; the panel's OK refuses it.
    Currency total;
    // moneyInRange returning false leaves AdvEdit15 at its previous value.
    if (moneyInRange([&] { total = Currency::lineAmount(AdvEdit13->value(), AdvEdit14->value()); }))
        AdvEdit15->setValue(total);
}

bool DocumentForm::inPanel(QWidget* w) const {
    // True for the panel and for any widget inside it.
    return w == Panel3 || Panel3->isAncestorOf(w);
}

void DocumentForm::pickPanelPrice() {
    // Needs an open panel line; a key cleared by PanelCancel, or a line gone from the grid, does
    // nothing.
    if (!config_.priceList || !panelKey_.isValid()) return;
    const int row = DBGridEh1->rowOfKey(panelKey_);
    if (row < 0) return;
    const QString part = DBGridEh1->value(row, QStringLiteral("P_ID")).toString();
    const std::optional<Currency> price =
        SelectPartPrice(dm_, messages_, *config_.priceList, part, priceCustomerId(), this);
    // The modal picker took the focus away: the panel stays.
    Panel3->show();
    if (!price) {
        AdvEdit14->setFocus();
        return;
    }
    AdvEdit13->setValue(*price);
    AdvEdit14->setFocus();
}

// Checks run in this order: unparseable boxes, negative price, negative quantity, money range.
// Focus goes to the box at fault, and the range failure goes to quantity.
void DocumentForm::PanelOk() {
    if (!Panel3->isVisible()) return;
    const QList<NumberEdit*> fields{AdvEdit13, AdvEdit14};
    if (NumberEdit* bad = NumberEdit::firstProblem(fields)) {
        messages_.information(Messages::SystemInfo(), bad->refusal());
        bad->setFocus();
        return;
    }
    const Currency price = AdvEdit13->value();
    const double qty = AdvEdit14->value();
    Check c = checkLinePrice(price);
    QWidget* focus = AdvEdit13;
    if (!c) {
        c = checkLineQuantity(qty);
        focus = AdvEdit14;
    }
    if (!c && !DBGridEh1->amountsFit(panelKey_, QStringLiteral("dj"), QStringLiteral("sl"), price, qty))
        c = Refusal{Currency::rangeText(), {}};
    if (c) {
        messages_.information(Messages::SystemInfo(), c->text);
        // Shown again in case focus moved while the message was up, so the operator can correct
        // the values in place.
        Panel3->show();
        focus->setFocus();
        return;
    }
    const QVariant key = panelKey_;
    // Hidden before the write; the focusChanged handler checks visibility, so it cannot cancel
    // during the write.
    Panel3->hide();
    guarded(messages_, Messages::SaveFailed(), [&] {
        ScratchLines::setPriceAndQuantity(dm_.db(), key.toLongLong(), price, qty);
        reloadLines();
        // After the reload, the cursor returns to the edited line's quantity.
        DBGridEh1->setCurrentCell(key, QStringLiteral("sl"));
    });
    DBGridEh1->setFocus();
}

void DocumentForm::PanelCancel() {
    // Nothing is written; clearing panelKey_ stops a later price pick from targeting the closed
    // line.
    if (!Panel3->isVisible()) return;
    Panel3->hide();
    panelKey_ = QVariant();
}

void DocumentForm::DeleteLine() {
    if (lineCount() == 0) return;
    // Acts on the current line, or the first one; it asks first and writes nothing if the answer
    // is no.
    const QVariant key = DBGridEh1->currentKey().isValid() ? DBGridEh1->currentKey() : DBGridEh1->keyAt(0);
    if (!messages_.question(Messages::SystemPrompt(), kDeleteQuestion)) return;
    guarded(messages_, Messages::SaveFailed(), [&] {
        ScratchLines::remove(dm_.db(), key.toLongLong());
        reloadLines();
    });
}

// --------------------------------------------------------------- printing

ReportDataSet DocumentForm::linesDataSet() const {
    // Runs the same statement as the grid, so the printed lines match the lines on screen.
    QSqlQuery q = Sql::exec(dm_.db(), ScratchLines::gridStatement(linesKey_));
    return ReportKit::dataSetFromQuery(q);
}

void DocumentForm::PrintPreview() {
    // Nothing to preview on an empty grid.
    if (lineCount() == 0) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        const PrintJob job = previewJob();
        ReportKit::run(job, dm_.context(), messages_, ReportKit::Mode::Preview);
    });
}

std::optional<QString> DocumentForm::printPosted(const PrintJob& job) {
    // Prints nothing and reports no failure while the tick is off; otherwise it returns the text
    // from ReportKit::printPosted, which showPrintFailure shows.
    if (!printAfterSave()) return std::nullopt;
    return ReportKit::printPosted(job, dm_.context());
}

void DocumentForm::showPrintFailure(const std::optional<QString>& failure) {
    // The document stands; the operator only learns that it did not print.
    if (failure) messages_.information(Messages::SystemInfo(), *failure);
}

void DocumentForm::DocumentSetup() {
    ReportKit::openDesigner(config_.templateFile, messages_, this);
}

void DocumentForm::ExportLines() {
    if (lineCount() == 0) return;
    DBGridEh1->exportWithDialog(messages_);
}

void DocumentForm::ChooseColumns() {
    DBGridEh1->SeTtitle();
}

void DocumentForm::showMenuBelowButton() {
    PopupMenu1->popup(MenuButton->mapToGlobal(QPoint(0, MenuButton->height())));
}

// ------------------------------------------------------------ save, open

void DocumentForm::Save() {
    // A panel left open is cancelled, so unconfirmed panel values are never saved.
    if (Panel3->isVisible()) PanelCancel();
    if (config_.amounts) {
        // Only the typed paid and discount are checked; due and debt are computed.
        const QList<NumberEdit*> fields{AdvEdit9, AdvEdit10};
        if (NumberEdit* bad = NumberEdit::firstProblem(fields)) {
            refuse(Refusal{bad->refusal(), bad->objectName()});
            return;
        }
    }
    guarded(messages_, Messages::SaveFailed(), [&] { saveDocument(); });
}

void DocumentForm::Open() {
    if (!config_.openButton) return;
    guarded(messages_, Messages::SystemInfo(), [&] { openDocument(); });
}

void DocumentForm::showSaveFailure(const QString& error) {
    messages_.information(Messages::SaveFailed(), error);
}

void DocumentForm::tellStoredNumber(const QString& shownNumber, const QString& storedNumber) {
    // Tells the operator only when the stored number differs from the one the form showed.
    if (storedNumber != shownNumber)
        messages_.information(Messages::SystemInfo(), DocNumbers::movedText(storedNumber));
}

void DocumentForm::refuse(const Check& refusal) {
    showRefusal(messages_, this, refusal);
}

QToolButton* DocumentForm::plusButton(const char* name, const QString& hint, QComboBox* combo,
                                      const AddName* adder) {
    return addNameButton(this, dm_, messages_, name, hint, combo, adder);
}

QToolButton* DocumentForm::addNameButton(QWidget* owner, TDM& dm, Messages& messages, const char* name,
                                         const QString& hint, QComboBox* combo, const AddName* adder) {
    // The button is a child of the combo's parent. It is enabled only when the hook is set, and
    // the hook is checked again on click in case it was cleared since.
    auto* b = FormKit::named<QToolButton>(name, combo->parentWidget());
    b->setText(QStringLiteral("+"));
    b->setToolTip(hint);
    b->setEnabled(adder && *adder);
    // dm and messages are captured by reference, so they must outlive the owner widget.
    connect(b, &QToolButton::clicked, owner, [owner, &dm, &messages, combo, adder] {
        if (!adder || !*adder) return;
        guarded(messages, Messages::SaveFailed(), [&] {
            const std::optional<QString> added = (*adder)(owner, dm);
            // A cancelled or empty result leaves the combo as it was; a new name is appended and
            // selected.
            if (!added || added->isEmpty()) return;
            combo->addItem(*added);
            combo->setCurrentIndex(combo->count() - 1);
        });
    });
    return b;
}

// ---------------------------------------------------------------- closing

bool DocumentForm::FormCloseQuery() {
    // An empty form closes without asking; with any line, closing waits for a yes to
    // config_.closeQuestion.
    if (lineCount() == 0) return true;
    return messages_.question(Messages::SystemPrompt(), config_.closeQuestion);
}

void DocumentForm::FormClose() {
    Panel3->hide();
    // Removes this form's scratch lines under linesKey_; a failure is shown, and closing
    // continues.
    guarded(messages_, Messages::SaveFailed(), [&] { ScratchLines::clear(dm_.db(), linesKey_); });
}

void DocumentForm::FormKeyDown(QKeyEvent*) {
    // The keys reach the form's own key handling (DialogKeys) from the
    // focused control; nothing more to do when the host passes them on.
}
