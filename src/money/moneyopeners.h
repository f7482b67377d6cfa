#pragma once

class CommandRegistry;

// Registers the openers of the money screens with the command registry: the
// business journal (经营历程) behind the main window's journal command, the
// expense list, the other-income list and the cash and bank form behind the
// money page's buttons.
void registerMoneyOpeners(CommandRegistry& registry);
