#include "TF_Set_Other.h"
#include "TF_Set_Parameter.h"
#include "TForm1.h"
#include "commandregistry.h"
#include "messages.h"
#include "modals.h"
#include "openers.h"
#include "rights.h"
#include "shellcommands.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <gtest/gtest.h>
#include <map>

namespace {

// The other-settings page over the command table, every screen it reaches
// standing in as a counted dummy.
struct OtherSettings {
    OtherSettings() {
        registerShellCommands(registry);
        for (const Command* c : registry.commands()) {
            // Commands without a target, and targets that already have an opener, are skipped, so
            // only targets left unopened by registerShellCommands get a counter.
            if (c->target.isEmpty() || registry.hasOpener(c->target)) continue;
            const QString target = c->target;
            // Action-hosted targets get an action and all others a modal; both only bump the count
            // for their target.
            if (c->hosting == Hosting::Action)
                registry.registerAction(target, [this, target](const CommandEnv&) { ++opened[target]; });
            else
                registry.registerModal(target, [this, target](const CommandEnv&) {
                    ++opened[target];
                    return std::unique_ptr<QDialog>();
                });
        }
        page = std::make_unique<TF_Set_Other>(registry,
                                              CommandEnv{&set.dm(), &messages, nullptr, nullptr, nullptr});
    }
    int openedTotal() const {
        int n = 0;
        for (const auto& [target, count] : opened)
            n += count;
        return n;
    }
    // The tests expect no Often row with zt=2, so running a settings function must not record a
    // recent entry.
    int recentRows() { return Sql::scalar(set.db(), "select count(*) from Often where zt=2").toInt(); }
    // An operator with every right of every group but the one given.
    void refuse(std::optional<RightId> right) {
        OperatorContext& ctx = set.dm().context();
        ctx.OperatorName = "clerk";
        // Each group's string becomes thirty '1's. Positions are 1-based, so a right at position 3
        // clears character index 2 of its group.
        for (QString& s : ctx.OperatorRights)
            s = QString(30, '1');
        if (right)
            ctx.OperatorRights[static_cast<std::size_t>(right->group)][right->position - 1] =
                QLatin1Char('0');
    }

    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    // operator[] inserts 0 for an unseen target, so reading a target that never opened yields 0
    // and adds nothing to openedTotal.
    std::map<QString, int> opened;
    std::unique_ptr<TF_Set_Other> page;
};

struct ButtonCase {
    const char* button;
    const char* caption;
    const char* target;
    std::optional<RightId> right;
};

// The page must show exactly as many buttons as this table has rows; rows without a right are the
// ones any operator may use.
const ButtonCase kButtons[] = {
    {"Button1", "修改密码", "TF_ChangePassword", std::nullopt},
    {"Button2", "数据备份", "TF_Bf", serBackup},
    {"Button3", "数据恢复", "TF_Restore", serRestore},
    {"Button4", "本单位信息", "TF_Company", serCompany},
    {"Button5", "参数设置", "TF_Set_Parameter", serParameters},
    {"Button6", "系统初始化", "TF_Set_Initialization", serInitialize},
    {"Button7", "报表设计", "TF_Report", serReportDesign},
    {"Button8", "查看日志", "TF_Log", serViewLog},
    {"Button9", "期初建账", "TF_PartBegin", serOpeningStock},
    {"Button10", "付款方式", "TF_Set_Settlement", serSettlements},
    {"Button11", "更换账套", "SwitchAccountSet", std::nullopt},
    {"Button12", "升级数据库", "TF_SET_UpdateDB", std::nullopt},
    {"Button15", "账套管理", "TF_Set_Account", orAccountSets},
};

} // namespace

TEST(OtherSettings, EachButtonOpensItsFunctionWithoutARecentEntry) {
    OtherSettings s;
    EXPECT_EQ(s.page->windowTitle(), "其它设置");
    EXPECT_EQ(s.page->buttons().size(), static_cast<qsizetype>(std::size(kButtons)));
    for (const ButtonCase& c : kButtons) {
        QPushButton* b = s.page->button(c.button);
        ASSERT_TRUE(b) << c.button;
        EXPECT_EQ(b->text(), QString::fromUtf8(c.caption));
        ASSERT_TRUE(b->isEnabled()) << c.button;
        // Taken before the click, so each click must raise its own target by exactly one.
        const int before = s.opened[c.target];
        b->click();
        EXPECT_EQ(s.opened[c.target], before + 1) << c.button;
    }
    // Thirteen clicks giving a total of thirteen shows that no click also opened a second target.
    EXPECT_EQ(s.openedTotal(), static_cast<int>(std::size(kButtons)));
    EXPECT_TRUE(s.messages.log.empty());
    EXPECT_EQ(s.recentRows(), 0);
}

TEST(OtherSettings, ARefusedRightShowsNoPermissionAndOpensNothing) {
    for (const ButtonCase& c : kButtons) {
        if (!c.right) continue;
        // A fresh fixture for each case, so the counts and the message log start empty.
        OtherSettings s;
        s.refuse(c.right);
        s.page->button(c.button)->click();
        ASSERT_EQ(s.messages.log.size(), 1u) << c.button;
        EXPECT_EQ(s.messages.log[0].kind, "noPermission") << c.button;
        EXPECT_EQ(s.openedTotal(), 0) << c.button;
    }
}

TEST(OtherSettings, PasswordSwitchAndUpgradeOpenForEveryOperator) {
    OtherSettings s;
    OperatorContext& ctx = s.set.dm().context();
    ctx.OperatorName = "clerk";
    for (QString& r : ctx.OperatorRights)
        r = QString(30, '0');
    for (const ButtonCase& c : kButtons)
        s.page->button(c.button)->click();
    EXPECT_EQ(s.opened["TF_ChangePassword"], 1);
    EXPECT_EQ(s.opened["SwitchAccountSet"], 1);
    EXPECT_EQ(s.opened["TF_SET_UpdateDB"], 1);
    EXPECT_EQ(s.openedTotal(), 3);
}

TEST(OtherSettings, ShortRightsStringsAllowTheMissingPositions) {
    OtherSettings s;
    OperatorContext& ctx = s.set.dm().context();
    ctx.OperatorName = "clerk";
    for (QString& r : ctx.OperatorRights)
        r = QString(10, '1');
    for (const ButtonCase& c : kButtons)
        s.page->button(c.button)->click();
    EXPECT_TRUE(s.messages.log.empty());
    EXPECT_EQ(s.openedTotal(), static_cast<int>(std::size(kButtons)));
}

TEST(OtherSettings, AFunctionWithoutItsScreenIsGreyed) {
    OtherSettings s;
    // Removing the opener after the page exists greys the button at once, and running it reports
    // Disabled rather than Ran.
    s.registry.unregister("TF_Bf");
    EXPECT_FALSE(s.page->button("Button2")->isEnabled());
    EXPECT_TRUE(s.page->button("Button3")->isEnabled());
    EXPECT_EQ(s.page->run("Button2"), CommandRegistry::Result::Disabled);
}

// From the settings page of the main window, through the program's own
// openers: the page, then the parameters dialog on it, whose save takes
// effect at once.
TEST(OtherSettings, TheProgramsOpenersReachTheParametersFromTheSettingsPage) {
    // Keeps the application alive while the page and the dialog close.
    QApplication::setQuitOnLastWindowClosed(false);
    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    registerShellCommands(registry);
    registerOpeners(registry);
    {
        TForm1 form(set.dm(), messages, registry);
        form.festivalGreeting = [] {};
        ASSERT_TRUE(form.F_Setup1);
        ModalScript script;
        script
            .then<TF_Set_Other>([](TF_Set_Other& page) {
                // The enabled state of Button2, 3, 6, 9 and 10 is not checked on this set.
                for (QPushButton* b : page.buttons())
                    if (b->objectName() != "Button2" && b->objectName() != "Button3" &&
                        b->objectName() != "Button6" && b->objectName() != "Button9" &&
                        b->objectName() != "Button10")
                        EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
                // Opens the parameters dialog modally from the page; the next step of the script
                // handles it before reject closes the page.
                page.button("Button5")->click();
                page.reject();
            })
            .then<TF_Set_Parameter>([](TF_Set_Parameter& d) {
                EXPECT_EQ(d.parentWidget()->objectName(), "F_Set_Other");
                // Checking CheckBox3 and saving is what the later check reads as AutoPartID 5,
                // once the form is gone.
                d.CheckBox3->setChecked(true);
                d.Button1->click();
                d.reject();
            });
        EXPECT_EQ(form.runCommand("Setup.AdvShapeButton8"), CommandRegistry::Result::Ran);
    }
    EXPECT_EQ(set.dm().context().AutoPartID, 5);
    EXPECT_EQ(messages.log.back().text, "保存成功！");
    // Deletes the widgets queued for deletion before the registry and the account set go out of
    // scope.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
