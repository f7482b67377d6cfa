#pragma once

#include "TF_MovementQuery.h"
#include "salesquery.h"

// "销售及退货查询": the movement query of posted sales and sales returns,
// the documents with their profit.
class TF_S_XS_TH : public TF_MovementQuery {
    Q_OBJECT
public:
    TF_S_XS_TH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    // The sales side's texts and statements.
    static const MovementQuerySide& side();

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
};
