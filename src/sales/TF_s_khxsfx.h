#pragma once

#include "TF_QueryFrame.h"
#include "salesanalysis.h"

class MoneyEdit;
class QComboBox;
class QRadioButton;
class QStackedWidget;
class WholeNumberEdit;

// "客户销售跟踪分析": every customer with the moment of the last purchase, the
// purchases and the debt, listed by one of three conditions: no purchase for
// some days, purchases compared with an amount, debt compared with an amount.
// No period; reads only.
class TF_s_khxsfx : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_s_khxsfx(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    // The condition as the statement takes it, counted from `today`.
    SalesAnalysis::Tracking tracking(const QDate& today) const;

    QComboBox* ComboBox1 = nullptr;       // 消费时间跟踪 / 消费金额跟踪 / 客户欠款跟踪
    QStackedWidget* Pages = nullptr;      // the condition page of each
    QRadioButton* RadioButton1 = nullptr; // 显示最后一次消费后 … 天内未再消费的客户
    WholeNumberEdit* Edit1 = nullptr;     // days
    QRadioButton* RadioButton2 = nullptr; // 从未消费过的客户
    QComboBox* ComboBox2 = nullptr;       // relation of 累计消费金额
    MoneyEdit* Edit2 = nullptr;
    QRadioButton* RadioButton3 = nullptr; // 累计欠款金额
    QComboBox* ComboBox3 = nullptr;
    MoneyEdit* Edit3 = nullptr;
    QRadioButton* RadioButton4 = nullptr; // 无欠款的客户
    SqlList* Customers = nullptr;
};
