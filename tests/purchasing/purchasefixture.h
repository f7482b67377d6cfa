#pragma once

#include "ledgerinvariants.h"
#include "messages.h"
#include "purchase.h"
#include "shoptest.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// An account set with the masters a purchase needs: suppliers 00001 华通汽配
// (the default) and 00002 远大配件, warehouses 总库 and 分库, parts 00001
// 刹车片, 00002 机油滤清器 and 00003 火花塞, handler 张三 and payment
// method 现金. The operator is admin (code 01).
class PurchaseTest : public ShopTest {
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

    // A complete header for the document date, numbered for the operator.
    Purchase::PurchaseHeader header(const QDate& date = QDate(2024, 3, 5),
                                    Purchase::Kind kind = Purchase::Kind::Purchase) {
        Purchase::PurchaseHeader h;
        h.kind = kind;
        h.number = *Purchase::nextNumber(db(), kind, date, ctx());
        h.linesKey = dm().newLinesKey();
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
        return ScratchLines::add(db(), h.linesKey, ctx().OperatorName, part, qty, C(price), remark);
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
};
