#pragma once

#include "TF_QueryFrame.h"
#include "stockdocqueries.h"

class QComboBox;

// "库存调拔查询": posted transfers, one row per transfer and warehouse
// (the sending and the receiving side under one number); each reprints.
class TF_KC_ChangeCX : public TF_QueryFrame {
    Q_OBJECT
public:
    TF_KC_ChangeCX(TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    StockDocQueries::Filters filters() const;

    QComboBox* AdvComboBox1 = nullptr; // 仓库名称
    QComboBox* AdvComboBox2 = nullptr; // 经办人
    SqlList* Documents = nullptr;
};
