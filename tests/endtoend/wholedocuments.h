/*
 * Checks an account set after posting for documents left half-written. Each entry of kOrphans
 * pairs a description with a statement that must return no row, and noHalfDocuments runs all of
 * them against one database and collects the ids each returns under its description. It returns a
 * gtest AssertionResult, so a caller wraps it in EXPECT_TRUE or ASSERT_TRUE and one failure
 * reports every check that found something, not only the first.
 */
#pragma once

#include "sql.h"

#include <QSqlDatabase>
#include <QStringList>
#include <gtest/gtest.h>

namespace WholeDocuments {

// Statements that list what a half-written posting would leave behind; each
// must return no row.
struct Orphans {
    // Text put before the found ids in the failure message, naming what kind of leftover they are.
    const char* what;
    // Run as it stands and converted with fromLatin1, so the statement must keep to Latin-1
    // characters.
    const char* sql;
};
// clang-format off
inline const Orphans kOrphans[] = {
    {"purchase header without its lines",
     "select id from PJ_RK where dj_zt in (1,2) and id not in "
     "(select id from StockChange where Zt in (2,3))"},
    {"sales or repair header without its lines",
     "select id from PJ_CK where dj_zt in (1,2,4) and id not in "
     "(select id from StockChange where Zt in (4,5,6))"},
    {"purchase lines without their header",
     "select distinct id from StockChange where Zt in (2,3) and id not in (select id from PJ_RK)"},
    {"sales or repair lines without their header",
     "select distinct id from StockChange where Zt in (4,5,6) and id not in (select id from PJ_CK)"},
    {"transfer with one side only",
     "select id from StockChange where Zt in (7,8) group by id "
     "having sum(case when Zt=7 then 1 else 0 end)<>sum(case when Zt=8 then 1 else 0 end)"},
    {"supplier money without its document",
     "select Fk_ID from GhsFk where Fk_ID not in (select id from PJ_RK)"},
    {"customer money without its document",
     "select Fk_ID from KhFk where Fk_ID not in (select id from PJ_CK)"},
    {"purchase or payment without its money rows",
     "select id from PJ_RK where (coalesce(SF,0)<>0 or (dj_zt=3 and coalesce(YH,0)<>0)) "
     "and id not in (select Fk_ID from GhsFk)"},
    {"sale or receipt without its money rows",
     "select id from PJ_CK where (coalesce(SS,0)<>0 or (dj_zt=3 and coalesce(YH,0)<>0)) "
     "and id not in (select Fk_ID from KhFk)"},
    {"payment or receipt whose money rows do not add up",
     "select h.id from PJ_RK h join GhsFk f on f.Fk_ID=h.id where h.dj_zt=3 group by h.id "
     "having abs(sum(f.Fk_je)-max(coalesce(h.SF,0)))>0.00005 union all "
     "select h.id from PJ_CK h join KhFk f on f.Fk_ID=h.id where h.dj_zt=3 group by h.id "
     "having abs(sum(f.Fk_je)-max(coalesce(h.SS,0)))>0.00005"},
    {"money allocated to a document that is gone",
     "select FkTo_ID from GhsFk where FkTo_ID not in (select id from PJ_RK) union all "
     "select FkTo_ID from KhFk where FkTo_ID not in (select id from PJ_CK)"},
    {"cash transfer with one side only",
     "select T_ID from Xj_Yh_jl where T_ID like 'ZZ%' group by T_ID having count(*)<>2"},
    {"reversed document still posted",
     "select id from Del_PJ where id in (select id from PJ_RK) or id in (select id from PJ_CK) union all "
     "select id from Del_StockChange where id in (select id from StockChange)"},
    {"reversed lines without their reversed header",
     "select distinct id from Del_StockChange where Zt between 2 and 6 and "
     "id not in (select id from Del_PJ)"},
    {"reversed header without its reversed lines",
     "select id from Del_PJ where id not in (select id from Del_StockChange)"},
};
// clang-format on

inline ::testing::AssertionResult noHalfDocuments(const QSqlDatabase& db) {
    // Gets one line for each check that returned rows; it stays empty when the set is whole.
    QStringList problems;
    // Every check runs even after an earlier one has failed, so a single message shows all the
    // damage at once.
    for (const Orphans& o : kOrphans) {
        // Whatever the statement returns counts as offending ids; an empty list means that check
        // passed.
        const QStringList ids = Sql::texts(db, QString::fromLatin1(o.sql));
        // If the transfer check returned ids A and B, the line reads "transfer with one side only:
        // A B".
        if (!ids.isEmpty())
            problems << QString::fromLatin1(o.what) + QStringLiteral(": ") + ids.join(QLatin1Char(' '));
    }
    // Success only when no check returned anything.
    if (problems.isEmpty()) return ::testing::AssertionSuccess();
    // Newlines keep each check's findings on a line of their own in the gtest output.
    return ::testing::AssertionFailure() << problems.join(QLatin1Char('\n')).toStdString();
}

} // namespace WholeDocuments
