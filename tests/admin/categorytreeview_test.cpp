/*
 * Tests CategoryTreeView against the Part_Class table of a TestAccountSet: building the tree,
 * adding, renaming in place and deleting nodes. They also check that a failed database write
 * leaves the view and the rows as they were. Before each test, the fixture empties the table,
 * inserts a four-node tree and loads it into a shown view. The root has Father_Num "0"; under it
 * are two children, one of which has a child of its own. Nodes are found by their eight-digit
 * Child_Num codes.
 */
#include "CategoryTreeView.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// set_ is declared before view, so the database exists before the view is built and outlives it.
class CategoryTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        Sql::exec(db(), "delete from Part_Class");
        row(1, "0", "00000001", "所有车型");
        row(2, "00000001", "00000002", "大众");
        row(3, "00000002", "00000003", "捷达");
        row(4, "00000001", "00000004", "丰田");
        view.loadFrom(db());
        view.show();
    }
    QSqlDatabase db() { return set_.db(); }
    // Folder and FileType are 0 on every row; only the ID, the parent code, the own code and the
    // name vary.
    void row(int id, const QString& father, const QString& code, const QString& name) {
        Sql::exec(db(),
                  "insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                  "values(:v0,:v1,:v2,:v3,0,0)",
                  {id, father, code, name});
    }
    QString storedName(int id) {
        return Sql::scalar(db(), "select NoteName from Part_Class where ID=:v0", {id}).toString();
    }
    // Types into the open in-place editor and confirms with Enter.
    void typeIntoEditor(const QString& text) {
        // The in-place editor is found as the only QLineEdit under the viewport.
        auto* editor = view.viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits through a queued call
    }

    TestAccountSet set_;
    CategoryTreeView view{TreeTable::Part_Class};
};

} // namespace

TEST_F(CategoryTreeViewTest, ShowsTheTreeWithEachNodesRecord) {
    ASSERT_EQ(view.topLevelItemCount(), 1);
    QTreeWidgetItem* top = view.topLevelItem(0);
    EXPECT_EQ(top->text(0), "所有车型");
    // The root comes up expanded after loading.
    EXPECT_TRUE(top->isExpanded());
    ASSERT_EQ(top->childCount(), 2);
    const TTree_NodeDate jetta = CategoryTreeView::nodeData(top->child(0)->child(0));
    EXPECT_EQ(jetta.ID, 3);
    EXPECT_EQ(jetta.Child_Num, "00000003");
    EXPECT_EQ(jetta.NoteName, "捷达");
    // Lists the quoted codes of all the node's descendants, each preceded by a comma, in tree
    // order, without the node itself.
    EXPECT_EQ(CategoryTreeView::GetString(top), ",'00000002','00000003','00000004'");
    // A form copying its tree back hands over the same nodes.
    EXPECT_EQ(view.toTree().size(), 4);
    // The free GetString, applied to the root found in the copied tree, gives the same list as the
    // view's own.
    EXPECT_EQ(GetString(view.toTree().find("00000001")), ",'00000002','00000003','00000004'");
}

TEST_F(CategoryTreeViewTest, AddedChildIsWrittenAndBecomesCurrent) {
    QTreeWidgetItem* parent = view.findCode("00000004");
    QTreeWidgetItem* item = view.addChildNode(parent);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), parent);
    EXPECT_EQ(view.currentItem(), item);
    EXPECT_EQ(item->text(0), "新类型");
    // The new node gets code 00000005, and its row, ID 5, stores the parent's code as Father_Num.
    EXPECT_EQ(CategoryTreeView::code(item), "00000005");
    EXPECT_EQ(Sql::scalar(db(), "select Father_Num from Part_Class where ID=5").toString(), "00000004");
}

TEST_F(CategoryTreeViewTest, RenameInPlaceStoresTheTrimmedName) {
    QTreeWidgetItem* item = view.findCode("00000003");
    // The second argument of renamed reports whether the name was stored.
    QSignalSpy spy(&view, &CategoryTreeView::renamed);
    ASSERT_TRUE(view.beginRename(item));
    typeIntoEditor("  捷达王  ");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_EQ(item->text(0), "捷达王");
    EXPECT_EQ(CategoryTreeView::nodeData(item).NoteName, "捷达王");
    EXPECT_EQ(storedName(3), "捷达王");
}

TEST_F(CategoryTreeViewTest, TheFirstNodeIsNeverRenamed) {
    // The root refuses renaming and opens no editor.
    EXPECT_FALSE(view.beginRename(view.findCode("00000001")));
    EXPECT_EQ(view.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(CategoryTreeViewTest, FailedRenameKeepsTheOldName) {
    QTreeWidgetItem* item = view.findCode("00000004");
    // The row is gone, so storing the new name fails. renamed reports false and the item keeps its
    // old text.
    Sql::exec(db(), "delete from Part_Class where ID=4"); // gone behind the view's back
    QSignalSpy spy(&view, &CategoryTreeView::renamed);
    ASSERT_TRUE(view.beginRename(item));
    typeIntoEditor("本田");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_EQ(item->text(0), "丰田");
}

TEST_F(CategoryTreeViewTest, DeleteRemovesTheNodeAndItsSubtree) {
    // Deleting 00000002 also removes its child 00000003, leaving the root and 00000004 in both the
    // view and the table.
    view.deleteNode(view.findCode("00000002"));
    EXPECT_EQ(view.findCode("00000002"), nullptr);
    EXPECT_EQ(view.findCode("00000003"), nullptr);
    ASSERT_NE(view.findCode("00000004"), nullptr);
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from Part_Class").toInt(), 2);
}

TEST_F(CategoryTreeViewTest, FailedDeleteLeavesViewAndRowsAlone) {
    // The temporary trigger aborts only the delete of ID 2. deleteNode must throw DbError, with
    // the subtree and all four rows still in place.
    Sql::exec(db(), "create temp trigger keep before delete on Part_Class when old.ID=2 "
                    "begin select raise(abort, 'refused'); end");
    EXPECT_THROW(view.deleteNode(view.findCode("00000002")), DbError);
    EXPECT_NE(view.findCode("00000003"), nullptr);
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from Part_Class").toInt(), 4);
}
