#pragma once

class CommandRegistry;

// Registers the openers of the repair screens with the command registry:
// the repair order and the estimate behind the repair page's tiles, the
// repair query and the estimate query (query frames shown as dialogs), and
// the return-to-factory repairs of the sales menu (dialogs).
void registerRepairOpeners(CommandRegistry& registry);
