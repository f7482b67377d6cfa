#include "salesopeners.h"

#include "TF_FK_FKD.h"
#include "TF_SK.h"
#include "TF_S_XS.h"
#include "TF_S_XSPH.h"
#include "TF_S_XSTH.h"
#include "TF_S_XS_TH.h"
#include "TF_s_khsjgz.h"
#include "TF_s_khxfnl.h"
#include "TF_s_khxsfx.h"
#include "TF_s_xshz.h"
#include "TF_s_xsrb.h"
#include "TF_s_xsyb.h"
#include "TF_s_xsyfx.h"
#include "TF_s_ygxsfx.h"
#include "TF_s_zxsptj.h"
#include "TF_spxsfx.h"
#include "commandregistry.h"
#include "hostedform.h"
#include "tdm.h"

namespace {
// "客户账务信息" of the sales documents: the receivables of the document's
// customer, all accounts shown, as a dialog.
void showCustomerAccounts(QWidget* parent, TDM& dm, Messages& messages, const QString& customer) {
    auto* form = new TF_SK(dm, messages, nullptr);
    form->showAccountsOf(customer);
    runFormAsDialog(form, parent);
}
} // namespace

void registerSalesOpeners(CommandRegistry& registry) {
    registry.registerDocked(QStringLiteral("TF_S_XS"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_S_XS(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_S_XSTH"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_S_XSTH(*env.dm, *env.messages);
    });
    // "收款分析" of the sales page and its menu entry (a tab), and "收款账务"
    // of the repair page (a dialog). "收款" takes the receipt of the chosen
    // customer in the customer receipt form.
    registry.registerDocked(QStringLiteral("TF_SK"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_SK(*env.dm, *env.messages, env.trees);
    });
    TF_S_XS::setAccountsOpener(&showCustomerAccounts);
    // "销售排行" of the main window.
    registry.registerDocked(QStringLiteral("TF_S_XSPH"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_S_XSPH(*env.dm, *env.messages, env.trees);
    });
    // "销售查询" of the sales page and its menu entry.
    registry.registerDocked(QStringLiteral("TF_S_XS_TH"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_S_XS_TH(*env.dm, *env.messages, env.trees);
    });
    // The sales analyses of the sales page and the main menu.
    registry.registerDocked(QStringLiteral("TF_s_xshz"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_xshz(*env.dm, *env.messages, env.trees);
    });
    registry.registerDocked(QStringLiteral("TF_s_khxsfx"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_khxsfx(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_s_khxfnl"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_khxfnl(*env.dm, *env.messages, env.trees);
    });
    registry.registerDocked(QStringLiteral("TF_s_zxsptj"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_zxsptj(*env.dm, *env.messages);
    });
    // The sales reports of the main menu and the sales page.
    registry.registerDocked(QStringLiteral("TF_s_ygxsfx"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_ygxsfx(*env.dm, *env.messages, env.trees);
    });
    registry.registerDocked(QStringLiteral("TF_s_khsjgz"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_khsjgz(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_spxsfx"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_spxsfx(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_s_xsrb"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_xsrb(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_s_xsyb"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_xsyb(*env.dm, *env.messages);
    });
    registry.registerDocked(QStringLiteral("TF_s_xsyfx"), [](const CommandEnv& env) -> HostedForm* {
        return new TF_s_xsyfx(*env.dm, *env.messages, env.trees);
    });
    // The customer receipt: the payment form configured for the customer's
    // side, opened by the receivables screen with its customer
    // (TF_FK_FKD::pay); through the registry it opens without one.
    registry.registerModal(QStringLiteral("TF_SK_SKD"),
                           [](const CommandEnv& env) -> std::unique_ptr<QDialog> {
                               return std::make_unique<TF_FK_FKD>(
                                   *env.dm, *env.messages, PartnerSettlement::Side::Customer, env.window);
                           });
}
