#include "currency.h"
#include "moneysql.h"
#include "sql.h"
#include "sqliteengine.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {
Currency M(const char* text) {
    return *Currency::parse(QString::fromLatin1(text));
}
} // namespace

// A statement's line amount is the one the documents have: whole cents of
// the exact product, a tie to the even cent, for either sign; a cost times a
// quantity keeps four decimals as Currency rounds it.
TEST(MoneySql, ProductRoundsAsTheDocumentsDo) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("moneysql"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(addSqlFunctions(db));
    struct Case {
        const char* price;
        double qty;
        const char* amount; // whole cents
        const char* cost;   // four decimals
    };
    const Case cases[] = {
        {"12.3457", 0.5, "6.17", "6.1728"}, // 6.17285
        {"12.3455", 0.5, "6.17", "6.1728"}, // 6.17275
        {"-12.3457", 0.5, "-6.17", "-6.1728"},
        {"12.3457", -0.5, "-6.17", "-6.1728"},
        {"10.125", 1, "10.12", "10.125"}, // a tie at the cent: to the even 2
        {"10.135", 1, "10.14", "10.135"},
        {"-10.125", 1, "-10.12", "-10.125"},
        {"0.0101", 0.5, "0.01", "0.005"}, // 0.00505 rounds once: up
        {"0.0001", 0.5, "0", "0"},        // 0.00005
        {"0.0003", 0.5, "0", "0.0002"},   // 0.00015
        {"3.3333", 3, "10", "9.9999"},
        {"10.1234", 3, "30.37", "30.3702"},
        {"7.2857", 1.25, "9.11", "9.1071"}, // 9.107125
        {"10.0001", 0.25, "2.5", "2.5"},    // 2.500025
        {"123456.7891", 1234.5, "152407406.14", "152407406.1440"},
        {"98765.4321", 12.5, "1234567.9", "1234567.9012"}, // 1234567.90125
        {"55", -1, "-55", "-55"},
        // Around the fraction a statement takes the short way for (±0.49 of a cent).
        {"0.0049", 1, "0", "0.0049"},
        {"0.0051", 1, "0.01", "0.0051"},
        {"-0.0051", 1, "-0.01", "-0.0051"},
        {"1.0001", 0.49, "0.49", "0.49"},   // 0.490049
        {"1.0001", 0.51, "0.51", "0.5101"}, // 0.510051
        {"0.0049", -3, "-0.01", "-0.0147"}, // −1.47 cents
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.price) + " x " + std::to_string(c.qty));
        EXPECT_EQ(Currency::lineAmount(M(c.price), c.qty), M(c.amount)); // the rule the documents follow
        EXPECT_EQ(M(c.price) * c.qty, M(c.cost));
        const QVariant v = Sql::scalar(db, QStringLiteral("select ") + MoneySql::product(":v0", ":v1"),
                                       {M(c.price).toVariant(), c.qty});
        EXPECT_EQ(Currency::fromVariant(v), M(c.amount));
        // The program's own reckoning of it, for the sums it takes itself:
        // the same double.
        EXPECT_EQ(MoneySql::product(M(c.price).toDouble(), c.qty), v.toDouble());
        const QVariant cost = Sql::scalar(db, QStringLiteral("select ") + MoneySql::costProduct(":v0", ":v1"),
                                          {M(c.price).toVariant(), c.qty});
        EXPECT_EQ(Currency::fromVariant(cost), M(c.cost));
    }
    EXPECT_TRUE(
        Sql::scalar(db, QStringLiteral("select ") + MoneySql::product(":v0", ":v1"), {QVariant(), 2.0})
            .isNull());
    // round() as the engine rounds, halves away from zero, large values kept.
    for (const double x : {2.5, -2.5, 0.49999999999999994, -0.5, 1234567.5, 1e17 + 2, -3e19, 7.0})
        EXPECT_EQ(sqlRound(x), Sql::scalar(db, QStringLiteral("select round(:v0)"), {x}).toDouble()) << x;
    db.close();
}

namespace {

// The rounding of a × b written out in SQL, step by step, as the statements
// had it before the connection's round_product: the reference it must match.
QString writtenOut(const QString& a, const QString& b, int decimals) {
    const QString scale = decimals == 2 ? QStringLiteral("100.0") : QStringLiteral("10000.0");
    const QString v = QStringLiteral("((%1)*(%2)*%3)").arg(a, b, scale);
    const QString whole = QStringLiteral("cast(%1 as integer)").arg(v);
    const QString sign = QStringLiteral("(case when ") + v + QStringLiteral("<0 then -1 else 1 end)");
    const QString exact = QStringLiteral("((case when abs(abs(") + v + QLatin1Char('-') + whole +
                          QStringLiteral(")-0.5)<0.000000005+abs(") + v + QStringLiteral(")*1e-14 then ") +
                          whole + QStringLiteral("+(case when ") + whole + QStringLiteral(" % 2<>0 then ") +
                          sign + QStringLiteral(" else 0 end) else round(") + v + QStringLiteral(") end)/") +
                          scale + QLatin1Char(')');
    return QStringLiteral("(case when ") + v + QLatin1Char('-') + whole +
           QStringLiteral(" between -0.49 and 0.49 then ") + whole + QLatin1Char('/') + scale +
           QStringLiteral(" else ") + exact + QStringLiteral(" end)");
}

} // namespace

// The connection's round_product gives what the rounding written out in SQL
// gives, to the last bit, at the cent and at four decimals: ties either way
// of an even digit, negatives, whole numbers multiplied as whole numbers,
// text, NULL, amounts near the edges of the short way and of the tie band,
// and a sweep of prices against quantities with halves and quarters.
TEST(MoneySql, TheConnectionsRoundingMatchesTheRoundingWrittenOut) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("moneysql_same"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(addSqlFunctions(db));
    const QVariant cases[][2] = {
        {12.3457, 0.5},
        {12.3455, 0.5},
        {-12.3457, 0.5},
        {12.3457, -0.5},
        {10.125, 1},
        {10.135, 1},
        {-10.125, 1},
        {-10.135, -1},
        {0.0101, 0.5},
        {0.0001, 0.5},
        {0.0003, 0.5},
        {-0.0003, 0.5},
        {0.00005, 1},
        {0.000015, 1},
        {3.3333, 3},
        {7.2857, 1.25},
        {10.0001, 0.25},
        {98765.4321, 12.5},
        {123456.7891, 1234.5},
        {0.0049, 1},
        {0.0051, 1},
        {-0.0051, 1},
        {1.0001, 0.49},
        {1.0001, 0.51},
        {0.0049, -3},
        {2.675, 1},
        {1.005, 1},
        {-1.005, 1},
        {0.125, 0.1},
        {0.285, 1},
        {55, -1},
        {7, 3},
        {-7, 3},
        {qint64(3037000500), qint64(3037000500)},
        {QStringLiteral("12.345"), 1},
        {QStringLiteral("abc"), 2},
        {QVariant(), 2.0},
        {2.0, QVariant()},
        {1e15, 10.005},
        {4.5e16, 1.0},
        {1e300, 1e10},
        {-1e300, 1e10},
        {0.0, -3.5},
    };
    for (const int decimals : {2, 4})
        for (const auto& c : cases) {
            SCOPED_TRACE(c[0].toString().toStdString() + " x " + c[1].toString().toStdString() + " to " +
                         std::to_string(decimals));
            QSqlQuery q =
                Sql::exec(db,
                          QStringLiteral("select round_product(:v0,:v1,%1),%2")
                              .arg(decimals)
                              .arg(writtenOut(QStringLiteral(":v0"), QStringLiteral(":v1"), decimals)),
                          {c[0], c[1]});
            ASSERT_TRUE(Sql::next(q));
            EXPECT_EQ(q.value(0).isNull(), q.value(1).isNull());
            if (q.value(0).isNull()) continue;
            EXPECT_EQ(q.value(0).toDouble(), q.value(1).toDouble()); // bit for bit
            if (c[0].metaType().id() == QMetaType::Double && c[1].metaType().id() == QMetaType::Double)
                EXPECT_EQ(roundedProduct(c[0].toDouble() * c[1].toDouble(), decimals), q.value(0).toDouble());
        }
    // Every price of 0.0000 to 5.0000 in steps of 0.0001 times quantities
    // with halves, quarters and thirds, either sign.
    for (const int decimals : {2, 4}) {
        const QString price = QStringLiteral("(p.k*0.0001)");
        const QString sweep =
            QStringLiteral(
                "with recursive p(k) as (select 0 union all select k+1 from p where k<50000), "
                "q(x) as (values (0.5),(1.5),(-2.5),(0.25),(1.25),(3),(0.3),(12.5),(-0.75),(1.0/3)) "
                "select count(*) from p,q where round_product(%1,q.x,%2) is not %3")
                .arg(price)
                .arg(decimals)
                .arg(writtenOut(price, QStringLiteral("q.x"), decimals));
        EXPECT_EQ(Sql::scalar(db, sweep).toInt(), 0) << "to " << decimals;
    }
    db.close();
}

// What a document still owes is due − paid − discount − prepayment of stored
// REAL amounts; it is compared in whole cents as it shows, so a sale of
// 510.12 settled by 490.00 and 20.12 discount owes nothing, in a statement
// and in C++ alike.
TEST(MoneySql, OpenAmountInCentsAsItShows) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("moneysql_cents"));
    db.setDatabaseName(QStringLiteral(":memory:"));
    ASSERT_TRUE(db.open());
    ASSERT_TRUE(addSqlFunctions(db));
    struct Case {
        const char* due;
        const char* paid;
        const char* discount;
        const char* prepaid;
        qint64 cents;
        const char* shows;
    };
    const Case cases[] = {
        {"510.12", "490", "20.12", "0", 0, "0.00"}, // 3.55e-15 in REAL
        {"0.3", "0.1", "0.2", "0", 0, "0.00"},      // -2.8e-17 in REAL
        {"650", "210", "0", "0", 44000, "440.00"},
        {"1160.12", "700", "20.12", "0", 44000, "440.00"},
        {"0", "70", "0", "0", -7000, "-70.00"}, // a payment's unallocated rest
        {"10.005", "10", "0", "0", 1, "0.01"},  // half a cent shows as a cent
        {"10", "10.005", "0", "0", -1, "-0.01"},
        {"10.0049", "10", "0", "0", 0, "0.00"},
        {"10", "10.0049", "0", "0", 0, "0.00"},
        {"100000.01", "0.01", "0", "0", 10000000, "100000.00"},
        {"1000000.01", "0", "0", "1000000", 1, "0.01"},
        {"12.345", "0", "0", "0", 1235, "12.35"},
    };
    const QString open = MoneySql::cents(QStringLiteral(":v0-:v1-:v2-:v3"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.due) + " - " + c.paid + " - " + c.discount + " - " + c.prepaid);
        const Currency inCpp = M(c.due) - M(c.paid) - M(c.discount) - M(c.prepaid);
        EXPECT_EQ(inCpp.format(2), QString::fromLatin1(c.shows));
        EXPECT_EQ(MoneySql::cents(inCpp), c.cents);
        const QVariant v = Sql::scalar(db, QStringLiteral("select ") + open,
                                       {M(c.due).toVariant(), M(c.paid).toVariant(),
                                        M(c.discount).toVariant(), M(c.prepaid).toVariant()});
        EXPECT_EQ(v.toLongLong(), c.cents);
        // What a list of open documents compares.
        EXPECT_EQ(Sql::scalar(db, QStringLiteral("select ") + open + QStringLiteral(">0"),
                              {M(c.due).toVariant(), M(c.paid).toVariant(), M(c.discount).toVariant(),
                               M(c.prepaid).toVariant()})
                      .toBool(),
                  c.cents > 0);
    }
    EXPECT_TRUE(Sql::scalar(db, QStringLiteral("select ") + MoneySql::cents(":v0"), {QVariant()}).isNull());
    db.close();
}
