#include "moneyopeners.h"

#include "TFzhcx.h"
#include "commandregistry.h"
#include "tdm.h"

void registerMoneyOpeners(CommandRegistry& registry) {
    // "经营历程": a tab of the main window.
    registry.registerDocked(QStringLiteral("TFzhcx"), [](const CommandEnv& env) -> HostedForm* {
        return new TFzhcx(*env.dm, *env.messages);
    });
}
