#pragma once

class CommandRegistry;

// Registers the openers of the sales screens with the command registry: the
// sales page's "商品销售" and "销售退货" and the menu items that run them, and
// the customer receipt.
void registerSalesOpeners(CommandRegistry& registry);
