/*
 * Constructs the sales form with Sales::Kind::Return and adds nothing else.
 */
#include "TF_S_XSTH.h"

TF_S_XSTH::TF_S_XSTH(TDM& dm, Messages& messages, QWidget* parent)
    : TF_S_XS(dm, messages, Sales::Kind::Return, parent) {}
