#include "TF_Part.h"
#include "commandregistry.h"
#include "masterdataopeners.h"
#include "tdm.h"

void registerPartOpeners(CommandRegistry& registry) {
    // "商品设置": the parts list as a tab.
    registry.registerDocked(QStringLiteral("TF_Part"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_Part(*env.dm, *env.messages, env.trees);
    });
}
