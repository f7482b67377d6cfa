#include "TF_Set_CustomerAdd.h"
#include "TF_Set_Personnel.h"
#include "TF_Set_PersonnelAdd.h"
#include "TF_Set_Provide.h"
#include "TF_Set_Settlement.h"
#include "TF_Set_WareHouse.h"
#include "commandregistry.h"
#include "masterdataopeners.h"
#include "messages.h"
#include "tdm.h"

void registerRecordOpeners(CommandRegistry& registry) {
    // The "+" beside the customer editor's salesman adds an employee on the
    // spot.
    TF_Set_CustomerAdd::addEmployee = [](TDM& dm, Messages& messages, QWidget* parent) {
        return TF_Set_PersonnelAdd::addFromDocument(dm, messages, parent);
    };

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
