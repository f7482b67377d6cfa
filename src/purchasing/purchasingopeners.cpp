#include "purchasingopeners.h"

#include "TF_FK_FKD.h"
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
    // The supplier payment, opened by the payables screen with its supplier
    // (TF_FK_FKD::pay); through the registry it opens without one.
    registry.registerModal(QStringLiteral("TF_FK_FKD"), [](const CommandEnv& env) -> std::unique_ptr<QDialog> {
        return std::make_unique<TF_FK_FKD>(*env.dm, *env.messages, PartnerSettlement::Side::Supplier, env.window);
    });
}
