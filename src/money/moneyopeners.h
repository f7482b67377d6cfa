#pragma once

class CommandRegistry;

// Registers the openers of the money screens with the command registry: the
// business journal (经营历程) behind the main window's journal command.
void registerMoneyOpeners(CommandRegistry& registry);
