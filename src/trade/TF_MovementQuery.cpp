/*
 * Builds a four-view movement query for one side (purchases or sales) from a MovementQuerySide
 * that supplies captions, columns, list shapes and statements. filters() reads the filter bar into
 * one MovementQueryFilters value. runQuery() feeds that value to each view's statement, so all
 * views always share the same filters. Row actions and double-clicks write a part code or document
 * number into the search box and rerun the query, and currentDocument() maps the shown row to a
 * document. side_ is held by reference, so the side object must outlive the form.
 */
#include "TF_MovementQuery.h"

#include "datagrid.h"
#include "movementstatements.h"
#include "sqllist.h"
#include "sqllistmodel.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

TF_MovementQuery::TF_MovementQuery(TDM& dm, Messages& messages, const MovementQuerySide& side,
                                   const CategoryTrees* trees, QWidget* parent)
    : TF_QueryFrame(dm, messages, side.formName, side.caption, parent), side_(side) {

    AdvEdit1 = addSearch("AdvEdit1", QStringLiteral("单据号/配件："),
                         QStringLiteral("也可以输入其它的相关信息进行查询"));
    AdvComboBox1 = addChoice("AdvComboBox1", QStringLiteral("单据类型："), side.kindChoices);
    AdvComboBox2 = addWarehouseChoice("AdvComboBox2", QStringLiteral("仓库名称："), true);
    AdvComboBox4 = addEmployeeChoice("AdvComboBox4", QStringLiteral("经办人："));
    AdvEditBtn1 = addClassFilter("AdvEditBtn1", QStringLiteral("适用车型："),
                                 classTree(TreeTable::Part_Class, trees), QStringLiteral("所有车型"));
    // The partner box comes from the side's callback, because the partner's name and how it is
    // picked differ between purchases and sales.
    AdvEditBtn2 = side.partnerBox(*this);
    // After a vehicle-model class is picked, focus goes back to the search box so typing can
    // continue.
    connect(AdvEditBtn1, &QueryClassFilter::chosen, this, [this] { AdvEdit1->setFocus(); });

    // View 1: the documents, and the lines of the current one.
    Documents = makeList("DBGridEh1", side.documentColumns, side.documentsPrintTitle);
    // The lines under view 1 reuse the part-line columns under the side's own partner, price and
    // quantity titles, plus a 备注 column.
    DocLines = makeList("DBGridEh4",
                        partLineColumns(side.partnerTitle, side.priceTitle, side.quantityTitle)
                            << QueryColumn{"bz", QStringLiteral("备注")},
                        QStringLiteral("该单据配件明细"));
    DocLinesHeader = new QLabel(QStringLiteral("该单据配件明细    单据号码："), this);
    addView(side.documentsTitle, splitPage(Documents, DocLinesHeader, DocLines), Documents,
            side.documentsPrintTitle);
    // Whenever the current document row moves, the lines pane below is reloaded for it.
    followCurrentRow(Documents, [this] { showDocumentLines(); });
    onDoubleClick(Documents, [this] { openDocument(); });
    addDocumentAction(Documents);
    // 查看本单明细 puts the document number into the search and switches to the lines view; with no rows
    // it does nothing.
    addRowAction(Documents, QStringLiteral("查看本单明细"), [this] {
        if (Documents->rowCount() == 0) return;
        searchLines(Documents->currentValue(QStringLiteral("id")).toString());
    });

    Summary = addListView(side.summaryTitle, "DBGridEh2", side.summaryColumns, side.summaryPrintTitle);
    // Shared by the double-click and the row action of view 2: searches the lines view for the
    // part (P_ID) of the current summary row, and does nothing on an empty list.
    auto partLines = [this] {
        if (Summary->rowCount() == 0) return;
        searchLines(Summary->currentValue(QStringLiteral("P_ID")).toString());
    };
    Summary->model()->setShape(side_.summaryShape); // a summary, computed once per run
    onDoubleClick(Summary, partLines);
    addDocumentAction(Summary)->setEnabled(false); // a part's totals are no document
    addRowAction(Summary, QStringLiteral("查看该配件明细"), partLines);

    Movements = addListView(side.movementsTitle, "DBGridEh3", side.movementColumns, side.movementsPrintTitle);
    Movements->model()->setShape(MovementStatements::movementsShape());
    // A double-click in the lines view narrows the search to the part of that row but stays on the
    // same view.
    onDoubleClick(Movements, [this] { searchCurrentPart(); });
    addDocumentAction(Movements);

    using F = QueryColumn::Footer;
    // Per-class totals: quantities and amounts of the side's first kind, the returns, and the
    // combined figures. Every figure column has a sum footer, and amounts have 2 decimals.
    Classes = addListView(side.classesTitle, "DBGridEh7",
                          {{"splx", side.classTitle},
                           {side.classQuantity, side.quantityTitle, F::Sum},
                           {side.classAmount, side.classAmountTitle, F::Sum, 2},
                           {"thsl", QStringLiteral("退货数量"), F::Sum},
                           {"thje", QStringLiteral("退货总额"), F::Sum, 2},
                           {"zsl", QStringLiteral("数量合计"), F::Sum},
                           {"zje", QStringLiteral("金额合计"), F::Sum, 2}},
                          side.classesPrintTitle);
    Classes->model()->setShape(side_.summaryShape); // a summary, computed once per run
    // The second column here is a figure: its footer is its sum, not the count.
    Classes->grid()->setFooter(side.classQuantity, DataGrid::FooterKind::Sum);
    // Only sides that ask for it let a double-click on a class row search a part.
    if (side.classesFindPart) onDoubleClick(Classes, [this] { searchCurrentPart(); });

    // Where the class filter applies only to lines, it is enabled on every view but the documents.
    // It starts disabled because the form opens on the documents view.
    if (side.classesOnLinesOnly) {
        connect(PageControl1, &QTabWidget::currentChanged, this,
                [this](int index) { AdvEditBtn1->setEnabled(index != DocumentsView); });
        AdvEditBtn1->setEnabled(false);
    }
    // The form opens on the documents view and runs one query straight away, before finishSetup().
    setActiveView(DocumentsView);
    query();
    finishSetup();
}

MovementQueryFilters TF_MovementQuery::filters() const {
    MovementQueryFilters f;
    f.first = firstDay();
    f.last = lastDay();
    f.search = AdvEdit1->text();
    // A combo with no selection reports -1; clamping to 0 treats that as the first kind choice.
    f.kindChoice = std::max(0, AdvComboBox1->currentIndex());
    f.warehouse = choiceValue(AdvComboBox2);
    f.employee = choiceValue(AdvComboBox4);
    f.partner = AdvEditBtn2->text();
    f.classes = AdvEditBtn1->codes();
    return f;
}

// Every view is rerun from the same filters, each after its own list filter is cleared. The lines
// view also takes a totals statement for its count and footer sums, and pages built from the
// places statement.
void TF_MovementQuery::runQuery() {
    const MovementQueryFilters f = filters();
    Documents->clearFilter();
    Documents->run(MovementStatements::documents(*side_.kinds, f));
    Summary->clearFilter();
    Summary->run(MovementStatements::summary(*side_.kinds, f));
    Movements->clearFilter();
    Movements->run(MovementStatements::movements(*side_.kinds, f),
                   MovementStatements::movementTotals(*side_.kinds, f),
                   ListPages::ofPlaces(MovementStatements::movementPlaces(*side_.kinds, f)));
    // The class totals are built only while they are shown.
    if (activeView() == ClassesView) {
        Classes->clearFilter();
        Classes->run(MovementStatements::classes(*side_.kinds, f));
    }
}

// With no documents, the header drops the number and the lines pane is emptied. Otherwise the
// header shows the current number, for example "单据号码：" followed by the id, and that document's
// lines are run.
void TF_MovementQuery::showDocumentLines() {
    if (Documents->rowCount() == 0) {
        DocLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码："));
        DocLines->model()->clear();
        return;
    }
    const QString id = Documents->currentValue(QStringLiteral("id")).toString();
    DocLinesHeader->setText(QStringLiteral("该单据配件明细    单据号码：") + id);
    DocLines->run(MovementStatements::lines(MovementStatements::documentLines(*side_.kinds, id)));
}

// query() reruns every view with the new search text, so the documents and the summary are
// narrowed too, not only the lines view that is shown.
void TF_MovementQuery::searchLines(const QString& text) {
    AdvEdit1->setText(text);
    setActiveView(MovementsView);
    query();
}

// The part code of the current line replaces the search text; the view stays as it is.
void TF_MovementQuery::searchCurrentPart() {
    if (Movements->rowCount() == 0) return;
    AdvEdit1->setText(Movements->currentValue(QStringLiteral("P_ID")).toString());
    query();
}

// The documents view finds the document by the row's Dj_zt, and the lines view by its Zt. The
// summary and class views give none, so the document action has nothing to open there.
std::optional<QueryFrame::DocumentRef> TF_MovementQuery::currentDocument() const {
    switch (activeView()) {
    case DocumentsView:
        return rowDocument(Documents, QStringLiteral("Dj_zt"), [this](int djZt, const QString& id) {
            return MovementStatements::headerDocument(*side_.kinds, djZt, id);
        });
    case MovementsView:
        return rowDocument(Movements, QStringLiteral("Zt"), [this](int zt, const QString& id) {
            return MovementStatements::lineDocument(*side_.kinds, zt, id);
        });
    default:
        return std::nullopt;
    }
}
