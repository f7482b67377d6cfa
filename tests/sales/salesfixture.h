#pragma once

#include "ledgerinvariants.h"
#include "messages.h"
#include "salesdocument.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

// An account set with the masters a sale needs: customers 00001 零售客户 (the
// default) and 00002 鸿运车行 (王经理, 0571-5566, 杭州文一路), warehouses 总库
// and 分库, parts 00001 刹车片 (minimum price 20), 00002 机油滤清器 and
// 00003 火花塞, handler 张三 and payment method 现金. The operator is admin
// (code 01); negative stock is not allowed, no question is on.
class SalesTest : public ::testing::Test {
protected:
    SalesTest() {
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00001','零售客户',0,0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Address,C_BZ,C_Personnel_Name,C_Money,"
             "C_Stop,mr) values('00002','鸿运车行','王经理','0571-5566','杭州文一路','月结','李四',0,0,0)");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into WareBasic(id,W_Name) values('080001','分库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_Brand,P_Type,P_Import,P_MinimumPrice) "
             "values('00001','刹车片','套','博世','前',1,20)");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00002','机油滤清器','个')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00003','火花塞','个')");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
    }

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
    Currency customerBalance(const QString& id = QStringLiteral("00002")) {
        return Currency::fromVariant(scalar("select C_Money from CustomerBasic where C_ID=:v0", {id}));
    }

    // A complete header for the document date, numbered for the operator,
    // for customer 00002.
    Sales::SalesHeader header(Sales::Kind kind = Sales::Kind::Sale, const QDate& date = QDate(2024, 3, 5)) {
        Sales::SalesHeader h;
        h.number = *Sales::nextNumber(db(), kind, date, ctx());
        h.date = date;
        h.customerId = QStringLiteral("00002");
        h.customerName = QStringLiteral("鸿运车行");
        h.linkman = QStringLiteral("王经理");
        h.tel = QStringLiteral("0571-5566");
        h.address = QStringLiteral("杭州文一路");
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        h.dueDate = date.addMonths(1);
        return h;
    }
    qint64 line(const Sales::SalesHeader& h, const QString& part, double qty, const char* price,
                const QString& remark = {}) {
        return ScratchLines::add(db(), h.number, ctx().OperatorName, part, qty, C(price), remark);
    }
    // The document as the form hands it over: lines from T_Table; received
    // set to the amount due unless given, as the form does when lines change.
    Sales::SalesDocument document(Sales::Kind kind, const Sales::SalesHeader& h,
                                  std::optional<Currency> received = {}, Currency discount = {}) {
        Sales::SalesDocument doc = Sales::load(db(), kind, h);
        doc.header.received = received ? *received : doc.due();
        doc.header.discount = discount;
        return doc;
    }
    // Posts with no question expected, and checks the ledger afterwards.
    Sales::PostResult post(Sales::SalesDocument& doc) {
        ScriptedMessages messages;
        Sales::PostResult r = Sales::post(dm(), doc, messages, QTime(14, 7, 9));
        EXPECT_TRUE(messages.log.empty());
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        return r;
    }

    // The columns of the rows a statement returns, as text, row by row.
    QList<QStringList> rows(const char* sql, const QVariantList& params = {}) {
        QList<QStringList> out;
        QSqlQuery q = Sql::exec(db(), QString::fromUtf8(sql), params);
        while (q.next()) {
            QStringList r;
            for (int i = 0; i < q.record().count(); ++i)
                r << q.value(i).toString();
            out << r;
        }
        return out;
    }

    TestAccountSet set;
};
