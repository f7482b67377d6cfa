/*
 * Decides whether the logged-in operator holds a right, reading one character per 1-based position
 * of the group's rights string. HasRight adds the shared no-permission dialog on refusal. The
 * RightId overloads unpack group and position and delegate.
 */
#include "rights.h"

#include "messages.h"
#include "operators.h"
#include "rightstable.h"

bool rightAllowed(const OperatorContext& ctx, RightsGroup group, int position) {
    // Compared exactly: "Admin" is an ordinary operator.
    if (Operators::isAdmin(ctx.OperatorName)) return true;
    const QString& rights = ctx.OperatorRights[static_cast<std::size_t>(group)];
    // A position beyond the end (a string never saved) allows.
    if (position < 1 || position > rights.size()) return true;
    // Any character other than '0' allows, so "1" and "X" both grant the right.
    return rights.at(position - 1) != QLatin1Char('0');
}

bool HasRight(const OperatorContext& ctx, RightsGroup group, int position, Messages& messages) {
    if (rightAllowed(ctx, group, position)) return true;
    messages.noPermission();
    return false;
}

bool rightAllowed(const OperatorContext& ctx, RightId right) {
    return rightAllowed(ctx, right.group, right.position);
}

bool HasRight(const OperatorContext& ctx, RightId right, Messages& messages) {
    return HasRight(ctx, right.group, right.position, messages);
}
