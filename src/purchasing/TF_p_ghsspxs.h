#pragma once

#include "TF_QueryFrame.h"
#include "purchaseanalysis.h"

class QLabel;
class QLineEdit;
class QRadioButton;

// "供货商商品销售查询": every supplier and part bought in a period, net of
// returns, beside the part's sales, cost and profit of the period and its
// stock of now; under it the part's purchase and sales lines. Reads only.
class TF_p_ghsspxs : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_p_ghsspxs(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    PurchaseAnalysis::SupplierSalesFilters filters() const;
    // Refills the lines of the current row's part.
    void showLines();

    QueryPartnerBox* AdvEditBtn2 = nullptr; // 供货商名称
    QLineEdit* AdvEdit1 = nullptr;          // 查询条件
    SqlList* Summary = nullptr;
    SqlList* Lines = nullptr;
    QLabel* LinesHeader = nullptr;
    QRadioButton* RadioButton1 = nullptr; // 所有记录
    QRadioButton* RadioButton2 = nullptr; // 进货记录
    QRadioButton* RadioButton3 = nullptr; // 销售记录

private:
    PurchaseAnalysis::SupplierSalesFilters last_;
    bool queried_ = false;
};
