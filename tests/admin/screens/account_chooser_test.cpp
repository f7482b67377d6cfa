/*
 * Drives the account-set chooser TF_Account against a registry filled by registryRows, inside a
 * fresh TestFolder per test. The tests check the grid headers and rows, and that the first row is
 * chosen when nothing is clicked. They check the keys that accept or cancel and the refusal of OK
 * with no sets. They also check the delete rules: the message shown first, the confirmation
 * answer, and the removal of both the registry row and the set's file.
 */
#include "TF_Account.h"
#include "messages.h"
#include "programfolder.h"
#include "registry.h"
#include "sql.h"
#include "testsupport.h"

#include <QFile>
#include <QFileInfo>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {
void registryRows(int count) {
    AccountSetRegistry r;
    Sql::exec(r.db(), "delete from DB");
    for (int i = 1; i <= count; ++i) {
        const QString file = QString("data/set%1.mdb").arg(i);
        QFile::copy(ProgramFolder::file("data/Car_DB.mdb"), ProgramFolder::file(file));
        r.add(QString("账套%1").arg(i), file, "2024-01-01", false);
    }
}
} // namespace

TEST(AccountChooser, ShowsTheRegistryRows) {
    TestFolder folder;
    registryRows(2);
    AccountSetRegistry r;
    ScriptedMessages msgs;
    TF_Account dlg(r, msgs);
    EXPECT_EQ(dlg.windowTitle(), "选择账套");
    ASSERT_EQ(dlg.AdvStringGrid1->rowCount(), 2);
    EXPECT_EQ(dlg.AdvStringGrid1->horizontalHeaderItem(0)->text(), "账套名称");
    EXPECT_EQ(dlg.AdvStringGrid1->horizontalHeaderItem(1)->text(), "创建时间");
    EXPECT_EQ(dlg.AdvStringGrid1->horizontalHeaderItem(2)->text(), "所在路径");
    EXPECT_EQ(dlg.AdvStringGrid1->item(1, 2)->text(), "data/set2.mdb");
    // Without a click the first set is chosen.
    EXPECT_EQ(dlg.chosenRow()->DB_Name, "账套1");
}

// Row 1 is selected, which is the second set. F5 and Return accept with it and Escape rejects. A
// new dialog is built for each key because each key closes the previous one.
TEST(AccountChooser, KeysAcceptAndCancel) {
    TestFolder folder;
    registryRows(2);
    AccountSetRegistry r;
    ScriptedMessages msgs;
    struct Case {
        Qt::Key key;
        int result;
    } cases[] = {{Qt::Key_F5, QDialog::Accepted},
                 {Qt::Key_Return, QDialog::Accepted},
                 {Qt::Key_Escape, QDialog::Rejected}};
    for (const Case& c : cases) {
        TF_Account dlg(r, msgs);
        dlg.show();
        dlg.AdvStringGrid1->setFocus();
        dlg.AdvStringGrid1->selectRow(1);
        QTest::keyClick(dlg.AdvStringGrid1, c.key);
        EXPECT_EQ(dlg.result(), c.result) << c.key;
        if (c.result == QDialog::Accepted) EXPECT_EQ(dlg.chosenRow()->DB_Name, "账套2");
    }
}

// With no rows, OK shows one system-information message and the dialog stays open.
TEST(AccountChooser, OkWithoutSetsIsRefused) {
    TestFolder folder;
    registryRows(0);
    AccountSetRegistry r;
    ScriptedMessages msgs;
    TF_Account dlg(r, msgs);
    dlg.show();
    dlg.ButtonOk->click();
    ASSERT_EQ(msgs.log.size(), 1u);
    EXPECT_EQ(msgs.log[0].text, "没有可供选择的账套！");
    EXPECT_EQ(msgs.log[0].caption, "系统信息");
    EXPECT_TRUE(dlg.isVisible());
}

TEST(AccountChooser, DeleteRules) {
    TestFolder folder;
    struct Case {
        int sets;
        bool answer;
        const char* message; // first message shown
        int rowsAfter;
    } cases[] = {
        {0, true, "没有账套可以删除！", 0},
        {1, true, "剩余最后一部账套，不能被删除！", 1},
        {2, false, "确认要删除该账套吗?", 2},
        {2, true, "确认要删除该账套吗?", 1},
    };
    // registryRows starts each case over from an empty table in the same folder. selectRow(c.sets
    // - 1) picks the last set, or -1 when there is none. With two sets, the answer alone decides
    // whether row 2 and data/set2.mdb go.
    for (const Case& c : cases) {
        registryRows(c.sets);
        AccountSetRegistry r;
        ScriptedMessages msgs;
        msgs.answer(c.answer);
        TF_Account dlg(r, msgs);
        dlg.AdvStringGrid1->selectRow(c.sets - 1);
        dlg.ButtonDelete->click();
        ASSERT_FALSE(msgs.log.empty());
        EXPECT_EQ(msgs.log[0].text, QString::fromUtf8(c.message));
        EXPECT_EQ(dlg.AdvStringGrid1->rowCount(), c.rowsAfter);
        EXPECT_EQ(static_cast<int>(r.rows().size()), c.rowsAfter);
        if (c.sets == 2) EXPECT_EQ(QFileInfo::exists(ProgramFolder::file("data/set2.mdb")), !c.answer);
    }
}
