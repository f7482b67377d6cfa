/*
 * Gathers the four screen groups' openers in one registration call.
 */
#include "masterdataopeners.h"

void registerMasterDataOpeners(CommandRegistry& registry) {
    registerPartOpeners(registry);
    registerSettingsOpeners(registry);
    registerCustomerOpeners(registry);
    registerRecordOpeners(registry);
}
