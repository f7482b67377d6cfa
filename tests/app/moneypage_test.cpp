/*
 * Checks that each of the four money buttons and its menu item open their form as a modal dialog,
 * that each press is recorded in Often, and that an operator without the matching right gets a
 * noPermission message and no record. MoneyPage builds the main window over the registered shell
 * commands and money openers, and a ModalScript rejects the dialogs in order while collecting
 * their titles.
 */
#include "TF_Money_Out.h"
#include "TF_Money_Yh.h"
#include "TForm1.h"
#include "commandregistry.h"
#include "messages.h"
#include "modals.h"
#include "moneyopeners.h"
#include "pages.h"
#include "rights.h"
#include "shellcommands.h"
#include "sql.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

// The main window with the money screens registered, as the program
// registers them.
struct MoneyPage {
    // Rejected dialogs must not quit the application when they close; the commands are registered
    // before the main window is built over the registry.
    MoneyPage() {
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        registerMoneyOpeners(registry);
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        form->festivalGreeting = [] {};
    }
    // The main window is dropped and its deferred deletes delivered while the account set and
    // registry it uses still exist.
    ~MoneyPage() {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QToolButton* control(const char* name) { return form->F_Money1->control(QString::fromLatin1(name)); }
    QAction* menuItem(const char* name) {
        return form->MainMenu1->findChild<QAction*>(QString::fromLatin1(name));
    }
    // Counts the Often rows with zt=2 for the form 'Money1' and the given sender.
    int recentRows(const char* sender) {
        return Sql::scalar(set.db(), "select count(*) from Often where zt=2 and Form='Money1' and Sender=:v0",
                           {QString::fromLatin1(sender)})
            .toInt();
    }

    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    std::unique_ptr<TForm1> form;
};

struct ButtonCase {
    const char* button;
    const char* menu;
    // One-based, e.g. position 3 clears index 2 of the rights, giving "1101111111".
    int position; // of U_Money
    const char* title;
};
const ButtonCase kButtons[] = {
    {"AdvShapeButton1", "N52", 1, "费用支出"},
    {"AdvShapeButton2", "N53", 2, "其它收入"},
    {"AdvShapeButton3", "N54", 3, "现金银行"},
    {"AdvShapeButton4", "N55", 4, "经营情况表(利润表)"},
};

} // namespace

// Expenses, other income, cash and bank and the profit statement.
TEST(MoneyPage, ButtonAndMenuOpenTheirFormModallyAfterTheRightAndRecordThePress) {
    for (const ButtonCase& c : kButtons) {
        MoneyPage p;
        ASSERT_TRUE(p.control(c.button));
        EXPECT_TRUE(p.control(c.button)->isEnabled()) << c.button;
        EXPECT_TRUE(p.menuItem(c.menu)->isEnabled()) << c.menu;
        {
            ModalScript script;
            // Two rejections, one for the button's dialog and one for the menu's; both must carry
            // the same title.
            script.then([](QDialog& d) { d.reject(); }).then([](QDialog& d) { d.reject(); });
            p.control(c.button)->click();
            p.menuItem(c.menu)->trigger();
            EXPECT_EQ(script.titles(), (QStringList{QString::fromUtf8(c.title), QString::fromUtf8(c.title)}));
        }
        EXPECT_TRUE(p.messages.log.empty()) << c.button;
        // The menu item's press is counted under the button's name too, so two rows.
        EXPECT_EQ(p.recentRows(c.button), 2) << c.button;

        OperatorContext& ctx = p.set.dm().context();
        ctx.OperatorName = QStringLiteral("clerk");
        ctx.OperatorRights[static_cast<std::size_t>(RightsGroup::Money)] = QString(10, '1');
        ctx.OperatorRights[static_cast<std::size_t>(RightsGroup::Money)][c.position - 1] = '0';
        p.control(c.button)->click();
        ASSERT_EQ(p.messages.log.size(), 1u) << c.button;
        EXPECT_EQ(p.messages.log[0].kind, "noPermission");
        // A refused press adds no row, so the count stays at two.
        EXPECT_EQ(p.recentRows(c.button), 2) << c.button;
    }
}
