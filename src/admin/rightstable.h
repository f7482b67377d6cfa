#pragma once

#include "rightids.h"
#include "rights.h"

#include <QString>
#include <span>

bool rightAllowed(const OperatorContext& ctx, RightId right);
bool HasRight(const OperatorContext& ctx, RightId right, Messages& messages);

// One row of the rights table.
struct RightEntry {
    RightId id;
    const char* name;  // e.g. "orAccountSets"
    const char* label; // what the rights editor shows, e.g. "账套管理"
};

// One group: its Users column, its node text in the editor and its rights in
// position order (rights[i] is position i + 1).
struct RightsGroupInfo {
    RightsGroup group;
    const char* column;   // "U_Setup" … "U_Other"
    const char* nodeText; // "系统设置" …
    std::span<const RightEntry> rights;
};

namespace RightsTable {
// The six groups in the order of OperatorContext::OperatorRights.
std::span<const RightsGroupInfo> groups();
const RightsGroupInfo& group(RightsGroup g);
// Number of positions the editor writes for the group (21, 17, 23, 13, 10, 10).
int length(RightsGroup g);
// The row of a position; nullptr when the group has no such position.
const RightEntry* find(RightId id);
// The string of a group with every right refused ("000…", length(g) long).
QString refusedString(RightsGroup g);
// Label of a right as the editor shows it.
QString label(RightId id);
} // namespace RightsTable
