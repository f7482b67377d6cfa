/*
 * Tests the two reminder queries: repayments coming due and customers who buy rarely or spend
 * little. Each query returns a Statement (sql text and params), and column wraps it in an outer
 * select to read one field in sorted order, so tests compare sorted lists. The document helper
 * inserts a PJ_CK row with its kind, receivable, received and discount amounts and a due time.
 * kToday fixes the day the queries measure from.
 */
#include "reminders.h"

#include "sql.h"
#include "testsupport.h"

#include <gtest/gtest.h>

namespace {

// Passed to every query so that results do not depend on the clock.
const QDate kToday(2024, 3, 5);

QStringList column(const QSqlDatabase& db, const Statement& s, const char* field) {
    QStringList out;
    // Wrapping the statement as a subquery lets any one of its columns be read. "order by 1" sorts
    // by the value as SQLite holds it: NULL first, numbers by value and text by collation.
    QSqlQuery q =
        Sql::exec(db, QStringLiteral("select %1 from (%2) order by 1").arg(QString::fromLatin1(field), s.sql),
                  s.params);
    while (Sql::next(q))
        out << q.value(0).toString();
    return out;
}

// YFK_JE is always 0, and C_Name is built from the customer id.
void document(const QSqlDatabase& db, const QString& id, int kind, double receivable, double received,
              double discount, const QString& due, const QString& customer = QStringLiteral("C1"),
              const QString& date = QStringLiteral("2024-01-10 10:00:00")) {
    Sql::exec(
        db,
        "insert into PJ_CK(id,Date_Time,C_id,C_Name,dj_zt,YS_je,SS_je,YH_je,YFK_JE,HK_Date_Time) "
        "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,0,:v8)",
        {id, date, customer, customer + QStringLiteral("名"), kind, receivable, received, discount, due});
}

} // namespace

TEST(Reminders, RepaymentsByTheirDueDay) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    // An empty due time counts as overdue and appears under All, as the cases show.
    document(db, "XS-empty", 1, 100, 0, 0, "");
    document(db, "XS-0304", 1, 100, 0, 0, "2024-03-04");
    document(db, "XS-0305", 1, 100, 0, 0, "2024-03-05");
    // Due in the evening of kToday, yet still listed under Today, because only the day is
    // compared.
    document(db, "WX-0305late", 4, 80, 0, 0, "2024-03-05 18:00:00");
    // This document owes 100 − 40 − 10 = 50, the qk value checked at the end.
    document(db, "XS-0306", 1, 100, 40, 10, "2024-03-06");
    document(db, "XS-0308", 1, 100, 0, 0, "2024-03-08");
    document(db, "XS-0309", 1, 100, 0, 0, "2024-03-09");
    // Paid in full (to the cent, after binary rounding), a return, an opening balance row.
    document(db, "XS-paid", 1, 100.1, 50.05, 50.05, "2024-03-05");
    document(db, "XS-discounted", 1, 510.12, 490, 20.12, "2024-03-05");
    // The debt is below half a cent once rounded to cents, so the document drops out like a paid
    // one.
    document(db, "WX-shows0", 4, 100.004, 100, 0, "2024-03-05"); // owes 0.004: shows 0.00
    // Document kinds 2 and 3 never appear in any case, whatever they owe.
    document(db, "TH-0305", 2, -50, 0, 0, "2024-03-05");
    document(db, "QC-0305", 3, 70, 0, 0, "2024-03-05");

    using Due = Reminders::Due;
    // Within n lists documents due after kToday and up to n days ahead. With n = 3 that gives the
    // documents due one and three days ahead, but not the one due four days ahead or today's. With
    // n = 0 the list is empty.
    const struct {
        Due due;
        int days;
        QStringList ids;
    } cases[] = {
        {Due::Today, 0, {"WX-0305late", "XS-0305"}},
        {Due::Overdue, 0, {"XS-0304", "XS-empty"}},
        {Due::All, 0, {"WX-0305late", "XS-0304", "XS-0305", "XS-0306", "XS-0308", "XS-0309", "XS-empty"}},
        {Due::Within, 3, {"XS-0306", "XS-0308"}},
        {Due::Within, 1, {"XS-0306"}},
        {Due::Within, 0, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column(db, Reminders::repayments(c.due, c.days, kToday), "id"), c.ids)
            << static_cast<int>(c.due) << " " << c.days;
    // The open amount is what is still owed.
    EXPECT_EQ(column(db, Reminders::repayments(Due::Within, 1, kToday), "qk"), QStringList{"50"});
}

// Customers listed by how long they have been idle and how much they spent, with stopped customers
// never listed.
TEST(Reminders, CustomersIdleOrSpendingLittle) {
    TestAccountSet set;
    const QSqlDatabase db = set.db();
    // C4 has C_Stop 1 and appears in no case, even with a large old purchase.
    Sql::exec(db, "insert into CustomerBasic(C_ID,C_Name,C_Stop) values('C1','张三',0),('C2','李四',0),"
                  "('C3','王五',0),('C4','停用',1)");
    document(db, "XS1", 1, 300, 300, 20, "", "C1", "2024-02-01 09:00:00"); // 280 spent, 33 days ago
    document(db, "XS2", 1, 50, 50, 0, "", "C2", "2024-03-04 09:00:00");    // 50 spent yesterday
    document(db, "XS3", 1, 1000, 0, 0, "", "C4", "2023-01-01 09:00:00");   // disabled
    // C3 never bought.

    const struct {
        // nullopt drops that filter. idle n keeps customers whose last purchase is more than n
        // days before kToday, or who never bought. below keeps customers whose spending is under
        // the amount; C1 spent 300 − 20 = 280, so a limit of 280 drops C1 and 280.01 keeps it.
        std::optional<int> idle;
        std::optional<Currency> below;
        QStringList ids;
    } cases[] = {
        {std::nullopt, std::nullopt, {"C1", "C2", "C3"}},
        {30, std::nullopt, {"C1", "C3"}},
        {32, std::nullopt, {"C1", "C3"}},
        {33, std::nullopt, {"C3"}}, // 33 days back is the day C1 bought: not more than 33 days
        {0, std::nullopt, {"C1", "C2", "C3"}},
        {std::nullopt, Currency::fromDouble(280), {"C2", "C3"}},
        {std::nullopt, Currency::fromDouble(280.01), {"C1", "C2", "C3"}},
        {0, Currency::fromDouble(100), {"C2", "C3"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(column(db, Reminders::customers(c.idle, c.below, kToday), "C_ID"), c.ids)
            << (c.idle ? *c.idle : -1);
    // C3 never bought, so zje is NULL, read as an empty string and sorted first. The numbers 50
    // and 280 then follow in numeric order.
    EXPECT_EQ(column(db, Reminders::customers(std::nullopt, std::nullopt, kToday), "zje"),
              (QStringList{"", "50", "280"}));
}
