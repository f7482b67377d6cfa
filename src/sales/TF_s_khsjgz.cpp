/*
 * Lists customer events for the period. The customer box and the event-type choice are passed with
 * the dates to SalesReports::customerEvents. A double-click or the document action goes through
 * openDocument, which relies on currentDocument. That method turns the current row's dj_zt and id
 * into a DocumentRef by way of SalesReports::eventDocument. The grid counts rows under the date
 * column instead of the type column.
 */
#include "TF_s_khsjgz.h"

#include "salesreports.h"
#include "sqllist.h"

#include <QComboBox>

namespace {
using F = QueryColumn::Footer;
} // namespace

TF_s_khsjgz::TF_s_khsjgz(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_s_khsjgz"), QStringLiteral("客户事件跟踪"), parent) {
    AdvEditBtn1 = addCustomerBox("AdvEditBtn1", QStringLiteral("客户名称："),
                                 QStringLiteral("可以输入客户编号、名称、简码查询"));
    ComboBox1 = addChoice("ComboBox1", QStringLiteral("事件类型："), SalesReports::eventChoices());

    DBGridEh1 = addListView(QStringLiteral("客户事件跟踪"), "DBGridEh1",
                            {{"id", QStringLiteral("单据号")},
                             {"sjlx", QStringLiteral("事件类型")},
                             {"Date_Time", QStringLiteral("发生日期")},
                             {"C_Name", QStringLiteral("客户名称")},
                             {"Personnel_Name", QStringLiteral("经办人")},
                             {"YS_je", QStringLiteral("应收金额"), F::Sum, 2},
                             {"SS_je", QStringLiteral("实收金额"), F::Sum, 2},
                             {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
                             {"YFK_JE", QStringLiteral("预付款扣除"), F::Sum, 2},
                             {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
                             {"Settlement", QStringLiteral("付款方式")},
                             {"sm", QStringLiteral("备注")}},
                            QStringLiteral("客户事件跟踪"));
    // The count stands under the date.
    DBGridEh1->grid()->setFooter(QStringLiteral("sjlx"), DataGrid::FooterKind::None);
    DBGridEh1->grid()->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    onDoubleClick(DBGridEh1, [this] { openDocument(); });
    addDocumentAction(DBGridEh1);
    finishSetup();
}

void TF_s_khsjgz::runQuery() {
    DBGridEh1->clearFilter();
    // The event type is passed as the raw combo index. A customer text that is blank after
    // trimming becomes a null QString, so "  " filters nothing. Any other text is passed
    // untrimmed.
    DBGridEh1->run(SalesReports::customerEvents(
        firstDay(), lastDay(), ComboBox1->currentIndex(),
        AdvEditBtn1->text().trimmed().isEmpty() ? QString() : AdvEditBtn1->text()));
}

std::optional<QueryFrame::DocumentRef> TF_s_khsjgz::currentDocument() const {
    // An empty list yields no document. Otherwise the row's dj_zt status and id go to
    // eventDocument, and its result is returned as it is.
    if (DBGridEh1->rowCount() == 0) return std::nullopt;
    return SalesReports::eventDocument(DBGridEh1->currentValue(QStringLiteral("dj_zt")).toInt(),
                                       DBGridEh1->currentValue(QStringLiteral("id")).toString());
}
