/*
 * Tests the category trees kept in the Part_Class and Customer_Type tables. They cover loading
 * rows into parent and child nodes keyed by trimmed codes, which tolerates missing parents and
 * parent loops. They also cover listing a node's descendants for SQL, and adding, renaming and
 * deleting nodes. The fixture empties Part_Class before each test and inserts rows whose code is
 * the ID padded to eight digits, so a code and its ID carry the same number. Each test then loads
 * a tree or queries the table directly and compares outlines, codes or counts.
 */
#include "categorytree.h"
#include "sql.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// A fresh account set whose vehicle-model tree holds only the rows a test
// inserts.
class CategoryTreeTest : public ::testing::Test {
protected:
    // Only Part_Class is emptied, so the set's own top row there is gone while Customer_Type keeps
    // its rows; tests needing the seeded tops build their own set.
    void SetUp() override { Sql::exec(db(), "delete from Part_Class"); }

    QSqlDatabase db() { return set_.db(); }

    // Folder and FileType are always stored as 0; a father of "0" makes the row a top-level node
    // once loaded.
    void row(int id, const QString& father, const QString& code, const QString& name) {
        Sql::exec(db(),
                  "insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                  "values(:v0,:v1,:v2,:v3,0,0)",
                  {id, father, code, name});
    }
    // For example, code(12) gives "00000012", the same shape AddChildNode is expected to produce
    // from the next ID.
    static QString code(int id) { return QString::asprintf("%08d", id); }
    // root 1 → {2 → {3}, 4 → {5}}
    void threeLevels() {
        row(1, "0", code(1), "所有车型");
        row(2, code(1), code(2), "大众");
        row(3, code(2), code(3), "捷达");
        row(4, code(1), code(4), "丰田");
        row(5, code(4), code(5), "花冠");
    }
    CategoryTree load() { return loadCategoryTree(db(), TreeTable::Part_Class); }
    // Ordered by ID so deletion tests can compare the survivors as a fixed list.
    QStringList storedCodes() {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), "select Child_Num from Part_Class order by ID");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }

    TestAccountSet set_;
};

// Names of a tree, depth first, with "/" marking one level down.
QStringList outline(const std::vector<CategoryNode>& nodes, const QString& indent = {}) {
    QStringList out;
    for (const CategoryNode& n : nodes) {
        out << indent + n.data.NoteName;
        out << outline(n.children, indent + "/");
    }
    return out;
}

} // namespace

// A plain TEST with its own set, so the Part_Class top row the set starts with is still there.
TEST(CategoryTrees, LoginLoadsBothTreesWithTheirTops) {
    TestAccountSet set;
    CategoryTrees trees;
    trees.loadAll(set.db());
    ASSERT_EQ(trees.partClass.roots.size(), 1u);
    EXPECT_EQ(trees.partClass.roots[0].data.NoteName, "所有车型");
    EXPECT_EQ(trees.partClass.roots[0].data.Child_Num, kRootNodeCode);
    ASSERT_EQ(trees.customerType.roots.size(), 1u);
    EXPECT_EQ(trees.customerType.roots[0].data.NoteName, "所有客户");
    EXPECT_EQ(trees.customerType.roots[0].data.Child_Num, kRootNodeCode);
}

TEST_F(CategoryTreeTest, LoadsNodesUnderTheirParentsWithTrimmedTexts) {
    row(1, "0", code(1), " 所有车型 ");
    row(2, code(1), code(2) + " ", "大众");
    row(3, code(2), code(3), "捷达");
    // Row 4 is expected to vanish from the tree and from find(), while row 2's trailing space in
    // its code still lets row 3 hang under it.
    row(4, code(99), code(4), "无主"); // its parent does not exist
    const CategoryTree tree = load();
    EXPECT_EQ(outline(tree.roots), QStringList({"所有车型", "/大众", "//捷达"}));
    EXPECT_EQ(tree.roots[0].children[0].data.Child_Num, code(2));
    EXPECT_EQ(tree.roots[0].children[0].data.ID, 2);
    EXPECT_EQ(tree.find(code(3))->data.NoteName, "捷达");
    EXPECT_EQ(tree.find(code(4)), nullptr);
}

TEST_F(CategoryTreeTest, EmptyTableGivesEmptyTree) {
    EXPECT_TRUE(load().isEmpty());
}

TEST_F(CategoryTreeTest, LoopsOfParentsNeitherHangNorHideTheirRows) {
    row(1, "0", code(1), "所有车型");
    row(5, code(5), code(5), "自指"); // its own parent
    row(6, code(7), code(6), "甲");   // 6 and 7 are each other's parent
    row(7, code(6), code(7), "乙");
    row(8, code(7), code(8), "丙"); // hangs from the loop
    row(10, "0", code(10), "丁");
    row(11, code(10), code(10), "戊"); // shares its parent's code
    row(12, code(98), code(12), "孤"); // its parent does not exist
    const CategoryTree tree = load();
    // Rows caught in a loop are expected as tops so they stay visible: 5 alone, 6 and 7 as one
    // chain with 8 below, and 11 under 10. Row 12 has a missing parent and is dropped, giving 1 +
    // 2 + 1 + 3 = 7 nodes.
    EXPECT_EQ(outline(tree.roots), QStringList({"所有车型", "丁", "/戊", "自指", "甲", "/乙", "//丙"}));
    EXPECT_EQ(tree.size(), 7);
}

TEST_F(CategoryTreeTest, GetStringListsDescendantsDepthFirst) {
    threeLevels();
    const CategoryTree tree = load();
    // GetString lists only descendants, never the node itself, each quoted and preceded by a
    // comma. A leaf or a null node gives an empty string, whereas subtreeCodes includes the node
    // first.
    EXPECT_EQ(GetString(tree.find(code(1))),
              "," + QStringList({"'00000002'", "'00000003'", "'00000004'", "'00000005'"}).join(","));
    EXPECT_EQ(GetString(tree.find(code(2))), ",'00000003'");
    EXPECT_EQ(GetString(tree.find(code(3))), "");
    EXPECT_EQ(GetString(nullptr), "");
    EXPECT_EQ(subtreeCodes(*tree.find(code(4))), QStringList({code(4), code(5)}));
}

TEST_F(CategoryTreeTest, ClassFilterSelectsTheNodeAndItsDescendants) {
    threeLevels();
    row(6, "0", code(6), "其他");
    const CategoryTree tree = load();
    // Node 2 has one descendant, so two placeholders are named :c0 and :c1. Their values are
    // appended after :v0's "%" to keep the parameter order, and row 6 stays outside the filter.
    const SqlInList in = classFilterInList(*tree.find(code(2)));
    EXPECT_EQ(in.sql, "(:c0,:c1)");
    QVariantList params{QStringLiteral("%")};
    params += in.values;
    QSqlQuery q = Sql::exec(db(),
                            "select NoteName from Part_Class where NoteName like :v0 and Child_Num in " +
                                in.sql + " order by ID",
                            params);
    QStringList names;
    while (q.next())
        names << q.value(0).toString();
    EXPECT_EQ(names, QStringList({"大众", "捷达"}));
}

TEST_F(CategoryTreeTest, NewNodeTakesTheNextIdentityAsCode) {
    row(1, "0", code(1), "所有车型");
    row(12, code(1), code(12), "大众");
    // The highest ID is 12, so the new node is expected to take ID 13 and code "00000013"
    // regardless of its parent's code.
    const std::optional<TTree_NodeDate> child = AddChildNode(db(), TreeTable::Part_Class, code(12));
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Child_Num, "00000013");
    EXPECT_EQ(child->ID, 13);
    EXPECT_EQ(child->NoteName, "新类型");
    EXPECT_TRUE(child->Folder);
    EXPECT_EQ(child->FileType, 0);
    QSqlQuery q =
        Sql::exec(db(), "select Father_Num,Child_Num,NoteName,Folder,FileType from Part_Class where ID=13");
    ASSERT_TRUE(q.next());
    EXPECT_EQ(q.value(0).toString(), code(12));
    EXPECT_EQ(q.value(1).toString(), "00000013");
    EXPECT_EQ(q.value(2).toString(), "新类型");
    EXPECT_EQ(q.value(3).toInt(), 0);
    EXPECT_EQ(q.value(4).toInt(), 0);

    // The identity keeps counting after the child, so the new top takes 14, stored with father
    // "0".
    const std::optional<TTree_NodeDate> top = AddRootNode(db(), TreeTable::Part_Class);
    ASSERT_TRUE(top);
    EXPECT_EQ(top->Child_Num, "00000014");
    EXPECT_EQ(Sql::scalar(db(), "select Father_Num from Part_Class where ID=14").toString(), "0");
}

// Parts still carrying a deleted node's code must not fall under a new node.
TEST_F(CategoryTreeTest, DeletedGreatestCodeIsNeverHandedOutAgain) {
    row(1, "0", code(1), "所有车型");
    const auto first = AddChildNode(db(), TreeTable::Part_Class, code(1));
    ASSERT_TRUE(first);
    // Deleting the row with the greatest ID must not make the next add reuse it: the second node
    // takes first->ID + 1.
    DeleteNodeRow(db(), TreeTable::Part_Class, first->ID);
    const auto second = AddChildNode(db(), TreeTable::Part_Class, code(1));
    ASSERT_TRUE(second);
    EXPECT_NE(second->Child_Num, first->Child_Num);
    EXPECT_EQ(second->ID, first->ID + 1);
    EXPECT_EQ(
        Sql::scalar(db(), "select count(*) from Part_Class where Child_Num=:v0", {second->Child_Num}).toInt(),
        1);
}

TEST_F(CategoryTreeTest, FailedAddLeavesNothingBehind) {
    // The trigger refuses any change of Child_Num. AddRootNode failing under it shows the code is
    // written after the row exists, and the count of 0 shows that row is removed with the failure.
    Sql::exec(db(), "create temp trigger no_rename before update of Child_Num on Part_Class "
                    "begin select raise(abort, 'refused'); end");
    EXPECT_FALSE(AddRootNode(db(), TreeTable::Part_Class));
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from Part_Class").toInt(), 0);
}

TEST_F(CategoryTreeTest, RenameStoresTheTrimmedName) {
    threeLevels();
    EXPECT_TRUE(RenameNode(db(), TreeTable::Part_Class, 3, "  捷达王 "));
    EXPECT_EQ(Sql::scalar(db(), "select NoteName from Part_Class where ID=3").toString(), "捷达王");
    // No row has ID 77, so the rename reports failure instead of silently succeeding.
    EXPECT_FALSE(RenameNode(db(), TreeTable::Part_Class, 77, "无此行"));
}

TEST_F(CategoryTreeTest, AnEmptyNameIsNeverStored) {
    threeLevels();
    // Empty and whitespace-only names are each refused, and the loaded tree still shows the old
    // name.
    for (const char* name : {"", "   ", "\t"})
        EXPECT_FALSE(RenameNode(db(), TreeTable::Part_Class, 3, QString::fromUtf8(name))) << name;
    EXPECT_EQ(load().find(code(3))->data.NoteName, "捷达");
}

TEST_F(CategoryTreeTest, ANodeInUseIsTheOneItsOwnTableNames) {
    threeLevels();
    // Parts refer to a class through P_Specifications and customers through C_Type, so each code
    // is in use in only one of the two tables.
    Sql::exec(db(), "insert into PartBasic(P_ID,P_Name,P_Specifications) values('P1','滤芯',:v0)", {code(3)});
    Sql::exec(db(), "insert into CustomerBasic(C_ID,C_Name,C_Type) values('K1','张三',:v0)", {code(5)});
    struct Case {
        TreeTable table;
        QString code;
        NodeRefusal expected;
    };
    for (const Case& c : {Case{TreeTable::Part_Class, code(3), NodeRefusal::InUse},
                          Case{TreeTable::Part_Class, code(5), NodeRefusal::None},
                          Case{TreeTable::Customer_Type, code(5), NodeRefusal::InUse},
                          Case{TreeTable::Customer_Type, code(3), NodeRefusal::None}})
        EXPECT_EQ(nodeDeleteRefusal(db(), c.table, c.code, false), c.expected)
            << treeTableName(c.table).toStdString() << " " << c.code.toStdString();
    // The top code is refused as Root before any use check, and passing true for children yields
    // HasChildren even for an unused code.
    EXPECT_EQ(nodeDeleteRefusal(db(), TreeTable::Customer_Type, kRootNodeCode, false), NodeRefusal::Root);
    EXPECT_EQ(nodeDeleteRefusal(db(), TreeTable::Customer_Type, code(5), true), NodeRefusal::HasChildren);
}

TEST_F(CategoryTreeTest, DeleteRemovesTheWholeSubtreeOnly) {
    threeLevels();
    // Row 6 sits two levels under node 2, so deleting node 2 must remove 2, 3 and 6, leaving 1, 4
    // and 5.
    row(6, code(3), code(6), "捷达 1.6");
    const CategoryTree tree = load();
    deleteNodeWithSubtree(db(), TreeTable::Part_Class, *tree.find(code(2)));
    EXPECT_EQ(storedCodes(), QStringList({code(1), code(4), code(5)}));
}

TEST_F(CategoryTreeTest, DeleteIsAllOrNothing) {
    threeLevels();
    const CategoryTree tree = load();
    // The trigger aborts only the delete of ID 2. The DbError and the untouched table show the
    // whole subtree delete rolls back together.
    Sql::exec(db(), "create temp trigger keep_two before delete on Part_Class when old.ID=2 "
                    "begin select raise(abort, 'refused'); end");
    EXPECT_THROW(deleteNodeWithSubtree(db(), TreeTable::Part_Class, *tree.find(code(2))), DbError);
    EXPECT_EQ(storedCodes(), QStringList({code(1), code(2), code(3), code(4), code(5)}));
}

TEST_F(CategoryTreeTest, CustomerTypesUseTheirOwnTable) {
    threeLevels();
    // Adding under the customer top must leave every Part_Class row as it was.
    const auto added = AddChildNode(db(), TreeTable::Customer_Type, kRootNodeCode);
    ASSERT_TRUE(added);
    const CategoryTree customers = loadCategoryTree(db(), TreeTable::Customer_Type);
    ASSERT_NE(customers.find(added->Child_Num), nullptr);
    EXPECT_EQ(customers.find(added->Child_Num)->data.NoteName, "新类型");
    EXPECT_EQ(storedCodes(), QStringList({code(1), code(2), code(3), code(4), code(5)}));
}
