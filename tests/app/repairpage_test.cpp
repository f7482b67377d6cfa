/*
 * Checks that the repair-order tile command opens its dialog and records one recent entry, and
 * that a clerk without the right gets only the no-permission message. The fixture builds the main
 * window over a test account set, with scripted messages and a registry holding the shell and
 * repair commands. The test runs the command twice, first with the set's starting operator, then
 * as a clerk with one right cleared.
 */
#include "TF_wx_wxd.h"
#include "TForm1.h"
#include "commandregistry.h"
#include "messages.h"
#include "modals.h"
#include "pages.h"
#include "repairopeners.h"
#include "rights.h"
#include "shellcommands.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

struct RepairPage {
    RepairPage() {
        // Keeps the application running when the form's windows close.
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        registerRepairOpeners(registry);
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        form->festivalGreeting = [] {};
    }
    ~RepairPage() {
        form.reset();
        // Runs the deferred deletions the form's teardown posted, so they finish before the set
        // and registry go.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    int recentRows() {
        return Sql::scalar(set.db(),
                           "select count(*) from Often where zt=2 and Form='WX' and Sender='AdvPanel2' "
                           "and Caption='维修单'")
            .toInt();
    }
    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    std::unique_ptr<TForm1> form;
};

} // namespace

// "维修单" opens the repair order as a dialog after U_Kc position 2 and
// writes its recent entry; refused, only the no-permission dialog shows.
TEST(RepairPageTest, RepairOrderTileOpensTheOrderByRight) {
    RepairPage p;
    {
        ModalScript script;
        script.then<TF_wx_wxd>([](TF_wx_wxd& d) {
            EXPECT_EQ(d.windowTitle(), QStringLiteral("维修单"));
            EXPECT_TRUE(d.number().startsWith(QStringLiteral("WX")));
            d.reject();
        });
        p.form->runCommand(QStringLiteral("WX.AdvPanel2"));
        EXPECT_EQ(script.titles(), QStringList{QStringLiteral("维修单")});
    }
    EXPECT_EQ(p.recentRows(), 1);

    OperatorContext& ctx = p.set.dm().context();
    ctx.OperatorName = "clerk";
    for (QString& s : ctx.OperatorRights)
        s = QString(30, '1');
    // Index 1 is position 2: positions count from 1, the string from 0.
    ctx.OperatorRights[static_cast<std::size_t>(RightsGroup::Kc)][1] = '0';
    p.form->runCommand(QStringLiteral("WX.AdvPanel2"));
    ASSERT_EQ(p.messages.log.size(), 1u);
    EXPECT_EQ(p.messages.log[0].kind, QStringLiteral("noPermission"));
    // Still 1: the refused run writes no recent entry.
    EXPECT_EQ(p.recentRows(), 1);
}
