#include "repairopeners.h"

#include "TF_wx_wxd.h"
#include "commandregistry.h"
#include "tdm.h"

void registerRepairOpeners(CommandRegistry& registry) {
    registry.registerModal(QStringLiteral("TF_wx_wxd"), [](const CommandEnv& env) {
        return std::make_unique<TF_wx_wxd>(*env.dm, *env.messages, env.window);
    });
}
