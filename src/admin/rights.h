#pragma once

#include "operatorcontext.h"

class Messages;

// The six rights strings of an operator, in the order of OperatorContext::OperatorRights.
enum class RightsGroup : int {
    Setup = 0,    // U_Setup
    Purchase = 1, // U_Purchase
    Sale = 2,     // U_Sale
    Kc = 3,       // U_Kc
    Money = 4,    // U_Money
    Other = 5,    // U_Other
};

// True when the operator may use the function at the 1-based position of the
// group: "admin" may use everything; '0' refuses; a missing character allows.
bool rightAllowed(const OperatorContext& ctx, RightsGroup group, int position);

// The rights test every guarded command runs first: on refusal shows the
// shared no-permission dialog and returns false.
bool HasRight(const OperatorContext& ctx, RightsGroup group, int position, Messages& messages);
