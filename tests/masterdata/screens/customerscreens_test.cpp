/*
 * Drives the customer screens end to end: the list TF_Set_Customer with its type tree, the editor
 * TF_Set_CustomerAdd, the picker TF_SelectKh, and the command that opens the list. The fixture
 * builds a small type tree and two salesmen, then loads them into a CategoryTrees that every
 * screen under test shares. Handlers given to ModalScript run inside the modal dialogs that open
 * next, one each and in order, so a test arranges its script before the click that opens a dialog.
 * ScriptedMessages logs every message and hands out queued answers to questions. Outcomes are
 * checked on the widgets and, through SQL, in the tables.
 */
#include "CategoryTreeView.h"
#include "TF_InputCustomer.h"
#include "TF_SelectKh.h"
#include "TF_Set_Customer.h"
#include "TF_Set_CustomerAdd.h"
#include "TF_Set_PersonnelAdd.h"
#include "commandregistry.h"
#include "customercars.h"
#include "datagrid.h"
#include "hostedform.h"
#include "masterdataopeners.h"
#include "messages.h"
#include "modals.h"
#include "numberedit.h"
#include "pickers.h"
#include "rightstable.h"
#include "sql.h"
#include "sqllist.h"
#include "sqllistmodel.h"
#include "testsupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

// Lets googletest print QString values in failure output as quoted text.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Sorts a copy, so that a comparison does not depend on the order rows are listed in.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

// Shows a window and makes it the active one, so that focus moves.
void activate(QWidget* w) {
    w->show();
    QApplication::setActiveWindow(w);
    QApplication::processEvents();
}

// 所有客户 ─┬ 个人 ── 出租车
//           └ 单位
// and two salesmen, one of them no longer active.
class CustomerScreens : public ::testing::Test {
protected:
    // Clearing Customer_Type first leaves exactly the four nodes below. trees.loadAll must come
    // after the inserts, because the screens read the loaded trees, not the table.
    void SetUp() override {
        Sql::exec(db(), "delete from Customer_Type");
        node(1, "0", "00000001", "所有客户");
        node(2, "00000001", "00000002", "个人");
        node(3, "00000002", "00000003", "出租车");
        node(4, "00000001", "00000004", "单位");
        Sql::exec(db(), "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
                        "values('00001','张三',0)");
        Sql::exec(db(), "insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
                        "values('00002','李四',1)");
        // The screens get &trees, so a change one screen makes to the tree is seen by the others
        // through this object.
        trees.loadAll(db());
    }
    QSqlDatabase db() { return set.db(); }
    // Reads one integer from a query; the count checks below use it.
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }
    // Reads one money value from a query, for comparison with Currency values.
    Currency money(const QString& sql, const QVariantList& params = {}) {
        return Currency::fromVariant(Sql::scalar(db(), sql, params));
    }
    // Father_Num holds the parent's Child_Num, and "0" marks the top node "所有客户". Folder and
    // FileType are always 0.
    void node(int id, const char* father, const char* code, const char* name) {
        Sql::exec(db(),
                  "insert into Customer_Type(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                  "values(:v0,:v1,:v2,:v3,0,0)",
                  {id, father, code, QString::fromUtf8(name)});
    }
    // A customer row for add(). The defaults give an active, ordinary customer with no plate and a
    // zero opening balance.
    struct Customer {
        const char* code;
        const char* name;
        const char* type;
        bool stop = false;
        bool repair = false;
        const char* plate = "";
        Currency opening = {};
    };
    // Saves through Customers::add, the path the screens use, rather than by raw SQL. A failing
    // ASSERT here ends only this helper, with the code in the failure text.
    void add(const Customer& c) {
        Customers::CustomerRecord r;
        r.C_ID = c.code;
        r.C_Name = QString::fromUtf8(c.name);
        r.C_Type = c.type;
        r.C_Stop = c.stop;
        r.setRepairCustomer(c.repair);
        r.CarNO = QString::fromUtf8(c.plate);
        r.Customer_Qcje = c.opening;
        ASSERT_FALSE(Customers::add(db(), r)) << c.code;
    }
    // The newest logged message, or null when none was logged; used only to explain a failure.
    const ScriptedMessages::Entry* last() { return messages.log.empty() ? nullptr : &messages.log.back(); }

    TestAccountSet set;
    CategoryTrees trees;
    ScriptedMessages messages;
};

// The type panel of an editor: the node chosen as the operator chooses it.
void chooseType(TF_Set_CustomerAdd& d, const QString& code) {
    // Opens the type panel, makes the node current and takes it with Return, as the operator
    // would. The tests check that the panel closes afterwards.
    d.C_TypeButton->click();
    EXPECT_TRUE(d.Panel1->isVisible());
    d.RzTreeView1->setCurrentItem(d.RzTreeView1->findCode(code));
    QTest::keyClick(d.RzTreeView1, Qt::Key_Return);
}

// The script hands each dialog over as a QDialog. This cast checks that it is the customer editor
// and records a failure that names the class actually shown.
TF_Set_CustomerAdd& editorOf(QDialog& d) {
    auto* editor = qobject_cast<TF_Set_CustomerAdd*>(&d);
    if (!editor) ADD_FAILURE() << "not the customer editor: " << d.metaObject()->className();
    return *editor;
}

} // namespace

// ------------------------------------------------------------ list + editor

TEST_F(CustomerScreens, ACustomerAddedInTheEditorShowsUnderItsTypeAndInThePicker) {
    // A long name, to show that all of it is stored.
    const QString name = QString::fromUtf8("北京市朝阳区东三环出租汽车运输有限责任公司第三分公司");
    TF_Set_Customer list(set.dm(), messages, &trees);
    // A new list reads no rows until a type is clicked or a search runs.
    EXPECT_EQ(list.rowCount(), 0) << "opening the tab lists nothing";
    list.RzTreeView1->setCurrentItem(list.RzTreeView1->findCode("00000002")); // 个人
    EXPECT_EQ(list.rowCount(), 0);

    ModalScript script;
    // Runs inside the editor that SpeedButton5 opens on the next line but one.
    script.then([&](QDialog& dialog) {
        TF_Set_CustomerAdd& d = editorOf(dialog);
        EXPECT_EQ(d.windowTitle(), "添加客户");
        // The next free code when no customer exists yet.
        EXPECT_EQ(d.C_ID->text(), "00001");
        EXPECT_TRUE(d.C_ID->isEnabled());
        EXPECT_TRUE(d.Customer_Qcje->isEnabled());
        EXPECT_EQ(d.Customer_Qcje->text(), "0.00");
        // 李四 has Personnel_Stop=1, so the combo holds only the blank entry and 张三.
        EXPECT_EQ(d.C_Personnel_Name->count(), 2) << "an empty entry and the active salesman";
        EXPECT_EQ(d.C_Personnel_Name->currentText(), "");
        // With CheckBox3 off, a successful save closes the editor.
        d.CheckBox3->setChecked(false);
        // The spaces around the name are trimmed on save, as the check of C_Name below shows.
        d.C_Name->setText("  " + name + "  ");
        d.C_Tel->setText("010-65001234");
        chooseType(d, "00000003"); // 出租车, under 个人
        EXPECT_EQ(d.C_Type->text(), "出租车");
        EXPECT_FALSE(d.Panel1->isVisible());
        d.C_Personnel_Name->setCurrentText("张三");
        // The raw Currency values in this file count ten-thousandths, so 1234.56 becomes 12345600.
        // The opening balance also becomes C_Money and the due amount YS_je in PJ_CK.
        d.Customer_Qcje->setText("1234.56");
        d.Button1->click();
    });
    list.SpeedButton5->click();

    // No message at all means the save went through without a refusal.
    EXPECT_TRUE(messages.log.empty()) << (last() ? last()->text.toStdString() : "");
    // The list was showing 个人; the new customer belongs to its child 出租车 and is still listed.
    EXPECT_EQ(list.listedCodes(), QStringList{"00001"}) << "listed under 个人 through its child type";
    EXPECT_EQ(list.currentCode(), "00001");
    EXPECT_EQ(Sql::scalar(db(), "select C_Name from CustomerBasic where C_ID='00001'").toString(), name);
    EXPECT_EQ(Sql::scalar(db(), "select C_Type from CustomerBasic where C_ID='00001'").toString(),
              "00000003");
    EXPECT_EQ(Sql::scalar(db(), "select C_Personnel_Name from CustomerBasic").toString(), "张三");
    EXPECT_EQ(money("select Customer_Qcje from CustomerBasic"), Currency::fromRaw(12345600));
    EXPECT_EQ(money("select C_Money from CustomerBasic"), Currency::fromRaw(12345600));
    EXPECT_EQ(money("select YS_je from PJ_CK where C_id='00001'"), Currency::fromRaw(12345600));

    // The picker finds it by part of its name and hands it back.
    script.then([&](QDialog& dialog) {
        auto& picker = static_cast<TF_SelectKh&>(dialog);
        EXPECT_EQ(picker.listedCodes(), QStringList{"00001"});
        // BitBtn2 takes the current row, so pickCustomer returns that customer.
        picker.BitBtn2->click();
    });
    // "朝阳区" is the initial search text and matches the middle of the name.
    const auto chosen = Pickers::pickCustomer(nullptr, set.dm(), QString::fromUtf8("朝阳区"));
    ASSERT_TRUE(chosen.has_value());
    EXPECT_EQ(chosen->C_ID, "00001");
    EXPECT_EQ(chosen->C_Name, name);
    // The picker returns the type's name in NoteName together with the customer.
    EXPECT_EQ(chosen->NoteName, "出租车");
    EXPECT_EQ(chosen->C_Money, Currency::fromRaw(12345600));
}

TEST_F(CustomerScreens, ATypeListsItsOwnAndItsDescendantsCustomers) {
    add({"00001", "刘一", "00000002"});
    add({"00002", "陈二", "00000003"});
    add({"00003", "张三", "00000004"});
    add({"00004", "李四", "00000003", true});
    // Type 99999999 has no node, so this customer belongs to no type in the tree.
    add({"00005", "王五", "99999999"}); // its type is gone
    TF_Set_Customer list(set.dm(), messages, &trees);
    struct Case {
        // When type is null, the case types search into AdvEdit1 and presses Return.
        const char* type; // nullptr: the search box
        const char* search;
        bool showDisabled;
        QStringList codes;
    };
    // The top node lists every active customer, even 00005 whose type is gone. 00004 is disabled,
    // so it shows only while CheckBox1 is ticked. A disabled customer cannot be found by its code
    // while the box is off.
    const std::vector<Case> cases{
        {"00000001", "", false, {"00001", "00002", "00003", "00005"}},
        {"00000002", "", false, {"00001", "00002"}},
        {"00000003", "", false, {"00002"}},
        {"00000003", "", true, {"00002", "00004"}},
        {"00000004", "", false, {"00003"}},
        {nullptr, "", false, {"00001", "00002", "00003", "00005"}},
        {nullptr, "", true, {"00001", "00002", "00003", "00004", "00005"}},
        {nullptr, "00004", false, {}},
        {nullptr, "李四", true, {"00004"}},
        {nullptr, "WW", false, {"00005"}}, // the short code of 王五
    };
    for (const Case& c : cases) {
        // A click toggles the box and, as the end of this test shows, searches again. So the test
        // clicks only when the box state differs from the case.
        if (list.CheckBox1->isChecked() != c.showDisabled) list.CheckBox1->click();
        if (c.type) {
            // A click on a type lists it even when it was the current one.
            QTreeWidgetItem* item = list.RzTreeView1->findCode(c.type);
            list.RzTreeView1->setCurrentItem(item);
            // setCurrentItem on the node that is already current changes nothing, so the test
            // emits itemClicked itself to make the list read that type.
            Q_EMIT list.RzTreeView1->itemClicked(item, 0);
        } else {
            list.AdvEdit1->setText(QString::fromUtf8(c.search));
            QTest::keyClick(list.AdvEdit1, Qt::Key_Return);
        }
        EXPECT_EQ(sorted(list.listedCodes()), c.codes)
            << (c.type ? c.type : c.search) << " " << c.showDisabled;
    }
    // The list shows each customer's type, and none for a type that is gone.
    list.AdvEdit1->clear();
    list.search();
    // locate makes the found row the grid's current row, which currentIndex reads next.
    ASSERT_TRUE(list.CustomerList->locate("C_ID", "00005"));
    // The type-name column is blank for a customer whose type has no node.
    EXPECT_EQ(list.DBGridEh1->displayText(list.DBGridEh1->currentIndex().row(),
                                          list.DBGridEh1->columnOfField("NoteName")),
              "");
    ASSERT_TRUE(list.CustomerList->locate("C_ID", "00002"));
    EXPECT_EQ(list.DBGridEh1->displayText(list.DBGridEh1->currentIndex().row(),
                                          list.DBGridEh1->columnOfField("NoteName")),
              "出租车");
    // "显示禁用客户" searches again.
    list.AdvEdit1->setText(QString::fromUtf8("李四"));
    // The box is set off without a signal, so the click turns it on and the search runs again with
    // 李四.
    list.CheckBox1->setChecked(false);
    list.CheckBox1->click();
    EXPECT_EQ(list.listedCodes(), QStringList{"00004"});
}

TEST_F(CustomerScreens, TypesInUseWithChildrenOrAtTheTopAreNotDeleted) {
    add({"00001", "刘一", "00000004"});
    struct Case {
        const char* code;
        const char* caption;
        const char* text;
    };
    // 00000004 holds 刘一; 00000002 and 00000001 have child types. The captions differ between the
    // two kinds of refusal.
    const std::vector<Case> cases{
        {"00000004", "系统信息", "该类型下有客户，不能删除！"},
        {"00000002", "信息提示", "该类型下有子类型不能删除!"},
        {"00000001", "信息提示", "该类型下有子类型不能删除!"},
    };
    // Each case answers yes to the delete question, so the second message is the refusal.
    TF_Set_Customer list(set.dm(), messages, &trees);
    for (const Case& c : cases) {
        messages.log.clear();
        messages.answer(true);
        list.RzTreeView1->setCurrentItem(list.RzTreeView1->findCode(c.code));
        list.SpeedButton3->click();
        // Exactly two messages: the question, then the refusal.
        ASSERT_EQ(messages.log.size(), 2u) << c.code;
        EXPECT_EQ(messages.log[0].text, "是否要删除该类型?");
        EXPECT_EQ(messages.log[0].caption, "系统提示");
        EXPECT_EQ(messages.log[1].caption, QString::fromUtf8(c.caption)) << c.code;
        EXPECT_EQ(messages.log[1].text, QString::fromUtf8(c.text)) << c.code;
        // After a refusal the node stays both in the tree widget and in the table.
        EXPECT_TRUE(list.RzTreeView1->findCode(c.code)) << c.code;
        EXPECT_EQ(count("select count(*) from Customer_Type where Child_Num=:v0", {c.code}), 1) << c.code;
    }

    // Once its customer is gone the type goes, and forms opened later no longer offer it.
    Sql::exec(db(), "delete from CustomerBasic");
    messages.answer(true);
    list.RzTreeView1->setCurrentItem(list.RzTreeView1->findCode("00000004"));
    list.SpeedButton3->click();
    EXPECT_FALSE(list.RzTreeView1->findCode("00000004"));
    EXPECT_EQ(count("select count(*) from Customer_Type where Child_Num='00000004'"), 0);
    // Checked after the list is closed: the shared trees have dropped the deleted node and still
    // hold the others.
    list.close();
    EXPECT_FALSE(trees.customerType.find("00000004"));
    EXPECT_TRUE(trees.customerType.find("00000003"));
}

TEST_F(CustomerScreens, TheOpeningBalanceBoxIsLockedOnceTheBalanceMoved) {
    // Both customers start with their opening balance equal to C_Money.
    add({"00001", "刘一", "00000002", false, false, "", Currency::fromUnits(100)});
    add({"00002", "陈二", "00000002", false, false, "", Currency::fromUnits(50)});
    // 刘一's opening balance has four decimals, as an older set may hold it.
    Sql::exec(db(), "update CustomerBasic set Customer_Qcje=100.1234,C_Money=100.1234 where C_ID='00001'");
    Sql::exec(db(), "update PJ_CK set YS_je=100.1234 where C_id='00001'");
    // A sale of 30 on account moved 陈二's balance.
    Sql::exec(db(), "update CustomerBasic set C_Money=80 where C_ID='00002'");
    struct Case {
        const char* code;
        bool locked;
        Currency expectedOpening;
        Currency expectedBalance;
        Currency expectedDue;
        Currency expectedPaid;
    };
    // 刘一 is changed to a prepayment of 20.51; 陈二 keeps what he had.
    const std::vector<Case> cases{
        {"00001", false, Currency::fromRaw(-205100), Currency::fromRaw(-205100), Currency(),
         Currency::fromRaw(205100)},
        {"00002", true, Currency::fromUnits(50), Currency::fromUnits(80), Currency::fromUnits(50),
         Currency()},
    };
    TF_Set_Customer list(set.dm(), messages, &trees);
    // search lists all active customers, so both can be located.
    list.search();
    for (const Case& c : cases) {
        ASSERT_TRUE(list.CustomerList->locate("C_ID", c.code));
        // A fresh script for each case; SpeedButton7 opens the edit dialog for the current row.
        ModalScript script;
        script.then([&](QDialog& dialog) {
            TF_Set_CustomerAdd& d = editorOf(dialog);
            EXPECT_EQ(d.windowTitle(), "修改客户");
            // In an edit the code cannot change, and the go-on-adding tick is hidden.
            EXPECT_FALSE(d.C_ID->isEnabled());
            EXPECT_TRUE(d.CheckBox3->isHidden());
            EXPECT_EQ(d.C_Type->text(), "个人");
            EXPECT_EQ(d.Customer_Qcje->isEnabled(), !c.locked) << c.code;
            if (!c.locked) {
                // Without focus the box shows two decimals.
                EXPECT_EQ(d.Customer_Qcje->text(), "100.12");
                // The dialog must be the active window for setFocus to take effect and the box to
                // switch to its full value.
                QApplication::setActiveWindow(&d);
                d.Customer_Qcje->setFocus();
                EXPECT_EQ(d.Customer_Qcje->text(), "100.1234") << "every stored decimal while editing";
                d.Customer_Qcje->setText("-20.51");
            }
            // Each edit also renames the customer, which proves the save reached the row even when
            // the balance box was locked.
            d.C_Name->setText(d.C_Name->text() + QString::fromUtf8("（改）"));
            d.Button1->click();
        });
        list.SpeedButton7->click();
        EXPECT_TRUE(messages.log.empty()) << c.code;
        EXPECT_EQ(list.currentCode(), c.code);
        EXPECT_TRUE(Sql::scalar(db(), "select C_Name from CustomerBasic where C_ID=:v0", {c.code})
                        .toString()
                        .endsWith(QString::fromUtf8("（改）")));
        EXPECT_EQ(money("select Customer_Qcje from CustomerBasic where C_ID=:v0", {c.code}),
                  c.expectedOpening)
            << c.code;
        EXPECT_EQ(money("select C_Money from CustomerBasic where C_ID=:v0", {c.code}), c.expectedBalance)
            << c.code;
        EXPECT_EQ(money("select YS_je from PJ_CK where C_id=:v0", {c.code}), c.expectedDue) << c.code;
        EXPECT_EQ(money("select SS_je from PJ_CK where C_id=:v0", {c.code}), c.expectedPaid) << c.code;
        // The edit rewrites the customer's single PJ_CK row rather than adding another one.
        EXPECT_EQ(count("select count(*) from PJ_CK where C_id=:v0", {c.code}), 1) << c.code;
    }
}

TEST_F(CustomerScreens, AnEditKeepsHiddenColumnsClearsAGoneSalesmanAndWritesTheRepairTick) {
    // The plate is kept on the customer, and the editor does not show it.
    add({"00001", "刘一", "00000002", false, false, "冀A12345"});
    // C_Birthday is not on the form, and 李四 is a stopped salesman.
    Sql::exec(db(), "update CustomerBasic set C_Personnel_Name='李四',C_Birthday='1980-05-06'");
    TF_Set_Customer list(set.dm(), messages, &trees);
    activate(&list);
    list.search();
    ModalScript script;
    // The editor shows no salesman for the stopped one. Ticking C_ZT makes this a repair customer.
    script.then([&](QDialog& dialog) {
        TF_Set_CustomerAdd& d = editorOf(dialog);
        EXPECT_EQ(d.C_Personnel_Name->currentText(), "") << "李四 is no longer active";
        EXPECT_FALSE(d.C_ZT->isChecked());
        d.C_ZT->setChecked(true);
        d.Button1->click();
    });
    // A double click on the code, which stays in place when the list scrolls.
    QTableView* frozen = list.DBGridEh1->frozenView();
    ASSERT_TRUE(frozen);
    const QPoint code = frozen->visualRect(list.DBGridEh1->model()->index(0, 0)).center();
    // A click first makes the row current, then the double click opens its editor.
    QTest::mouseClick(frozen->viewport(), Qt::LeftButton, {}, code);
    QTest::mouseDClick(frozen->viewport(), Qt::LeftButton, {}, code);
    // Exactly one dialog opened, and it was the edit dialog.
    ASSERT_EQ(script.titles(), QStringList{"修改客户"});
    QSqlQuery q = Sql::exec(db(), "select C_ZT,C_Personnel_Name,CarNO,C_Birthday from CustomerBasic");
    ASSERT_TRUE(q.next());
    // The repair tick is stored as the text "维修客户". The salesman is cleared, and the columns the
    // form does not show keep their values.
    EXPECT_EQ(q.value(0).toString(), "维修客户");
    EXPECT_EQ(q.value(1).toString(), "");
    EXPECT_EQ(q.value(2).toString(), "冀A12345");
    EXPECT_EQ(q.value(3).toString(), "1980-05-06");
}

// "编辑单位" beside the salesman adds an employee in the employee editor, who
// becomes the salesman; leaving that editor keeps the salesman chosen.
TEST_F(CustomerScreens, TheEditorsEmployeeButtonAddsTheSalesmanOnTheSpot) {
    TF_Set_CustomerAdd d(set.dm(), messages);
    d.setTree(trees.customerType);
    activate(&d);
    // The button is usable in a standalone editor too.
    ASSERT_TRUE(d.AddEmployeeButton->isEnabled());
    {
        ModalScript script;
        // Runs inside the employee editor that AddEmployeeButton opens; its own go-on tick is
        // hidden.
        script.then<TF_Set_PersonnelAdd>([](TF_Set_PersonnelAdd& e) {
            EXPECT_TRUE(e.CheckBox3->isHidden()) << "one employee, then back";
            // The spaces around the name are trimmed, as the exact-name count below proves.
            e.AdvEdit2->setText(" 孙经办 ");
            e.Button1->click();
        });
        d.AddEmployeeButton->click();
    }
    // The new employee becomes the selected salesman right away.
    EXPECT_EQ(d.C_Personnel_Name->currentText(), "孙经办");
    EXPECT_EQ(count("select count(*) from PersonnelBasic where Personnel_Name='孙经办'"), 1);
    {
        ModalScript script;
        // The second time the employee editor is simply cancelled.
        script.thenDone(QDialog::Rejected);
        d.AddEmployeeButton->click();
    }
    // Cancelling leaves the salesman chosen earlier in place.
    EXPECT_EQ(d.C_Personnel_Name->currentText(), "孙经办");
    EXPECT_TRUE(messages.log.empty());
}

TEST_F(CustomerScreens, TheEditorRefusesWithItsMessageAndFocusesTheBox) {
    add({"00001", "刘一", "00000002"});
    // 00001 becomes the default customer, so a second default is refused further down.
    Sql::exec(db(), "update CustomerBasic set mr=1");
    TF_Set_CustomerAdd d(set.dm(), messages);
    d.setTree(trees.customerType);
    // With the tick off, the final good save closes the dialog.
    d.CheckBox3->setChecked(false);
    // Shown and active, so the focus checks can succeed.
    activate(&d);
    struct Step {
        std::function<void()> prepare;
        const char* message;
        QWidget* focus;
    };
    // Each step fixes the previous problem and leaves the next one, so the steps must run in this
    // order: empty code, missing name, missing type, a taken code, a second default, a bad amount.
    // For "12.3.4" only the start of the message is checked.
    const std::vector<Step> steps{
        {[&] { d.C_ID->setText("  "); }, "客户编号不能为空，请重新输入！", d.C_ID},
        {[&] { d.C_ID->setText("00001"); }, "客户名称不能为空，请重新输入！", d.C_Name},
        {[&] { d.C_Name->setText(QString::fromUtf8("天津港保税区汽车配件贸易有限公司")); },
         "客户类型不能为空，请重新输入！", d.C_Type},
        {[&] { chooseType(d, "00000004"); }, "该客户编号已经存在，请重新输入！", d.C_ID},
        {[&] {
             d.C_ID->setText("00002");
             d.mr->setChecked(true);
         },
         "默认客户已经存在，请重新输入！", d.mr},
        {[&] {
             d.mr->setChecked(false);
             d.Customer_Qcje->setText("12.3.4");
         },
         nullptr, d.Customer_Qcje},
    };
    for (const Step& s : steps) {
        messages.log.clear();
        s.prepare();
        d.Button1->click();
        // Each refusal shows one message, with the same caption every time.
        ASSERT_EQ(messages.log.size(), 1u) << (s.message ? s.message : "money");
        EXPECT_EQ(messages.log[0].caption, "系统信息");
        if (s.message)
            EXPECT_EQ(messages.log[0].text, QString::fromUtf8(s.message));
        else
            EXPECT_TRUE(messages.log[0].text.startsWith(QString::fromUtf8("期初建账")))
                << messages.log[0].text.toStdString();
        // Every refusal moves focus to the box at fault and keeps the dialog open with nothing
        // saved.
        EXPECT_EQ(QApplication::focusWidget(), s.focus) << (s.message ? s.message : "money");
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(count("select count(*) from CustomerBasic"), 1);
    }
    // -0.5 is accepted and stored as raw -5000; the type chosen in an earlier step is saved too.
    d.Customer_Qcje->setText("-0.5");
    d.Button1->click();
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(money("select Customer_Qcje from CustomerBasic where C_ID='00002'"), Currency::fromRaw(-5000));
    EXPECT_EQ(Sql::scalar(db(), "select C_Type from CustomerBasic where C_ID='00002'").toString(),
              "00000004");
}

TEST_F(CustomerScreens, GoingOnAddingKeepsTypeAndSalesmanAndShowsEachNewCustomer) {
    add({"00001", "刘一", "00000002"});
    TF_Set_Customer list(set.dm(), messages, &trees);
    list.search();
    ModalScript script;
    script.then([&](QDialog& dialog) {
        TF_Set_CustomerAdd& d = editorOf(dialog);
        // With CheckBox3 ticked, a save keeps the editor open for the next customer.
        d.CheckBox3->setChecked(true);
        d.C_Name->setText(QString::fromUtf8("石家庄长安区顺达汽车修理厂"));
        chooseType(d, "00000004");
        d.C_Personnel_Name->setCurrentText("张三");
        d.Customer_Qcje->setText("300");
        d.mr->setChecked(true);
        d.Button1->click();
        EXPECT_TRUE(d.isVisible()) << "the editor stays for the next customer";
        // The code moves on to 00003. Name, opening balance and the default tick are reset, while
        // type and salesman are kept.
        EXPECT_EQ(d.C_ID->text(), "00003");
        EXPECT_EQ(d.C_Name->text(), "");
        EXPECT_EQ(d.Customer_Qcje->value(), Currency());
        EXPECT_FALSE(d.mr->isChecked());
        EXPECT_EQ(d.C_Type->text(), "单位");
        EXPECT_EQ(d.C_Personnel_Name->currentText(), "张三");
        // The list already shows the new customer and makes it the current row, while the editor
        // stays open.
        EXPECT_EQ(list.listedCodes(), (QStringList{"00001", "00002"})) << "the list shows it at once";
        EXPECT_EQ(list.currentCode(), "00002");
        d.C_Name->setText(QString::fromUtf8("保定市莲池区"));
        d.Button1->click();
        // The second save, 00003, is listed as well.
        EXPECT_EQ(list.rowCount(), 3);
        d.reject(); // nothing typed since the last save: no question
    });
    list.SpeedButton5->click();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(Sql::scalar(db(), "select C_Type from CustomerBasic where C_ID='00003'").toString(),
              "00000004");
    EXPECT_EQ(Sql::scalar(db(), "select C_Personnel_Name from CustomerBasic where C_ID='00003'").toString(),
              "张三");
    // The reset default tick leaves 00002 as the only default customer.
    EXPECT_EQ(count("select count(*) from CustomerBasic where mr<>0"), 1);
}

TEST_F(CustomerScreens, ACustomerIsDeletedOnlyWithoutBusinessAndAfterTheQuestion) {
    // 刘一 has an opening balance, and so a PJ_CK row, but no business.
    add({"00001", "刘一", "00000002", false, false, "", Currency::fromUnits(120)});
    add({"00002", "陈二", "00000002"});
    // A StockChange row that names 陈二 counts as business, so he cannot be deleted.
    Sql::exec(db(), "insert into StockChange(DW_ID,DW_Name,Zt) values('00002','陈二',4)");
    TF_Set_Customer list(set.dm(), messages, &trees);
    list.search();

    ASSERT_TRUE(list.CustomerList->locate("C_ID", "00002"));
    list.SpeedButton8->click();
    // The refusal comes as a plain information message, with no question before it.
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "information");
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    EXPECT_EQ(messages.log[0].text, "该客户已经有往来账务，不能删除！");

    // The first pass answers no and keeps the customer; the second answers yes. Yes removes the
    // customer together with his PJ_CK row.
    for (bool yes : {false, true}) {
        messages.log.clear();
        messages.answer(yes);
        ASSERT_TRUE(list.CustomerList->locate("C_ID", "00001"));
        list.SpeedButton8->click();
        ASSERT_EQ(messages.log.size(), 1u);
        EXPECT_EQ(messages.log[0].kind, "question");
        EXPECT_EQ(messages.log[0].caption, "系统提示");
        EXPECT_EQ(messages.log[0].text, "是否要删除该客户信息吗?\n客户编号：00001\n客户名称：刘一");
        EXPECT_EQ(count("select count(*) from CustomerBasic where C_ID='00001'"), yes ? 0 : 1);
        EXPECT_EQ(count("select count(*) from PJ_CK where C_id='00001'"), yes ? 0 : 1);
    }
    // Only 陈二 remains listed.
    EXPECT_EQ(list.listedCodes(), QStringList{"00002"});
}

TEST_F(CustomerScreens, TheListsKeysStatusBarAndMenus) {
    add({"00001", "刘一", "00000002"});
    TF_Set_Customer list(set.dm(), messages, &trees);
    activate(&list); // shown with nothing listed yet: no read of rows, no message
    EXPECT_EQ(list.rowCount(), 0);
    EXPECT_EQ(list.windowTitle(), "客户信息");
    EXPECT_EQ(list.objectName(), "F_Set_Customer");
    EXPECT_EQ(list.StatusBar1->text(), "  F2-添加 F3-修改 F4-删除 F5-导出 F6-打印 Esc-退出");
    // The import button is enabled even on an empty list.
    EXPECT_TRUE(list.SpeedButton11->isEnabled()) << "the import opens its own screen";
    QStringList menu;
    // Separators are skipped, so only the captions of the six commands are compared.
    for (QAction* a : list.PopupMenu1->actions())
        if (!a->isSeparator()) menu << a->text();
    EXPECT_EQ(menu, (QStringList{"添加客户", "修改客户", "删除客户", "导    出", "打    印", "设置显示列"}));

    // Passes the key straight to the list's key handler, then runs events so any dialog it opens
    // is handled.
    auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        list.FormKeyDown(&e);
        QApplication::processEvents();
    };
    ModalScript script;
    // An empty list: F3 and F4 do nothing; F2 adds.
    key(Qt::Key_F3);
    key(Qt::Key_F4);
    EXPECT_TRUE(messages.log.empty());
    // thenDone closes the next dialog with the given result, so F2's add dialog is cancelled.
    script.thenDone(QDialog::Rejected);
    key(Qt::Key_F2);
    // Listing 00001 makes F3 edit it and F4 ask about it.
    list.search();
    script.thenDone(QDialog::Rejected);
    key(Qt::Key_F3);
    EXPECT_EQ(script.titles(), (QStringList{"添加客户", "修改客户"}));
    // The delete is answered no, so only the question is checked.
    messages.answer(false);
    key(Qt::Key_F4);
    EXPECT_EQ(messages.log.back().text, "是否要删除该客户信息吗?\n客户编号：00001\n客户名称：刘一");
}

// ------------------------------------------------------------------ picker

TEST_F(CustomerScreens, EnterInThePickersSearchBoxFollowsWhatItFinds) {
    // Four customers share "王". 00003 is disabled, and 00004 has a type with no node. 00001 and
    // 00005 have plates.
    add({"00001", "王师傅", "00000002", false, true, "冀A12345"});
    add({"00002", "王小二", "00000003"});
    add({"00003", "王老五", "00000002", true, true});  // disabled
    add({"00004", "王大锤", "99999999", false, true}); // its type is gone
    add({"00005", "赵六", "00000004", false, true, "冀A66666"});
    struct Case {
        const char* text;
        bool repair;
        QStringList listed; // after Enter
        const char* chosen; // nullptr: the picker stays open
        const char* focus;  // where the focus is when it stays open
    };
    // Several matches move the focus to the grid. A single match, as for "王" in repair mode or the
    // plate, is chosen at once. No match returns focus to the search box with its text selected. A
    // disabled customer or one whose type is gone is not found. An empty search in repair mode
    // lists only the repair customers whose types exist.
    const std::vector<Case> cases{
        {"王", false, {"00001", "00002"}, nullptr, "DBGridEh1"},
        {"王", true, {"00001"}, "00001", nullptr},
        {"冀A12345", false, {"00001"}, "00001", nullptr},
        {"00003", false, {}, nullptr, "AdvEdit1"},
        {"王大锤", false, {}, nullptr, "AdvEdit1"},
        {"", true, {"00001", "00005"}, nullptr, "DBGridEh1"},
    };
    for (const Case& c : cases) {
        ModalScript script;
        script.then([&](QDialog& dialog) {
            auto& picker = static_cast<TF_SelectKh&>(dialog);
            EXPECT_EQ(picker.windowTitle(), "选择客户");
            EXPECT_GE(picker.DBGridEh1->columnOfField("CarNO"), 0)
                << "a plate finds in both modes: 车牌号码 shows";
            // Activation is needed so the focus checks below see the picker's widgets.
            QApplication::setActiveWindow(&picker);
            picker.AdvEdit1->setFocus();
            QTest::keyClick(picker.AdvEdit1, Qt::Key_Return);
            if (!c.chosen) {
                EXPECT_EQ(sorted(picker.listedCodes()), c.listed) << c.text;
                EXPECT_TRUE(picker.isVisible()) << c.text;
                ASSERT_TRUE(QApplication::focusWidget()) << c.text;
                EXPECT_EQ(QApplication::focusWidget()->objectName(), c.focus) << c.text;
                if (QString::fromLatin1(c.focus) == "AdvEdit1")
                    EXPECT_EQ(picker.AdvEdit1->selectedText(), picker.AdvEdit1->text()) << c.text;
                // BitBtn5 closes the picker without a choice, so pickCustomer returns no value.
                picker.BitBtn5->click();
            }
        });
        // The text is the picker's initial search; the last argument switches repair mode.
        const auto chosen = Pickers::pickCustomer(nullptr, set.dm(), QString::fromUtf8(c.text), c.repair);
        EXPECT_EQ(chosen.has_value(), c.chosen != nullptr) << c.text;
        if (chosen && c.chosen) EXPECT_EQ(chosen->C_ID, c.chosen) << c.text;
    }
}

TEST_F(CustomerScreens, ThePickerChoosesByKeysAndItsTreeIgnoresRepairMode) {
    add({"00001", "王师傅", "00000002", false, true});
    add({"00002", "王小二", "00000003"});
    add({"00003", "王老五", "00000004", false, true});
    TF_SelectKh picker(set.dm(), messages);
    picker.setTree(trees.customerType);
    // In repair mode a search lists only the repair customers, 00001 and 00003.
    picker.setRepairMode(true);
    picker.BitBtn1Click();
    EXPECT_EQ(sorted(picker.listedCodes()), (QStringList{"00001", "00003"}));
    // 个人 with its child type: every active customer, repair or not.
    picker.RzTreeView1->setCurrentItem(picker.RzTreeView1->findCode("00000002"));
    EXPECT_EQ(sorted(picker.listedCodes()), (QStringList{"00001", "00002"}));

    activate(&picker);
    picker.AdvEdit1->setFocus();
    // The first listed row is current once the picker shows.
    EXPECT_EQ(picker.currentCode(), "00001");
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Down);
    EXPECT_EQ(picker.currentCode(), "00002") << "Down in the search box moves the list";
    EXPECT_EQ(QApplication::focusWidget(), picker.AdvEdit1);
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Up);
    EXPECT_EQ(picker.currentCode(), "00001");
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Down);
    // Down moves the current row to 00002 again, then Space takes it and closes the picker as
    // accepted.
    QTest::keyClick(picker.AdvEdit1, Qt::Key_Space);
    EXPECT_FALSE(picker.isVisible());
    EXPECT_EQ(picker.result(), QDialog::Accepted);
    ASSERT_TRUE(picker.chosen().has_value());
    EXPECT_EQ(picker.chosen()->C_ID, "00002");
    EXPECT_EQ(picker.AdvEdit1->text(), "") << "Space chose; it typed nothing";

    // F8 in the grid, with nothing listed, keeps the picker open.
    TF_SelectKh empty(set.dm(), messages);
    empty.AdvEdit1->setText(QString::fromUtf8("无此客户"));
    empty.BitBtn1Click();
    activate(&empty);
    empty.DBGridEh1->setFocus();
    // F8 in an empty grid has no row to take, so the picker stays open; Escape then rejects it.
    QTest::keyClick(empty.DBGridEh1, Qt::Key_F8);
    EXPECT_TRUE(empty.isVisible());
    QTest::keyClick(empty.DBGridEh1, Qt::Key_Escape);
    EXPECT_FALSE(empty.isVisible());
    EXPECT_EQ(empty.result(), QDialog::Rejected);
}

// The picker's 车牌号码 shows the cars the car editor keeps for the
// customer (their plates joined), the plate stored on the customer where he
// has none; a car's plate finds its customer. The sale's picker (not in
// repair mode) finds by plate too and shows the plates alike.
TEST_F(CustomerScreens, ThePickerShowsTheCustomersCars) {
    add({"00001", "王师傅", "00000002", false, true});
    add({"00002", "王小二", "00000002", false, true});
    add({"00003", "王老五", "00000002", false, true, "冀C33333"});
    // Two cars for 00001 and one for 00003. 00002 has neither cars nor a plate.
    for (const auto& [customer, plate] :
         {std::pair{"00001", "冀A11111"}, std::pair{"00001", "冀A22222"}, std::pair{"00003", "冀C44444"}}) {
        CustomerCars::CarRecord car;
        car.customerId = QString::fromLatin1(customer);
        car.plate = QString::fromUtf8(plate);
        // save returns no value on success.
        ASSERT_FALSE(CustomerCars::save(db(), car));
    }
    struct Case {
        const char* search;
        QStringList shown; // code and plates, by code
    };
    // Plates are joined with "、". 00003's own plate 冀C33333 is not shown because it has a car. A
    // search for part of a car's plate finds that car's customer alone.
    const Case cases[] = {
        {"", {"00001 冀A11111、冀A22222", "00002 ", "00003 冀C44444"}},
        {"A2222", {"00001 冀A11111、冀A22222"}},
        {"C4444", {"00003 冀C44444"}},
    };
    // Each case runs in repair mode and in sale mode, with a fresh picker each time.
    for (const bool repair : {true, false})
        for (const Case& c : cases) {
            SCOPED_TRACE(repair ? "repair mode" : "sale");
            TF_SelectKh picker(set.dm(), messages);
            picker.setTree(trees.customerType);
            picker.setRepairMode(repair);
            picker.AdvEdit1->setText(QString::fromUtf8(c.search));
            picker.BitBtn1Click();
            const int plateColumn = picker.DBGridEh1->columnOfField("CarNO");
            ASSERT_GE(plateColumn, 0);
            EXPECT_FALSE(picker.DBGridEh1->isColumnHidden(plateColumn));
            EXPECT_EQ(picker.DBGridEh1->model()->headerData(plateColumn, Qt::Horizontal).toString(),
                      "车牌号码");
            QStringList shown;
            // Each row becomes "code plates", sorted, so the comparison ignores row order.
            for (int r = 0; r < picker.rowCount(); ++r)
                shown << picker.DBGridEh1->displayText(r, picker.DBGridEh1->columnOfField("C_ID")) + ' ' +
                             picker.DBGridEh1->displayText(r, plateColumn);
            shown.sort();
            EXPECT_EQ(shown, c.shown) << c.search;
        }
}

TEST_F(CustomerScreens, ThePickerAddsAndEditsOnTheSpot) {
    add({"00001", "王师傅", "00000002"});
    // 00001 is the default customer.
    Sql::exec(db(), "update CustomerBasic set mr=1");
    TF_SelectKh picker(set.dm(), messages);
    picker.setTree(trees.customerType);
    picker.BitBtn1Click();
    ModalScript script;
    script.then([&](QDialog& dialog) {
        TF_Set_CustomerAdd& d = editorOf(dialog);
        EXPECT_EQ(d.windowTitle(), "添加客户");
        // The go-on tick is hidden when the editor is opened from the picker.
        EXPECT_TRUE(d.CheckBox3->isHidden()) << "one customer at a time";
        d.C_Name->setText(QString::fromUtf8("邯郸市丛台区宏达物流"));
        chooseType(d, "00000004");
        d.Button1->click();
    });
    // F9 on the picker opens the add dialog. Afterwards the new 00002 is current, and both
    // customers are listed.
    QTest::keyClick(&picker, Qt::Key_F9);
    EXPECT_EQ(picker.currentCode(), "00002");
    EXPECT_EQ(picker.rowCount(), 2);

    // The default customer edited from the picker stays the default one.
    ASSERT_TRUE(picker.CustomerList->locate("C_ID", "00001"));
    script.then([&](QDialog& dialog) {
        TF_Set_CustomerAdd& d = editorOf(dialog);
        EXPECT_EQ(d.windowTitle(), "修改客户");
        // The edit dialog opens with the default tick set.
        EXPECT_TRUE(d.mr->isChecked());
        d.C_Tel->setText("0311-88886666");
        d.Button1->click();
    });
    // BitBtn4 edits the current row. Afterwards 00001 stays current and stays the default.
    picker.BitBtn4->click();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(picker.currentCode(), "00001");
    EXPECT_EQ(count("select mr from CustomerBasic where C_ID='00001'"), 1);
    EXPECT_EQ(Sql::scalar(db(), "select C_Tel from CustomerBasic where C_ID='00001'").toString(),
              "0311-88886666");
}

// ------------------------------------------------------------------ rights

TEST_F(CustomerScreens, TheListOpensFromItsCommandOnlyWithTheCustomerRight) {
    CommandRegistry registry;
    Command c;
    c.name = "Setup.AdvShapeButton4";
    c.caption = "客户设置";
    c.right = serCustomers;
    c.target = "TF_Set_Customer";
    c.formName = "F_Set_Customer";
    c.hosting = Hosting::Docked;
    // Fields for docking and recent use; the test only checks the tab and the rights.
    c.recent = RecentEntry{"Setup", "AdvShapeButton4", "客户设置"};
    registry.add(c);
    // The command is disabled until an opener for its target is registered.
    EXPECT_FALSE(registry.isEnabled(c.name)) << "greyed until the screen is there";
    registerMasterDataOpeners(registry);
    EXPECT_TRUE(registry.isEnabled(c.name));

    QTabWidget tabs;
    tabs.addTab(new QWidget, "导航");
    TabHost host(&tabs);
    // The environment that run() uses to host the form: the data module, messages, the tab host
    // and the shared trees.
    CommandEnv env{&set.dm(), &messages, &host, nullptr, &trees};

    OperatorContext& ctx = set.dm().context();
    ctx.OperatorName = "clerk";
    // Every rights string becomes thirty '1's, so only the one character cleared below decides.
    for (QString& s : ctx.OperatorRights)
        s = QString(30, '1');
    // Index 7 is the eighth character of the first rights string.
    ctx.OperatorRights[0][7] = '0'; // U_Setup position 8
    // Without the right the command is refused with a noPermission message, and no tab opens.
    EXPECT_EQ(registry.run(c.name, env), CommandRegistry::Result::Refused);
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "noPermission");
    EXPECT_EQ(tabs.count(), 1);

    ctx.OperatorRights[0][7] = '1';
    // With the right, the list docks as a second tab, found under its form name.
    EXPECT_EQ(registry.run(c.name, env), CommandRegistry::Result::Ran);
    ASSERT_EQ(tabs.count(), 2);
    auto* list = qobject_cast<TF_Set_Customer*>(host.form("F_Set_Customer"));
    ASSERT_TRUE(list);
    // The docked list shows the shared type tree.
    EXPECT_TRUE(list->RzTreeView1->findCode("00000003"));
    // closeAll closes the hosted form and removes its tab.
    host.closeAll();
    EXPECT_EQ(tabs.count(), 1);
}

// ------------------------------------------------- a fresh set, the list re-read

// A fresh set has no customer type, only "所有客户": the editor says where
// types are made, both when the top node is taken and when saving.
TEST_F(CustomerScreens, WithoutATypeTheEditorSaysWhereTypesAreMade) {
    // Only the top node remains, and the trees are reloaded to match.
    Sql::exec(db(), "delete from Customer_Type where Child_Num<>'00000001'");
    trees.loadAll(db());
    TF_Set_CustomerAdd d(set.dm(), messages);
    d.setTree(trees.customerType);
    activate(&d);
    d.CheckBox3->setChecked(false);
    d.C_Name->setText(QString::fromUtf8("第一位客户"));
    // Taking the top node shows where to make types and leaves C_Type empty.
    chooseType(d, "00000001");
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    EXPECT_EQ(messages.log[0].text, "请先在左侧“客户类型”中增加客户类型");
    EXPECT_EQ(d.C_Type->text(), "");
    // The panel is closed by hand, since the refused choice leaves it open.
    d.closePanel();
    // Saving with no type repeats the message and moves focus to C_Type; nothing is saved.
    d.Button1->click();
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[1].text, "请先在左侧“客户类型”中增加客户类型");
    EXPECT_EQ(QApplication::focusWidget(), d.C_Type);
    EXPECT_EQ(count("select count(*) from CustomerBasic"), 0);

    // With a type in the tree the top node is simply not a type.
    messages.log.clear();
    TF_Set_CustomerAdd typed(set.dm(), messages);
    // The type is added after this editor is built but before setTree, so the editor gets a tree
    // that has it.
    node(2, "00000001", "00000002", "个人");
    trees.loadAll(db());
    typed.setTree(trees.customerType);
    activate(&typed);
    // When a real type exists, the top node is just not taken: no message, and the panel stays
    // open.
    chooseType(typed, "00000001");
    EXPECT_TRUE(messages.log.empty());
    EXPECT_TRUE(typed.Panel1->isVisible());
}

// On a fresh set the first customer is made where the operator stands: from
// the customer list's "添加" and from a sale's picker "新增", the editor's
// type panel adds the first type, names it in place and takes it.
TEST_F(CustomerScreens, OnAFreshSetTheEditorAddsTheFirstTypeFromTheListAndFromThePicker) {
    struct Opener {
        // Used only to name the opener in failure output.
        const char* name;
        // Opens the editor, runs `script` in it and returns the opener's tree
        // as it shows once the editor closed.
        std::function<CategoryTreeView*()> open;
    };
    // Held outside the lambdas, so each opener's form outlives its call and the returned tree
    // pointer stays valid.
    std::unique_ptr<TF_Set_Customer> list;
    std::unique_ptr<TF_SelectKh> picker;
    const std::vector<Opener> openers{{"customer list",
                                       [&] {
                                           // The list's add button opens the editor.
                                           list =
                                               std::make_unique<TF_Set_Customer>(set.dm(), messages, &trees);
                                           list->SpeedButton5->click();
                                           return list->RzTreeView1;
                                       }},
                                      {"sale's picker", [&] {
                                           // The picker's F9 opens the editor; the new customer
                                           // must then be the only one listed.
                                           picker = std::make_unique<TF_SelectKh>(set.dm(), messages);
                                           picker->setTree(trees.customerType);
                                           picker->BitBtn1Click();
                                           QTest::keyClick(picker.get(), Qt::Key_F9);
                                           EXPECT_EQ(picker->listedCodes(), QStringList{"00001"})
                                               << "the new customer is listed";
                                           return picker->RzTreeView1;
                                       }}};
    for (const Opener& o : openers) {
        // Each opener starts from a fresh set: no customers and only the top node.
        Sql::exec(db(), "delete from CustomerBasic");
        Sql::exec(db(), "delete from Customer_Type where Child_Num<>'00000001'");
        trees.loadAll(db());
        messages.log.clear();
        ModalScript script;
        script.then([&](QDialog& dialog) {
            TF_Set_CustomerAdd& d = editorOf(dialog);
            d.CheckBox3->setChecked(false);
            d.C_Name->setText(QString::fromUtf8("第一位客户"));
            d.C_TypeButton->click();
            ASSERT_TRUE(d.Panel1->isVisible());
            // On a set without types the panel's button reads "增加类型".
            EXPECT_EQ(d.SpeedButton3->text(), "增加类型");
            d.SpeedButton3->click();
            // The new node is named in a line edit inside the tree's viewport; the visible one is
            // the one being edited.
            QLineEdit* naming = nullptr;
            for (QLineEdit* e : d.RzTreeView1->viewport()->findChildren<QLineEdit*>())
                if (e->isVisible()) naming = e;
            ASSERT_TRUE(naming) << "the new type is named in place";
            // The spaces around the typed name are trimmed, as the stored NoteName shows.
            naming->setText(QString::fromUtf8("  个人  "));
            QTest::keyClick(naming, Qt::Key_Return);
            QCoreApplication::processEvents();
            // Return ends the naming but does not take the type; a second Return on the tree takes
            // it and closes the panel.
            EXPECT_TRUE(d.Panel1->isVisible()) << "ending the name does not take the type yet";
            QTest::keyClick(d.RzTreeView1, Qt::Key_Return);
            EXPECT_FALSE(d.Panel1->isVisible());
            EXPECT_EQ(d.C_Type->text(), "个人");
            d.Button1->click();
        });
        CategoryTreeView* shown = o.open();
        EXPECT_TRUE(messages.log.empty()) << o.name << ": " << (last() ? last()->text.toStdString() : "");
        // The only child of the top node is the new type; its code is read back so the checks
        // below need not guess it.
        const QString type =
            Sql::scalar(db(), "select Child_Num from Customer_Type where Father_Num='00000001'").toString();
        EXPECT_EQ(
            Sql::scalar(db(), "select NoteName from Customer_Type where Child_Num=:v0", {type}).toString(),
            "个人")
            << o.name;
        EXPECT_EQ(Sql::scalar(db(), "select C_Type from CustomerBasic where C_Name='第一位客户'").toString(),
                  type)
            << o.name;
        // The opener's own tree shows the new type under its name once the editor has closed.
        ASSERT_TRUE(shown->findCode(type)) << o.name << ": the opener's tree shows the new type";
        EXPECT_EQ(shown->findCode(type)->text(0), "个人") << o.name;
    }
}

// A repair customer's cars widen the add dialog; going on to the next
// customer (the tick cleared) gives the dialog back its size, no empty band.
TEST_F(CustomerScreens, GoingOnAfterARepairCustomerKeepsTheAddDialogsSize) {
    TF_Set_CustomerAdd d(set.dm(), messages);
    d.setTree(trees.customerType);
    activate(&d);
    // The size of the add dialog before the cars group appears.
    const QSize added = d.size();
    d.CheckBox3->setChecked(true);
    d.C_Name->setText(QString::fromUtf8("修理厂客户"));
    chooseType(d, "00000004");
    // Ticking the repair box shows the cars group and makes the dialog taller.
    d.C_ZT->setChecked(true);
    QApplication::processEvents();
    EXPECT_TRUE(d.CarsBox->isVisible());
    EXPECT_GT(d.height(), added.height()) << "the cars' group needs room";
    // CheckBox3 is ticked, so the save keeps the dialog open and clears the repair tick.
    d.Button1->click();
    QApplication::processEvents();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(count("select count(*) from CustomerBasic"), 1);
    EXPECT_FALSE(d.C_ZT->isChecked());
    EXPECT_FALSE(d.CarsBox->isVisible());
    // With the group hidden again, the dialog returns to exactly its first size.
    EXPECT_EQ(d.size(), added);
}

// The customers added from the list, one by one with "保存后继续添加" or by
// an import, show in it at once, also when it showed nothing before.
TEST_F(CustomerScreens, TheListShowsWhatWasJustAddedOrImported) {
    TF_Set_Customer list(set.dm(), messages, &trees);
    // The list starts with nothing listed.
    ASSERT_EQ(list.rowCount(), 0);
    ModalScript script;
    script.then([&](QDialog& dialog) {
        TF_Set_CustomerAdd& d = editorOf(dialog);
        d.CheckBox3->setChecked(true);
        chooseType(d, "00000004");
        d.C_Name->setText(QString::fromUtf8("甲车行"));
        d.Button1->click();
        // The first save is listed at once, although the list showed nothing before and the editor
        // is still open.
        EXPECT_EQ(list.listedCodes(), QStringList{"00001"}) << "at once, while the editor goes on";
        d.C_Name->setText(QString::fromUtf8("乙车行"));
        d.Button1->click();
        // reject closes the editor after the second save; 00002 is then the current row.
        d.reject();
    });
    list.SpeedButton5->click();
    EXPECT_TRUE(messages.log.empty());
    EXPECT_EQ(sorted(list.listedCodes()), (QStringList{"00001", "00002"}));
    EXPECT_EQ(list.currentCode(), "00002");

    {
        // "导入" opens the customer import, which saves a customer.
        ModalScript importing;
        // Runs inside the import dialog: a customer is saved directly and the dialog is cancelled.
        importing.then<TF_InputCustomer>([&](TF_InputCustomer& d) {
            add({"K9", "导入车行", "00000002"});
            d.reject();
        });
        list.SpeedButton11->click();
    }
    // After the import closes, the list reads again and shows K9, with 00002 still the current
    // row.
    EXPECT_EQ(sorted(list.listedCodes()), (QStringList{"00001", "00002", "K9"}));
    EXPECT_EQ(list.currentCode(), "00002") << "the row stays where it was";
}
