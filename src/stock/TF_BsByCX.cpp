/*
 * The query frame for posted stock documents, in one of two kinds fixed at construction: loss and
 * gain notes, or transfers. The constructor builds a warehouse choice and a handler choice, adds a
 * note-type choice for notes only, sets up a list with summed quantity and amount footers, and
 * runs the first query. runQuery turns the choices into StockDocQueries::Filters and runs the
 * statement for the frame's kind. currentDocument maps the selected row to the document it
 * reprints.
 */
#include "TF_BsByCX.h"

#include "codes.h"
#include "guarded.h"
#include "messages.h"
#include "sqllist.h"
#include "tdm.h"

#include <QComboBox>

namespace {
using F = QueryColumn::Footer;
} // namespace

// The kind picks the form's object name and caption, and the caption read back below also names
// the list and its print title.
TF_BsByCX::TF_BsByCX(Kind kind, TDM& dm, Messages& messages, QWidget* parent)
    : TF_QueryFrame(
          dm, messages, kind == Kind::Notes ? QStringLiteral("F_BsByCX") : QStringLiteral("F_KC_ChangeCX"),
          kind == Kind::Notes ? QStringLiteral("报损报溢查询") : QStringLiteral("库存调拔查询"), parent),
      kind_(kind) {
    const bool notes = kind == Kind::Notes;
    const QString caption = windowTitle();
    AdvComboBox1 = addWarehouseChoice("AdvComboBox1", QStringLiteral("仓库名称："), false);
    AdvComboBox2 = addEmployeeChoice("AdvComboBox2", QStringLiteral("经办人："));
    // Only notes get a type choice, so for transfers AdvComboBox3 stays null and filters() leaves
    // f.kind untouched.
    if (notes)
        AdvComboBox3 =
            addChoice("AdvComboBox3", QStringLiteral("类型："), StockDocQueries::noteKindChoices());

    Documents = addListView(caption, "DBGridEh1",
                            {{"id", QStringLiteral("单据号")},
                             {"Date_Time", notes ? QStringLiteral("日期") : QStringLiteral("调拔日期")},
                             {"ztsm", QStringLiteral("说明")},
                             {"W_Name", QStringLiteral("仓库名称")},
                             {"Personnel_Name", QStringLiteral("经办人")},
                             {"zsl", notes ? QStringLiteral("数量") : QStringLiteral("调拔数量"), F::Sum},
                             {"zje", QStringLiteral("总金额"), F::Sum, 2}},
                            caption);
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
    if (AdvComboBox3)
        f.kind = static_cast<StockDocQueries::NoteKind>(std::max(0, AdvComboBox3->currentIndex()));
    return f;
}

void TF_BsByCX::runQuery() {
    // Any filter left on the previous rows is dropped before the new statement fills the list.
    Documents->clearFilter();
    Documents->run(kind_ == Kind::Notes ? StockDocQueries::notes(filters())
                                        : StockDocQueries::transfers(filters()));
}

std::optional<QueryFrame::DocumentRef> TF_BsByCX::currentDocument() const {
    // An empty list has no current row and so no document.
    if (Documents->rowCount() == 0) return std::nullopt;
    // Note rows carry their own document kind in zt. Transfer rows have no such column, so every
    // transfer row opens as a transfer-out document.
    const int zt =
        kind_ == Kind::Notes ? Documents->currentValue(QStringLiteral("zt")).toInt() : int(smkTransferOut);
    return StockDocQueries::rowDocument(zt, Documents->currentValue(QStringLiteral("id")).toString());
}
