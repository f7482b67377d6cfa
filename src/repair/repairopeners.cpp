/*
 * Ties each repair screen's command name to a factory. The repair order, the estimate and the
 * return-to-factory screen are built as modal dialogs, held by unique_ptr and given the data
 * module, the messages and the parent window. The two query screens are built as docked hosted
 * forms and returned as raw pointers. Every factory dereferences env.dm and env.messages, so both
 * must be set whenever one of these commands runs.
 */
#include "repairopeners.h"

#include "TF_fcwx.h"
#include "TF_wx_Quotations.h"
#include "TF_wx_QuotationsCX.h"
#include "TF_wx_cx.h"
#include "TF_wx_wxd.h"
#include "commandregistry.h"
#include "tdm.h"

void registerRepairOpeners(CommandRegistry& registry) {
    registry.registerModal(QStringLiteral("TF_wx_wxd"), [](const CommandEnv& env) {
        return std::make_unique<TF_wx_wxd>(*env.dm, *env.messages, env.window);
    });
    registry.registerModal(QStringLiteral("TF_wx_Quotations"), [](const CommandEnv& env) {
        return std::make_unique<TF_wx_Quotations>(*env.dm, *env.messages, env.window);
    });
    // The query screens are frames of the query forms; the repair page's
    // commands show them as dialogs.
    registry.registerDocked(QStringLiteral("TF_wx_QuotationsCX"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_wx_QuotationsCX(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_wx_cx"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_wx_cx(*env.dm, *env.messages);
    });
    registry.registerModal(QStringLiteral("TF_fcwx"), [](const CommandEnv& env) {
        return std::make_unique<TF_fcwx>(*env.dm, *env.messages, env.window);
    });
}
