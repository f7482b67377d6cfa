#pragma once

class CommandRegistry;

// Registers the openers of the purchasing screens with the command registry:
// the purchase entry form and the purchase return form.
void registerPurchasingOpeners(CommandRegistry& registry);
