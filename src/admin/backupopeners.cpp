/*
 * Registers the openers of the backup, restore, initialisation and reminder dialogs with the
 * command registry, and gives each window its own background backup service. Dialogs are built
 * from the command environment: the data module, the message boxes, the form host, the category
 * trees and the window. The "AutoBackup" action copies the open account set through the window's
 * service and writes any failure as a log row.
 */
#include "backupopeners.h"

#include "TF_AutoBf.h"
#include "TF_Bf.h"
#include "TF_Remind.h"
#include "TF_Restore.h"
#include "TF_Set_Initialization.h"
#include "backupservice.h"
#include "commandregistry.h"
#include "tdm.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <exception>

// Looks only at direct children of the window, or of the application when the window is null. A
// missing service is created with that object as its parent, so every later call for the same
// window gets the same service and its one-at-a-time automatic backup.
BackupService& backupServiceOf(QObject* window) {
    QObject* owner = window ? window : QCoreApplication::instance();
    if (auto* service = owner->findChild<BackupService*>(QString(), Qt::FindDirectChildrenOnly))
        return *service;
    return *new BackupService(owner);
}

void registerBackupOpeners(CommandRegistry& registry) {
    // "数据备份"
    registry.registerDialog<TF_Bf>(QStringLiteral("TF_Bf"));
    // The backup offered when the program closes.
    registry.registerDialog<TF_AutoBf>(QStringLiteral("TF_AutoBf"));
    // "数据恢复"
    registry.registerModal(QStringLiteral("TF_Restore"), [](const CommandEnv& env) {
        return std::make_unique<TF_Restore>(*env.dm, *env.messages, env.host, env.window);
    });
    // "系统初始化"
    registry.registerModal(QStringLiteral("TF_Set_Initialization"), [](const CommandEnv& env) {
        return std::make_unique<TF_Set_Initialization>(*env.dm, *env.messages, env.host, env.trees,
                                                       env.window);
    });
    // "提醒查询", at start and on request
    registry.registerDialog<TF_Remind>(QStringLiteral("TF_Remind"));
    // The automatic backup: in the background, nothing shown; what fails is logged.
    registry.registerAction(QStringLiteral("AutoBackup"), [](const CommandEnv& env) {
        TDM* dm = env.dm;
        // Nothing happens while the data module has no database open. The set file is the absolute
        // path of that database's file.
        if (!dm->isConnected()) return;
        const QString setFile = QFileInfo(dm->db().databaseName()).absoluteFilePath();
        // The log callback runs later, when the worker has finished, so the connection is tested
        // again at that point. A WriteLog that throws only produces a warning, so the exception
        // never leaves the finished handler.
        backupServiceOf(env.window).automaticBackup(setFile, [dm](const QString& text) {
            try {
                if (dm->isConnected()) dm->WriteLog(text);
            } catch (const std::exception& e) {
                qWarning("the automatic backup's log row was not written: %s", e.what());
            }
        });
    });
}
