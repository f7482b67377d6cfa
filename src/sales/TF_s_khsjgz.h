#pragma once

#include "TF_QueryFrame.h"

class QComboBox;

// "客户事件跟踪": the sales-side documents of a period, newest first (sales,
// returns, receipts and customer opening balances, repair orders), with what
// each still leaves owed; "查看单据" (or a double-click) shows a sale, a
// return or a receipt in the print preview. Reads only.
class TF_s_khsjgz : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_s_khsjgz(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;

    QueryPartnerBox* AdvEditBtn1 = nullptr; // 客户名称
    QComboBox* ComboBox1 = nullptr;         // 事件类型
    SqlList* DBGridEh1 = nullptr;
};
