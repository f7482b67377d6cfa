#include "TF_Part.h"
#include "TF_PartBegin.h"
#include "commandregistry.h"
#include "masterdataopeners.h"
#include "tdm.h"

void registerPartOpeners(CommandRegistry& registry) {
    // "商品设置": the parts list as a tab, with its bulk price change and
    // import.
    registry.registerDocked(QStringLiteral("TF_Part"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_Part(*env.dm, *env.messages, env.trees);
    });
    // "期初建账".
    registry.registerModal(QStringLiteral("TF_PartBegin"), [](const CommandEnv& env) {
        return std::make_unique<TF_PartBegin>(*env.dm, *env.messages, env.window);
    });
}
