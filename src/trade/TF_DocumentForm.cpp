/*
 * DocumentForm is a shared trade-document form: a header with the document number and date, a
 * lines editor over scratch lines stored under this form's own lines key, a footer of due, paid,
 * discount and debt amounts, and a row of open, save and exit buttons. The constructor builds the
 * widgets, and init() must run next: it sets today's date, draws a number with nextNumber() and
 * binds the grid to the scratch statement. A date change goes through renumber(), showing or
 * activating the form redraws a drawn number, and Save() checks the line panel and the amounts
 * before saveDocument(). The state shared across calls is number_, numberDrawn_, shownDate_,
 * settingDate_, due_ and linesKey_; closing the form deletes the scratch lines of that key.
 */
#include "TF_DocumentForm.h"

#include "TF_Set_PersonnelAdd.h"
#include "TF_Set_Settlement.h"
#include "docnumbers.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "inifile.h"
#include "linegrid.h"
#include "linequantity.h"
#include "messages.h"
#include "numberedit.h"
#include "scratchlines.h"
#include "settlementmethods.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"
#include "warehouses.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSqlQuery>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings key under which each form, by its form name, keeps the "print after saving" choice; it
// matches the check box's object name.
const QString kPrintKey = QStringLiteral("CheckBox2");

} // namespace

// A fresh lines key per form keeps its scratch lines apart from other open forms. Every ChangeHub
// notice reaches booksChanged() inside guarded(), so an exception there is shown as a message and
// does not escape the signal.
DocumentForm::DocumentForm(TDM& dm, Messages& messages, const DocumentFormConfig& config, QWidget* parent)
    : HostedForm(parent), dm_(dm), messages_(messages), config_(config), linesKey_(dm.newLinesKey()) {
    setObjectName(config_.formName);
    setWindowTitle(config_.caption);
    buildUi();
    connect(&ChangeHub::instance(), &ChangeHub::changed, this, [this](Changes what) {
        guarded(messages_, Messages::SystemInfo(), [&] { booksChanged(what); });
    });
}

DocumentForm::~DocumentForm() = default;

// Any box may be null and is then skipped. Warehouses list only the operator's own, and handlers
// only active employees, yet a chosen entry found among all names on file stays. Settlement
// methods use one list for both.
void DocumentForm::refillLookups(const TDM& dm, QComboBox* warehouse, QComboBox* handler,
                                 QComboBox* settlement) {
    const QSqlDatabase db = dm.db();
    if (warehouse) refillList(warehouse, dm.context().UserWarehouses, Warehouses::names(db));
    if (handler) refillList(handler, Employees::activeNames(db), Employees::names(db));
    if (settlement) {
        const QStringList methods = SettlementMethods::names(db);
        refillList(settlement, methods, methods);
    }
}

// A locked box stays enabled while nothing is chosen (no index or empty text), so a locked
// document can still get its first warehouse; once one is chosen, locking disables the box.
void DocumentForm::lockWarehouse(QComboBox* box, bool locked) {
    box->setEnabled(!locked || box->currentIndex() < 0 || box->currentText().isEmpty());
}

// The QSignalBlocker keeps clear(), addItems() and the re-selection from firing the box's change
// signals, so handlers see no pass through "nothing chosen". Example: items {"B"}, chosen "A",
// onFile {"A","B"}: "A" is not listed, is on file, so it is appended and chosen at index 1. The
// onFile test ignores case while the list lookup does not.
void DocumentForm::refillList(QComboBox* combo, const QStringList& items, const QStringList& onFile) {
    const QSignalBlocker quiet(combo);
    const bool wasChosen = combo->currentIndex() >= 0;
    bool chosen = wasChosen;
    const QString text = combo->currentText();
    combo->clear();
    combo->addItems(items);
    // The entry chosen stays chosen, even when it is no longer listed: the
    // posting judges it, a refresh does not take it away. One the books no
    // longer hold (deleted elsewhere) is offered no more: nothing is chosen.
    constexpr Qt::MatchFlags exact = Qt::MatchFixedString | Qt::MatchCaseSensitive;
    if (chosen && combo->findText(text, exact) < 0) {
        if (onFile.contains(text, Qt::CaseInsensitive))
            combo->addItem(text);
        else
            chosen = false;
    }
    // The lookup repeats after a possible append; -1 leaves nothing chosen.
    combo->setCurrentIndex(chosen ? combo->findText(text, exact) : -1);
    // A text typed into an editable list stays.
    if (!wasChosen && combo->isEditable()) combo->setEditText(text);
}

// Builds and wires every widget. The form's line fields below are aliases of widgets the
// PartLinesEditor creates and lays out.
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
    connect(DateTimePicker2, &QDateEdit::dateChanged, this, &DocumentForm::onDateChanged);

    // The lines, with their commands above the grid.
    PartLinesConfig lines;
    lines.priceEditable = config_.priceEditable;
    lines.priceList = config_.priceList;
    lines.priceCaption = config_.priceCaption;
    // Adding parts goes through AddParts(), so checkAddParts() applies to the editor's button too.
    // The quantity check turns a Check into its message text, or nullopt when the quantity passes.
    lines_ = new PartLinesEditor(this, dm_, messages_, lines);
    lines_->add = [this] { AddParts(); };
    lines_->checkQuantity = [this](double qty) -> std::optional<QString> {
        if (const Check c = checkLineQuantity(qty)) return c->text;
        return std::nullopt;
    };
    lines_->priceCustomer = [this] { return priceCustomerId(); };
    // After any line change the totals are updated before linesChanged() and linesReloaded, so
    // both see the new amount due.
    connect(lines_, &PartLinesEditor::changed, this, [this] {
        updateTotals();
        linesChanged();
        Q_EMIT linesReloaded();
    });
    DBGridEh1 = lines_->grid;
    AddPartButton = lines_->addButton;
    EditPartButton = lines_->editButton;
    DeletePartButton = lines_->deleteButton;
    Panel3 = lines_->panel;
    PanelPriceLabel = lines_->panelPriceLabel;
    AdvEdit13 = lines_->priceBox;
    AdvEdit14 = static_cast<QuantityEdit*>(lines_->quantityBox);
    AdvEdit15 = lines_->totalBox;
    SpeedButton10 = lines_->priceButton;
    PanelOkButton = lines_->okButton;
    PanelCancelButton = lines_->cancelButton;
    PrintButton = PartLinesEditor::commandButton(QStringLiteral("打印单据"), {}, "PrintButton",
                                                 QStyle::SP_FileDialogContentsView, this);
    MenuButton = PartLinesEditor::commandButton(QString(), {}, "MenuButton", QStyle::SP_ArrowDown, this);
    MenuButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    auto* tools = new QHBoxLayout;
    tools->setSpacing(2);
    for (QToolButton* b : {AddPartButton, EditPartButton, DeletePartButton, PrintButton, MenuButton})
        tools->addWidget(b);
    tools->addStretch();

    // The grid's menu.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Adds a menu action with the given object name and connects its trigger to the member slot.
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
    // The open entry exists only when the form has an open command, matching Button3's visibility.
    if (config_.openButton) item(QStringLiteral("打    开"), "N8", &DocumentForm::Open);
    item(QStringLiteral("保    存"), "N9", &DocumentForm::Save);
    if (config_.rightClickMenu) {
        DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(DBGridEh1, &QWidget::customContextMenuRequested, this,
                [this](const QPoint& pos) { PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(pos)); });
    } else {
        DBGridEh1->setContextMenuPolicy(Qt::NoContextMenu);
    }

    connect(PrintButton, &QToolButton::clicked, this, &DocumentForm::PrintPreview);
    connect(MenuButton, &QToolButton::clicked, this, &DocumentForm::showMenuBelowButton);

    // Under the grid: amounts and the derived form's rows.
    auto* footer = new QWidget(this);
    footer->setObjectName(QStringLiteral("FooterPanel"));
    footerGrid_ = new QGridLayout(footer);
    footerGrid_->setContentsMargins(0, 0, 0, 0);
    footerGrid_->setHorizontalSpacing(6);
    footerGrid_->setVerticalSpacing(4);
    // The due box (8) and the debt box (11) get true and are filled by updateTotals() and
    // updateDebt(); paid (9) and discount (10) are typed.
    AdvEdit8 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit8", true, footer);
    AdvEdit9 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit9", false, footer);
    AdvEdit10 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit10", false, footer);
    AdvEdit11 = PartLinesEditor::moneyBox<AmountEdit>("AdvEdit11", true, footer);
    // Without amounts the four boxes are hidden and due(), paid() and discount() all return zero.
    if (config_.amounts) {
        FormKit::addRow(footerGrid_, 0, 0, config_.dueCaption, AdvEdit8);
        FormKit::addRow(footerGrid_, 0, 1, config_.paidCaption, AdvEdit9);
        FormKit::addRow(footerGrid_, 0, 2, QStringLiteral("本单优惠金额："), AdvEdit10);
        FormKit::addRow(footerGrid_, 0, 3, QStringLiteral("本单欠款金额："), AdvEdit11);
        // Typing a paid or discount amount recomputes the debt at once.
        connect(AdvEdit9, &QLineEdit::textChanged, this, &DocumentForm::updateDebt);
        connect(AdvEdit10, &QLineEdit::textChanged, this, &DocumentForm::updateDebt);
    } else {
        for (MoneyEdit* e : {AdvEdit8, AdvEdit9, AdvEdit10, AdvEdit11})
            e->hide();
    }

    // The bottom row.
    CheckBox2 = FormKit::named<QCheckBox>("CheckBox2", this);
    CheckBox2->setText(QStringLiteral("保存后打印单据"));
    // The stored choice defaults to checked. Saving on clicked rather than toggled means only the
    // operator's own click is written, not a setChecked() from code.
    CheckBox2->setChecked(SysSetup::readBool(config_.formName, kPrintKey, true));
    connect(CheckBox2, &QCheckBox::clicked, this,
            [this](bool on) { SysSetup::writeBool(config_.formName, kPrintKey, on); });
    // The row registers F4, F5 and Esc with the same DialogKeys as the line commands bound below.
    auto* bottom = new ButtonRow(this, keys_);
    bottom->insertWidget(0, CheckBox2);
    Button3 = bottom->add(QStringLiteral("打开(F4)"), "Button3", Qt::Key_F4);
    Button3->setToolTip(config_.openHint);
    Button3->setVisible(config_.openButton);
    Button1 = bottom->add(QStringLiteral("保存(F5)"), "Button1", Qt::Key_F5);
    Button2 = bottom->add(QStringLiteral("退出(Esc)"), "Button2", Qt::Key_Escape);
    connect(Button1, &QPushButton::clicked, this, &DocumentForm::Save);
    lines_->keepPanelFor(Button1);
    connect(Button2, &QPushButton::clicked, this, [this] { close(); });
    connect(Button3, &QPushButton::clicked, this, &DocumentForm::Open);
    keys_->bind(Qt::Key_F8, AddPartButton);
    keys_->bind(Qt::Key_F9, EditPartButton);
    keys_->bind(Qt::Key_F10, DeletePartButton);
    // Esc first closes the line panel.
    keys_->beforeEscape = [this] {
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

// The date must be set before nextNumber(), which draws for that date. When the day has no number
// left, the refusal is shown, the number stays empty and numberDrawn_ false, so redrawNumber()
// does not retry. A grid bind failure is only reported here, and the form still opens.
void DocumentForm::init() {
    setDateQuietly(QDate::currentDate());
    guarded(messages_, Messages::SystemInfo(), [&] {
        const std::optional<QString> next = nextNumber(date());
        if (!next) refuse(Refusal{DocNumbers::DayFullText, config_.dateControl});
        number_ = next.value_or(QString());
        numberDrawn_ = next.has_value();
    });
    AdvEdit6->setText(number_);
    if (!DBGridEh1->setSource(dm_.db(), ScratchLines::gridStatement(linesKey_), QStringLiteral("Auto_ID")))
        messages_.error(Messages::SystemInfo(), DBGridEh1->lastError());
    // The P_Import column is hidden unless the configuration asks for it; restoreGridLayouts()
    // runs after the default widths are set.
    lines_->hidePrintColumns(config_.importColumn ? QStringList() : QStringList{QStringLiteral("P_Import")});
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("P_Name")), 200);
    DBGridEh1->setColumnWidth(DBGridEh1->columnOfField(QStringLiteral("bz")), 160);
    updateTotals();
    linesChanged();
    restoreGridLayouts();
}

// ---------------------------------------------------------------- document

QDate DocumentForm::date() const {
    return DateTimePicker2->date();
}

int DocumentForm::lineCount() const {
    return lines_->lineCount();
}

bool DocumentForm::printAfterSave() const {
    return CheckBox2->isChecked();
}

// Without amounts due_ still tracks the line total but is not reported.
Currency DocumentForm::due() const {
    return config_.amounts ? due_ : Currency();
}
Currency DocumentForm::paid() const {
    return config_.amounts ? AdvEdit9->value() : Currency();
}
Currency DocumentForm::discount() const {
    return config_.amounts ? AdvEdit10->value() : Currency();
}
// Example: due 100.00, paid 80.00, discount 5.00 gives a debt of 15.00.
Currency DocumentForm::debt() const {
    return due() - paid() - discount();
}

// A number set here, not drawn, is never replaced by redrawNumber(). Unlike init(), a failed grid
// bind throws DbError to the caller.
void DocumentForm::setNumber(const QString& number) {
    number_ = number;
    numberDrawn_ = false;
    AdvEdit6->setText(number_);
    DBGridEh1->setSource(dm_.db(), ScratchLines::gridStatement(linesKey_), QStringLiteral("Auto_ID"));
    if (!DBGridEh1->lastError().isEmpty()) throw DbError(DBGridEh1->lastError());
    updateTotals();
    linesChanged();
    Q_EMIT linesReloaded();
}

// settingDate_ makes onDateChanged() ignore this change; shownDate_ keeps the accepted date that a
// refused change falls back to.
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
    lines_->setPriceEditable(editable);
}

bool DocumentForm::priceEditable() const {
    return lines_->priceEditable();
}

// renumber() judges the new date against the current number. On refusal the picker returns quietly
// to the accepted date before the refusal is shown; otherwise the new date is accepted and its
// number shown.
void DocumentForm::onDateChanged(const QDate& newDate) {
    if (settingDate_ || newDate == shownDate_) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        const Renumbered r = renumber(number_, newDate);
        if (r.refusal) {
            setDateQuietly(shownDate_);
            refuse(r.refusal);
            return;
        }
        shownDate_ = newDate;
        showDrawnNumber(r.number);
    });
}

// setNumber() clears numberDrawn_; a non-empty drawn number sets it again, so activation keeps it
// current.
void DocumentForm::showDrawnNumber(const QString& number) {
    setNumber(number);
    numberDrawn_ = !number.isEmpty();
}

// Only a drawn number is refreshed: if another document took it meanwhile, nextNumber() yields
// another, which replaces the text only; the grid is not rebound.
void DocumentForm::redrawNumber() {
    if (!numberDrawn_) return;
    try {
        const std::optional<QString> next = nextNumber(date());
        if (!next || *next == number_) return;
        number_ = *next;
        AdvEdit6->setText(number_);
    } catch (const std::exception&) {
        // The number stays; the posting confirms it in any case.
    }
}

// Each time the form is shown its drawn number is brought up to date.
void DocumentForm::showEvent(QShowEvent* event) {
    HostedForm::showEvent(event);
    redrawNumber();
}

void DocumentForm::changeEvent(QEvent* event) {
    HostedForm::changeEvent(event);
    // Each activation of the form's window refreshes the number as well.
    if (event->type() == QEvent::ActivationChange && isActiveWindow()) redrawNumber();
}

// The steps run in order: a new key, today's date, the number, the discount cleared, and the
// refusal last, so the form already shows an empty number when a full day is refused. nextNumber()
// is not guarded here, so its exceptions reach the caller.
void DocumentForm::NextSheet() {
    // A new document gets a key of its own: nothing a picker kept staged for
    // the last one comes with it.
    linesKey_ = dm_.newLinesKey();
    setDateQuietly(QDate::currentDate());
    const std::optional<QString> next = nextNumber(date());
    if (config_.amounts) AdvEdit10->setValue(Currency());
    showDrawnNumber(next.value_or(QString()));
    if (!next) refuse(Refusal{DocNumbers::DayFullText, config_.dateControl});
}

// ------------------------------------------------------------------ lines

void DocumentForm::OpenPJ() {
    guarded(messages_, Messages::SystemInfo(), [&] { reloadLines(); });
}

void DocumentForm::reloadLines() {
    lines_->reload();
}

// The paid box is reset to the new sum only when the sum differs from due_ or from the due box.
// Example: lines total 120, paid typed as 100; a line change to 150 resets paid to 150, while a
// refresh leaving 120 keeps the typed 100.
void DocumentForm::updateTotals() {
    const Currency sum = lines_->total();
    if (!config_.amounts) {
        due_ = sum;
        return;
    }
    if (sum != due_ || AdvEdit8->value() != sum) {
        due_ = sum;
        AdvEdit8->setValue(sum);
        AdvEdit9->setValue(sum); // a new amount due is paid in full unless typed otherwise
    }
    updateDebt();
}

void DocumentForm::updateDebt() {
    if (!config_.amounts) return;
    // Only from amounts the boxes take: while one cannot be read the debt
    // shows nothing rather than a figure left from an earlier keystroke.
    if (AdvEdit8->hasProblem() || AdvEdit9->hasProblem() || AdvEdit10->hasProblem()) {
        AdvEdit11->clear();
        return;
    }
    AdvEdit11->setValue(debt());
}

// A refusal from checkAddParts() stops before the picker opens; a picker that reports nothing
// picked leaves the lines as they are.
void DocumentForm::AddParts() {
    guarded(messages_, Messages::SystemInfo(), [&] {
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
    if (config_.amounts) AdvEdit9->setFocus();
}

// The refusal names the grid's object name as the control to point at.
Check DocumentForm::checkLineQuantity(double qty) {
    if (auto text = LineQuantity::check(config_.lines, qty)) return Refusal{*text, DBGridEh1->objectName()};
    return std::nullopt;
}

// --------------------------------------------------------------- printing

ReportDataSet DocumentForm::linesDataSet() const {
    QSqlQuery q = Sql::exec(dm_.db(), ScratchLines::gridStatement(linesKey_));
    return ReportKit::dataSetFromQuery(q);
}

// With no lines nothing happens. The number is redrawn first so the preview shows the one the next
// save would draw.
void DocumentForm::PrintPreview() {
    if (lineCount() == 0) return;
    guarded(messages_, Messages::SystemInfo(), [&] {
        redrawNumber();
        const PrintJob job = previewJob();
        std::optional<Report> report = ReportKit::prepare(job, dm_.context(), messages_);
        if (!report) return;
        // The document is not posted: its number is only confirmed then.
        const QString number = job.variable(QStringLiteral("单号"));
        if (!number.isEmpty()) report->setVariable(QStringLiteral("单号"), number + UnsavedNumberMark);
        ReportOutput::current().preview(*report, {});
    });
}

// With the check box off nothing is printed and nullopt returned; otherwise the result of
// ReportKit::printPosted() is passed on.
std::optional<QString> DocumentForm::printPosted(const PrintJob& job) {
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
    // An open line panel is written first, as its "确定" would.
    if (!lines_->panelOk()) return;
    // A true result from the grid's rounding check stops the save here, before any amounts are
    // checked.
    if (lines_->grid->showRounded()) return;
    if (config_.amounts) {
        // Only the typed amounts are checked; the first unreadable one is refused, pointed at by
        // its object name.
        const QList<NumberEdit*> fields{AdvEdit9, AdvEdit10};
        if (NumberEdit* bad = NumberEdit::firstProblem(fields)) {
            refuse(Refusal{bad->refusal(), bad->objectName()});
            return;
        }
    }
    // Any exception from saveDocument() is shown under the save-failure title.
    guarded(messages_, Messages::SaveFailed(), [&] { saveDocument(); });
}

void DocumentForm::Open() {
    // Returns at once for a form without an open command, whatever calls it.
    if (!config_.openButton) return;
    guarded(messages_, Messages::SystemInfo(), [&] { openDocument(); });
}

void DocumentForm::showSaveFailure(const QString& error) {
    messages_.information(Messages::SaveFailed(), error);
}

// The posting may store the document under a number other than the one shown; only then is the
// operator told the stored one.
void DocumentForm::tellStoredNumber(const QString& shownNumber, const QString& storedNumber) {
    if (storedNumber != shownNumber)
        messages_.information(Messages::SystemInfo(), DocNumbers::movedText(storedNumber));
}

void DocumentForm::refuse(const Check& refusal) {
    showRefusal(messages_, this, refusal);
}

std::optional<QString> DocumentForm::addEmployee(QWidget* parent, TDM& dm, Messages& messages) {
    return TF_Set_PersonnelAdd::addFromDocument(dm, messages, parent);
}

std::optional<QString> DocumentForm::addSettlementMethod(QWidget* parent, TDM& dm, Messages& messages) {
    return TF_Set_SettlementAdd::addMethod(dm, messages, parent);
}

QToolButton* DocumentForm::plusButton(const char* name, const QString& hint, QComboBox* combo,
                                      AddName adder) {
    return addNameButton(this, dm_, messages_, name, hint, combo, adder);
}

// The button sits beside the combo, in its parent. The lambda holds dm and messages by reference,
// so both must outlive the button. A name returned empty or not at all leaves the combo as it was;
// otherwise it is appended and chosen.
QToolButton* DocumentForm::addNameButton(QWidget* owner, TDM& dm, Messages& messages, const char* name,
                                         const QString& hint, QComboBox* combo, AddName adder) {
    auto* b = FormKit::named<QToolButton>(name, combo->parentWidget());
    b->setText(QStringLiteral("+"));
    b->setToolTip(hint);
    connect(b, &QToolButton::clicked, owner, [owner, &dm, &messages, combo, adder] {
        guarded(messages, Messages::SaveFailed(), [&] {
            const std::optional<QString> added = adder(owner, dm, messages);
            if (!added || added->isEmpty()) return;
            combo->addItem(*added);
            combo->setCurrentIndex(combo->count() - 1);
        });
    });
    return b;
}

// ---------------------------------------------------------------- closing

bool DocumentForm::FormCloseQuery() {
    // Whether the form may close is left to the lines editor, asked with this form's close
    // question.
    return lines_->confirmClose(config_.closeQuestion);
}

// The line panel is hidden, then the scratch lines of this form's key are deleted; a failure there
// is reported under the save-failure title.
void DocumentForm::FormClose() {
    Panel3->hide();
    guarded(messages_, Messages::SaveFailed(), [&] { ScratchLines::clear(dm_.db(), linesKey_); });
}

void DocumentForm::FormKeyDown(QKeyEvent*) {
    // The keys reach the form's own key handling (DialogKeys) from the
    // focused control; nothing more to do when the host passes them on.
}
