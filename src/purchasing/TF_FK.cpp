#include "TF_FK.h"

#include "TF_FK_Procedure.h"
#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
#include "purchasequery.h"
#include "rightstable.h"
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

QList<QueryColumn> headerColumns() {
    return {{"id", QStringLiteral("单据号")},
            {"Date_Time", QStringLiteral("日期")},
            {"sm", QStringLiteral("单据说明")},
            {"Personnel_Name", QStringLiteral("经办人")},
            {"YF_je", QStringLiteral("应付金额"), F::Sum, 2},
            {"SF_je", QStringLiteral("实付金额"), F::Sum, 2},
            {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
            {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
            {"bz", QStringLiteral("备注")}};
}
} // namespace

TF_FK::TF_FK(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_FK"), QStringLiteral("付款账务"), parent) {
    const QStringList employees = employeeChoices();
    AdvComboBox4 = addChoice("AdvComboBox4", QStringLiteral("经办人："), employees);
    AdvEditBtn2 = addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
    // Enter in "经办人：" moves on to the supplier.
    AdvComboBox4->installEventFilter(this);

    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("付款"));
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setMinimumWidth(64);
    SpeedButton2->hide();
    toolbar()->insertWidget(0, SpeedButton2);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_FK::SpeedButton2Click);

    // View 1: per supplier, and the current supplier's documents.
    Totals = makeList("DBGridEh1",
                      {{"Provide_id", QStringLiteral("供货商编号")},
                       {"Provide_Name", QStringLiteral("供货商名称")},
                       {"YF", QStringLiteral("应付金额"), F::Sum, 2},
                       {"SF", QStringLiteral("实付金额"), F::Sum, 2},
                       {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
                       {"qk", QStringLiteral("欠款金额"), F::Sum, 2}},
                      QStringLiteral("应付款统计"));
    SupplierDocs = makeList("DBGridEh5", headerColumns(), QStringLiteral("供货商帐务明细"));
    SupplierDocsHeader = new QLabel(QStringLiteral("供货商帐务明细    供货商名称："), this);
    CheckBox1 = new QCheckBox(QStringLiteral("显示所有账务"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    auto* note = new QLabel(QStringLiteral("显示所有账务是统计出供货商所有的应付、实付、优惠、欠款金额，"
                                           "与查询条件中的日期、经办人无关。"),
                            this);
    note->setWordWrap(true);
    auto* page1 = new QWidget(this);
    auto* v1 = new QVBoxLayout(page1);
    v1->setContentsMargins(0, 0, 0, 0);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(CheckBox1);
    checkRow->addWidget(note, 1);
    v1->addLayout(checkRow);
    v1->addWidget(splitPage(Totals, SupplierDocsHeader, SupplierDocs), 1);
    addView(QStringLiteral("应付款统计"), page1, Totals, QStringLiteral("应付款统计"));
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { query(); });
    followCurrentRow(Totals, [this] { showSupplierDocuments(); });
    auto supplierView = [this](View view) {
        if (Totals->rowCount() == 0) return;
        AdvEditBtn2->edit()->setText(Totals->currentValue(QStringLiteral("Provide_Name")).toString());
        setActiveView(view);
        query();
    };
    onDoubleClick(Totals, [supplierView] { supplierView(LedgerView); });
    addDocumentAction(Totals)->setEnabled(false); // a supplier's totals are no document
    addRowAction(Totals, QStringLiteral("查看应收账明细"), [supplierView] { supplierView(LedgerView); });
    addRowAction(Totals, QStringLiteral("查看付款单明细"), [supplierView] { supplierView(PaymentsView); });

    // View 2: every document, and the lines of the current one.
    Ledger = makeList("DBGridEh2", headerColumns(), QStringLiteral("应付款明细"));
    LedgerLines = makeList("DBGridEh6",
                           {{"id", QStringLiteral("单据号")},
                            {"Date_Time", QStringLiteral("日期")},
                            {"DW_Name", QStringLiteral("供货商名称")},
                            {"W_Name", QStringLiteral("仓库名称")},
                            {"P_ID", QStringLiteral("配件编码")},
                            {"P_Name", QStringLiteral("配件名称")},
                            {"P_Unit", QStringLiteral("单位")},
                            {"Dj", QStringLiteral("进价"), F::None, 2},
                            {"sl", QStringLiteral("进货数量"), F::Sum},
                            {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                           QStringLiteral("该单据配件明细"));
    LedgerLinesHeader = new QLabel(QStringLiteral("该单据配件明细    单据号码："), this);
    addView(QStringLiteral("应付实付款明细账"), splitPage(Ledger, LedgerLinesHeader, LedgerLines), Ledger,
            QStringLiteral("应付款明细"));
    followCurrentRow(Ledger, [this] { showLedgerLines(); });
    onDoubleClick(Ledger, [this] { openDocument(); });
    addDocumentAction(Ledger);
    // "付款过程": how the current document was settled.
    addRowAction(Ledger, QStringLiteral("付款过程"), [this] {
        if (Ledger->rowCount() == 0) return;
        TF_FK_Procedure::open(dm_, messages_, Ledger->currentValue(QStringLiteral("id")).toString(),
                              PartnerSettlement::Side::Supplier, this);
    });
    // "单据过滤": view 2 again with the same filters and one kind of document.
    QAction* kinds = addRowAction(Ledger, QStringLiteral("单据过滤"), [] {});
    auto* kindMenu = new QMenu(this);
    kindMenu->addAction(QStringLiteral("所有单据"));
    const std::pair<const char*, int> kindEntries[] = {{"进货单", 1}, {"退货单", 2}, {"付款单", 3}};
    for (const auto& [caption, kind] : kindEntries) {
        const int k = kind;
        kindMenu->addAction(QString::fromUtf8(caption), this, [this, k] {
            guarded(messages_, Messages::SystemInfo(), [&] {
                WaitCursor wait;
                Ledger->clearFilter();
                Ledger->run(Payables::ledger(filters(), k));
            });
        });
    }
    kinds->setMenu(kindMenu);

    Payments = addListView(QStringLiteral("付款单明细"), "DBGridEh4",
                           {{"id", QStringLiteral("单据号")},
                            {"Date_Time", QStringLiteral("日期")},
                            {"Provide_Name", QStringLiteral("供货商名称")},
                            {"Personnel_Name", QStringLiteral("经办人")},
                            {"SF", QStringLiteral("付款金额"), F::Sum, 2},
                            {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
                            {"Settlement", QStringLiteral("付款方式")}},
                           QStringLiteral("付款单明细"));
    onDoubleClick(Payments, [this] { openDocument(); });
    addDocumentAction(Payments);

    Reconcile = addListView(QStringLiteral("应付款对账"), "DBGridEh3",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"DW_Name", QStringLiteral("供货商名称")},
                             {"Ztsm", QStringLiteral("单据类型")},
                             {"P_ID", QStringLiteral("配件编码")},
                             {"P_Name", QStringLiteral("配件名称")},
                             {"Dj", QStringLiteral("进价"), F::None, 2},
                             {"sl", QStringLiteral("进货数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2},
                             {"Compare_ZW", QStringLiteral("对账标记")}},
                            QStringLiteral("应付款对账表"));
    Reconcile->model()->setCheckFields({QStringLiteral("Compare_ZW")});
    Reconcile->grid()->setAlternatingRowColors(false);
    connect(Reconcile->grid(), &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (Reconcile->grid()->fieldName(index.column()) == QLatin1String("Compare_ZW")) toggleReconciled();
    });
    onDoubleClick(Reconcile, [this] { openDocument(); });
    addDocumentAction(Reconcile);

    setActiveView(TotalsView);
    query();
    refreshOn(Change::PartnerBalances | Change::Documents);
    finishSetup();
}

Payables::Filters TF_FK::filters() const {
    Payables::Filters f;
    f.first = firstDay();
    f.last = lastDay();
    f.employee = choiceValue(AdvComboBox4);
    f.supplier = AdvEditBtn2->text();
    f.allAccounts = CheckBox1->isChecked();
    return f;
}

void TF_FK::runQuery() {
    const Payables::Filters f = filters();
    Totals->clearFilter();
    Totals->run(Payables::supplierTotals(f));
    Ledger->clearFilter();
    Ledger->run(Payables::ledger(f));
    Reconcile->clearFilter();
    Reconcile->run(Payables::reconciliation(f));
    Payments->clearFilter();
    Payments->run(Payables::payments(f));
}

void TF_FK::showSupplierDocuments() {
    if (Totals->rowCount() == 0) {
        SupplierDocsHeader->setText(QStringLiteral("供货商帐务明细    供货商名称："));
        SupplierDocs->model()->clear();
        return;
    }
    SupplierDocsHeader->setText(QStringLiteral("供货商帐务明细    供货商名称：") +
                                Totals->currentValue(QStringLiteral("Provide_Name")).toString());
    SupplierDocs->run(Payables::supplierDocuments(
        filters(), Totals->currentValue(QStringLiteral("Provide_id")).toString()));
}

void TF_FK::showLedgerLines() {
    if (Ledger->rowCount() == 0) {
        LedgerLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码："));
        LedgerLines->model()->clear();
        return;
    }
    const QString id = Ledger->currentValue(QStringLiteral("id")).toString();
    LedgerLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码：") + id);
    LedgerLines->run(Payables::ledgerLines(id, Ledger->currentValue(QStringLiteral("Dj_zt")).toInt()));
}

void TF_FK::setPaymentStarter(std::function<bool(const QString&)> start) {
    startPayment_ = std::move(start);
    SpeedButton2->setVisible(bool(startPayment_));
}

void TF_FK::SpeedButton2Click() {
    if (!startPayment_) return;
    if (!HasRight(dm_.context(), prAddPayment, messages_)) return;
    SqlList* list = activeList();
    if (!list || list->rowCount() == 0) return;
    const QString field =
        activeView() == ReconcileView ? QStringLiteral("DW_ID") : QStringLiteral("Provide_id");
    if (startPayment_(list->currentValue(field).toString())) query();
}

void TF_FK::toggleReconciled() {
    if (Reconcile->rowCount() == 0) return;
    const qint64 autoId = Reconcile->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    const bool ticked = Reconcile->currentValue(QStringLiteral("Compare_ZW")).toInt() != 0;
    guarded(messages_, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        Payables::setReconciled(dm_.db(), autoId, !ticked);
        Reconcile->reload();
        Reconcile->locate(QStringLiteral("Auto_ID"), autoId);
    });
}

bool TF_FK::eventFilter(QObject* watched, QEvent* event) {
    if (watched == AdvComboBox4 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AdvEditBtn2->edit()->setFocus();
            return true;
        }
    }
    return TF_QueryFrame::eventFilter(watched, event);
}

std::optional<QueryFrame::DocumentRef> TF_FK::currentDocument() const {
    switch (activeView()) {
    case LedgerView:
        if (Ledger->rowCount() == 0) return std::nullopt;
        return Payables::headerDocument(Ledger->currentValue(QStringLiteral("Dj_zt")).toInt(),
                                        Ledger->currentValue(QStringLiteral("id")).toString());
    case PaymentsView:
        if (Payments->rowCount() == 0) return std::nullopt;
        return Payables::headerDocument(Payments->currentValue(QStringLiteral("dj_zt")).toInt(),
                                        Payments->currentValue(QStringLiteral("id")).toString());
    case ReconcileView:
        if (Reconcile->rowCount() == 0) return std::nullopt;
        return PurchaseQuery::lineDocument(Reconcile->currentValue(QStringLiteral("Zt")).toInt(),
                                           Reconcile->currentValue(QStringLiteral("id")).toString());
    default:
        return std::nullopt;
    }
}
