#include "TF_BsByCX.h"

#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "tdm.h"

#include <QComboBox>

namespace {
using F = QueryColumn::Footer;
} // namespace

TF_BsByCX::TF_BsByCX(TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(dm, messages, QStringLiteral("F_BsByCX"), QStringLiteral("报损报溢查询"), parent) {
    const QStringList warehouses = warehouseChoices();
    const QStringList employees = employeeChoices();
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("仓库名称："), warehouses);
    AdvComboBox2 = addChoice("AdvComboBox2", QStringLiteral("经办人："), employees);
    AdvComboBox3 = addChoice("AdvComboBox3", QStringLiteral("类型："), StockDocQueries::noteKindChoices());

    Documents = addListView(QStringLiteral("报损报溢查询"), "DBGridEh1",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", QStringLiteral("日期")},
                             {"ztsm", QStringLiteral("说明")},
                             {"W_Name", QStringLiteral("仓库名称")},
                             {"Personnel_Name", QStringLiteral("经办人")},
                             {"zsl", QStringLiteral("数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                            QStringLiteral("报损报溢查询"));
    onDoubleClick(Documents, [this] { openDocument(); });
    addDocumentAction(Documents);
    query();
    finishSetup();
}

StockDocQueries::Filters TF_BsByCX::filters() const {
    StockDocQueries::Filters f;
    f.first = firstDay();
    f.last = lastDay();
    f.warehouse = choiceValue(AdvComboBox1);
    f.employee = choiceValue(AdvComboBox2);
    f.kind = static_cast<StockDocQueries::NoteKind>(std::max(0, AdvComboBox3->currentIndex()));
    return f;
}

void TF_BsByCX::runQuery() {
    Documents->clearFilter();
    Documents->run(StockDocQueries::notes(filters()));
}

std::optional<QueryFrame::DocumentRef> TF_BsByCX::currentDocument() const {
    if (Documents->rowCount() == 0) return std::nullopt;
    return StockDocQueries::rowDocument(Documents->currentValue(QStringLiteral("zt")).toInt(),
                                        Documents->currentValue(QStringLiteral("id")).toString());
}
