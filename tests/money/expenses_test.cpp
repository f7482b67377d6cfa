/*
 * Tests the expense and other-income records kept in Fy_Sr_jl, all written through
 * MoneyRecords::save, which refuses a record with a Refusal naming the box to fix, or returns
 * std::nullopt once it has stored the record and set its id. Each test starts from the fixture's
 * accounts and handler 张三 plus the items ExpensesTest adds, and builds its records from rent()
 * with one or two fields changed. Later steps use the ids that earlier saves filled in, to load,
 * edit and remove those records.
 */
#include "cashbankfixture.h"
#include "expenses.h"
#include "tdm.h"

using MoneyRecords::Kind;
using MoneyRecords::MoneyRecord;

namespace {

// Builds a record that passes every check for either kind, since 房租 is on file as both an expense
// and an income item; the amount is given as text and read by C.
MoneyRecord rent(const char* amount = "300.5") {
    MoneyRecord r;
    r.item = QStringLiteral("房租");
    r.amount = C(amount);
    r.date = QDate(2024, 3, 5);
    r.handler = QStringLiteral("张三");
    r.account = QStringLiteral("现金");
    r.remark = QStringLiteral("三月");
    return r;
}

// The items the records name: 房租 and 电费 as expenses, 房租 and 废品 as income.
class ExpensesTest : public MoneyRecordsTest {
protected:
    // 电费 exists only as an expense and 废品 only as an income, so each is on file for one kind and
    // refused for the other.
    ExpensesTest() {
        exec(
            "insert into Fy_Sr(mc,zt) values('房租','费用'),('电费','费用'),('房租','收入'),('废品','收入')");
    }
};

// Cases that clear two fields show the order of the checks: with item and handler empty the item
// is refused, and with handler and account empty the handler is refused, so item comes before
// handler and handler before account.
TEST_F(ExpensesTest, TheDialogAsksForItemHandlerAndAccountInItsOrder) {
    struct Case {
        Kind kind;
        void (*clear)(MoneyRecord&);
        Refusal refusal;
    };
    const Case cases[] = {
        {Kind::Expense,
         [](MoneyRecord& r) {
             r.item.clear();
             r.handler.clear();
         },
         {QStringLiteral("费用名称不能为空，请选择！"), QStringLiteral("AdvComboBox1")}},
        {Kind::Income,
         [](MoneyRecord& r) { r.item.clear(); },
         {QStringLiteral("收入名称不能为空，请选择！"), QStringLiteral("AdvComboBox1")}},
        {Kind::Income,
         [](MoneyRecord& r) {
             r.handler.clear();
             r.account.clear();
         },
         {QStringLiteral("经办人不能为空，请选择！"), QStringLiteral("AdvComboBox2")}},
        {Kind::Expense,
         [](MoneyRecord& r) { r.account.clear(); },
         {QStringLiteral("付款方式不能为空，请选择！"), QStringLiteral("AdvComboBox3")}},
        {Kind::Income,
         [](MoneyRecord& r) { r.account.clear(); },
         {QStringLiteral("收款方式不能为空，请选择！"), QStringLiteral("AdvComboBox3")}},
    };
    // Each case starts from a fresh rent(), so one case's cleared fields never carry into the
    // next.
    for (const Case& c : cases) {
        MoneyRecord r = rent();
        c.clear(r);
        EXPECT_EQ(MoneyRecords::save(dm(), c.kind, r), c.refusal) << c.refusal.text.toStdString();
    }
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 0);
}

// The item box takes typing: a name never on file, or an item of the
// other kind, is refused in words that fit it, nothing written.
TEST_F(ExpensesTest, AnItemTypedThatIsNotOnFileIsRefusedInItsOwnWords) {
    struct Case {
        Kind kind;
        const char* item;
        const char* text;
    };
    // 废品 as an expense and 电费 as an income are each on file only under the other kind, so they are
    // refused like a name that was never entered.
    for (const Case& c : {Case{Kind::Expense, "停车费", "费用项目“停车费”不存在，请从列表中选择！"},
                          Case{Kind::Expense, "废品", "费用项目“废品”不存在，请从列表中选择！"},
                          Case{Kind::Income, "电费", "收入项目“电费”不存在，请从列表中选择！"}}) {
        MoneyRecord r = rent();
        r.item = QString::fromUtf8(c.item);
        EXPECT_EQ(MoneyRecords::save(dm(), c.kind, r),
                  (Refusal{QString::fromUtf8(c.text), QStringLiteral("AdvComboBox1")}));
    }
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 0);
}

TEST_F(ExpensesTest, ANewRecordStoresItsKindAndOperatorAndAnEditKeepsThemWithTheTimeOfTheEdit) {
    MoneyRecord expense = rent();
    // The stored rq joins the record's date with the given time, 2024-03-05 and 09:15 giving
    // "2024-03-05 09:15:00"; zt is 0 for an expense and 1 for an income, and a negative amount is
    // kept as entered.
    ASSERT_EQ(MoneyRecords::save(dm(), Kind::Expense, expense, QTime(9, 15, 0)), std::nullopt);
    MoneyRecord income = rent("-12.34");
    income.item = QStringLiteral("废品");
    ASSERT_EQ(MoneyRecords::save(dm(), Kind::Income, income, QTime(10, 0, 0)), std::nullopt);
    EXPECT_EQ(rows("select mc,je,rq,Personnel_Name,Settlement,bz,zt,U_Name from Fy_Sr_jl order by id"),
              (QStringList{QStringLiteral("房租|300.5|2024-03-05 09:15:00|张三|现金|三月|0|admin"),
                           QStringLiteral("废品|-12.34|2024-03-05 10:00:00|张三|现金|三月|1|admin")}));
    EXPECT_TRUE(logRows().isEmpty());

    // The operator changes before the edit, yet the row keeps U_Name admin; only the UseLog row of
    // the edit carries the new name.
    ctx().OperatorName = QStringLiteral("李会计");
    MoneyRecord edited = *MoneyRecords::load(db(), expense.id);
    EXPECT_EQ(edited.date, QDate(2024, 3, 5));
    edited.amount = C("280");
    edited.account = QStringLiteral("银行");
    // The edit keeps the date 2024-03-05 but takes the new time, giving 16:40:02 in rq.
    ASSERT_EQ(MoneyRecords::save(dm(), Kind::Expense, edited, QTime(16, 40, 2)), std::nullopt);
    EXPECT_EQ(rows("select mc,je,rq,Settlement,zt,U_Name from Fy_Sr_jl where id=:v0", {expense.id}),
              QStringList{QStringLiteral("房租|280|2024-03-05 16:40:02|银行|0|admin")});
    EXPECT_EQ(logRows(), QStringList{QStringLiteral("修改费用支出")});
    EXPECT_EQ(rows("select U_Name from UseLog where Content='修改费用支出'"),
              QStringList{QStringLiteral("李会计")});
}

TEST_F(ExpensesTest, EditAndDeleteRightsAreTheirOwnPositionsAndDeletingLogsItemAndAmount) {
    struct Case {
        const char* rights;
        Kind kind;
        bool edit;
        bool del;
    };
    // Rights positions 4 to 7 of the string are expense edit, expense delete, income edit and
    // income delete; a string too short to reach a position, or an empty one, allows it.
    const Case cases[] = {
        {"1111011111", Kind::Expense, false, true},
        {"1111101111", Kind::Expense, true, false},
        {"1111110111", Kind::Income, false, true},
        {"1111111011", Kind::Income, true, false},
        {"111110", Kind::Expense, true, false},
        {"11111", Kind::Income, true, true},
        {"", Kind::Income, true, true},
    };
    ctx().OperatorName = QStringLiteral("李会计");
    for (const Case& c : cases) {
        ctx().OperatorRights[4] = QString::fromLatin1(c.rights);
        EXPECT_EQ(rightAllowed(ctx(), MoneyRecords::editRight(c.kind)), c.edit) << c.rights;
        EXPECT_EQ(rightAllowed(ctx(), MoneyRecords::deleteRight(c.kind)), c.del) << c.rights;
    }

    MoneyRecord expense = rent("300.5");
    MoneyRecord income = rent("25");
    income.item = QStringLiteral("废品");
    ASSERT_EQ(MoneyRecords::save(dm(), Kind::Expense, expense), std::nullopt);
    ASSERT_EQ(MoneyRecords::save(dm(), Kind::Income, income), std::nullopt);
    // A record of the other kind is not deleted through this kind.
    EXPECT_FALSE(MoneyRecords::remove(dm(), Kind::Income, expense.id));
    EXPECT_TRUE(MoneyRecords::remove(dm(), Kind::Expense, expense.id));
    EXPECT_TRUE(MoneyRecords::remove(dm(), Kind::Income, income.id));
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 0);
    EXPECT_EQ(logRows(), (QStringList{QStringLiteral("删除费用支出:[费用名称房租];[付款金额300.5元]"),
                                      QStringLiteral("删除其它收入:[收入名称废品];[收款金额25元]")}));
}

TEST_F(ExpensesTest, SummaryOfAnItemEqualsItsDetailRowsOfTheRange) {
    const struct {
        const char* item;
        const char* amount;
        QDate date;
        Kind kind;
    } records[] = {
        {"房租", "300.5", QDate(2024, 3, 4), Kind::Expense},
        {"房租", "0.25", QDate(2024, 3, 5), Kind::Expense},
        {"电费", "80", QDate(2024, 3, 5), Kind::Expense},
        {"房租", "999", QDate(2024, 3, 6), Kind::Expense},
        {"房租", "7", QDate(2024, 3, 5), Kind::Income},
    };
    // Every record is saved at 23:59:59, so a range that ends on 3-5 must still take in that day's
    // last second.
    for (const auto& rec : records) {
        MoneyRecord r = rent(rec.amount);
        r.item = QString::fromUtf8(rec.item);
        r.date = rec.date;
        ASSERT_EQ(MoneyRecords::save(dm(), rec.kind, r, QTime(23, 59, 59)), std::nullopt);
    }
    // The 3-4 to 3-5 range gives 房租 300.5 + 0.25 = 300.75 and 电费 80; the 999 of 3-6 falls outside
    // the range and the income of 7 is of the other kind.
    const Period::Range range = Period::days(QDate(2024, 3, 4), QDate(2024, 3, 5));
    const Statement summary = MoneyRecords::summaryStatement(Kind::Expense, range, {});
    EXPECT_EQ(rows(summary.sql + " order by mc", summary.params),
              (QStringList{QStringLiteral("房租|300.75"), QStringLiteral("电费|80")}));
    const Statement detail = MoneyRecords::detailStatement(Kind::Expense, range, QStringLiteral("房租"));
    QSqlQuery q =
        Sql::exec(db(), "select group_concat(rq),round(sum(je),4) from (" + detail.sql + ")", detail.params);
    ASSERT_TRUE(q.next());
    // The detail rows come newest first, so 3-5 is listed before 3-4.
    EXPECT_EQ(q.value(0).toString(), QStringLiteral("2024-03-05 23:59:59,2024-03-04 23:59:59"));
    EXPECT_EQ(Currency::fromVariant(q.value(1)), C("300.75"));
}

} // namespace
