#pragma once

#include "ledgerinvariants.h"
#include "messages.h"
#include "purchase.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

inline void PrintTo(const QString& s, std::ostream* os) {
    *os << '"' << s.toStdString() << '"';
}

inline Currency C(const char* text) {
    return *Currency::parse(QString::fromUtf8(text));
}

// An account set with the masters a purchase needs: suppliers 00001 华通汽配
// (the default) and 00002 远大配件, warehouses 总库 and 分库, parts 00001
// 刹车片, 00002 机油滤清器 and 00003 火花塞, handler 张三 and payment
// method 现金. The operator is admin (code 01).
class PurchaseTest : public ::testing::Test {
protected:
    PurchaseTest() {
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,"
             "Provide_Money,mr) values('00001','华通汽配','王经理','0571-1234','杭州',0,1)");
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,mr) "
             "values('00002','远大配件',0,0)");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into WareBasic(id,W_Name) values('080001','分库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00001','刹车片','套')");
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
    Currency supplierBalance(const QString& id = QStringLiteral("00001")) {
        return Currency::fromVariant(
            scalar("select Provide_Money from ProvideBasic where Provide_id=:v0", {id}));
    }

    // A complete header for the document date, numbered for the operator.
    Purchase::PurchaseHeader header(const QDate& date = QDate(2024, 3, 5),
                                    Purchase::Kind kind = Purchase::Kind::Purchase) {
        Purchase::PurchaseHeader h;
        h.kind = kind;
        h.number = *Purchase::nextNumber(db(), kind, date, ctx());
        h.date = date;
        h.supplierId = QStringLiteral("00001");
        h.supplierName = QStringLiteral("华通汽配");
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        return h;
    }
    // The same for a purchase return ("CT").
    Purchase::PurchaseHeader returnHeader(const QDate& date = QDate(2024, 3, 5)) {
        return header(date, Purchase::Kind::Return);
    }
    qint64 line(const Purchase::PurchaseHeader& h, const QString& part, double qty, const char* price,
                const QString& remark = {}) {
        return ScratchLines::add(db(), h.number, ctx().OperatorName, part, qty, C(price), remark);
    }
    // The document as the form hands it over: lines from T_Table; paid set to
    // the payable unless given, as the form does when lines change.
    Purchase::PurchaseDocument document(const Purchase::PurchaseHeader& h, std::optional<Currency> paid = {},
                                        Currency discount = {}) {
        Purchase::PurchaseDocument doc = Purchase::load(db(), h);
        doc.header.paid = paid ? *paid : doc.payable();
        doc.header.discount = discount;
        return doc;
    }
    // Posts with no question expected, and checks the ledger afterwards.
    Purchase::PostResult post(Purchase::PurchaseDocument& doc) {
        ScriptedMessages messages;
        Purchase::PostResult r = Purchase::post(dm(), doc, messages, QTime(14, 7, 9));
        EXPECT_TRUE(messages.log.empty());
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        return r;
    }

    TestAccountSet set;
};
