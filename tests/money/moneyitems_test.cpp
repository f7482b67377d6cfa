#include "cashbankfixture.h"
#include "moneyitems.h"

using MoneyItems::Kind;

namespace {

class MoneyItemsTest : public MoneyRecordsTest {
protected:
    qint64 addItem(Kind kind, const char* name) {
        EXPECT_EQ(MoneyItems::add(db(), kind, QString::fromUtf8(name), {}), std::nullopt);
        return scalar("select max(id) from Fy_Sr").toLongLong();
    }
    void record(const char* item, int zt) {
        exec("insert into Fy_Sr_jl(mc,je,rq,Personnel_Name,Settlement,zt,U_Name) "
             "values(:v0,10,'2024-03-05 09:00:00','张三','现金',:v1,'admin')",
             {QString::fromUtf8(item), zt});
    }
};

TEST_F(MoneyItemsTest, AddTrimsTheNameKeepsTheRemarkAndRefusesEmptyAndTakenNamesWithinTheKind) {
    EXPECT_EQ(MoneyItems::add(db(), Kind::Expense, QStringLiteral("  房租 "), QStringLiteral(" 每月 ")),
              std::nullopt);
    EXPECT_EQ(rows("select mc,zt,bz from Fy_Sr"), QStringList{QStringLiteral("房租|费用| 每月 ")});

    struct Case {
        Kind kind;
        const char* name;
        std::optional<Refusal> refusal;
    };
    const Case cases[] = {
        {Kind::Expense, "   ", Refusal{QStringLiteral("费用名称不能为空！"), QStringLiteral("AdvEdit1")}},
        {Kind::Income, "", Refusal{QStringLiteral("收入名称不能为空！"), QStringLiteral("AdvEdit1")}},
        {Kind::Expense, "房租",
         Refusal{QStringLiteral("费用名称已经存在，请重新输入！"), QStringLiteral("AdvEdit1")}},
        // The other kind may hold the same name once.
        {Kind::Income, "房租", std::nullopt},
        {Kind::Income, " 房租",
         Refusal{QStringLiteral("收入名称已经存在，请重新输入！"), QStringLiteral("AdvEdit1")}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MoneyItems::add(db(), c.kind, QString::fromUtf8(c.name), {}), c.refusal) << c.name;
    EXPECT_EQ(count("select count(*) from Fy_Sr"), 2);
    EXPECT_EQ(MoneyItems::names(db(), Kind::Income), QStringList{QStringLiteral("房租")});
}

TEST_F(MoneyItemsTest, RenameRefusesANameOfItsOwnKindAndMovesOnlyTheRecordsOfItsOwnKind) {
    const qint64 rent = addItem(Kind::Expense, "杂项");
    addItem(Kind::Income, "杂项");
    addItem(Kind::Income, "废品");
    addItem(Kind::Expense, "房租");
    record("杂项", 0);
    record("杂项", 0);
    record("杂项", 1);

    // A name held by another item of its kind is taken; the other kind's
    // names are the other kind's.
    EXPECT_EQ(MoneyItems::modify(db(), Kind::Expense, rent, QStringLiteral("房租"), {}),
              (Refusal{QStringLiteral("费用名称已经存在，请重新输入！"), QStringLiteral("AdvEdit1")}));
    const qint64 scrap = scalar("select id from Fy_Sr where mc='废品'").toLongLong();
    EXPECT_EQ(MoneyItems::modify(db(), Kind::Income, scrap, QStringLiteral("房租"), {}), std::nullopt);
    EXPECT_EQ(MoneyItems::modify(db(), Kind::Income, scrap, QStringLiteral("废品"), {}), std::nullopt);
    EXPECT_EQ(MoneyItems::modify(db(), Kind::Expense, rent, QStringLiteral(" "), {}),
              (Refusal{QStringLiteral("费用名称不能为空！"), QStringLiteral("AdvEdit1")}));

    EXPECT_EQ(
        MoneyItems::modify(db(), Kind::Expense, rent, QStringLiteral(" 办公杂费 "), QStringLiteral("新")),
        std::nullopt);
    EXPECT_EQ(rows("select mc,zt,bz from Fy_Sr order by id"),
              (QStringList{QStringLiteral("办公杂费|费用|新"), QStringLiteral("杂项|收入|"),
                           QStringLiteral("废品|收入|"), QStringLiteral("房租|费用|")}));
    // The expense records follow; the income record stays with the income item.
    EXPECT_EQ(
        rows("select mc,zt from Fy_Sr_jl order by id"),
        (QStringList{QStringLiteral("办公杂费|0"), QStringLiteral("办公杂费|0"), QStringLiteral("杂项|1")}));

    // Keeping the name (only the remark changes) is not a duplicate of itself.
    EXPECT_EQ(MoneyItems::modify(db(), Kind::Expense, rent, QStringLiteral("办公杂费"), {}), std::nullopt);
}

TEST_F(MoneyItemsTest, RenameIsWhollyUndoneWhenTheRecordsCannotFollow) {
    const qint64 id = addItem(Kind::Expense, "电费");
    record("电费", 0);
    exec("create trigger stop_rename before update on Fy_Sr_jl begin select raise(abort,'磁盘已满'); end");
    EXPECT_THROW(MoneyItems::modify(db(), Kind::Expense, id, QStringLiteral("水电费"), {}), DbError);
    EXPECT_EQ(rows("select mc from Fy_Sr"), QStringList{QStringLiteral("电费")});
    EXPECT_EQ(rows("select mc from Fy_Sr_jl"), QStringList{QStringLiteral("电费")});
}

// An expense item is kept by expense records, an income item by income
// records: an income record of 押金 keeps the income item 押金, not the
// expense item of that name.
TEST_F(MoneyItemsTest, AnItemNamedByARecordOfItsOwnKindIsNotDeleted) {
    const qint64 usedByExpense = addItem(Kind::Expense, "房租");
    const qint64 namedByIncome = addItem(Kind::Expense, "押金");
    const qint64 incomeDeposit = addItem(Kind::Income, "押金");
    const qint64 unused = addItem(Kind::Income, "利息");
    record("房租", 0);
    record("押金", 1);

    EXPECT_EQ(MoneyItems::remove(db(), Kind::Expense, usedByExpense, QStringLiteral("房租")),
              Refusal{QStringLiteral("费用已经在使用，不能删除！")});
    EXPECT_EQ(MoneyItems::remove(db(), Kind::Income, incomeDeposit, QStringLiteral("押金")),
              Refusal{QStringLiteral("收入已经在使用，不能删除！")});
    EXPECT_EQ(MoneyItems::remove(db(), Kind::Expense, namedByIncome, QStringLiteral("押金")), std::nullopt);
    EXPECT_EQ(MoneyItems::remove(db(), Kind::Income, unused, QStringLiteral("利息")), std::nullopt);
    EXPECT_EQ(rows("select mc,zt from Fy_Sr order by id"),
              (QStringList{QStringLiteral("房租|费用"), QStringLiteral("押金|收入")}));
}

// The list asked about the item under the name it showed: renamed by
// another copy meanwhile, it is not deleted, and the operator is told.
TEST_F(MoneyItemsTest, AnItemRenamedSinceItWasChosenIsNotDeleted) {
    const qint64 id = addItem(Kind::Expense, "杂费");
    ASSERT_EQ(MoneyItems::modify(db(), Kind::Expense, id, QStringLiteral("办公费"), {}), std::nullopt);
    EXPECT_EQ(MoneyItems::remove(db(), Kind::Expense, id, QStringLiteral("杂费")),
              Refusal{QStringLiteral("该记录已被其他程序修改或删除，请刷新后再试！")});
    EXPECT_EQ(rows("select mc from Fy_Sr"), QStringList{QStringLiteral("办公费")});
}

} // namespace
