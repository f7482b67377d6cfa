/*
 * Checks the profit statement against a March 2024 of business posted through the program's own
 * routines, plus cost-change rows and money records written beside it, some of them outside March.
 * The tests compare each line's shown all-time and month amounts. They check that each line's
 * detail query adds up to its month amount and map detail numbers back to the document kinds they
 * reprint as. They also check the exported text layout, which needs no database.
 */
#include "expenses.h"
#include "moneyfixture.h"
#include "profitstatement.h"
#include "repairorder.h"
#include "scratchlines.h"

#include <QSqlRecord>

namespace {

using namespace ProfitStatement;

const QString P1 = QStringLiteral("00001"); // 刹车片, 20 held at 30
const QString P2 = QStringLiteral("00002"); // 机油滤清器, 20 held at 8
const QString P3 = QStringLiteral("00003"); // 火花塞, 10 held at 5

// A month of business (March 2024) posted through the program's own routines,
// with a few records outside it.
class ProfitStatementTest : public MoneyTest {
protected:
    // Stock is held before any posting, so the sale, repair, loss and purchase return take their
    // costs from these averages: the sale of 2 of P1 costs 2 × 30 = 60.
    ProfitStatementTest() {
        holdStock(P1, QStringLiteral("总库"), 20, "30");
        holdStock(P2, QStringLiteral("总库"), 20, "8");
        holdStock(P3, QStringLiteral("总库"), 10, "5");
    }

    void postMonth() {
        postPurchase(Purchase::Kind::Purchase, {{P3, 10}}, "5", "50");
        postPurchase(Purchase::Kind::Return, {{P2, 2}}, "10", "20"); // returned at 10, cost 8
        postSale(Sales::Kind::Sale, {{P1, 2}}, "50", "90", "10");    // net 90, cost 60
        postSale(Sales::Kind::Return, {{P1, 1}}, "50", "50");        // net −50, cost −30
        postRepair({{P2, 1}}, "20", 0, "0", "20");                   // net 20, cost 8
        postStock(StockDocument::Kind::Loss, QStringLiteral("总库"), {{P2, 3}}, "8");     // 24
        postStock(StockDocument::Kind::Overflow, QStringLiteral("总库"), {{P3, 2}}, "5"); // 10
        // A customer receipt moves no goods and counts nowhere.
        exec("insert into PJ_CK(id,Date_Time,C_id,C_Name,YS_je,SS_je,YH_je,XS_CB,dj_zt,Personnel_Name) "
             "values('SK2403090001','2024-03-09 09:00:00','00002','鸿运车行',500,500,0,0,3,'张三')");
        // Written straight into CB_Change: 5 of P1 lowered from 10 to 8 is March's cost-down
        // income, (10 − 8) × 5 = 10.
        exec("insert into CB_Change(Date_Time,P_ID,Y_CB,H_CB,SL,U_Name,W_Name) "
             "values('2024-03-11 10:00:00','00001',10,8,5,'admin','总库')");
        // The opposite rise, 8 to 10 on 5 of P2, is March's cost-up expenditure of 10; dated
        // 23:59:59 on the 31st, it still counts in March.
        exec("insert into CB_Change(Date_Time,P_ID,Y_CB,H_CB,SL,U_Name,W_Name) "
             "values('2024-03-31 23:59:59','00002',8,10,5,'admin','总库')");
        record(MoneyRecords::Kind::Expense, "房租", "300", QDate(2024, 3, 10));
        record(MoneyRecords::Kind::Income, "废品", "25.5", QDate(2024, 3, 31));
        // Outside March: only in the all-time column.
        record(MoneyRecords::Kind::Expense, "房租", "77", QDate(2024, 4, 1));
        record(MoneyRecords::Kind::Income, "废品", "3", QDate(2024, 2, 29));
        // February's cost-down of (9 − 8.5) × 2 = 1 reaches only the all-time column, giving 11
        // against March's 10.
        exec("insert into CB_Change(Date_Time,P_ID,Y_CB,H_CB,SL,U_Name,W_Name) "
             "values('2024-02-01 10:00:00','00001',9,8.5,2,'admin','总库')");
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }

    // holdItem puts the item in place under its kind's text before the record is saved at 12:00 on
    // `date`; a refusal fails ASSERT_EQ but returns only from this helper.
    void record(MoneyRecords::Kind kind, const char* item, const char* amount, QDate date) {
        MoneyRecords::MoneyRecord r;
        r.item = QString::fromUtf8(item);
        r.amount = C(amount);
        r.date = date;
        r.handler = QStringLiteral("张三");
        r.account = QStringLiteral("现金");
        holdItem(MoneyItems::kindText(kind), r.item);
        ASSERT_EQ(MoneyRecords::save(dm(), kind, r, QTime(12, 0, 0)), std::nullopt);
    }

    // The statement's lines as shown: "name;￥all;￥month".
    QStringList shown(const QString& month) {
        // Without a period amounts covers all time; with Period::month it covers that month only.
        const Amounts all = amounts(db());
        const Amounts inMonth = amounts(db(), Period::month(month));
        QStringList out;
        for (int i = 0; i < LineCount; ++i)
            out << lineText(i, all[i], inMonth[i]);
        return out;
    }

    // The detail rows of a line, as "id|Date_Time|Sm|Personnel_Name|je", sorted.
    QStringList detail(int line, const QString& month) {
        // A line without a detail query gives nullopt, which fails here and yields an empty list.
        const std::optional<Statement> s = detailStatement(line, Period::month(month));
        EXPECT_TRUE(s.has_value());
        QStringList out;
        if (!s) return out;
        QSqlQuery q = Sql::exec(db(), s->sql, s->params);
        while (Sql::next(q))
            out << QStringList{q.value(QStringLiteral("id")).toString(),
                               q.value(QStringLiteral("Date_Time")).toString(),
                               q.value(QStringLiteral("Sm")).toString(),
                               q.value(QStringLiteral("Personnel_Name")).toString(),
                               Currency::fromVariant(q.value(QStringLiteral("je"))).format(2)}
                       .join('|');
        // Sorted so the comparison does not depend on the order the query returns rows in.
        out.sort();
        return out;
    }
    Currency detailSum(int line, const QString& month) {
        Currency sum;
        for (const QString& row : detail(line, month))
            sum += *Currency::parse(row.section('|', 4, 4));
        return sum;
    }
};

TEST_F(ProfitStatementTest, FifteenLinesOfAMonthAndOfAllTime) {
    postMonth();
    // The group lines add up their children. In March 商品类收入 is 24 = 10 + 10 + 4, 收入类 is 109.50 =
    // 60 + 24 + 25.50, 支出类 is 372 = 38 + 34 + 300, and 利润 is 109.50 − 372 = −262.50. All time adds
    // February's cost-down of 1, February's income of 3 and April's expense of 77.
    EXPECT_EQ(shown(QStringLiteral("2024-03")),
              (QStringList{
                  QStringLiteral("收入类;￥113.50;￥109.50"),
                  QStringLiteral("销售收入;￥60.00;￥60.00"), // 90 − 50 + 20; the receipt not
                  QStringLiteral("商品类收入;￥25.00;￥24.00"),
                  QStringLiteral("报溢收入;￥10.00;￥10.00"),
                  QStringLiteral("成本调价收入;￥11.00;￥10.00"), // (10 − 8) × 5, + 0.5 × 2 in February
                  QStringLiteral("进货退货差价;￥4.00;￥4.00"),   // (10 − 8) × 2
                  QStringLiteral("其它收入;￥28.50;￥25.50"),
                  QStringLiteral("支出类;￥449.00;￥372.00"),
                  QStringLiteral("销售成本;￥38.00;￥38.00"), // 60 − 30 + 8
                  QStringLiteral("商品类支出;￥34.00;￥34.00"),
                  QStringLiteral("商品报损支出;￥24.00;￥24.00"),
                  QStringLiteral("成本调价支出;￥10.00;￥10.00"),
                  QStringLiteral("销售退货差价;￥0.00;￥0.00"),
                  QStringLiteral("费用支出;￥377.00;￥300.00"),
                  QStringLiteral("利润;￥-335.50;￥-262.50"),
              }));
}

TEST_F(ProfitStatementTest, AMonthWithoutBusinessReadsZeroOnEveryLine) {
    postMonth();
    // May holds no records. Paired with a zero all-time amount, every line, 利润 included, must read
    // its name and two zeros.
    const Amounts may = amounts(db(), Period::month(QStringLiteral("2024-05")));
    for (int i = 0; i < LineCount; ++i)
        EXPECT_EQ(lineText(i, Currency(), may[i]), lineName(i) + QStringLiteral(";￥0.00;￥0.00")) << i;
}

TEST_F(ProfitStatementTest, TheDetailOfEveryLineAddsUpToItsMonthAmount) {
    postMonth();
    const QString march = QStringLiteral("2024-03");
    const Amounts inMonth = amounts(db(), Period::month(march));
    for (int i = 0; i < LineCount; ++i) {
        if (i == Profit) {
            EXPECT_EQ(detailStatement(i, Period::month(march)), std::nullopt);
            continue;
        }
        EXPECT_EQ(detailSum(i, march), inMonth[i]) << lineName(i).toStdString();
    }
    EXPECT_TRUE(detail(SalesReturnMargin, march).isEmpty());
    // Cost-change rows carry no document id and no handler, so those fields are empty.
    EXPECT_EQ(detail(CostDownIncome, march),
              QStringList{QStringLiteral("|2024-03-11 10:00:00|成本调价收入||10.00")});
    EXPECT_EQ(detail(CostUpExpenditure, march),
              QStringList{QStringLiteral("|2024-03-31 23:59:59|成本调价支出||10.00")});
    // Only the 25.50 of 2024-03-31 falls in March; the 3 of February does not.
    const QStringList other = detail(OtherIncome, march);
    ASSERT_EQ(other.size(), 1);
    EXPECT_TRUE(other.first().startsWith(QStringLiteral("|2024-03-31"))) << other.first().toStdString();
    EXPECT_TRUE(other.first().endsWith(QStringLiteral("|其它收入|张三|25.50")));
    // One row per document: the sale, the return and the repair order, with
    // their numbers for reprinting.
    const QStringList sales = detail(SalesIncome, march);
    ASSERT_EQ(sales.size(), 3);
    QList<StoredDocument> kinds;
    for (const QString& row : sales)
        kinds << *reprintKind(row.section('|', 0, 0));
    std::sort(kinds.begin(), kinds.end());
    EXPECT_EQ(kinds, (QList<StoredDocument>{StoredDocument::XS, StoredDocument::XSTH, StoredDocument::WXD}));
    // The customer receipt moved no goods and is not among the sales rows; its number, like an
    // empty one, maps to no reprint kind.
    EXPECT_EQ(reprintKind(QStringLiteral("SK2403090001")), std::nullopt);
    EXPECT_EQ(reprintKind(QString()), std::nullopt);
}

TEST(ProfitStatementExport, KeepsTheTreeAsTabsInUtf8WithAByteOrderMark) {
    QStringList texts;
    for (int i = 0; i < LineCount; ++i)
        texts << lineText(i, Currency::fromUnits(i), Currency());
    const QByteArray file = exportText(texts);
    ASSERT_TRUE(file.startsWith("\xEF\xBB\xBF"));
    const QList<QByteArray> lines = file.mid(3).split('\n');
    // Every line ends in \r\n after the byte order mark, so splitting on \n leaves one final empty
    // piece.
    ASSERT_EQ(lines.size(), LineCount + 1);
    EXPECT_TRUE(lines.last().isEmpty());
    EXPECT_EQ(QString::fromUtf8(lines[0]), QStringLiteral("收入类;￥0.00;￥0.00\r"));
    // Depth becomes leading tabs: two for 报溢收入 under 商品类收入, one for 其它收入, and none for the group
    // lines and 利润.
    EXPECT_EQ(QString::fromUtf8(lines[3]), QStringLiteral("\t\t报溢收入;￥3.00;￥0.00\r"));
    EXPECT_EQ(QString::fromUtf8(lines[6]), QStringLiteral("\t其它收入;￥6.00;￥0.00\r"));
    EXPECT_EQ(QString::fromUtf8(lines[14]), QStringLiteral("利润;￥14.00;￥0.00\r"));
    // nameOfText recovers the line name from a shown text, dropping the amounts.
    EXPECT_EQ(nameOfText(texts[4]), QStringLiteral("成本调价收入"));
}

} // namespace
