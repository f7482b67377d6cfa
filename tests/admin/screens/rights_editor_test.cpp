/*
 * Tests the operator rights editor. It builds a six-group check tree from RightsTable and loads
 * each group from the operator's stored rights string, one character per right. It writes the
 * strings back on save (F5 or Button1) and can take another operator's rights from a popup menu.
 * Saving pads short strings with '0' and cuts long ones to the group's length.
 */
#include "TF_Set_Use.h"
#include "messages.h"
#include "operators.h"
#include "rightstable.h"
#include "sql.h"
#include "testsupport.h"

#include <QAction>
#include <QGroupBox>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

class RightsEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // bob has NULL in all six rights columns, so he checks the case where nothing was ever
        // stored.
        Sql::exec(db, "insert into Users(id,U_Name) values('02','bob')"); // rights never saved (NULL)
        // carol's strings are deliberately uneven: group 0 is shorter than its 21 rights, group 2
        // is longer than its 23, group 3 is empty, and group 5 fills its 10 exactly.
        Sql::exec(
            db, "insert into Users(id,U_Name,U_Setup,U_Purchase,U_Sale,U_Kc,U_Money,U_Other) "
                "values('03','carol','11','0','1111111111111111111111111111','','0101010101','1111111111')");
    }
    // Reads the six rights strings back from the database, indexed in group order.
    std::array<QString, 6> stored(const QString& id) { return Operators::rightsOf(db, id); }

    TestAccountSet set;
    QSqlDatabase db = set.db();
    ScriptedMessages msgs;
};

} // namespace

TEST_F(RightsEditorTest, TreeHoldsTheSixGroupsWithEveryLabel) {
    TF_Set_Use_qx editor(set.dm(), msgs, {"02", "bob"});
    EXPECT_EQ(editor.windowTitle(), "操作员授权");
    EXPECT_EQ(editor.RzGroupBox1->title(), "[bob]的权限");
    ASSERT_EQ(editor.RzCheckTree1->topLevelItemCount(), 6);
    int total = 0;
    for (int g = 0; g < 6; ++g) {
        const QTreeWidgetItem* node = editor.RzCheckTree1->topLevelItem(g);
        const RightsGroupInfo& info = RightsTable::groups()[static_cast<std::size_t>(g)];
        EXPECT_EQ(node->text(0), QString::fromUtf8(info.nodeText));
        // Each group node has one child per right in the table, in table order.
        ASSERT_EQ(node->childCount(), RightsTable::length(info.group));
        for (int j = 0; j < node->childCount(); ++j)
            EXPECT_EQ(node->child(j)->text(0),
                      QString::fromUtf8(info.rights[static_cast<std::size_t>(j)].label));
        // Never edited: all unchecked.
        EXPECT_EQ(node->checkState(0), Qt::Unchecked);
        total += node->childCount();
    }
    // The six group lengths add up to 94: 21 + 17 + 23 + 13 + 10 + 10.
    EXPECT_EQ(total, 94);
}

TEST_F(RightsEditorTest, SavingAnUntouchedOperatorRefusesEverything) {
    TF_Set_Use_qx editor(set.dm(), msgs, {"02", "bob"});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // F5 saves and accepts the dialog.
    QTest::keyClick(&editor, Qt::Key_F5);
    EXPECT_EQ(editor.result(), QDialog::Accepted);
    const auto s = stored("02");
    // With nothing stored, saving still writes one '0' per right, so bob's NULL becomes 21 zeros
    // in group 0, and so on.
    const int lengths[] = {21, 17, 23, 13, 10, 10};
    for (int g = 0; g < 6; ++g)
        EXPECT_EQ(s[static_cast<std::size_t>(g)], QString(lengths[g], QLatin1Char('0')));
    // carol is untouched
    EXPECT_EQ(stored("03")[0], "11");
}

TEST_F(RightsEditorTest, LoadsAndSavesCharacterByCharacter) {
    TF_Set_Use_qx editor(set.dm(), msgs, {"03", "carol"});
    QTreeWidget* tree = editor.RzCheckTree1;
    // "11": two ticked, the rest unticked; the group shows partly checked.
    EXPECT_EQ(tree->topLevelItem(0)->child(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(0)->child(1)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(0)->child(2)->checkState(0), Qt::Unchecked);
    // The group's state comes from its children: 2 of 21 checked gives partly checked.
    EXPECT_EQ(tree->topLevelItem(0)->checkState(0), Qt::PartiallyChecked);
    // Group 1 was stored as "0", so all 17 rights load unticked.
    EXPECT_EQ(tree->topLevelItem(1)->checkState(0), Qt::Unchecked);
    // 28 ones cover all 23 rights of group 2, so the whole group shows checked.
    EXPECT_EQ(tree->topLevelItem(2)->checkState(0), Qt::Checked);
    EXPECT_EQ(tree->topLevelItem(5)->checkState(0), Qt::Checked);

    // Ticking a group ticks all its rights.
    tree->topLevelItem(3)->setCheckState(0, Qt::Checked);
    // Only the first character of group 4 changes: "0101010101" is saved as "1101010101".
    tree->topLevelItem(4)->child(0)->setCheckState(0, Qt::Checked);
    editor.Button1->click();
    const auto s = stored("03");
    EXPECT_EQ(s[0], QString("11") + QString(19, QLatin1Char('0')));
    EXPECT_EQ(s[1], QString(17, QLatin1Char('0')));
    // The surplus characters past the 23rd are not written back.
    EXPECT_EQ(s[2], QString(23, QLatin1Char('1'))) << "characters beyond the list are dropped";
    EXPECT_EQ(s[3], QString(13, QLatin1Char('1')));
    EXPECT_EQ(s[4], "1101010101");
    EXPECT_EQ(s[5], "1111111111");
}

TEST_F(RightsEditorTest, CopyThenEscWritesNothing) {
    TF_Set_Use_qx editor(set.dm(), msgs, {"02", "bob"});
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&editor));
    // The popup lists the other operators as "操作员：[name]" and leaves out the one being edited, so
    // bob sees admin and carol.
    const QList<QAction*> items = editor.PopupMenu1->actions();
    QStringList captions;
    for (QAction* a : items)
        captions << a->text();
    EXPECT_EQ(captions, (QStringList{"操作员：[admin]", "操作员：[carol]"}));
    items[1]->trigger();
    // Copying fills the editor's strings at once, already padded to the group length, but writes
    // nothing to the database.
    EXPECT_EQ(editor.strings()[0], QString("11") + QString(19, QLatin1Char('0')));
    QTest::keyClick(&editor, Qt::Key_Escape);
    EXPECT_EQ(editor.result(), QDialog::Rejected);
    // Esc rejects, so bob's NULL stays and reads back empty.
    EXPECT_TRUE(stored("02")[0].isEmpty());
}

TEST_F(RightsEditorTest, CopyThenSaveWritesTheCopiedRights) {
    TF_Set_Use_qx editor(set.dm(), msgs, {"02", "bob"});
    // copyFrom takes the operator id directly, the same path the menu item uses.
    editor.copyFrom("03");
    editor.Button1Click();
    EXPECT_EQ(stored("02")[4], "0101010101");
    EXPECT_EQ(editor.RzMenuButton1->text(), "复制权限");
    EXPECT_EQ(editor.RzMenuButton1->toolTip(), "复制其它操作员的权限");
}
