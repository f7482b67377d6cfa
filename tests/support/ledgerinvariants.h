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

// Where a part's stock in a warehouse stayed above zero, in quantity and in
// value, its Stock row's value Part_SL × Part_CB is the value of the
// movements that stand there: each purchase and each transfer received at
// its amount (Dj × Sl), every other movement at the cost it was booked at (Cb
// × its stock change); to the rounding of the averages computed on the way
// (half a ten-thousandth for each unit held, for each of them). A place is
// left out when its history may have reached zero: the running quantity or
// value of its standing movements, lowered by all that its reversed
// movements had taken out, does not stay above zero. So is a place whose cost
// was adjusted by hand (CB_Change), and one that received a transfer at
// another price than the sending warehouse's cost, which a new Stock row
// takes.
::testing::AssertionResult stockValueMatchesMovements(const QSqlDatabase& db);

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
