#pragma once

class CommandRegistry;

// Registers the openers of the screens that are built: a command whose
// target has no opener stays greyed. Each part of the program adds its own
// screens here as they are built.
void registerOpeners(CommandRegistry& registry);
