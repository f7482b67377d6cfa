#include "CategoryTreeView.h"
#include "categorydropdown.h"
#include "categorytree.h"
#include "formkit.h"
#include "messages.h"
#include "sql.h"
#include "testsupport.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

namespace {

// Two models of the same name under two makes: 所有车型 > 大众 > 捷达 and
// 所有车型 > 一汽 > 捷达.
class CategoryDropDownTest : public ::testing::Test {
protected:
    void SetUp() override {
        struct Node {
            int id;
            const char* father;
            const char* code;
            const char* name;
        };
        Sql::exec(db(), "delete from Part_Class");
        for (const Node& n :
             {Node{1, "0", "00000001", "所有车型"}, Node{2, "00000001", "00000002", "大众"},
              Node{3, "00000002", "00000003", "捷达"}, Node{4, "00000001", "00000004", "一汽"},
              Node{5, "00000004", "00000005", "捷达"}})
            Sql::exec(db(),
                      "insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                      "values(:v0,:v1,:v2,:v3,0,0)",
                      {n.id, n.father, n.code, QString::fromUtf8(n.name)});
        trees.loadAll(db());
    }
    QSqlDatabase db() { return set.db(); }
    TestAccountSet set;
    CategoryTrees trees;
    ScriptedMessages messages;
};

// A form as the editors build it: a field before the category, the category
// with its ">" (`indent` pixels from the left), a field after it; Esc closes
// an open panel first.
struct Form {
    Form(CategoryDropDown::Editing editing, const QSqlDatabase& db, Messages& messages,
         const CategoryTree& tree, int indent = 0) {
        before = new QLineEdit(&dialog);
        after = new QLineEdit(&dialog);
        dropDown = new CategoryDropDown(TreeTable::Part_Class, editing, db, messages, &dialog);
        dropDown->load(tree);
        auto* grid = new QGridLayout(&dialog);
        grid->setColumnMinimumWidth(0, indent);
        grid->addWidget(before, 0, 1);
        grid->addWidget(dropDown->field(), 1, 1);
        grid->addWidget(dropDown->button(), 1, 2);
        grid->addWidget(after, 2, 1);
        grid->setRowStretch(3, 1);
        keys = new DialogKeys(&dialog);
        keys->beforeEscape = [this] { return dropDown->hidePanel(); };
        QWidget::setTabOrder(before, dropDown->field());
        QWidget::setTabOrder(dropDown->field(), dropDown->button());
        QWidget::setTabOrder(dropDown->button(), after);
        dialog.resize(400, 420);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        QApplication::processEvents();
    }
    CategoryTreeView* tree() const { return dropDown->tree(); }
    QString current() const {
        return tree()->currentItem() ? CategoryTreeView::code(tree()->currentItem()) : QString();
    }
    QDialog dialog;
    QLineEdit* before;
    QLineEdit* after;
    CategoryDropDown* dropDown;
    DialogKeys* keys;
};

QWidget* focus() {
    return QApplication::focusWidget();
}

// The in-place editor of a node being named, or nullptr.
QLineEdit* naming(CategoryTreeView* tree) {
    for (QLineEdit* e : tree->viewport()->findChildren<QLineEdit*>())
        if (e->isVisible()) return e;
    return nullptr;
}

// Names the node being named and ends the naming with Enter.
void name(CategoryTreeView* tree, const char* text) {
    QLineEdit* editor = naming(tree);
    ASSERT_TRUE(editor);
    editor->setText(QString::fromUtf8(text));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the name is written once the editor has closed
}

} // namespace

// The keyboard alone chooses a model: Tab reaches ">", Space opens the panel
// on the tree, the arrows walk it, Enter takes the node, and the editor reads
// its code while the field shows its name; Esc closes the panel only.
TEST_F(CategoryDropDownTest, TheKeyboardChoosesANodeAndTheFormReadsItsCode) {
    Form f(CategoryDropDown::Editing::EditMenu, db(), messages, trees.partClass);
    f.dropDown->field()->setFocus();
    QTest::keyClick(focus(), Qt::Key_Tab);
    ASSERT_EQ(focus(), f.dropDown->button()) << "Tab reaches >";
    QTest::keyClick(focus(), Qt::Key_Space);
    ASSERT_TRUE(f.dropDown->isVisible());
    ASSERT_EQ(focus(), f.tree());
    f.tree()->setCurrentItem(f.tree()->findCode("00000002")); // 大众
    QTest::keyClick(f.tree(), Qt::Key_Right);                 // opened
    QTest::keyClick(f.tree(), Qt::Key_Down);
    EXPECT_EQ(f.current(), "00000003");
    QTest::keyClick(f.tree(), Qt::Key_Return);
    EXPECT_FALSE(f.dropDown->isVisible());
    EXPECT_EQ(f.dropDown->code(), "00000003");
    EXPECT_EQ(f.dropDown->field()->text(), "捷达");
    EXPECT_EQ(focus(), f.dropDown->field()) << "the field again, for Tab or Enter to go on";

    // Esc closes the open panel and keeps the form and its choice.
    f.dropDown->showPanel();
    f.tree()->setCurrentItem(f.tree()->findCode("00000002"));
    QTest::keyClick(f.tree(), Qt::Key_Escape);
    EXPECT_FALSE(f.dropDown->isVisible());
    EXPECT_TRUE(f.dialog.isVisible());
    EXPECT_EQ(f.dropDown->code(), "00000003");
    EXPECT_TRUE(messages.log.empty());
}

// The panel opens on the node chosen, found by its code: of two models of
// one name it is the chosen one. A name with no code (text put in the field)
// is found by the name.
TEST_F(CategoryDropDownTest, ThePanelOpensOnTheChosenNodeByItsCode) {
    Form f(CategoryDropDown::Editing::EditMenu, db(), messages, trees.partClass);
    struct Case {
        const char* code;
        const char* name;
        const char* opensOn;
    };
    for (const Case& c : {Case{"00000005", "捷达", "00000005"}, Case{"00000003", "捷达", "00000003"},
                          Case{"", "一汽", "00000004"}}) {
        f.dropDown->setChoice(QString::fromLatin1(c.code), QString::fromUtf8(c.name));
        f.dropDown->button()->click();
        EXPECT_EQ(f.current(), c.opensOn) << c.code << " " << c.name;
        f.dropDown->cancelButton()->click();
        EXPECT_FALSE(f.dropDown->isVisible());
        EXPECT_EQ(f.dropDown->code(), QString::fromLatin1(c.code)) << "取消 keeps the choice";
    }
}

// What the editor receives: the node taken by 确定 or a double click; never
// the top node (the panel stays, and says where categories are made only
// while there is none); nothing for a blank field; nothing for a node
// deleted from the panel; a renamed chosen node under its new name.
TEST_F(CategoryDropDownTest, TheEditorReceivesOnlyACategoryThatExists) {
    Form f(CategoryDropDown::Editing::EditMenu, db(), messages, trees.partClass);
    f.dropDown->setNoCategoryText(QStringLiteral("请先增加类型"));
    f.dropDown->showPanel();
    f.tree()->setCurrentItem(f.tree()->topLevelItem(0));
    f.dropDown->okButton()->click();
    EXPECT_TRUE(f.dropDown->isVisible()) << "所有车型 is no model";
    EXPECT_EQ(f.dropDown->code(), "");
    EXPECT_TRUE(messages.log.empty()) << "the tree has models to choose";

    QTreeWidgetItem* item = f.tree()->findCode("00000005");
    f.tree()->setCurrentItem(item);
    Q_EMIT f.tree()->itemDoubleClicked(item, 0);
    EXPECT_FALSE(f.dropDown->isVisible());
    EXPECT_EQ(f.dropDown->code(), "00000005");

    f.dropDown->field()->clear();
    EXPECT_EQ(f.dropDown->code(), "") << "a blank field is no category";
    f.dropDown->setChoice("00000005", QString::fromUtf8("捷达"));

    // Renamed where it stands, the chosen model shows its new name.
    f.dropDown->showPanel();
    ASSERT_TRUE(f.dropDown->renameCurrent());
    name(f.tree(), "捷达王");
    EXPECT_TRUE(f.dropDown->isVisible()) << "ending the name does not take the node";
    EXPECT_EQ(f.dropDown->field()->text(), "捷达王");
    EXPECT_EQ(f.dropDown->code(), "00000005");

    // Deleted from the panel, it is no longer chosen.
    messages.answer(true);
    ASSERT_TRUE(f.dropDown->deleteCurrent());
    EXPECT_EQ(f.dropDown->code(), "");
    EXPECT_EQ(f.dropDown->field()->text(), "");
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from Part_Class where Child_Num='00000005'").toInt(), 0);
    EXPECT_TRUE(f.dropDown->treeEdited());

    // With no category left, taking the top node says where they are made.
    messages.log.clear();
    Sql::exec(db(), "delete from Part_Class where Child_Num<>'00000001'");
    trees.loadAll(db());
    f.dropDown->load(trees.partClass);
    EXPECT_FALSE(f.dropDown->hasCategories());
    f.tree()->setCurrentItem(f.tree()->topLevelItem(0));
    f.dropDown->confirm();
    ASSERT_EQ(messages.log.size(), 1u);
    EXPECT_EQ(messages.log[0].text, "请先增加类型");
    EXPECT_EQ(f.dropDown->code(), "");
}

// "增加类型" adds under the current node, or under the top node while none
// is current, and names the new node in place; Enter then takes it.
TEST_F(CategoryDropDownTest, AddingUnderTheTopNodeWhenNoneIsCurrentAndTakingTheNewNode) {
    Form f(CategoryDropDown::Editing::AddButton, db(), messages, trees.partClass);
    EXPECT_EQ(f.dropDown->editButton()->text(), "增加类型");
    EXPECT_EQ(f.dropDown->menu(), nullptr);
    f.dropDown->showPanel();
    f.tree()->setCurrentItem(nullptr);
    f.dropDown->editButton()->click();
    ASSERT_TRUE(f.tree()->isRenaming());
    name(f.tree(), "丰田");
    QTest::keyClick(f.tree(), Qt::Key_Return);
    EXPECT_FALSE(f.dropDown->isVisible());
    EXPECT_EQ(f.dropDown->field()->text(), "丰田");
    EXPECT_EQ(Sql::scalar(db(), "select Father_Num from Part_Class where Child_Num=:v0", {f.dropDown->code()})
                  .toString(),
              "00000001");
    EXPECT_TRUE(messages.log.empty());
}

// Dropped under a field far to the right, the panel stays inside the form,
// and it follows the form when the form is resized.
TEST_F(CategoryDropDownTest, ThePanelStaysInsideTheForm) {
    Form f(CategoryDropDown::Editing::EditMenu, db(), messages, trees.partClass, 200);
    f.dialog.resize(300, 420);
    QApplication::processEvents();
    f.dropDown->showPanel();
    const QRect field(f.dropDown->field()->mapTo(&f.dialog, QPoint(0, 0)), f.dropDown->field()->size());
    ASSERT_GT(field.x() + f.dropDown->width(), f.dialog.width()) << "the case: no room right of the field";
    EXPECT_GE(f.dropDown->x(), 0);
    EXPECT_LE(f.dropDown->geometry().right(), f.dialog.width());
    EXPECT_GT(f.dropDown->y(), field.bottom()) << "under its field";
    f.dialog.resize(600, 420);
    QApplication::processEvents();
    const QRect wider(f.dropDown->field()->mapTo(&f.dialog, QPoint(0, 0)), f.dropDown->field()->size());
    EXPECT_EQ(f.dropDown->x(), wider.x()) << "with room, it stands under the field's start";
}
