#include "TF_S_XS.h"
#include "TForm1.h"
#include "commandregistry.h"
#include "messages.h"
#include "openers.h"
#include "pages.h"
#include "shellcommands.h"
#include "sql.h"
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

// The main window with the program's commands and the screens built so far.
struct SalesShell {
    SalesShell() {
        QApplication::setQuitOnLastWindowClosed(false);
        registerShellCommands(registry);
        registerOpeners(registry);
        form = std::make_unique<TForm1>(set.dm(), messages, registry);
        form->festivalGreeting = [] {};
    }
    ~SalesShell() {
        form.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    OperatorContext& ctx() { return set.dm().context(); }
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

struct PageButton {
    const char* button;
    const char* menuItem;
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

        button->click();
        s.form->AdvPageControl1->setCurrentIndex(0);
        button->click();
        EXPECT_EQ(s.tabNames(), (QStringList{"功能导航窗口", QString::fromUtf8(b.caption)}));
        EXPECT_EQ(s.recentRows(b.button), 2);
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
        s.ctx().OperatorName = QStringLiteral("clerk");
        for (QString& rights : s.ctx().OperatorRights)
            rights = QString(30, '1');
        s.ctx().OperatorRights[static_cast<std::size_t>(RightsGroup::Sale)][b.right - 1] = '0';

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
