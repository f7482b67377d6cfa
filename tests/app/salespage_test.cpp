/*
 * Checks the sales page of the main window: its two document buttons open one tab each and record
 * every press, a missing rights position refuses both the button and its menu item, and customer
 * types and warehouses written through another database connection reach the main window's trees,
 * the operator's warehouse list and entry forms already open. SalesShell registers the shell
 * commands and openers in one CommandRegistry before it builds TForm1 over a test account set.
 * Every test reads its results back from the Often table, the tab control and the scripted message
 * log.
 */
#include "TF_P_Purchase.h"
#include "TF_S_XS.h"
#include "TForm1.h"
#include "categorytree.h"
#include "changes.h"
#include "commandregistry.h"
#include "formkit.h"
#include "messages.h"
#include "openers.h"
#include "pages.h"
#include "shellcommands.h"
#include "sql.h"
#include "testsupport.h"
#include "warehouses.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

// Lets gtest print a QString in a failed expectation as quoted text rather than as raw bytes.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The main window with the program's commands and the screens built so far.
struct SalesShell {
    // Commands and openers go into the registry before TForm1 is built, because the form takes the
    // registry at construction and runs its commands through it.
    SalesShell() {
        // Keeps the event loop from ending when a window closes during a test.
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        registerOpeners(registry);
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        // A no-op greeting, so building or showing the window never opens the festival greeting.
        form->festivalGreeting = [] {};
    }
    ~SalesShell() {
        // The form goes first and the posted deferred deletions run next, so widgets it scheduled
        // for deletion are gone before the remaining fields are destroyed.
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    OperatorContext& ctx() { return set.dm().context(); }
    // Counts recent entries (zt=2) that the sales page wrote for one sender; each recorded button
    // press is expected to add one row.
    int recentRows(const QString& sender) {
        return Sql::scalar(set.db(), "select count(*) from Often where zt=2 and Form='Sale' and Sender=:v0",
                           {sender})
            .toInt();
    }
    QStringList tabNames() {
        QStringList out;
        for (int i = 0; i < form->AdvPageControl1->count(); ++i)
            out << form->AdvPageControl1->tabText(i);
        return out;
    }

    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    std::unique_ptr<TForm1> form;
};

// Links one sales page button to the menu item for the same document, its position in the sales
// rights string, its tab caption and the object name the opened form must carry.
struct PageButton {
    const char* button;
    const char* menuItem;
    // One-based: the refusal test clears index right-1, so right 3 clears the third character.
    int right; // position in U_Sale
    const char* caption;
    const char* formName;
};
const PageButton documentButtons[] = {
    {"AdvShapeButton1", "N24", 1, "配件销售", "F_S_XS"},
    {"AdvShapeButton2", "N25", 3, "销售退货", "F_S_XSTH"},
};

TEST(SalesPage, TheDocumentButtonsOpenTheirFormOnceAndRecordEachClick) {
    for (const PageButton& b : documentButtons) {
        SCOPED_TRACE(b.caption);
        SalesShell s;
        QToolButton* button = s.form->F_Sale1->control(b.button);
        ASSERT_TRUE(button);
        EXPECT_TRUE(button->isEnabled());
        EXPECT_TRUE(s.form->MainMenu1->findChild<QAction*>(b.menuItem)->isEnabled());

        // The second press comes from the navigation tab again. The form must be brought forward,
        // not opened twice, yet both presses are recorded, which gives two tabs in all and two
        // Often rows.
        button->click();
        s.form->AdvPageControl1->setCurrentIndex(0);
        button->click();
        EXPECT_EQ(s.tabNames(), (QStringList{"功能导航窗口", QString::fromUtf8(b.caption)}));
        EXPECT_EQ(s.recentRows(b.button), 2);
        // Both buttons open a TF_S_XS, and only its object name tells one document from the other.
        auto* opened = s.form->AdvPageControl1->currentWidget()->findChild<TF_S_XS*>();
        ASSERT_TRUE(opened);
        EXPECT_EQ(opened->objectName(), QString::fromUtf8(b.formName));
        EXPECT_TRUE(s.messages.log.empty());
    }
}

TEST(SalesPage, ADocumentButtonWithoutItsRightOpensNothingAndRecordsNothing) {
    for (const PageButton& b : documentButtons) {
        SCOPED_TRACE(b.caption);
        SalesShell s;
        // A named operator gets every position of every group, and then the button's own sales
        // position is cleared; for right 1 the first character becomes '0'.
        s.ctx().OperatorName = QStringLiteral("clerk");
        for (QString& rights : s.ctx().OperatorRights)
            rights = QString(30, '1');
        s.ctx().OperatorRights[static_cast<std::size_t>(RightsGroup::Sale)][b.right - 1] = '0';

        // The page button is addressed as "Sale." plus its object name. Both it and the menu item
        // must be refused, each with its own no-permission message.
        EXPECT_EQ(s.form->runCommand(QStringLiteral("Sale.") + b.button), CommandRegistry::Result::Refused);
        EXPECT_EQ(s.form->runCommand(b.menuItem), CommandRegistry::Result::Refused);
        ASSERT_EQ(s.messages.log.size(), 2u);
        EXPECT_EQ(s.messages.log[0].kind, "noPermission");
        EXPECT_EQ(s.messages.log[1].kind, "noPermission");
        EXPECT_EQ(s.recentRows(b.button), 0);
        EXPECT_EQ(s.form->AdvPageControl1->count(), 1);
    }
}

} // namespace

// A customer type added where a sale's customer picker adds it (its editor's
// "增加类型"), and one another copy of the program adds and names, are among
// the main window's customer types, which the screens opened afterwards offer.
TEST(SalesPage, CustomerTypesAddedElsewhereReachTheMainWindowsTypes) {
    SalesShell shell;
    const QSqlDatabase db = shell.set.db();
    // The trees are loaded before the watch starts, so a node found later was picked up after this
    // load.
    shell.form->trees().loadAll(db);
    std::unique_ptr<TDM> other = shell.set.anotherCopy();
    // Watches the shell's own connection for commits made elsewhere. The first check is discarded,
    // so the later one reports only the other copy's commit.
    OtherCommits watch([&] { return shell.set.db(); });
    watch.check();
    // The editor case writes through the shell's own connection and the other case through a
    // second TDM; only the second is expected to show up as an outside commit.
    const struct {
        const char* where;
        std::function<QSqlDatabase()> db;
        bool otherCopy;
    } cases[] = {{"the picker's editor", [&] { return db; }, false},
                 {"another copy", [&] { return other->db(); }, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Adds a child under the root code; an empty optional means the insert failed, and the
        // case stops there.
        const std::optional<TTree_NodeDate> added =
            AddChildNode(c.db(), TreeTable::Customer_Type, QString::fromLatin1(kRootNodeCode));
        ASSERT_TRUE(added);
        ASSERT_TRUE(RenameNode(c.db(), TreeTable::Customer_Type, added->ID, QString::fromUtf8(c.where)));
        if (c.otherCopy) EXPECT_TRUE(watch.check());
        // Lets queued change notifications reach the main window before its customer-type tree is
        // searched by the new child number.
        QCoreApplication::processEvents();
        const CategoryNode* shown = shell.form->trees().customerType.find(added->Child_Num);
        ASSERT_NE(shown, nullptr);
        EXPECT_EQ(shown->data.NoteName, QString::fromUtf8(c.where));
    }
    EXPECT_TRUE(shell.messages.log.empty());
}

// A warehouse another copy of the program adds is one of the operator's
// warehouses, as one added here is, and the entry forms already open offer
// it, the warehouse chosen staying chosen.
TEST(SalesPage, AWarehouseAddedByAnotherCopyIsOfferedToTheOperator) {
    SalesShell shell;
    // The warehouse is inserted directly and the operator's list is reloaded, so both entry forms
    // built next start with it.
    Sql::exec(shell.set.db(), QStringLiteral("insert into WareBasic(id,W_Name) values('080000','总库')"));
    shell.set.dm().LoadUserWarehouses();
    std::unique_ptr<TDM> other = shell.set.anotherCopy();
    OtherCommits watch([&] { return shell.set.db(); });
    watch.check();
    TF_P_Purchase purchase(shell.set.dm(), shell.messages);
    TF_S_XS sale(shell.set.dm(), shell.messages);
    // Choosing it in the purchase form lets the end of the test check that the refreshed list
    // keeps the chosen entry.
    purchase.AdvComboBox1->setCurrentIndex(purchase.AdvComboBox1->findText(QStringLiteral("总库")));
    ASSERT_EQ(purchase.AdvComboBox1->currentText(), QStringLiteral("总库"));
    ASSERT_FALSE(shell.ctx().UserWarehouses.contains(QStringLiteral("三号库")));

    // The test expects an empty result from a successful add on the other connection.
    ASSERT_EQ(Warehouses::add(other->db(), QStringLiteral("三号库")), std::nullopt);
    EXPECT_TRUE(watch.check());
    QCoreApplication::processEvents();
    EXPECT_TRUE(shell.ctx().UserWarehouses.contains(QStringLiteral("三号库")));
    // Both forms were built before the add, and both must list the new name.
    for (QComboBox* box :
         {static_cast<QComboBox*>(purchase.AdvComboBox1), static_cast<QComboBox*>(sale.AdvComboBox1)})
        EXPECT_GE(box->findText(QStringLiteral("三号库")), 0);
    EXPECT_EQ(purchase.AdvComboBox1->currentText(), QStringLiteral("总库"));
    EXPECT_TRUE(shell.messages.log.empty());
}
