/*
 * Binds command names to factories for the money screens. The journal and the business report open
 * as docked tabs built on the shared data module and message sink, and the other four open as
 * modal dialogs parented to the command's window.
 */
#include "moneyopeners.h"

#include "TF_Money_Jyqk.h"
#include "TF_Money_Out.h"
#include "TF_Money_Yh.h"
#include "TF_yybb.h"
#include "TFzhcx.h"
#include "commandregistry.h"
#include "tdm.h"

void registerMoneyOpeners(CommandRegistry& registry) {
    // "经营历程": a tab of the main window.
    registry.registerDocked(QStringLiteral("TFzhcx"), [](const CommandEnv& env) -> HostedForm* {
        return new TFzhcx(*env.dm, *env.messages);
    });
    // "营业报表": a tab of the main window.
    registry.registerDocked(QStringLiteral("TF_yybb"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_yybb(*env.dm, *env.messages);
    });
    registry.registerModal(QStringLiteral("TF_Money_Out"), [](const CommandEnv& env) {
        return std::make_unique<TF_Money_Out>(*env.dm, *env.messages, MoneyRecords::Kind::Expense,
                                              env.window);
    });
    // TF_Money_In has no class of its own: the expense form serves it with the Income kind.
    registry.registerModal(QStringLiteral("TF_Money_In"), [](const CommandEnv& env) {
        return std::make_unique<TF_Money_Out>(*env.dm, *env.messages, MoneyRecords::Kind::Income, env.window);
    });
    registry.registerModal(QStringLiteral("TF_Money_Yh"), [](const CommandEnv& env) {
        return std::make_unique<TF_Money_Yh>(*env.dm, *env.messages, env.window);
    });
    registry.registerModal(QStringLiteral("TF_Money_Jyqk"), [](const CommandEnv& env) {
        return std::make_unique<TF_Money_Jyqk>(*env.dm, *env.messages, env.window);
    });
}
