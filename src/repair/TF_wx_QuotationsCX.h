#pragma once

#include "TF_QueryFrame.h"
#include "estimates.h"

class QComboBox;
class QToolButton;

// "估价单查询" (F_wx_QuotationsCX): the stored estimates by period, customer
// (code, name or plate) and handler; shows one again, deletes the current
// one, the listed ones or all of them, and turns one into a repair order.
class TF_wx_QuotationsCX : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_wx_QuotationsCX(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    Estimates::ListFilter filter() const;

    void DeleteCurrent(); // "删除当前选中的估价单"
    void DeleteListed();  // "删除当前查询到的估价单"
    void DeleteAll();     // "删除所有的估价单"
    void Convert();       // "生成维修单"

    QComboBox* AdvComboBox1 = nullptr;   // 客户名称
    QComboBox* AdvComboBox2 = nullptr;   // 经办人
    QToolButton* SpeedButton4 = nullptr; // 删除单据
    SqlList* DBGridEh1 = nullptr;
};
