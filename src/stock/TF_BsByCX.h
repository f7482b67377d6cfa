#pragma once

#include "TF_QueryFrame.h"
#include "stockdocqueries.h"

class QComboBox;

// A query of posted stock documents, one row each; each reprints with its own
// template. Notes: "报损报溢查询", the loss and gain notes, those of the stock
// counts included. Transfers: "库存调拔查询", one row per transfer and
// warehouse (the sending and the receiving side under one number).
class TF_BsByCX : public TF_QueryFrame {
    Q_OBJECT
public:
    enum class Kind { Notes, Transfers };
    TF_BsByCX(TDM& dm, Messages& messages, QWidget* parent = nullptr)
        : TF_BsByCX(Kind::Notes, dm, messages, parent) {}
    TF_BsByCX(Kind kind, TDM& dm, Messages& messages, QWidget* parent = nullptr);

    void runQuery() override;
    std::optional<QueryFrame::DocumentRef> currentDocument() const override;
    StockDocQueries::Filters filters() const;

    QComboBox* AdvComboBox1 = nullptr; // 仓库名称
    QComboBox* AdvComboBox2 = nullptr; // 经办人
    QComboBox* AdvComboBox3 = nullptr; // 类型 (notes only)
    SqlList* Documents = nullptr;

private:
    Kind kind_;
};
