#include "TF_Set_Use.h"
#include "messages.h"
#include "modals.h"
#include "operators.h"
#include "sql.h"
#include "sqllist.h"
#include "testsupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <gtest/gtest.h>

namespace {

int count(const QSqlDatabase& db, const QString& sql) {
    return Sql::scalar(db, sql).toInt();
}

class OperatorEditorTest : public ::testing::Test {
protected:
    void SetUp() override { Sql::exec(db, "insert into Users(id,U_Name) values('02','bob')"); }

    TestAccountSet set;
    QSqlDatabase db = set.db();
    ScriptedMessages messages;
};

// A refused entry is shown under "系统信息", the field it concerns takes the
// focus, and the dialog stays open with nothing written.
TEST_F(OperatorEditorTest, ARefusalIsShownAndFocusesItsField) {
    const struct {
        const char* name;
        const char* pass;
        const char* confirm;
        const char* message;
        const char* focused;
    } cases[] = {
        {"  ", "", "", "操作员名称不能为空！", "AdvEdit1"},
        {"eve", "a", "b", "两次输入的密码不相同，请重新输入！", "AdvEdit2"},
        {"Bob", "", "", "该操作员名称已经存在，请重新输入！", "AdvEdit1"},
    };
    for (const auto& c : cases) {
        ScriptedMessages m;
        TF_Set_UseAdd editor(set.dm(), m);
        editor.show();
        editor.AdvEdit1->setText(c.name);
        editor.AdvEdit2->setText(c.pass);
        editor.AdvEdit3->setText(c.confirm);
        editor.Button2->setFocus();
        editor.Button1Click();
        ASSERT_EQ(m.log.size(), 1u) << c.name;
        EXPECT_EQ(m.log[0].kind, "information");
        EXPECT_EQ(m.log[0].caption, "系统信息");
        EXPECT_EQ(m.log[0].text, QString::fromUtf8(c.message));
        ASSERT_TRUE(editor.focusWidget());
        EXPECT_EQ(editor.focusWidget()->objectName(), c.focused) << c.name;
        EXPECT_TRUE(editor.isVisible());
    }
    EXPECT_EQ(count(db, "select count(*) from Users"), 2);
}

// A write that fails is shown under "保存失败"; the dialog stays and the
// operator keeps his old name.
TEST_F(OperatorEditorTest, AFailedSaveIsShownAndKeepsTheDialog) {
    Sql::exec(db, "drop table PJ_RK"); // the last table a rename rewrites
    TF_Set_UseAdd editor(set.dm(), messages);
    editor.editOperator({"02", "bob"});
    editor.show();
    editor.AdvEdit1->setText("robert");
    editor.Button1Click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].kind, "error");
    EXPECT_EQ(messages.log[0].caption, "保存失败");
    EXPECT_TRUE(editor.isVisible());
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='bob'"), 1);
}

// Deleting: admin is refused without a question; No keeps the operator,
// Yes deletes him.
TEST_F(OperatorEditorTest, DeleteRefusesAdminAndAsksBeforeDeleting) {
    TF_Set_Use list(set.dm(), messages);
    auto select = [&](const QString& name) {
        ASSERT_TRUE(list.OperatorsList->locate("U_Name", name)) << name.toStdString();
    };
    select("admin");
    list.SpeedButton8Click();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    EXPECT_EQ(messages.log[0].text, "admin为系统管理员不能删除！");

    select("bob");
    messages.answer(false);
    list.SpeedButton8Click();
    ASSERT_EQ(messages.log.size(), 2u);
    EXPECT_EQ(messages.log[1].kind, "question");
    EXPECT_EQ(messages.log[1].caption, "系统提示");
    EXPECT_EQ(messages.log[1].text, "是否要删除该操作员?");
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='bob'"), 1);

    messages.answer(true);
    list.SpeedButton8Click();
    EXPECT_EQ(messages.log.size(), 3u);
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='bob'"), 0);
    EXPECT_EQ(count(db, "select count(*) from Users where U_Name='admin'"), 1);
    EXPECT_EQ(list.OperatorsList->rowCount(), 1);
}

// The administrator's rights are not edited: refused before any editor opens.
TEST_F(OperatorEditorTest, AdminsRightsAreNotEdited) {
    ModalScript script; // no dialog may open
    EXPECT_FALSE(TF_Set_Use_qx::execRights(set.dm(), messages, {"01", "admin"}));
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].caption, "系统信息");
    EXPECT_EQ(messages.log[0].text, "admin为系统管理员，已有所有权限，不能再授权了！");
}

} // namespace
