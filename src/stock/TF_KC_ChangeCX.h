/*
 * Declares the transfer query as TF_BsByCX run with the Transfers kind.
 */
#pragma once

#include "TF_BsByCX.h"

// "库存调拔查询": the transfers' TF_BsByCX.
class TF_KC_ChangeCX : public TF_BsByCX {
    Q_OBJECT
public:
    TF_KC_ChangeCX(TDM& dm, Messages& messages, QWidget* parent = nullptr)
        : TF_BsByCX(Kind::Transfers, dm, messages, parent) {}
};
