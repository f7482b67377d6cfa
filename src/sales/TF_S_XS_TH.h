#pragma once

#include "TF_QueryFrame.h"
#include "salesquery.h"

class QComboBox;
class QLabel;
class QLineEdit;
struct CategoryTrees;

// "销售及退货查询": posted sales and sales returns in four views: the
// documents with their profit and the lines of the current one, the totals
// per part, every line, and the totals per vehicle model. Reads only;
// documents are printed again by number.
class TF_S_XS_TH : public TF_QueryFrame {
    Q_OBJECT
public:
    // `trees` gives the vehicle-model tree the class filter copies (none: the
    // tree is read from the database).
    TF_S_XS_TH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;

    // The filter bar as the statements take it.
    SalesQuery::Filters filters() const;

    // What a drill-down from elsewhere presets: the period, and (when not
    // empty) the document-or-part text, the customer and the employee. An
    // employee missing from the list (stopped since) is added to it, so the
    // lines are still filtered by that name. Shows the lines view and runs
    // the query once.
    struct Preset {
        QDate first;
        QDate last;
        QString search;
        QString customer;
        QString employee;
    };
    void showLines(const Preset& preset);

    QLineEdit* AdvEdit1 = nullptr;           // 单据号/配件
    QComboBox* AdvComboBox1 = nullptr;       // 单据类型
    QComboBox* AdvComboBox2 = nullptr;       // 仓库名称
    QComboBox* AdvComboBox4 = nullptr;       // 经办人
    QueryClassFilter* AdvEditBtn1 = nullptr; // 适用车型
    QueryPartnerBox* AdvEditBtn2 = nullptr;  // 客户名称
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
};
