/*
 * Checks SalesRanking's three rankings, by part, by customer and by employee, on one month of
 * postings. The fixture builds a two-level Part_Class tree. It gives two parts the child code and
 * the third a code with no row, stocks all three at fixed costs and posts five documents through
 * SalesTest::post. Each test runs a ranking statement built from Filters and reads its rows
 * through rowsOf. Each row is compared as one string of quantity, turnover, cost and profit, so a
 * mismatch shows the whole row at once.
 */
#include "queryrows.h"
#include "salesfixture.h"
#include "salesranking.h"

#include <map>

namespace {

// Vehicle model 丰田 for 刹车片 and 机油滤清器; 火花塞's class code has no
// row. Stock at cost 30 (刹车片), 4 (机油滤清器), 2 (火花塞). 5 March:
// 鸿运车行 (张三) buys 10 刹车片 at 50, 1 火花塞 at 5; 6 March: returns 2
// 刹车片 at 50; 6 March: 鸿运车行 returns 1 机油滤清器 at 10 (李四), bought
// earlier. 7 March: 零售客户 (李四) buys 1 机油滤清器 at 10 and returns it.
class SalesRankingTest : public SalesTest {
protected:
    void SetUp() override {
        // Part_Class is emptied first, so the two inserted nodes are the only classes the per-part
        // ranking can join to.
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002' where P_ID in ('00001','00002')");
        // 00000077 has no Part_Class row, so the per-part ranking drops 火花塞 while the customer and
        // employee rankings still count it.
        exec("update PartBasic set P_Specifications='00000077' where P_ID='00003'");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李四',0)");
        // Each sale line is costed at the cost given here, so the net 8 刹车片 cost 8 × 30 = 240.
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "30");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 100, "4");
        holdStock(QStringLiteral("00003"), QStringLiteral("总库"), 100, "2");

        post(Sales::Kind::Sale, {2024, 3, 5}, {{"00001", 10, "50"}, {"00003", 1, "5"}});
        post(Sales::Kind::Return, {2024, 3, 6}, {{"00001", 2, "50"}});
        // There is no earlier March sale of 机油滤清器, so within the period it has only negative
        // figures.
        post(Sales::Kind::Return, {2024, 3, 6}, {{"00002", 1, "10"}}, "李四");
        // The walk-in customer 00001 buys and returns on the same day, so this pair nets to zero
        // in every ranking.
        post(Sales::Kind::Sale, {2024, 3, 7}, {{"00002", 1, "10"}}, "李四", true);
        post(Sales::Kind::Return, {2024, 3, 7}, {{"00002", 1, "10"}}, "李四", true);
    }

    struct Line {
        const char* part;
        double qty;
        const char* price;
    };
    // All lines share one header. With walkIn the customer becomes 00001 零售客户; otherwise the
    // header's default customer stays. The ASSERT_EQ only leaves this helper when a posting fails,
    // so SetUp itself carries on.
    void post(Sales::Kind kind, const QDate& date, std::initializer_list<Line> lines,
              const char* handler = "张三", bool walkIn = false) {
        Sales::SalesHeader h = header(kind, date);
        h.handler = QString::fromUtf8(handler);
        if (walkIn) {
            h.customerId = QStringLiteral("00001");
            h.customerName = QStringLiteral("零售客户");
        }
        for (const Line& l : lines)
            line(h, QString::fromUtf8(l.part), l.qty, l.price);
        Sales::SalesDocument d = document(kind, h);
        ASSERT_EQ(SalesTest::post(d).status, Sales::PostResult::Status::Posted);
    }

    std::vector<Row> rows(const Statement& s) { return rowsOf(db(), s); }
    // Compares each row's field, as text, with value and returns the first match, or nullptr when
    // none matches. The pointer points into rs, so rs must outlive it.
    static const Row* find(const std::vector<Row>& rs, const char* field, const char* value) {
        for (const Row& r : rs)
            if (r.at(QString::fromUtf8(field)).toString() == QString::fromUtf8(value)) return &r;
        return nullptr;
    }
    // The period covers the whole of March, so every posting of the fixture falls inside it.
    static SalesRanking::Filters march() {
        SalesRanking::Filters f;
        f.first = QDate(2024, 3, 1);
        f.last = QDate(2024, 3, 31);
        return f;
    }
    // Quantity, turnover, cost, profit of a row, as text.
    static QString figures(const Row* r) {
        // A missing row prints as none, which the cases use to expect that a filter removed it.
        if (!r) return QStringLiteral("none");
        return QString::number(r->at(QStringLiteral("xssl")).toDouble()) + ' ' +
               Currency::fromVariant(r->at(QStringLiteral("xsje"))).format() + ' ' +
               Currency::fromVariant(r->at(QStringLiteral("xscb"))).format() + ' ' +
               Currency::fromVariant(r->at(QStringLiteral("lr"))).format();
    }
};

} // namespace

TEST_F(SalesRankingTest, ReturnsAreSubtractedFromEveryRanking) {
    const auto parts = rows(SalesRanking::parts(march()));
    ASSERT_EQ(parts.size(), 2u); // 火花塞's class has no row
    const Row* pads = find(parts, "P_ID", "00001");
    // 10 sold less 2 returned gives 8. Then 8 × 50 = 400 turnover, 8 × 30 = 240 cost and 160
    // profit.
    EXPECT_EQ(figures(pads), "8 400.00 240.00 160.00");
    // The margin is profit over turnover in percent: 160 / 400 × 100 = 40.
    EXPECT_NEAR(pads->at(QStringLiteral("ll")).toDouble(), 40.0, 1e-9);
    // Only returns: all negative, the margin positive.
    const Row* filters = find(parts, "P_ID", "00002");
    EXPECT_EQ(figures(filters), "-1 -10.00 -4.00 -6.00");
    // −6 / −10 × 100 = 60, since the two negative signs cancel.
    EXPECT_NEAR(filters->at(QStringLiteral("ll")).toDouble(), 60.0, 1e-9);

    const auto customers = rows(SalesRanking::customers(march()));
    ASSERT_EQ(customers.size(), 2u);
    // 400 + 5 − 10; 火花塞 counts here.
    EXPECT_EQ(figures(find(customers, "DW_ID", "00002")), "8 395.00 238.00 157.00");
    // The walk-in sale and its return cancel to zeros, yet the customer keeps its row.
    EXPECT_EQ(figures(find(customers, "DW_ID", "00001")), "0 0.00 0.00 0.00");

    const auto employees = rows(SalesRanking::employees(march()));
    ASSERT_EQ(employees.size(), 2u);
    // 张三 handled the 鸿运车行 sale and the pad return: 8 pads plus 1 火花塞 gives 9, 400 + 5 = 405
    // turnover and 240 + 2 = 242 cost.
    EXPECT_EQ(figures(find(employees, "Personnel_Name", "张三")), "9 405.00 242.00 163.00");
    // 李四's walk-in sale and return cancel, leaving only the 机油滤清器 return.
    EXPECT_EQ(figures(find(employees, "Personnel_Name", "李四")), "-1 -10.00 -4.00 -6.00");
}

TEST_F(SalesRankingTest, ATurnoverOfNothingHasNoMargin) {
    SalesRanking::Filters f = march();
    f.first = f.last = QDate(2024, 3, 7); // 零售客户 bought and returned the same
    const auto parts = rows(SalesRanking::parts(f));
    // Only 机油滤清器 moved on that day.
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(figures(&parts[0]), "0 0.00 0.00 0.00");
    // With a turnover of 0, the margin is reported as 0.
    EXPECT_EQ(parts[0].at(QStringLiteral("ll")).toDouble(), 0.0);
}

TEST_F(SalesRankingTest, KindAndOtherFiltersApplyToAllThree) {
    // pads and wholesale are the expected figure strings, or none when the filter removes the row.
    // classes defaults to no class filter.
    struct Case {
        const char* what;
        SalesQuery::DocKind kind;
        QString search, customer, employee;
        const char* pads;      // 刹车片 in the per-part ranking
        const char* wholesale; // 鸿运车行 in the per-customer ranking
        QStringList classes = {};
    };
    // Sales only gives the wholesale row 10 pads plus 1 火花塞 (500 + 5). Returns only gives −2 pads
    // and −1 filter (−100 − 10). With model 00000002, 火花塞 drops out (395 − 5 = 390). With
    // 00000077, only 火花塞 is left.
    const Case cases[] = {
        {"sales only",
         SalesQuery::DocKind::Sale,
         {},
         {},
         {},
         "10 500.00 300.00 200.00",
         "11 505.00 302.00 203.00"},
        {"returns only",
         SalesQuery::DocKind::Return,
         {},
         {},
         {},
         "-2 -100.00 -60.00 -40.00",
         "-3 -110.00 -64.00 -46.00"},
        {"a part's name",
         SalesQuery::DocKind::All,
         QStringLiteral("刹车"),
         {},
         {},
         "8 400.00 240.00 160.00",
         "8 400.00 240.00 160.00"},
        {"another customer", SalesQuery::DocKind::All, {}, QStringLiteral("零售客户"), {}, "none", "none"},
        {"an employee",
         SalesQuery::DocKind::All,
         {},
         {},
         QStringLiteral("李四"),
         "none",
         "-1 -10.00 -4.00 -6.00"},
        {"the parts' model",
         SalesQuery::DocKind::All,
         {},
         {},
         {},
         "8 400.00 240.00 160.00",
         "7 390.00 236.00 154.00",
         {QStringLiteral("00000002")}},
        {"another model",
         SalesQuery::DocKind::All,
         {},
         {},
         {},
         "none",
         "1 5.00 2.00 3.00",
         {QStringLiteral("00000077")}},
    };
    // Each case starts from the March period and changes only its own fields.
    for (const Case& c : cases) {
        SalesRanking::Filters f = march();
        f.kind = c.kind;
        f.search = c.search;
        f.customer = c.customer;
        f.employee = c.employee;
        f.classes = c.classes;
        EXPECT_EQ(figures(find(rows(SalesRanking::parts(f)), "P_ID", "00001")), c.pads) << c.what;
        // Both statements take the same Filters, so each case checks that a filter acts on parts
        // and customers alike.
        EXPECT_EQ(figures(find(rows(SalesRanking::customers(f)), "DW_ID", "00002")), c.wholesale) << c.what;
    }
}
