/*
 * Checks the sales query statements against three posted documents, reading each statement's rows
 * as maps keyed by column name. SetUp adds a model tree, customer types, a second handler and
 * stock, then posts a sale, a return and a walk-in sale, keeping their numbers in sale, ret and
 * walkIn. The tests compare the document listing, the line listing, the part summary, the model
 * summary and the line totals with sums worked out by hand, and check which rows each filter
 * leaves.
 */
#include "queryrows.h"
#include "salesfixture.h"
#include "salesquery.h"

#include <map>

namespace {

// Vehicle models 所有车型 > 丰田; 刹车片 fits 丰田, 机油滤清器 no model.
// Customer 00002 鸿运车行 is of type 批发, 00001 零售客户 of a type code with
// no row. Stock at cost 30 (刹车片) and 4 (机油滤清器). 5 March: a sale to
// 鸿运车行 of 10 刹车片 at 50 and 3 机油滤清器 at 10, received 400; 6 March:
// a return from 鸿运车行 of 2 刹车片 at 50; 7 March: a sale to 零售客户 of
// 1 刹车片 at 60 from 分库 handled by 李四, paid.
class SalesQueryTest : public SalesTest {
protected:
    void SetUp() override {
        // Clearing Part_Class first leaves these two nodes as the whole model tree, so 丰田 is the
        // only class a part can fall under.
        exec("delete from Part_Class");
        exec("insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values(1,'0','00000001','所有车型',0,0),(2,'00000001','00000002','丰田',0,0)");
        exec("update PartBasic set P_Specifications='00000002',P_NameShort='SCP' where P_ID='00001'");
        exec("delete from Customer_Type");
        exec("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) "
             "values('0','00000001','所有客户',0,0),('00000001','00000002','批发',0,0)");
        exec("update CustomerBasic set C_Type='00000002' where C_ID='00002'");
        // Type 00000099 has no Customer_Type row, so this customer's document is missing from the
        // document listing but its line still shows in the movements.
        exec("update CustomerBasic set C_Type='00000099' where C_ID='00001'");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李四',0)");
        // Stock costs set the profits traced below: 刹车片 at 30 and 机油滤清器 at 4.
        holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 100, "30");
        holdStock(QStringLiteral("00002"), QStringLiteral("总库"), 100, "4");
        holdStock(QStringLiteral("00001"), QStringLiteral("分库"), 10, "30");

        Sales::SalesHeader s = header(Sales::Kind::Sale, QDate(2024, 3, 5));
        line(s, QStringLiteral("00001"), 10, "50");
        line(s, QStringLiteral("00002"), 3, "10");
        // Due is 10×50 + 3×10 = 530; receiving 400 leaves 130 open.
        Sales::SalesDocument sd = document(Sales::Kind::Sale, s, C("400"));
        ASSERT_EQ(post(sd).status, Sales::PostResult::Status::Posted);
        sale = s.number;

        Sales::SalesHeader r = header(Sales::Kind::Return, QDate(2024, 3, 6));
        line(r, QStringLiteral("00001"), 2, "50");
        // Received defaults to the amount due, so the return is fully settled.
        Sales::SalesDocument rd = document(Sales::Kind::Return, r);
        ASSERT_EQ(post(rd).status, Sales::PostResult::Status::Posted);
        ret = r.number;

        Sales::SalesHeader w = header(Sales::Kind::Sale, QDate(2024, 3, 7));
        // Customer, warehouse and handler differ from the fixture's header so that the warehouse,
        // employee and customer filters each separate this document.
        w.customerId = QStringLiteral("00001");
        w.customerName = QStringLiteral("零售客户");
        w.warehouse = QStringLiteral("分库");
        w.handler = QStringLiteral("李四");
        line(w, QStringLiteral("00001"), 1, "60");
        Sales::SalesDocument wd = document(Sales::Kind::Sale, w);
        ASSERT_EQ(post(wd).status, Sales::PostResult::Status::Posted);
        walkIn = w.number;
    }

    // Declaring rows here hides the fixture's rows that takes SQL text, so tests in this file read
    // only statements.
    std::vector<Row> rows(const Statement& s) { return rowsOf(db(), s); }
    // Gives the first row whose field, as text, equals value, or nullptr when no row matches.
    static const Row* find(const std::vector<Row>& rs, const char* field, const QString& value) {
        for (const Row& r : rs)
            if (r.at(QString::fromUtf8(field)).toString() == value) return &r;
        return nullptr;
    }
    // r must point at a row.
    static Currency money(const Row* r, const char* field) {
        return Currency::fromVariant(r->at(QString::fromUtf8(field)));
    }
    // Adds the field across all rows; an empty list gives a default-constructed Currency.
    static Currency sum(const std::vector<Row>& rs, const char* field) {
        Currency total;
        for (const Row& r : rs)
            total += money(&r, field);
        return total;
    }
    static double qty(const Row* r, const char* field) { return r->at(QString::fromUtf8(field)).toDouble(); }
    // Covers 5, 6 and 7 March, so all three documents fall inside the range.
    static SalesQuery::Filters march() {
        SalesQuery::Filters f;
        f.first = QDate(2024, 3, 1);
        f.last = QDate(2024, 3, 31);
        return f;
    }

    QString sale, ret, walkIn;
};

} // namespace

TEST_F(SalesQueryTest, DocumentsCarryTheirProfitAndOnlyTypedCustomers) {
    const auto docs = rows(MovementStatements::documents(SalesQuery::kinds(), march()));
    ASSERT_EQ(docs.size(), 2u);                                  // 零售客户's type has no row
    EXPECT_EQ(docs[0].at(QStringLiteral("id")).toString(), ret); // newest first
    const Row* s = find(docs, "id", sale);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->at(QStringLiteral("NoteName")).toString(), "批发");
    EXPECT_EQ(money(s, "YS_je"), C("530"));
    EXPECT_EQ(money(s, "qk"), C("130"));
    EXPECT_EQ(money(s, "lr"), C("218")); // 530 − (10×30 + 3×4)
    const Row* r = find(docs, "id", ret);
    EXPECT_EQ(money(r, "YS_je"), C("-100"));
    EXPECT_EQ(money(r, "lr"), C("-40"));
    // The footers agree with the posted headers.
    EXPECT_EQ(sum(docs, "YS_je"),
              Currency::fromVariant(scalar("select sum(YS_je) from PJ_CK where C_id='00002'")));

    // The sale's document lines are its 刹車片 and 机油滤清器 lines.
    EXPECT_EQ(
        rows(MovementStatements::lines(MovementStatements::documentLines(SalesQuery::kinds(), sale))).size(),
        2u);
    // In the document's own lines the returned quantity reads 2, while the movement listing shows
    // the same line as −2.
    EXPECT_DOUBLE_EQ(
        qty(&rows(MovementStatements::lines(MovementStatements::documentLines(SalesQuery::kinds(), ret)))[0],
            "sl"),
        2);
    // The sale resolves to XS and the return to XSTH, while lineDocument given 2 for the sale
    // yields nothing.
    EXPECT_EQ(MovementStatements::headerDocument(SalesQuery::kinds(), 2, ret)->kind, StoredDocument::XSTH);
    EXPECT_EQ(MovementStatements::lineDocument(SalesQuery::kinds(), 4, sale)->kind, StoredDocument::XS);
    EXPECT_FALSE(MovementStatements::lineDocument(SalesQuery::kinds(), 2, sale));
}

// An empty amount on a header counts 0 in its open amount and its profit.
TEST_F(SalesQueryTest, AnEmptyAmountCountsZeroInTheOpenAmountAndTheProfit) {
    // Each case empties one column of the sale's header; the expected values show qk as due −
    // received − off and lr as due − cost, with the empty column taken as 0.
    struct Case {
        const char* column;
        const char* qk; // of the sale: 530 due, 400 received, 0 off, cost 312
        const char* lr;
    };
    // YS_je empty: 0 − 400 − 0 = −400 and 0 − 312 = −312; SS_je empty: 530 − 0 = 530; XS_CB empty:
    // 530 − 0 = 530.
    const Case cases[] = {
        {"YS_je", "-400", "-312"}, {"SS_je", "530", "218"}, {"YH_je", "130", "218"}, {"XS_CB", "130", "530"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.column);
        // Every column is reset first so that each case starts from the same amounts, whatever the
        // earlier case emptied.
        exec("update PJ_CK set YS_je=530,SS_je=400,YH_je=0,XS_CB=312 where id=:v0", {sale});
        Sql::exec(db(),
                  QStringLiteral("update PJ_CK set %1=null where id=:v0").arg(QString::fromLatin1(c.column)),
                  {sale});
        const auto docs = rows(MovementStatements::documents(SalesQuery::kinds(), march()));
        const Row* d = find(docs, "id", sale);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(money(d, "qk"), C(c.qk));
        EXPECT_EQ(money(d, "lr"), C(c.lr));
    }
}

TEST_F(SalesQueryTest, ReturnsLowerEveryLineSum) {
    const auto lines = rows(MovementStatements::movements(SalesQuery::kinds(), march()));
    // Lines are 10 刹车片 at 50 (profit 200), 3 机油滤清器 at 10 (18), the return of 2 at 50 (−40) and the
    // walk-in sale of 1 at 60 (30).
    ASSERT_EQ(lines.size(), 4u); // 零售客户's line is listed here
    const Row* back = find(lines, "id", ret);
    ASSERT_NE(back, nullptr);
    EXPECT_DOUBLE_EQ(qty(back, "Sl"), -2);
    EXPECT_EQ(money(back, "zje"), C("-100"));
    EXPECT_EQ(money(back, "lr"), C("-40"));
    EXPECT_EQ(sum(lines, "zje"), C("490")); // 500 + 30 − 100 + 60
    EXPECT_EQ(sum(lines, "lr"), C("208"));  // 200 + 18 − 40 + 30

    const auto parts = rows(MovementStatements::summary(SalesQuery::kinds(), march()));
    // Only 刹车片 has a model, so the summary folds its three lines: 10 − 2 + 1 = 9 pieces, cost 9×30
    // = 270, amount 500 − 100 + 60 = 460.
    ASSERT_EQ(parts.size(), 1u); // 机油滤清器 fits no model
    EXPECT_DOUBLE_EQ(qty(&parts[0], "xssl"), 9);
    EXPECT_EQ(money(&parts[0], "xscb"), C("270"));
    EXPECT_EQ(money(&parts[0], "xsje"), C("460"));
    EXPECT_EQ(money(&parts[0], "lr"), C("190"));

    const auto classes = rows(MovementStatements::classes(SalesQuery::kinds(), march()));
    ASSERT_EQ(classes.size(), 1u);
    EXPECT_EQ(classes[0].at(QStringLiteral("splx")).toString(), "丰田");
    // Sales count 10 + 1 = 11 pieces for 560, returns 2 for 100, and the nets are 9 and 460.
    EXPECT_DOUBLE_EQ(qty(&classes[0], "xssl"), 11);
    EXPECT_EQ(money(&classes[0], "xsje"), C("560"));
    EXPECT_DOUBLE_EQ(qty(&classes[0], "thsl"), 2);
    EXPECT_EQ(money(&classes[0], "thje"), C("100"));
    EXPECT_DOUBLE_EQ(qty(&classes[0], "zsl"), 9);
    EXPECT_EQ(money(&classes[0], "zje"), C("460"));
}

TEST_F(SalesQueryTest, FiltersSelectTheirRows) {
    struct Case {
        const char* what;
        SalesQuery::DocKind kind;
        QString search, warehouse, employee, customer;
        QStringList classes;
        std::size_t documents, lines;
    };
    // Documents never include the walk-in sale, so the short name, warehouse and employee cases
    // list lines only; the short name SCP matches all three 刹车片 lines.
    const Case cases[] = {
        {"sales only", SalesQuery::DocKind::Sale, {}, {}, {}, {}, {}, 1, 3},
        {"returns only", SalesQuery::DocKind::Return, {}, {}, {}, {}, {}, 1, 1},
        {"a document number", SalesQuery::DocKind::All, {}, {}, {}, {}, {}, 1, 2},
        {"a short name", SalesQuery::DocKind::All, QStringLiteral("SCP"), {}, {}, {}, {}, 0, 3},
        {"a warehouse", SalesQuery::DocKind::All, {}, QStringLiteral("分库"), {}, {}, {}, 0, 1},
        {"an employee", SalesQuery::DocKind::All, {}, {}, QStringLiteral("李四"), {}, {}, 0, 1},
        {"a customer", SalesQuery::DocKind::All, {}, {}, {}, QStringLiteral("鸿运车行"), {}, 2, 3},
        {"a model", SalesQuery::DocKind::All, {}, {}, {}, {}, {QStringLiteral("00000002")}, 2, 3},
    };
    for (const Case& c : cases) {
        SalesQuery::Filters f = march();
        f.kind = c.kind;
        // This case searches for the sale's number, which exists only after SetUp has posted it.
        f.search = QString::fromUtf8(c.what) == QLatin1String("a document number") ? sale : c.search;
        f.warehouse = c.warehouse;
        f.employee = c.employee;
        f.customer = c.customer;
        f.classes = c.classes;
        EXPECT_EQ(rows(MovementStatements::documents(SalesQuery::kinds(), f)).size(), c.documents) << c.what;
        EXPECT_EQ(rows(MovementStatements::movements(SalesQuery::kinds(), f)).size(), c.lines) << c.what;
    }
}

// The lines' count and footer sums come from the lines alone: under every
// filter they are those of the lines listed, a line whose part is no longer
// on file listed and counted too.
TEST_F(SalesQueryTest, LineTotalsAreThoseOfTheListedLines) {
    // Part 00099 has no PartBasic row; at price 7 and quantity 5 its line sums to 35.
    exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,W_Name,DW_Name) "
         "values(?,4,'销售','00099',7,5,3,'2024-03-05 10:00:00','总库','鸿运车行')",
         {sale});
    struct Case {
        const char* what;
        SalesQuery::DocKind kind;
        QString search;
        QStringList classes;
    };
    // The search "0009" can only match the part code 00099, and "scp" tests that the short name
    // matches regardless of case.
    const Case cases[] = {
        {"every line", SalesQuery::DocKind::All, {}, {}},
        {"returns only", SalesQuery::DocKind::Return, {}, {}},
        {"the sale's number", SalesQuery::DocKind::All, sale, {}},
        {"a short name in small letters", SalesQuery::DocKind::All, QStringLiteral("scp"), {}},
        {"a part code", SalesQuery::DocKind::All, QStringLiteral("0009"), {}},
        {"a model", SalesQuery::DocKind::All, {}, {QStringLiteral("00000002")}},
    };
    for (const Case& c : cases) {
        SalesQuery::Filters f = march();
        f.kind = c.kind;
        f.search = c.search;
        f.classes = c.classes;
        const auto lines = rows(MovementStatements::movements(SalesQuery::kinds(), f));
        const auto totals = rows(MovementStatements::movementTotals(SalesQuery::kinds(), f));
        // Each totals row stands for one listed line, so the counts and the zje, lr and Sl sums
        // agree under every filter.
        EXPECT_EQ(totals.size(), lines.size()) << c.what;
        EXPECT_EQ(sum(totals, "zje"), sum(lines, "zje")) << c.what;
        EXPECT_EQ(sum(totals, "lr"), sum(lines, "lr")) << c.what;
        EXPECT_EQ(sum(totals, "Sl"), sum(lines, "Sl")) << c.what;
    }
    const auto every = rows(MovementStatements::movements(SalesQuery::kinds(), march()));
    // Four posted lines plus the inserted one.
    ASSERT_EQ(every.size(), 5u);
    const Row* orphan = find(every, "P_ID", QStringLiteral("00099"));
    ASSERT_NE(orphan, nullptr);
    // With no part on file the name column comes back null, yet the line keeps its amount.
    EXPECT_TRUE(orphan->at(QStringLiteral("P_Name")).isNull());
    EXPECT_EQ(money(orphan, "zje"), C("35"));
}
