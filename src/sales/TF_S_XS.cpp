/*
 * Builds one sale or sale-return form on DocumentForm, the kind fixed at construction. The
 * constructor lays out three header rows (the customer, the document, and a hidden details row)
 * and the footer fields. It then fills the warehouse, handler and settlement lists, restores the
 * remembered choices and applies the rights. The customer is held in customer_: SelectKH loads it
 * and showCustomer displays it. header() combines it with the combos and footer boxes, and
 * document() loads the lines for that header. Saving checks the document, asks for draft or post,
 * then calls Sales::saveDraft or Sales::post. openDocument copies lines from a draft or a posted
 * sale. draftId_ ties the form to its draft.
 */
#include "TF_S_XS.h"

#include "TF_Hint.h"
#include "TF_OpenTempSheet.h"
#include "docnumbers.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "inifile.h"
#include "linegrid.h"
#include "linequantity.h"
#include "messages.h"
#include "modal.h"
#include "namelists.h"
#include "numberedit.h"
#include "reopen.h"
#include "reportengine.h"
#include "reportkit.h"
#include "rights.h"
#include "settlementmethods.h"
#include "sql.h"
#include "tdm.h"
#include "warehouses.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The key under which saveDocument writes the chosen customer's id, in the form's section.
const QString kCustomerKey = QStringLiteral("KH");
// The minimum width of every caption column in the header grids.
const int kLabelWidth = 84;

// A Sale lists sale lines and its open hint offers only drafts. Any other kind lists return lines,
// and its hint also offers sales.
DocumentFormConfig formConfig(Sales::Kind kind) {
    const Sales::Config& c = Sales::config(kind);
    DocumentFormConfig f;
    f.formName = c.formName;
    f.caption = c.caption;
    f.closeQuestion = c.closeQuestion;
    f.templateFile = c.templateFile;
    f.priceList = PriceList::Sales;
    f.priceCaption = QStringLiteral("售价：");
    f.dueCaption = c.dueCaption;
    f.paidCaption = c.paidCaption;
    f.openHint = kind == Sales::Kind::Sale ? QStringLiteral("打开临时保存的单据")
                                           : QStringLiteral("打开临时保存的单据、销售单");
    f.lines = kind == Sales::Kind::Sale ? LineQuantity::Document::Sale : LineQuantity::Document::SaleReturn;
    return f;
}

QLineEdit* readOnlyBox(const char* name, QWidget* parent) {
    auto* e = FormKit::named<QLineEdit>(name, parent);
    e->setReadOnly(true);
    return e;
}

QToolButton* smallButton(const char* name, const QString& text, const QString& hint, QWidget* parent) {
    auto* b = FormKit::named<QToolButton>(name, parent);
    b->setText(text);
    b->setToolTip(hint);
    return b;
}

// Three caption-and-field pairs per row; every header grid alike, so the
// rows of the customer, the document and the details line up.
QGridLayout* headerRowsGrid(QWidget* holder) {
    // Captions go in columns 0, 2 and 4 with the minimum width. Fields go in columns 1, 3 and 5,
    // each with stretch 1, so the three field columns share the leftover width equally in every
    // row grid.
    auto* grid = new QGridLayout(holder);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(4);
    for (int c = 0; c < 3; ++c) {
        grid->setColumnMinimumWidth(c * 2, kLabelWidth);
        grid->setColumnStretch(c * 2 + 1, 1);
    }
    return grid;
}

// The fields share their rows evenly, whatever their contents: the three
// header grids line up, and a field hidden for a return leaves no gap.
void evenFields(QGridLayout* grid) {
    // Tool buttons and check boxes keep their natural size. Any other field ignores its horizontal
    // size hint, so only stretch sets its width, with a floor of 100 pixels.
    const auto even = [](QWidget* w) {
        if (!w || qobject_cast<QToolButton*>(w) || qobject_cast<QCheckBox*>(w)) return;
        w->setSizePolicy(QSizePolicy::Ignored, w->sizePolicy().verticalPolicy());
        w->setMinimumWidth(100);
    };
    for (int i = 0; i < grid->count(); ++i) {
        int row = 0, column = 0, rows = 0, columns = 0;
        grid->getItemPosition(i, &row, &column, &rows, &columns);
        // Skips only captions. A field cell that holds a nested layout has each widget of that
        // layout evened too.
        if (column % 2 == 0) continue; // a caption
        QLayoutItem* item = grid->itemAt(i);
        even(item->widget());
        if (QLayout* box = item->layout())
            for (int j = 0; j < box->count(); ++j)
                even(box->itemAt(j)->widget());
    }
}

// Shared by every TF_S_XS. buildHeader enables N12 from its state at that moment, so a form built
// before an opener is set keeps the entry disabled.
TF_S_XS::AccountsOpener& accountsOpener() {
    static TF_S_XS::AccountsOpener opener;
    return opener;
}

// Sets a box's text showing its beginning, the whole text as its hint.
void showText(QLineEdit* box, const QString& text) {
    box->setText(text);
    // Puts the cursor at 0 so that a text longer than the box shows its start.
    box->setCursorPosition(0);
    box->setToolTip(text);
}

} // namespace

TF_S_XS::TF_S_XS(TDM& dm, Messages& messages, Sales::Kind kind, QWidget* parent)
    : DocumentForm(dm, messages, formConfig(kind), parent), kind_(kind) {
    // The header and the footer must exist before fillLists fills the combos and before restore
    // runs on them. restore runs after the items are in place.
    buildHeader();
    buildFooter();
    // Database failures while filling the lists or loading the default customer (an empty code) go
    // through guarded with messages.
    guarded(messages, Messages::SystemInfo(), [&] {
        fillLists();
        SelectKH(QString());
    });
    for (RememberedCombo* box : {AdvComboBox1, AdvComboBox2, AdvComboBox3})
        box->restore();
    // Keeps each list in step when a warehouse, employee or settlement method is renamed.
    NameLists::followRenames(AdvComboBox1, ListedName::Warehouse);
    NameLists::followRenames(AdvComboBox2, ListedName::Employee);
    NameLists::followRenames(AdvComboBox3, ListedName::Settlement);
    init();
    applyRights();
}

TF_S_XS::~TF_S_XS() = default;

// Replaces the shared opener. CustomerAccounts reads it at call time, but N12's enabled state was
// fixed when each form was built.
void TF_S_XS::setAccountsOpener(AccountsOpener opener) {
    accountsOpener() = std::move(opener);
}

// ------------------------------------------------------------------ layout

void TF_S_XS::buildHeader() {
    // The kind decides whether the due-date fields are shown and whether the setup button is
    // added.
    const bool sale = kind_ == Sales::Kind::Sale;
    auto* header = new QVBoxLayout;
    header->setContentsMargins(0, 0, 0, 0);
    header->setSpacing(4);
    headerGrid()->addLayout(header, 0, 0);

    // The customer.
    auto* customerRows = new QWidget(HeaderPanel);
    customerRows->setObjectName(QStringLiteral("CustomerRows"));
    QGridLayout* c = headerRowsGrid(customerRows);
    AdvEdit1 = readOnlyBox("AdvEdit1", customerRows);
    AdvEdit1->setPlaceholderText(QStringLiteral("回车或双击选择客户"));
    // eventFilter turns a double click, Return, Enter or Space on this read-only box into
    // FindCustomer, which is the only way to change the customer.
    AdvEdit1->installEventFilter(this);
    SpeedButton1 = smallButton("SpeedButton1", QStringLiteral("…"), QStringLiteral("查找客户"), customerRows);
    AdvEdit2 = readOnlyBox("AdvEdit2", customerRows);
    AdvEdit3 = readOnlyBox("AdvEdit3", customerRows);
    AdvEdit5 = readOnlyBox("AdvEdit5", customerRows);
    AdvEdit4 = FormKit::named<AmountEdit>("AdvEdit4", customerRows);
    AdvEdit4->setReadOnly(true);
    AdvEdit4->setAllowNegative(true);
    AdvEdit4->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    SpeedButton2 = smallButton("SpeedButton2", QStringLiteral("显示详细信息"), QString(), customerRows);
    FormKit::addRow(c, 0, 0, QStringLiteral("客户名称："), AdvEdit1, SpeedButton1);
    FormKit::addRow(c, 0, 1, QStringLiteral("联系人："), AdvEdit2);
    FormKit::addRow(c, 0, 2, QStringLiteral("联系电话："), AdvEdit3);
    FormKit::addRow(c, 1, 0, QStringLiteral("联系地址："), AdvEdit5);
    // Placed directly instead of through addRow, so showCustomer and booksChanged can change its
    // caption with the sign of the balance.
    Label8 = FormKit::fieldLabel(QStringLiteral("客户欠款："), customerRows);
    Label8->setObjectName(QStringLiteral("Label8"));
    c->addWidget(Label8, 1, 2);
    c->addWidget(AdvEdit4, 1, 3);
    c->addWidget(SpeedButton2, 1, 5, Qt::AlignRight);
    evenFields(c);
    header->addWidget(customerRows);

    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    N11 = PopupMenu2->addAction(QStringLiteral("客户详细信息"));
    N11->setObjectName(QStringLiteral("N11"));
    N12 = PopupMenu2->addAction(QStringLiteral("客户账务信息"));
    N12->setObjectName(QStringLiteral("N12"));
    // Enabled only when an opener was set before this form was built.
    N12->setEnabled(bool(accountsOpener()));
    connect(N11, &QAction::triggered, this, &TF_S_XS::ShowDetails);
    connect(N12, &QAction::triggered, this, &TF_S_XS::CustomerAccounts);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_S_XS::FindCustomer);
    connect(SpeedButton2, &QToolButton::clicked, this,
            [this] { PopupMenu2->popup(SpeedButton2->mapToGlobal(QPoint(0, SpeedButton2->height()))); });

    // The document: date, number, warehouse, handler, settlement, due date.
    DocumentRow = new QWidget(HeaderPanel);
    DocumentRow->setObjectName(QStringLiteral("DocumentRow"));
    QGridLayout* d = headerRowsGrid(DocumentRow);
    // The date and number fields come from the base; here they are only moved into the document
    // row.
    DateTimePicker2->setParent(DocumentRow);
    AdvEdit6->setParent(DocumentRow);
    AdvComboBox1 = new RememberedCombo(config().formName, "AdvComboBox1", DocumentRow);
    AdvComboBox2 = new RememberedCombo(config().formName, "AdvComboBox2", DocumentRow);
    AdvComboBox3 = new RememberedCombo(config().formName, "AdvComboBox3", DocumentRow);
    SpeedButton4 = plusButton("SpeedButton4", QStringLiteral("添加经办人"), AdvComboBox2, &addEmployee);
    SpeedButton5 =
        plusButton("SpeedButton5", QStringLiteral("添加付款方式"), AdvComboBox3, &addSettlementMethod);
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", DocumentRow);
    CheckBox1->setText(QStringLiteral("还款日期"));
    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", DocumentRow);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    // The due date defaults to one month from today and can be edited only while CheckBox1 is
    // ticked.
    DateTimePicker1->setDate(QDate::currentDate().addMonths(1));
    DateTimePicker1->setEnabled(false);
    connect(CheckBox1, &QCheckBox::toggled, DateTimePicker1, &QWidget::setEnabled);
    FormKit::addRow(d, 0, 0, QStringLiteral("日期："), DateTimePicker2);
    FormKit::addRow(d, 0, 1, QStringLiteral("单号："), AdvEdit6);
    FormKit::addRow(d, 0, 2, QStringLiteral("仓库："), AdvComboBox1);
    // Changing the warehouse reapplies the lock rule of updateWarehouseLock.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] { updateWarehouseLock(); });
    FormKit::addRow(d, 1, 0, QStringLiteral("经办人："), AdvComboBox2, SpeedButton4);
    FormKit::addRow(d, 1, 1, QStringLiteral("付款方式："), AdvComboBox3, SpeedButton5);
    if (sale) {
        auto* due = new QHBoxLayout;
        due->setSpacing(4);
        due->addWidget(CheckBox1);
        due->addWidget(DateTimePicker1, 1);
        // The check box and the date share the third field cell of row 1, and the caption column
        // beside it stays empty.
        d->addLayout(due, 1, 5);
    } else {
        // A return has no due date.
        CheckBox1->hide();
        DateTimePicker1->hide();
    }
    evenFields(d);
    header->addWidget(DocumentRow);

    // The customer's details, in place of the document row when asked for.
    DetailsRow = new QWidget(HeaderPanel);
    DetailsRow->setObjectName(QStringLiteral("DetailsRow"));
    QGridLayout* t = headerRowsGrid(DetailsRow);
    AdvEdit16 = readOnlyBox("AdvEdit16", DetailsRow);
    AdvEdit17 = readOnlyBox("AdvEdit17", DetailsRow);
    AdvEdit18 = readOnlyBox("AdvEdit18", DetailsRow);
    SpeedButton3 = smallButton("SpeedButton3", QStringLiteral("隐藏详细信息"), QString(), DetailsRow);
    FormKit::addRow(t, 0, 0, QStringLiteral("客户类型："), AdvEdit16);
    FormKit::addRow(t, 0, 1, QStringLiteral("业务员："), AdvEdit17);
    FormKit::addRow(t, 0, 2, QStringLiteral("备注："), AdvEdit18);
    t->addWidget(SpeedButton3, 1, 5, Qt::AlignRight);
    evenFields(t);
    connect(SpeedButton3, &QToolButton::clicked, this, &TF_S_XS::HideDetails);
    header->addWidget(DetailsRow);
    DetailsRow->hide();

    if (!sale) {
        // A return shows "单据设置" beside "打印单据" and has no column chooser.
        if (QAction* columns = PopupMenu1->findChild<QAction*>(QStringLiteral("N1")))
            columns->setVisible(false);
        auto* setup = new QToolButton(this);
        setup->setObjectName(QStringLiteral("SetupButton"));
        setup->setText(QStringLiteral("单据设置"));
        setup->setIcon(style()->standardIcon(QStyle::SP_FileDialogInfoView));
        setup->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        setup->setAutoRaise(true);
        connect(setup, &QToolButton::clicked, this, &DocumentForm::DocumentSetup);
        // Looks through the top layout for the first box row that holds PrintButton and inserts
        // the setup button right after it. If no row holds it, the button is never placed.
        for (int i = 0; layout() && i < layout()->count(); ++i) {
            auto* row = qobject_cast<QBoxLayout*>(layout()->itemAt(i)->layout());
            if (!row) continue;
            const int at = row->indexOf(PrintButton);
            if (at < 0) continue;
            row->insertWidget(at + 1, setup);
            break;
        }
    }
}

void TF_S_XS::buildFooter() {
    // The new boxes share AdvEdit8's parent, so AdvEdit8 must already exist. In footer row 1, the
    // invoice number takes columns 0 and 1, the remark caption column 2, and the remark box
    // columns 3 to 7.
    AdvEdit7 = FormKit::named<QLineEdit>("AdvEdit7", AdvEdit8->parentWidget());
    AdvEdit12 = FormKit::named<QLineEdit>("AdvEdit12", AdvEdit8->parentWidget());
    FormKit::addRow(footerGrid(), 1, 0, QStringLiteral("发票号："), AdvEdit7);
    auto* remark = FormKit::fieldLabel(QStringLiteral("备注："), AdvEdit12->parentWidget());
    remark->setBuddy(AdvEdit12);
    footerGrid()->addWidget(remark, 1, 2);
    footerGrid()->addWidget(AdvEdit12, 1, 3, 1, 5);
    // Enter moves the focus through the controls in this order.
    keys()->setEnterOrder(
        {AdvComboBox1, AdvEdit7, AdvEdit9, AdvEdit10, AdvComboBox2, AdvComboBox3, AdvEdit12, Button1});
}

void TF_S_XS::fillLists() {
    const QSqlDatabase db = dm().db();
    // Index -1 leaves nothing selected until restore, a customer's salesman or the operator picks
    // an entry.
    const auto fill = [](QComboBox* box, const QStringList& items) {
        box->clear();
        box->addItems(items);
        box->setCurrentIndex(-1);
    };
    // Only the warehouses held in the operator's context are offered.
    fill(AdvComboBox1, dm().context().UserWarehouses);
    fill(AdvComboBox2, Employees::activeNames(db));
    fill(AdvComboBox3, SettlementMethods::names(db));
}

void TF_S_XS::applyRights() {
    const OperatorContext& ctx = dm().context();
    // The price right is named by the kind's config; the date right is the same for both kinds.
    setPriceEditable(rightAllowed(ctx, RightsGroup::Sale, salesConfig().priceRight));
    setDateEditable(rightAllowed(ctx, RightsGroup::Sale, Sales::DateRight));
}

void TF_S_XS::selectEntry(QComboBox* box, const QString& text) {
    // MatchFixedString compares the whole text, ignoring case. When nothing matches, findText
    // gives -1, which clears the current selection.
    box->setCurrentIndex(box->findText(text, Qt::MatchFixedString));
}

// --------------------------------------------------------------- customer

void TF_S_XS::SelectKH(const QString& code) {
    // An empty code loads the default customer. The result replaces customer_ whole, including the
    // balance.
    customer_ = Sales::SelectKH(dm().db(), code);
    showCustomer();
}

void TF_S_XS::showCustomer() {
    showText(AdvEdit1, customer_.name);
    showText(AdvEdit2, customer_.linkman);
    showText(AdvEdit3, customer_.tel);
    showText(AdvEdit5, customer_.address);
    // The type box is cleared and never filled from customer_.
    AdvEdit16->clear();
    showText(AdvEdit17, customer_.salesman);
    showText(AdvEdit18, customer_.remark);
    Label8->setText(customer_.balanceCaption());
    AdvEdit4->setValue(customer_.balanceShown());
    // Only a non-empty salesman changes the handler. If the list lacks his name, selectEntry
    // clears the handler.
    if (!customer_.salesman.isEmpty()) selectEntry(AdvComboBox2, customer_.salesman);
}

void TF_S_XS::booksChanged(Changes what) {
    // The customer's balance as it stands (a receipt, a posting elsewhere);
    // what the form shows and was typed of him stays.
    if (what & (Change::PartnerBalances | Change::Documents) && !customer_.id.isEmpty()) {
        // The customer is re-read only when the id still comes back. If another record returns,
        // the form keeps its old balance.
        const Customers::CustomerInfo stored = Sales::SelectKH(dm().db(), customer_.id);
        if (stored.id == customer_.id) {
            // Renamed elsewhere: the new name, as the posting stores it.
            FormKit::followName(AdvEdit1, customer_.name, stored.name);
            customer_.balance = stored.balance;
            Label8->setText(customer_.balanceCaption());
            AdvEdit4->setValue(customer_.balanceShown());
        }
    }
    // A warehouse, employee or settlement method added, renamed or deleted elsewhere.
    if (what & (Change::LookupLists | Change::Operators)) {
        // The lists are refilled first, then the lock is reapplied to the warehouse now selected.
        refillLookups(dm(), AdvComboBox1, AdvComboBox2, AdvComboBox3);
        updateWarehouseLock();
    }
}

void TF_S_XS::FindCustomer() {
    guarded(messages(), Messages::SystemInfo(), [&] {
        // Cancelling the picker gives no value, and the customer stays unchanged.
        const std::optional<Customers::CustomerRecord> chosen = Pickers::pickCustomer(this, dm(), QString());
        if (!chosen) return;
        SelectKH(chosen->C_ID);
        AdvComboBox1->setFocus();
    });
}

bool TF_S_XS::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AdvEdit1) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            FindCustomer();
            // Returning true consumes the event, so the base filter never sees it.
            return true;
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                FindCustomer();
                return true;
            }
        }
    }
    return DocumentForm::eventFilter(watched, event);
}

void TF_S_XS::ShowDetails() {
    DocumentRow->hide();
    DetailsRow->show();
}

void TF_S_XS::HideDetails() {
    DetailsRow->hide();
    DocumentRow->show();
}

void TF_S_XS::CustomerAccounts() {
    // A missing right is reported through messages. A missing opener returns silently, since N12
    // is disabled then. The opener gets the customer's name, not the id.
    if (!HasRight(dm().context(), RightsGroup::Sale, Sales::AccountInfoRight, messages())) return;
    if (!accountsOpener()) return;
    guarded(messages(), Messages::SystemInfo(),
            [&] { accountsOpener()(this, dm(), messages(), customer_.name); });
}

// --------------------------------------------------------------- document

Sales::SalesHeader TF_S_XS::header() const {
    // Takes a snapshot of the form. For a return, dueDateTicked is false whatever the hidden box
    // says, while dueDate is always copied.
    Sales::SalesHeader h;
    h.number = number();
    h.linesKey = linesKey();
    h.date = date();
    h.customerId = customer_.id;
    h.customerName = customer_.name;
    h.linkman = customer_.linkman;
    h.tel = customer_.tel;
    h.address = customer_.address;
    h.warehouse = AdvComboBox1->currentText();
    h.handler = AdvComboBox2->currentText();
    h.settlement = AdvComboBox3->currentText();
    h.invoiceNo = AdvEdit7->text();
    h.remark = AdvEdit12->text();
    h.draftId = draftId_;
    h.received = paid();
    h.discount = discount();
    h.dueDateTicked = kind_ == Sales::Kind::Sale && CheckBox1->isChecked();
    h.dueDate = DateTimePicker1->date();
    return h;
}

Sales::SalesDocument TF_S_XS::document() const {
    // Reads the lines from the database on each call, and can throw DbError.
    return Sales::load(dm().db(), kind_, header());
}

std::optional<QString> TF_S_XS::nextNumber(const QDate& date) {
    return Sales::nextNumber(dm().db(), kind_, date, dm().context());
}

// Passes on the number that changeDate gives for the new date, together with its refusal.
DocumentForm::Renumbered TF_S_XS::renumber(const QString& number, const QDate& newDate) {
    const Sales::DateChange change = Sales::changeDate(dm().db(), kind_, number, newDate, dm().context());
    return {change.number, change.refusal};
}

Check TF_S_XS::checkAddParts() {
    return Sales::addPartsRefusal(kind_, AdvComboBox1->currentText());
}

Pickers::PartRequest TF_S_XS::partRequest() {
    const bool sale = kind_ == Sales::Kind::Sale;
    Pickers::PartRequest r;
    r.mode = sale ? Pickers::PartRequest::Mode::Sales : Pickers::PartRequest::Mode::SalesReturn;
    r.linesKey = linesKey();
    r.partnerId = customer_.id;
    r.partnerName = AdvEdit1->text();
    // A return takes back any part: no warehouse filters the picker.
    r.warehouse = sale ? AdvComboBox1->currentText() : QString();
    // For example, warehouse "A" with customer "B" gives "选择配件 当前仓库(A) 客户：B". A return gives just
    // "选择配件", followed by the customer part when a name is shown.
    r.caption = sale ? QStringLiteral("选择配件 当前仓库(") + r.warehouse + QStringLiteral(")")
                     : QStringLiteral("选择配件");
    if (!r.partnerName.isEmpty()) r.caption += QStringLiteral(" 客户：") + r.partnerName;
    return r;
}

PrintJob TF_S_XS::previewJob() {
    return Sales::previewJob(dm().db(), document());
}

void TF_S_XS::linesChanged() {
    // Once the last line is gone, the draft link is dropped, so the next draft save writes a new
    // draft.
    if (lineCount() == 0) draftId_.clear();
    updateWarehouseLock();
}

void TF_S_XS::updateWarehouseLock() {
    // A sale's lines were picked from the warehouse's stock, and a return's
    // come back into the warehouse chosen, so it stays while there are lines;
    // a document without one (a draft of a warehouse the operator does not
    // hold, a return started from a posted sale) may still be given one.
    lockWarehouse(AdvComboBox1, lineCount() > 0);
}

// Resets this form's own fields before the base clears the rest: no draft, no invoice or remark,
// an unticked due date one month ahead, and the default customer.
void TF_S_XS::NextSheet() {
    draftId_.clear();
    AdvEdit7->clear();
    AdvEdit12->clear();
    CheckBox1->setChecked(false);
    DateTimePicker1->setDate(QDate::currentDate().addMonths(1));
    SelectKH(QString());
    DocumentForm::NextSheet();
}

void TF_S_XS::nextSheetAfterSave() {
    // Guarded because SelectKH inside NextSheet can throw DbError.
    guarded(messages(), Messages::SystemInfo(), [&] { NextSheet(); });
}

// ------------------------------------------------------------------- save

void TF_S_XS::saveDocument() {
    // The document is loaded once; the check, the prompt and the save all use this copy.
    Sales::SalesDocument doc = document();
    if (const Check refusal = Sales::checkSave(dm().db(), doc)) {
        refuse(refusal);
        return;
    }
    // The customer's name as it is stored now.
    customer_.name = doc.header.customerName;
    showText(AdvEdit1, customer_.name);

    SaveModePrompt prompt;
    prompt.dueCaption = salesConfig().dueCaption;
    prompt.paidCaption = salesConfig().paidCaption;
    prompt.due = doc.due();
    prompt.paid = doc.header.received;
    prompt.discount = doc.header.discount;
    prompt.debt = doc.debt();
    prompt.postAllowed = rightAllowed(dm().context(), RightsGroup::Sale, salesConfig().postRight);
    // No mode means the operator cancelled: nothing is saved and the customer id is not
    // remembered.
    const std::optional<TDocumentSaveMode> mode = askSaveMode(this, prompt);
    if (!mode) return;
    // Written before the save, so the customer is remembered even if the save fails.
    SysSetup::writeString(config().formName, kCustomerKey, customer_.id);
    if (*mode == TDocumentSaveMode::dsmDraft)
        saveDraft(doc);
    else
        postDocument(doc);
}

void TF_S_XS::saveDraft(Sales::SalesDocument& doc) {
    const Sales::DraftResult r = Sales::saveDraft(dm().db(), doc);
    // Kept also when the save failed, so that the next attempt writes the same draft.
    draftId_ = doc.header.draftId;
    if (!r.saved) {
        showSaveFailure(r.error);
        return;
    }
    nextSheetAfterSave();
}

void TF_S_XS::postDocument(Sales::SalesDocument& doc) {
    using Status = Sales::PostResult::Status;
    // Taken before posting; tellStoredNumber gets it together with the number the post returns.
    const QString shownNumber = doc.header.number;
    const Sales::PostResult r = Sales::post(dm(), doc, messages());
    switch (r.status) {
    case Status::Posted: {
        // The print runs first; the sheet is cleared before the number and any print failure are
        // reported.
        const std::optional<QString> printFailure = printPosted(r.print);
        nextSheetAfterSave();
        tellStoredNumber(shownNumber, r.number);
        showPrintFailure(printFailure);
        return;
    }
    case Status::Refused:
        refuse(r.refusal);
        return;
    case Status::Short:
    case Status::Declined:
        return; // the message or question has been shown; nothing was written
    case Status::Failed:
        showSaveFailure(r.error);
        return;
    }
}

// ------------------------------------------------------------------- open

void TF_S_XS::openDocument() {
    const Reopen::Caller caller = Reopen::caller(salesConfig().moveKind);
    // The chooser gets the handler names currently listed in AdvComboBox2.
    QStringList handlers;
    for (int i = 0; i < AdvComboBox2->count(); ++i)
        handlers << AdvComboBox2->itemText(i);
    TF_OpenTempSheet chooser(dm(), messages(), caller, handlers, this);
    // A cancelled chooser or an empty choice leaves the form untouched.
    if (runModal(chooser) != QDialog::Accepted) return;
    const QString chosen = chooser.chosenId();
    if (chosen.isEmpty()) return;
    const QSqlDatabase db = dm().db();
    const QString operatorName = dm().context().OperatorName;

    if (chooser.chosenTab() == Reopen::Tab::Sales) {
        // A return of a posted sale: dated today under a new number, for the
        // sale's customer; the rest of the header stays.
        const QDate today = QDate::currentDate();
        // The number is taken before the lines are copied, so a day with no free number is refused
        // before anything on the form changes.
        const std::optional<QString> next = nextNumber(today);
        if (!next) {
            refuse(Refusal{DocNumbers::DayFullText, config().dateControl});
            return;
        }
        // The chosen sale's lines replace the lines under this form's key. On failure, a message
        // is shown and the header stays as it was.
        const Reopen::CopyResult copy =
            Reopen::replaceLines(db, linesKey(), chosen, operatorName, config().lines);
        if (!copy.copied) {
            messages().information(Reopen::OpenFailedCaption, copy.error);
            return;
        }
        setDateQuietly(today);
        SelectKH(Sales::saleCustomerId(db, chosen));
        // A return started from a posted sale is a new document, so any earlier draft link is
        // dropped.
        draftId_.clear();
        setNumber(*next);
    } else {
        const Reopen::CopyResult copy =
            Reopen::replaceLines(db, linesKey(), chosen, operatorName, config().lines);
        if (!copy.copied) {
            messages().information(Reopen::OpenFailedCaption, copy.error);
            return;
        }
        // When the chosen draft has no header, only the lines are copied and the form's header
        // stays.
        if (const std::optional<Drafts::DraftHeader> draft = Reopen::draftHeader(db, chosen)) {
            SelectKH(draft->partnerId);
            selectEntry(AdvComboBox1, draft->warehouse);
            selectEntry(AdvComboBox2, draft->handler);
            AdvEdit7->setText(draft->invoiceNo);
            AdvEdit12->setText(draft->remark);
        }
        // Later draft saves write to the same draft.
        draftId_ = chosen;
        OpenPJ();
    }
    AdvEdit9->setFocus();
}
