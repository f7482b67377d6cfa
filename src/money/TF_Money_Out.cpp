/*
 * Implements the list dialog for one kind of money record, built on MoneyPagesDialog with a
 * summary page of totals per item and a detail page of single records. The base builds the pages
 * from pagesOf(kind) and the toolbar buttons; this class names the columns, wires the menus and
 * keys, and supplies the summary and detail statements for the base's queries. Adding, changing
 * and deleting go through TF_Money_OutAdd or MoneyRecords and then refresh the pages. The
 * constructor ends by restoring layouts, filling the item filter, following item-name changes and
 * running the first query, in that order.
 */
#include "TF_Money_Out.h"

#include "TF_Money_OutAdd.h"
#include "datagrid.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "recordscreens.h"
#include "rightstable.h"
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

namespace {

// Maps the kind's texts into the eight Pages values the base constructor takes; it has to work
// from the argument alone, since the base is built before kind_ is set. The fourth value, "mc", is
// the same field the summary's first column shows.
MoneyPagesDialog::Pages pagesOf(MoneyRecords::Kind kind) {
    const MoneyRecords::KindTexts& t = MoneyRecords::texts(kind);
    return {t.listForm,    t.listCaption, t.itemTitle,    QStringLiteral("mc"),
            t.summaryPage, t.detailPage,  t.summaryTitle, t.detailTitle};
}

} // namespace

TF_Money_Out::TF_Money_Out(TDM& dm, Messages& messages, MoneyRecords::Kind kind, QWidget* parent)
    : MoneyPagesDialog(dm, messages, pagesOf(kind), parent), kind_(kind) {
    using RecordScreens::toolButton;
    const MoneyRecords::KindTexts& t = MoneyRecords::texts(kind);

    auto* keys = new DialogKeys(this);
    SpeedButton1 = toolButton(t.addAction, "SpeedButton1", QStyle::SP_FileIcon, this);
    SpeedButton2 = toolButton(QStringLiteral("导出"), "SpeedButton2", QStyle::SP_DialogSaveButton, this);
    SpeedButton3 =
        toolButton(QStringLiteral("打印"), "SpeedButton3", QStyle::SP_FileDialogContentsView, this);
    SpeedButton4 = toolButton(QStringLiteral("退出"), "SpeedButton4", QStyle::SP_DialogCloseButton, this);
    SpeedButton1->setToolTip(QStringLiteral("快捷键是：F2"));
    SpeedButton2->setToolTip(QStringLiteral("快捷键是：F3"));
    SpeedButton3->setToolTip(QStringLiteral("快捷键是：F4"));
    SpeedButton4->setToolTip(QStringLiteral("快捷键是：Esc"));
    // Esc needs no binding here: QDialog rejects on Esc, which is what SpeedButton4 does.
    keys->bind(Qt::Key_F2, SpeedButton1);
    keys->bind(Qt::Key_F3, SpeedButton2);
    keys->bind(Qt::Key_F4, SpeedButton3);
    // summary_ and detail_ are copied into ADOQuery7 and ADOQuery6 only after buildPages has run,
    // and the column setup below goes through those copies.
    buildPages({SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4},
               QStringLiteral("  F2-%1 F3-导出 F4-打印 Esc-退出").arg(t.addAction));
    ADOQuery7 = summary_;
    ADOQuery6 = detail_;

    SqlListModel* summary = ADOQuery7->model();
    // The summary has two columns: the item (mc) and its total (zje), which the footer sums.
    summary->setFields({QStringLiteral("mc"), QStringLiteral("zje")});
    summary->setFieldTitle(QStringLiteral("mc"), t.itemTitle);
    summary->setFieldTitle(QStringLiteral("zje"), QStringLiteral("发生金额"));
    DBGridEh1->setColumnDecimals(QStringLiteral("zje"), 2);
    DBGridEh1->setFooter(QStringLiteral("zje"), DataGrid::FooterKind::Sum);

    SqlListModel* detail = ADOQuery6->model();
    // id is not among these shown fields, yet editRecord and deleteRecord read it from the current
    // row, so the detail statement has to supply it.
    detail->setFields({QStringLiteral("mc"), QStringLiteral("rq"), QStringLiteral("je"),
                       QStringLiteral("Personnel_Name"), QStringLiteral("Settlement"), QStringLiteral("bz")});
    detail->setFieldTitle(QStringLiteral("mc"), t.itemTitle);
    detail->setFieldTitle(QStringLiteral("rq"), QStringLiteral("日期"));
    detail->setFieldTitle(QStringLiteral("je"), t.amountTitle);
    detail->setFieldTitle(QStringLiteral("Personnel_Name"), QStringLiteral("经办人"));
    detail->setFieldTitle(QStringLiteral("Settlement"), t.accountTitle);
    detail->setFieldTitle(QStringLiteral("bz"), QStringLiteral("备注"));
    DBGridEh2->setColumnDecimals(QStringLiteral("je"), 2);
    DBGridEh2->setFooter(QStringLiteral("mc"), DataGrid::FooterKind::Text, QStringLiteral("记录数："));
    DBGridEh2->setFooter(QStringLiteral("rq"), DataGrid::FooterKind::Count);
    DBGridEh2->setFooter(QStringLiteral("je"), DataGrid::FooterKind::Sum);
    // Column 1 is rq, the date.
    DBGridEh2->setColumnWidth(1, 150);

    // The grids' popups.
    auto* summaryMenu = new QMenu(this);
    connect(summaryMenu->addAction(t.addAction), &QAction::triggered, this, [this] { addRecord(); });
    summaryMenu->addSeparator();
    connect(summaryMenu->addAction(QStringLiteral("导    出")), &QAction::triggered, this,
            [this] { exportPage(); });
    connect(summaryMenu->addAction(QStringLiteral("打    印")), &QAction::triggered, this,
            [this] { printPage(); });
    summaryMenu->addSeparator();
    connect(summaryMenu->addAction(QStringLiteral("查看明细")), &QAction::triggered, this,
            [this] { viewDetail(); });
    MoneyScreens::setPopup(DBGridEh1, summaryMenu);
    auto* detailMenu = new QMenu(this);
    connect(detailMenu->addAction(QStringLiteral("设置显示列")), &QAction::triggered, this,
            [this] { DBGridEh2->SeTtitle(); });
    detailMenu->addSeparator();
    connect(detailMenu->addAction(t.addAction), &QAction::triggered, this, [this] { addRecord(); });
    connect(detailMenu->addAction(t.editAction), &QAction::triggered, this, [this] { editRecord(); });
    connect(detailMenu->addAction(t.deleteAction), &QAction::triggered, this, [this] { deleteRecord(); });
    detailMenu->addSeparator();
    connect(detailMenu->addAction(QStringLiteral("导    出")), &QAction::triggered, this,
            [this] { exportPage(); });
    connect(detailMenu->addAction(QStringLiteral("打    印")), &QAction::triggered, this,
            [this] { printPage(); });
    MoneyScreens::setPopup(DBGridEh2, detailMenu);

    resize(820, 560);

    connect(SpeedButton1, &QToolButton::clicked, this, [this] { addRecord(); });
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { exportPage(); });
    connect(SpeedButton3, &QToolButton::clicked, this, [this] { printPage(); });
    connect(SpeedButton4, &QToolButton::clicked, this, &QDialog::reject);
    // A double click on a detail row opens it for editing, with the same right check as the menu
    // entry.
    connect(DBGridEh2, &QAbstractItemView::doubleClicked, this, [this] { editRecord(); });
    // In the expense list a change of the item filter queries at once.
    if (kind_ == MoneyRecords::Kind::Expense)
        connect(AdvComboBox1, &QComboBox::currentIndexChanged, this, [this] { query(); });

    DBGridEh1->restoreLayout(objectName());
    DBGridEh2->restoreLayout(objectName());
    // The filter is filled and set to its first entry before the first query, so query reads an
    // item filter that already holds the names.
    refillFilter();
    AdvComboBox1->setCurrentIndex(0);
    // Registers the kind's listed name with a loader that reads the item names again, so the
    // filter follows name changes made elsewhere.
    followNames(MoneyItems::listedName(kind_), [this] { return MoneyItems::names(dm_.db(), kind_); });
    query();
}

TF_Money_Out::~TF_Money_Out() = default;

// If the read fails, names keeps its empty start value and refillNames receives an empty list.
void TF_Money_Out::refillFilter() {
    QStringList names;
    guarded(messages_, Messages::SystemInfo(), [&] { names = MoneyItems::names(dm_.db(), kind_); });
    refillNames(names);
}

// Both statements depend only on kind_, the date range and the item filter, so the two pages
// always show the same kind's records.
Statement TF_Money_Out::summaryStatement(const Period::Range& range, const QString& item) const {
    return MoneyRecords::summaryStatement(kind_, range, item);
}

Statement TF_Money_Out::detailStatement(const Period::Range& range, const QString& item) const {
    return MoneyRecords::detailStatement(kind_, range, item);
}

// A cancelled dialog changes nothing; after a save the filter is refilled first, because the
// editable item box may have saved a name that was not yet in the list.
void TF_Money_Out::addRecord() {
    TF_Money_OutAdd dialog(dm_, messages_, kind_, this);
    if (runModal(dialog) != QDialog::Accepted) return;
    refillFilter();
    refreshPages();
}

// Checks the edit right, then that a row exists, then loads the record by id. If loading finds no
// record, the detail page is reloaded instead of opening an empty form.
void TF_Money_Out::editRecord() {
    if (!HasRight(dm_.context(), MoneyRecords::editRight(kind_), messages_)) return;
    if (ADOQuery6->rowCount() == 0) return;
    const qint64 id = ADOQuery6->currentValue(QStringLiteral("id")).toLongLong();
    std::optional<MoneyRecords::MoneyRecord> record;
    if (!guarded(messages_, Messages::SystemInfo(), [&] { record = MoneyRecords::load(dm_.db(), id); }))
        return;
    if (!record) {
        ADOQuery6->reload();
        return;
    }
    TF_Money_OutAdd dialog(dm_, messages_, kind_, this);
    dialog.edit(*record);
    if (runModal(dialog) != QDialog::Accepted) return;
    refillFilter();
    refreshPages();
}

// Checks the delete right, a current row and the kind's confirmation question in that order;
// refreshPages runs whether or not remove succeeded, since guarded's result is not checked.
void TF_Money_Out::deleteRecord() {
    if (!HasRight(dm_.context(), MoneyRecords::deleteRight(kind_), messages_)) return;
    if (ADOQuery6->rowCount() == 0) return;
    const qint64 id = ADOQuery6->currentValue(QStringLiteral("id")).toLongLong();
    if (!messages_.question(Messages::SystemPrompt(), MoneyRecords::texts(kind_).deleteQuestion)) return;
    guarded(messages_, Messages::SaveFailed(), [&] { MoneyRecords::remove(dm_, kind_, id); });
    refreshPages();
}
