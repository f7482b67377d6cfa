#pragma once

#include "ledgerinvariants.h"
#include "messages.h"
#include "salesdocument.h"
#include "shoptest.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// An account set with the masters a sale needs: customers 00001 零售客户 (the
// default) and 00002 鸿运车行 (王经理, 0571-5566, 杭州文一路), warehouses 总库
// and 分库, parts 00001 刹车片 (minimum price 20), 00002 机油滤清器 and
// 00003 火花塞, handler 张三 and payment method 现金. The operator is admin
// (code 01); negative stock is not allowed, no question is on.
class SalesTest : public ShopTest {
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

    // A complete header for the document date, numbered for the operator,
    // for customer 00002.
    Sales::SalesHeader header(Sales::Kind kind = Sales::Kind::Sale, const QDate& date = QDate(2024, 3, 5)) {
        Sales::SalesHeader h;
        h.number = *Sales::nextNumber(db(), kind, date, ctx());
        h.linesKey = dm().newLinesKey();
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
        return ScratchLines::add(db(), h.linesKey, ctx().OperatorName, part, qty, C(price), remark);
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
};
