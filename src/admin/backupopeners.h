#pragma once

class BackupService;
class CommandRegistry;
class QObject;

// Registers the openers of the backup, restore, initialisation and
// reminder dialogs, and the automatic backup of the main window's timer
// (target "AutoBackup").
void registerBackupOpeners(CommandRegistry& registry);

// The background backup work of a window (made on first use, freed with it;
// with no window, with the application).
BackupService& backupServiceOf(QObject* window);
