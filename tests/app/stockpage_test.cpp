#include "TF_KcPd.h"
#include "TF_StockDocument.h"
#include "TForm1.h"
#include "commandregistry.h"
#include "hostedform.h"
#include "messages.h"
#include "pages.h"
#include "rights.h"
#include "shellcommands.h"
#include "sql.h"
#include "stockopeners.h"
#include "testsupport.h"

#include <QAction>
#include <QApplication>
#include <QMenuBar>
#include <QTabWidget>
#include <QToolButton>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// The main window with the stock screens that are built registered, as the
// program registers them.
struct StockPage {
    StockPage() {
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        registerStockOpeners(registry);
        Sql::exec(set.db(), "insert into WareBasic(id,W_Name) values('080000','总库')");
        set.dm().LoadUserWarehouses();
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        form->festivalGreeting = [] {};
    }
    ~StockPage() {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    QToolButton* control(const char* name) { return form->F_KC1->control(QString::fromLatin1(name)); }
    QAction* menuItem(const char* name) {
        return form->MainMenu1->findChild<QAction*>(QString::fromLatin1(name));
    }
    int recentRows() { return Sql::scalar(set.db(), "select count(*) from Often where zt=2").toInt(); }
    int recentRows(const QString& sender, const QString& caption) {
        return Sql::scalar(
                   set.db(),
                   "select count(*) from Often where zt=2 and Form='KC' and Sender=:v0 and Caption=:v1",
                   {sender, caption})
            .toInt();
    }
    // An operator with every right but one of the stock group.
    void refuse(int position) {
        OperatorContext& ctx = set.dm().context();
        ctx.OperatorName = "clerk";
        for (QString& s : ctx.OperatorRights)
            s = QString(30, '1');
        ctx.OperatorRights[static_cast<std::size_t>(RightsGroup::Kc)][position - 1] = '0';
    }
    QTabWidget* tabs() { return form->AdvPageControl1; }

    TestAccountSet set;
    ScriptedMessages messages;
    CommandRegistry registry;
    std::unique_ptr<TForm1> form;
};

struct DocumentCase {
    const char* button;
    const char* menu;
    const char* recentCaption;
    int position; // of U_Kc
    const char* formName;
    const char* tab;
    StockDocument::Kind kind;
};

const DocumentCase kDocuments[] = {
    {"AdvShapeButton1", "N29", "库存调拔", 1, "F_KC_Change", "库存调拔", StockDocument::Kind::Transfer},
    {"AdvShapeButton2", "N31", "商品报损", 2, "F_Bsd", "报损单", StockDocument::Kind::Loss},
    {"AdvShapeButton3", "N32", "商品报溢", 3, "F_Byd", "报溢单", StockDocument::Kind::Overflow},
};

} // namespace

// Every button, link and menu item of the stock page is live: the three
// document buttons, the count, the queries and the alarm.
TEST(StockPage, EveryFunctionOfThePageIsLive) {
    StockPage p;
    for (const DocumentCase& c : kDocuments) {
        ASSERT_TRUE(p.control(c.button)) << c.button;
        EXPECT_TRUE(p.control(c.button)->isEnabled()) << c.button;
        ASSERT_TRUE(p.menuItem(c.menu)) << c.menu;
        EXPECT_TRUE(p.menuItem(c.menu)->isEnabled()) << c.menu;
    }
    EXPECT_TRUE(p.control("AdvShapeButton4")->isEnabled());
    EXPECT_TRUE(p.menuItem("N30")->isEnabled());
    // The stock query, the distribution and the period statement, the
    // stock-document queries and the stock alarm: their links and menu items.
    for (const char* name : {"AdvShapeButton7", "Label7", "Label5", "Label6", "Label1", "Label2", "Label8"}) {
        ASSERT_TRUE(p.control(name)) << name;
        EXPECT_TRUE(p.control(name)->isEnabled()) << name;
    }
    for (const char* name : {"N36", "N37", "N38", "N39"})
        EXPECT_TRUE(p.menuItem(name)->isEnabled()) << name;
}

// A button opens its form as a tab once, and every press is a recent
// operation of the page; the menu item does the same.
TEST(StockPage, EachButtonOpensItsFormOnceAndRecordsEachPress) {
    for (const DocumentCase& c : kDocuments) {
        StockPage p;
        p.control(c.button)->click();
        EXPECT_TRUE(p.messages.log.empty()) << c.button;
        ASSERT_EQ(p.tabs()->count(), 2) << c.button;
        EXPECT_EQ(p.tabs()->tabText(1), QString::fromUtf8(c.tab)) << c.button;
        auto* form = qobject_cast<TF_StockDocument*>(p.form->host()->form(QString::fromLatin1(c.formName)));
        ASSERT_TRUE(form) << c.button;
        EXPECT_EQ(form->kind(), c.kind) << c.button;

        p.tabs()->setCurrentIndex(0);
        p.menuItem(c.menu)->trigger();
        EXPECT_EQ(p.tabs()->count(), 2) << c.button;
        EXPECT_EQ(p.tabs()->currentIndex(), 1) << c.button;
        EXPECT_EQ(p.recentRows(QString::fromLatin1(c.button), QString::fromUtf8(c.recentCaption)), 2)
            << c.button;
        EXPECT_EQ(p.recentRows(), 2) << c.button;
    }
}

// Without its right a button and its menu item show the no-permission box,
// open nothing and record nothing.
TEST(StockPage, AButtonWithoutItsRightOpensNothing) {
    for (const DocumentCase& c : kDocuments) {
        StockPage p;
        p.refuse(c.position);
        p.control(c.button)->click();
        p.menuItem(c.menu)->trigger();
        ASSERT_EQ(p.messages.log.size(), 2u) << c.button;
        EXPECT_EQ(p.messages.log[0].kind, "noPermission") << c.button;
        EXPECT_EQ(p.messages.log[1].kind, "noPermission") << c.button;
        EXPECT_EQ(p.tabs()->count(), 1) << c.button;
        EXPECT_EQ(p.recentRows(), 0) << c.button;
        // The other two still open.
        for (const DocumentCase& other : kDocuments)
            if (other.position != c.position)
                EXPECT_EQ(p.form->runCommand(QStringLiteral("KC.") + QString::fromLatin1(other.button)),
                          CommandRegistry::Result::Ran)
                    << other.button;
        EXPECT_EQ(p.tabs()->count(), 3) << c.button;
    }
}

// A recent operation of the page replays its button.
TEST(StockPage, ARecentEntryReplaysTheButton) {
    StockPage p;
    EXPECT_EQ(p.form->runCommand(CommandRegistry::replayName("KC", "AdvShapeButton2")),
              CommandRegistry::Result::Ran);
    EXPECT_TRUE(p.form->host()->FindForm("F_Bsd"));
    EXPECT_EQ(p.recentRows("AdvShapeButton2", QStringLiteral("商品报损")), 1);
}

// "库存盘点" opens the count form as a tab once, after its right, and records
// each press.
TEST(StockPage, TheCountButtonOpensTheCountForm) {
    StockPage p;
    p.control("AdvShapeButton4")->click();
    EXPECT_TRUE(p.messages.log.empty());
    ASSERT_EQ(p.tabs()->count(), 2);
    EXPECT_EQ(p.tabs()->tabText(1), QStringLiteral("库存盘点"));
    EXPECT_TRUE(qobject_cast<TF_KcPd*>(p.form->host()->form(QStringLiteral("F_KcPd"))));
    p.menuItem("N30")->trigger();
    EXPECT_EQ(p.tabs()->count(), 2);
    EXPECT_EQ(p.recentRows("AdvShapeButton4", QStringLiteral("库存盘点")), 2);

    StockPage refused;
    refused.refuse(4);
    refused.control("AdvShapeButton4")->click();
    ASSERT_EQ(refused.messages.log.size(), 1u);
    EXPECT_EQ(refused.messages.log[0].kind, "noPermission");
    EXPECT_EQ(refused.tabs()->count(), 1);
}
