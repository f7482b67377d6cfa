/*
 * Defines the transfer-document query screen. A warehouse choice and an employee choice narrow a
 * date-bounded list of transfer documents, and the quantity and amount columns sum in the footer.
 * runQuery() builds the filters from the frame's period and the two choices, then reruns the list.
 * currentDocument() names the current row's document for the double-click and the document action.
 */
#include "TF_KC_ChangeCX.h"

#include "codes.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "tdm.h"

#include <QComboBox>

namespace {
using F = QueryColumn::Footer;
} // namespace

TF_KC_ChangeCX::TF_KC_ChangeCX(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_KC_ChangeCX"), QStringLiteral("库存调拔查询"), parent) {
    const QStringList warehouses = warehouseChoices();
    const QStringList employees = employeeChoices();
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("仓库名称："), warehouses);
    AdvComboBox2 = addChoice("AdvComboBox2", QStringLiteral("经办人："), employees);

    Documents = addListView(QStringLiteral("库存调拔查询"), "DBGridEh1",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("调拔日期")},
                             {"ztsm", QStringLiteral("说明")},
                             {"W_Name", QStringLiteral("仓库名称")},
                             {"Personnel_Name", QStringLiteral("经办人")},
                             {"zsl", QStringLiteral("调拔数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                            QStringLiteral("库存调拔查询"));
    onDoubleClick(Documents, [this] { openDocument(); });
    addDocumentAction(Documents);
    // The list is filled once with the initial choices before finishSetup() completes the frame.
    query();
    finishSetup();
}

StockDocQueries::Filters TF_KC_ChangeCX::filters() const {
    StockDocQueries::Filters f;
    f.first = firstDay();
    f.last = lastDay();
    f.warehouse = choiceValue(AdvComboBox1);
    f.employee = choiceValue(AdvComboBox2);
    return f;
}

void TF_KC_ChangeCX::runQuery() {
    // The grid's filter is cleared before the new run, so a filter typed for the previous rows
    // does not hide the new ones.
    Documents->clearFilter();
    Documents->run(StockDocQueries::transfers(filters()));
}

std::optional<QueryFrame::DocumentRef> TF_KC_ChangeCX::currentDocument() const {
    // An empty list has no current row, so there is no document. Otherwise the row's id is paired
    // with the transfer-out kind.
    if (Documents->rowCount() == 0) return std::nullopt;
    return StockDocQueries::rowDocument(smkTransferOut,
                                        Documents->currentValue(QStringLiteral("id")).toString());
}
