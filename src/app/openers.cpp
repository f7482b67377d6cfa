/*
 * Fills the registry with the functions that build each screen. The per-area registration
 * functions run first, then three dialogs are registered here. Each dialog is built from the data
 * module, message sink and window carried in the command environment.
 */
#include "openers.h"

#include "TF_Report.h"
#include "TF_SET_UpdateDB.h"
#include "TF_Set_Use.h"
#include "TForm1.h"
#include "adminscreenopeners.h"
#include "backupopeners.h"
#include "commandregistry.h"
#include "masterdataopeners.h"
#include "moneyopeners.h"
#include "purchasingopeners.h"
#include "repairopeners.h"
#include "salesopeners.h"
#include "stockopeners.h"
#include "tdm.h"

void registerOpeners(CommandRegistry& registry) {
    registerMasterDataOpeners(registry);
    registerAdminScreenOpeners(registry);
    registerPurchasingOpeners(registry);
    registerSalesOpeners(registry);
    registerStockOpeners(registry);
    registerRepairOpeners(registry);
    registerMoneyOpeners(registry);
    registerBackupOpeners(registry);
    // "升级数据库"
    registry.registerModal(QStringLiteral("TF_SET_UpdateDB"), [](const CommandEnv& env) {
        return std::make_unique<TF_SET_UpdateDB>(env.dm->db(), *env.messages, env.window);
    });
    // "报表设计"
    registry.registerModal(QStringLiteral("TF_Report"), [](const CommandEnv& env) {
        return std::make_unique<TF_Report>(*env.messages, env.window);
    });
    // "操作员设置": a rename of the logged-in operator shows in the status bar.
    registry.registerModal(QStringLiteral("TF_Set_Use"), [](const CommandEnv& env) {
        auto list = std::make_unique<TF_Set_Use>(*env.dm, *env.messages, env.window);
        QWidget* window = env.window;
        // Only the window pointer is captured. If that window is not a TForm1, qobject_cast yields
        // null and the rename leaves the status bar unchanged.
        list->operatorRenamed = [window] {
            if (auto* main = qobject_cast<TForm1*>(window)) main->updateStatusPanes();
        };
        return list;
    });
}
