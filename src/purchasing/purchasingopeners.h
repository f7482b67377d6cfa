#pragma once

class CommandRegistry;

// Registers the openers of the purchasing screens with the command registry:
// the purchase entry form, the purchase return form and the supplier payment.
void registerPurchasingOpeners(CommandRegistry& registry);
