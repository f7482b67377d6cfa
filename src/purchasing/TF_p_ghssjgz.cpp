/*
 * Builds the supplier event tracking form. The supplier box and the event-type choice feed
 * filters(). runQuery turns those filters into one statement for the single list. currentDocument
 * maps the current row's document state and number to a document reference, and both the
 * double-click and the document action reach the document through it.
 */
#include "TF_p_ghssjgz.h"

#include "datagrid.h"
#include "sqllist.h"

#include <QComboBox>
#include <QLineEdit>

namespace {
using F = QueryColumn::Footer;
}

TF_p_ghssjgz::TF_p_ghssjgz(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_p_ghssjgz"), QStringLiteral("供货商事件跟踪"), parent) {
    AdvEditBtn2 = addSupplierBox("AdvEditBtn2", QStringLiteral("供货商名称："));
    AdvEditBtn2->edit()->setToolTip(QStringLiteral("可以输入供货商编号、名称、简码查询"));
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("事件类型："), PurchaseAnalysis::eventChoices());

    const QString caption = QStringLiteral("供货商事件跟踪");
    Events = addListView(caption, "DBGridEh1",
                         {{"id", QStringLiteral("单据号")},
                          {"sjlx", QStringLiteral("事件类型")},
                          {"Date_Time", QStringLiteral("发生日期")},
                          {"Provide_Name", QStringLiteral("供货商名称")},
                          {"Personnel_Name", QStringLiteral("经办人")},
                          {"YF_je", QStringLiteral("应付金额"), F::Sum, 2},
                          {"SF_je", QStringLiteral("实付金额"), F::Sum, 2},
                          {"YH_je", QStringLiteral("优惠金额"), F::Sum, 2},
                          {"YFK_JE", QStringLiteral("预付款扣除"), F::Sum, 2},
                          {"qk", QStringLiteral("欠款金额"), F::Sum, 2},
                          {"Settlement", QStringLiteral("付款方式")},
                          {"sm", QStringLiteral("备注")}},
                         caption);
    // The count stands under the date.
    Events->grid()->setFooter(QStringLiteral("sjlx"), DataGrid::FooterKind::None);
    // The event-type footer is cleared so that only one column carries the row count.
    Events->grid()->setFooter(QStringLiteral("Date_Time"), DataGrid::FooterKind::Count);
    onDoubleClick(Events, [this] { openDocument(); });
    addDocumentAction(Events);
    finishSetup();
}

PurchaseAnalysis::EventFilters TF_p_ghssjgz::filters() const {
    PurchaseAnalysis::EventFilters f;
    f.first = firstDay();
    f.last = lastDay();
    // A supplier field holding only blanks counts as no supplier. Any other text is passed on as
    // typed, untrimmed.
    f.supplier = AdvEditBtn2->text().trimmed().isEmpty() ? QString() : AdvEditBtn2->text();
    // currentIndex is -1 when the combo box has no current item. The clamp turns that into 0, the
    // first event choice.
    f.kind = std::max(0, AdvComboBox1->currentIndex());
    return f;
}

void TF_p_ghssjgz::runQuery() {
    // Any filter left on the list from the previous result is dropped before the new statement
    // fills it.
    Events->clearFilter();
    Events->run(PurchaseAnalysis::supplierEvents(filters()));
}

std::optional<QueryFrame::DocumentRef> TF_p_ghssjgz::currentDocument() const {
    // An empty list has no document. Dj_zt is not among the shown columns, so the statement must
    // return it for the row's kind to be known.
    if (Events->rowCount() == 0) return std::nullopt;
    return PurchaseAnalysis::eventDocument(Events->currentValue(QStringLiteral("Dj_zt")).toInt(),
                                           Events->currentValue(QStringLiteral("id")).toString());
}
