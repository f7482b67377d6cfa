#pragma once

#include "TF_QueryFrame.h"
#include "purchasequery.h"

class QComboBox;
class QLabel;
class QLineEdit;
struct CategoryTrees;

// "进退货查询": posted purchases and purchase returns in four views: the
// documents with the lines of the current one, the totals per part, every
// line, and the totals per vehicle model. Reads only; documents are printed
// again by number.
class TF_P_RKTH : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the vehicle-model tree the class filter copies (none: an
    // empty tree).
    TF_P_RKTH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;

    // The filter bar as the statements take it.
    PurchaseQuery::Filters filters() const;

    QLineEdit* AdvEdit1 = nullptr;           // 单据号/配件
    QComboBox* AdvComboBox1 = nullptr;       // 单据类型
    QComboBox* AdvComboBox2 = nullptr;       // 仓库名称
    QComboBox* AdvComboBox4 = nullptr;       // 经办人
    QueryClassFilter* AdvEditBtn1 = nullptr; // 适用车型
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // 供货商名称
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
};
