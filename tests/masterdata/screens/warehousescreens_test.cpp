/*
 * Exercises the warehouse and settlement-method dialogs and the command openers for the
 * master-data screens against a fresh test account set. The RecordDialogs fixture provides the
 * database, the operator context held by set.dm(), and a ScriptedMessages recorder. The warehouse
 * and settlement dialogs edit inside a Panel1 entry area that the add and modify buttons open and
 * that a successful save, or focus on the grid, hides. The tests check the stored rows and the
 * side effects: renames carried into referencing tables, the operator's warehouse list, and
 * ChangeHub announcements. The opener test registers commands with a rights position, enables them
 * through registerMasterDataOpeners, and runs each one first under an operator refused that right
 * and then under one allowed it.
 */
#include "TF_PartBasic.h"
#include "TF_Set_Personnel.h"
#include "TF_Set_Provide.h"
#include "TF_Set_Settlement.h"
#include "TF_Set_WareHouse.h"
#include "changes.h"
#include "commandregistry.h"
#include "datagrid.h"
#include "hostedform.h"
#include "masterdataopeners.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Lets GoogleTest print QString values in failure output as quoted text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Each literal passed here must parse, because the optional is dereferenced unchecked.
Currency money(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}

// Showing, activating and flushing events is needed before any focus or key check on w.
void activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

QString focusName() {
    return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QStringLiteral("none");
}

class RecordDialogs : public ::testing::Test {
protected:
    QSqlDatabase db() { return set.db(); }
    // The operator context lives on the data module, so changes made here are seen by every dialog
    // built on set.dm().
    OperatorContext& ctx() { return set.dm().context(); }
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    QString lastText() { return messages.log.empty() ? QString() : messages.log.back().text; }

    TestAccountSet set;
    ScriptedMessages messages;
};

} // namespace

// ------------------------------------------------------------- warehouses

TEST_F(RecordDialogs, ANewWarehouseIsOfferedByThePartEditorForTheOpeningStock) {
    ASSERT_EQ(count("select count(*) from WareBasic"), 0) << "a fresh account set";
    // The spy is attached before the dialog exists, so the add is the first signal it counts.
    QSignalSpy announced(&ChangeHub::instance(), &ChangeHub::changed);
    {
        TF_Set_WareHouse d(set.dm(), messages);
        activate(&d);
        EXPECT_EQ(d.windowTitle(), "仓库设置");
        EXPECT_EQ(d.DBGridEh1->footerText(d.DBGridEh1->columnOfField("W_Name")), "记录数：");
        d.SpeedButton1Click();
        ASSERT_TRUE(d.Panel1->isVisible());
        EXPECT_EQ(focusName(), "AdvEdit1");
        // The padded name is stored trimmed, and Return in the name field saves and hides the
        // entry panel.
        d.AdvEdit1->setText("  配件总仓库  ");
        QTest::keyClick(d.AdvEdit1, Qt::Key_Return);
        EXPECT_TRUE(d.Panel1->isHidden());
        EXPECT_EQ(d.listedNames(), QStringList{"配件总仓库"});
        // Heard of as it is added, by the other copies on the set too.
        ASSERT_EQ(announced.count(), 1);
        // The first signal argument carries the Changes flags, and an add sets both LookupLists
        // and Operators.
        const auto what = announced.at(0).at(0).value<Changes>();
        EXPECT_TRUE(what & Change::LookupLists);
        EXPECT_TRUE(what & Change::Operators);
        d.SpeedButton4->click();
    }
    // The new warehouse reaches the operator's UserWarehouses list without the dialog being
    // reopened.
    EXPECT_TRUE(ctx().UserWarehouses.contains("配件总仓库"));
    EXPECT_EQ(announced.count(), 1) << "closing the dialog announces nothing more";
    EXPECT_EQ(count("select count(*) from U_Ware"), 0) << "admin keeps no list: every warehouse is his";

    TF_PartBasic editor(set.dm(), messages);
    // A part editor built afterwards fills its warehouse combo from the current warehouses, so it
    // holds the single one just added.
    EXPECT_EQ(editor.AdvComboBox2->count(), 1);
    EXPECT_EQ(editor.AdvComboBox2->currentText(), "配件总仓库");
    // Entering an opening quantity makes openingStock() return a value, and that value is tied to
    // the combo's current warehouse.
    editor.AdvEdit19->setText("5");
    ASSERT_TRUE(editor.openingStock());
    EXPECT_EQ(editor.openingStock()->warehouse, "配件总仓库");
}

TEST_F(RecordDialogs, WarehouseRenameDeleteAndTheirRefusals) {
    Sql::exec(db(), "insert into WareBasic(id,W_Name) values('080000','主仓库')");
    Sql::exec(db(), "insert into WareBasic(id,W_Name) values('090000','二号库')");
    // A Stock row with quantity 0 still marks 主仓库 as in use, which is what blocks its deletion
    // later.
    Sql::exec(db(), "insert into Stock(P_ID,W_Name,Part_SL) values('P1','主仓库',0)");
    ctx().UserWarehouses = {"主仓库", "二号库"};
    TF_Set_WareHouse d(set.dm(), messages);
    activate(&d);
    struct Case {
        const char* name;
        const char* message;
    };
    const Case refusals[] = {{"   ", "仓库名称不能为空！"}, {"二号库", "该仓库名称已经存在，请重新输入！"}};
    for (const Case& c : refusals) {
        messages.log.clear();
        d.SpeedButton2Click(); // 主仓库
        d.AdvEdit1->setText(QString::fromUtf8(c.name));
        // Focusing the OK button first lets the focus check prove that the refusal moved focus to
        // the name field.
        d.BitBtn1->setFocus();
        d.BitBtn1->click();
        ASSERT_EQ(messages.log.size(), 1u) << c.name;
        EXPECT_EQ(messages.log[0].caption, "系统信息");
        EXPECT_EQ(lastText(), QString::fromUtf8(c.message));
        EXPECT_EQ(focusName(), "AdvEdit1");
        EXPECT_TRUE(d.Panel1->isVisible()) << "the entry stays open with its input";
    }
    // Turning to the list closes the entry.
    d.DBGridEh1->setFocus();
    EXPECT_TRUE(d.Panel1->isHidden());

    d.SpeedButton2Click();
    EXPECT_EQ(d.AdvEdit1->text(), "主仓库");
    d.AdvEdit1->setText("一号库");
    // The rename is carried into Stock.W_Name, as the count below shows.
    d.BitBtn1->click();
    EXPECT_EQ(d.listedNames(), (QStringList{"一号库", "二号库"}));
    EXPECT_EQ(count("select count(*) from Stock where W_Name='一号库'"), 1);

    // A warehouse with a stock row, even of 0, stays.
    messages.log.clear();
    // The current row is still the renamed warehouse, which keeps its Stock row, so the delete is
    // refused.
    d.SpeedButton3Click();
    EXPECT_EQ(lastText(), "该仓库已经在使用，不能删除！");
    ASSERT_TRUE(d.WareList->locate("W_Name", "二号库"));
    messages.answer(true);
    d.SpeedButton3Click();
    EXPECT_EQ(lastText(), "是否要删除该仓库吗?");
    EXPECT_EQ(d.listedNames(), QStringList{"一号库"});
    // After the rename and the delete, the operator's warehouse list holds only the renamed
    // warehouse.
    d.reject();
    EXPECT_EQ(ctx().UserWarehouses, QStringList{"一号库"});
}

// ----------------------------------------------------- settlement methods

TEST_F(RecordDialogs, SettlementListAddsChangesAndKeepsTheBalanceOfAMethodInUse) {
    // 现金 is referenced by StockChange row XS1 and 工商银行 by nothing, so only the second may change
    // its balance or be deleted.
    Sql::exec(db(), "insert into Settlement(Settlement,S_Money) values('现金',100)");
    Sql::exec(db(), "insert into Settlement(Settlement,S_Money) values('工商银行',0)");
    Sql::exec(db(), "insert into StockChange(id,Zt,P_ID,Sl,Settlement) values('XS1',1,'P1',1,'现金')");
    TF_Set_Settlement d(set.dm(), messages);
    activate(&d);
    EXPECT_EQ(d.windowTitle(), "付款方式(现金银行)设置");
    DataGrid* g = d.DBGridEh1;
    EXPECT_EQ(g->footerText(g->columnOfField("Settlement")), "记录数：");
    // The footer sums S_Money over the listed methods: 100 + 0 = 100.
    EXPECT_EQ(g->footerText(g->columnOfField("S_Money")), "100.00");

    // A method in use keeps its opening balance: Enter in the name saves.
    ASSERT_TRUE(d.SettlementList->locate("Settlement", "现金"));
    d.SpeedButton2Click();
    EXPECT_EQ(d.AdvEdit1->text(), "现金");
    // A method in use has its amount disabled, so Return in the name saves at once.
    EXPECT_FALSE(d.AdvEdit2->isEnabled());
    d.AdvEdit1->setText("库存现金");
    QTest::keyClick(d.AdvEdit1, Qt::Key_Return);
    EXPECT_TRUE(d.Panel1->isHidden());
    EXPECT_EQ(d.listedNames(), (QStringList{"工商银行", "库存现金"})) << "in the order of the names";
    // The rename is carried into StockChange.Settlement for the row that used the old name.
    EXPECT_EQ(Sql::scalar(db(), "select Settlement from StockChange where id='XS1'").toString(), "库存现金");

    // Otherwise Enter goes on to the amount, typed to two decimals.
    ASSERT_TRUE(d.SettlementList->locate("Settlement", "工商银行"));
    d.SpeedButton2Click();
    ASSERT_TRUE(d.AdvEdit2->isEnabled());
    // With the amount enabled, Return in the name moves to the amount instead of saving.
    QTest::keyClick(d.AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(focusName(), "AdvEdit2");
    EXPECT_EQ(d.AdvEdit2->selectedText(), d.AdvEdit2->text()) << "typing replaces the amount shown";
    d.AdvEdit2->setText("25000.12");
    QTest::keyClick(d.AdvEdit2, Qt::Key_Return);
    EXPECT_EQ(Currency::fromVariant(
                  Sql::scalar(db(), "select S_Money from Settlement where Settlement='工商银行'")),
              money("25000.12"));
    // The footer follows the save: 100 + 25000.12 = 25100.12.
    EXPECT_EQ(g->footerText(g->columnOfField("S_Money")), "25100.12");

    // Adding: the name is refused empty or taken, focused each time.
    d.SpeedButton1Click();
    EXPECT_TRUE(d.AdvEdit2->isEnabled());
    const std::pair<const char*, const char*> refusals[] = {
        {"  ", "付款方式不能为空！"}, {" 工商银行 ", "该付款方式已经存在，请重新输入！"}};
    for (const auto& [name, message] : refusals) {
        d.AdvEdit1->setText(QString::fromUtf8(name));
        d.AdvEdit2->setFocus();
        d.BitBtn1->click();
        EXPECT_EQ(lastText(), QString::fromUtf8(message));
        EXPECT_EQ(focusName(), "AdvEdit1");
    }
    d.AdvEdit1->setText("微信");
    // An unparseable amount is refused with the field's own refusal text, and focus goes to the
    // amount rather than the name.
    d.AdvEdit2->setText("abc");
    d.BitBtn1->click();
    EXPECT_EQ(lastText(), d.AdvEdit2->refusal());
    EXPECT_EQ(focusName(), "AdvEdit2");
    // A negative opening balance is accepted.
    d.AdvEdit2->setText("-0.5");
    d.BitBtn1->click();
    EXPECT_EQ(d.listedNames(), (QStringList{"工商银行", "库存现金", "微信"}));

    // Deleting: a method in use stays; another goes after Yes.
    messages.log.clear();
    ASSERT_TRUE(d.SettlementList->locate("Settlement", "库存现金"));
    // The current row is the renamed method, which XS1 still references, so the delete is refused.
    d.SpeedButton3Click();
    EXPECT_EQ(lastText(), "该付款方式已经在使用，不能删除！");
    ASSERT_TRUE(d.SettlementList->locate("Settlement", "微信"));
    messages.answer(true);
    d.SpeedButton3Click();
    EXPECT_EQ(lastText(), "是否要删除该付款方式吗?");
    EXPECT_EQ(d.listedNames(), (QStringList{"工商银行", "库存现金"}));
}

TEST_F(RecordDialogs, TheSettlementPlusAddsOneMethodAndHandsBackItsName) {
    ModalScript script;
    script.then<TF_Set_SettlementAdd>([](TF_Set_SettlementAdd& d) {
        activate(&d);
        EXPECT_EQ(d.windowTitle(), "付款方式");
        EXPECT_EQ(d.AdvEdit2->text(), "0.00");
        d.AdvEdit1->setText(" 支付宝 ");
        QTest::keyClick(d.AdvEdit1, Qt::Key_Return);
        EXPECT_EQ(focusName(), "AdvEdit2");
        d.AdvEdit2->setText("88.88");
        QTest::keyClick(d.AdvEdit2, Qt::Key_Return);
    });
    // The returned name is trimmed, and the amount typed into the dialog is stored as the opening
    // balance.
    EXPECT_EQ(TF_Set_SettlementAdd::addMethod(set.dm(), messages), "支付宝");
    EXPECT_EQ(
        Currency::fromVariant(Sql::scalar(db(), "select S_Money from Settlement where Settlement='支付宝'")),
        money("88.88"));
}

// ----------------------------------------------------------------- openers

TEST_F(RecordDialogs, TheCommandsOpenTheirScreensAfterTheRightsTest) {
    CommandRegistry registry;
    struct Case {
        const char* command;
        SetupRight right;
        const char* target;
        const char* formName; // docked forms; empty for dialogs
        const char* caption;
    };
    // Each case gives the command name, its rights position, the target class, the form name for a
    // docked form or "" for a modal dialog, and the expected caption.
    const Case cases[] = {
        {"Setup.AdvShapeButton3", serSuppliers, "TF_Set_Provide", "F_Set_Provide", "供货商设置"},
        {"Setup.AdvShapeButton6", serEmployees, "TF_Set_Personnel", "F_Set_Personnel", "员工设置"},
        {"Setup.AdvShapeButton5", serWarehouses, "TF_Set_WareHouse", "", "仓库设置"},
        {"MenuItem9", serSettlements, "TF_Set_Settlement", "", "付款方式(现金银行)设置"},
    };
    for (const Case& c : cases) {
        Command command;
        command.name = QString::fromLatin1(c.command);
        command.right = c.right;
        command.target = QString::fromLatin1(c.target);
        command.formName = QString::fromLatin1(c.formName);
        command.hosting = command.formName.isEmpty() ? Hosting::Modal : Hosting::Docked;
        registry.add(command);
        // A registered command stays disabled until an opener is registered for its target.
        EXPECT_FALSE(registry.isEnabled(command.name));
    }
    registerMasterDataOpeners(registry);

    QTabWidget tabs;
    tabs.addTab(new QWidget, QStringLiteral("功能导航窗口"));
    TabHost host(&tabs);
    const CommandEnv env{&set.dm(), &messages, &host, nullptr, nullptr};
    for (const Case& c : cases) {
        EXPECT_TRUE(registry.isEnabled(QString::fromLatin1(c.command))) << c.command;
        // An operator refused exactly this position sees the no-permission box.
        ctx().OperatorName = "clerk";
        // Twenty-one granted positions with exactly one cleared. The right value is 1-based, so
        // position right-1 is the character set to '0'.
        ctx().OperatorRights[0] = QString(21, '1');
        ctx().OperatorRights[0][c.right - 1] = '0';
        messages.log.clear();
        // A refused run shows one noPermission box and adds no tab.
        EXPECT_EQ(registry.run(QString::fromLatin1(c.command), env), CommandRegistry::Result::Refused);
        ASSERT_EQ(messages.log.size(), 1u) << c.command;
        EXPECT_EQ(messages.log[0].kind, "noPermission");
        EXPECT_EQ(tabs.count(), 1) << c.command;

        ctx().OperatorRights[0] = QString(21, '1');
        QString opened;
        ModalScript script;
        // An empty formName marks a modal dialog, so its script records the title and rejects the
        // dialog.
        if (*c.formName == 0)
            script.then([&](QDialog& d) {
                opened = d.windowTitle();
                d.reject();
            });
        EXPECT_EQ(registry.run(QString::fromLatin1(c.command), env), CommandRegistry::Result::Ran)
            << c.command;
        if (*c.formName) {
            ASSERT_EQ(tabs.count(), 2) << c.command;
            EXPECT_EQ(tabs.tabText(1), QString::fromUtf8(c.caption));
            HostedForm* form = host.form(QString::fromLatin1(c.formName));
            ASSERT_TRUE(form) << c.command;
            form->close();
            // Flushing deferred deletions lets the closed form's tab be removed before the tab
            // count is checked.
            QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_EQ(tabs.count(), 1);
        } else {
            EXPECT_EQ(opened, QString::fromUtf8(c.caption));
        }
    }
}
