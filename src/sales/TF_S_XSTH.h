#pragma once

#include "TF_S_XS.h"

// "销售退货" (F_S_XSTH): the sales form configured for a return. Parts come
// back into a warehouse, the money is refunded or credited; "打开(F4)" also
// starts a return from a posted sale.
class TF_S_XSTH : public TF_S_XS {
    Q_OBJECT
public:
    TF_S_XSTH(TDM& dm, Messages& messages, QWidget* parent = nullptr);
};
