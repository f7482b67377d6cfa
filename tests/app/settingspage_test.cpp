/*
 * Checks every button of the settings page: each opens its screen once, only the main lists write
 * a recent entry, and a refused rights position shows no-permission and opens nothing. The
 * purchase and sales pages run the same settings commands under the settings rights, a recent
 * entry replays its button, and the buttons sit in four rows under pictures. SettingsPage
 * registers the shell commands and gives every command target still without an opener a counting
 * one, docked or modal according to the command's hosting. Only then does it build TForm1. Tests
 * read the counts in opened and the rows of the Often table.
 */
#include "TForm1.h"
#include "commandregistry.h"
#include "hostedform.h"
#include "messages.h"
#include "often.h"
#include "pages.h"
#include "rights.h"
#include "shellcommands.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QGridLayout>
#include <QLabel>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>

// Lets gtest print a QString in a failed expectation as quoted text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The captions in the tables are UTF-8 literals; this turns them into QStrings for comparison.
QString S(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Minimal docked form whose window title is the command's caption, which the host uses as the tab
// text.
class ListForm : public HostedForm {
public:
    explicit ListForm(const QString& caption) { setWindowTitle(caption); }
};

// The main window with every screen the settings page reaches standing in
// as a counted dummy.
struct SettingsPage {
    SettingsPage() {
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        // Targets that already have an opener are left alone. A command with an empty target runs
        // another command instead of a screen, as the command-table test requires.
        for (const Command* c : registry.commands()) {
            if (c->target.isEmpty() || registry.hasOpener(c->target)) continue;
            const QString target = c->target;
            if (c->hosting == Hosting::Docked)
                registry.registerDocked(target, [this, target, caption = c->caption](const CommandEnv&) {
                    ++opened[target];
                    return new ListForm(caption);
                });
            else if (c->hosting == Hosting::Modal)
                registry.registerModal(target, [this, target](const CommandEnv&) {
                    ++opened[target];
                    return std::unique_ptr<QDialog>();
                });
        }
        // Built after the openers, so every settings button starts enabled.
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        form->festivalGreeting = [] {};
    }
    ~SettingsPage() {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Looks up a settings page button by object name; the result may be null, which the tests
    // assert against.
    QToolButton* button(const char* name) { return form->F_Setup1->control(QString::fromLatin1(name)); }
    // Counts recent entries of every page, so the tests can show that a refused or unrecorded
    // press leaves none anywhere.
    int recentRows() { return Sql::scalar(set.db(), "select count(*) from Often where zt=2").toInt(); }
    // Narrows the count to settings page entries with the given sender and caption. Presses made
    // from other pages are recorded under the settings button, so they count here too.
    int recentRows(const QString& sender, const QString& caption) {
        return Sql::scalar(
                   set.db(),
                   "select count(*) from Often where zt=2 and Form='Setup' and Sender=:v0 and Caption=:v1",
                   {sender, caption})
            .toInt();
    }
    int openedTotal() {
        int n = 0;
        for (const auto& [target, count] : opened)
            n += count;
        return n;
    }
    // An operator who has every right but one of the settings group.
    void refuse(int position) {
        OperatorContext& ctx = set.dm().context();
        ctx.OperatorName = "clerk";
        for (QString& s : ctx.OperatorRights)
            s = QString(30, '1');
        ctx.OperatorRights[static_cast<std::size_t>(RightsGroup::Setup)][position - 1] = '0';
    }

    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    std::unique_ptr<TForm1> form;
    // Number of opens per target; indexing it with a target that never opened inserts a zero.
    std::map<QString, int> opened;
};

struct ButtonCase {
    const char* button;
    const char* label;
    const char* target;
    int position;      // of U_Setup; 0 when the button tests no right
    bool writesRecent; // Setup / button / label
};

// Each row gives the button's object name, its label (also its tooltip), the target it opens, its
// settings rights position and whether a press adds an Often row. The member button has no row.
const ButtonCase kButtons[] = {
    {"AdvShapeButton1", "商品设置", "TF_Part", 1, true},
    {"AdvShapeButton3", "供货商设置", "TF_Set_Provide", 7, true},
    {"AdvShapeButton4", "客户设置", "TF_Set_Customer", 8, true},
    {"AdvShapeButton5", "仓库设置", "TF_Set_WareHouse", 9, true},
    {"AdvShapeButton6", "员工设置", "TF_Set_Personnel", 10, true},
    {"AdvShapeButton7", "操作员设置", "TF_Set_Use", 11, false},
    {"AdvShapeButton8", "其它设置", "TF_Set_Other", 0, true},
    {"AdvShapeButton10", "期初建账", "TF_PartBegin", 20, false},
    {"AdvShapeButton12", "参数设置", "TF_Set_Parameter", 18, false},
    {"AdvShapeButton13", "数据备份", "TF_Bf", 12, false},
    {"AdvShapeButton14", "数据恢复", "TF_Restore", 13, false},
    {"AdvShapeButton15", "报表设计", "TF_Report", 14, false},
    {"AdvShapeButton16", "付款方式", "TF_Set_Settlement", 21, false},
    {"AdvShapeButton17", "操作日志", "TF_Log", 16, false},
};

} // namespace

TEST(SettingsPage, EachButtonOpensItsScreenAndOnlyTheMainListsWriteARecentEntry) {
    for (const ButtonCase& c : kButtons) {
        // A fresh page per button, so the opened counts and the Often table start empty.
        SettingsPage p;
        QToolButton* b = p.button(c.button);
        ASSERT_TRUE(b) << c.button;
        EXPECT_EQ(b->toolTip(), S(c.label)) << c.button; // the hint is the label
        ASSERT_TRUE(b->isEnabled()) << c.button;
        b->click();
        EXPECT_EQ(p.opened[QString::fromLatin1(c.target)], 1) << c.button;
        EXPECT_EQ(p.openedTotal(), 1) << c.button;
        EXPECT_TRUE(p.messages.log.empty()) << c.button;
        // Buttons flagged false still open their screen but leave the Often table empty. Flagged
        // ones add exactly one row under the settings page with their own sender and label.
        EXPECT_EQ(p.recentRows(), c.writesRecent ? 1 : 0) << c.button;
        if (c.writesRecent) EXPECT_EQ(p.recentRows(QString::fromLatin1(c.button), S(c.label)), 1) << c.button;
    }
}

TEST(SettingsPage, ARefusedButtonShowsNoPermissionOpensNothingAndWritesNoRecentEntry) {
    for (const ButtonCase& c : kButtons) {
        // The case with position 0 tests no right, so there is nothing to refuse.
        if (c.position == 0) continue;
        SettingsPage p;
        p.refuse(c.position);
        p.button(c.button)->click();
        ASSERT_EQ(p.messages.log.size(), 1u) << c.button;
        EXPECT_EQ(p.messages.log[0].kind, "noPermission") << c.button;
        EXPECT_EQ(p.openedTotal(), 0) << c.button;
        EXPECT_EQ(p.recentRows(), 0) << c.button;
        // Nothing was opened, so only the navigation tab remains.
        EXPECT_EQ(p.form->AdvPageControl1->count(), 1) << c.button;
    }
}

TEST(SettingsPage, OtherSettingsOpenForAnOperatorWithoutAnyRight) {
    SettingsPage p;
    OperatorContext& ctx = p.set.dm().context();
    ctx.OperatorName = "clerk";
    // Every position of every group is refused.
    for (QString& s : ctx.OperatorRights)
        s = QString(30, '0');
    // AdvShapeButton8 opens anyway and records its entry, since its case has position 0.
    p.button("AdvShapeButton8")->click();
    EXPECT_TRUE(p.messages.log.empty());
    EXPECT_EQ(p.opened["TF_Set_Other"], 1);
    EXPECT_EQ(p.recentRows("AdvShapeButton8", S("其它设置")), 1);
    // …while its neighbours refuse.
    p.button("AdvShapeButton1")->click();
    EXPECT_EQ(p.opened["TF_Part"], 0);
    // The refused press adds nothing and leaves the one row from the first press.
    EXPECT_EQ(p.recentRows(), 1);
}

TEST(SettingsPage, ThePartsListOpensOnceFromEveryPageAndEachPressIsARecentEntry) {
    SettingsPage p;
    // Four presses of the parts list from three pages. Returning to the navigation tab before each
    // one lets the next press start from the page buttons.
    p.button("AdvShapeButton1")->click();
    p.form->AdvPageControl1->setCurrentIndex(0);
    p.button("AdvShapeButton1")->click();
    p.form->AdvPageControl1->setCurrentIndex(0);
    p.form->F_Purchase1->control("AdvShapeButton6")->click();
    p.form->AdvPageControl1->setCurrentIndex(0);
    p.form->F_Sale1->control("AdvShapeButton8")->click();
    // One open only: later presses bring the existing tab forward. Each press is still recorded
    // under the settings page's button, which gives four rows.
    EXPECT_EQ(p.opened["TF_Part"], 1);
    EXPECT_EQ(p.form->AdvPageControl1->count(), 2);
    EXPECT_EQ(p.form->AdvPageControl1->tabText(1), S("商品设置"));
    EXPECT_EQ(p.form->AdvPageControl1->currentIndex(), 1);
    EXPECT_EQ(p.recentRows("AdvShapeButton1", S("商品设置")), 4);
    EXPECT_EQ(p.recentRows(), 4);
}

TEST(SettingsPage, TheOtherPagesRunTheSettingsButtonsWithTheirRightsAndEntries) {
    struct Case {
        const char* page;
        const char* button;
        const char* setupButton;
        const char* label;
        int position;
    };
    const Case cases[] = {
        {"Purchase", "AdvShapeButton6", "AdvShapeButton1", "商品设置", 1},
        {"Purchase", "AdvShapeButton7", "AdvShapeButton3", "供货商设置", 7},
        {"Purchase", "AdvShapeButton8", "AdvShapeButton6", "员工设置", 10},
        {"Sale", "AdvShapeButton8", "AdvShapeButton1", "商品设置", 1},
        {"Sale", "AdvShapeButton9", "AdvShapeButton4", "客户设置", 8},
    };
    for (const Case& c : cases) {
        // Commands are named page, dot, button, for example Purchase.AdvShapeButton6.
        const QString command = QString::fromLatin1(c.page) + '.' + QString::fromLatin1(c.button);
        {
            SettingsPage p;
            EXPECT_EQ(p.form->runCommand(command), CommandRegistry::Result::Ran) << command.toStdString();
            // The row names the settings page's button, not the button on the page that ran it.
            EXPECT_EQ(p.recentRows(QString::fromLatin1(c.setupButton), S(c.label)), 1)
                << command.toStdString();
        }
        {
            SettingsPage p;
            // The refusal clears the settings right of the matching settings button, so the other
            // pages are bound by the same right.
            p.refuse(c.position);
            EXPECT_EQ(p.form->runCommand(command), CommandRegistry::Result::Refused) << command.toStdString();
            EXPECT_EQ(p.recentRows(), 0) << command.toStdString();
            EXPECT_EQ(p.openedTotal(), 0) << command.toStdString();
        }
    }
}

TEST(SettingsPage, ARecentEntryOfThePageReplaysItsButton) {
    SettingsPage p;
    // replayName builds the command that a recorded Setup / AdvShapeButton5 entry runs. Replaying
    // it opens the warehouses screen and records a fresh row.
    EXPECT_EQ(p.form->runCommand(CommandRegistry::replayName("Setup", "AdvShapeButton5")),
              CommandRegistry::Result::Ran);
    EXPECT_EQ(p.opened["TF_Set_WareHouse"], 1);
    EXPECT_EQ(p.recentRows("AdvShapeButton5", S("仓库设置")), 1);
}

TEST(SettingsPage, FourRowsEachUnderItsSectionPictureAndTheMemberButtonHidden) {
    SettingsPage p;
    const std::vector<std::vector<const char*>> rows{
        {"商品设置", "期初建账"},
        {"客户设置", "供货商设置", "员工设置", "操作员设置"},
        {"仓库设置", "参数设置", "数据备份", "数据恢复"},
        {"报表设计", "付款方式", "操作日志", "其它设置"},
    };
    // In each grid row, column 0 holds a picture label and the later columns hold tool buttons.
    // The first row has only two buttons, so its later cells are empty.
    auto* grid = qobject_cast<QGridLayout*>(p.form->F_Setup1->RzPanel1->layout());
    ASSERT_TRUE(grid);
    for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
        QLayoutItem* head = grid->itemAtPosition(r, 0);
        ASSERT_TRUE(head && head->widget());
        auto* picture = qobject_cast<QLabel*>(head->widget());
        ASSERT_TRUE(picture);
        EXPECT_FALSE(picture->pixmap().isNull());
        QStringList labels;
        // Labels are collected in column order; empty cells and widgets that are not buttons are
        // passed over.
        for (int col = 1; col < grid->columnCount(); ++col)
            if (QLayoutItem* item = grid->itemAtPosition(r, col))
                if (auto* b = qobject_cast<QToolButton*>(item->widget())) labels << b->text();
        QStringList expected;
        for (const char* l : rows[static_cast<std::size_t>(r)])
            expected << S(l);
        EXPECT_EQ(labels, expected) << r;
    }
    // The member button sits in none of the checked cells, because its label would otherwise
    // appear in a row. It still exists, hidden, with its label.
    QToolButton* member = p.button("AdvShapeButton2");
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->isHidden());
    EXPECT_EQ(member->text(), S("会员设置"));
}
