#pragma once

#include "currency.h"
#include "operatorcontext.h"
#include "sql.h"
#include "tdm.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <gtest/gtest.h>
#include <ostream>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

// An exact amount from its text ("12.3456").
inline Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

inline // Every row of a table as text, to compare a table before and after.
    QStringList
    dump(const QSqlDatabase& db, const QString& table) {
    QStringList rows;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from ") + Sql::quotedIdentifier(table) +
                                    QStringLiteral(" order by rowid"));
    while (q.next()) {
        QStringList fields;
        for (int i = 0; i < q.record().count(); ++i)
            fields << q.value(i).toString();
        rows << fields.join(QLatin1Char('|'));
    }
    return rows;
}

// A test on an account set of its own, logged in as admin, with shorthands
// for statements, stock and balances. The fixtures of the postings derive
// from it and add their masters in their constructors.
class ShopTest : public ::testing::Test {
protected:
    QSqlDatabase db() { return set.db(); }
    TDM& dm() { return set.dm(); }
    OperatorContext& ctx() { return set.dm().context(); }

    void exec(const char* sql, const QVariantList& params = {}) {
        Sql::exec(db(), QString::fromUtf8(sql), params);
    }
    QVariant scalar(const char* sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), QString::fromUtf8(sql), params);
    }
    int count(const char* sql, const QVariantList& params = {}) { return scalar(sql, params).toInt(); }

    // An expense ("费用") or income ("收入") item of that name on file, added
    // when missing: a money record is saved only under an item on file.
    void holdItem(const QString& kindText, const QString& name) {
        exec("insert into Fy_Sr(mc,zt) select :v0,:v1 where not exists "
             "(select 1 from Fy_Sr where mc=:v0 and zt=:v1)",
             {name, kindText});
    }

    // A part already held: its Stock row and the opening movement behind it.
    void holdStock(const QString& part, const QString& ware, double qty, const char* cost) {
        exec("insert into Stock(W_Name,P_ID,Part_SL,Part_CB,Begin_SL) values(:v0,:v1,:v2,:v3,:v4)",
             {ware, part, qty, C(cost).toVariant(), qty});
        exec("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,KC_sl) "
             "values('20240101080000',1,'期初建账',:v0,:v1,:v2,:v3,'2024-01-01 08:00:00','admin',:v4,:v5)",
             {part, C(cost).toVariant(), qty, C(cost).toVariant(), ware, qty});
    }
    double stockQty(const QString& part, const QString& ware = QStringLiteral("总库")) {
        return Quantity::fromVariant(
            scalar("select Part_SL from Stock where P_ID=:v0 and W_Name=:v1", {part, ware}));
    }
    Currency stockCost(const QString& part, const QString& ware = QStringLiteral("总库")) {
        return Currency::fromVariant(
            scalar("select Part_CB from Stock where P_ID=:v0 and W_Name=:v1", {part, ware}));
    }
    Currency supplierBalance(const QString& id = QStringLiteral("00001")) {
        return Currency::fromVariant(
            scalar("select Provide_Money from ProvideBasic where Provide_id=:v0", {id}));
    }
    Currency customerBalance(const QString& id = QStringLiteral("00002")) {
        return Currency::fromVariant(scalar("select C_Money from CustomerBasic where C_ID=:v0", {id}));
    }

    TestAccountSet set;
};
