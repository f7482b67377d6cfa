// The reports add each line's amount as its document has it, in whole cents,
// so a month is the sum of its days whatever the lines' fractions.

#include "businessreport.h"
#include "journal.h"
#include "moneyfixture.h"
#include "profitstatement.h"

namespace {

// Half a unit at a price with an odd last decimal: 6.17285 per line, which
// the document rounds to 6.17; two such lines are 12.34, not 12.35.
const char* const HalfPrice = "12.3457";

} // namespace

// Shares one helper that posts a single-line stock note, so the tests can set up documents whose
// line amounts carry fractions of a cent.
class LineAmountsTest : public MoneyTest {
protected:
    // Posts a note of the given kind on the given date, holding half a unit of part 00001 at
    // HalfPrice. It first checks that the document's total is already rounded to cents: 0.5 ×
    // 12.3457 = 6.17285, kept as 6.17.
    void note(StockDocument::Kind kind, const QDate& date) {
        StockDocument::Header h;
        h.kind = kind;
        h.number = *StockDocument::nextNumber(db(), kind, date, ctx());
        h.linesKey = dm().newLinesKey();
        h.date = date;
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        ScratchLines::add(db(), h.linesKey, ctx().OperatorName, QStringLiteral("00001"), 0.5, C(HalfPrice),
                          {});
        StockDocument::Document doc = StockDocument::load(db(), h);
        EXPECT_EQ(doc.totalAmount(), C("6.17"));
        ScriptedMessages m;
        // Each note is posted at 09:00, so notes on the same date share a moment.
        ASSERT_EQ(StockDocument::post(dm(), doc, m, QTime(9, 0, 0)).status,
                  StockDocument::PostResult::Status::Posted);
    }
};

TEST_F(LineAmountsTest, AMonthIsTheSumOfItsDaysLineByLine) {
    ctx().AllowNegativeStock = true;
    holdStock(QStringLiteral("00001"), QStringLiteral("总库"), 10, "12.3457");
    // Each day gets a loss note and an overflow note, each worth 6.17. The month must therefore
    // show 6.17 + 6.17 = 12.34, not 12.35 from rounding the full 12.3457 once.
    for (const QDate& d : {QDate(2024, 3, 1), QDate(2024, 3, 2)}) {
        note(StockDocument::Kind::Loss, d);
        note(StockDocument::Kind::Overflow, d);
    }

    // An empty range and March must give the same figures, since every note falls in March.
    for (const auto& period : {std::optional<Period::Range>{}, std::optional(Period::month(2024, 3))}) {
        const ProfitStatement::Amounts a = ProfitStatement::amounts(db(), period);
        EXPECT_EQ(a[ProfitStatement::LossExpenditure], C("12.34"));
        EXPECT_EQ(a[ProfitStatement::GainIncome], C("12.34"));
    }
    // The loss detail rows, summed by their je column, must equal the statement's figure, so each
    // detail row holds its line's rounded amount.
    Currency detail;
    QSqlQuery q = Sql::exec(
        db(), *ProfitStatement::detailStatement(ProfitStatement::LossExpenditure, Period::month(2024, 3)));
    while (q.next())
        detail += Currency::fromVariant(q.value(QStringLiteral("je")));
    EXPECT_EQ(detail, C("12.34"));

    const Period::Range march =
        BusinessReport::range(BusinessReport::Span::Month, QDate(2024, 3, 1), QDate(2024, 3, 1));
    // Only the two dated days have documents, so only two rows come back; losses are reported as
    // negative amounts.
    const auto days = BusinessReport::rows(db(), BusinessReport::Span::Day, march, {});
    ASSERT_EQ(days.size(), 2u);
    for (const BusinessReport::Row& r : days) {
        EXPECT_EQ(r.loss, C("-6.17")) << r.rq.toStdString();
        EXPECT_EQ(r.gain, C("6.17")) << r.rq.toStdString();
        EXPECT_EQ(r.issued, C("6.17")) << r.rq.toStdString();
    }
    // The month row must equal its two day rows added: -6.17 × 2 = -12.34, and likewise for the
    // other columns.
    const auto month = BusinessReport::rows(db(), BusinessReport::Span::Month, march, {});
    ASSERT_EQ(month.size(), 1u);
    EXPECT_EQ(month[0].loss, C("-12.34"));
    EXPECT_EQ(month[0].gain, C("12.34"));
    EXPECT_EQ(month[0].issued, C("12.34"));
    EXPECT_EQ(month[0].received, C("12.34"));
}

// The journal's amount of a stock document is the document's own total, in
// its own column: it is no money received or owed.
TEST_F(LineAmountsTest, TheJournalShowsAStockDocumentAtItsOwnTotal) {
    ctx().AllowNegativeStock = true;
    StockDocument::Header h;
    h.kind = StockDocument::Kind::Transfer;
    h.number = *StockDocument::nextNumber(db(), h.kind, QDate(2024, 3, 1), ctx());
    h.linesKey = dm().newLinesKey();
    h.date = QDate(2024, 3, 1);
    h.warehouse = QStringLiteral("总库");
    h.receiving = QStringLiteral("分库");
    h.handler = QStringLiteral("张三");
    // Two parts are added at half a unit each. The document total is 6.17 + 6.17 = 12.34, summed
    // line by line.
    for (const char* part : {"00001", "00002"})
        ScratchLines::add(db(), h.linesKey, ctx().OperatorName, QString::fromLatin1(part), 0.5, C(HalfPrice),
                          {});
    StockDocument::Document doc = StockDocument::load(db(), h);
    ASSERT_EQ(doc.totalAmount(), C("12.34"));
    ScriptedMessages m;
    ASSERT_EQ(StockDocument::post(dm(), doc, m, QTime(9, 0, 0)).status,
              StockDocument::PostResult::Status::Posted);

    Journal::Filter f;
    // The filter covers only the transfer's day.
    f.from = f.to = QDate(2024, 3, 1);
    QSqlQuery q = Sql::exec(db(), Journal::postedStatement(f));
    int rows = 0;
    while (q.next()) {
        ++rows;
        // Each row shows the document's full total in je and nothing in ys.
        EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("je"))), C("12.34"))
            << q.value(1).toString().toStdString();
        EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("ys"))), C("0"));
    }
    EXPECT_EQ(rows, 2); // the sending and the receiving half

    // After the reversal, both halves move to the reversed list and keep the same je.
    ASSERT_EQ(StockDocument::reverseTransfer(dm(), h.number, m).status, Reversal::Status::Reversed);
    q = Sql::exec(db(), Journal::reversedStatement(f));
    rows = 0;
    while (q.next()) {
        ++rows;
        EXPECT_EQ(Currency::fromVariant(q.value(QStringLiteral("je"))), C("12.34"));
    }
    EXPECT_EQ(rows, 2);
}
