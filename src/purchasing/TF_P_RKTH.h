#pragma once

#include "TF_MovementQuery.h"
#include "purchasequery.h"

// "进退货查询": the movement query of posted purchases and purchase returns.
class TF_P_RKTH : public TF_MovementQuery {
    Q_OBJECT
public:
    TF_P_RKTH(TDM& dm, Messages& messages, const CategoryTrees* trees, QWidget* parent = nullptr);

    // The purchase side's texts and statements.
    static const MovementQuerySide& side();
};
