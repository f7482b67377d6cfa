/*
 * Checks that Period ranges become SQL conditions that take exactly the stored moments of whole
 * days, months and years. Each PeriodTest fills StockChange from kMoments and gives every row an
 * id equal to its Date_Time, so the ids a query returns read back as the moments it took.
 * Period::condition returns a Statement whose sql text and params are spliced into a larger query.
 * The later tests check that two conditions can share one statement, and that bad dates, column
 * names and prefixes are refused.
 */
#include "period.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

// Moments around the edges of days, months and years, as stored; a few
// columns hold a bare date.
const QStringList kMoments = {
    "2022-12-31 23:59:59", "2023-01-01 00:00:00", "2023-11-30 23:59:59", "2023-12-29 23:59:59",
    "2023-12-30 00:00:00", "2023-12-31 23:59:59", "2024-01-01 00:00:00", "2024-01-01 12:00:00",
    "2024-01-02 23:59:59", "2024-01-03 00:00:00", "2024-01-31 23:59:59", "2024-02-01 00:00:00",
    "2024-02-29 23:59:59", "2024-03-01",          "2024-03-01 00:00:00", "2024-03-01 23:59:59",
    "2024-03-02",          "2024-03-02 00:00:00",
};

class PeriodTest : public ::testing::Test {
protected:
    TestAccountSet set;
    // Storing each moment as its own id keeps the ids unique, and lets each expected list be
    // written as the moments themselves.
    void SetUp() override {
        for (const QString& m : kMoments)
            Sql::exec(set.db(), "insert into StockChange(id,Date_Time) values(:v0,:v1)", {m, m});
    }
    // The stored moments a period takes, in their order.
    QStringList taken(const Period::Range& range) {
        // The condition's params must travel with its sql into the same exec call. The expected
        // lists put a bare date before midnight of the same day, as the order by Date_Time returns
        // them.
        const Statement p = Period::condition("Date_Time", range);
        QStringList out;
        QSqlQuery q = Sql::exec(set.db(), "select id from StockChange where " + p.sql + " order by Date_Time",
                                p.params);
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
};

} // namespace

// Each case pins one edge. One day takes the bare date and 23:59:59 of 2024-03-01 but neither form
// of 2024-03-02. Leap February reaches the 29th. December must not spill into 2024-01-01, and the
// year 2023 must leave out 2022-12-31 23:59:59.
TEST_F(PeriodTest, TakesWholeDaysAndNothingOfTheNextDay) {
    struct Case {
        const char* what;
        Period::Range range;
        QStringList expected;
    };
    const Case cases[] = {
        {"one day",
         Period::day(QDate(2024, 3, 1)),
         {"2024-03-01", "2024-03-01 00:00:00", "2024-03-01 23:59:59"}},
        {"days across the year end",
         Period::days(QDate(2023, 12, 30), QDate(2024, 1, 2)),
         {"2023-12-30 00:00:00", "2023-12-31 23:59:59", "2024-01-01 00:00:00", "2024-01-01 12:00:00",
          "2024-01-02 23:59:59"}},
        {"leap February", Period::month("2024-02"), {"2024-02-01 00:00:00", "2024-02-29 23:59:59"}},
        {"January by numbers",
         Period::month(2024, 1),
         {"2024-01-01 00:00:00", "2024-01-01 12:00:00", "2024-01-02 23:59:59", "2024-01-03 00:00:00",
          "2024-01-31 23:59:59"}},
        {"December, the year's last month",
         Period::month("2023-12"),
         {"2023-12-29 23:59:59", "2023-12-30 00:00:00", "2023-12-31 23:59:59"}},
        {"a year",
         Period::year(2023),
         {"2023-01-01 00:00:00", "2023-11-30 23:59:59", "2023-12-29 23:59:59", "2023-12-30 00:00:00",
          "2023-12-31 23:59:59"}},
        {"last day before the first", Period::days(QDate(2024, 3, 2), QDate(2024, 3, 1)), {}},
    };
    // A range whose last day comes before its first takes nothing and does not throw. The case
    // label is attached to each failure.
    for (const Case& c : cases)
        EXPECT_EQ(taken(c.range), c.expected) << c.what;
}

TEST_F(PeriodTest, QualifiedColumnsAndTwoPeriodsInOneStatement) {
    Sql::exec(set.db(), "insert into PJ_CK(id,Date_Time) values('CK1','2024-03-01 09:00:00')");
    Sql::exec(set.db(), "insert into PJ_CK(id,Date_Time) values('CK2','2024-02-01 09:00:00')");
    // These two updates tie the line at 2024-03-01 23:59:59 to header CK1, dated March, and the
    // line at 2024-02-29 23:59:59 to header CK2, dated February.
    Sql::exec(set.db(), "update StockChange set id='CK1' where Date_Time='2024-03-01 23:59:59'");
    Sql::exec(set.db(), "update StockChange set id='CK2' where Date_Time='2024-02-29 23:59:59'");
    // Lines of March whose documents were written in March, then in February.
    const Statement lines = Period::condition("StockChange.Date_Time", Period::month(2024, 3));
    // For month 3 only CK1 has both a March line and a March header, so it returns CK1. For month
    // 2, CK2's header is in February but its line is not in March, so nothing passes.
    for (const auto& [month, expected] : {std::pair{3, QStringList{"CK1"}}, std::pair{2, QStringList{}}}) {
        // The head_ prefix keeps this condition's parameter names apart from those of lines, so
        // both params lists can be joined for one query.
        const Statement headers = Period::condition("PJ_CK.Date_Time", Period::month(2024, month), "head_");
        QSqlQuery q =
            Sql::exec(set.db(),
                      "select StockChange.id from StockChange join PJ_CK on PJ_CK.id=StockChange.id where " +
                          lines.sql + " and " + headers.sql,
                      lines.params + headers.params);
        QStringList ids;
        while (q.next())
            ids << q.value(0).toString();
        EXPECT_EQ(ids, expected) << month;
    }
}

// Bad months and invalid QDate values throw std::invalid_argument. A column that is not a plain or
// once-dotted name, or a prefix containing a colon, throws DbError, because each ends up in the
// statement text.
TEST(Period, RefusesWhatIsNotADateOrAColumnName) {
    EXPECT_THROW(Period::month("2024-13"), std::invalid_argument);
    EXPECT_THROW(Period::month("2024-3"), std::invalid_argument);
    EXPECT_THROW(Period::month("2024/03"), std::invalid_argument);
    EXPECT_THROW(Period::day(QDate()), std::invalid_argument);
    EXPECT_THROW(Period::days(QDate(2024, 1, 1), QDate()), std::invalid_argument);
    const Period::Range march = Period::month(2024, 3);
    for (const char* column : {"Date_Time)>='' or (1", "left(Date_Time,10)", "a.b.c", ".Date_Time", ""})
        EXPECT_THROW(Period::condition(column, march), DbError) << column;
    EXPECT_THROW(Period::condition("Date_Time", march, "x:"), DbError);
}
