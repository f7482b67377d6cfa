#include "commandregistry.h"
#include "masterdataopeners.h"

void registerSettingsOpeners(CommandRegistry&) {}
