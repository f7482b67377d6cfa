#include "purchasingopeners.h"

#include "TF_P_Purchase.h"
#include "commandregistry.h"
#include "tdm.h"

void registerPurchasingOpeners(CommandRegistry& registry) {
    // "采购入库" and "采购退货" of the purchase page, and their menu entries.
    registry.registerDocked(QStringLiteral("TF_P_Purchase"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_P_Purchase(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_P_TH"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_P_TH(*env.dm, *env.messages);
    });
}
