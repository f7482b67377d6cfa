#include "moneyopeners.h"

#include "TF_Money_Out.h"
#include "TF_Money_Yh.h"
#include "commandregistry.h"
#include "tdm.h"

void registerMoneyOpeners(CommandRegistry& registry) {
    registry.registerModal(QStringLiteral("TF_Money_Out"), [](const CommandEnv& env) {
        return std::make_unique<TF_Money_Out>(*env.dm, *env.messages, MoneyRecords::Kind::Expense,
                                              env.window);
    });
    registry.registerModal(QStringLiteral("TF_Money_In"), [](const CommandEnv& env) {
        return std::make_unique<TF_Money_Out>(*env.dm, *env.messages, MoneyRecords::Kind::Income, env.window);
    });
    registry.registerModal(QStringLiteral("TF_Money_Yh"), [](const CommandEnv& env) {
        return std::make_unique<TF_Money_Yh>(*env.dm, *env.messages, env.window);
    });
}
