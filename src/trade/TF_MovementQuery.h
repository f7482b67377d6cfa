#pragma once

#include "TF_QueryFrame.h"
#include "listshape.h"

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
struct CategoryTrees;

// The filter bar of a movement query, as each side's statements take it.
using MovementQueryFilters = QueryFrame::LineFilter;

// What one side of the movement query shows and reads: the purchases and
// their returns "进退货查询", or the sales and theirs "销售及退货查询".
struct MovementQuerySide {
    QString formName; // also the section of the grid layouts
    QString caption;
    QStringList kindChoices; // "单据类型："
    std::function<QueryPartnerBox*(TF_QueryFrame&)> partnerBox;
    // Each view's title and print title, and its columns. The lines under
    // view 1 show the partner's name, the price and the quantity under the
    // side's titles; view 4 is per `classTitle`, with the first kind's
    // quantity (titled as the lines') and amount.
    QString documentsTitle;
    QString documentsPrintTitle;
    QString summaryTitle;
    QString summaryPrintTitle;
    QString movementsTitle;
    QString movementsPrintTitle;
    QString classesTitle;
    QString classesPrintTitle;
    QList<QueryColumn> documentColumns;
    QString partnerTitle;
    QString priceTitle;
    QString quantityTitle;
    QList<QueryColumn> summaryColumns;
    QList<QueryColumn> movementColumns;
    QString classTitle;
    QString classQuantity;
    QString classAmount;
    QString classAmountTitle;
    // The class filter only on the views of lines (it does not apply to the
    // documents), and a double-click in view 4 searching the part of view 3.
    bool classesOnLinesOnly = false;
    bool classesFindPart = false;
    // The statements, and the documents of view 1 (by their kind) and of
    // view 3 (by the line's kind).
    using Query = std::function<Statement(const MovementQueryFilters&)>;
    Query documents;
    std::function<Statement(const QString& id)> documentLines;
    Query summary;
    Query movements;
    Query movementTotals; // the count and the footer sums of the lines
    Query classes;
    // How the summary and the class totals are listed, and the lines.
    ListShape summaryShape;
    ListShape movementsShape;
    QueryFrame::DocumentLookup headerDocument;
    QueryFrame::DocumentLookup lineDocument;
};

// A statement of one side's own filters `Filters` as the form's filters
// give them, the partner's name as the side's `partner`.
template <class Filters>
MovementQuerySide::Query movementStatement(QString Filters::*partner, Statement (*make)(const Filters&)) {
    return [partner, make](const MovementQueryFilters& bar) {
        Filters f;
        f.setBar(bar);
        f.*partner = bar.partner;
        return make(f);
    };
}

// A movement query of one side: posted documents of two kinds in four
// views: the documents with the lines of the current one, the totals per
// part, every line, and the totals per vehicle model. Reads only; documents
// are printed again by number.
class TF_MovementQuery : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the vehicle-model tree the class filter copies (none: the
    // tree is read from the database).
    TF_MovementQuery(TDM& dm, Messages& messages, const MovementQuerySide& side, const CategoryTrees* trees,
                     QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;

    // The filter bar as the statements take it.
    MovementQueryFilters filters() const;

    QLineEdit* AdvEdit1 = nullptr;           // 单据号/配件
    QComboBox* AdvComboBox1 = nullptr;       // 单据类型
    QComboBox* AdvComboBox2 = nullptr;       // 仓库名称
    QComboBox* AdvComboBox4 = nullptr;       // 经办人
    QueryClassFilter* AdvEditBtn1 = nullptr; // 适用车型
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // the partner's name
    SqlList* Documents = nullptr;            // view 1
    SqlList* DocLines = nullptr;             // its lines
    QLabel* DocLinesHeader = nullptr;
    SqlList* Summary = nullptr;   // view 2
    SqlList* Movements = nullptr; // view 3
    SqlList* Classes = nullptr;   // view 4

    enum View { DocumentsView, SummaryView, MovementsView, ClassesView };

private:
    void showDocumentLines();
    // Puts a part code or document number into the search and runs the lines view.
    void searchLines(const QString& text);
    // The part of the lines view's current row into the search; the query runs.
    void searchCurrentPart();
    const MovementQuerySide& side_;
};
