/*
 * Builds one side's partner accounts as four views on the query frame: totals per partner with a
 * panel of the current partner's documents, every document with a panel of its lines, the
 * documents that carried money, and the lines with their reconciliation tick. runQuery fills each
 * view's list from the side's statements with the filters() of the bar, and row-following
 * callbacks refill the two panels whenever the current row moves. The side supplies every
 * statement, field name and title, and it is held by reference, so it must outlive the form. The
 * reconciliation tick, written through side_.setReconciled, is the only write.
 */
#include "TF_PartnerAccounts.h"

#include "TF_FK_Procedure.h"
#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"
#include "waitcursor.h"

#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using F = QueryColumn::Footer;

// Partner code and name are titled with the side's word (partner "供货商" gives "供货商编号"). The due and
// paid titles come from the settlement config, so they match the payment form. The four money
// columns are summed to 2 decimals.
QList<QueryColumn> totalsColumns(const PartnerAccountsSide& s) {
    return {{s.idField, s.partner + QStringLiteral("编号")},
            {s.nameField, s.partner + QStringLiteral("名称")},
            {s.dueField, PartnerSettlement::config(s.side).dueTitle, F::Sum, 2},
            {s.paidField, PartnerSettlement::config(s.side).paidTitle, F::Sum, 2},
            {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
            {"qk", QStringLiteral("欠款金额"), F::Sum, 2}};
}

// The documents of view 2 and of the panel of view 1.
QList<QueryColumn> headerColumns(const PartnerAccountsSide& s) {
    // The due and paid fields carry a "_je" suffix here; a dueField of "X" reads the column
    // "X_je".
    QList<QueryColumn> columns{
        {"id", QStringLiteral("单据号")},
        {"Date_Time", QStringLiteral("日期")},
        {"sm", QStringLiteral("单据说明")},
        {"Personnel_Name", QStringLiteral("经办人")},
        {s.dueField + QStringLiteral("_je"), PartnerSettlement::config(s.side).dueTitle, F::Sum, 2},
        {s.paidField + QStringLiteral("_je"), PartnerSettlement::config(s.side).paidTitle, F::Sum, 2},
        {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
        {"qk", QStringLiteral("欠款金额"), F::Sum, 2}};
    // Only sides with repayDate get "还款日期". It is appended before "备注" so that the remark stays
    // the last column.
    if (s.repayDate) columns.append({"HK_Date_Time", QStringLiteral("还款日期")});
    columns.append({"bz", QStringLiteral("备注")});
    return columns;
}

// The paid field is titled "付款金额" on either side, unlike the totals, which use the config's paid
// title.
QList<QueryColumn> moneyColumns(const PartnerAccountsSide& s) {
    return {{"id", QStringLiteral("单据号")},
            {"Date_Time", QStringLiteral("日期")},
            {s.nameField, s.partner + QStringLiteral("名称")},
            {"Personnel_Name", QStringLiteral("经办人")},
            {s.paidField, QStringLiteral("付款金额"), F::Sum, 2},
            {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
            {"Settlement", QStringLiteral("付款方式")}};
}

// The partner name is read from DW_Name, not from the side's nameField. The price has no footer
// and uses the Price format; the quantity is summed with the default decimals.
QList<QueryColumn> reconcileColumns(const PartnerAccountsSide& s) {
    return {{"id", QStringLiteral("单据号")},
            {"Date_Time", QStringLiteral("日期")},
            {"DW_Name", s.partner + QStringLiteral("名称")},
            {"Ztsm", QStringLiteral("单据类型")},
            {"P_ID", QStringLiteral("配件编码")},
            {"P_Name", QStringLiteral("配件名称")},
            {"Dj", s.reconcilePrice, F::None, QueryColumn::Price},
            {"sl", s.quantity, F::Sum},
            {"zje", QStringLiteral("总金额"), F::Sum, 2},
            {"Compare_ZW", QStringLiteral("对账标记")}};
}

QCheckBox* checkBox(const char* name, const QString& caption, QWidget* parent) {
    auto* box = new QCheckBox(caption, parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

// A page of `content` under a row of boxes.
QWidget* pageUnder(QLayout* row, QWidget* content, QWidget* parent) {
    // Zero margins, and a stretch of 1 on the content so that it takes all the height left under
    // the row.
    auto* page = new QWidget(parent);
    auto* v = new QVBoxLayout(page);
    v->setContentsMargins(0, 0, 0, 0);
    v->addLayout(row);
    v->addWidget(content, 1);
    return page;
}
} // namespace

TF_PartnerAccounts::TF_PartnerAccounts(TDM& dm, Messages& messages, const PartnerAccountsSide& side,
                                       const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, side.formName, side.caption, parent), side_(side) {
    AdvComboBox4 = addEmployeeChoice("AdvComboBox4", QStringLiteral("经办人："));
    // Without a typeCaption, AdvEditBtn1 stays null, and every later use checks for it.
    if (!side.typeCaption.isEmpty())
        AdvEditBtn1 = addClassFilter("AdvEditBtn1", side.typeCaption,
                                     classTree(TreeTable::Customer_Type, trees), side.allTypes);
    AdvEditBtn2 = side.partnerBox(*this);
    // Enter in "经办人：" or the type moves on to the partner, as does a chosen type.
    AdvComboBox4->installEventFilter(this);
    if (AdvEditBtn1) {
        connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEditBtn2->edit()->setFocus(); });
        AdvEditBtn1->edit()->installEventFilter(this);
    }

    // Hidden until setStarter gives a starter; it is inserted at the front of the toolbar.
    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(side.startCaption);
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setMinimumWidth(64);
    SpeedButton2->hide();
    toolbar()->insertWidget(0, SpeedButton2);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_PartnerAccounts::SpeedButton2Click);

    // View 1: per partner, and the current partner's documents.
    PartnerTotals = makeList("DBGridEh1", totalsColumns(side), side.totalsTitle);
    PartnerDocs = makeList("DBGridEh5", headerColumns(side), side.partner + QStringLiteral("帐务明细"));
    PartnerDocsHeader = new QLabel(partnerDocsLabel(), this);
    CheckBox1 = checkBox("CheckBox1", QStringLiteral("显示所有账务"), this);
    // One row holds CheckBox1, the optional note and the optional CheckBox2.
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(CheckBox1);
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { query(); });
    if (!side.allAccountsNote.isEmpty()) {
        auto* note = new QLabel(side.allAccountsNote, this);
        note->setWordWrap(true);
        checkRow->addWidget(note, 1);
    }
    // CheckBox2 exists only with openFilters; when it is null, filters() reads it as false.
    if (side.openFilters) {
        CheckBox2 = checkBox("CheckBox2", QStringLiteral("显示所有欠款账务"), this);
        checkRow->addWidget(CheckBox2);
        checkRow->addStretch(1);
        connect(CheckBox2, &QCheckBox::toggled, this, [this] { query(); });
    }
    addView(side.totalsTitle,
            pageUnder(checkRow, splitPage(PartnerTotals, PartnerDocsHeader, PartnerDocs), this),
            PartnerTotals, side.totalsTitle);
    // The panel is rerun on every change of the current totals row.
    followCurrentRow(PartnerTotals, [this] { showPartnerDocuments(); });
    // Copies the current partner's name into the partner filter, switches to `view` and reruns the
    // query, so that view lists only that partner. With no totals rows it does nothing.
    auto partnerView = [this](View view) {
        if (PartnerTotals->rowCount() == 0) return;
        AdvEditBtn2->edit()->setText(PartnerTotals->currentValue(side_.nameField).toString());
        setActiveView(view);
        query();
    };
    onDoubleClick(PartnerTotals, [partnerView] { partnerView(LedgerView); });
    addDocumentAction(PartnerTotals)->setEnabled(false); // a partner's totals are no document
    addRowAction(PartnerTotals, side.ledgerAction, [partnerView] { partnerView(LedgerView); });
    addRowAction(PartnerTotals, QStringLiteral("查看") + side.moneyTitle,
                 [partnerView] { partnerView(MoneyView); });

    // View 2: every document, and the lines of the current one.
    Ledger = makeList("DBGridEh2", headerColumns(side), side.ledgerPrintTitle);
    LedgerLines = makeList(
        "DBGridEh6", partLineColumns(side.partner + QStringLiteral("名称"), side.linePrice, side.quantity),
        QStringLiteral("该单据配件明细"));
    LedgerLinesHeader = new QLabel(QStringLiteral("该单据配件明细    单据号码："), this);
    QWidget* ledgerPage = splitPage(Ledger, LedgerLinesHeader, LedgerLines);
    // CheckBox3 is put above the split page only on sides with openFilters.
    if (side.openFilters) {
        CheckBox3 = checkBox("CheckBox3", QStringLiteral("显示所有欠款单据"), this);
        auto* row = new QHBoxLayout;
        row->addWidget(CheckBox3);
        ledgerPage = pageUnder(row, ledgerPage, this);
        connect(CheckBox3, &QCheckBox::toggled, this, [this] { query(); });
    }
    addView(side.ledgerTitle, ledgerPage, Ledger, side.ledgerPrintTitle);
    // ProcedureAction is assigned only further down, hence the null check before enabling it.
    followCurrentRow(Ledger, [this] {
        showLedgerLines();
        if (ProcedureAction) ProcedureAction->setEnabled(hasProcedure());
    });
    onDoubleClick(Ledger, [this] { openDocument(); });
    if (side.linesOpenDocument) onDoubleClick(LedgerLines, [this] { openDocument(); });
    addDocumentAction(Ledger);
    ProcedureAction =
        addRowAction(Ledger, side.startCaption + QStringLiteral("过程"), [this] { showProcedure(); });
    ProcedureAction->setEnabled(false);
    // "单据过滤": view 2 again with the same filters and one kind of document.
    QAction* kinds = addRowAction(Ledger, QStringLiteral("单据过滤"), [] {});
    auto* kindMenu = new QMenu(this);
    // "所有单据" reruns every view, not just view 2 with no kind.
    kindMenu->addAction(QStringLiteral("所有单据"), this, [this] { query(); });
    for (const auto& [caption, kind] : side.kinds) {
        // The kind is copied into a plain int because a C++17 lambda cannot capture a structured
        // binding.
        const int k = kind;
        kindMenu->addAction(caption, this, [this, k] {
            // Failures are reported through messages_. Only view 2 is rerun with kind k; the other
            // views keep their rows.
            guarded(messages_, Messages::SystemInfo(), [&] {
                WaitCursor wait;
                runLedger(k);
            });
        });
    }
    kinds->setMenu(kindMenu);

    MoneyDocs = addListView(side.moneyTitle, "DBGridEh4", moneyColumns(side), side.moneyTitle);
    onDoubleClick(MoneyDocs, [this] { openDocument(); });
    addDocumentAction(MoneyDocs);

    Reconcile =
        addListView(side.reconcileTitle, "DBGridEh3", reconcileColumns(side), side.reconcilePrintTitle);
    for (SqlList* documents : {PartnerDocs, Ledger, MoneyDocs})
        documents->model()->setShape(side.documentsShape);
    Reconcile->model()->setShape(side.linesShape);
    // Compare_ZW is shown as a check field, and the click handler below turns it over.
    Reconcile->model()->setCheckFields({QStringLiteral("Compare_ZW")});
    Reconcile->grid()->setAlternatingRowColors(false);
    // Only a click in the Compare_ZW column toggles the tick; clicks in other columns do nothing.
    connect(Reconcile->grid(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (Reconcile->grid()->fieldName(index.column()) == QLatin1String("Compare_ZW")) toggleReconciled();
    });
    onDoubleClick(Reconcile, [this] { openDocument(); });
    addDocumentAction(Reconcile);

    // The form opens on view 1 with the query already run once.
    setActiveView(TotalsView);
    query();
    finishSetup();
}

// Absent widgets give empty or false values: no type codes without a type tree, and false for a
// missing CheckBox2 or CheckBox3.
PartnerAccountsFilters TF_PartnerAccounts::filters() const {
    PartnerAccountsFilters f;
    f.first = firstDay();
    f.last = lastDay();
    f.employee = choiceValue(AdvComboBox4);
    f.partner = AdvEditBtn2->text();
    if (AdvEditBtn1) f.partnerTypes = AdvEditBtn1->codes();
    f.allAccounts = CheckBox1->isChecked();
    f.allOpenAccounts = CheckBox2 && CheckBox2->isChecked();
    f.allOpenDocuments = CheckBox3 && CheckBox3->isChecked();
    return f;
}

// Each list's filter is cleared before its statement runs. Views 2 to 4 also get their totals
// statements, from which they count and sum their rows.
void TF_PartnerAccounts::runQuery() {
    const PartnerAccountsFilters f = filters();
    PartnerTotals->clearFilter();
    PartnerTotals->run(side_.totals(f));
    runLedger(std::nullopt);
    Reconcile->clearFilter();
    // When the side gives reconciliationPlaces, view 4 is paged by those order values; otherwise
    // it takes default pages.
    Reconcile->run(side_.reconciliation(f), side_.reconciliationTotals(f),
                   side_.reconciliationPlaces ? ListPages::ofPlaces(side_.reconciliationPlaces(f))
                                              : ListPages());
    MoneyDocs->clearFilter();
    MoneyDocs->run(side_.money(f), side_.moneyTotals(f));
}

// Reads the filters afresh, so a kind chosen from the menu runs with the bar as it stands at that
// moment.
void TF_PartnerAccounts::runLedger(std::optional<int> kind) {
    Ledger->clearFilter();
    const PartnerAccountsFilters f = filters();
    Ledger->run(side_.ledger(f, kind), side_.ledgerTotals(f, kind));
}

// setChecked(true) on a box that is already ticked emits no toggled signal, so in that case the
// query is called directly. Otherwise ticking the box runs it through the toggled connection.
void TF_PartnerAccounts::showAccountsOf(const QString& partnerName) {
    AdvEditBtn2->edit()->setText(partnerName);
    if (CheckBox1->isChecked())
        query();
    else
        CheckBox1->setChecked(true); // runs the query
}

QString TF_PartnerAccounts::partnerDocsLabel() const {
    return side_.partner + QStringLiteral("帐务明细    ") + side_.partner + QStringLiteral("名称：");
}

// With no totals row, the header loses its name and the panel is emptied. Otherwise the panel runs
// the side's statement for the current partner's code.
void TF_PartnerAccounts::showPartnerDocuments() {
    if (PartnerTotals->rowCount() == 0) {
        PartnerDocsHeader->setText(partnerDocsLabel());
        PartnerDocs->model()->clear();
        return;
    }
    PartnerDocsHeader->setText(partnerDocsLabel() + PartnerTotals->currentValue(side_.nameField).toString());
    PartnerDocs->run(
        side_.partnerDocuments(filters(), PartnerTotals->currentValue(side_.idField).toString()));
}

// The lines statement takes both the document's id and its kind (Dj_zt). An empty ledger resets
// the header and empties the panel.
void TF_PartnerAccounts::showLedgerLines() {
    if (Ledger->rowCount() == 0) {
        LedgerLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码："));
        LedgerLines->model()->clear();
        return;
    }
    const QString id = Ledger->currentValue(QStringLiteral("id")).toString();
    LedgerLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码：") + id);
    LedgerLines->run(side_.ledgerLines(id, Ledger->currentValue(QStringLiteral("Dj_zt")).toInt()));
}

// An empty starter hides the button, so it is visible only while a payment form is offered.
void TF_PartnerAccounts::setStarter(std::function<bool(const QString&)> start) {
    start_ = std::move(start);
    SpeedButton2->setVisible(bool(start_));
}

// The checks run in order: a starter exists, the operator holds the right, and the active list has
// a row. View 4 names its partner by DW_ID; the other views use the side's idField. The query
// reruns only when the starter reports a saved payment.
void TF_PartnerAccounts::SpeedButton2Click() {
    // Without a payment form the button is hidden and a click offers nothing,
    // not even the refusal.
    if (!start_) return;
    if (!HasRight(dm_.context(), side_.startRight, messages_)) return;
    SqlList* list = activeList();
    if (!list || list->rowCount() == 0) return;
    const QString field = activeView() == ReconcileView ? QStringLiteral("DW_ID") : side_.idField;
    if (start_(list->currentValue(field).toString())) query();
}

// False on an empty ledger, and true on any row when the side names no paymentKind. With
// paymentKind 5, a row whose Dj_zt is 5 gives false, and a row of kind 3 gives true.
bool TF_PartnerAccounts::hasProcedure() const {
    if (Ledger->rowCount() == 0) return false;
    return !side_.paymentKind || Ledger->currentValue(QStringLiteral("Dj_zt")).toInt() != *side_.paymentKind;
}

void TF_PartnerAccounts::showProcedure() {
    if (!hasProcedure()) return;
    TF_FK_Procedure::open(dm_, messages_, Ledger->currentValue(QStringLiteral("id")).toString(), side_.side,
                          this);
}

// The tick is read before the write and its opposite is stored. The list is then reloaded and the
// row is found again by Auto_ID, so the operator stays on the same line.
void TF_PartnerAccounts::toggleReconciled() {
    if (Reconcile->rowCount() == 0) return;
    const qint64 autoId = Reconcile->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    const bool ticked = Reconcile->currentValue(QStringLiteral("Compare_ZW")).toInt() != 0;
    guarded(messages_, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        side_.setReconciled(dm_.db(), autoId, !ticked);
        Reconcile->reload();
        Reconcile->locate(QStringLiteral("Auto_ID"), autoId);
    });
}

// Enter or Return in "经办人：" or in the type edit moves the focus to the partner field and consumes
// the key. Every other event goes on to the base filter.
bool TF_PartnerAccounts::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == AdvComboBox4 || (AdvEditBtn1 && watched == AdvEditBtn1->edit())) &&
        event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AdvEditBtn2->edit()->setFocus();
            return true;
        }
    }
    return TF_QueryFrame::eventFilter(watched, event);
}

// Each view names its kind field differently: "Dj_zt", "dj_zt", or "Zt" for view 4's lines. View 1
// shows totals and therefore has no document.
std::optional<QueryFrame::DocumentRef> TF_PartnerAccounts::currentDocument() const {
    switch (activeView()) {
    case LedgerView:
        return rowDocument(Ledger, QStringLiteral("Dj_zt"), side_.headerDocument);
    case MoneyView:
        return rowDocument(MoneyDocs, QStringLiteral("dj_zt"), side_.headerDocument);
    case ReconcileView:
        return rowDocument(Reconcile, QStringLiteral("Zt"), side_.lineDocument);
    default:
        return std::nullopt;
    }
}
