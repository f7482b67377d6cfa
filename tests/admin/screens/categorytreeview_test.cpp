/*
 * Tests CategoryTreeView on Part_Class. The tree has a root with code 00000001 and parent "0", two
 * children 00000002 and 00000004, and 00000003 under 00000002. Before each test the fixture
 * empties the table, writes these four rows with explicit IDs, then loads and shows the view,
 * since the in-place editor needs a visible viewport. Renames go through that editor, typed into
 * and confirmed by typeIntoEditor. The outcome is checked on the item, its node data, the stored
 * row, the messages and the renamed or edited signals.
 */
#include "CategoryTreeView.h"
#include "messages.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class CategoryTreeViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Only the four rows below exist, so a child added in a test becomes ID 5 with code
        // 00000005.
        Sql::exec(db(), "delete from Part_Class");
        row(1, "0", "00000001", "所有车型");
        row(2, "00000001", "00000002", "大众");
        row(3, "00000002", "00000003", "捷达");
        row(4, "00000001", "00000004", "丰田");
        view.loadFrom(db());
        view.show();
    }
    QSqlDatabase db() { return set_.db(); }
    // Writes one class row with the given ID, parent code, own code and name; Folder and FileType
    // are always 0.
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
        // If no editor is visible, the ASSERT stops only this helper; the calling test goes on and
        // fails on its own checks.
        QLineEdit* editor = nullptr;
        for (QLineEdit* e : view.viewport()->findChildren<QLineEdit*>())
            if (e->isVisible()) editor = e; // a closed editor waits to be deleted
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the editor commits through a queued call
    }

    // An empty log yields a null QString, so a comparison fails plainly instead of reading past
    // the end.
    QString lastText() const { return messages.log.empty() ? QString() : messages.log.back().text; }
    QString lastCaption() const { return messages.log.empty() ? QString() : messages.log.back().caption; }

    // The account set is declared before the view, so it is built first and destroyed after it.
    TestAccountSet set_;
    CategoryTreeView view{TreeTable::Part_Class};
    ScriptedMessages messages;
};

} // namespace

TEST_F(CategoryTreeViewTest, ShowsTheTreeWithEachNodesRecord) {
    ASSERT_EQ(view.topLevelItemCount(), 1);
    QTreeWidgetItem* top = view.topLevelItem(0);
    EXPECT_EQ(top->text(0), "所有车型");
    EXPECT_TRUE(top->isExpanded());
    ASSERT_EQ(top->childCount(), 2);
    // Node data is read from the item's stored record, which holds the row's ID, code and name.
    const TTree_NodeDate jetta = CategoryTreeView::nodeData(top->child(0)->child(0));
    EXPECT_EQ(jetta.ID, 3);
    EXPECT_EQ(jetta.Child_Num, "00000003");
    EXPECT_EQ(jetta.NoteName, "捷达");
    // GetString lists the codes of the node's descendants, each quoted with a leading comma. The
    // node's own code is not in the list.
    EXPECT_EQ(CategoryTreeView::GetString(top), ",'00000002','00000003','00000004'");
    // A form copying its tree back hands over the same nodes.
    EXPECT_EQ(view.toTree().size(), 4);
    EXPECT_EQ(GetString(view.toTree().find("00000001")), ",'00000002','00000003','00000004'");
}

TEST_F(CategoryTreeViewTest, AddedChildIsWrittenAndBecomesCurrent) {
    QTreeWidgetItem* parent = view.findCode("00000004");
    QTreeWidgetItem* item = view.addChildNode(parent);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->parent(), parent);
    EXPECT_EQ(view.currentItem(), item);
    EXPECT_EQ(item->text(0), "新类型");
    // The next code follows the largest one in use: 00000004 is followed by 00000005.
    EXPECT_EQ(CategoryTreeView::code(item), "00000005");
    EXPECT_EQ(Sql::scalar(db(), "select Father_Num from Part_Class where ID=5").toString(), "00000004");
}

TEST_F(CategoryTreeViewTest, RenameInPlaceStoresTheTrimmedName) {
    QTreeWidgetItem* item = view.findCode("00000003");
    QSignalSpy spy(&view, &CategoryTreeView::renamed);
    ASSERT_TRUE(view.beginRename(item));
    typeIntoEditor("  捷达王  ");
    ASSERT_EQ(spy.count(), 1);
    // The second argument of renamed reports whether the rename was stored.
    EXPECT_TRUE(spy.at(0).at(1).toBool());
    EXPECT_EQ(item->text(0), "捷达王");
    EXPECT_EQ(CategoryTreeView::nodeData(item).NoteName, "捷达王");
    EXPECT_EQ(storedName(3), "捷达王");
}

TEST_F(CategoryTreeViewTest, TheFirstNodeIsNeverRenamed) {
    EXPECT_FALSE(view.beginRename(view.findCode("00000001")));
    EXPECT_EQ(view.viewport()->findChild<QLineEdit*>(), nullptr);
}

TEST_F(CategoryTreeViewTest, FailedRenameKeepsTheOldName) {
    QTreeWidgetItem* item = view.findCode("00000004");
    // The row is deleted behind the view, so storing the new name fails and the item keeps 丰田.
    Sql::exec(db(), "delete from Part_Class where ID=4"); // gone behind the view's back
    QSignalSpy spy(&view, &CategoryTreeView::renamed);
    ASSERT_TRUE(view.beginRename(item));
    typeIntoEditor("本田");
    ASSERT_EQ(spy.count(), 1);
    EXPECT_FALSE(spy.at(0).at(1).toBool());
    EXPECT_EQ(item->text(0), "丰田");
}

TEST_F(CategoryTreeViewTest, DeleteRemovesTheNodeAndItsSubtree) {
    // Deleting 大众 takes 捷达 with it. Only the root and 丰田 remain, in the view and in the table.
    view.deleteNode(view.findCode("00000002"));
    EXPECT_EQ(view.findCode("00000002"), nullptr);
    EXPECT_EQ(view.findCode("00000003"), nullptr);
    ASSERT_NE(view.findCode("00000004"), nullptr);
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from Part_Class").toInt(), 2);
}

TEST_F(CategoryTreeViewTest, FailedDeleteLeavesViewAndRowsAlone) {
    // The temporary trigger aborts deletion of ID 2. The DbError escapes deleteNode, and neither
    // the view nor the rows change.
    Sql::exec(db(), "create temp trigger keep before delete on Part_Class when old.ID=2 "
                    "begin select raise(abort, 'refused'); end");
    EXPECT_THROW(view.deleteNode(view.findCode("00000002")), DbError);
    EXPECT_NE(view.findCode("00000003"), nullptr);
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from Part_Class").toInt(), 4);
}

TEST_F(CategoryTreeViewTest, AnEmptyNameIsRefusedWithAMessageAndTheOldNameStays) {
    view.setEditing(messages, CategoryTreeTexts::vehicleModels());
    QTreeWidgetItem* item = view.findCode("00000003");
    QSignalSpy edited(&view, &CategoryTreeView::edited);
    // Both an empty name and a blank one are refused. Each time the old name stays everywhere, the
    // editor closes, and edited is never emitted.
    for (const char* name : {"", "   "}) {
        messages.log.clear();
        ASSERT_TRUE(view.beginRename(item));
        typeIntoEditor(QString::fromUtf8(name));
        EXPECT_EQ(item->text(0), "捷达") << name;
        EXPECT_EQ(CategoryTreeView::nodeData(item).NoteName, "捷达");
        EXPECT_EQ(storedName(3), "捷达");
        EXPECT_EQ(lastText(), "车型名称不能为空，请重新输入！");
        EXPECT_EQ(lastCaption(), "信息提示");
        EXPECT_FALSE(view.isRenaming());
    }
    EXPECT_EQ(edited.count(), 0);
}

TEST_F(CategoryTreeViewTest, CommandsSpeakTheWordsOfTheirForm) {
    struct Form {
        CategoryTreeTexts texts;
        QString inUse;
    };
    // The part's P_Specifications holds 丰田's code, which makes that node in use.
    Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_Specifications) values('P1','滤芯','00000004')");
    for (const Form& f :
         {Form{CategoryTreeTexts::vehicleModels(), "该车型下有配件，不能删除！"},
          Form{CategoryTreeTexts::types(TreeTable::Part_Class), "该类型下有商品，不能删除！"}}) {
        view.setEditing(messages, f.texts);
        struct Step {
            const char* code;
            bool answer;
            QString text, caption;
        };
        // For each set of texts: answering No to the delete question stops there; Yes on a node
        // with children gives the children message; Yes on the in-use leaf gives the in-use
        // message. Each step shows its own caption.
        for (const Step& st : {Step{"00000002", false, f.texts.deleteQuestion, "系统提示"},
                               Step{"00000002", true, f.texts.hasChildren, "信息提示"},
                               Step{"00000004", true, f.inUse, "系统信息"}}) {
            view.setCurrentItem(view.findCode(st.code));
            messages.answer(st.answer);
            EXPECT_FALSE(view.deleteCurrent());
            EXPECT_EQ(lastText(), st.text) << st.code;
            EXPECT_EQ(lastCaption(), st.caption) << st.code;
        }
    }
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from Part_Class").toInt(), 4);

    view.setEditing(messages, CategoryTreeTexts::vehicleModels());
    view.setCurrentItem(view.findCode("00000003"));
    messages.answer(true);
    QSignalSpy edited(&view, &CategoryTreeView::edited);
    // A leaf that no part uses is deleted once the question is answered Yes, and edited is emitted
    // once.
    EXPECT_TRUE(view.deleteCurrent());
    EXPECT_EQ(view.findCode("00000003"), nullptr);
    EXPECT_EQ(edited.count(), 1);

    // A tree without nodes has no node to add under.
    view.load(CategoryTree{TreeTable::Part_Class, {}});
    messages.log.clear();
    EXPECT_FALSE(view.addChild());
    EXPECT_EQ(lastText(), "请先添加根车型!");
    EXPECT_EQ(messages.log.back().kind, "error");
}

TEST_F(CategoryTreeViewTest, AddedChildIsNamedInPlaceAndTheTreeSaysSo) {
    view.setEditing(messages, CategoryTreeTexts::types(TreeTable::Part_Class));
    view.setCurrentItem(view.findCode("00000004"));
    QSignalSpy edited(&view, &CategoryTreeView::edited);
    // addChild stores the new node, then opens the editor on it. The edited signal fires once for
    // the add and once for the rename.
    ASSERT_TRUE(view.addChild());
    EXPECT_TRUE(view.isRenaming());
    typeIntoEditor("卡罗拉");
    EXPECT_EQ(storedName(5), "卡罗拉");
    EXPECT_EQ(edited.count(), 2) << "added, then renamed";
    EXPECT_TRUE(messages.log.empty());
}

// A reload keeps the nodes that were open, the root and 大众, and leaves 丰田 closed. A fresh view
// opens only its first node.
TEST_F(CategoryTreeViewTest, ReloadingKeepsTheNodesTheOperatorOpened) {
    QTreeWidgetItem* vw = view.findCode("00000002");
    vw->setExpanded(true);
    view.load(loadCategoryTree(db(), TreeTable::Part_Class));
    EXPECT_TRUE(view.findCode("00000001")->isExpanded());
    EXPECT_TRUE(view.findCode("00000002")->isExpanded());
    EXPECT_FALSE(view.findCode("00000004")->isExpanded());
    // A fresh view opens its first node only.
    CategoryTreeView fresh(TreeTable::Part_Class);
    fresh.load(loadCategoryTree(db(), TreeTable::Part_Class));
    EXPECT_FALSE(fresh.findCode("00000002")->isExpanded());
}
