#include "salesopeners.h"

#include "TF_FK_FKD.h"
#include "TF_S_XS.h"
#include "TF_S_XSTH.h"
#include "commandregistry.h"
#include "tdm.h"

void registerSalesOpeners(CommandRegistry& registry) {
    registry.registerDocked(QStringLiteral("TF_S_XS"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_S_XS(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_S_XSTH"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_S_XSTH(*env.dm, *env.messages);
    });
    // The customer receipt: the payment form configured for the customer's
    // side, opened by the receivables screen with its customer
    // (TF_FK_FKD::pay); through the registry it opens without one.
    registry.registerModal(QStringLiteral("TF_SK_SKD"), [](const CommandEnv& env) -> std::unique_ptr<QDialog> {
        return std::make_unique<TF_FK_FKD>(*env.dm, *env.messages, PartnerSettlement::Side::Customer, env.window);
    });
}
