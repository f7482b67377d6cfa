#include "salesopeners.h"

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
}
