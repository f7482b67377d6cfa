#pragma once

#include "TF_QueryFrame.h"

#include <optional>

class QRadioButton;
class WholeNumberEdit;

// "商品销售分析": parts in stock whose sales lag behind their purchases, one
// row per part and supplier: last sold more than a number of days after
// the last purchase from that supplier, or never sold. No period; "查询"
// (or Enter in the days) runs it. Reads only.
class TF_spxsfx : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_spxsfx(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    // The days of the first choice; none with "进货后一直未销售的商品".
    std::optional<int> days() const;

    QRadioButton* RadioButton1 = nullptr; // 显示最后一次进货后 … 天内未销售的商品
    WholeNumberEdit* Edit1 = nullptr;     // the days
    QRadioButton* RadioButton2 = nullptr; // 进货后一直未销售的商品
    SqlList* DBGridEh1 = nullptr;
};
