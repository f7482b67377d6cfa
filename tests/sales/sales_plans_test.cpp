/*
 * Checks with SQLite's explain query plan that each statement a sale posting runs searches an
 * index instead of scanning a whole table, so its cost does not grow with the size of the data.
 */
#include "salesfixture.h"

#include <QRegularExpression>

namespace {

// The plan SQLite makes for a statement, one line per step.
QStringList plan(const QSqlDatabase& db, const QString& sql, const QVariantList& params) {
    QStringList out;
    // Column 3 of an explain query plan row is its detail text, such as a SEARCH step that names
    // the index used, or a bare SCAN of a table.
    QSqlQuery q = Sql::exec(db, QStringLiteral("explain query plan ") + sql, params);
    while (q.next())
        out << q.value(3).toString();
    return out;
}

} // namespace

// What a sale looks up before and while it posts must each be an index search
// at any size of the account set.
TEST_F(SalesTest, TheLookupsOfAPostingSearchAnIndex) {
    // In ASCII, '.' directly follows '-', so id>=stem and id<above bound exactly the ids beginning
    // with the stem, which is a range an index on id can serve. The 17 passed below is the length
    // of a full number such as CK2024030501-0001.
    const QString stem = QStringLiteral("CK2024030501-");
    const QString above = QStringLiteral("CK2024030501.");
    struct Case {
        const char* what;
        QString sql;
        QVariantList params;
    } cases[] = {
        // The statement of DocNumbers::nextDailyByPrefix: one range per table.
        {"serials of a day's series",
         "select max(s) from (select max(cast(substr(id,-4) as integer)) as s from StockChange "
         "where id>=:v0 and id<:v1 and length(id)=:v2 union all "
         "select max(cast(substr(id,-4) as integer)) as s from PJ_CK where id>=:v3 and id<:v4 and "
         "length(id)=:v5 "
         "union all select max(cast(substr(id,-4) as integer)) as s from Del_StockChange "
         "where id>=:v6 and id<:v7 and length(id)=:v8 union all "
         "select max(cast(substr(id,-4) as integer)) as s from Del_PJ where id>=:v9 and id<:v10 and "
         "length(id)=:v11)",
         {stem, above, 17, stem, above, 17, stem, above, 17, stem, above, 17}},
        {"part's stock in the warehouse",
         "select sum(Part_SL) from Stock where P_ID=:v0 and W_Name=:v1",
         {"00001", "总库"}},
        {"part's minimum price", "select P_MinimumPrice from PartBasic where P_ID=:v0", {"00001"}},
        {"customer's balance",
         "update CustomerBasic set C_Money=round(coalesce(C_Money,0)+:v0,4) where C_ID=:v1",
         {1, "00002"}},
        {"customer's last price",
         "insert into khxsje(C_id,P_id,je,dzl) values(:v0,:v1,:v2,1) "
         "on conflict(C_id,P_id) do update set je=excluded.je",
         {"00002", "00001", 1}},
        {"cost of goods", "update PJ_CK set XS_CB=:v0 where id=:v1", {1, "CK2024030501-0001"}},
    };
    // Only a bare SCAN of a table fails the test; a scan step with anything after the table name,
    // such as an index, does not match.
    static const QRegularExpression scan(QStringLiteral("^SCAN (\\w+)$"));
    for (const Case& c : cases) {
        const QStringList steps = plan(db(), c.sql, c.params);
        for (const QString& step : steps)
            EXPECT_FALSE(scan.match(step).hasMatch()) << c.what << ": " << steps.join(" / ").toStdString();
        // The day's series statement must also show one id range on each of its four tables, not
        // just avoid full scans.
        if (QString::fromLatin1(c.what).startsWith(QLatin1String("serials")))
            EXPECT_EQ(steps.join(" / ").count(QStringLiteral("(id>? AND id<?)")), 4)
                << c.what << ": " << steps.join(" / ").toStdString();
    }
}
