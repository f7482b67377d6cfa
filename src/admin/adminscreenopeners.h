#pragma once

class CommandRegistry;

// Registers the openers of the administration dialogs: the other-settings
// page, the account-set list and reconnection, parameters, company details,
// the password change and the log viewer.
void registerAdminScreenOpeners(CommandRegistry& registry);
