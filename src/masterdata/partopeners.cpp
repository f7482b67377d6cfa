#include "TF_M_Input_new.h"
#include "TF_Part.h"
#include "TF_PartBegin.h"
#include "TF_SetPrice.h"
#include "commandregistry.h"
#include "masterdataopeners.h"
#include "modal.h"
#include "tdm.h"

void registerPartOpeners(CommandRegistry& registry) {
    // "商品设置": the parts list as a tab, with its bulk price change and
    // import.
    registry.registerDocked(QStringLiteral("TF_Part"), [](const CommandEnv& env) -> HostedForm* {
        TDM* dm = env.dm;
        Messages* messages = env.messages;
        TF_Part::bulkPriceChange = [dm, messages](TF_Part& list) {
            TF_SetPrice dialog(*dm, *messages, list.listedCodes(), &list);
            return runModal(dialog) == QDialog::Accepted;
        };
        TF_Part::importParts = [dm, messages](TF_Part& list) {
            TF_M_Input_new dialog(*dm, *messages, &list);
            runModal(dialog);
        };
        return new TF_Part(*env.dm, *env.messages, env.trees);
    });
    // "期初建账".
    registry.registerModal(QStringLiteral("TF_PartBegin"), [](const CommandEnv& env) {
        return std::make_unique<TF_PartBegin>(*env.dm, *env.messages, env.window);
    });
}
