/*
 * Tests the database-upgrade dialog. Running the upgrade again on a set that is already current
 * reports completion once. It adds no version rows and keeps existing Often shortcuts.
 */
#include "TF_SET_UpdateDB.h"
#include "messages.h"
#include "sql.h"
#include "testsupport.h"
#include "upgrade.h"

#include <QPushButton>
#include <gtest/gtest.h>

TEST(UpdateDialog, RunsEveryStepAgainAndReportsCompletion) {
    TestAccountSet set;
    // One shortcut row, so a step that rebuilt Often would show as a lost row.
    Sql::exec(set.db(),
              "insert into Often(Form,Sender,zt,Caption) values('Sale','AdvShapeButton1',1,'商品销售')");
    // Counted before the run, to prove the run adds none.
    const int versions = Sql::scalar(set.db(), "select count(*) from Data_ver").toInt();
    ScriptedMessages msgs;
    TF_SET_UpdateDB dlg(set.db(), msgs);
    EXPECT_EQ(dlg.windowTitle(), "升级数据库");
    EXPECT_EQ(dlg.Button1->text(), "开始升级数据库");
    dlg.Button1->click();
    ASSERT_EQ(msgs.log.size(), 1u);
    EXPECT_EQ(msgs.log[0].caption, "系统信息");
    EXPECT_EQ(msgs.log[0].text, "升级数据库完成！");
    // No version rows, and the shortcuts survive the second run.
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Data_ver").toInt(), versions);
    EXPECT_EQ(Sql::scalar(set.db(), "select count(*) from Often").toInt(), 1);
}
