#pragma once

#include "TF_QueryFrame.h"
#include "purchaseanalysis.h"

class QComboBox;

// "供货商事件跟踪": the purchases, purchase returns and payments of a period
// (supplier opening balances among the payments), newest first, with their
// amounts and what stays open; "查看单据" shows a row's stored print.
class TF_p_ghssjgz : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_p_ghssjgz(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    PurchaseAnalysis::EventFilters filters() const;

    QueryPartnerBox* AdvEditBtn2 = nullptr; // 供货商名称
    QComboBox* AdvComboBox1 = nullptr;      // 事件类型
    SqlList* Events = nullptr;
};
