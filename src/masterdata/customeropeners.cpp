#include "TF_InputCustomer.h"
#include "TF_Set_Customer.h"
#include "commandregistry.h"
#include "masterdataopeners.h"
#include "modal.h"
#include "tdm.h"

void registerCustomerOpeners(CommandRegistry& registry) {
    // "客户设置": the customer list as a tab, with its import.
    registry.registerDocked(QStringLiteral("TF_Set_Customer"), [](const CommandEnv& env) -> HostedForm* {
        TDM* dm = env.dm;
        Messages* messages = env.messages;
        TF_Set_Customer::importCustomers = [dm, messages](TF_Set_Customer& list) {
            TF_InputCustomer dialog(*dm, *messages, &list);
            runModal(dialog);
        };
        return new TF_Set_Customer(*env.dm, *env.messages, env.trees);
    });
}
