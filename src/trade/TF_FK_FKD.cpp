/*
 * Records one payment to a supplier, or one receipt from a customer, and spreads it over that
 * partner's open documents. build() lays out three areas and points SettlementListModel at the
 * form's own Allocation. The first area is the partner summary, the second is the amount,
 * discount, method and handler fields, and the third is the grid. The allocation is changed in
 * place by ticks, the select-all box and the two amount fields, and each change ends in refresh(),
 * which resets the model and the labels under the grid. loadPartner() replaces the allocation with
 * the partner's open documents. Button2Click() pushes pending amounts into it, posts it and then
 * reports the outcome, reloads, or prints and accepts.
 */
#include "TF_FK_FKD.h"

#include "TF_DocumentForm.h"
#include "datagrid.h"
#include "employees.h"
#include "formkit.h"
#include "guarded.h"
#include "inifile.h"
#include "messages.h"
#include "modal.h"
#include "namelists.h"
#include "numberedit.h"
#include "pickers.h"
#include "reportkit.h"
#include "settlementmethods.h"
#include "sql.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSqlQuery>
#include <QToolButton>
#include <QVBoxLayout>

using namespace PartnerSettlement;

namespace {

// Display-only money field for the partner summary. NoFocus keeps it out of the Tab chain, so the
// cursor never stops on a figure the operator cannot change.
MoneyEdit* readOnlyMoney(const char* name, QWidget* parent) {
    auto* e = FormKit::named<AmountEdit>(name, parent);
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return e;
}

// Money reaches the view as a double. The grid's two-decimal columns and sum footers set in
// build() work on these values.
QVariant money(Currency c) {
    return c.toDouble();
}

} // namespace

// ------------------------------------------------------------- list model

const QStringList& SettlementListModel::fields() {
    // data() switches on this order, and build() binds decimals and footers to these names. A new
    // or moved column therefore needs matching changes in data(), the titles list and the hidden
    // index 10 ("qk").
    static const QStringList f{
        QStringLiteral("fk_zt"),  QStringLiteral("id"),      QStringLiteral("Date_Time"),
        QStringLiteral("YF_je"),  QStringLiteral("T_SF_je"), QStringLiteral("T_YH_je"),
        QStringLiteral("yfk_je"), QStringLiteral("T_QK_je"), QStringLiteral("Settlement"),
        QStringLiteral("BZ"),     QStringLiteral("qk")};
    return f;
}

// The model keeps only a pointer to the allocation. The reset is what makes the view re-read every
// row after the allocation has been edited in place, so it must run even when the pointer is
// unchanged.
void SettlementListModel::show(const Allocation* allocation) {
    beginResetModel();
    allocation_ = allocation;
    endResetModel();
}

// Flat table with no child rows. It has zero rows until an allocation has been shown.
int SettlementListModel::rowCount(const QModelIndex& parent) const {
    if (parent.isValid() || !allocation_) return 0;
    return int(allocation_->documents().size());
}

int SettlementListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(fields().size());
}

QVariant SettlementListModel::data(const QModelIndex& index, int role) const {
    // The row check uses the top-level count, so an index left over from before a reset that
    // shrank the list returns nothing.
    if (!allocation_ || !index.isValid() || index.row() >= rowCount()) return {};
    // No check-state role is answered. The tick in column 0 is returned as a plain bool under the
    // display and edit roles.
    if (role != Qt::DisplayRole && role != Qt::EditRole) return {};
    const OpenDocument& d = allocation_->documents()[std::size_t(index.row())];
    switch (index.column()) {
    case 0:
        return d.ticked;
    case 1:
        return d.id;
    case 2:
        return d.dateTime;
    case 3:
        return money(d.due);
    case 4:
        return money(d.tentativePaid);
    case 5:
        return money(d.tentativeDiscount);
    case 6:
        return money(d.prepayment);
    case 7:
        // Column 7 comes from tentativeOpen() and column 10 from open(). Column 10 is the "qk"
        // field, which build() hides.
        return money(d.tentativeOpen());
    case 8:
        return d.settlement;
    case 9:
        return d.remark;
    case 10:
        return money(d.open());
    }
    return {};
}

QVariant SettlementListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Titles come from setTitles(). A section without a title, or any vertical header, falls back
    // to the base class.
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < titles_.size())
        return titles_[section];
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ------------------------------------------------------------- form

TF_FK_FKD::TF_FK_FKD(TDM& dm, Messages& messages, Side side, QWidget* parent)
    : QDialog(parent), dm_(dm), messages_(messages), side_(side) {
    // The object name and caption come from the side's config. The remembered combos and the
    // CheckBox1 setting are stored under that same form name, so the supplier and customer forms
    // keep separate settings.
    setObjectName(config().formName);
    setWindowTitle(config().caption);
    // build() creates the combos, so it must run before fillLists() and the followRenames() calls
    // that use them.
    build();
    fillLists();
    NameLists::followRenames(AdvComboBox2, ListedName::Employee);
    NameLists::followRenames(AdvComboBox3, ListedName::Settlement);
    resize(980, 640);
    // Every broadcast change is handled through guarded() with the system-info caption, like the
    // other database work in this form.
    connect(&ChangeHub::instance(), &ChangeHub::changed, this, [this](Changes what) {
        guarded(messages_, Messages::SystemInfo(), [&] { booksChanged(what); });
    });
}

// The form lives on the stack for the modal run. With an empty code no partner is loaded, and the
// list stays empty until one is picked. Only an accepted dialog, which happens after a post,
// yields true.
bool TF_FK_FKD::pay(TDM& dm, Messages& messages, Side side, const QString& partnerId, QWidget* parent) {
    TF_FK_FKD form(dm, messages, side, parent);
    if (!partnerId.isEmpty()) form.loadPartner(partnerId);
    return runModal(form) == QDialog::Accepted;
}

void TF_FK_FKD::build() {
    const SideConfig& c = config();
    // DialogKeys receives the Enter order set at the end of build().
    keys_ = new DialogKeys(this);

    // The partner.
    auto* partnerBox = FormKit::named<QGroupBox>("GroupBox1", this);
    partnerBox->setTitle(c.partnerGroup);
    auto* pg = new QGridLayout(partnerBox);
    AdvEdit1 = FormKit::named<QLineEdit>("AdvEdit1", partnerBox);
    AdvEdit1->setToolTip(c.partnerHint);
    // With this filter, Enter, Return, Space or a double-click in the name field open the partner
    // picker (see eventFilter()).
    AdvEdit1->installEventFilter(this);
    SpeedButton1 = FormKit::named<QToolButton>("SpeedButton1", partnerBox);
    SpeedButton1->setText(QStringLiteral("…"));
    SpeedButton1->setToolTip(c.searchHint);
    connect(SpeedButton1, &QToolButton::clicked, this, &TF_FK_FKD::findPartner);
    AdvEdit2 = FormKit::named<QLineEdit>("AdvEdit2", partnerBox);
    AdvEdit2->setReadOnly(true);
    AdvEdit3 = FormKit::named<QLineEdit>("AdvEdit3", partnerBox);
    AdvEdit3->setReadOnly(true);
    AdvEdit4 = readOnlyMoney("AdvEdit4", partnerBox);
    AdvEdit5 = readOnlyMoney("AdvEdit5", partnerBox);
    AdvEdit6 = readOnlyMoney("AdvEdit6", partnerBox);
    AdvEdit7 = readOnlyMoney("AdvEdit7", partnerBox);
    AdvEdit11 = readOnlyMoney("AdvEdit11", partnerBox);
    Label4 = FormKit::fieldLabel(c.owesCaption, partnerBox);
    Label4->setObjectName(QStringLiteral("Label4"));
    FormKit::addRow(pg, 0, 0, c.partnerCaption, AdvEdit1, SpeedButton1);
    FormKit::addRow(pg, 0, 1, QStringLiteral("联系电话："), AdvEdit2);
    FormKit::addRow(pg, 0, 2, QStringLiteral("联系人："), AdvEdit3);
    FormKit::addRow(pg, 1, 0, c.dueCaption, AdvEdit4);
    FormKit::addRow(pg, 1, 1, c.paidCaption, AdvEdit5);
    FormKit::addRow(pg, 1, 2, QStringLiteral("预付款扣除："), AdvEdit6);
    FormKit::addRow(pg, 2, 0, QStringLiteral("优惠金额："), AdvEdit7);
    pg->addWidget(Label4, 2, 2);
    pg->addWidget(AdvEdit11, 2, 3);
    for (int col : {1, 3, 5})
        pg->setColumnStretch(col, 1);
    AdvEdit1->setMinimumWidth(220);

    // The payment.
    auto* contentBox = FormKit::named<QGroupBox>("GroupBox2", this);
    contentBox->setTitle(c.contentGroup);
    auto* cg = new QGridLayout(contentBox);
    AdvEdit8 = FormKit::named<AmountEdit>("AdvEdit8", contentBox);
    AdvEdit9 = FormKit::named<AmountEdit>("AdvEdit9", contentBox);
    AdvComboBox3 = new RememberedCombo(c.formName, "AdvComboBox3", contentBox);
    AdvComboBox2 = new RememberedCombo(c.formName, "AdvComboBox2", contentBox);
    DateTimePicker1 = FormKit::named<QDateEdit>("DateTimePicker1", contentBox);
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker1->setCalendarPopup(true);
    DateTimePicker1->setDate(QDate::currentDate());
    AdvEdit10 = FormKit::named<QLineEdit>("AdvEdit10", contentBox);
    FormKit::addRow(cg, 0, 0, c.amountCaption, AdvEdit8);
    FormKit::addRow(cg, 0, 1, QStringLiteral("付款方式："), AdvComboBox3);
    FormKit::addRow(cg, 0, 2, QStringLiteral("经办人："), AdvComboBox2);
    FormKit::addRow(cg, 1, 0, QStringLiteral("优惠金额："), AdvEdit9);
    FormKit::addRow(cg, 1, 1, c.dateCaption, DateTimePicker1);
    cg->addWidget(FormKit::fieldLabel(QStringLiteral("附加内容："), contentBox), 2, 0);
    cg->addWidget(AdvEdit10, 2, 1, 1, 5);
    for (int col : {1, 3, 5})
        cg->setColumnStretch(col, 1);
    for (MoneyEdit* e : {AdvEdit8, AdvEdit9})
        e->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Leaving an amount allocates it again over the ticked documents.
    connect(AdvEdit8, &QLineEdit::editingFinished, this, [this] {
        // Nothing is reapplied when the text does not parse or equals what the allocation already
        // holds. Leaving an unchanged field therefore does not redo the allocation.
        if (AdvEdit8->hasProblem() || AdvEdit8->value() == allocation_.cash()) return;
        allocation_.setCash(AdvEdit8->value());
        // currentId() is evaluated before refresh() resets the model, so the same document stays
        // current afterwards.
        refresh(currentId());
    });
    connect(AdvEdit9, &QLineEdit::editingFinished, this, [this] {
        if (AdvEdit9->hasProblem() || AdvEdit9->value() == allocation_.discount()) return;
        allocation_.setDiscount(AdvEdit9->value());
        refresh(currentId());
    });

    // The open documents.
    auto* listBox = FormKit::named<QGroupBox>("GroupBox3", this);
    listBox->setTitle(c.listGroup);
    auto* lv = new QVBoxLayout(listBox);
    model_ = new SettlementListModel(this);
    // There are eleven titles, one for each fields() entry and in the same order. The side's
    // config supplies the due and paid titles.
    model_->setTitles({QStringLiteral("状态"), QStringLiteral("单据号"), QStringLiteral("日期"), c.dueTitle,
                       c.paidTitle, QStringLiteral("优惠金额"), QStringLiteral("预付款扣除"),
                       QStringLiteral("欠款金额"), QStringLiteral("结算方式"), QStringLiteral("备注"),
                       QStringLiteral("qk")});
    DBGridEh1 = FormKit::named<DataGrid>("DBGridEh1", listBox);
    DBGridEh1->setModel(model_);
    DBGridEh1->setFieldNames(SettlementListModel::fields());
    // The six money columns show two decimals and a sum footer. The id footer shows a fixed
    // caption, and the date footer counts the rows.
    for (const char* f : {"YF_je", "T_SF_je", "T_YH_je", "yfk_je", "T_QK_je", "qk"}) {
        DBGridEh1->setColumnDecimals(QString::fromLatin1(f), 2);
        DBGridEh1->setFooter(QString::fromLatin1(f), DataGrid::FooterKind::Sum, {}, 2);
    }
    DBGridEh1->setFooter(QStringLiteral("id"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh1->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    DBGridEh1->setFrozenColumns(2);
    // The hidden "qk" column stays in the model, and its footer is set up with the others.
    DBGridEh1->setColumnHidden(10, true);
    // Cells are never edited. Ticks change only through a click on column 0, Space in the grid or
    // the select-all box.
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGridEh1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGridEh1->setColumnWidth(0, 40);
    DBGridEh1->setColumnWidth(1, 150);
    DBGridEh1->setColumnWidth(2, 140);
    for (int col = 3; col <= 7; ++col)
        DBGridEh1->setColumnWidth(col, 90);
    DBGridEh1->installEventFilter(this);
    connect(DBGridEh1, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (index.column() != 0) return;
        // Only a click on the tick column flips that row. A click in any other column just moves
        // the current row.
        tickRow(index.row(), !allocation_.documents()[std::size_t(index.row())].ticked);
    });
    lv->addWidget(DBGridEh1);
    CheckBox3 = FormKit::named<QCheckBox>("CheckBox3", listBox);
    CheckBox3->setText(QStringLiteral("选择全部欠款单据"));
    connect(CheckBox3, &QCheckBox::clicked, this, [this](bool on) {
        guarded(messages_, Messages::SystemInfo(), [&] {
            WaitCursor wait;
            // Ticks or unticks every listed document at once. The wait cursor covers the whole
            // list, which may be long.
            allocation_.tickAll(on);
            refresh(currentId());
        });
    });
    Label1 = FormKit::named<QLabel>("Label1", listBox);
    Label2 = FormKit::named<QLabel>("Label2", listBox);
    auto* under = new QHBoxLayout;
    under->addWidget(CheckBox3);
    under->addStretch(1);
    under->addWidget(Label1);
    under->addSpacing(24);
    under->addWidget(new QLabel(QStringLiteral("需要还款的金额合计："), listBox));
    under->addWidget(Label2);
    lv->addLayout(under);

    // The buttons.
    CheckBox1 = FormKit::named<QCheckBox>("CheckBox1", this);
    CheckBox1->setText(QStringLiteral("保存后打印付款单"));
    // The print-after-save choice is kept per form name and starts checked when nothing has been
    // stored yet.
    CheckBox1->setChecked(SysSetup::readBool(c.formName, QStringLiteral("CheckBox1"), true));
    connect(CheckBox1, &QCheckBox::clicked, this,
            [this](bool on) { SysSetup::writeBool(config().formName, QStringLiteral("CheckBox1"), on); });
    Button1 = FormKit::button(c.designCaption, "Button1", this);
    connect(Button1, &QPushButton::clicked, this,
            [this] { ReportKit::openDesigner(config().templateFile, messages_, this); });
    Button2 = FormKit::button(QStringLiteral("保存(F5)"), "Button2", this);
    connect(Button2, &QPushButton::clicked, this, &TF_FK_FKD::Button2Click);
    Button3 = FormKit::button(QStringLiteral("取消(Esc)"), "Button3", this);
    // Cancel rejects the dialog, so pay() returns false.
    connect(Button3, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(CheckBox1);
    buttons->addStretch(1);
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    buttons->addWidget(Button3);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(partnerBox);
    layout->addWidget(contentBox);
    layout->addWidget(listBox, 1);
    layout->addLayout(buttons);

    // Enter: amount → method → handler → discount → remark → "保存(F5)".
    keys_->setEnterOrder({AdvEdit8, AdvComboBox3, AdvComboBox2, AdvEdit9, AdvEdit10, Button2});
    // F5 only brings the focus to the save button; Enter there saves.
    auto* f5 = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // With the window context, F5 works from any widget inside the dialog.
    f5->setContext(Qt::WindowShortcut);
    connect(f5, &QShortcut::activated, Button2, [this] { Button2->setFocus(); });

    // An empty allocation gives the model something to point at before any partner is loaded, so
    // the first refresh() shows zero rows.
    allocation_ = Allocation();
    refresh();
}

void TF_FK_FKD::fillLists() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        AdvComboBox2->addItems(Employees::activeNames(dm_.db()));
        AdvComboBox3->addItems(SettlementMethods::names(dm_.db()));
    });
    // A remembered text no longer listed leaves the box empty.
    for (RememberedCombo* combo : {AdvComboBox3, AdvComboBox2}) {
        // addItems() made the first entry current. Clearing the index first means only restore()
        // can select an entry.
        combo->setCurrentIndex(-1);
        combo->restore();
    }
}

void TF_FK_FKD::showSummary(const PartnerSummary& s) {
    // partnerName_ keeps the name as it was filled in. booksChanged() hands it to
    // FormKit::followName() together with the freshly loaded name.
    partnerId_ = s.id;
    partnerName_ = s.name;
    for (auto [edit, text] : {std::pair{AdvEdit1, s.name}, {AdvEdit2, s.tel}, {AdvEdit3, s.linkman}}) {
        edit->setText(text);
        edit->setCursorPosition(0); // a long name shows from its start
    }
    AdvEdit4->setValue(s.due);
    AdvEdit5->setValue(s.paid);
    AdvEdit6->setValue(s.prepayment);
    AdvEdit7->setValue(s.discount);
    Label4->setText(s.balanceCaption(side_));
    AdvEdit11->setValue(s.balanceShown());
}

void TF_FK_FKD::booksChanged(Changes what) {
    // Only balance or document changes reload the summary, and only while a partner is shown.
    // Since & binds tighter than &&, the test reads as intended.
    if (what & (Change::PartnerBalances | Change::Documents) && !partnerId_.isEmpty()) {
        const PartnerSummary s = PartnerSettlement::loadPartner(dm_.db(), side_, partnerId_);
        // A summary whose id differs from the shown partner is ignored, and the figures on screen
        // stay as they were.
        if (s.id == partnerId_) {
            // Renamed elsewhere: the new name, as the posting stores it.
            FormKit::followName(AdvEdit1, partnerName_, s.name);
            AdvEdit4->setValue(s.due);
            AdvEdit5->setValue(s.paid);
            AdvEdit6->setValue(s.prepayment);
            AdvEdit7->setValue(s.discount);
            Label4->setText(s.balanceCaption(side_));
            AdvEdit11->setValue(s.balanceShown());
        }
    }
    // A handler or a settlement method added, renamed or deleted elsewhere.
    if (what & (Change::LookupLists | Change::Operators)) {
        // Both combos are refilled. The typed amounts and the ticks are not touched.
        DocumentForm::refillLookups(dm_, nullptr, AdvComboBox2, AdvComboBox3);
    }
}

void TF_FK_FKD::loadPartner(const QString& partnerId) {
    guarded(messages_, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        const PartnerSummary s = PartnerSettlement::loadPartner(dm_.db(), side_, partnerId);
        // Both reads happen before any widget or the allocation changes. If either read fails by
        // throwing, the form still shows the previous partner.
        std::vector<OpenDocument> docs = openDocuments(dm_.db(), side_, s.id);
        showSummary(s);
        // The new allocation starts with no ticks, so the amount fields and the select-all box are
        // reset to match it.
        allocation_ = Allocation(std::move(docs));
        AdvEdit8->setValue(Currency());
        AdvEdit9->setValue(Currency());
        // setChecked() does not emit clicked(), so this does not trigger the tick-all handler.
        CheckBox3->setChecked(false);
        refresh();
    });
    // The focus moves to the amount field even when the load failed.
    AdvEdit8->setFocus();
}

void TF_FK_FKD::findPartner() {
    guarded(messages_, Messages::SystemInfo(), [&] {
        QString chosen;
        // The supplier picker takes no search text, while the customer picker starts from the name
        // field's text. A cancelled pick returns early and keeps the current partner.
        if (side_ == Side::Supplier) {
            const auto s = Pickers::pickSupplier(this, dm_);
            if (!s) return;
            chosen = s->Provide_id;
        } else {
            const auto c = Pickers::pickCustomer(this, dm_, AdvEdit1->text());
            if (!c) return;
            chosen = c->C_ID;
        }
        // loadPartner() runs its own guarded() block nested inside this one.
        loadPartner(chosen);
    });
}

QString TF_FK_FKD::currentId() const {
    const int row = DBGridEh1->currentIndex().row();
    // Returns an empty id when there is no current row, or when the row is beyond the list.
    if (row < 0 || row >= int(allocation_.documents().size())) return {};
    return allocation_.documents()[std::size_t(row)].id;
}

void TF_FK_FKD::refresh(const QString& keepId) {
    model_->show(&allocation_);
    Label1->setText(allocation_.countText());
    Label2->setText(allocation_.debtText());
    const auto& docs = allocation_.documents();
    // Picks the row of keepId's document, otherwise the first row. For example, with keepId at
    // index 3 the current row becomes 3, and with an empty or vanished id it becomes 0. An empty
    // list sets no current row.
    int row = docs.empty() ? -1 : 0;
    for (std::size_t i = 0; i < docs.size(); ++i)
        if (!keepId.isEmpty() && docs[i].id == keepId) row = int(i);
    if (row >= 0) DBGridEh1->setCurrentIndex(model_->index(row, 1));
}

void TF_FK_FKD::tickRow(int row, bool ticked) {
    if (row < 0 || row >= int(allocation_.documents().size())) return;
    // The id is read before tick() runs, so refresh() can return to this same document.
    const QString id = allocation_.documents()[std::size_t(row)].id;
    allocation_.tick(std::size_t(row), ticked);
    refresh(id);
}

void TF_FK_FKD::SelectDj(bool ticked) {
    // A missing current row (-1) is passed on as is, and tickRow() ignores it.
    tickRow(DBGridEh1->currentIndex().row(), ticked);
}

bool TF_FK_FKD::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AdvEdit1) {
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // These keys are consumed, so the picker opens instead of Enter moving the focus or
            // Space typing a blank.
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
                findPartner();
                return true;
            }
        } else if (event->type() == QEvent::MouseButtonDblClick) {
            findPartner();
            return true;
        }
    } else if (watched == DBGridEh1 && event->type() == QEvent::KeyPress &&
               static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space) {
        // Space ticks the current document as a click on its box does.
        const int row = DBGridEh1->currentIndex().row();
        // Space is consumed even when no row is current, so it never reaches the grid's own
        // handling.
        if (row >= 0) tickRow(row, !allocation_.documents()[std::size_t(row)].ticked);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

PaymentInput TF_FK_FKD::input() const {
    PaymentInput in;
    in.side = side_;
    in.partnerId = partnerId_;
    // The partner name is taken from the name field's current text, not from partnerName_.
    in.partnerName = AdvEdit1->text();
    in.settlement = AdvComboBox3->currentText();
    in.handler = AdvComboBox2->currentText();
    in.remark = AdvEdit10->text();
    in.date = DateTimePicker1->date();
    return in;
}

void TF_FK_FKD::Button2Click() {
    // An amount typed but not yet left counts as it stands.
    if (NumberEdit* bad = NumberEdit::firstProblem({AdvEdit8, AdvEdit9})) {
        // The first amount that fails to parse is named in the refusal, and nothing is posted.
        showRefusal(messages_, this, Refusal{bad->refusal(), bad->objectName()});
        return;
    }
    if (AdvEdit8->value() != allocation_.cash()) allocation_.setCash(AdvEdit8->value());
    if (AdvEdit9->value() != allocation_.discount()) allocation_.setDiscount(AdvEdit9->value());
    // The grid is redrawn so it shows the allocation that is about to be posted.
    refresh(currentId());

    PaymentInput in = input();
    PostResult r;
    {
        WaitCursor wait;
        // The wait cursor covers only the post and is gone before any message appears.
        r = post(dm_, in, allocation_, messages_);
    }
    switch (r.status) {
    case PostResult::Status::Refused:
        showRefusal(messages_, this, r.refusal);
        return;
    case PostResult::Status::Declined:
        // A declined post closes nothing. The form stays open with everything as entered.
        return;
    case PostResult::Status::Failed:
        // The error is shown under the save-failed caption, and the form stays open for another
        // attempt.
        messages_.information(SaveFailedCaption, r.error);
        return;
    case PostResult::Status::Stale:
        // The documents are read again; the operator ticks them anew.
        messages_.information(Messages::SystemInfo(), r.refusal ? r.refusal->text : QString());
        {
            // loadPartner() zeroes both fields, so the typed amounts are saved first and then
            // written back into the fields and the new allocation.
            const Currency cash = AdvEdit8->value();
            const Currency discount = AdvEdit9->value();
            loadPartner(partnerId_);
            AdvEdit8->setValue(cash);
            AdvEdit9->setValue(discount);
            allocation_.setCash(cash);
            allocation_.setDiscount(discount);
            refresh();
        }
        return;
    case PostResult::Status::Posted:
        break;
    }
    // The name field is set back to the name that was posted.
    AdvEdit1->setText(in.partnerName);
    // The payment is saved; a failed print only says so.
    const std::optional<QString> printFailure =
        CheckBox1->isChecked()
            ? ReportKit::printPosted(voucherJob(dm_.context(), in, allocation_), dm_.context())
            : std::nullopt;
    if (printFailure) messages_.information(Messages::SystemInfo(), *printFailure);
    // Accepting only after a successful post, and after any print attempt, is what makes pay()
    // return true.
    accept();
}
