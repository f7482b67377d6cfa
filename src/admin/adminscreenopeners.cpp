/*
 * Binds each administration dialog's name to an opener in the command registry. Two openers are
 * built by hand with arguments taken from the command environment; the rest go through
 * registerDialog<T>.
 */
#include "adminscreenopeners.h"

#include "TF_ChangePassword.h"
#include "TF_Company.h"
#include "TF_LinkData.h"
#include "TF_Log.h"
#include "TF_Set_Account.h"
#include "TF_Set_Other.h"
#include "TF_Set_Parameter.h"
#include "commandregistry.h"
#include "tdm.h"

void registerAdminScreenOpeners(CommandRegistry& registry) {
    // "其它设置": its buttons run the commands of this registry.
    registry.registerModal(QStringLiteral("TF_Set_Other"), [&registry](const CommandEnv& env) {
        // The registry is captured by reference here, so it must outlive every opener it stores.
        return std::make_unique<TF_Set_Other>(registry, env, env.window);
    });
    // "账套管理": the open set is kept from deletion.
    registry.registerModal(QStringLiteral("TF_Set_Account"), [](const CommandEnv& env) {
        // Passes the data module's current database path, read when the dialog opens rather than
        // when it is registered.
        return std::make_unique<TF_Set_Account>(env.dm->context().CurrentDBPath, *env.messages, env.window);
    });
    registry.registerDialog<TF_LinkData>(QStringLiteral("TF_LinkData"));
    registry.registerDialog<TF_Set_Parameter>(QStringLiteral("TF_Set_Parameter"));
    registry.registerDialog<TF_Company>(QStringLiteral("TF_Company"));
    registry.registerDialog<TF_ChangePassword>(QStringLiteral("TF_ChangePassword"));
    registry.registerDialog<TF_Log>(QStringLiteral("TF_Log"));
}
