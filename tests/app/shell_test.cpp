/*
 * Checks the main window shell: the exit question and its log row, and that every button, link and
 * menu item names a known command. It also covers rights refusals, recent and shortcut entries and
 * their buttons, keys on the navigation and hosted tabs, closing forms that hold unsaved lines,
 * changing operator and account set, start-up timers, parameters and the backup folder sweep.
 * Smaller units are tested as well: the backup timer, the command table, the exception sink and
 * screens that fail to open. Shell wraps TForm1 with scripted login and program-end hooks, and
 * openEverything gives each target a counting opener.
 */
#include "TF_Often.h"
#include "TF_Often_Custom.h"
#include "TForm1.h"
#include "accountparameters.h"
#include "backuptimer.h"
#include "changes.h"
#include "commandregistry.h"
#include "hostedform.h"
#include "inifile.h"
#include "messages.h"
#include "often.h"
#include "pages.h"
#include "partialfile.h"
#include "partshopapplication.h"
#include "shellcommands.h"
#include "sql.h"
#include "tdm.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

// Lets gtest print a QString in a failed expectation as quoted text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// A module form standing in for the screens of the later parts.
class DummyForm : public HostedForm {
public:
    // With `unsaved`, the form holds lines not saved yet and asks through it
    // before it closes.
    explicit DummyForm(const QString& caption, Messages* unsaved = nullptr) : unsaved_(unsaved) {
        setWindowTitle(caption);
        resize(400, 300);
    }
    // Without a Messages pointer the form always lets itself close; with one, it closes only if
    // the unsaved-lines question is answered yes.
    bool FormCloseQuery() override { return !unsaved_ || confirmDropUnsavedLines(*unsaved_); }
    // Records every key the host passes on, so tests can see which keys reached the hosted form.
    void FormKeyDown(QKeyEvent* event) override { keys.push_back(event->key()); }
    std::vector<int> keys;

private:
    Messages* unsaved_;
};

struct Shell {
    Shell() {
        QApplication::setQuitOnLastWindowClosed(false);
        // Only the shell's own commands are registered; screens become openable through
        // openEverything or through a test's own registration.
        registerShellCommands(registry);
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        // Counts logins, sets the operator name when loginAs holds one, and answers with
        // loginResult, so tests can accept or leave the login.
        form->login = [this] {
            ++logins;
            if (loginAs) ctx().OperatorName = *loginAs;
            return loginResult;
        };
        // Counted instead of ending the process.
        form->endProgram = [this] { ++ended; };
        form->festivalGreeting = [] {};
    }
    ~Shell() {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    OperatorContext& ctx() { return set.dm().context(); }
    QSqlDatabase db() { return set.db(); }

    // Makes every target of the command table openable; docked forms are
    // dummies, dialogs open nothing. Returns how often each target opened.
    void openEverything() {
        for (const Command* c : registry.commands()) {
            // Targets with no screen, or with an opener already, are left unchanged.
            if (c->target.isEmpty() || registry.hasOpener(c->target)) continue;
            const QString target = c->target;
            if (c->hosting == Hosting::Docked)
                registry.registerDocked(target, [this, target, caption = c->caption](const CommandEnv&) {
                    ++opened[target];
                    // Targets listed in unsaved get a form tied to the scripted messages, so
                    // closing them asks the unsaved-lines question.
                    return new DummyForm(caption, unsaved.count(target) ? &messages : nullptr);
                });
            else if (c->hosting == Hosting::Modal)
                registry.registerModal(target, [this, target](const CommandEnv&) {
                    ++opened[target];
                    // Counted, with an empty pointer in place of a dialog.
                    return std::unique_ptr<QDialog>();
                });
        }
    }

    // Runs a scalar query on the shell's connection and reads the result as an int; params bind to
    // :v0, :v1 in order.
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    // Recent operations are the Often rows with zt=2; shortcuts use zt=1, which the clearing test
    // relies on.
    int recentRows() { return count("select count(*) from Often where zt=2"); }
    int logRows(const QString& content) {
        return count("select count(*) from UseLog where Content=:v0", {content});
    }
    QStringList tabNames() {
        QStringList out;
        for (int i = 0; i < form->AdvPageControl1->count(); ++i)
            out << form->AdvPageControl1->tabText(i);
        return out;
    }
    // Clicks the key on the main window itself, not on any hosted form.
    void key(int k) { QTest::keyClick(form.get(), static_cast<Qt::Key>(k)); }
    // Deferred deletions run first and the remaining events next, so forms and buttons that were
    // closed or rebuilt are gone before anything is counted.
    void settle() {
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
    // Counts logged messages of one kind; each match adds one.
    int messagesOf(const QString& kind) {
        int n = 0;
        for (const auto& e : messages.log)
            n += e.kind == kind;
        return n;
    }

    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    std::unique_ptr<TForm1> form;
    // Number of opens per target; indexing a target that never opened inserts zero.
    std::map<QString, int> opened;
    std::set<QString> unsaved;
    // When empty, the login leaves the operator name as it was.
    std::optional<QString> loginAs;
    // False makes the scripted login report that it was left.
    bool loginResult = true;
    int logins = 0;
    int ended = 0;
};

// An operator whose rights string refuses one position of one group.
void refuse(OperatorContext& ctx, RightsGroup group, int position) {
    ctx.OperatorName = "clerk";
    for (QString& s : ctx.OperatorRights)
        s = QString(30, '1');
    ctx.OperatorRights[static_cast<std::size_t>(group)][position - 1] = '0';
}

TEST(MainWindow, TheExitQuestionDecidesAndOnlyYesWritesTheLogRow) {
    Shell s;
    ASSERT_TRUE(s.form->FormCreate());
    s.form->show();
    // No is queued for the next question, so the close is cancelled, the window stays and no exit
    // row is logged.
    s.messages.answer(false);
    s.form->close();
    EXPECT_TRUE(s.form->isVisible());
    EXPECT_EQ(s.logRows("退出程序"), 0);
    ASSERT_EQ(s.messages.log.size(), 1u);
    EXPECT_EQ(s.messages.log[0].caption, "系统提示");
    EXPECT_EQ(s.messages.log[0].text, "是否要退出该系统?");

    // Esc on the navigation tab asks the same question.
    s.key(Qt::Key_Escape);
    // Two questions so far, and the window is still shown.
    EXPECT_EQ(s.messagesOf("question"), 2);
    EXPECT_TRUE(s.form->isVisible());

    // Yes closes the window and logs exactly one exit row under the operator admin.
    s.messages.answer(true);
    s.form->close();
    EXPECT_FALSE(s.form->isVisible());
    EXPECT_EQ(s.logRows("退出程序"), 1);
    EXPECT_EQ(s.count("select count(*) from UseLog where Content='退出程序' and U_Name='admin'"), 1);
}

TEST(MainWindow, ExitRunsTheExitBackupWhenItIsSwitchedOn) {
    Shell s;
    // Switches on the exit backup in the system settings before the exit reads it.
    ASSERT_TRUE(SysSetup::writeBool("F_Bf", "CheckBox2", true));
    int backups = 0;
    // The exit backup is a modal target; counting it shows that it ran once when the exit was
    // confirmed.
    s.registry.registerModal("TF_AutoBf", [&](const CommandEnv&) {
        ++backups;
        return std::unique_ptr<QDialog>();
    });
    s.form->show();
    s.messages.answer(true);
    s.form->close();
    EXPECT_EQ(backups, 1);
    EXPECT_EQ(s.logRows("退出程序"), 1);
}

TEST(MainWindow, EveryButtonLinkAndMenuItemRunsAKnownCommand) {
    Shell s;
    int controls = 0;
    // Controls without a command property are passed over. Every other one must name a registered
    // command, and a failure reports the control's object name.
    const auto check = [&](QObject* control) {
        const QString command = control->property("command").toString();
        if (command.isEmpty()) return;
        ++controls;
        EXPECT_NE(s.registry.find(command), nullptr)
            << command.toStdString() << " on " << control->objectName().toStdString();
    };
    for (QToolButton* b : s.form->findChildren<QToolButton*>())
        check(b);
    for (QAction* a : s.form->findChildren<QAction*>())
        check(a);
    // The links of the purchase page and of the stock page among them.
    EXPECT_EQ(s.form->findChild<QWidget*>("F_Purchase1")
                  ->findChild<QToolButton*>("Label3")
                  ->property("command")
                  .toString(),
              "Purchase.Label3");
    // Page links are tool buttons too, and their commands are named page.control like the other
    // page controls.
    EXPECT_EQ(s.form->findChild<QWidget*>("F_KC1")
                  ->findChild<QToolButton*>("Label8")
                  ->property("command")
                  .toString(),
              "KC.Label8");
    // A lower bound on the count, so the loop cannot pass by finding no tagged controls at all.
    EXPECT_GT(controls, 100);
}

TEST(MainWindow, ARefusedCommandShowsNoPermissionAndAddsNoRecentRow) {
    struct Case {
        const char* command;
        RightsGroup group;
        int position;
    };
    // Each case names a command and the group and one-based position that guard it; the menu item
    // N39 and the stock page link share the same guard.
    const Case cases[] = {
        {"Form1.AdvShapeButton4", RightsGroup::Other, 6}, // toolbar "营业报表"
        {"N39", RightsGroup::Kc, 8},                      // menu "库存报警" runs the stock page's handler
        {"KC.Label8", RightsGroup::Kc, 8},                // the stock page's link "库存报警"
        {"Purchase.Label3", RightsGroup::Purchase, 5},    // "采购或退货查询"
        {"Sale.AdvShapeButton9", RightsGroup::Setup, 8},  // the customers list from the sales page
        {"WX.AdvPanel4", RightsGroup::Kc, 7},
        {"N7", RightsGroup::Other, 10},
    };
    for (const Case& c : cases) {
        Shell s;
        // Every target is openable, so a refusal cannot come from a missing screen, which is
        // reported as Disabled instead.
        s.openEverything();
        refuse(s.ctx(), c.group, c.position);
        EXPECT_EQ(s.form->runCommand(c.command), CommandRegistry::Result::Refused) << c.command;
        ASSERT_EQ(s.messages.log.size(), 1u) << c.command;
        EXPECT_EQ(s.messages.log[0].kind, "noPermission");
        EXPECT_EQ(s.recentRows(), 0) << c.command;
        // No opener ran, and no tab was added beside the navigation tab.
        EXPECT_TRUE(s.opened.empty()) << c.command;
        EXPECT_EQ(s.form->AdvPageControl1->count(), 1) << c.command;
    }
}

TEST(MainWindow, F4RefusedOnTheNavigationTab) {
    Shell s;
    s.openEverything();
    // Other position 6 is the right of the toolbar button Form1.AdvShapeButton4; F4 on the
    // navigation tab runs that button and is refused.
    refuse(s.ctx(), RightsGroup::Other, 6);
    s.form->show();
    s.key(Qt::Key_F4);
    EXPECT_EQ(s.messagesOf("noPermission"), 1);
    EXPECT_EQ(s.recentRows(), 0);
    EXPECT_EQ(s.opened["TF_yybb"], 0);
}

TEST(MainWindow, ThreeRunsOfOneCommandAddThreeRowsAndOneRecentButton) {
    Shell s;
    s.openEverything();
    s.form->show();
    // The stock status from the key, the menu and the purchase page's unlabelled button.
    s.key(Qt::Key_F3);
    // Back to the navigation tab before each route, so the menu and page buttons act from there.
    s.form->AdvPageControl1->setCurrentIndex(0);
    s.form->MainMenu1->findChild<QAction*>("N36")->trigger();
    s.form->AdvPageControl1->setCurrentIndex(0);
    s.form->F_Purchase1->control("AdvShapeButton10")->click();
    // Every route records under the toolbar button Form1 / AdvShapeButton3, whichever control ran
    // it.
    EXPECT_EQ(s.recentRows(), 3);
    EXPECT_EQ(
        s.count("select count(*) from Often where zt=2 and Form='Form1' and Sender='AdvShapeButton3' and "
                "Caption='库存状况'"),
        3);
    // One tab, opened once and then activated.
    EXPECT_EQ(s.opened["TF_KC_Stock"], 1);
    EXPECT_EQ(s.tabNames(), (QStringList{"功能导航窗口", "库存状况"}));

    // The hidden navigation button brings the shortcuts page forward with the recent list.
    s.form->AdvPageControl1->setCurrentIndex(0);
    // The three rows share page, sender and caption, so the recent list shows one button for them,
    // and its object name carries the Sp_Z_ prefix.
    s.form->AdvShapeButton9->click();
    // The shortcuts and recent buttons are expected on page 6.
    EXPECT_EQ(s.form->currentPage(), 6);
    const QList<QToolButton*> recent = s.form->F_Often1->buttons(TF_Often::RecentTag);
    ASSERT_EQ(recent.size(), 1);
    EXPECT_EQ(recent[0]->text(), "库存状况");
    EXPECT_TRUE(recent[0]->objectName().startsWith("Sp_Z_"));
    // Rebuilding does not pile buttons up.
    s.form->AdvShapeButton9->click();
    // settle lets the deletion of the old buttons finish before the recount.
    s.settle();
    EXPECT_EQ(s.form->F_Often1->buttons(TF_Often::RecentTag).size(), 1);
}

TEST(MainWindow, MenuItemsOfPageCommandsWriteThePagesEntry) {
    // Each case pairs a command with the page, sender and caption its single Often row must carry.
    // The page recorded is the one that owns the function, not the one pressed; Sale.Label7, for
    // example, records under Form1.
    const std::pair<const char*, std::array<const char*, 3>> cases[] = {
        {"N37", {"KC", "AdvShapeButton8", "调拔查询"}},
        {"N23", {"Purchase", "AdvShapeButton4", "付款分析"}},
        {"Purchase.Label4", {"Purchase", "AdvShapeButton4", "付款分析"}},
        {"N15", {"Form1", "AdvShapeButton2", "经营历程"}},
        {"Sale.Label7", {"Form1", "AdvShapeButton2", "经营历程"}},
        {"N54", {"Money1", "AdvShapeButton3", "现金银行"}},
        {"Sale.AdvShapeButton8", {"Setup", "AdvShapeButton1", "商品设置"}},
    };
    for (const auto& [command, entry] : cases) {
        // A fresh shell per case, so a count of one is that command's row alone.
        Shell s;
        s.openEverything();
        EXPECT_EQ(s.form->runCommand(command), CommandRegistry::Result::Ran) << command;
        EXPECT_EQ(s.count("select count(*) from Often where zt=2 and Form=:v0 and Sender=:v1 and Caption=:v2",
                          {entry[0], entry[1], entry[2]}),
                  1)
            << command;
    }
    // The analyses of the menu and the money page's modal forms: analyses write nothing.
    Shell s;
    s.openEverything();
    // Analysis commands and the money page's modal forms run but add no Often row.
    for (const char* command :
         {"P_cghz", "s_xshz", "kc_kcfbqk", "N65", "MenuItem9", "N63", "Purchase.Label1"})
        EXPECT_EQ(s.form->runCommand(command), CommandRegistry::Result::Ran) << command;
    EXPECT_EQ(s.recentRows(), 0);
}

TEST(MainWindow, CommandsWithoutTheirScreenAreGreyedAndDoNothing) {
    Shell s;
    // Only the shell's own commands are registered, so menu item N19 and the purchase page's first
    // button have no screen behind them.
    QAction* n19 = s.form->MainMenu1->findChild<QAction*>("N19");
    ASSERT_TRUE(n19);
    EXPECT_FALSE(n19->isEnabled());
    EXPECT_FALSE(s.form->F_Purchase1->control("AdvShapeButton1")->isEnabled());
    // Running a greyed command reports Disabled and records nothing.
    EXPECT_EQ(s.form->runCommand("N19"), CommandRegistry::Result::Disabled);
    EXPECT_EQ(s.recentRows(), 0);
    // The built upgrade dialog is there from the start of the program; here
    // nothing is registered but the shell's own actions.
    EXPECT_TRUE(s.form->MainMenu1->findChild<QAction*>("N9")->isEnabled());
    EXPECT_TRUE(s.form->AdvShapeButton7->isEnabled());

    // Registering the screen enables every way to it.
    s.registry.registerDocked("TF_P_Purchase", [](const CommandEnv&) { return new DummyForm("采购进货"); });
    EXPECT_TRUE(n19->isEnabled());
    EXPECT_TRUE(s.form->F_Purchase1->control("AdvShapeButton1")->isEnabled());
    EXPECT_EQ(s.form->runCommand("N19"), CommandRegistry::Result::Ran);
    EXPECT_EQ(s.tabNames(), (QStringList{"功能导航窗口", "采购进货"}));
}

TEST(MainWindow, FunctionKeysOnTheNavigationTabRunTheirToolbarButtons) {
    struct Case {
        Qt::Key key;
        const char* target; // nullptr: nothing opens
        int logins;         // F7 changes the operator
    };
    // F2, F3, F4 and F6 open one screen each, and F7 only calls the login. F5, F8 and F1 open
    // nothing and log nobody in.
    const Case cases[] = {
        {Qt::Key_F2, "TF_Set_Customer", 0}, {Qt::Key_F3, "TF_KC_Stock", 0}, {Qt::Key_F4, "TF_yybb", 0},
        {Qt::Key_F6, "TF_Remind", 0},       {Qt::Key_F7, nullptr, 1},       {Qt::Key_F5, nullptr, 0},
        {Qt::Key_F8, nullptr, 0},           {Qt::Key_F1, nullptr, 0},
    };
    for (const Case& c : cases) {
        Shell s;
        s.openEverything();
        s.form->show();
        s.key(c.key);
        int opened = 0;
        for (const auto& [target, n] : s.opened)
            opened += n;
        // Exactly one open in all when a target is expected, none otherwise.
        EXPECT_EQ(opened, c.target ? 1 : 0) << c.key;
        if (c.target) EXPECT_EQ(s.opened[c.target], 1) << c.key;
        EXPECT_EQ(s.logins, c.logins) << c.key;
        // No key on the navigation tab asks the exit question.
        EXPECT_EQ(s.messagesOf("question"), 0) << c.key;
    }
}

TEST(MainWindow, KeysOnAHostedTabGoToTheHostedForm) {
    Shell s;
    s.openEverything();
    s.form->show();
    // Opens the parts list, so a hosted form is in front.
    s.form->runCommand("Setup.AdvShapeButton1"); // the parts list
    auto* parts = dynamic_cast<DummyForm*>(s.form->host()->activeForm());
    ASSERT_TRUE(parts);
    // The letter A is sent as well, but it is not expected among the forwarded keys.
    for (int k : {Qt::Key_F2, Qt::Key_F5, Qt::Key_Escape, Qt::Key_A})
        s.key(k);
    EXPECT_EQ(parts->keys, (std::vector<int>{Qt::Key_F2, Qt::Key_F5, Qt::Key_Escape}));
    EXPECT_EQ(s.opened["TF_Set_Customer"], 0); // F2 did not open the customer list
    EXPECT_EQ(s.messagesOf("question"), 0);    // Esc did not ask to leave

    // Back on the navigation tab F2 opens the customers.
    s.form->AdvPageControl1->setCurrentIndex(0);
    s.key(Qt::Key_F2);
    EXPECT_EQ(s.opened["TF_Set_Customer"], 1);
}

// A key whose handler moves the focus (a dialog that opened and closed) goes
// on to the parents of the control it was typed in; the form still gets it
// once, not again at the parent that now holds the focus.
TEST(MainWindow, AKeyIsHandledOnceWhenItsHandlerMovesTheFocus) {
    class FocusMovingForm : public HostedForm {
    public:
        // Holds a line edit to type into. Its key handler records the key and then takes the focus
        // itself, so the focus leaves the edit during handling.
        FocusMovingForm() {
            setFocusPolicy(Qt::StrongFocus);
            edit = new QLineEdit(this);
        }
        void FormKeyDown(QKeyEvent* event) override {
            keys.push_back(event->key());
            setFocus(); // as after a dialog that closed
        }
        QLineEdit* edit;
        std::vector<int> keys;
    };
    Shell s;
    ASSERT_TRUE(s.form->FormCreate());
    s.form->show();
    // The window must be active before focus can be given to the edit.
    ASSERT_TRUE(QTest::qWaitForWindowActive(s.form.get()));
    auto* form = new FocusMovingForm;
    // The host docks this prebuilt form under the given name, and the factory hands it over.
    s.form->host()->OpenDockedForm("F_Set_Customer", [&] { return form; });
    form->edit->setFocus();
    QApplication::processEvents();
    // The focus is on the edit inside the hosted form, so the key starts below the form and
    // travels up through its parents.
    ASSERT_EQ(QApplication::focusWidget(), form->edit);
    QTest::keyClick(form->edit, Qt::Key_F3);
    // The key is recorded once, even though the form itself holds the focus after the handler.
    EXPECT_EQ(form->keys, (std::vector<int>{Qt::Key_F3}));
}

TEST(MainWindow, DoubleClickOnTheTabsClosesOnlyHostedForms) {
    Shell s;
    s.openEverything();
    // Opens the customers list from the toolbar as a second tab.
    s.form->runCommand("Form1.AdvShapeButton3");
    s.form->AdvPageControl1->setCurrentIndex(0);
    // A double click on the navigation tab must not close it, so two tabs remain.
    Q_EMIT s.form->AdvPageControl1->tabBarDoubleClicked(0);
    s.settle();
    EXPECT_EQ(s.form->AdvPageControl1->count(), 2);
    s.form->AdvPageControl1->setCurrentIndex(1);
    // The hosted tab closes; settle lets its deletion finish before the count.
    Q_EMIT s.form->AdvPageControl1->tabBarDoubleClicked(1);
    s.settle();
    EXPECT_EQ(s.form->AdvPageControl1->count(), 1);
}

TEST(MainWindow, ReplayRunsTheRecordedFunctionByPageAndButton) {
    Shell s;
    s.openEverything();
    // "经营历程" is Form1 / AdvShapeButton2, which is not the toolbar's customers button.
    Often::saveShortcuts(s.db(), {{0, "Form1", "AdvShapeButton2", "经营历程"},
                                  {0, "Form1", "AdvShapeButton5", "销售排行"},
                                  {0, "Nowhere", "Button1", "不存在"}});
    // Three entries become three shortcut buttons in saved order; the last one names a page and
    // button that do not exist.
    s.form->ShowShortcuts();
    const QList<QToolButton*> buttons = s.form->F_Often1->buttons(TF_Often::ShortcutTag);
    ASSERT_EQ(buttons.size(), 3);
    // Shortcut buttons carry the Sp_b_ prefix and recent ones the Sp_Z_ prefix.
    EXPECT_TRUE(buttons[0]->objectName().startsWith("Sp_b_"));
    buttons[0]->click();
    EXPECT_EQ(s.opened["TFzhcx"], 1);
    EXPECT_EQ(s.opened["TF_Set_Customer"], 0);
    buttons[1]->click();
    EXPECT_EQ(s.opened["TF_S_XSPH"], 1);
    EXPECT_EQ(s.tabNames(), (QStringList{"功能导航窗口", "经营历程", "销售排行"}));
    // Each replay writes its own recent row, so the ranking has exactly one.
    EXPECT_EQ(s.count("select count(*) from Often where zt=2 and Caption='销售排行'"), 1);
    // An entry that names nothing is a button without an action.
    buttons[2]->click();
    // Only the first two clicks added rows.
    EXPECT_EQ(s.recentRows(), 2);

    // A refused shortcut shows the no-permission dialog.
    refuse(s.ctx(), RightsGroup::Other, 1);
    // All tabs close, so the refused entry would have to open the form again; its count stays at
    // one.
    s.form->host()->closeAll();
    s.settle();
    buttons[0]->click();
    EXPECT_EQ(s.messagesOf("noPermission"), 1);
    EXPECT_EQ(s.opened["TFzhcx"], 1);
}

// The sales ranking is reached from the "配件销售" menu and from the sales
// page's links, with the ranking's own right and recent entry.
TEST(MainWindow, TheSalesRankingOpensFromTheSalesMenuAndTheSalesPage) {
    // Finds the ranking item among the sales menu's own actions, not merely as a child object. It
    // reports failures without stopping, and returns null when the menu is missing.
    const auto menuItem = [](Shell& s) {
        QMenu* sales = s.form->MainMenu1->findChild<QMenu*>("N2");
        EXPECT_TRUE(sales);
        QAction* item = sales ? sales->findChild<QAction*>("s_xsph") : nullptr;
        EXPECT_TRUE(item && sales->actions().contains(item));
        return item;
    };
    // The sales page link must exist and be visible.
    const auto pageLink = [](Shell& s) {
        QToolButton* link = s.form->F_Sale1->control("Label13");
        EXPECT_TRUE(link && !link->isHidden());
        return link;
    };
    // Four fresh shells: allowed or refused, by menu or by link.
    for (bool allowed : {true, false}) {
        for (int way = 0; way < 2; ++way) {
            Shell s;
            s.openEverything();
            // Other position 8 guards the ranking.
            if (!allowed) refuse(s.ctx(), RightsGroup::Other, 8);
            if (way == 0) {
                QAction* item = menuItem(s);
                ASSERT_TRUE(item);
                EXPECT_EQ(item->text(), "销售排行");
                EXPECT_TRUE(item->isEnabled());
                item->trigger();
            } else {
                QToolButton* link = pageLink(s);
                ASSERT_TRUE(link);
                EXPECT_EQ(link->text(), "销售排行");
                EXPECT_TRUE(link->isEnabled());
                link->click();
            }
            s.settle();
            // Trace name for failures, for example "refused, link".
            const std::string name =
                std::string(allowed ? "allowed, " : "refused, ") + (way ? "link" : "menu");
            if (allowed) {
                EXPECT_TRUE(s.messages.log.empty()) << name;
                EXPECT_EQ(s.opened["TF_S_XSPH"], 1) << name;
                EXPECT_EQ(s.tabNames(), (QStringList{"功能导航窗口", "销售排行"})) << name;
                // The entry is recorded under the toolbar button Form1 / AdvShapeButton5,
                // whichever route ran it.
                EXPECT_EQ(s.count("select count(*) from Often where zt=2 and Form='Form1' and "
                                  "Sender='AdvShapeButton5' and Caption='销售排行'"),
                          1)
                    << name;
            } else {
                EXPECT_EQ(s.messagesOf("noPermission"), 1) << name;
                EXPECT_EQ(s.opened["TF_S_XSPH"], 0) << name;
                EXPECT_EQ(s.tabNames(), (QStringList{"功能导航窗口"})) << name;
                EXPECT_EQ(s.recentRows(), 0) << name;
            }
        }
    }
}

TEST(ShortcutsDialog, TheSixteenthShortcutIsRefused) {
    TestAccountSet set;
    ScriptedMessages messages;
    int saves = 0;
    // Starts from an empty list. The save callback writes through Often::saveShortcuts, and the
    // second callback counts the finished saves the dialog reports.
    TF_Often_Custom dialog(
        {}, messages, [&](const std::vector<OftenEntry>& e) { Often::saveShortcuts(set.db(), e); },
        [&] { ++saves; });
    // 31 operations are offered to choose from.
    ASSERT_EQ(dialog.ListView1->count(), 31);
    dialog.ListView1->setCurrentRow(19); // "经营历程"; the same function may be added twice
    // Fifteen adds of the same operation all succeed.
    for (int i = 0; i < 15; ++i)
        EXPECT_TRUE(dialog.SpeedButton1Click());
    EXPECT_TRUE(messages.log.empty());
    // The sixteenth add returns false, shows one message and leaves the list at fifteen.
    EXPECT_FALSE(dialog.SpeedButton1Click());
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    EXPECT_EQ(messages.log[0].text, "快捷键最多只能定义15个！");
    EXPECT_EQ(dialog.ListView2->count(), 15);

    // Saving writes all fifteen and calls the after-save callback once; the first saved entry is
    // Form1 / AdvShapeButton2.
    dialog.Button1Click();
    EXPECT_EQ(saves, 1);
    const auto saved = Often::shortcuts(set.db());
    ASSERT_EQ(saved.size(), 15u);
    EXPECT_EQ(saved[0].Form, "Form1");
    EXPECT_EQ(saved[0].Sender, "AdvShapeButton2");
    EXPECT_EQ(saved[0].Caption, "经营历程");
}

TEST(ShortcutsDialog, SavingIsAllOrNothingAndAnEmptyListRemovesAll) {
    TestAccountSet set;
    // Two shortcuts, and one recent row through AddOften, exist before the dialog opens.
    Often::saveShortcuts(
        set.db(), {{0, "KC", "AdvShapeButton1", "库存调拨"}, {0, "Sale", "AdvShapeButton1", "配件销售"}});
    Often::AddOften(set.db(), "KC", "AdvShapeButton1", "库存调拔");
    // A write that fails half-way leaves the old shortcuts.
    Sql::exec(set.db(), "create trigger refuse before insert on Often when new.Caption='坏' "
                        "begin select raise(abort, 'disk full'); end");
    // The trigger aborts any insert into Often with that caption, so a save that holds such an
    // entry fails after its first entry.
    ScriptedMessages messages;
    TF_Often_Custom dialog(Often::shortcuts(set.db()), messages,
                           [&](const std::vector<OftenEntry>& e) { Often::saveShortcuts(set.db(), e); }, {});
    dialog.ListView2->clear();
    // The chosen list becomes the first offered operation, followed by an item whose role data
    // give its page and its sender.
    dialog.ListView1->setCurrentRow(0);
    dialog.SpeedButton1Click();
    auto* bad = new QListWidgetItem("坏", dialog.ListView2);
    bad->setData(Qt::UserRole, "KC");
    bad->setData(Qt::UserRole + 1, "AdvShapeButton2");
    dialog.Button1Click();
    // One failure message, and the two old shortcuts are still there in their order.
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "保存失败");
    const auto kept = Often::shortcuts(set.db());
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_EQ(kept[1].Caption, "配件销售");

    dialog.ListView2->clear();
    // An empty list saves without error and removes every shortcut.
    dialog.Button1Click();
    EXPECT_TRUE(Often::shortcuts(set.db()).empty());
    // The recent operations are not touched.
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Often where zt=2").toInt(), 1);
    // Sixteen entries make saveShortcuts itself throw invalid_argument.
    EXPECT_THROW(
        Often::saveShortcuts(set.db(), std::vector<OftenEntry>(16, {0, "KC", "AdvShapeButton1", "x"})),
        std::invalid_argument);
}

TEST(ShortcutsDialog, TheHourglassEndsWhateverTheSaveDoes) {
    TestAccountSet set;
    ScriptedMessages messages;
    {
        // A DbError from the save; the busy cursor must still be restored.
        TF_Often_Custom dialog({}, messages,
                               [](const std::vector<OftenEntry>&) { throw DbError("disk full"); }, {});
        dialog.Button1Click();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    {
        TF_Often_Custom dialog(
            {}, messages, [](const std::vector<OftenEntry>&) { throw std::runtime_error("out of memory"); },
            {});
        // Shown like any failed save; nothing leaves the button's slot.
        EXPECT_NO_THROW(dialog.Button1Click());
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        ASSERT_FALSE(messages.log.empty());
        EXPECT_EQ(messages.log.back().caption, "保存失败");
        EXPECT_EQ(messages.log.back().text, "out of memory");
        EXPECT_NE(dialog.result(), QDialog::Accepted); // the dialog stays
    }
    {
        // A save that succeeds restores the cursor as well.
        TF_Often_Custom dialog({}, messages, [](const std::vector<OftenEntry>&) {}, {});
        dialog.Button1Click();
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST(MainWindow, SavedShortcutsAreRebuiltAsButtons) {
    Shell s;
    s.openEverything();
    // One saved shortcut gives one button.
    Often::saveShortcuts(s.db(), {{0, "Sale", "AdvShapeButton1", "配件销售"}});
    s.form->ShowShortcuts();
    ASSERT_EQ(s.form->F_Often1->buttons(TF_Often::ShortcutTag).size(), 1);
    // What the dialog's "保存" does after writing.
    Often::saveShortcuts(
        s.db(), {{0, "KC", "AdvShapeButton4", "库存盘点"}, {0, "Money1", "AdvShapeButton1", "费用支出"}});
    // The old shortcut buttons are cleared before the rebuild, so two remain rather than three.
    s.form->ClearOftenButtons(TF_Often::ShortcutTag);
    s.form->ShowShortcuts();
    const auto buttons = s.form->F_Often1->buttons(TF_Often::ShortcutTag);
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), "库存盘点");
    // The second button is expected at x 134, y 24, 80 by 80 pixels.
    EXPECT_EQ(buttons[1]->geometry(), QRect(134, 24, 80, 80));
}

TEST(MainWindow, ClearingTheRecentListAsksFirst) {
    Shell s;
    s.openEverything();
    // Two recent rows, plus one shortcut row with zt=1.
    s.form->runCommand("KC.AdvShapeButton1");
    s.form->runCommand("Sale.AdvShapeButton2");
    Often::saveShortcuts(s.db(), {{0, "Sale", "AdvShapeButton1", "配件销售"}});
    s.form->AdvShapeButton9->click();
    ASSERT_EQ(s.form->F_Often1->buttons(TF_Often::RecentTag).size(), 2);

    s.messages.answer(false);
    // Answered no: nothing is removed.
    s.form->F_Often1->Label2->click();
    EXPECT_EQ(s.recentRows(), 2);
    s.messages.answer(true);
    // Answered yes: the recent rows go, the shortcut row stays, and the recent buttons are
    // removed.
    s.form->F_Often1->Label2->click();
    EXPECT_EQ(s.messages.log.back().text, "确认要清除掉所有的操作吗?");
    EXPECT_EQ(s.recentRows(), 0);
    EXPECT_EQ(s.count("select count(*) from Often where zt=1"), 1);
    EXPECT_TRUE(s.form->F_Often1->buttons(TF_Often::RecentTag).isEmpty());
}

TEST(MainWindow, ChangingTheOperatorAsksBeforeDroppingUnsavedLines) {
    Shell s;
    s.openEverything();
    // The purchase form will ask before closing.
    s.unsaved.insert("TF_P_Purchase");
    s.form->runCommand("Purchase.AdvShapeButton1");
    s.form->runCommand("Form1.AdvShapeButton3");
    // Navigation, purchase and customers tabs.
    ASSERT_EQ(s.form->AdvPageControl1->count(), 3);

    s.messages.answer(false);
    // Changing operator asks first. No stops it before the login and keeps both tabs, and the
    // question names the unsaved form's title.
    s.form->runCommand("Form1.AdvShapeButton7");
    EXPECT_EQ(s.logins, 0);
    EXPECT_EQ(s.form->AdvPageControl1->count(), 3);
    EXPECT_EQ(s.messages.log.back().caption, "系统提示");
    EXPECT_TRUE(s.messages.log.back().text.contains("采购进货"));

    s.messages.answer(true);
    s.loginAs = "张三";
    // Yes closes every tab, runs the login once and shows the new operator in the status bar.
    s.form->runCommand("Form1.AdvShapeButton7");
    s.settle();
    EXPECT_EQ(s.logins, 1);
    EXPECT_EQ(s.form->AdvPageControl1->count(), 1);
    EXPECT_EQ(s.form->RzStatusPane1->text(), "当前操作员：张三");

    // Leaving the login ends the program.
    s.loginResult = false;
    // A login that is left calls endProgram once.
    s.form->runCommand("Form1.AdvShapeButton7");
    EXPECT_EQ(s.ended, 1);
}

// A form that holds unsaved lines and closes itself on Esc, as document
// forms do.
class DocumentForm : public HostedForm {
public:
    // The messages and the closings counter both belong to the test; the counter rises each time
    // FormClose runs.
    DocumentForm(Messages& messages, int* closings) : messages_(messages), closings_(closings) {
        setWindowTitle("采购进货");
    }
    bool FormCloseQuery() override { return confirmDropUnsavedLines(messages_); }
    void FormKeyDown(QKeyEvent* event) override {
        if (event->key() == Qt::Key_Escape) close();
    }

protected:
    void FormClose() override { ++*closings_; }

private:
    Messages& messages_;
    int* closings_;
};

// Every way of closing a form asks it first: No keeps the form open and stops
// whatever the closing was part of; Yes closes it.
TEST(MainWindow, AFormThatRefusesClosingStaysOpenWhicheverWayItIsClosed) {
    struct Way {
        const char* name;
        std::function<void(Shell&)> close;
        std::vector<bool> answersBefore; // questions asked before the form's own
    };
    // Six ways of closing: the tab button, a double click, Esc, the operator change, the account
    // switch through Label1, and the program exit, whose own question comes first and is answered
    // yes.
    const Way ways[] = {
        {"tab close button", [](Shell& s) { Q_EMIT s.form->AdvPageControl1->tabCloseRequested(1); }, {}},
        {"double click on the tabs",
         [](Shell& s) { Q_EMIT s.form->AdvPageControl1->tabBarDoubleClicked(1); },
         {}},
        {"Esc", [](Shell& s) { s.key(Qt::Key_Escape); }, {}},
        {"change of operator (F7)", [](Shell& s) { s.form->AdvShapeButton7->click(); }, {}},
        {"account switch", [](Shell& s) { QTest::mouseClick(s.form->Label1, Qt::LeftButton); }, {}},
        {"program exit", [](Shell& s) { s.form->close(); }, {true}},
    };
    for (const Way& way : ways) {
        // Each way is tried with No and with Yes to the unsaved-lines question.
        for (const bool letGo : {false, true}) {
            Shell s;
            ASSERT_TRUE(s.form->FormCreate());
            s.form->show();
            int chooserRuns = 0;
            // Counts chooser calls and chooses nothing, so an account switch that went ahead would
            // show up as a run.
            s.form->chooseAccountSet = [&]() -> std::optional<RegistryRow> {
                ++chooserRuns;
                return std::nullopt;
            };
            int closings = 0;
            s.form->host()->OpenDockedForm("F_P_Purchase",
                                           [&] { return new DocumentForm(s.messages, &closings); });
            s.form->runCommand("Form1.AdvShapeButton3"); // a second tab, in front
            // Tab 1 is the document form; the tabs are navigation, document and customers.
            s.form->AdvPageControl1->setCurrentIndex(1);
            const int loginsBefore = s.logins;
            // Only this way's questions remain in the log.
            s.messages.log.clear();
            for (bool a : way.answersBefore)
                s.messages.answer(a);
            s.messages.answer(letGo);
            way.close(s);
            s.settle();

            const std::string what = std::string(way.name) + (letGo ? " / Yes" : " / No");
            ASSERT_FALSE(s.messages.log.empty()) << what;
            EXPECT_EQ(s.messages.log.back().kind, "question") << what;
            EXPECT_EQ(s.messages.log.back().caption, "系统提示") << what;
            EXPECT_EQ(s.messages.log.back().text,
                      "“采购进货”中还有未保存的单据明细，关闭后这些明细将不再保留。确认要关闭吗?")
                << what;
            // The form is still found exactly when the answer was No, and FormClose ran only for
            // Yes.
            EXPECT_EQ(s.form->host()->FindForm("F_P_Purchase"), !letGo) << what;
            EXPECT_EQ(closings, letGo ? 1 : 0) << what;
            if (!letGo) {
                // Whatever the closing was part of did not happen.
                EXPECT_EQ(s.form->host()->activeForm()->objectName(), "F_P_Purchase") << what;
                EXPECT_EQ(s.logins, loginsBefore) << what;
                EXPECT_EQ(chooserRuns, 0) << what;
                EXPECT_TRUE(s.form->isVisible()) << what;
                EXPECT_EQ(s.logRows("退出程序"), 0) << what;
            }
        }
    }
}

TEST(MainWindow, SwitchingTheAccountSetLogsInToTheNewSetOrKeepsTheOld) {
    Shell s;
    ASSERT_TRUE(s.form->FormCreate());
    // The set's current path, kept for comparison after each attempt.
    const QString oldPath = s.ctx().CurrentDBPath;
    // The second set is a copy of the test data file.
    ASSERT_TRUE(QFile::copy(s.set.folder().file("data/test.mdb"), s.set.folder().file("data/set2.mdb")));
    const RegistryRow second{2, "第二账套", "2024-01-01", "data/set2.mdb", 0};
    std::optional<RegistryRow> choice;
    int chooserRuns = 0;
    s.form->chooseAccountSet = [&] {
        ++chooserRuns;
        return choice;
    };

    // Cancelled: nothing changes.
    s.form->Label1->setVisible(true);
    // The chooser returns nothing: it runs once, no login is added to the one FormCreate made, and
    // the path stays the same.
    s.form->runCommand("Form1.Label1");
    EXPECT_EQ(chooserRuns, 1);
    EXPECT_EQ(s.logins, 1);
    EXPECT_EQ(s.ctx().CurrentDBPath, oldPath);

    // Chosen, but the login of the new set is left: the old set is open again.
    choice = second;
    // The new set is chosen but its login is left, so the old set is connected again and the
    // program keeps running.
    s.loginResult = false;
    s.form->runCommand("Form1.Label1");
    EXPECT_EQ(s.logins, 2);
    EXPECT_EQ(s.ctx().CurrentDBPath, oldPath);
    EXPECT_TRUE(s.set.dm().isConnected());
    EXPECT_EQ(s.form->RzStatusPane2->text(), "当前账套：默认账套");
    EXPECT_EQ(s.ended, 0);

    // A set that cannot be opened: the message, and the old set stays.
    choice = RegistryRow{3, "坏账套", "2024-01-01", "data/missing.mdb", 0};
    s.loginResult = true;
    // The file does not exist. Opening it fails with a database-open message, and no login is
    // attempted, so logins stays at two.
    s.form->runCommand("Form1.Label1");
    EXPECT_TRUE(s.messages.log.back().text.startsWith("打开数据库错误："));
    EXPECT_EQ(s.ctx().CurrentDBPath, oldPath);
    EXPECT_EQ(s.logins, 2);

    // Chosen and logged in: the new set with its own shortcuts.
    Often::saveShortcuts(s.db(), {{0, "KC", "AdvShapeButton1", "库存调拨"}});
    // Builds the old set's shortcut buttons, so the switch can be seen to drop them.
    s.form->ShowShortcuts();
    choice = second;
    // After logging in to the second set, the path and the status bar change and the old set's
    // shortcut buttons are gone.
    s.form->runCommand("Form1.Label1");
    EXPECT_EQ(s.logins, 3);
    EXPECT_EQ(s.ctx().CurrentDBPath, "data/set2.mdb");
    EXPECT_EQ(s.form->RzStatusPane2->text(), "当前账套：第二账套");
    EXPECT_TRUE(s.form->F_Often1->buttons(TF_Often::ShortcutTag).isEmpty());

    // A registry that cannot be read ends the program after the message.
    s.form->chooseAccountSet = []() -> std::optional<RegistryRow> { throw DbError("registry gone"); };
    // A chooser that throws ends the program after the system-open error message.
    s.form->runCommand("Form1.Label1");
    EXPECT_EQ(s.messages.log.back().text, "打开系统错误：registry gone");
    EXPECT_EQ(s.ended, 1);
}

TEST(MainWindow, StartUpReadsTheTimersFromSysSetup) {
    struct Case {
        const char* ini;
        bool backupOn;
        bool backupActive;
        bool reminders;
    };
    // Each case is the text of the system settings file. CheckBox1 of F_Bf enables the backup
    // timer, which runs only with a positive AdvEdit3 interval; the reminders run unless CheckBox1
    // of F_Remind is 0.
    const Case cases[] = {
        {"", false, false, true},
        {"[F_Bf]\nCheckBox1=1\nAdvEdit3=0\n", true, false, true},
        {"[F_Bf]\nCheckBox1=1\n", true, false, true},
        {"[F_Bf]\nCheckBox1=1\nAdvEdit3=2\n[F_Remind]\nCheckBox1=0\n", true, true, false},
        {"[F_Bf]\nCheckBox1=0\nAdvEdit3=2\n", false, false, true},
    };
    for (const Case& c : cases) {
        Shell s;
        // The file is written before FormCreate, which reads it.
        QFile f(IniFile::sysSetupPath());
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.ini);
        f.close();
        ASSERT_TRUE(s.form->FormCreate());
        s.form->FormShow();
        EXPECT_EQ(s.form->Timer1->isEnabled(), c.backupOn) << c.ini;
        EXPECT_EQ(s.form->Timer1->isActive(), c.backupActive) << c.ini;
        EXPECT_EQ(s.form->Timer2->isActive(), c.reminders) << c.ini;
        // In every case Timer_jrtx is active, the first page is shown and AdvShapeButton10 is
        // checked.
        EXPECT_TRUE(s.form->Timer_jrtx->isActive());
        EXPECT_EQ(s.form->currentPage(), 0);
        EXPECT_TRUE(s.form->AdvShapeButton10->isChecked());
    }
}

// Each timer opens its window when it fires (the reminders, the festival
// greeting); while the timed windows are held, as every
// scripted test holds them, a timer that fires opens nothing and still stops.
TEST(MainWindow, TheTimersOpenTheirWindowsOnlyWhileTheyAreNotHeld) {
    for (const bool held : {false, true}) {
        Shell s;
        s.openEverything();
        int greetings = 0;
        s.form->festivalGreeting = [&] { ++greetings; };
        // Set for each run and held again at the end, so later tests keep the windows held.
        TForm1::holdTimedWindows(held);
        s.form->Timer2->start();
        s.form->Timer_jrtx->start();
        // The timer handlers are called directly instead of waiting for the timers.
        s.form->Timer2Timer();
        s.form->Timer_jrtxTimer();
        TForm1::holdTimedWindows(true);
        s.settle();
        const int open = held ? 0 : 1;
        EXPECT_EQ(s.opened["TF_Remind"], open) << held;
        EXPECT_EQ(greetings, open) << held;
        // Each timer stops after firing, held or not.
        EXPECT_FALSE(s.form->Timer2->isActive()) << held;
        EXPECT_FALSE(s.form->Timer_jrtx->isActive()) << held;
    }
}

// A start clears the automatic backups' folder of the partial files that
// killed backups left there, and of nothing else: not a backup, not a
// user's file that looks like a partial one, not a backup at work. With no
// folder set, no folder is swept (not the working folder).
TEST(MainWindow, StartUpRemovesWhatKilledBackupsLeftInTheBackupFolder) {
    struct File {
        const char* name;
        unsigned mode;
        bool removed;
    };
    // Only the first entry, writable by its owner and named like a backup's partial file, is to
    // go. The others differ in mode or name and must stay.
    const File files[] = {
        {".2024_3_5_9_7.Dat.0a1b2c3d.part", 0600, true}, // a killed backup
        {".ro.0000beef.part", 0444, false},
        {".2024_3_5_9_6.Dat.0000beef.part", 0444, false},
        {".2024_3_5_9_5.Dat.0000beef.part", 0644, false},
        {".notes.txt.0000beef.part", 0600, false},
        {"2024_3_5_9_4.Dat", 0600, false},
    };
    for (const bool folderSet : {true, false}) {
        QTemporaryDir backups;
        for (const File& f : files)
            ASSERT_TRUE(writeFileWithMode(backups.filePath(f.name), f.mode)) << f.name;
        // A partial file that is still being written, which must survive the sweep.
        PartialFile atWork(backups.filePath("2024_3_5_9_8.Dat"));
        ASSERT_TRUE(atWork.create());
        Shell s;
        QFile ini(IniFile::sysSetupPath());
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        // AdvEdit2 names the backup folder; without it no folder is set.
        ini.write(folderSet ? ("[F_Bf]\nCheckBox1=1\nAdvEdit3=2\nAdvEdit2=" + backups.path() + "\n").toUtf8()
                            : QByteArray("[F_Bf]\nCheckBox1=1\nAdvEdit3=2\n"));
        ini.close();
        const QString working = QDir::currentPath();
        // The backups folder is the working folder during start-up, so sweeping the working folder
        // when no folder is set would show as removed files.
        ASSERT_TRUE(QDir::setCurrent(backups.path()));
        const bool created = s.form->FormCreate();
        // The working folder is restored before any assertion can stop the test.
        ASSERT_TRUE(QDir::setCurrent(working));
        ASSERT_TRUE(created);

        for (const File& f : files)
            EXPECT_EQ(QFileInfo::exists(backups.filePath(f.name)), !(f.removed && folderSet))
                << f.name << (folderSet ? "" : " (no folder set)");
        EXPECT_TRUE(QFileInfo::exists(atWork.path()));
    }
}

TEST(MainWindow, StartUpShowsTheOperatorAndSetAndReadsTheParameters) {
    Shell s;
    // Fkc and CK_TS are expected to turn on the negative-stock and short-stock warning flags of
    // the operator context.
    Sql::exec(s.db(), "update Sys_Setup set Fkc=1, CK_TS=1");
    Sql::exec(s.db(), "update Company set C_Name='顺达汽配'");
    ASSERT_TRUE(s.form->FormCreate());
    EXPECT_EQ(s.form->RzStatusPane1->text(), "当前操作员：admin");
    EXPECT_EQ(s.form->RzStatusPane2->text(), "当前账套：默认账套");
    EXPECT_TRUE(s.ctx().AllowNegativeStock);
    EXPECT_TRUE(s.ctx().StockShortWarn);
    EXPECT_EQ(s.ctx().CompanyName, "顺达汽配");
    EXPECT_EQ(s.form->windowTitle(), "[澜岫]骏程通v6.3");

    Shell left;
    // A second shell whose login is left: FormCreate reports false.
    left.loginResult = false;
    EXPECT_FALSE(left.form->FormCreate());
}

// Another copy of the program renames the operator logged in here and
// saves the parameters: the status bar shows his new name and the
// parameters are those saved, heard through the set.
TEST(MainWindow, TheOperatorsNameAndTheParametersFollowAnotherCopy) {
    Shell s;
    // A second operator, who is logged in here.
    Sql::exec(s.db(), "insert into Users(id,U_Name,U_Pass) values('02','张三','')");
    s.ctx().OperatorID = "02";
    s.loginAs = "张三";
    ASSERT_TRUE(s.form->FormCreate());
    s.set.dm().noteOperator("02"); // as the login notes him
    ASSERT_EQ(s.form->RzStatusPane1->text(), "当前操作员：张三");
    ASSERT_FALSE(s.ctx().AllowNegativeStock);
    // Watches this shell's connection for commits made elsewhere; the first check is discarded.
    OtherCommits watch([&] { return s.db(); });
    watch.check();

    std::unique_ptr<TDM> other = s.set.anotherCopy("admin", "01");
    {
        const QSignalBlocker apart(&ChangeHub::instance()); // told only through the set
        // The rename and its change announcement commit together.
        Transaction t(other->db());
        Sql::exec(other->db(), "update Users set U_Name='张叁' where id='02'");
        ChangeHub::announce(other->db(), Change::Operators);
        t.commit();
    }
    // The commit is picked up through the set, and the status bar and the context take the new
    // name.
    EXPECT_TRUE(watch.check());
    EXPECT_EQ(s.form->RzStatusPane1->text(), "当前操作员：张叁");
    EXPECT_EQ(s.ctx().OperatorName, "张叁");

    AccountParameters::Values v;
    v.allowNegativeStock = true;
    v.stockShortWarn = true;
    {
        const QSignalBlocker apart(&ChangeHub::instance());
        // The other copy saves the parameters, again with in-process signals blocked.
        AccountParameters::save(*other, v);
    }
    EXPECT_TRUE(watch.check());
    EXPECT_TRUE(s.ctx().AllowNegativeStock);
    EXPECT_TRUE(s.ctx().StockShortWarn);
    EXPECT_TRUE(s.messages.log.empty());
}

TEST(BackupTimer, FiresAfterTheWholeIntervalAndNeverWithZeroHours) {
    struct Case {
        bool enabled;
        int hours;
        int elapsed;
        int fired;
    };
    // Each case gives enabled, interval hours, hours elapsed and expected fires. Zero or negative
    // hours never start the timer, and a two-hour interval over five elapsed hours fires at the
    // second and the fourth.
    const Case cases[] = {
        {true, 0, 5, 0}, {true, -3, 5, 0}, {false, 2, 5, 0},     {true, 2, 1, 0},
        {true, 2, 2, 1}, {true, 2, 5, 2},  {true, 1000, 999, 0}, {true, 1000, 1000, 1},
    };
    for (const Case& c : cases) {
        BackupTimer t;
        int fired = 0;
        t.fire = [&] { ++fired; };
        t.configure(c.enabled, c.hours);
        // Active only when enabled with a positive interval.
        EXPECT_EQ(t.isActive(), c.enabled && c.hours > 0);
        for (int i = 0; i < c.elapsed; ++i)
            t.hourElapsed();
        EXPECT_EQ(fired, c.fired) << c.hours << " hours, " << c.elapsed << " elapsed";
    }
}

TEST(CommandTable, EveryReferenceResolvesAndEveryShortcutOperationExists) {
    CommandRegistry r;
    registerShellCommands(r);
    // Every command either runs another command, which must resolve, or opens a target. Docked
    // targets that run nothing also need a form name.
    for (const Command* c : r.commands()) {
        if (!c->runs.isEmpty())
            EXPECT_TRUE(r.find(c->runs)) << c->name.toStdString() << " runs " << c->runs.toStdString();
        else
            EXPECT_FALSE(c->target.isEmpty()) << c->name.toStdString();
        if (c->hosting == Hosting::Docked && c->runs.isEmpty())
            EXPECT_FALSE(c->formName.isEmpty()) << c->name.toStdString();
    }
    // Every main menu item except the "-" separators is a command.
    for (const MenuDef& m : mainMenus())
        for (const QString& item : m.items)
            if (item != "-") EXPECT_TRUE(r.find(item)) << item.toStdString();
    // Every operation offered as a shortcut has a replay command.
    for (const ShortcutOperation& op : shortcutOperations())
        EXPECT_TRUE(r.find(CommandRegistry::replayName(op.form, op.sender))) << op.caption.toStdString();
    // A command that runs itself in a loop resolves to nothing.
    Command a;
    a.name = "LoopA";
    a.runs = "LoopB";
    Command b;
    b.name = "LoopB";
    b.runs = "LoopA";
    r.add(a);
    r.add(b);
    // Two commands that run each other resolve to nothing, so neither is enabled.
    EXPECT_FALSE(r.isEnabled("LoopA"));
}

} // namespace

namespace {

TEST(ExceptionBox, AnEscapedExceptionIsShownAndTheProgramGoesOn) {
    QStringList shown;
    PartshopApplication::setExceptionSink([&](const QString& text) { shown << text; });
    // runGuarded returns the callable's result, or false when it throws; the sink receives the
    // message of a DbError or of a standard exception.
    EXPECT_TRUE(PartshopApplication::runGuarded([] { return true; }));
    EXPECT_FALSE(PartshopApplication::runGuarded([]() -> bool { throw DbError("database is locked"); }));
    EXPECT_FALSE(PartshopApplication::runGuarded(
        []() -> bool { throw std::invalid_argument("not a money value: x"); }));
    // An int is not a standard exception, yet it still yields a non-empty text.
    EXPECT_FALSE(PartshopApplication::runGuarded([]() -> bool { throw 42; }));
    ASSERT_EQ(shown.size(), 3);
    EXPECT_EQ(shown[0], "database is locked");
    EXPECT_EQ(shown[1], "not a money value: x");
    EXPECT_FALSE(shown[2].isEmpty());
    // The sink captures the local list by reference, so it is cleared before the list goes out of
    // scope.
    PartshopApplication::setExceptionSink({});
}

} // namespace

namespace {

class ClosingForm : public HostedForm {
public:
    // Counts each FormClose through a counter owned by the test.
    explicit ClosingForm(int* closings) : closings_(closings) { setWindowTitle("收款账务"); }

protected:
    void FormClose() override { ++*closings_; }

private:
    int* closings_;
};

// A screen that fails while it opens shows why and leaves no tab; the
// window carries on.
TEST(MainWindow, AScreenThatFailsToOpenShowsTheErrorAndLeavesNoTab) {
    Shell s;
    // The opener throws while building the form.
    s.registry.registerDocked(
        "TF_S_XS_TH", [](const CommandEnv&) -> HostedForm* { throw DbError("no such table: Sale_Main"); });
    // Failed status, one error message with the exception's text, no tab, and the busy cursor
    // restored.
    EXPECT_EQ(s.form->runCommand("Sale.AdvShapeButton3"), CommandRegistry::Result::Failed);
    ASSERT_EQ(s.messages.log.size(), 1u);
    EXPECT_EQ(s.messages.log[0].kind, "error");
    EXPECT_EQ(s.messages.log[0].caption, "系统信息");
    EXPECT_EQ(s.messages.log[0].text, "no such table: Sale_Main");
    EXPECT_EQ(s.form->AdvPageControl1->count(), 1);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST(MainWindow, TheRepairPageShowsTheReceivablesAsADialog) {
    Shell s;
    int made = 0;
    int closings = 0;
    s.registry.registerDocked("TF_SK", [&](const CommandEnv&) {
        ++made;
        return new ClosingForm(&closings);
    });
    QString dialogTitle;
    // Queued before the command runs, it fires while the modal dialog is up. It records the
    // dialog's title and closes it, so runCommand can return.
    QTimer::singleShot(0, [&] {
        if (QWidget* w = QApplication::activeModalWidget()) {
            dialogTitle = w->windowTitle();
            w->close();
        }
    });
    EXPECT_EQ(s.form->runCommand("WX.AdvPanel4"), CommandRegistry::Result::Ran);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(dialogTitle, "收款账务");
    EXPECT_EQ(closings, 1);                         // closing the dialog closed the form
    EXPECT_EQ(s.form->AdvPageControl1->count(), 1); // no tab
    EXPECT_EQ(s.recentRows(), 0);                   // and no recent row from this page
    // From the sales page the same form is a tab.
    EXPECT_EQ(s.form->runCommand("Sale.AdvShapeButton4"), CommandRegistry::Result::Ran);
    EXPECT_EQ(s.tabNames(), (QStringList{"功能导航窗口", "收款账务"}));
}

} // namespace
