#pragma once

class CommandRegistry;

// Registers what the business-screen kit opens of the master-data screens:
// the "+" beside the handler and payment boxes of the document forms adds an
// employee or a settlement method on the spot.
void registerFormsOpeners(CommandRegistry& registry);
