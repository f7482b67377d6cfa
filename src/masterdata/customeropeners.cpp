#include "TF_Set_Customer.h"
#include "commandregistry.h"
#include "masterdataopeners.h"
#include "tdm.h"

void registerCustomerOpeners(CommandRegistry& registry) {
    // "客户设置": the customer list as a tab, with its import.
    registry.registerDocked(QStringLiteral("TF_Set_Customer"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_Set_Customer(*env.dm, *env.messages, env.trees);
    });
}
