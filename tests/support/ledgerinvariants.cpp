/*
 * Checks a ledger database's stored totals against the rows that should produce them and returns a
 * gtest assertion result that lists every mismatch, one per line. Stock quantities are rebuilt
 * from StockChange per part and warehouse, KC_sl is checked as a running total in Auto_ID order,
 * and stock value is replayed with the reversed movements in Del_StockChange, skipping places
 * whose value can't be replayed. Partner balances are summed from documents. hold runs these
 * checks in a fixed order and returns the first failure.
 */
#include "ledgerinvariants.h"

#include "codes.h"
#include "currency.h"
#include "documentkinds.h"
#include "sql.h"

#include <QMap>
#include <QPair>
#include <QStringList>
#include <algorithm>

namespace LedgerInvariants {

namespace {

// Codes and names compare as the database compares them: without case.
using Key = QPair<QString, QString>;
// Both parts are upper-cased, so ("p1","main") and ("P1","Main") fold into one key.
Key keyOf(const QVariant& a, const QVariant& b) {
    return {a.toString().toUpper(), b.toString().toUpper()};
}

::testing::AssertionResult verdict(const QStringList& problems) {
    // An empty list is success, and any problem makes the whole check fail.
    if (problems.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << problems.join(QLatin1Char('\n')).toStdString();
}

::testing::AssertionResult balancesMatch(const QSqlDatabase& db, const QString& partners,
                                         const QString& documents, const char* who) {
    QMap<QString, Currency> open;
    QSqlQuery d = Sql::exec(db, documents);
    while (d.next()) {
        // The map is keyed by upper-cased partner id, and operator[] starts each partner's sum at
        // a default Currency.
        Currency& sum = open[d.value(0).toString().toUpper()];
        // Open amount is the first amount column minus the other three: a document of 100 with 60
        // paid, 5 discounted and 0 prepaid leaves 35.
        sum += Currency::fromVariant(d.value(1)) - Currency::fromVariant(d.value(2)) -
               Currency::fromVariant(d.value(3)) - Currency::fromVariant(d.value(4));
    }
    QStringList problems;
    QSqlQuery p = Sql::exec(db, partners);
    while (p.next()) {
        const QString id = p.value(0).toString();
        const Currency stored = Currency::fromVariant(p.value(1));
        // A partner with no documents is compared against a default Currency. Document sums for
        // ids with no partner row are never reported, since only partner rows are walked.
        const Currency expected = open.value(id.toUpper());
        if (stored != expected)
            problems << QStringLiteral("%1 %2: balance %3, documents %4")
                            .arg(QString::fromLatin1(who), id, stored.toText(), expected.toText());
    }
    return verdict(problems);
}

} // namespace

::testing::AssertionResult stockMatchesMovements(const QSqlDatabase& db) {
    QMap<Key, double> moved;
    QSqlQuery m = Sql::exec(db, QStringLiteral("select P_ID,W_Name,Zt,Sl,wx_zt from StockChange"));
    while (m.next()) {
        const auto line = static_cast<TRepairLineKind>(m.value(4).toInt());
        const int kind = m.value(2).toInt();
        // Movements whose stockSign is zero leave stock unchanged. Skipping them also keeps them
        // from creating a key that would be reported as having no Stock row.
        if (stockSign(kind, line) == 0) continue;
        double& sum = moved[keyOf(m.value(0), m.value(1))];
        // operator[] starts each new key at 0.0, and Quantity::add accumulates the signed change.
        sum = Quantity::add(sum, stockChangeOf(kind, Quantity::fromVariant(m.value(3)), line));
    }

    QStringList problems;
    QMap<Key, bool> seen;
    QSqlQuery s = Sql::exec(db, QStringLiteral("select P_ID,W_Name,Part_SL from Stock"));
    while (s.next()) {
        const Key key = keyOf(s.value(0), s.value(1));
        // A duplicate under case-folding is reported, but it is still compared below.
        if (seen.contains(key))
            problems << QStringLiteral("two Stock rows for %1 in %2").arg(key.first, key.second);
        seen[key] = true;
        const double onHand = Quantity::fromVariant(s.value(2));
        const double expected = moved.value(key, 0.0);
        // sumIsZero compares the two values within Quantity's own tolerance rather than with ==.
        if (!Quantity::sumIsZero(onHand, -expected))
            problems << QStringLiteral("%1 in %2: Part_SL %3, movements %4")
                            .arg(key.first, key.second, Quantity::toText(onHand), Quantity::toText(expected));
    }
    // Any place that has movements but no Stock row is a problem too.
    for (auto it = moved.cbegin(); it != moved.cend(); ++it)
        if (!seen.contains(it.key()))
            problems << QStringLiteral("%1 in %2: movements %3 but no Stock row")
                            .arg(it.key().first, it.key().second, Quantity::toText(it.value()));
    return verdict(problems);
}

::testing::AssertionResult runningStockMatches(const QSqlDatabase& db) {
    QMap<Key, double> running;
    QStringList problems;
    // Auto_ID order matters because each KC_sl is the stock after its own row. Any other order
    // would change the running totals being compared.
    QSqlQuery m = Sql::exec(
        db, QStringLiteral("select id,P_ID,W_Name,Zt,Sl,wx_zt,KC_sl from StockChange order by Auto_ID"));
    while (m.next()) {
        const auto line = static_cast<TRepairLineKind>(m.value(5).toInt());
        const int kind = m.value(3).toInt();
        if (stockSign(kind, line) == 0) continue;
        double& stock = running[keyOf(m.value(1), m.value(2))];
        stock = Quantity::add(stock, stockChangeOf(kind, Quantity::fromVariant(m.value(4)), line));
        const double kc = Quantity::fromVariant(m.value(6));
        // A NULL KC_sl is always reported, even when the running stock is zero.
        if (m.value(6).isNull() || !Quantity::sumIsZero(kc, -stock))
            problems << QStringLiteral("%1 %2 in %3: KC_sl %4, stock after it %5")
                            .arg(m.value(0).toString(), m.value(1).toString(), m.value(2).toString(),
                                 m.value(6).isNull() ? QStringLiteral("NULL") : Quantity::toText(kc),
                                 Quantity::toText(stock));
    }
    return verdict(problems);
}

namespace {

// One part in one warehouse as the stock-value check follows it.
struct ValuedPlace {
    // The lowest fields take the first movement's result, which the moved flag marks. highestQty
    // starts at 0, so it never drops below zero.
    double qty = 0.0;
    Currency value;
    double lowestQty = 0.0;
    Currency lowestValue;
    double highestQty = 0.0;
    bool moved = false;
    double reversedOut = 0.0;  // stock the reversed movements took out (negative)
    Currency reversedOutValue; // and its value (negative)
    double reversedIn = 0.0;   // stock they brought in
    int costComputations = 0;  // averages computed on the way, at most
    bool otherTransferCost = false;
    bool costAdjusted = false;
};

// What a movement added to its warehouse's stock value.
Currency movementValue(int kind, double change, Currency dj, Currency cb) {
    // Purchases and transfers in are valued at Dj, and every other kind at Cb. The change is
    // signed, so outgoing stock subtracts value.
    return (kind == smkPurchase || kind == smkTransferIn ? dj : cb) * change;
}

} // namespace

::testing::AssertionResult stockValueMatchesMovements(const QSqlDatabase& db) {
    QMap<Key, ValuedPlace> places;
    // The sending warehouse's cost of each transfer line, by document and part.
    QMap<Key, QList<Currency>> sent;
    // Outgoing transfer costs come from both live and deleted movements, so a transfer in still
    // finds its sender's cost after the outgoing line was reversed.
    for (const char* table : {"StockChange", "Del_StockChange"}) {
        QSqlQuery t = Sql::exec(
            db, QStringLiteral("select id,P_ID,Cb from %1 where Zt=:v0").arg(QString::fromLatin1(table)),
            {int(smkTransferOut)});
        while (t.next())
            sent[keyOf(t.value(0), t.value(1))] << Currency::fromVariant(t.value(2));
    }
    // True only for a transfer in whose Dj (column 6) matches none of the sending costs recorded
    // for the same document id and part, whatever the warehouse.
    auto receivedAtAnotherCost = [&](const QSqlQuery& q, int kind) {
        return kind == smkTransferIn &&
               !sent.value(keyOf(q.value(0), q.value(1))).contains(Currency::fromVariant(q.value(6)));
    };

    QSqlQuery m = Sql::exec(
        db, QStringLiteral("select id,P_ID,W_Name,Zt,Sl,wx_zt,Dj,Cb from StockChange order by Auto_ID"));
    while (m.next()) {
        const auto line = static_cast<TRepairLineKind>(m.value(5).toInt());
        const int kind = m.value(3).toInt();
        if (stockSign(kind, line) == 0) continue;
        ValuedPlace& p = places[keyOf(m.value(1), m.value(2))];
        const double change = stockChangeOf(kind, Quantity::fromVariant(m.value(4)), line);
        p.qty = Quantity::add(p.qty, change);
        p.value +=
            movementValue(kind, change, Currency::fromVariant(m.value(6)), Currency::fromVariant(m.value(7)));
        // Minima are tracked after each movement, in Auto_ID order, to detect stock or value
        // reaching zero.
        p.lowestQty = p.moved ? std::min(p.lowestQty, p.qty) : p.qty;
        p.lowestValue = p.moved ? std::min(p.lowestValue, p.value) : p.value;
        p.highestQty = std::max(p.highestQty, p.qty);
        p.moved = true;
        // Each posted movement counts as one average computation, which widens the rounding
        // allowance.
        ++p.costComputations;
        p.otherTransferCost = p.otherTransferCost || receivedAtAnotherCost(m, kind);
    }
    QSqlQuery r =
        Sql::exec(db, QStringLiteral("select id,P_ID,W_Name,Zt,Sl,wx_zt,Dj,Cb from Del_StockChange"));
    while (r.next()) {
        const auto line = static_cast<TRepairLineKind>(r.value(5).toInt());
        const int kind = r.value(3).toInt();
        if (stockSign(kind, line) == 0) continue;
        ValuedPlace& p = places[keyOf(r.value(1), r.value(2))];
        const double change = stockChangeOf(kind, Quantity::fromVariant(r.value(4)), line);
        // A reversed outflow lowers the reachable minimum, so its quantity and value are kept. A
        // reversed inflow only widens the tolerance.
        if (change < 0) {
            p.reversedOut = Quantity::add(p.reversedOut, change);
            p.reversedOutValue += movementValue(kind, change, Currency::fromVariant(r.value(6)),
                                                Currency::fromVariant(r.value(7)));
        } else {
            p.reversedIn = Quantity::add(p.reversedIn, change);
        }
        p.costComputations += 2; // posted, then reversed
        p.otherTransferCost = p.otherTransferCost || receivedAtAnotherCost(r, kind);
    }
    // Any CB_Change row for a place marks its cost as adjusted, and the value check then skips it.
    QSqlQuery c = Sql::exec(db, QStringLiteral("select P_ID,W_Name from CB_Change"));
    while (c.next())
        places[keyOf(c.value(0), c.value(1))].costAdjusted = true;

    QStringList problems;
    QSqlQuery s = Sql::exec(db, QStringLiteral("select P_ID,W_Name,Part_SL,Part_CB from Stock"));
    while (s.next()) {
        const Key key = keyOf(s.value(0), s.value(1));
        const ValuedPlace p = places.value(key);
        // These places have no replayable value: they never moved, they received a transfer at
        // another cost, or their cost was adjusted.
        if (!p.moved || p.otherTransferCost || p.costAdjusted) continue;
        const double lowestQty = Quantity::add(p.lowestQty, p.reversedOut);
        const Currency lowestValue = p.lowestValue + p.reversedOutValue;
        // If stock or value could have reached zero or below, counting the reversed outflows, the
        // replayed value isn't compared.
        if (lowestQty <= 0 || lowestValue <= Currency()) continue;
        const double onHand = Quantity::fromVariant(s.value(2));
        // Stored value is the unit cost Part_CB times the quantity on hand.
        const Currency stored = Currency::fromVariant(s.value(3)) * onHand;
        // The allowance is 0.00005 per computation, scaled by quantity. With 4 computations,
        // highestQty 10 and reversedIn 0, it is 0.00005 × 4 × 13 = 0.0026.
        const double rounding = 0.00005 * p.costComputations * (p.highestQty + p.reversedIn + 3);
        if ((stored - p.value).abs() > Currency::fromDouble(rounding))
            problems << QStringLiteral("%1 in %2: stock value %3 (%4 at %5), movements %6")
                            .arg(key.first, key.second, stored.toText(), Quantity::toText(onHand),
                                 Currency::fromVariant(s.value(3)).toText(), p.value.toText());
    }
    return verdict(problems);
}

::testing::AssertionResult supplierBalancesMatchDocuments(const QSqlDatabase& db) {
    // Provide_Money must equal the open amount YF_je − SF_je − YH_je − YFK_JE summed over PJ_RK.
    return balancesMatch(db, QStringLiteral("select Provide_id,Provide_Money from ProvideBasic"),
                         QStringLiteral("select Provide_id,YF_je,SF_je,YH_je,YFK_JE from PJ_RK"), "supplier");
}

::testing::AssertionResult customerBalancesMatchDocuments(const QSqlDatabase& db) {
    // C_Money must equal YS_je − SS_je − YH_je − YFK_JE summed over PJ_CK.
    return balancesMatch(db, QStringLiteral("select C_ID,C_Money from CustomerBasic"),
                         QStringLiteral("select C_id,YS_je,SS_je,YH_je,YFK_JE from PJ_CK"), "customer");
}

::testing::AssertionResult hold(const QSqlDatabase& db) {
    // The checks run in this order, and once one fails, the later ones don't run.
    for (auto check : {stockMatchesMovements, runningStockMatches, stockValueMatchesMovements,
                       supplierBalancesMatchDocuments, customerBalancesMatchDocuments}) {
        ::testing::AssertionResult r = check(db);
        if (!r) return r;
    }
    return ::testing::AssertionSuccess();
}

} // namespace LedgerInvariants
