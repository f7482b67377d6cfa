/*
 * Gives repair tests a seeded account set and helpers that build an order the way the form does.
 * header() takes a number and a fresh working-lines key, and part() and labour() write lines under
 * that key. order() loads the lines back and sets the payment, and post() posts at a fixed time
 * while asserting that no message was shown and that the ledger invariants hold. rows() returns
 * query results as strings so whole tables can be compared.
 */
#pragma once

#include "ledgerinvariants.h"
#include "messages.h"
#include "repairitems.h"
#include "repairorder.h"
#include "scratchlines.h"
#include "shoptest.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <gtest/gtest.h>

// An account set with what a repair order needs: repair customer 00002 鸿运车行
// (王经理, 0571-5566) with car 浙A12345 (大众帕萨特), warehouse 总库, parts
// 00001 刹车片 (minimum price 20) and 00002 机油滤清器, repair items R01 换刹车片
// (2 hours at 35.00, commission 8) and R02 保养 (1 hour at 50, commission 5),
// employees 张三 (handler) and 李师傅 (mechanic), payment method 现金.
class RepairTest : public ShopTest {
protected:
    // The tests' expected rows and messages depend on this data: the names, the rates 35 and 50,
    // the minimum price of 20 and the commissions 8 and 5.
    RepairTest() {
        exec("insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Money,C_Stop,C_ZT,CarNO) "
             "values('00002','鸿运车行','王经理','0571-5566',0,0,'维修客户','浙A12345')");
        exec("insert into C_CarBasic(C_ID,C_CarNO,CarType) values('00002','浙A12345','大众帕萨特')");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit,P_MinimumPrice) values('00001','刹车片','套',20)");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00002','机油滤清器','个')");
        exec("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney) "
             "values('R01','换刹车片','HSCP',2,35,8)");
        exec("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney) "
             "values('R02','保养','BY',1,50,5)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李师傅',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
    }

    using ShopTest::holdStock;
    // A part already held in 总库.
    void holdStock(const QString& part, double qty, const char* cost) {
        // This overload fixes the warehouse. The using declaration above keeps ShopTest's own
        // holdStock overloads callable beside it.
        ShopTest::holdStock(part, QStringLiteral("总库"), qty, cost);
    }

    Repair::RepairHeader header(const QDate& date = QDate(2024, 3, 5)) {
        Repair::RepairHeader h;
        // The number is taken at the fixed time 9:00:30, so headers made while nothing is filed
        // that day get the same number; NumbersNeverCollide relies on this.
        h.number = Repair::nextNumber(db(), date, QTime(9, 0, 30));
        // A fresh key from dm() keeps this order's working lines in T_Table apart from any other
        // order's.
        h.linesKey = dm().newLinesKey();
        h.date = date;
        h.customerId = QStringLiteral("00002");
        h.customerName = QStringLiteral("鸿运车行");
        h.linkman = QStringLiteral("王经理");
        h.tel = QStringLiteral("0571-5566");
        h.plate = QStringLiteral("浙A12345");
        h.carType = QStringLiteral("大众帕萨特");
        h.invoiceNo = QStringLiteral("FP001");
        h.pickupDate = QDate(2024, 3, 6);
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        // The due date is one month after the order date, so 2024-03-05 gives the 2024-04-05 seen
        // in posted headers.
        h.dueDate = date.addMonths(1);
        return h;
    }
    qint64 part(const Repair::RepairHeader& h, const QString& id, double qty, const char* price,
                const QString& remark = {}) {
        // Returns the new line's id.
        return ScratchLines::add(db(), h.linesKey, ctx().OperatorName, id, qty, C(price), remark);
    }
    // A labour line through the item picker: staged, then saved into T_Table.
    void labour(const Repair::RepairHeader& h, const QString& item, double hours, const char* charge,
                const QString& mechanic = {}) {
        // A refused save fails the test here. The mechanic is then set on every labour row of that
        // item under the key, so two lines of one item would both get him.
        RepairItems::stage(db(), h.linesKey, ctx().OperatorName, item, hours, C(charge));
        EXPECT_EQ(RepairItems::saveStaged(db(), h.linesKey), std::nullopt);
        if (!mechanic.isEmpty())
            exec("update T_Table set Personnel_Name=:v0 where id=:v1 and wx_zt=1 and P_ID=:v2",
                 {mechanic, h.linesKey, item});
    }
    Repair::RepairOrder order(const Repair::RepairHeader& h, std::optional<Currency> received = {},
                              Currency discount = {}) {
        Repair::RepairOrder o = Repair::load(db(), h);
        // Received defaults to the total, so any discount given without a received amount makes
        // the debt negative; the negative-debt refusal case uses this.
        o.header.received = received ? *received : o.total();
        o.header.discount = discount;
        return o;
    }
    Repair::PostResult post(Repair::RepairOrder& o) {
        ScriptedMessages messages;
        // 14:07:09 is the stamp every posted row is expected to carry. An empty message log means
        // no question or warning was raised.
        Repair::PostResult r = Repair::post(dm(), o, messages, QTime(14, 7, 9));
        EXPECT_TRUE(messages.log.empty());
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        return r;
    }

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
