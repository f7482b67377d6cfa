/*
 * Shows one kind of stock document on top of DocumentForm. formConfig turns the kind's
 * StockDocument configuration into the base form's settings before the base is constructed. The
 * constructor then builds the header controls and only after that calls init(). The overridden
 * hooks supply numbering, renumbering on a date change, part picking from the warehouse's stock,
 * print preview, refilling the lists after outside changes, and locking the warehouse while there
 * are lines. saveDocument loads the document from the header, posts it under a wait cursor, and
 * acts on the posting's status.
 */
#include "TF_StockDocument.h"

#include "employees.h"
#include "formkit.h"
#include "messages.h"
#include "namelists.h"
#include "rightstable.h"
#include "tdm.h"
#include "waitcursor.h"
#include "warehouses.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimer>

namespace {

// The posting asks its shortage question under the hourglass: each box shows
// the ordinary cursor while it is open.
class ArrowForBoxes : public Messages {
public:
    explicit ArrowForBoxes(Messages& inner) : inner_(inner) {}
    void information(const QString& caption, const QString& text) override {
        Arrow a;
        inner_.information(caption, text);
    }
    bool question(const QString& caption, const QString& text) override {
        Arrow a;
        return inner_.question(caption, text);
    }
    Answer questionWithCancel(const QString& caption, const QString& text) override {
        Arrow a;
        return inner_.questionWithCancel(caption, text);
    }
    void error(const QString& caption, const QString& text) override {
        Arrow a;
        inner_.error(caption, text);
    }
    void noPermission() override {
        Arrow a;
        inner_.noPermission();
    }

private:
    struct Arrow {
        // Override cursors stack in Qt: the arrow is pushed over the waiting cursor, and the
        // destructor pops back to it, even if the box call throws.
        Arrow() { QApplication::setOverrideCursor(Qt::ArrowCursor); }
        ~Arrow() { QApplication::restoreOverrideCursor(); }
        // Copying is deleted so that each push is matched by exactly one restore.
        Arrow(const Arrow&) = delete;
        Arrow& operator=(const Arrow&) = delete;
    };
    Messages& inner_;
};

} // namespace

// This runs in the base-class initializer, before kind_ is set, so it works only from its kind
// parameter.
DocumentFormConfig TF_StockDocument::formConfig(StockDocument::Kind kind) {
    const StockDocument::Config& sc = StockDocument::config(kind);
    DocumentFormConfig c;
    c.formName = sc.formName;
    c.caption = sc.caption;
    c.closeQuestion = sc.closeQuestion;
    c.templateFile = sc.templateFile;
    c.dateControl = StockDocument::Field::Date;
    c.importColumn = false;
    // The line price is the warehouse's cost when the part was picked.
    c.priceEditable = false;
    c.priceList = std::nullopt;
    c.priceCaption = QStringLiteral("成本价：");
    c.amounts = false;
    c.openButton = false;
    c.lines = StockDocument::lineDocument(kind);
    return c;
}

TF_StockDocument::TF_StockDocument(TDM& dm, Messages& messages, StockDocument::Kind kind, QWidget* parent)
    : DocumentForm(dm, messages, formConfig(kind), parent), kind_(kind) {
    buildHeader();
    // init() runs after buildHeader, so the header controls already exist when it runs.
    init();
}

void TF_StockDocument::buildHeader() {
    const StockDocument::Config& sc = stockConfig();
    const QString form = sc.formName;
    QWidget* panel = HeaderPanel;
    QGridLayout* g = headerGrid();

    TitleLabel = FormKit::named<QLabel>("TitleLabel", panel);
    TitleLabel->setText(sc.title);
    TitleLabel->setAlignment(Qt::AlignCenter);
    QFont big = TitleLabel->font();
    // The title font is 1.6 times the default size, for example 9 pt becomes 14.4 pt.
    big.setPointSizeF(big.pointSizeF() * 1.6);
    big.setBold(true);
    TitleLabel->setFont(big);
    // The title spans all six grid columns, that is the three label and field pairs.
    g->addWidget(TitleLabel, 0, 0, 1, 6);

    // The note's warehouse is chosen again at the next opening; a transfer's
    // sending warehouse is not.
    RememberedCombo* noteWarehouse = nullptr;
    if (sc.twoWarehouses())
        AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", panel);
    else
        AdvComboBox1 = noteWarehouse = new RememberedCombo(form, "AdvComboBox1", panel);
    auto* handler = new RememberedCombo(form, "AdvComboBox2", panel);
    AdvComboBox2 = handler;
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", panel);
    AdvEdit2->setMaxLength(255);

    AdvComboBox1->addItems(dm().context().UserWarehouses);
    // The index is cleared before restore(), so when nothing is restored no warehouse is
    // preselected.
    AdvComboBox1->setCurrentIndex(-1);
    if (noteWarehouse) noteWarehouse->restore();
    AdvComboBox2->addItems(Employees::activeNames(dm().db()));
    AdvComboBox2->setCurrentIndex(-1);
    handler->restore();

    NameLists::followRenames(AdvComboBox1, ListedName::Warehouse);
    NameLists::followRenames(AdvComboBox2, ListedName::Employee);
    // Chosen again after its warehouse was gone: the lines lock it again.
    connect(AdvComboBox1, &QComboBox::activated, this, [this] { linesChanged(); });
    if (sc.twoWarehouses()) {
        AdvComboBox3 = FormKit::named<QComboBox>("AdvComboBox3", panel);
        NameLists::followRenames(AdvComboBox3, ListedName::Warehouse);
        // The receiving warehouse may be any warehouse, while the sending one is limited to the
        // user's own warehouses.
        AdvComboBox3->addItems(Warehouses::names(dm().db()));
        AdvComboBox3->setCurrentIndex(-1);
        FormKit::addRow(g, 1, 0, sc.warehouseLabel, AdvComboBox1);
        FormKit::addRow(g, 1, 1, StockDocument::ReceivingLabel, AdvComboBox3);
        FormKit::addRow(g, 1, 2, QStringLiteral("日期："), DateTimePicker2);
        FormKit::addRow(g, 2, 0, QStringLiteral("经办人："), AdvComboBox2);
        FormKit::addRow(g, 2, 1, QStringLiteral("备注："), AdvEdit2);
        FormKit::addRow(g, 2, 2, QStringLiteral("单号："), AdvEdit6);
        keys()->setEnterOrder({AdvComboBox1, AdvComboBox3, AdvComboBox2, AdvEdit2});
    } else {
        FormKit::addRow(g, 1, 0, sc.warehouseLabel, AdvComboBox1);
        FormKit::addRow(g, 1, 1, QStringLiteral("日期："), DateTimePicker2);
        FormKit::addRow(g, 1, 2, QStringLiteral("单号："), AdvEdit6);
        FormKit::addRow(g, 2, 0, QStringLiteral("经办人："), AdvComboBox2);
        g->addWidget(FormKit::fieldLabel(QStringLiteral("备注："), panel), 2, 2);
        g->addWidget(AdvEdit2, 2, 3, 1, 3);
        keys()->setEnterOrder({AdvComboBox1, AdvComboBox2, AdvEdit2});
    }
    // Columns 1, 3 and 5 hold the fields and take the extra width; the labels stay in 0, 2 and 4.
    for (int column : {1, 3, 5})
        g->setColumnStretch(column, 1);

    // Without the right the document is dated today.
    setDateEditable(rightAllowed(dm().context(), strEditDocDate));
}

StockDocument::Header TF_StockDocument::header() const {
    StockDocument::Header h;
    h.kind = kind_;
    h.number = number();
    // The lines key ties the header to the lines picked for this document.
    h.linesKey = linesKey();
    h.date = date();
    h.warehouse = AdvComboBox1->currentText();
    // The receiving warehouse is set only for two-warehouse kinds; for other kinds it stays
    // default.
    if (AdvComboBox3) h.receiving = AdvComboBox3->currentText();
    h.handler = AdvComboBox2->currentText();
    h.remark = AdvEdit2->text();
    return h;
}

// ------------------------------------------------------------------ hooks

std::optional<QString> TF_StockDocument::nextNumber(const QDate& date) {
    return StockDocument::nextNumber(dm().db(), kind_, date, dm().context());
}

DocumentForm::Renumbered TF_StockDocument::renumber(const QString& number, const QDate& newDate) {
    StockDocument::Header h = header();
    // The header is sent with the number passed in rather than the one on the form, and changeDate
    // returns the new number or a refusal.
    h.number = number;
    const StockDocument::DateChange change = StockDocument::changeDate(dm().db(), h, newDate, dm().context());
    return {change.number, change.refusal};
}

Check TF_StockDocument::checkAddParts() {
    return StockDocument::checkAddParts(header());
}

Pickers::PartRequest TF_StockDocument::partRequest() {
    Pickers::PartRequest r;
    r.mode = Pickers::PartRequest::Mode::Stock;
    r.linesKey = linesKey();
    r.warehouse = AdvComboBox1->currentText();
    // For example, warehouse 总库 gives the caption "选择配件 当前仓库(总库)".
    r.caption = QStringLiteral("选择配件 当前仓库(") + r.warehouse + QLatin1Char(')');
    r.quantityLabel = stockConfig().pickerQuantityLabel;
    return r;
}

void TF_StockDocument::afterPartsAdded() {
    // On to the next field of the header.
    if (AdvComboBox3)
        AdvComboBox3->setFocus();
    else
        AdvComboBox2->setFocus();
}

PrintJob TF_StockDocument::previewJob() {
    return StockDocument::printJob(dm().db(), header());
}

void TF_StockDocument::booksChanged(Changes what) {
    // A warehouse or employee added, renamed or deleted elsewhere.
    if (!(what & (Change::LookupLists | Change::Operators))) return;
    refillLookups(dm(), AdvComboBox1, AdvComboBox2, nullptr);
    // AdvComboBox3 exists only for two-warehouse kinds.
    if (AdvComboBox3) {
        const QStringList warehouses = Warehouses::names(dm().db());
        refillList(AdvComboBox3, warehouses, warehouses);
    }
    // The lock is applied again after the refill, because refilling may have changed the warehouse
    // combo.
    linesChanged();
}

void TF_StockDocument::linesChanged() {
    // The lines carry the costs of the (sending) warehouse.
    lockWarehouse(AdvComboBox1, lineCount() > 0);
}

void TF_StockDocument::showEvent(QShowEvent* event) {
    DocumentForm::showEvent(event);
    // The focus is placed only on the first show, not each time the form reappears.
    if (shownOnce_) return;
    shownOnce_ = true;
    // The operator starts at the warehouse; with lines it is locked, and the
    // handler comes first.
    QTimer::singleShot(0, this, [this] {
        if (AdvComboBox1->isEnabled())
            AdvComboBox1->setFocus();
        else
            AdvComboBox2->setFocus();
    });
}

// ------------------------------------------------------------------- save

void TF_StockDocument::saveDocument() {
    // A date typed but not confirmed yet renumbers the document first.
    if (DateTimePicker2->hasFocus()) DateTimePicker2->interpretText();

    // shownNumber keeps the number the form showed, so tellStoredNumber can compare it with the
    // number the posting stored.
    StockDocument::Document doc = StockDocument::load(dm().db(), header());
    const QString shownNumber = doc.header.number;
    StockDocument::PostResult r;
    {
        // The block ends the wait cursor before any result is shown.
        WaitCursor wait;
        ArrowForBoxes boxes(messages());
        r = StockDocument::post(dm(), doc, boxes);
    }
    using Status = StockDocument::PostResult::Status;
    switch (r.status) {
    case Status::Posted: {
        // Printing uses the posting's result before NextSheet; any print failure is held and shown
        // after the number message.
        const std::optional<QString> printFailure = printPosted(r.print);
        NextSheet();
        tellStoredNumber(shownNumber, r.number);
        showPrintFailure(printFailure);
        break;
    }
    case Status::Refused:
        refuse(r.refusal);
        break;
    // A shortage has already been reported through boxes during the posting.
    case Status::Short:    // shown by the posting
    case Status::Declined: // the operator said No
        break;
    case Status::Failed:
        showSaveFailure(r.error);
        break;
    }
}
