#pragma once

#include "TF_QueryFrame.h"
#include "stockdocqueries.h"

class QComboBox;

// "报损报溢查询": posted loss and gain notes, those of the stock counts
// included, one row per note; each reprints with its own template.
class TF_BsByCX : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_BsByCX(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    StockDocQueries::Filters filters() const;

    QComboBox* AdvComboBox1 = nullptr; // 仓库名称
    QComboBox* AdvComboBox2 = nullptr; // 经办人
    QComboBox* AdvComboBox3 = nullptr; // 类型
    SqlList* Documents = nullptr;
};
