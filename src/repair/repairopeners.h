#pragma once

class CommandRegistry;

// Registers the openers of the repair screens with the command registry: the
// repair order behind the repair page's "维修单" (a dialog).
void registerRepairOpeners(CommandRegistry& registry);
