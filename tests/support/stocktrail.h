/*
 * Checks that each stock-change row booked after a snapshot carries, in KC_sl, the running stock
 * of its part in its warehouse. begin() records the highest Auto_ID in StockChange and the current
 * Stock quantities. check() copies those quantities, replays each later row in Auto_ID order
 * through stockSign and stockChangeOf, and reports every row whose KC_sl differs from the replayed
 * figure. begin() must run before the posting under test and check() after it. check() leaves the
 * snapshot untouched, so it may be called more than once.
 */
#pragma once

#include "codes.h"
#include "currency.h"
#include "documentkinds.h"
#include "sql.h"

#include <QMap>
#include <QPair>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

// Every KC_sl written since `begin()` is the running stock of its part in
// its warehouse: the Stock row as it stood before, plus the changes of the
// rows booked in order. Taken around one posting (begin, post, check); the
// whole table is checked by LedgerInvariants::runningStockMatches.
class StockTrail {
public:
    void begin(const QSqlDatabase& db) {
        // coalesce gives 0 when StockChange is empty, so in that case every row counts as new.
        lastAutoId_ =
            Sql::scalar(db, QStringLiteral("select coalesce(max(Auto_ID),0) from StockChange")).toLongLong();
        onHand_.clear();
        QSqlQuery s = Sql::exec(db, QStringLiteral("select P_ID,W_Name,Part_SL from Stock"));
        while (s.next())
            onHand_[key(s.value(0), s.value(1))] = Quantity::fromVariant(s.value(2));
    }

    ::testing::AssertionResult check(const QSqlDatabase& db) const {
        QMap<QPair<QString, QString>, double> running = onHand_;
        QStringList problems;
        QSqlQuery m = Sql::exec(db,
                                QStringLiteral("select id,P_ID,W_Name,Zt,Sl,coalesce(wx_zt,0),KC_sl from "
                                               "StockChange where Auto_ID>:v0 order by Auto_ID"),
                                {lastAutoId_});
        while (m.next()) {
            const int kind = m.value(3).toInt();
            const auto line = static_cast<TRepairLineKind>(m.value(5).toInt());
            // A row whose sign is zero moves no stock, so it neither changes the running figure
            // nor has its KC_sl checked.
            if (stockSign(kind, line) == 0) continue;
            // A part and warehouse pair missing from the snapshot starts at 0, because operator[]
            // inserts a default double.
            double& stock = running[key(m.value(1), m.value(2))];
            stock = Quantity::add(stock, stockChangeOf(kind, Quantity::fromVariant(m.value(4)), line));
            const double kc = Quantity::fromVariant(m.value(6));
            // The two figures are compared through Quantity::sumIsZero rather than exact equality,
            // so Quantity's own rule for a zero sum decides a match.
            if (!Quantity::sumIsZero(kc, -stock))
                problems << QStringLiteral("%1 %2 in %3: KC_sl %4, running stock %5")
                                .arg(m.value(0).toString(), m.value(1).toString(), m.value(2).toString(),
                                     Quantity::toText(kc), Quantity::toText(stock));
        }
        if (problems.isEmpty()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << problems.join(QLatin1Char('\n')).toStdString();
    }

private:
    // Codes and warehouse names are upper-cased, so "a01" in Stock and "A01" in StockChange share
    // one running figure.
    static QPair<QString, QString> key(const QVariant& part, const QVariant& ware) {
        return {part.toString().toUpper(), ware.toString().toUpper()};
    }
    qint64 lastAutoId_ = 0;
    QMap<QPair<QString, QString>, double> onHand_;
};
