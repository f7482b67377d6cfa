/*
 * Implements the purchase receipt and the purchase return in one class, told apart by kind_. The
 * constructor builds the supplier and warehouse header over DocumentForm, fills the three lookup
 * boxes and loads the default supplier before init(). The DocumentForm base then calls back
 * through the overrides for numbering, renumbering on a date change, the part picker, the preview,
 * saving and opening. Each of these builds a Purchase::PurchaseHeader from the widgets with
 * header() and hands it to a Purchase function. ghsId_ and tempId_ carry the chosen supplier and
 * the linked draft between those calls, and NextSheet clears both.
 */
#include "TF_P_Purchase.h"

#include "TF_Hint.h"
#include "TF_OpenTempSheet.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "linegrid.h"
#include "linequantity.h"
#include "messages.h"
#include "modal.h"
#include "namelists.h"
#include "numberedit.h"
#include "reopen.h"
#include "settlementmethods.h"
#include "tdm.h"
#include "waitcursor.h"
#include "warehouses.h"

#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Maps the kind's Purchase::Config onto the generic form settings. The purchase prices its lines
// from the purchase price list, and the return prices them from stock.
DocumentFormConfig formConfig(Purchase::Kind kind) {
    const Purchase::Config& s = Purchase::config(kind);
    DocumentFormConfig c;
    c.formName = s.formName;
    c.caption = s.caption;
    c.closeQuestion = s.closeQuestion;
    c.templateFile = s.templateFile;
    c.priceList = kind == Purchase::Kind::Purchase ? PriceList::Purchase : PriceList::Stock;
    c.dueCaption = s.dueCaption;
    c.paidCaption = s.paidCaption;
    c.openHint = s.openHint;
    // The return's grid menu drops down from its menu button only.
    c.rightClickMenu = kind == Purchase::Kind::Purchase;
    // Picks the line quantity rules of the kind, so the return's lines follow return rules.
    c.lines = kind == Purchase::Kind::Purchase ? LineQuantity::Document::Purchase
                                               : LineQuantity::Document::PurchaseReturn;
    return c;
}

// Selects the entry equal to `text`; none when it is not in the list.
void selectText(QComboBox* combo, const QString& text) {
    // When nothing matches, findText gives -1 and setCurrentIndex(-1) clears the box.
    // Qt::MatchFixedString compares without regard to case unless Qt::MatchCaseSensitive is added.
    combo->setCurrentIndex(combo->findText(text, Qt::MatchFixedString));
}

} // namespace

// The public constructor always makes the receipt; TF_P_TH reaches the protected one with
// Kind::Return.
TF_P_Purchase::TF_P_Purchase(TDM& dm, Messages& messages, QWidget* parent)
    : TF_P_Purchase(dm, messages, Purchase::Kind::Purchase, parent) {}

// The order matters. The header widgets must exist before fillLists fills them, followRenames
// needs the filled boxes, and SelectGhs with an empty code loads the default supplier before
// init() runs.
TF_P_Purchase::TF_P_Purchase(TDM& dm, Messages& messages, Purchase::Kind kind, QWidget* parent)
    : DocumentForm(dm, messages, formConfig(kind), parent), kind_(kind) {
    buildHeader();
    fillLists();
    NameLists::followRenames(AdvComboBox1, ListedName::Warehouse);
    NameLists::followRenames(AdvComboBox2, ListedName::Employee);
    NameLists::followRenames(AdvComboBox3, ListedName::Settlement);
    SelectGhs(QString());
    const OperatorContext& ctx = dm.context();
    // Whether price and date may be edited comes from the operator's rights for this kind.
    setPriceEditable(Purchase::mayEditPrice(ctx, kind_));
    setDateEditable(Purchase::mayChangeDate(ctx, kind_));
    init();
}

void TF_P_Purchase::buildHeader() {
    QWidget* h = HeaderPanel;
    QGridLayout* grid = headerGrid();
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", h);
    AdvEdit1->setToolTip(QStringLiteral("可以输入供货商编号、名称或名称简拼查询"));
    // Lets eventFilter turn Enter, Space or a double click in the supplier box into the picker.
    AdvEdit1->installEventFilter(this);
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", h);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(QStringLiteral("查找供货商"));
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_P_Purchase::FindSupplier);
    AdvEdit3 = FormKit::named<QLineEdit>("AdvEdit3", h);
    // The contact fields are read-only because showSupplier fills them from the supplier record.
    AdvEdit3->setReadOnly(true);
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", h);
    AdvEdit2->setReadOnly(true);
    AdvEdit16 = FormKit::named<QLineEdit>("AdvEdit16", h);
    AdvEdit4 = FormKit::named<AmountEdit>("AdvEdit4", h);
    AdvEdit4->setReadOnly(true);
    AdvEdit4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    Label4 = FormKit::fieldLabel(QStringLiteral("我方欠款："), h);
    Label4->setObjectName(QStringLiteral("Label4"));

    const QString form = config().formName;
    // Each box remembers its last choice under this form's name, so the receipt and the return
    // keep separate choices.
    AdvComboBox1 = new RememberedCombo(form, "AdvComboBox1", h);
    AdvComboBox2 = new RememberedCombo(form, "AdvComboBox2", h);
    AdvComboBox3 = new RememberedCombo(form, "AdvComboBox3", h);
    // Choosing the return's warehouse after lines were taken locks it.
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { linesChanged(); });
    SpeedButton11 = plusButton("SpeedButton11", QStringLiteral("添加经办人"), AdvComboBox2, &addEmployee);
    SpeedButton12 =
        plusButton("SpeedButton12", QStringLiteral("添加付款方式"), AdvComboBox3, &addSettlementMethod);

    FormKit::addRow(grid, 0, 0, QStringLiteral("供货商名称："), AdvEdit1, SpeedButton1);
    FormKit::addRow(grid, 0, 1, QStringLiteral("联系人："), AdvEdit3);
    FormKit::addRow(grid, 0, 2, QStringLiteral("联系电话："), AdvEdit2);
    grid->addWidget(Label4, 0, 6);
    grid->addWidget(AdvEdit4, 0, 7);
    FormKit::addRow(grid, 1, 0, QStringLiteral("联系地址："), AdvEdit16);
    FormKit::addRow(grid, 1, 1, QStringLiteral("单号："), AdvEdit6);
    FormKit::addRow(grid, 1, 2, QStringLiteral("日期："), DateTimePicker2);
    FormKit::addRow(grid, 2, 0, QStringLiteral("仓库："), AdvComboBox1);
    FormKit::addRow(grid, 2, 1, QStringLiteral("经办人："), AdvComboBox2, SpeedButton11);
    FormKit::addRow(grid, 2, 2, QStringLiteral("付款方式："), AdvComboBox3, SpeedButton12);
    // Only columns 1, 3, 5 and 7 take spare width; the balance field sits in column 7.
    for (int c : {1, 3, 5, 7})
        grid->setColumnStretch(c, 1);
    AdvEdit1->setMinimumWidth(200);

    AdvEdit7 = FormKit::named<QLineEdit>("AdvEdit7", this);
    AdvEdit12 = FormKit::named<QLineEdit>("AdvEdit12", this);
    QGridLayout* foot = footerGrid();
    FormKit::addRow(foot, 1, 0, QStringLiteral("发票号："), AdvEdit7);
    QLabel* remark = FormKit::fieldLabel(QStringLiteral("备注："), this);
    foot->addWidget(remark, 1, 2);
    foot->addWidget(AdvEdit12, 1, 3, 1, 5);

    // Enter: 仓库 → 发票号; 实付 → 优惠 → 经办人 → 付款方式 → 备注 → "保存(F5)".
    keys()->setEnterOrder(
        {AdvComboBox1, AdvEdit7, AdvEdit9, AdvEdit10, AdvComboBox2, AdvComboBox3, AdvEdit12, Button1});
}

void TF_P_Purchase::fillLists() {
    const OperatorContext& ctx = dm().context();
    // Only the operator's own warehouses are offered.
    AdvComboBox1->addItems(ctx.UserWarehouses);
    guarded(messages(), Messages::SystemInfo(), [&] {
        AdvComboBox2->addItems(Employees::activeNames(dm().db()));
        AdvComboBox3->addItems(SettlementMethods::names(dm().db()));
    });
    // A remembered text no longer in its list leaves the box empty.
    for (RememberedCombo* combo : {AdvComboBox1, AdvComboBox2, AdvComboBox3}) {
        combo->setCurrentIndex(-1);
        combo->restore();
    }
}

// ------------------------------------------------------------- supplier

void TF_P_Purchase::SelectGhs(const QString& code) {
    // The wait cursor covers both the supplier query and filling the header.
    guarded(messages(), Messages::SystemInfo(), [&] {
        WaitCursor wait;
        showSupplier(Purchase::SelectGhs(dm().db(), code));
    });
}

void TF_P_Purchase::showSupplier(const Purchase::SupplierInfo& s) {
    // ghsId_ is what later saves and refreshes use; an empty id means no supplier is chosen.
    ghsId_ = s.id;
    // ghsName_ keeps the text the box was filled with, so that followName can later compare
    // against it.
    ghsName_ = s.name;
    // Long names and addresses show from their start.
    for (auto [edit, text] :
         {std::pair{AdvEdit1, s.name}, {AdvEdit3, s.linkman}, {AdvEdit2, s.tel}, {AdvEdit16, s.address}}) {
        edit->setText(text);
        edit->setCursorPosition(0);
    }
    // Label4 switches between 我方欠款 and 我方预付 together with the balance it shows.
    Label4->setText(s.balanceCaption());
    AdvEdit4->setValue(s.balanceShown());
}

void TF_P_Purchase::booksChanged(Changes what) {
    // The supplier's balance as it stands (a payment, a posting elsewhere).
    if (what & (Change::PartnerBalances | Change::Documents) && !ghsId_.isEmpty()) {
        const Purchase::SupplierInfo s = Purchase::SelectGhs(dm().db(), ghsId_);
        // A record with a different id means the code no longer resolves to this supplier, and
        // then the header is left as it is.
        if (s.id == ghsId_) {
            // Renamed elsewhere: the new name, as the posting stores it.
            FormKit::followName(AdvEdit1, ghsName_, s.name);
            Label4->setText(s.balanceCaption());
            AdvEdit4->setValue(s.balanceShown());
        }
    }
    // A warehouse, employee or settlement method added, renamed or deleted elsewhere.
    if (what & (Change::LookupLists | Change::Operators)) {
        refillLookups(dm(), AdvComboBox1, AdvComboBox2, AdvComboBox3);
        // refillLookups rebuilds the boxes, so the warehouse lock is applied again from the
        // current line count.
        lockWarehouse(AdvComboBox1, !Purchase::warehouseEditable(kind_, lineCount() > 0));
    }
}

void TF_P_Purchase::FindSupplier() {
    guarded(messages(), Messages::SystemInfo(), [&] {
        const std::optional<Suppliers::SupplierRecord> chosen = Pickers::pickSupplier(this, dm());
        // A cancelled picker returns no record and leaves the header untouched.
        if (!chosen) return;
        SelectGhs(chosen->Provide_id);
        // Focus moves to the warehouse, the first stop in the Enter order.
        AdvComboBox1->setFocus();
    });
}

bool TF_P_Purchase::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AdvEdit1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                FindSupplier();
                // Returning true consumes the event, so Enter or Space never reaches the edit as
                // typed input.
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            FindSupplier();
            return true;
        }
    }
    // Every other event and widget is handled by the base form.
    return DocumentForm::eventFilter(watched, event);
}

// ------------------------------------------------------------- document

Purchase::PurchaseHeader TF_P_Purchase::header() const {
    Purchase::PurchaseHeader h;
    h.kind = kind_;
    h.number = number();
    h.linesKey = linesKey();
    h.date = date();
    h.supplierId = ghsId_;
    // The supplier name is the box's current text rather than ghsName_.
    h.supplierName = AdvEdit1->text();
    h.warehouse = AdvComboBox1->currentText();
    h.handler = AdvComboBox2->currentText();
    h.settlement = AdvComboBox3->currentText();
    h.invoiceNo = AdvEdit7->text();
    h.remark = AdvEdit12->text();
    // The draft id ties a save back to the draft the lines came from.
    h.draftId = tempId_;
    h.paid = paid();
    h.discount = discount();
    return h;
}

std::optional<QString> TF_P_Purchase::nextNumber(const QDate& d) {
    return Purchase::nextNumber(dm().db(), kind_, d, dm().context());
}

DocumentForm::Renumbered TF_P_Purchase::renumber(const QString& number, const QDate& newDate) {
    const Purchase::DateChange c = Purchase::changeDate(dm().db(), number, newDate, dm().context(), kind_);
    return {c.number, c.refusal};
}

Check TF_P_Purchase::checkAddParts() {
    return Purchase::checkAddLines(header());
}

Pickers::PartRequest TF_P_Purchase::partRequest() {
    Pickers::PartRequest r;
    r.linesKey = linesKey();
    r.partnerId = ghsId_;
    r.partnerName = AdvEdit1->text();
    // A purchase picks parts for the supplier, e.g. with the caption "选择配件(供货商：X)". A return picks
    // from the chosen warehouse, e.g. "选择配件 当前仓库(总库)".
    if (kind_ == Purchase::Kind::Purchase) {
        r.mode = Pickers::PartRequest::Mode::Purchase;
        r.caption = QStringLiteral("选择配件");
        if (!r.partnerName.isEmpty()) r.caption += QStringLiteral("(供货商：") + r.partnerName + ')';
    } else {
        r.mode = Pickers::PartRequest::Mode::PurchaseReturn;
        r.warehouse = AdvComboBox1->currentText();
        r.caption = QStringLiteral("选择配件 当前仓库(") + r.warehouse + ')';
    }
    return r;
}

void TF_P_Purchase::linesChanged() {
    // The warehouse is locked or unlocked from the line count on every change, first line and last
    // line alike.
    const bool hasLines = lineCount() > 0;
    // Lines taken from a posted purchase may arrive before a warehouse is
    // chosen: the box then stays open until one is.
    lockWarehouse(AdvComboBox1, !Purchase::warehouseEditable(kind_, hasLines));
    if (!hasLines) tempId_.clear(); // the link to a draft goes with the last line
}

PrintJob TF_P_Purchase::job(const Purchase::PurchaseDocument& doc, const QString& number,
                            bool preview) const {
    const Purchase::Config& s = Purchase::config(kind_);
    const Purchase::PurchaseHeader& h = doc.header;
    PrintJob j;
    j.templateFile = config().templateFile;
    j.lines = linesDataSet();
    j.set(QStringLiteral("供货商"), h.supplierName);
    // The contact fields come from the edits because PurchaseHeader carries none of them.
    j.set(QStringLiteral("联系人"), AdvEdit3->text());
    j.set(QStringLiteral("联系电话"), AdvEdit2->text());
    j.set(QStringLiteral("联系地址"), AdvEdit16->text());
    j.set(QStringLiteral("日期"), h.date.toString(QStringLiteral("yyyy-MM-dd")));
    j.set(QStringLiteral("单号"), number);
    // The warehouse, due and paid variables come from the kind's config, so each template gets its
    // own names.
    j.set(s.warehouseVariable, h.warehouse);
    j.set(QStringLiteral("经办人"), h.handler);
    // The due amount and the debt come from the loaded document, and the paid and discount amounts
    // from its header, all with two decimals.
    j.set(s.dueVariable, doc.payable().format(2));
    j.set(s.paidVariable, h.paid.format(2));
    j.set(QStringLiteral("优惠金额"), h.discount.format(2));
    j.set(QStringLiteral("欠款金额"), doc.debt().format(2));
    j.set(QStringLiteral("备注"), h.remark);
    if (preview) j.set(QStringLiteral("发票号"), h.invoiceNo);
    j.set(QStringLiteral("结算方式"), h.settlement);
    return j;
}

PrintJob TF_P_Purchase::previewJob() {
    // The preview loads the document from the database and prints under the number that load
    // returns.
    const Purchase::PurchaseDocument doc = Purchase::load(dm().db(), header());
    return job(doc, doc.header.number, true);
}

// ----------------------------------------------------------------- save

void TF_P_Purchase::saveDocument() {
    Purchase::PurchaseDocument doc = Purchase::load(dm().db(), header());
    // A Check that tests true is a refusal; in that case nothing is asked and nothing is stored.
    if (const Check refusal = Purchase::checkSave(dm().db(), doc)) {
        refuse(refusal);
        return;
    }
    // The supplier's current name is the one stored.
    AdvEdit1->setText(doc.header.supplierName);
    AdvEdit1->setCursorPosition(0);

    const Purchase::Config& s = Purchase::config(kind_);
    SaveModePrompt prompt;
    prompt.dueCaption = s.dueCaption;
    prompt.paidCaption = s.paidCaption;
    prompt.discountCaption = s.discountCaption;
    prompt.debtCaption = s.debtCaption;
    prompt.due = doc.payable();
    prompt.paid = doc.header.paid;
    prompt.discount = doc.header.discount;
    prompt.debt = doc.debt();
    // The posting choice is offered only when the operator may post this kind.
    prompt.postAllowed = Purchase::mayPost(dm().context(), kind_);
    const std::optional<TDocumentSaveMode> mode = askSaveMode(this, prompt);
    // No mode means the prompt was cancelled, and the document stays on the form.
    if (!mode) return;

    if (*mode == TDocumentSaveMode::dsmDraft) {
        WaitCursor wait;
        const Purchase::DraftResult r = Purchase::saveDraft(dm().db(), doc);
        // tempId_ takes the draft id before the failure check, so it is kept even when the draft
        // was not saved.
        tempId_ = doc.header.draftId; // the next attempt writes the same draft
        // The normal cursor returns before any failure message appears.
        wait.restore();
        if (!r.saved) {
            showSaveFailure(r.error);
            return;
        }
        NextSheet();
        return;
    }

    // The lines are printed after the posting has removed them.
    PrintJob print = job(doc, doc.header.number, false);
    // The number shown before posting is kept so that tellStoredNumber can report a different
    // stored number.
    const QString shownNumber = doc.header.number;
    WaitCursor wait;
    const Purchase::PostResult r = Purchase::post(dm(), doc, messages());
    wait.restore();
    switch (r.status) {
    case Purchase::PostResult::Status::Posted: {
        // The posted number and the supplier name as posted replace the values set when the job
        // was built.
        print.set(QStringLiteral("单号"), r.number);
        print.set(QStringLiteral("供货商"), doc.header.supplierName); // as posted
        const std::optional<QString> printFailure = printPosted(print);
        // The form moves to a new sheet before the number and print messages appear, so a print
        // failure never keeps the posted document on screen.
        NextSheet();
        tellStoredNumber(shownNumber, r.number);
        showPrintFailure(printFailure);
        break;
    }
    case Purchase::PostResult::Status::Refused:
        refuse(r.refusal);
        break;
    case Purchase::PostResult::Status::Failed:
        showSaveFailure(r.error);
        break;
    case Purchase::PostResult::Status::Short:
    // On Short and Declined nothing more happens here; the document stays on the form.
    case Purchase::PostResult::Status::Declined:
        break;
    }
}

void TF_P_Purchase::NextSheet() {
    // Clears the invoice, the remark and the draft link, then loads the default supplier before
    // the base resets the rest.
    AdvEdit7->clear();
    AdvEdit12->clear();
    tempId_.clear();
    SelectGhs(QString());
    DocumentForm::NextSheet();
}

// ----------------------------------------------------------------- open

void TF_P_Purchase::openDocument() {
    const Reopen::Caller caller = Reopen::caller(Purchase::config(kind_).moveKind);
    QStringList handlers;
    // The dialog is offered the same handler names as the 经办人 box.
    for (int i = 0; i < AdvComboBox2->count(); ++i)
        handlers << AdvComboBox2->itemText(i);
    TF_OpenTempSheet dialog(dm(), messages(), caller, handlers, this);
    if (runModal(dialog) != QDialog::Accepted) return;

    // The current header goes to the open functions together with the chosen id.
    const Purchase::PurchaseHeader current = header();
    const Purchase::OpenResult r =
        dialog.chosenTab() == Reopen::Tab::Purchases
            ? Purchase::openPurchase(dm().db(), current, dialog.chosenId(), dm().context())
            : Purchase::openDraft(dm().db(), current, dialog.chosenId(), dm().context());
    if (!r.opened) {
        messages().information(Reopen::OpenFailedCaption, r.error);
        return;
    }
    const Purchase::PurchaseHeader& h = r.header;
    // The warehouse and handler boxes are reselected only when the values differ; a name missing
    // from the list leaves the box empty.
    if (h.warehouse != current.warehouse) selectText(AdvComboBox1, h.warehouse);
    if (h.handler != current.handler) selectText(AdvComboBox2, h.handler);
    AdvEdit7->setText(h.invoiceNo);
    AdvEdit12->setText(h.remark);
    if (!r.supplier.id.isEmpty())
        showSupplier(r.supplier);
    else if (kind_ == Purchase::Kind::Purchase)
        showSupplier({}); // the draft's supplier is gone
    else
        ghsId_.clear(); // the return keeps the supplier texts it showed
    // The date is set only when it differs from the form's date.
    if (h.date != date()) setDateQuietly(h.date);
    setNumber(h.number);
    // The opened document's draft id becomes the link used by the next save.
    tempId_ = h.draftId;
    // Focus goes to 实付, the payment field, which is the next step in the Enter order.
    AdvEdit9->setFocus();
}

// ------------------------------------------------------------------- TH

TF_P_TH::TF_P_TH(TDM& dm, Messages& messages, QWidget* parent)
    : TF_P_Purchase(dm, messages, Purchase::Kind::Return, parent) {}
