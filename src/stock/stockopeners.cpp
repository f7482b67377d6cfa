#include "stockopeners.h"

#include "TF_BsByCX.h"
#include "TF_KC_BJ.h"
#include "TF_KC_ChangeCX.h"
#include "TF_KC_Stock.h"
#include "TF_KcPd.h"
#include "TF_StockDocument.h"
#include "TF_kc_jxcbdqk.h"
#include "TF_kc_kcfbqk.h"
#include "commandregistry.h"
#include "tdm.h"

void registerStockOpeners(CommandRegistry& registry) {
    using Kind = StockDocument::Kind;
    // The stock page's "库存调拨", "商品报损" and "商品报溢" (and their menu
    // items): one entry form each, as a tab.
    for (const Kind kind : {Kind::Transfer, Kind::Loss, Kind::Overflow}) {
        registry.registerDocked(StockDocument::config(kind).className,
                                [kind](const CommandEnv& env) -> HostedForm* {
                                    return new TF_StockDocument(*env.dm, *env.messages, kind);
                                });
    }
    // "库存盘点": the count form, as a tab.
    registry.registerDocked(QStringLiteral("TF_KcPd"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_KcPd(*env.dm, *env.messages);
    });
    // "调拔查询" and "报损报溢查询": the stock-document queries, as tabs.
    registry.registerDocked(QStringLiteral("TF_KC_ChangeCX"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_KC_ChangeCX(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_BsByCX"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_BsByCX(*env.dm, *env.messages);
    });
    // "库存报警", as a tab.
    registry.registerDocked(QStringLiteral("TF_KC_BJ"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_KC_BJ(*env.dm, *env.messages);
    });
    // "库存状况" (toolbar, F3) and the stock page's "库存查询" and "库存综合查询".
    registry.registerDocked(QStringLiteral("TF_KC_Stock"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_KC_Stock(*env.dm, *env.messages, env.trees);
    });
    // "库存分布情况" and "进销存变动情况" (menu items and the stock page's links).
    registry.registerDocked(QStringLiteral("TF_kc_kcfbqk"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_kc_kcfbqk(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_kc_jxcbdqk"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_kc_jxcbdqk(*env.dm, *env.messages);
    });
}
