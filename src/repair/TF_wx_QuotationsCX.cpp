/*
 * Estimate query page: it filters stored estimates by date range, customer text and handler, and
 * lists them with summed money columns. From the toolbar menu or the row menu it deletes the
 * current, the listed or all estimates, and it converts the selected estimate into a repair order.
 * After each deletion or conversion it re-runs the query so the list matches the database.
 */
#include "TF_wx_QuotationsCX.h"

#include "TF_wx_wxd.h"
#include "customers.h"
#include "formkit.h"
#include "guarded.h"
#include "messages.h"
#include "modal.h"
#include "sql.h"
#include "sqllist.h"
#include "tdm.h"

#include <QAction>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>

namespace {
using F = QueryColumn::Footer;
} // namespace

TF_wx_QuotationsCX::TF_wx_QuotationsCX(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, Estimates::QueryFormName, QStringLiteral("估价单查询"), parent) {
    // The repair customers as they are now, renamed or added elsewhere.
    const auto customers = nameSource(
        [](const QSqlDatabase& db) { return Customers::names(db, Customers::NameChoice::Repair); });
    AdvComboBox1 = FormKit::named<QComboBox>("AdvComboBox1", this);
    AdvComboBox1->setEditable(true);
    AdvComboBox1->setInsertPolicy(QComboBox::NoInsert);
    // The list is filled from the current repair customers. NoInsert keeps typed text out of it.
    AdvComboBox1->addItems(customers());
    AdvComboBox1->setCurrentIndex(-1);
    AdvComboBox1->setMinimumWidth(160);
    AdvComboBox1->setToolTip(QStringLiteral("可以输入客户编号、名称、车牌号码进行查询"));
    AdvComboBox1->lineEdit()->setPlaceholderText(AdvComboBox1->toolTip());
    addFilterWidget(QStringLiteral("客户名称："), AdvComboBox1);
    // Enter in the customer box runs the query directly.
    connect(AdvComboBox1->lineEdit(), &QLineEdit::returnPressed, this, &TF_QueryFrame::query);
    followNames(AdvComboBox1, ListedName::Customer, customers);
    AdvComboBox2 = addEmployeeChoice("AdvComboBox2", QStringLiteral("经办人："));

    // The four money columns have footers summing their values to 2 decimals.
    DBGridEh1 = addListView(QStringLiteral("估价单"), "DBGridEh1",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"C_Name", QStringLiteral("客户名称")},
                             {"CarNO", QStringLiteral("车牌号码")},
                             {"C_Type", QStringLiteral("车型")},
                             {"Personnel_Name", QStringLiteral("经办人")},
                             {"PJ_je", QStringLiteral("配件估价"), F::Sum, 2},
                             {"WX_je", QStringLiteral("维修估价"), F::Sum, 2},
                             {"Other_je", QStringLiteral("其它费用"), F::Sum, 2},
                             {"zje", QStringLiteral("费用合计"), F::Sum, 2}},
                            QStringLiteral("估价单查询"));
    PageControl1->tabBar()->hide();

    // "删除单据" and its menu; the list's menu offers the same three.
    SpeedButton4 = FormKit::named<QToolButton>("SpeedButton4", this);
    SpeedButton4->setText(QStringLiteral("删除单据"));
    SpeedButton4->setAutoRaise(true);
    SpeedButton4->setPopupMode(QToolButton::InstantPopup);
    auto* menu = new QMenu(SpeedButton4);
    // Wraps a member function so the menu action runs it inside guarded with the system caption.
    const auto guardedAction = [this](void (TF_wx_QuotationsCX::*slot)()) {
        return [this, slot] { guarded(messages_, Messages::SystemInfo(), [&] { (this->*slot)(); }); };
    };
    connect(menu->addAction(QStringLiteral("删除当前选中的估价单")), &QAction::triggered, this,
            guardedAction(&TF_wx_QuotationsCX::DeleteCurrent));
    connect(menu->addAction(QStringLiteral("删除当前查询到的估价单")), &QAction::triggered, this,
            guardedAction(&TF_wx_QuotationsCX::DeleteListed));
    connect(menu->addAction(QStringLiteral("删除所有的估价单")), &QAction::triggered, this,
            guardedAction(&TF_wx_QuotationsCX::DeleteAll));
    SpeedButton4->setMenu(menu);
    toolbar()->insertWidget(3, SpeedButton4);

    // The document action opens whatever currentDocument returns.
    addDocumentAction(DBGridEh1);
    addRowAction(DBGridEh1, QStringLiteral("生成维修单"), [this] { Convert(); });
    addRowAction(DBGridEh1, QStringLiteral("删除当前选中的估价单"), [this] { DeleteCurrent(); });
    addRowAction(DBGridEh1, QStringLiteral("删除当前查询到的估价单"), [this] { DeleteListed(); });
    addRowAction(DBGridEh1, QStringLiteral("删除所有的估价单"), [this] { DeleteAll(); });
    resize(1180, 680);
    // The query runs before setup finishes, so the list is filled when the page opens.
    query();
    finishSetup();
}

Estimates::ListFilter TF_wx_QuotationsCX::filter() const {
    return {firstDay(), lastDay(), AdvComboBox1->currentText(), choiceValue(AdvComboBox2)};
}

void TF_wx_QuotationsCX::runQuery() {
    DBGridEh1->run(Estimates::listStatement(filter()));
}

// There is no document on an empty list. Otherwise the current row's id is returned as a GJD
// reference.
std::optional<QueryFrame::DocumentRef> TF_wx_QuotationsCX::currentDocument() const {
    if (DBGridEh1->rowCount() == 0) return std::nullopt;
    return QueryFrame::DocumentRef{StoredDocument::GJD,
                                   DBGridEh1->currentValue(QStringLiteral("id")).toString()};
}

// Confirms, removes the current row's estimate by id, then re-queries.
void TF_wx_QuotationsCX::DeleteCurrent() {
    if (DBGridEh1->rowCount() == 0) return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除当前选中的估价单?"))) return;
    Estimates::remove(dm_.db(), DBGridEh1->currentValue(QStringLiteral("id")).toString());
    query();
}

void TF_wx_QuotationsCX::DeleteListed() {
    // The count in the question is the row count at this moment; 12 listed rows ask about 12.
    const int n = DBGridEh1->rowCount();
    if (n == 0) return;
    if (!messages_.question(Messages::SystemPrompt(),
                            QStringLiteral("是否要删除当前查询到的%1条估价单?").arg(n)))
        return;
    QStringList ids;
    // The ids of every listed row are collected, not just the selected one.
    for (const QVariant& v : DBGridEh1->listedValues(QStringLiteral("id")))
        ids << v.toString();
    Estimates::remove(dm_.db(), ids);
    query();
}

void TF_wx_QuotationsCX::DeleteAll() {
    // The question is asked even on an empty list. removeAll ignores the filter.
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("是否要删除所有的估价单?"))) return;
    Estimates::removeAll(dm_.db());
    query();
}

void TF_wx_QuotationsCX::Convert() {
    if (DBGridEh1->rowCount() == 0) return;
    if (!messages_.question(Messages::SystemPrompt(), QStringLiteral("确认要生成维修单吗?"))) return;
    // The id is read before the order runs, and the header is re-read from the database rather
    // than from the grid.
    const QString id = DBGridEh1->currentValue(QStringLiteral("id")).toString();
    const std::optional<Estimates::EstimateHeader> estimate = Estimates::header(dm_.db(), id);
    // If the estimate is gone, nothing happens.
    if (!estimate) return;
    // The order form lives on the stack for its modal run, parented to this page.
    TF_wx_wxd order(dm_, messages_, this);
    order.TakeEstimate(*estimate);
    // Lines the order refuses (a quantity written past the estimate's
    // screens) start no order.
    if (!guarded(messages_, Repair::OpenFailedCaption,
                 [&] { Estimates::copyToOrder(dm_.db(), id, order.linesKey(), dm_.context().OperatorName); }))
        return;
    order.OpenPJ();
    runModal(order);
    // The list is re-queried after the order closes.
    query();
}
