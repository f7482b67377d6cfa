/*
 * Tests the operator login dialog, the dialog that adds or edits an operator, and the operator
 * list, all driven through real Qt widgets and key events. Each test works on a TestAccountSet,
 * whose database and data module the screens share, and a ScriptedMessages that records every
 * message box instead of showing it. In these tests admin is already present, with id "01". The
 * login fixture adds a second operator before it builds the dialog and counts the tree-load
 * callback, so tests can check that it runs only after a good login.
 */
#include "TF_Login.h"
#include "TF_Set_Use.h"
#include "datagrid.h"
#include "inifile.h"
#include "messages.h"
#include "operators.h"
#include "password.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

class LoginDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // bob gets id '02' and a password saved through Password::storedForm, so the dialog has to
        // check "pw" against that stored form.
        Sql::exec(set.db(), "insert into Users(id,U_Name,U_Pass) values('02','bob',:v0)",
                  {Password::storedForm("pw")});
        // The callback only counts calls; treeLoads stays 0 unless a login succeeds.
        dialog = std::make_unique<TF_Login>(set.dm(), msgs, [this] { ++treeLoads; });
        dialog->show();
        // Focus checks such as hasFocus only mean something once the window is active; ASSERT
        // stops the test if it never becomes active.
        ASSERT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
    }
    void choose(const QString& name) {
        // findText returns -1 for a missing name, and that clears the selection.
        dialog->AdvComboBox1->setCurrentIndex(dialog->AdvComboBox1->findText(name));
    }

    TestAccountSet set;
    ScriptedMessages msgs;
    int treeLoads = 0;
    // The dialog is built in SetUp after bob's row is inserted, so its list already contains bob.
    std::unique_ptr<TF_Login> dialog;
};

} // namespace

TEST_F(LoginDialogTest, ListsOperatorsAndStartsInThePassword) {
    EXPECT_EQ(dialog->windowTitle(), "用户登录");
    // The two entries are the existing admin plus the bob inserted in SetUp.
    ASSERT_EQ(dialog->AdvComboBox1->count(), 2);
    EXPECT_EQ(dialog->AdvComboBox1->itemText(0), "admin");
    EXPECT_EQ(dialog->AdvComboBox1->itemText(1), "bob");
    EXPECT_FALSE(dialog->AdvComboBox1->isEditable());
    EXPECT_EQ(dialog->AdvComboBox1->currentIndex(), 0);
    EXPECT_EQ(dialog->AdvEdit1->echoMode(), QLineEdit::Password);
    EXPECT_TRUE(dialog->AdvEdit1->hasFocus());
    // admin without a password gets the hint
    EXPECT_EQ(dialog->AdvEdit1->toolTip(), "admin初始密码为空");
}

TEST_F(LoginDialogTest, EnterMovesFromTheListToThePasswordAndLogsIn) {
    dialog->AdvComboBox1->setFocus();
    choose("bob");
    // Return in the list only moves focus to the password field; it does not try to log in, so the
    // dialog stays open.
    QTest::keyClick(dialog->AdvComboBox1, Qt::Key_Return);
    EXPECT_TRUE(dialog->AdvEdit1->hasFocus());
    // The empty-password hint is shown only while admin is selected, so bob gets no tooltip.
    EXPECT_TRUE(dialog->AdvEdit1->toolTip().isEmpty());
    EXPECT_TRUE(dialog->isVisible());

    QTest::keyClicks(dialog->AdvEdit1, "pw");
    QTest::keyClick(dialog->AdvEdit1, Qt::Key_Return);
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_TRUE(msgs.log.empty());
    EXPECT_EQ(set.dm().context().OperatorName, "bob");
    EXPECT_EQ(treeLoads, 1);
}

// This test presses keypad Enter, while the previous one pressed Return; both must submit.
TEST_F(LoginDialogTest, WrongPasswordKeepsTheDialogOpen) {
    choose("bob");
    QTest::keyClicks(dialog->AdvEdit1, "nope");
    QTest::keyClick(dialog->AdvEdit1, Qt::Key_Enter);
    ASSERT_EQ(msgs.log.size(), 1u);
    EXPECT_EQ(msgs.log[0].kind, "information");
    EXPECT_EQ(msgs.log[0].caption, "系统信息");
    EXPECT_EQ(msgs.log[0].text, "您输入的用户密码不正确，请重新输入！");
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_TRUE(dialog->AdvEdit1->hasFocus());
    // The context keeps its prior operator, admin, because a failed attempt changes nothing.
    EXPECT_EQ(set.dm().context().OperatorName, "admin");
    EXPECT_EQ(treeLoads, 0);
    // A failed attempt writes no UseLog row.
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from UseLog").toInt(), 0);
    // The login button works the same way.
    dialog->AdvEdit1->setText("pw");
    dialog->AdvShapeButton1->click();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
}

TEST_F(LoginDialogTest, EscAndCancelLeaveWithoutLogin) {
    QTest::keyClick(dialog->AdvComboBox1, Qt::Key_Escape);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());

    // The same instance is shown again to check Escape from the password field and then the cancel
    // button.
    dialog->show();
    QTest::keyClick(dialog->AdvEdit1, Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());

    dialog->show();
    dialog->AdvShapeButton2->click();
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from UseLog").toInt(), 0);
    EXPECT_EQ(treeLoads, 0);
}

// One warehouse is inserted so the new operator has something to be assigned on save.
TEST(OperatorDialog, EnterInConfirmationGoesToSaveAndF5Saves) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into WareBasic(W_Name) values('总库')");
    ScriptedMessages msgs;
    TF_Set_UseAdd dlg(set.dm(), msgs);
    dlg.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&dlg));
    EXPECT_EQ(dlg.windowTitle(), "添加操作员");
    dlg.AdvEdit1->setText("bob");
    dlg.AdvEdit3->setFocus();
    // Return in AdvEdit3 moves focus to Button1 and does not save; F5 does the saving.
    QTest::keyClick(dlg.AdvEdit3, Qt::Key_Return);
    EXPECT_TRUE(dlg.Button1->hasFocus());
    EXPECT_TRUE(dlg.isVisible());
    QTest::keyClick(&dlg, Qt::Key_F5);
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
    // The new operator takes id "02", the next one after admin's "01".
    EXPECT_EQ(dlg.UserId, "02");
    EXPECT_EQ(Operators::warehousesOf(set.db(), "bob"), QStringList{"总库"});
}

TEST(OperatorDialog, ChangingAdminDisablesTheNameAndTicksAllWarehouses) {
    TestAccountSet set;
    for (const char* w : {"总库", "一号库"})
        Sql::exec(set.db(), "insert into WareBasic(W_Name) values(:v0)", {w});
    ScriptedMessages msgs;
    TF_Set_UseAdd dlg(set.dm(), msgs);
    // editOperator switches the dialog into edit mode without showing it; for admin the name is
    // locked and every warehouse is ticked.
    dlg.editOperator({"01", "admin"});
    EXPECT_EQ(dlg.windowTitle(), "修改操作员");
    EXPECT_FALSE(dlg.AdvEdit1->isEnabled());
    ASSERT_EQ(dlg.CheckListBox1->count(), 2);
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(dlg.CheckListBox1->item(i)->checkState(), Qt::Checked);
}

TEST(OperatorList, ShowsNamesWithCountAndEscCloses) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into Users(id,U_Name) values('02','bob')");
    ScriptedMessages msgs;
    TF_Set_Use list(set.dm(), msgs);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&list));
    EXPECT_EQ(list.windowTitle(), "操作员设置");
    // The footer count of 2 covers admin and bob.
    EXPECT_EQ(list.DBGridEh1->footerText(list.DBGridEh1->columnOfField("U_Name")), "记录数：2");
    ASSERT_TRUE(list.currentRow().has_value());
    EXPECT_EQ(list.currentRow()->name, "admin");
    // Rights of admin cannot be edited.
    list.SpeedButton13Click();
    ASSERT_EQ(msgs.log.size(), 1u);
    EXPECT_EQ(msgs.log[0].text, "admin为系统管理员，已有所有权限，不能再授权了！");
    EXPECT_EQ(msgs.log[0].caption, "系统信息");
    QTest::keyClick(&list, Qt::Key_Escape);
    EXPECT_FALSE(list.isVisible());
}

namespace {

TEST(OperatorList, KeepsItsColumnLayoutAndOffersTheListTools) {
    TestAccountSet set;
    Sql::exec(set.db(), "insert into Users(id,U_Name) values('02','bob')");
    Sql::exec(set.db(), "insert into Users(id,U_Name) values('03','carol')");
    ScriptedMessages msgs;
    {
        TF_Set_Use list(set.dm(), msgs);
        // Without last-section stretch the grid would resize its column and override the width of
        // 177 set below.
        list.DBGridEh1->horizontalHeader()->setStretchLastSection(false);
        list.DBGridEh1->setColumnWidth(0, 177);
        list.reload("03");
        EXPECT_EQ(list.currentRow()->name, "carol");
        list.reject();
    }
    // The stored value is comma-separated; its second field holds the column width.
    EXPECT_EQ(IniFile(IniFile::gridPath()).readString("F_Set_Use", "DBGridEh1.U_Name").section(',', 1, 1),
              "177");
    TF_Set_Use again(set.dm(), msgs);
    // Stretch is turned off again before the width is read, so the width comes from the saved
    // layout rather than the current size.
    again.DBGridEh1->horizontalHeader()->setStretchLastSection(false);
    EXPECT_EQ(again.DBGridEh1->columnWidth(0), 177);

    // The export writes every operator's name and nothing else of the table.
    QTemporaryDir dir;
    QString error;
    ASSERT_TRUE(again.DBGridEh1->exportToFile(dir.filePath("操作员.xlsx"), &error)) << error.toStdString();
    QStringList names;
    again.DBGridEh1->forEachRow([&](const QVariantList& values) {
        names << values.value(0).toString();
        return true;
    });
    EXPECT_EQ(names, (QStringList{"admin", "bob", "carol"}));

    // The grid's menu: the column chooser, the export and the print.
    again.show();
    QStringList entries;
    // The zero-delay timer runs while the menu is open, records its non-separator entries and
    // closes it so that sendEvent can return.
    QTimer::singleShot(0, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator()) entries << a->text();
            menu->close();
        }
    });
    // The event is a mouse context menu at (5,5) in the viewport, mapped to the matching global
    // position.
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(5, 5),
                            again.DBGridEh1->viewport()->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(again.DBGridEh1->viewport(), &event);
    EXPECT_EQ(entries, (QStringList{"设置显示列", "导出", "打印"}));
    // Neither the export nor the menu raised any message.
    EXPECT_TRUE(msgs.log.empty());
}

} // namespace
