/*
 * Implements the cash and bank dialog on MoneyPagesDialog: a summary page of totals per account
 * and a ledger page of single movements over a date range, filtered by account. Deposits and
 * withdrawals open TF_Money_Yh_Crk with a movement kind, transfers open TF_Money_Yh_Zz, and each
 * of these ends in afterDialog, which refreshes the pages only after a save but refills the
 * account filter every time. Changing and deleting start from the current ledger row's T_ID group,
 * check the right and CashBank::editRefusal, and then load or remove through CashBank.
 * Construction ends with layouts restored, the filter filled, account changes wired to query, and
 * a first query.
 */
#include "TF_Money_Yh.h"

#include "TF_Money_Yh_Crk.h"
#include "cashbank.h"
#include "changes.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "recordscreens.h"
#include "rightstable.h"
#include "settlementmethods.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "tdm.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

// The first Pages value is the form name used as the grid layouts' key; the fourth, "Settlement",
// is the account field the summary's first column shows.
TF_Money_Yh::TF_Money_Yh(TDM& dm, Messages& messages, QWidget* parent)
    : MoneyPagesDialog(dm, messages,
                       {QStringLiteral("F_Money_Yh"), QStringLiteral("现金银行"), QStringLiteral("账户名称"),
                        QStringLiteral("Settlement"), QStringLiteral("账户情况汇总"),
                        QStringLiteral("账户情况明细"), QStringLiteral("账户情况汇总表"),
                        QStringLiteral("账户情况明细表")},
                       parent) {
    using RecordScreens::toolButton;

    auto* keys = new DialogKeys(this);
    SpeedButton1 = toolButton(QStringLiteral("出款"), "SpeedButton1", QStyle::SP_ArrowUp, this);
    SpeedButton2 = toolButton(QStringLiteral("入款"), "SpeedButton2", QStyle::SP_ArrowDown, this);
    SpeedButton3 = toolButton(QStringLiteral("转账"), "SpeedButton3", QStyle::SP_BrowserReload, this);
    SpeedButton4 = toolButton(QStringLiteral("导出"), "SpeedButton4", QStyle::SP_DialogSaveButton, this);
    SpeedButton6 =
        toolButton(QStringLiteral("打印"), "SpeedButton6", QStyle::SP_FileDialogContentsView, this);
    SpeedButton7 = toolButton(QStringLiteral("退出"), "SpeedButton7", QStyle::SP_DialogCloseButton, this);
    // The keys do not follow the button order: SpeedButton1 (出款) is F3 and SpeedButton2 (入款) is
    // F2, and these tooltips, the bind calls below and the status text all have to agree.
    const std::pair<QToolButton*, const char*> hints[] = {{SpeedButton1, "F3"}, {SpeedButton2, "F2"},
                                                          {SpeedButton3, "F4"}, {SpeedButton4, "F5"},
                                                          {SpeedButton6, "F6"}, {SpeedButton7, "Esc"}};
    for (const auto& [button, key] : hints)
        button->setToolTip(QStringLiteral("快捷键是：") + QString::fromLatin1(key));
    keys->bind(Qt::Key_F3, SpeedButton1);
    keys->bind(Qt::Key_F2, SpeedButton2);
    keys->bind(Qt::Key_F4, SpeedButton3);
    keys->bind(Qt::Key_F5, SpeedButton4);
    keys->bind(Qt::Key_F6, SpeedButton6);
    buildPages({SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton6, SpeedButton7},
               QStringLiteral("  F2-入款 F3-出款 F4-转账 F5-导出 F6-打印 Esc-退出"));
    // summary_ and detail_ are read only after buildPages, and the column setup below goes through
    // these copies.
    SummaryList = summary_;
    LedgerList = detail_;

    SqlListModel* summary = SummaryList->model();
    summary->setFields({QStringLiteral("Settlement"), QStringLiteral("je")});
    summary->setFieldTitle(QStringLiteral("Settlement"), QStringLiteral("账户名称"));
    summary->setFieldTitle(QStringLiteral("je"), QStringLiteral("发生金额"));
    DBGridEh1->setColumnDecimals(QStringLiteral("je"), 2);
    DBGridEh1->setFooter(QStringLiteral("je"), DataGrid::FooterKind::Sum);
    DBGridEh1->setColumnWidth(0, 200);
    DBGridEh1->setColumnWidth(1, 160);

    SqlListModel* ledger = LedgerList->model();
    // T_ID is not among these shown fields, yet editMove and deleteMove read it from the current
    // row, so the ledger statement has to supply it.
    ledger->setFields({QStringLiteral("Settlement"), QStringLiteral("rq"), QStringLiteral("zje"),
                       QStringLiteral("Personnel_Name"), QStringLiteral("sm"), QStringLiteral("bz")});
    ledger->setFieldTitle(QStringLiteral("Settlement"), QStringLiteral("账户名称"));
    ledger->setFieldTitle(QStringLiteral("rq"), QStringLiteral("发生日期"));
    ledger->setFieldTitle(QStringLiteral("zje"), QStringLiteral("发生金额"));
    ledger->setFieldTitle(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"));
    ledger->setFieldTitle(QStringLiteral("sm"), QStringLiteral("说明"));
    ledger->setFieldTitle(QStringLiteral("bz"), QStringLiteral("备注"));
    DBGridEh2->setColumnDecimals(QStringLiteral("zje"), 2);
    DBGridEh2->setFooter(QStringLiteral("Settlement"), DataGrid::FooterKind::Text,
                         QStringLiteral("记录数："));
    DBGridEh2->setFooter(QStringLiteral("rq"), DataGrid::FooterKind::Count);
    DBGridEh2->setFooter(QStringLiteral("zje"), DataGrid::FooterKind::Sum);
    DBGridEh2->setColumnWidth(1, 150);
    // Column 1 is rq and column 4 is sm, the wider description.
    DBGridEh2->setColumnWidth(4, 260);

    // Connects a menu entry to a member function through a pointer to member, so both popups reuse
    // the toolbar's methods.
    auto add = [this](QMenu* menu, const QString& text, void (TF_Money_Yh::*slot)()) {
        connect(menu->addAction(text), &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    };
    auto* summaryMenu = new QMenu(this);
    add(summaryMenu, QStringLiteral("入    款"), &TF_Money_Yh::deposit);
    add(summaryMenu, QStringLiteral("出    款"), &TF_Money_Yh::withdraw);
    add(summaryMenu, QStringLiteral("转    账"), &TF_Money_Yh::transfer);
    add(summaryMenu, QStringLiteral("导    出"), &TF_Money_Yh::exportPage);
    add(summaryMenu, QStringLiteral("打    印"), &TF_Money_Yh::printPage);
    add(summaryMenu, QStringLiteral("查看账户明细"), &TF_Money_Yh::viewLedger);
    MoneyScreens::setPopup(DBGridEh1, summaryMenu);
    auto* ledgerMenu = new QMenu(this);
    connect(ledgerMenu->addAction(QStringLiteral("设置显示列")), &QAction::triggered, this,
            [this] { DBGridEh2->SeTtitle(); });
    add(ledgerMenu, QStringLiteral("入    款"), &TF_Money_Yh::deposit);
    add(ledgerMenu, QStringLiteral("出    款"), &TF_Money_Yh::withdraw);
    add(ledgerMenu, QStringLiteral("转    账"), &TF_Money_Yh::transfer);
    add(ledgerMenu, QStringLiteral("修    改"), &TF_Money_Yh::editMove);
    add(ledgerMenu, QStringLiteral("删    除"), &TF_Money_Yh::deleteMove);
    add(ledgerMenu, QStringLiteral("导    出"), &TF_Money_Yh::exportPage);
    add(ledgerMenu, QStringLiteral("打    印"), &TF_Money_Yh::printPage);
    MoneyScreens::setPopup(DBGridEh2, ledgerMenu);

    resize(880, 580);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { withdraw(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { deposit(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { transfer(); });
    connect(SpeedButton4, &QToolButton::clicked, this, [this] { exportPage(); });
    connect(SpeedButton6, &QToolButton::clicked, this, [this] { printPage(); });
    connect(SpeedButton7, &QToolButton::clicked, this, &QDialog::reject);
    // A double click on a ledger row opens it for editing, with the same checks as the menu entry.
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this] { editMove(); });

    DBGridEh1->restoreLayout(objectName());
    DBGridEh2->restoreLayout(objectName());
    // The filter is filled and set to its first entry before the index-change connection below is
    // made, so this setup runs no query; the explicit query at the end runs the first one.
    refillAccounts();
    AdvComboBox1->setCurrentIndex(0);
    followNames(ListedName::Settlement, [this] { return SettlementMethods::names(dm_.db()); });
    // Choosing an account runs the query at once.
    connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] { query(); });
    query();
}

TF_Money_Yh::~TF_Money_Yh() = default;

// If the read fails, names keeps its empty start value and refillNames receives an empty list.
void TF_Money_Yh::refillAccounts() {
    QStringList names;
    guarded(messages_, Messages::SystemInfo(), [&] { names = SettlementMethods::names(dm_.db()); });
    refillNames(names);
}

// Summary and ledger depend only on the date range and the account filter.
Statement TF_Money_Yh::summaryStatement(const Period::Range& range, const QString& account) const {
    return CashBank::summaryStatement(range, account);
}

Statement TF_Money_Yh::detailStatement(const Period::Range& range, const QString& account) const {
    return CashBank::ledgerStatement(range, account);
}

// Takes whether the movement or transfer dialog was accepted; a cancelled dialog leaves the pages
// as they were.
void TF_Money_Yh::afterDialog(bool saved) {
    if (saved) refreshPages();
    // Accounts added through the dialog's list show.
    refillAccounts();
}

// Deposits and withdrawals share TF_Money_Yh_Crk and differ only in the MoveKind passed in.
void TF_Money_Yh::deposit() {
    TF_Money_Yh_Crk dialog(dm_, messages_, CashBank::MoveKind::Deposit, this);
    afterDialog(runModal(dialog) == QDialog::Accepted);
}

void TF_Money_Yh::withdraw() {
    TF_Money_Yh_Crk dialog(dm_, messages_, CashBank::MoveKind::Withdrawal, this);
    afterDialog(runModal(dialog) == QDialog::Accepted);
}

void TF_Money_Yh::transfer() {
    TF_Money_Yh_Zz dialog(dm_, messages_, this);
    afterDialog(runModal(dialog) == QDialog::Accepted);
}

// The current row's T_ID names the group to change; editRefusal may refuse it, and then nothing
// opens. The row's zje amount is passed to load as well. When load finds nothing, the ledger is
// reloaded.
void TF_Money_Yh::editMove() {
    if (!HasRight(dm_.context(), CashBank::editRight(), messages_)) return;
    if (LedgerList->rowCount() == 0) return;
    const QString group = LedgerList->currentValue(QStringLiteral("T_ID")).toString();
    if (showRefusal(messages_, this, CashBank::editRefusal(group))) return;
    const Currency amount = Currency::fromVariant(LedgerList->currentValue(QStringLiteral("zje")));
    std::optional<CashBank::Loaded> loaded;
    if (!guarded(messages_, Messages::SystemInfo(),
                 [&] { loaded = CashBank::load(dm_.db(), group, amount); }))
        return;
    if (!loaded) {
        LedgerList->reload();
        return;
    }
    // A loaded group holds a movement or a transfer and is edited in the matching dialog; the
    // movement is tested first, and if it holds neither, nothing opens.
    if (loaded->movement) {
        TF_Money_Yh_Crk dialog(dm_, messages_, loaded->movement->kind, this);
        dialog.edit(*loaded->movement, group);
        afterDialog(runModal(dialog) == QDialog::Accepted);
    } else if (loaded->transfer) {
        TF_Money_Yh_Zz dialog(dm_, messages_, this);
        dialog.edit(*loaded->transfer, group);
        afterDialog(runModal(dialog) == QDialog::Accepted);
    }
}

// Runs the same right, row and editRefusal checks as editMove, then asks for confirmation. The
// row's group, account and amount go to remove, and refreshPages runs whatever the remove's
// result; the account filter is not refilled here.
void TF_Money_Yh::deleteMove() {
    if (!HasRight(dm_.context(), CashBank::deleteRight(), messages_)) return;
    if (LedgerList->rowCount() == 0) return;
    const QString group = LedgerList->currentValue(QStringLiteral("T_ID")).toString();
    if (showRefusal(messages_, this, CashBank::editRefusal(group))) return;
    if (!messages_.question(Messages::SystemPrompt(), CashBank::DeleteQuestion)) return;
    const QString account = LedgerList->currentValue(QStringLiteral("Settlement")).toString();
    const Currency amount = Currency::fromVariant(LedgerList->currentValue(QStringLiteral("zje")));
    guarded(messages_, Messages::SaveFailed(), [&] { CashBank::remove(dm_, group, account, amount); });
    refreshPages();
}
