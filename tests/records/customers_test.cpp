/*
 * Exercises the Customers record functions against a test account database. Before each test the
 * fixture rebuilds a four-node Customer_Type tree and loads it as a CategoryTree. Each test then
 * adds customers through add and checks load, modify, the list and picker statements, and category
 * deletion. Statements run through Sql::exec and are reduced to their C_ID values, found by
 * position in listColumns(). Category nodes are looked up in the tree loaded in SetUp, so a test
 * that later changes Customer_Type still passes each node as it was loaded.
 */
#include "categorytree.h"
#include "customers.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// Lets gtest print QString values in failure messages; the quotes make empty and blank strings
// visible.
static void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

using namespace Customers;

namespace {

class CustomerTest : public ::testing::Test {
protected:
    // Customer_Type is emptied first so that only these four nodes exist. The top node's
    // Father_Num is "0", a code no node bears. The tree is loaded only after all four inserts, so
    // it holds the whole hierarchy.
    void SetUp() override {
        // 所有客户 ─┬ 个人 ── 出租车
        //           └ 单位
        Sql::exec(db(), "delete from Customer_Type");
        node(1, "0", "00000001", "所有客户");
        node(2, "00000001", "00000002", "个人");
        node(3, "00000002", "00000003", "出租车");
        node(4, "00000001", "00000004", "单位");
        tree = loadCategoryTree(db(), TreeTable::Customer_Type);
    }
    QSqlDatabase db() { return set.db(); }
    // Inserts one category row with Folder and FileType fixed at 0; the name goes through fromUtf8
    // so the Chinese source text arrives intact.
    void node(int id, const char* father, const char* code, const char* name) {
        Sql::exec(db(),
                  "insert into Customer_Type(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                  "values(:v0,:v1,:v2,:v3,0,0)",
                  {id, father, code, QString::fromUtf8(name)});
    }
    // Builds a record holding only code, name and category code; every other field keeps its
    // default.
    CustomerRecord customer(const char* code, const char* name, const char* type) {
        CustomerRecord c;
        c.C_ID = code;
        c.C_Name = QString::fromUtf8(name);
        c.C_Type = type;
        return c;
    }
    // Runs a statement and collects each row's C_ID. The column index comes from listColumns()
    // even for picker statements, so those statements must place C_ID at the same position.
    QStringList codes(const Statement& s) {
        QStringList out;
        QSqlQuery q = Sql::exec(db(), s.sql, s.params);
        const int column = listColumns().indexOf("C_ID");
        while (q.next())
            out << q.value(column).toString();
        return out;
    }
    // Dereferences find without a check, so the code must be a node of the tree loaded in SetUp.
    const CategoryNode& at(const char* code) { return *tree.find(QString::fromLatin1(code)); }

    TestAccountSet set;
    CategoryTree tree;
};

} // namespace

// The employee 张三 is put on file before the add, so the customer's handler name refers to an
// existing PersonnelBasic row.
TEST_F(CustomerTest, EditKeepsBirthdayAndPlateAndWritesTheRepairMark) {
    CustomerRecord c = customer("00001", "王师傅", "00000002");
    c.C_Birthday = "1980-05-06";
    c.CarNO = "冀A12345";
    c.C_Personnel_Name = "张三";
    Sql::exec(db(), "insert into PersonnelBasic(Personnel_id,Personnel_Name) values('00001','张三')");
    // add and modify return no refusal when they accept the record, hence ASSERT_FALSE.
    ASSERT_FALSE(add(db(), c));
    CustomerRecord loaded = *load(db(), "00001");
    EXPECT_EQ(loaded.NoteName, "个人");
    EXPECT_FALSE(loaded.isRepairCustomer());
    // The short code is derived from the name as the initials of its syllables: 王师傅 gives WSF.
    EXPECT_EQ(loaded.C_NameShort, "WSF");

    // The editor neither shows nor clears birthday and plate.
    loaded.C_Birthday.clear();
    // modify must keep the stored birthday and plate even though the record now carries empty
    // values for both.
    loaded.CarNO.clear();
    loaded.C_Tel = "139";
    loaded.setRepairCustomer(true);
    ASSERT_FALSE(modify(db(), loaded));
    CustomerRecord after = *load(db(), "00001");
    EXPECT_EQ(after.C_Birthday, "1980-05-06");
    EXPECT_EQ(after.CarNO, "冀A12345");
    EXPECT_EQ(after.C_Tel, "139");
    // setRepairCustomer(true) is stored as the C_ZT text 维修客户.
    EXPECT_EQ(after.C_ZT, "维修客户");
    EXPECT_EQ(after.C_Personnel_Name, "张三");

    // Clearing the mark must write an empty C_ZT, not leave the old text in place.
    after.setRepairCustomer(false);
    ASSERT_FALSE(modify(db(), after));
    EXPECT_TRUE(load(db(), "00001")->C_ZT.isEmpty());
}

// Code 00009 was never added, so modify finds no row. It must throw DbError and leave neither a
// CustomerBasic nor a PJ_CK row behind.
TEST_F(CustomerTest, ModifyingACustomerDeletedMeanwhileFails) {
    EXPECT_THROW(modify(db(), customer("00009", "无", "00000002")), DbError);
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from CustomerBasic").toInt(), 0);
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from PJ_CK").toInt(), 0);
}

TEST_F(CustomerTest, ListAndPickerStatements) {
    struct Row {
        const char* code;
        const char* name;
        const char* type;
        const char* plate;
        bool stop;
        bool repair;
    };
    // 00003 is stopped, and 00004 carries the category code 99999999, which is not in the tree.
    // The repair flags decide what the picker shows in repair mode.
    for (const Row& r : {Row{"00001", "刘一", "00000002", "冀A11111", false, true},
                         Row{"00002", "陈二", "00000003", "冀A22222", false, false},
                         Row{"00003", "张三", "00000004", "", true, true},
                         Row{"00004", "李四", "99999999", "冀A44444", false, true}}) {
        CustomerRecord c = customer(r.code, r.name, r.type);
        c.CarNO = r.plate;
        c.C_Stop = r.stop;
        c.setRepairCustomer(r.repair);
        ASSERT_FALSE(add(db(), c));
    }
    // The list searches and shows customers whose category is gone; the
    // picker needs a category and finds licence plates too.
    struct Search {
        const char* text;
        bool showDisabled;
        bool repairMode;
        QStringList list;
        QStringList picker;
    };
    // Traced case by case: the stopped 00003 is listed only with showDisabled, and the picker
    // never shows it because pickerStatement has no such switch. A blank text " " filters nothing.
    // Repair mode leaves only 00001, the sole repair customer that has a category. "A2222" is a
    // plate fragment, so only the picker finds 00002. "LS" matches 李四's short code in the list,
    // but the picker drops 00004 because its category is missing.
    const std::vector<Search> searches{
        {"", false, false, {"00001", "00002", "00004"}, {"00001", "00002"}},
        {" ", true, false, {"00001", "00002", "00003", "00004"}, {"00001", "00002"}},
        {"", false, true, {"00001", "00002", "00004"}, {"00001"}},
        {"A2222", false, false, {}, {"00002"}},
        {"00003", false, false, {}, {}},
        {"00003", true, false, {"00003"}, {}},
        {"LS", false, false, {"00004"}, {}},
    };
    for (const Search& s : searches) {
        EXPECT_EQ(codes(listStatement(s.text, s.showDisabled)), s.list) << s.text;
        EXPECT_EQ(codes(pickerStatement(s.text, s.repairMode)), s.picker) << s.text;
    }
    // A category lists its whole subtree; the top node every customer.
    struct Node {
        const char* code;
        bool showDisabled;
        QStringList list;
        QStringList picker;
    };
    // 00000002 covers its own customer and the one under its child 00000003. 00000004 lists its
    // stopped 00003 only with showDisabled, and its picker stays empty.
    const std::vector<Node> nodes{
        {"00000001", false, {"00001", "00002", "00004"}, {"00001", "00002"}},
        {"00000001", true, {"00001", "00002", "00003", "00004"}, {"00001", "00002"}},
        {"00000002", false, {"00001", "00002"}, {"00001", "00002"}},
        {"00000003", false, {"00002"}, {"00002"}},
        {"00000004", true, {"00003"}, {}},
    };
    for (const Node& n : nodes) {
        EXPECT_EQ(codes(listClassStatement(at(n.code), n.showDisabled)), n.list) << n.code;
        EXPECT_EQ(codes(pickerClassStatement(at(n.code))), n.picker) << n.code;
    }
    // 李四's list row must still appear, with an empty NoteName, because no category carries the
    // type code 99999999.
    const int noteName = listColumns().indexOf("NoteName");
    // The statement is built twice, once for its SQL and once for its parameters; both calls use
    // the same arguments.
    QSqlQuery q = Sql::exec(db(), listStatement("李四", false).sql, listStatement("李四", false).params);
    ASSERT_TRUE(q.next());
    EXPECT_TRUE(q.value(noteName).toString().isEmpty());
}

TEST_F(CustomerTest, CategoryDeletionRefusalsInOrder) {
    // Places a customer under the leaf 00000004 so that the customer check has something to
    // refuse.
    ASSERT_FALSE(add(db(), customer("00001", "刘一", "00000004")));
    struct Case {
        const char* code;
        const char* caption;
        const char* text;
    };
    // The order of checks is fixed. A node with children is refused for that reason first, even
    // the top node, before any customer check. The leaf 00000004 gets the customer refusal, which
    // has its own caption.
    const std::vector<Case> cases{
        {"00000001", "信息提示", "该类型下有子类型不能删除!"},
        {"00000002", "信息提示", "该类型下有子类型不能删除!"},
        {"00000004", "系统信息", "该类型下有客户，不能删除！"},
    };
    for (const Case& c : cases) {
        const auto refusal = removeCategory(db(), at(c.code));
        ASSERT_TRUE(refusal.has_value()) << c.code;
        EXPECT_EQ(refusal->caption, QString::fromUtf8(c.caption));
        EXPECT_EQ(refusal->text, QString::fromUtf8(c.text));
    }
    // The top node alone is still refused.
    CategoryNode top = at("00000001");
    top.children.clear();
    Sql::exec(db(), "delete from Customer_Type where ID<>1");
    const auto root = categoryDeleteRefusal(db(), top);
    ASSERT_TRUE(root.has_value());
    EXPECT_EQ(root->text, "该类型不能删除!");

    Sql::exec(db(), "delete from CustomerBasic");
    node(3, "00000002", "00000003", "出租车");
    EXPECT_FALSE(removeCategory(db(), at("00000003")));
    EXPECT_EQ(Sql::scalar(db(), "select count(*) from Customer_Type where Child_Num='00000003'").toInt(), 0);
}
