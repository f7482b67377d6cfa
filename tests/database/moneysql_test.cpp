#include "currency.h"
#include "moneysql.h"
#include "sql.h"

#include <QSqlDatabase>
#include <gtest/gtest.h>

namespace {
Currency M(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}
} // namespace

// A statement's line amount is the one Currency gives: four decimals, a tie
// to the even digit, for either sign.
TEST(MoneySql, ProductRoundsAsCurrencyDoes) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("moneysql"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    struct Case {
        const char* price;
        double qty;
        const char* amount;
    };
    const Case cases[] = {
        {"12.3457", 0.5, "6.1728"}, // 6.17285: the tie goes down to the even 8
        {"12.3455", 0.5, "6.1728"}, // 6.17275: up to the even 8
        {"-12.3457", 0.5, "-6.1728"},
        {"12.3457", -0.5, "-6.1728"},
        {"0.0001", 0.5, "0"},      // 0.00005
        {"0.0003", 0.5, "0.0002"}, // 0.00015
        {"3.3333", 3, "9.9999"},
        {"7.2857", 1.25, "9.1071"},                // 9.107125
        {"10.0001", 0.25, "2.5"},                  // 2.500025: not a tie
        {"123456.7891", 1234.5, "152407406.1440"}, // 152407406.143... rounds up
        {"98765.4321", 12.5, "1234567.9012"},      // 1234567.90125
        {"55", -1, "-55"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " x " + std::to_string(c.qty));
        EXPECT_EQ(M(c.price) * c.qty, M(c.amount)); // the rule the documents follow
        const QVariant v = Sql::scalar(db, QStringLiteral("select ") + MoneySql::product(":v0", ":v1"),
                                       {M(c.price).toVariant(), c.qty});
        EXPECT_EQ(Currency::fromVariant(v), M(c.amount));
    }
    EXPECT_TRUE(
        Sql::scalar(db, QStringLiteral("select ") + MoneySql::product(":v0", ":v1"), {QVariant(), 2.0})
            .isNull());
    db.close();
}
