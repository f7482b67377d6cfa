#pragma once

class CommandRegistry;

// Registers the openers of the master-data screens with the command registry.
void registerMasterDataOpeners(CommandRegistry& registry);

// Each group of screens registers its own.
void registerPartOpeners(CommandRegistry& registry);     // parts list, part editor
void registerSettingsOpeners(CommandRegistry& registry); // lookup lists, price picker, settings page
void registerCustomerOpeners(CommandRegistry& registry); // customer list
void registerRecordOpeners(CommandRegistry& registry); // suppliers, employees, warehouses, settlement methods
