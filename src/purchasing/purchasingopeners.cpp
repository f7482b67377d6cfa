#include "purchasingopeners.h"

#include "TF_FK.h"
#include "TF_FK_FKD.h"
#include "TF_P_Purchase.h"
#include "TF_P_RKTH.h"
#include "TF_P_cghz.h"
#include "TF_p_ghssjgz.h"
#include "TF_p_ghsspxs.h"
#include "TF_p_jhyfx.h"
#include "TF_p_jjfx.h"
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
    // The purchase analyses of the menu and the purchase page.
    registry.registerDocked(QStringLiteral("TF_P_cghz"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_P_cghz(*env.dm, *env.messages, env.trees);
    });
    registry.registerDocked(QStringLiteral("TF_p_ghsspxs"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_p_ghsspxs(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_p_ghssjgz"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_p_ghssjgz(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_p_jjfx"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_p_jjfx(*env.dm, *env.messages, env.trees);
    });
    registry.registerDocked(QStringLiteral("TF_p_jhyfx"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_p_jhyfx(*env.dm, *env.messages, env.trees);
    });
    registry.registerDocked(QStringLiteral("TF_FK"), [](const CommandEnv& env) -> HostedForm* {
        auto* form = new TF_FK(*env.dm, *env.messages);
        // "付款" pays the chosen supplier's documents in the payment form.
        TDM* dm = env.dm;
        Messages* messages = env.messages;
        form->setPaymentStarter([dm, messages, form](const QString& supplierId) {
            return TF_FK_FKD::pay(*dm, *messages, PartnerSettlement::Side::Supplier, supplierId, form);
        });
        return form;
    });
    // The supplier payment, opened by the payables screen with its supplier
    // (TF_FK_FKD::pay); through the registry it opens without one.
    registry.registerModal(QStringLiteral("TF_FK_FKD"),
                           [](const CommandEnv& env) -> std::unique_ptr<QDialog> {
                               return std::make_unique<TF_FK_FKD>(
                                   *env.dm, *env.messages, PartnerSettlement::Side::Supplier, env.window);
                           });
}
