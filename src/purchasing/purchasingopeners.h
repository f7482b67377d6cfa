#pragma once

class CommandRegistry;

// Registers the openers of the purchasing screens with the command registry:
// the purchase entry form, the purchase return form, the supplier payment, the
// purchase query, the payables form and the purchase analyses.
void registerPurchasingOpeners(CommandRegistry& registry);
