// Random business on a shop: postings of every kind with random parts,
// quantities (fractions too), prices to four decimals, part payments,
// discounts, settlements over random documents and reversals of random
// documents, in random order, negative stock allowed in three steps of four
// (a posting refused for want of stock writes nothing). Discounts, opening
// balances, expenses and transfers are handed to the logic with four
// decimals at times; what changes hands is stored in whole cents. After
// every step the books hold, every balance and every amount that changed
// hands is whole cents, and the stock, the partners' balances and the cash
// and bank accounts equal a model the test keeps of its own: each posted
// document's effect, taken away again when it is reversed. The model also
// keeps every Stock row's moving-average cost, each sale's, return's and
// repair order's cost of goods, the profit statement's lines, and each
// document's received (paid) amount and discount as the receipts and
// payments share their cash and discount out over the documents ticked,
// the discount first. The number of steps is
// PARTSHOP_RANDOM_STEPS (250 unless set); the business is the same at every
// run unless PARTSHOP_RANDOM_SEED names another seed, or is "random" for a
// new one.

#include "randomshop.h"

TEST_F(RandomShop, RandomBusinessKeepsTheBooksAndEqualsTheModel) {
    const int steps = envNumber("PARTSHOP_RANDOM_STEPS", 250);
    const unsigned seed = qEnvironmentVariable("PARTSHOP_RANDOM_SEED") == QStringLiteral("random")
                              ? unsigned(std::random_device{}() & 0x7fffffff)
                              : unsigned(envNumber("PARTSHOP_RANDOM_SEED", 20240101));
    RecordProperty("seed", int(seed));
    random.seed(seed);
    for (step_ = 0; step_ < steps; ++step_) {
        const int what = pick(18);
        // One step in four does not allow negative stock.
        ctx().AllowNegativeStock = pick(4) != 0;
        SCOPED_TRACE("step " + std::to_string(step_) + " kind " + std::to_string(what) +
                     ", PARTSHOP_RANDOM_SEED=" + std::to_string(seed));
        this->step("random", [&] { randomStep(what); });
        compare();
        if (HasFailure()) break;
    }

    RecordProperty("refusedForShortage", refusals_);
    // Some repair orders came from stored estimates.
    if (steps >= 100)
        EXPECT_GT(Sql::scalar(db(), QStringLiteral("select count(distinct id) from Quotations")).toInt(), 0);

    // The reports agree with each other: the months of the profit statement
    // add up to the whole, the business report's days to its months and its
    // warehouses to all of them, its turnover and cost of sales to the
    // statement's, and the open amounts per partner to the balances.
    const ProfitStatement::Amounts whole = ProfitStatement::amounts(db());
    ProfitStatement::Amounts months{};
    for (int m = 1; m <= 12; ++m) {
        const ProfitStatement::Amounts a = ProfitStatement::amounts(db(), Period::month(2024, m));
        for (int line = 0; line < ProfitStatement::LineCount; ++line)
            months[line] += a[line];
    }
    EXPECT_EQ(months, whole);

    using BusinessReport::Row;
    const auto total = [](const std::vector<Row>& rows) {
        std::vector<Currency> t(9);
        for (const Row& r : rows) {
            const Currency v[] = {r.received, r.issued, r.turnover, r.salesCost, r.discount,
                                  r.unpaid,   r.profit, r.loss,     r.gain};
            for (int i = 0; i < 9; ++i)
                t[std::size_t(i)] += v[i];
        }
        return t;
    };
    const Period::Range year = Period::year(2024);
    const std::vector<Currency> days = total(BusinessReport::rows(db(), BusinessReport::Span::Day, year, {}));
    EXPECT_EQ(total(BusinessReport::rows(db(), BusinessReport::Span::Month, year, {})), days);
    std::vector<Currency> warehouses(9);
    for (const QString& w : {QStringLiteral("总库"), QStringLiteral("分库")}) {
        const std::vector<Currency> t = total(BusinessReport::rows(db(), BusinessReport::Span::Day, year, w));
        for (std::size_t i = 0; i < 9; ++i)
            warehouses[i] += t[i];
    }
    EXPECT_EQ(warehouses, days);
    EXPECT_EQ(days[2], whole[ProfitStatement::SalesIncome]);
    EXPECT_EQ(days[3], whole[ProfitStatement::SalesCost]);

    Receivables::Filters rf;
    rf.allAccounts = true;
    for (const auto& [id, v] : moneyRows(Receivables::customerTotals(rf), 2).toStdMap())
        EXPECT_EQ(v[3], customerBalance(id)) << id.toStdString();
    Payables::Filters pf;
    pf.allAccounts = true;
    for (const auto& [id, v] : moneyRows(Payables::supplierTotals(pf), 2).toStdMap())
        EXPECT_EQ(v[3], supplierBalance(id)) << id.toStdString();

    // The business journal's rows, read in date order from the date index,
    // are the groups its count and footers are summed from; the stock list's
    // totals are its rows'.
    const auto listed = [&](const Statement& s, const QString& order) {
        QSqlQuery q =
            Sql::exec(db(), QStringLiteral("select * from (") + s.sql + QStringLiteral(") order by ") + order,
                      s.params);
        QStringList out;
        while (Sql::next(q)) {
            QStringList values;
            for (const char* f : {"Date_Time", "id", "zt", "ztsm", "U_Name", "W_Name", "DW_Name",
                                  "Personnel_Name", "Settlement", "bz"})
                values << q.value(QLatin1String(f)).toString();
            for (const char* f : {"ys", "ss", "yh_je", "yfk_je", "qkje", "je"})
                values << (q.value(QLatin1String(f)).isNull()
                               ? QStringLiteral("null")
                               : Currency::fromVariant(q.value(QLatin1String(f))).toText());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    };
    std::vector<Journal::Filter> filters;
    for (int kind = 0; kind < Journal::kindItems().size(); ++kind)
        filters.push_back({QDate(2024, 1, 1), QDate(2024, 12, 31), kind});
    filters.push_back({QDate(2024, 3, 1), QDate(2024, 6, 30), 0, QStringLiteral("分库")});
    filters.push_back({QDate(2024, 1, 1), QDate(2024, 12, 31), 0, {}, {}, {}, QStringLiteral("快修店")});
    filters.push_back({QDate(2024, 1, 1), QDate(2024, 12, 31), 0, {}, {}, {}, {}, QStringLiteral("CK")});
    int journalRows = 0;
    for (const Journal::Filter& f : filters) {
        const QStringList rows = listed(Journal::postedStatement(f), QStringLiteral("Date_Time"));
        QStringList groups = listed(Journal::postedTotals(f), QStringLiteral("Date_Time"));
        QStringList sorted = rows;
        sorted.sort();
        groups.sort();
        EXPECT_EQ(sorted, groups) << f.kind;
        QStringList dates, groupDates;
        for (const QString& r : rows)
            dates << r.section(QLatin1Char('|'), 0, 0);
        for (const QString& r : groups)
            groupDates << r.section(QLatin1Char('|'), 0, 0);
        groupDates.sort();
        EXPECT_EQ(dates, groupDates) << "rows in date order";
        PlainAnalyses::expectJournalFootersAsPlain(db(), f);
        journalRows += int(rows.size());
    }
    EXPECT_GT(journalRows, steps / 2);
    for (bool hideZero : {false, true})
        for (const QString& w : {QString(), QStringLiteral("总库")}) {
            const Statement rows = StockQuery::stockList(QString(), w, hideZero, {});
            const Statement totals = StockQuery::stockListTotals(QString(), w, hideZero, {});
            const QString sums =
                QStringLiteral("select count(*),sum(zsl),sum(cast(round(zje*10000) as integer)),"
                               "sum(cast(round(xsze*10000) as integer)) from (%1)");
            QSqlQuery a = Sql::exec(db(), sums.arg(rows.sql), rows.params);
            QSqlQuery b = Sql::exec(db(), sums.arg(totals.sql), totals.params);
            ASSERT_TRUE(Sql::next(a) && Sql::next(b));
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(a.value(i).toString(), b.value(i).toString()) << i;
        }
    expectAnalysesAsPlainJoins(2024);
}
