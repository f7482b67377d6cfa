#pragma once

#include "operatorcontext.h"
#include "rightids.h"

class Messages;

// True when the operator may use the function at the 1-based position of the
// group: "admin" may use everything; '0' refuses; a missing character allows.
bool rightAllowed(const OperatorContext& ctx, RightsGroup group, int position);

// The rights test every guarded command runs first: on refusal shows the
// shared no-permission dialog and returns false.
bool HasRight(const OperatorContext& ctx, RightsGroup group, int position, Messages& messages);
