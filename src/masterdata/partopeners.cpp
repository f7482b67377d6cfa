#include "commandregistry.h"
#include "masterdataopeners.h"

void registerPartOpeners(CommandRegistry&) {}
