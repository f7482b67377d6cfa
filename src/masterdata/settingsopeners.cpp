#include "commandregistry.h"
#include "masterdataopeners.h"

// The settings page's buttons open the lists of the other master-data screens
// and the administration dialogs, each registered where it is built. The
// lookup lists and the price picker are no commands of their own: the part
// editor and the document forms open them directly (TF_Unit::edit,
// SelectPartPrice).
void registerSettingsOpeners(CommandRegistry&) {}
