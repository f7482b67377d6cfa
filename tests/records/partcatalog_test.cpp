/*
 * Tests the part catalog: code proposal, the editor's field checks, adding, changing and deleting
 * parts with their opening stock, deletion rules for category-tree nodes, and the list's search
 * and class-filter statements. Most tests use PartCatalogTest, which puts warehouses on file and
 * offers helpers to insert bare part rows, find a part's first rowid and count rows. PartListTest
 * adds a four-node vehicle-model tree and five parts. A returned Check is empty on success and
 * carries a message and the editor field to focus on refusal. add takes set.dm(), while modify,
 * remove and the checks take the connection.
 */
#include "partcatalogfixture.h"
#include "sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

using namespace PartCatalog;

// ------------------------------------------------------------------ AutoID

struct AutoIdCase {
    // Suffix of the generated test name.
    const char* name;
    // Codes inserted as bare part rows before AutoID is asked.
    std::vector<const char*> codes;
    // The code-proposal setting handed to AutoID. Per the "off" case, 0 yields an empty proposal.
    int autoPartID;
    const char* expected;
};

// Mixes the catalog fixture with gtest's parameter interface so each AutoIdCase runs on a fresh
// account set.
class AutoIdTest : public PartCatalogTest, public ::testing::WithParamInterface<AutoIdCase> {};

TEST_P(AutoIdTest, ProposesTheNextCode) {
    const AutoIdCase& c = GetParam();
    for (const char* code : c.codes)
        part(QString::fromUtf8(code));
    // The proposal is one more than the greatest number read from the existing codes, padded to
    // five digits.
    EXPECT_EQ(AutoID(db(), c.autoPartID), QString::fromUtf8(c.expected));
}

// Worked cases: 99 is the greatest of 99 and 12, giving "00100". "12AB" counts its leading digits
// 12, so 5, 12 and 3 give "00013". 99999+1 is not cut back to five digits. Signs or letters first
// give no number. A code too long to read as a number makes the proposal empty.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoIdTest,
    ::testing::Values(AutoIdCase{"off", {"00007"}, 0, ""}, AutoIdCase{"empty", {}, 5, "00001"},
                      AutoIdCase{"after99", {"00099", "00012"}, 5, "00100"},
                      AutoIdCase{"lettersOnly", {"ABC", "X99"}, 5, "00001"},
                      AutoIdCase{"leadingDigitsCount", {"00005", "12AB", "00003"}, 5, "00013"},
                      AutoIdCase{"beyondFiveDigits", {"99999"}, 5, "100000"},
                      AutoIdCase{"signIsNotADigit", {"-7", "+9"}, 5, "00001"},
                      AutoIdCase{"tooLongToCount", {"00002", "123456789012345678901234567890"}, 5, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------- field checks

TEST_F(PartCatalogTest, FieldChecksComeInTheEditorsOrder) {
    // One editor state and the refusal expected for it.
    struct Case {
        QString code, name, cls;
        std::optional<OpeningStock> opening;
        // Empty message and field mean the record passes every check.
        QString message, field; // empty: passes
        // A decimal text parsed into P_MinimumPrice, so a case can test a price just below zero.
        const char* minimumPrice = "0";
    };
    // OpeningStock is {quantity, cost, warehouse}. An empty warehouse only matters when the
    // quantity calls for stock.
    const OpeningStock noWarehouse{3, Currency::fromUnits(2), {}};
    const OpeningStock zeroQuantity{0, Currency::fromUnits(2), {}};
    const OpeningStock negative{-5, Currency::fromUnits(2), "主仓库"};
    const OpeningStock negativeNoWarehouse{-0.5, Currency::fromUnits(2), {}};
    // Cases run in the editor's order, and the first failing check wins. The negative-minimum case
    // also has negative stock but reports the price. Negative stock is reported before a missing
    // warehouse. A zero quantity needs no warehouse at all.
    const std::vector<Case> cases{
        {"  ", "", "", std::nullopt, "配件编码不能为空，请重新输入！", "AdvEdit1"},
        {"001", " ", "", std::nullopt, "配件名称不能为空，请重新输入！", "AdvEdit2"},
        {"001", "滤芯", " ", std::nullopt, "适用车型不能为空，请重新输入！", "AdvEditBtn1"},
        {"001", "滤芯", "00000002", negative, "最低售价不能为负数，请重新输入！", "AdvEdit11", "-0.0001"},
        {"001", "滤芯", "00000002", negative, "期初库存不能为负数，请重新输入！", "AdvEdit19"},
        {"001", "滤芯", "00000002", negativeNoWarehouse, "期初库存不能为负数，请重新输入！", "AdvEdit19"},
        {"001", "滤芯", "00000002", noWarehouse, "请选择期初建账的商品存放的仓库！", "AdvComboBox2"},
        {"001", "滤芯", "00000002", zeroQuantity, "", ""},
        {"001", "滤芯", "00000002", std::nullopt, "", ""},
    };
    for (const Case& c : cases) {
        PartRecord p;
        p.P_ID = c.code;
        p.P_Name = c.name;
        p.P_Specifications = c.cls;
        p.P_MinimumPrice = *Currency::parse(c.minimumPrice);
        // checkFields only inspects the record and the opening stock. It writes nothing.
        const Check refused = checkFields(p, c.opening);
        // The code and name are streamed so a failure points at its case.
        EXPECT_EQ(refused ? refused->text : QString(), c.message)
            << c.code.toStdString() << c.name.toStdString();
        EXPECT_EQ(refused ? refused->field : QString(), c.field)
            << c.code.toStdString() << c.name.toStdString();
    }
}

// ------------------------------------------------------------------ adding

TEST_F(PartCatalogTest, AddStoresTrimmedCodeAndNameWithTheShortCode) {
    // The code and name are padded with spaces, and the code holds a quote, which must be stored
    // literally once trimmed.
    PartRecord p = record("  A'01 ", " 汽车配件 ");
    p.P_RetailPrice = *Currency::parse("12.3456");
    p.P_StockUp = 20;
    ASSERT_FALSE(add(set.dm(), p, std::nullopt));
    // load finds the part by its trimmed code.
    const auto stored = load(db(), "A'01");
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(stored->P_Name, "汽车配件");
    // The short code is built from the trimmed name's pinyin initials.
    EXPECT_EQ(Sql::scalar(db(), "select P_NameShort from PartBasic").toString(), "QCPJ");
    EXPECT_EQ(stored->P_RetailPrice, *Currency::parse("12.3456"));
    EXPECT_EQ(stored->P_StockUp, 20);
    // cx is the class name for the record's P_Specifications, which record() sets to the tree's
    // first node.
    EXPECT_EQ(stored->cx, "所有车型");
}

// The code compare trims and ignores case, like the database's. Each repeat is refused even with
// opening stock offered, and nothing of it is written.
TEST_F(PartCatalogTest, DuplicateCodeIsRefusedAsTheDatabaseComparesAndWritesNothing) {
    ASSERT_FALSE(add(set.dm(), record("AB01"), std::nullopt));
    for (const char* again : {"AB01", " AB01 ", "ab01"}) {
        const Check refused =
            add(set.dm(), record(again, "另一个"), OpeningStock{4, Currency::fromUnits(3), "主仓库"});
        ASSERT_TRUE(refused) << again;
        EXPECT_EQ(refused->text, "该配件编码已经存在，请重新输入！");
        EXPECT_EQ(refused->field, "AdvEdit1");
    }
    EXPECT_EQ(count("select count(*) from PartBasic"), 1);
    EXPECT_EQ(count("select count(*) from Stock"), 0);
    EXPECT_EQ(count("select count(*) from StockChange"), 0);
    // codeExists trims and ignores case the same way.
    EXPECT_TRUE(codeExists(db(), " ab01"));
}

TEST_F(PartCatalogTest, OpeningStockIsWrittenWithItsMovementOrNotAtAll) {
    struct Case {
        const char* code;
        double quantity;
        const char* cost;
        // Rows expected in Stock and in StockChange: one each, or none for a zero quantity.
        int stockRows;
    };
    const QDateTime moment(QDate(2024, 1, 2), QTime(3, 4, 5));
    for (const Case& c :
         {Case{"00001", 5, "12.3456", 1}, Case{"00002", 2.5, "3", 1}, Case{"00003", 0, "9.5", 0}}) {
        ASSERT_FALSE(add(set.dm(), record(c.code),
                         OpeningStock{c.quantity, *Currency::parse(c.cost), "主仓库"}, moment));
        EXPECT_EQ(count("select count(*) from Stock where P_ID=:v0", {c.code}), c.stockRows) << c.code;
        EXPECT_EQ(count("select count(*) from StockChange where P_ID=:v0", {c.code}), c.stockRows) << c.code;
        if (c.stockRows == 0) continue;
        QSqlQuery s =
            Sql::exec(db(), "select W_Name,Part_SL,Part_CB,Begin_SL from Stock where P_ID=:v0", {c.code});
        ASSERT_TRUE(s.next());
        EXPECT_EQ(s.value(0).toString(), "主仓库");
        EXPECT_EQ(s.value(1).toDouble(), c.quantity);
        // Cost is compared exactly as Currency, so all four decimals of 12.3456 must survive
        // storage.
        EXPECT_EQ(Currency::fromVariant(s.value(2)), *Currency::parse(c.cost));
        EXPECT_EQ(s.value(3).toDouble(), c.quantity);
        QSqlQuery m = Sql::exec(db(),
                                "select id,Zt,Ztsm,Dj,Sl,Cb,Date_Time,U_Name,W_Name,KC_sl from StockChange "
                                "where P_ID=:v0",
                                {c.code});
        ASSERT_TRUE(m.next());
        // The movement id is the moment as yyyyMMddHHmmss, Zt 1 marks the opening, and KC_sl
        // repeats the quantity.
        EXPECT_EQ(m.value(0).toString(), "20240102030405");
        EXPECT_EQ(m.value(1).toInt(), 1);
        EXPECT_EQ(m.value(2).toString(), "期初建账");
        EXPECT_EQ(Currency::fromVariant(m.value(3)), *Currency::parse(c.cost));
        EXPECT_EQ(m.value(4).toDouble(), c.quantity);
        EXPECT_EQ(Currency::fromVariant(m.value(5)), *Currency::parse(c.cost));
        EXPECT_EQ(m.value(6).toString(), "2024-01-02 03:04:05");
        // The user name of the test account set.
        EXPECT_EQ(m.value(7).toString(), "admin");
        EXPECT_EQ(m.value(8).toString(), "主仓库");
        EXPECT_EQ(m.value(9).toDouble(), c.quantity);
    }
}

TEST_F(PartCatalogTest, AFailingOpeningStockLeavesNoPartBehind) {
    // With StockChange dropped, writing the movement fails after the part and Stock rows.
    Sql::exec(db(), "drop table StockChange");
    // The add throws DbError, and the counts below show the part and its Stock row were undone
    // too, so add writes in one transaction.
    EXPECT_THROW(add(set.dm(), record("00001"), OpeningStock{5, Currency::fromUnits(1), "主仓库"}), DbError);
    EXPECT_EQ(count("select count(*) from PartBasic"), 0);
    EXPECT_EQ(count("select count(*) from Stock"), 0);
}

// --------------------------------------------------------------- modifying

TEST_F(PartCatalogTest, ModifyChangesFieldsButNeverCodeStockOrMovements) {
    // modify works on a loaded record and must not touch the stock booked here.
    ASSERT_FALSE(add(set.dm(), record("00001"), OpeningStock{5, Currency::fromUnits(2), "主仓库"}));
    PartRecord p = *load(db(), "00001");
    p.P_Name = QStringLiteral("空气滤清器");
    p.P_TradePrice[1] = *Currency::parse("8.8888");
    p.P_StopUse = true;
    // modify returns true when the row was saved.
    ASSERT_TRUE(modify(db(), p));
    const PartRecord after = *load(db(), "00001");
    EXPECT_EQ(after.P_Name, "空气滤清器");
    EXPECT_EQ(after.P_TradePrice[1], *Currency::parse("8.8888"));
    EXPECT_TRUE(after.P_StopUse);
    // The short code follows the new name.
    EXPECT_EQ(Sql::scalar(db(), "select P_NameShort from PartBasic").toString(), "KQLQQ");
    // Stock and the opening movement keep the quantity booked at adding.
    EXPECT_EQ(count("select count(*) from Stock where Part_SL=5"), 1);
    EXPECT_EQ(count("select count(*) from StockChange where Sl=5"), 1);

    PartRecord gone = record("00009");
    // A code with no row returns false instead of inserting the part.
    EXPECT_FALSE(modify(db(), gone)) << "a part deleted meanwhile is reported, not saved";
}

// ----------------------------------------------------------------- deleting

TEST_F(PartCatalogTest, DeletingRemovesOpeningStockAndLastPricesOfThatPartOnly) {
    // Each part gets opening stock and a last-price row in both khxsje and khxsthje for one
    // customer.
    for (const char* code : {"00001", "00002"}) {
        ASSERT_FALSE(add(set.dm(), record(code), OpeningStock{5, Currency::fromUnits(2), "主仓库"}));
        Sql::exec(db(), "insert into khxsje(C_id,P_id,je,dzl) values('00001',:v0,9,1)", {code});
        Sql::exec(db(), "insert into khxsthje(C_id,P_id,je,dzl) values('00001',:v0,9,1)", {code});
    }
    // otherMovements leaves out the opening movement, so a part with only its opening stock counts
    // 0.
    EXPECT_EQ(otherMovements(db(), "00001"), 0);
    EXPECT_FALSE(checkRemove(db(), row("00001")));
    // remove takes the record chosen by rowid through chosenRow, not a code.
    ASSERT_FALSE(remove(db(), chosenRow(db(), "PartBasic", row("00001"))));
    for (const char* table : {"PartBasic", "Stock", "StockChange", "khxsje", "khxsthje"}) {
        const QString t = QString::fromLatin1(table);
        // Every table loses only the deleted part's rows.
        EXPECT_EQ(count("select count(*) from " + t + " where P_ID=:v0", {"00001"}), 0) << table;
        EXPECT_EQ(count("select count(*) from " + t + " where P_ID=:v0", {"00002"}), 1) << table;
    }
    // The same code given to a new part starts without the old customer's price.
    ASSERT_FALSE(add(set.dm(), record("00001"), std::nullopt));
    // The old customer price went with the part, so a reused code reads zero.
    EXPECT_TRUE(set.dm().Get_khxsje("00001", "00001").isZero());
}

// A set written by another program holds P006 (its opening stock worth
// 1,600.00 and a customer's last price) and p006: the first record cannot
// be told apart from the other by those rows and is not deleted; the other
// owns none of them and is deleted alone. Once the code is single again the
// part goes with its rows.
TEST_F(PartCatalogTest, OfARepeatedCodeTheChosenPartIsDeletedAloneOrRefused) {
    // Opening stock of 16 at 100 each, worth 1,600.00.
    ASSERT_FALSE(add(set.dm(), record("P006"), OpeningStock{16, Currency::fromUnits(100), "主仓库"}));
    Sql::exec(db(), "insert into khxsje(C_id,P_id,je,dzl) values('00001','P006',120,1)");
    // Inserted as a bare row: add would refuse p006 as a duplicate of P006, because its compare
    // ignores case.
    part("p006", "另一配件");
    const qint64 first = row("P006");
    // The later of the two records has the greatest rowid.
    const qint64 second = Sql::scalar(db(), "select max(rowid) from PartBasic").toLongLong();
    ASSERT_NE(first, second);
    // Joins the Stock, StockChange and khxsje rows as text, so one comparison shows whether any of
    // them moved.
    const auto books = [this] {
        return Sql::texts(db(), "select printf('%s|%g|%g',P_ID,Part_SL,Part_CB) from Stock") +
               Sql::texts(db(), "select printf('%s|%d|%g',P_ID,Zt,Sl) from StockChange") +
               Sql::texts(db(), "select printf('%s|%g',P_id,je) from khxsje");
    };
    const QStringList held{"P006|16|100", "P006|1|16", "P006|120"};
    ASSERT_EQ(books(), held);

    const QString repeated = QStringLiteral("配件编码“P006”有重复的记录，无法区分其数据，不能删除！");
    // The first record shares its code's rows with p006 and cannot claim them, so both the check
    // and remove refuse it.
    ASSERT_TRUE(checkRemove(db(), first).has_value());
    EXPECT_EQ(checkRemove(db(), first)->text, repeated);
    const Check refused = remove(db(), chosenRow(db(), "PartBasic", first));
    ASSERT_TRUE(refused.has_value());
    EXPECT_EQ(refused->text, repeated);
    // Both records remain after the refusal.
    EXPECT_EQ(Sql::texts(db(), "select P_ID from PartBasic order by rowid"), (QStringList{"P006", "p006"}));
    EXPECT_EQ(books(), held);

    EXPECT_FALSE(checkRemove(db(), second));
    // The second record owns no rows, so it goes alone and the books stay as they were.
    ASSERT_FALSE(remove(db(), chosenRow(db(), "PartBasic", second)));
    EXPECT_EQ(Sql::texts(db(), "select P_ID from PartBasic"), QStringList{"P006"});
    EXPECT_EQ(books(), held);

    // With the code single again, the first record is deleted together with its stock, movement
    // and customer price.
    ASSERT_FALSE(remove(db(), chosenRow(db(), "PartBasic", first)));
    EXPECT_EQ(count("select count(*) from PartBasic"), 0);
    EXPECT_TRUE(books().isEmpty());
}

TEST_F(PartCatalogTest, APartWithAnyOtherMovementIsNotDeleted) {
    // Movement kinds 2 to 10 are each tried on a part of their own that also has opening stock.
    for (int kind = 2; kind <= 10; ++kind) {
        const QString code = QStringLiteral("P%1").arg(kind);
        ASSERT_FALSE(add(set.dm(), record(code), OpeningStock{5, Currency::fromUnits(2), "主仓库"}));
        movement(code, kind);
        EXPECT_EQ(otherMovements(db(), code), 1) << kind;
        // The check and remove give the same refusal, and nothing is deleted.
        EXPECT_EQ(checkRemove(db(), row(code))->text, "该配件已经发生过业务，不能删除！") << kind;
        const Check refused = remove(db(), chosenRow(db(), "PartBasic", row(code)));
        ASSERT_TRUE(refused) << kind;
        EXPECT_EQ(refused->text, "该配件已经发生过业务，不能删除！") << kind;
        EXPECT_EQ(count("select count(*) from PartBasic where P_ID=:v0", {code}), 1) << kind;
        EXPECT_EQ(count("select count(*) from Stock where P_ID=:v0", {code}), 1) << kind;
        // Two movements: the opening one plus the added one.
        EXPECT_EQ(count("select count(*) from StockChange where P_ID=:v0", {code}), 2) << kind;
    }
}

// -------------------------------------------------------------- tree nodes

TEST_F(PartCatalogTest, NodeDeletionRules) {
    // A part filed under node 00000003 makes that node in use.
    part("00001", "滤芯", "00000003");
    struct Case {
        const char* code;
        bool hasChildren;
        NodeRefusal expected;
    };
    // A node with children is refused for that reason even when it is the root. The childless root
    // is refused as the root. 00000003 is refused because a part uses it. 00000004 may go.
    for (const Case& c :
         {Case{"00000001", true, NodeRefusal::HasChildren}, Case{"00000001", false, NodeRefusal::Root},
          Case{"00000002", true, NodeRefusal::HasChildren}, Case{"00000003", false, NodeRefusal::InUse},
          Case{"00000004", false, NodeRefusal::None}})
        EXPECT_EQ(nodeDeleteRefusal(db(), TreeTable::Part_Class, c.code, c.hasChildren), c.expected)
            << c.code;
}

// ---------------------------------------------------- search and class filter

TEST_F(PartListTest, SearchOverCodeNameAndShortCode) {
    struct Case {
        QString text;
        bool showDisabled;
        QStringList expected;
    };
    // An empty text lists every enabled part, including 00005 whose class is in no node. Short
    // codes match in any letter case. Quotes are bound as text, so the injection text finds
    // nothing. _ and % keep their LIKE meaning. The text is not trimmed.
    const std::vector<Case> cases{
        {"", false, {"00001", "00002", "00003", "00005"}},
        {"", true, {"00001", "00002", "00003", "00004", "00005"}},
        {"00002", false, {"00002"}},
        {"滤清", false, {"00001"}},
        {"jd", false, {"00002"}}, // short code, any letter case
        {"jk", false, {}},        // disabled part only when asked for
        {"jk", true, {"00004"}},
        {"O'R", false, {"00003"}}, // a quote is plain text
        {"' or 1=1 --", true, {}},
        {"0000_", false, {"00001", "00002", "00003", "00005"}}, // _ and % are wildcards
        {"%刹%", false, {"00002"}},
        {" 00001", false, {}}, // taken as typed, not trimmed
    };
    for (const Case& c : cases)
        EXPECT_EQ(codes(searchStatement(c.text, c.showDisabled)), c.expected) << c.text.toStdString();
}

TEST_F(PartListTest, ListShowsTheVehicleModelName) {
    // Appends a condition to the search text, so the statement must end inside its where clause
    // with parameters unchanged.
    QSqlQuery q = Sql::exec(db(), searchStatement("", false).sql + " and PartBasic.P_ID in ('00002','00005')",
                            searchStatement("", false).params);
    QStringList models;
    while (q.next())
        models << q.value(listColumns().indexOf("cx")).toString();
    // 00005's class is in no node, so its model name is empty and the part is still listed.
    EXPECT_EQ(models, (QStringList{"捷达", ""}));
    // The row carries exactly the columns listColumns names, which is how indexOf finds cx above.
    EXPECT_EQ(q.record().count(), listColumns().size());
}

TEST_F(PartListTest, ClassFilterTakesTheNodeAndItsDescendants) {
    struct Case {
        const char* code;
        bool showDisabled;
        QStringList expected;
    };
    // A node lists its own parts and its descendants'. 00000002 takes 00000003's part, and the
    // disabled 00004 appears only when asked for. The root case also lists 00005, whose class is
    // in no node.
    for (const Case& c :
         {Case{"00000002", false, {"00001", "00002"}}, Case{"00000002", true, {"00001", "00002", "00004"}},
          Case{"00000003", false, {"00002"}}, Case{"00000004", false, {"00003"}},
          Case{"00000001", false, {"00001", "00002", "00003", "00005"}},
          Case{"00000001", true, {"00001", "00002", "00003", "00004", "00005"}}}) {
        // find returns null for a code that is not in the loaded tree.
        const CategoryNode* n = tree.find(c.code);
        ASSERT_NE(n, nullptr);
        EXPECT_EQ(codes(classStatement(*n, c.showDisabled)), c.expected) << c.code << c.showDisabled;
    }
}

TEST_F(PartListTest, ClassFilterBindsCodesThatHoldAQuote) {
    // A node whose code holds a quote, with a part filed under it.
    node(5, "00000004", "0'5", "怪代码");
    part("00006", "怪件", "0'5");
    // The tree loaded in SetUp predates the new node, so it is loaded again.
    tree = loadCategoryTree(db(), TreeTable::Part_Class);
    // The node's part is found, so the codes go in as bound values rather than spliced text.
    EXPECT_EQ(codes(classStatement(*tree.find("00000004"), false)), (QStringList{"00003", "00006"}));
}

TEST_F(PartCatalogTest, StockDetailValuesEachWarehouseExactly) {
    part("00001");
    // Two warehouses for 00001, plus a row of another part that must not appear.
    Sql::exec(db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('主仓库','00001',3,0.1)");
    Sql::exec(db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('二号库','00001',2.5,1.0001)");
    Sql::exec(db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values('主仓库','00002',9,9)");
    const auto lines = stockDetail(db(), "00001");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].W_Name, "主仓库");
    // Value is quantity times cost: 3 × 0.1 = 0.3, with no binary fraction left over.
    EXPECT_EQ(lines[0].Part_ZJE, *Currency::parse("0.3"));
    // 2.5 × 1.0001 = 2.50025, rounded to four decimals with the tie going to even.
    EXPECT_EQ(lines[1].Part_ZJE, *Currency::parse("2.5002")); // 2.50025 ties to even
}
