#pragma once

#include <QSqlDatabase>
#include <gtest/gtest.h>

// What every posting must leave true, checked at the end of each posting
// test: EXPECT_TRUE(LedgerInvariants::hold(db)).
namespace LedgerInvariants {

// Each Stock row's Part_SL equals the sum of its part's movements in its
// warehouse, each signed by its kind; a part and warehouse with movements
// that change stock has a row.
::testing::AssertionResult stockMatchesMovements(const QSqlDatabase& db);

// Each movement's KC_sl is the stock of its part in its warehouse after it:
// the signed sum of that part's movements there up to it, in posting order
// (Auto_ID). With the check above, the last KC_sl of every part and warehouse
// equals its Part_SL.
::testing::AssertionResult runningStockMatches(const QSqlDatabase& db);

// Each supplier's Provide_Money equals the sum of the open amounts
// (YF_je − SF_je − YH_je − YFK_JE) of its PJ_RK rows: documents, opening
// balance and the unallocated rest of payments.
::testing::AssertionResult supplierBalancesMatchDocuments(const QSqlDatabase& db);

// Each customer's C_Money equals the sum of the open amounts
// (YS_je − SS_je − YH_je − YFK_JE) of its PJ_CK rows.
::testing::AssertionResult customerBalancesMatchDocuments(const QSqlDatabase& db);

// All of the above.
::testing::AssertionResult hold(const QSqlDatabase& db);

} // namespace LedgerInvariants
