#include "TF_SK.h"

#include "TF_FK_FKD.h"
#include "TF_FK_Procedure.h"
#include "categorytree.h"
#include "datagrid.h"
#include "guarded.h"
#include "messages.h"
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
            {"YS_je", QStringLiteral("应收金额"), F::Sum, 2},
            {"SS_je", QStringLiteral("实收金额"), F::Sum, 2},
            {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
            {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
            {"HK_Date_Time", QStringLiteral("还款日期")},
            {"bz", QStringLiteral("备注")}};
}

} // namespace

TF_SK::TF_SK(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_SK"), QStringLiteral("收款账务"), parent) {
    const QStringList employees = employeeChoices();
    AdvComboBox4 = addChoice("AdvComboBox4", QStringLiteral("经办人："), employees);
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("客户类型："), classTree(TreeTable::Customer_Type, trees),
                                 QStringLiteral("所有客户"));
    AdvEditBtn2 = addPartnerBox("AdvEditBtn2", QStringLiteral("客户名称："), &Receivables::customerSearch,
                                QStringLiteral("C_Name"),
                                {{"C_ID", QStringLiteral("编号")},
                                 {"C_Name", QStringLiteral("名称")},
                                 {"C_Tel", QStringLiteral("联系电话")},
                                 {"C_Address", QStringLiteral("联系地址")}});
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEditBtn2->edit()->setFocus(); });
    // Enter in "经办人：" or "客户类型：" moves on to the customer.
    AdvComboBox4->installEventFilter(this);
    AdvEditBtn1->edit()->installEventFilter(this);

    SpeedButton2 = new QToolButton(this);
    SpeedButton2->setObjectName(QStringLiteral("SpeedButton2"));
    SpeedButton2->setText(QStringLiteral("收款"));
    SpeedButton2->setAutoRaise(true);
    SpeedButton2->setMinimumWidth(64);
    toolbar()->insertWidget(0, SpeedButton2);
    connect(SpeedButton2, &QToolButton::clicked, this, &TF_SK::SpeedButton2Click);
    startReceipt_ = [this](const QString& customerId) {
        return TF_FK_FKD::pay(dm_, messages_, PartnerSettlement::Side::Customer, customerId, this);
    };

    // View 1: per customer, and the current customer's documents.
    Totals = makeList("DBGridEh1",
                      {{"C_id", QStringLiteral("客户编号")},
                       {"C_Name", QStringLiteral("客户名称")},
                       {"YS", QStringLiteral("应收金额"), F::Sum, 2},
                       {"SS", QStringLiteral("实收金额"), F::Sum, 2},
                       {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
                       {"qk", QStringLiteral("欠款金额"), F::Sum, 2}},
                      QStringLiteral("应收款统计"));
    CustomerDocs = makeList("DBGridEh5", headerColumns(), QStringLiteral("客户帐务明细"));
    CustomerDocsHeader = new QLabel(QStringLiteral("客户帐务明细    客户名称："), this);
    CheckBox1 = new QCheckBox(QStringLiteral("显示所有账务"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox2 = new QCheckBox(QStringLiteral("显示所有欠款账务"), this);
    CheckBox2->setObjectName(QStringLiteral("CheckBox2"));
    auto* page1 = new QWidget(this);
    auto* v1 = new QVBoxLayout(page1);
    v1->setContentsMargins(0, 0, 0, 0);
    auto* checkRow = new QHBoxLayout;
    checkRow->addWidget(CheckBox1);
    checkRow->addWidget(CheckBox2);
    checkRow->addStretch(1);
    v1->addLayout(checkRow);
    v1->addWidget(splitPage(Totals, CustomerDocsHeader, CustomerDocs), 1);
    addView(QStringLiteral("应收款统计"), page1, Totals, QStringLiteral("应收款统计"));
    connect(CheckBox1, &QCheckBox::toggled, this, [this] { query(); });
    connect(CheckBox2, &QCheckBox::toggled, this, [this] { query(); });
    followCurrentRow(Totals, [this] { showCustomerDocuments(); });
    auto customerView = [this](View view) {
        if (Totals->rowCount() == 0) return;
        AdvEditBtn2->edit()->setText(Totals->currentValue(QStringLiteral("C_Name")).toString());
        setActiveView(view);
        query();
    };
    onDoubleClick(Totals, [customerView] { customerView(LedgerView); });
    addDocumentAction(Totals)->setEnabled(false); // a customer's totals are no document
    addRowAction(Totals, QStringLiteral("查看应收实收明细"), [customerView] { customerView(LedgerView); });
    addRowAction(Totals, QStringLiteral("查看应收单明细"), [customerView] { customerView(ReceiptsView); });

    // View 2: every document, and the part lines of the current one.
    Ledger = makeList("DBGridEh2", headerColumns(), QStringLiteral("应收应付明细"));
    LedgerLines = makeList("DBGridEh6",
                           {{"id", QStringLiteral("单据号")},
                            {"Date_Time", QStringLiteral("日期")},
                            {"DW_Name", QStringLiteral("客户名称")},
                            {"W_Name", QStringLiteral("仓库名称")},
                            {"P_ID", QStringLiteral("配件编码")},
                            {"P_Name", QStringLiteral("配件名称")},
                            {"P_Unit", QStringLiteral("单位")},
                            {"Dj", QStringLiteral("单价"), F::None, 2},
                            {"sl", QStringLiteral("销售数量"), F::Sum},
                            {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                           QStringLiteral("该单据配件明细"));
    LedgerLinesHeader = new QLabel(QStringLiteral("该单据配件明细    单据号码："), this);
    CheckBox3 = new QCheckBox(QStringLiteral("显示所有欠款单据"), this);
    CheckBox3->setObjectName(QStringLiteral("CheckBox3"));
    auto* page2 = new QWidget(this);
    auto* v2 = new QVBoxLayout(page2);
    v2->setContentsMargins(0, 0, 0, 0);
    v2->addWidget(CheckBox3);
    v2->addWidget(splitPage(Ledger, LedgerLinesHeader, LedgerLines), 1);
    addView(QStringLiteral("应收实收明细账"), page2, Ledger, QStringLiteral("应收应付明细"));
    connect(CheckBox3, &QCheckBox::toggled, this, [this] { query(); });
    followCurrentRow(Ledger, [this] { showLedgerLines(); });
    onDoubleClick(Ledger, [this] { openDocument(); });
    onDoubleClick(LedgerLines, [this] { openDocument(); });
    addDocumentAction(Ledger);
    addRowAction(Ledger, QStringLiteral("收款过程"), [this] { showProcedure(); });
    // "单据过滤": view 2 again with the same filters and one kind of document.
    QAction* kinds = addRowAction(Ledger, QStringLiteral("单据过滤"), [] {});
    auto* kindMenu = new QMenu(this);
    kindMenu->addAction(QStringLiteral("所有单据"), this, [this] { query(); });
    const std::pair<const char*, int> kindEntries[] = {{"销售单", 1}, {"退货单", 2}, {"维修单", 4}, {"收款单", 3}};
    for (const auto& [caption, kind] : kindEntries) {
        const int k = kind;
        kindMenu->addAction(QString::fromUtf8(caption), this, [this, k] {
            guarded(messages_, Messages::SystemInfo(), [&] {
                WaitCursor wait;
                Ledger->clearFilter();
                Ledger->run(Receivables::ledger(filters(), k));
            });
        });
    }
    kinds->setMenu(kindMenu);

    Receipts = addListView(QStringLiteral("应收单明细"), "DBGridEh4",
                           {{"id", QStringLiteral("单据号")},
                            {"Date_Time", QStringLiteral("日期")},
                            {"C_Name", QStringLiteral("客户名称")},
                            {"Personnel_Name", QStringLiteral("经办人")},
                            {"SS", QStringLiteral("付款金额"), F::Sum, 2},
                            {"YH", QStringLiteral("优惠金额"), F::Sum, 2},
                            {"Settlement", QStringLiteral("付款方式")}},
                           QStringLiteral("应收单明细"));
    onDoubleClick(Receipts, [this] { openDocument(); });
    addDocumentAction(Receipts);

    Reconcile = addListView(QStringLiteral("应收款对账"), "DBGridEh3",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"DW_Name", QStringLiteral("客户名称")},
                             {"Ztsm", QStringLiteral("单据类型")},
                             {"P_ID", QStringLiteral("配件编码")},
                             {"P_Name", QStringLiteral("配件名称")},
                             {"Dj", QStringLiteral("售价"), F::None, 2},
                             {"sl", QStringLiteral("销售数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2},
                             {"Compare_ZW", QStringLiteral("对账标记")}},
                            QStringLiteral("应收款对账表"));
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

Receivables::Filters TF_SK::filters() const {
    Receivables::Filters f;
    f.first = firstDay();
    f.last = lastDay();
    f.employee = choiceValue(AdvComboBox4);
    f.customer = AdvEditBtn2->text();
    f.customerTypes = AdvEditBtn1->codes();
    f.allAccounts = CheckBox1->isChecked();
    f.allOpenAccounts = CheckBox2->isChecked();
    f.allOpenDocuments = CheckBox3->isChecked();
    return f;
}

void TF_SK::runQuery() {
    const Receivables::Filters f = filters();
    Totals->clearFilter();
    Totals->run(Receivables::customerTotals(f));
    Ledger->clearFilter();
    Ledger->run(Receivables::ledger(f));
    Receipts->clearFilter();
    Receipts->run(Receivables::receipts(f));
    Reconcile->clearFilter();
    Reconcile->run(Receivables::reconciliation(f));
}

void TF_SK::showAccountsOf(const QString& customerName) {
    AdvEditBtn2->edit()->setText(customerName);
    if (CheckBox1->isChecked())
        query();
    else
        CheckBox1->setChecked(true); // runs the query
}

void TF_SK::showCustomerDocuments() {
    if (Totals->rowCount() == 0) {
        CustomerDocsHeader->setText(QStringLiteral("客户帐务明细    客户名称："));
        CustomerDocs->model()->clear();
        return;
    }
    CustomerDocsHeader->setText(QStringLiteral("客户帐务明细    客户名称：") +
                                Totals->currentValue(QStringLiteral("C_Name")).toString());
    CustomerDocs->run(
        Receivables::customerDocuments(filters(), Totals->currentValue(QStringLiteral("C_id")).toString()));
}

void TF_SK::showLedgerLines() {
    if (Ledger->rowCount() == 0) {
        LedgerLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码："));
        LedgerLines->model()->clear();
        return;
    }
    const QString id = Ledger->currentValue(QStringLiteral("id")).toString();
    LedgerLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码：") + id);
    LedgerLines->run(Receivables::ledgerLines(id, Ledger->currentValue(QStringLiteral("Dj_zt")).toInt()));
}

void TF_SK::setReceiptStarter(std::function<bool(const QString&)> start) {
    startReceipt_ = std::move(start);
}

void TF_SK::SpeedButton2Click() {
    if (!HasRight(dm_.context(), sarAddReceipt, messages_)) return;
    SqlList* list = activeList();
    if (!list || list->rowCount() == 0 || !startReceipt_) return;
    const QString field = activeView() == ReconcileView ? QStringLiteral("DW_ID") : QStringLiteral("C_id");
    if (startReceipt_(list->currentValue(field).toString())) query();
}

void TF_SK::showProcedure() {
    if (Ledger->rowCount() == 0) return;
    TF_FK_Procedure::open(dm_, messages_, Ledger->currentValue(QStringLiteral("id")).toString(),
                          PartnerSettlement::Side::Customer, this);
}

void TF_SK::toggleReconciled() {
    if (Reconcile->rowCount() == 0) return;
    const qint64 autoId = Reconcile->currentValue(QStringLiteral("Auto_ID")).toLongLong();
    const bool ticked = Reconcile->currentValue(QStringLiteral("Compare_ZW")).toInt() != 0;
    guarded(messages_, Messages::SystemInfo(), [&] {
        WaitCursor wait;
        Receivables::setReconciled(dm_.db(), autoId, !ticked);
        Reconcile->reload();
        Reconcile->locate(QStringLiteral("Auto_ID"), autoId);
    });
}

bool TF_SK::eventFilter(QObject* watched, QEvent* event) {
    if ((watched == AdvComboBox4 || watched == AdvEditBtn1->edit()) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            AdvEditBtn2->edit()->setFocus();
            return true;
        }
    }
    return TF_QueryFrame::eventFilter(watched, event);
}

std::optional<QueryFrame::DocumentRef> TF_SK::currentDocument() const {
    switch (activeView()) {
    case LedgerView:
        if (Ledger->rowCount() == 0) return std::nullopt;
        return Receivables::headerDocument(Ledger->currentValue(QStringLiteral("Dj_zt")).toInt(),
                                           Ledger->currentValue(QStringLiteral("id")).toString());
    case ReceiptsView:
        if (Receipts->rowCount() == 0) return std::nullopt;
        return Receivables::headerDocument(Receipts->currentValue(QStringLiteral("dj_zt")).toInt(),
                                           Receipts->currentValue(QStringLiteral("id")).toString());
    case ReconcileView:
        if (Reconcile->rowCount() == 0) return std::nullopt;
        return Receivables::lineDocument(Reconcile->currentValue(QStringLiteral("Zt")).toInt(),
                                         Reconcile->currentValue(QStringLiteral("id")).toString());
    default:
        return std::nullopt;
    }
}
