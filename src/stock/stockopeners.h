#pragma once

class CommandRegistry;

// Registers the openers of the stock screens with the command registry: the
// transfer, loss and gain entry forms and the count form behind the stock page's buttons.
void registerStockOpeners(CommandRegistry& registry);
