/*
 * Registers four master-record screens under their form names. The supplier and employee lists are
 * docked tabs built from the data module and the message sink. The warehouse and settlement-method
 * screens are modal dialogs that also take the command's window as their parent.
 */
#include "TF_Set_Personnel.h"
#include "TF_Set_Provide.h"
#include "TF_Set_Settlement.h"
#include "TF_Set_WareHouse.h"
#include "commandregistry.h"
#include "masterdataopeners.h"
#include "tdm.h"

void registerRecordOpeners(CommandRegistry& registry) {
    // "供货商设置" and "员工设置": lists as tabs.
    registry.registerDocked(QStringLiteral("TF_Set_Provide"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_Set_Provide(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_Set_Personnel"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_Set_Personnel(*env.dm, *env.messages);
    });
    // "仓库设置" and "付款方式设置": dialogs.
    registry.registerModal(QStringLiteral("TF_Set_WareHouse"), [](const CommandEnv& env) {
        return std::make_unique<TF_Set_WareHouse>(*env.dm, *env.messages, env.window);
    });
    registry.registerModal(QStringLiteral("TF_Set_Settlement"), [](const CommandEnv& env) {
        return std::make_unique<TF_Set_Settlement>(*env.dm, *env.messages, env.window);
    });
}
