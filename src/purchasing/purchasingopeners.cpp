#include "purchasingopeners.h"

#include "TF_FK.h"
#include "TF_P_Purchase.h"
#include "TF_P_RKTH.h"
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
    // "进退货查询" and "付款分析" (the links "采购或退货查询" and "供货商往来账务").
    registry.registerDocked(QStringLiteral("TF_P_RKTH"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_P_RKTH(*env.dm, *env.messages, env.trees);
    });
    registry.registerDocked(QStringLiteral("TF_FK"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_FK(*env.dm, *env.messages);
    });
}
