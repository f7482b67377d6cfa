/*
 * Seeds a shop's master data into the test database, then drives purchases, sales, stock
 * documents, repair orders and partner settlements through the program's own posting routines.
 * Each posting helper fills a header, stages its part lines under a fresh lines key through
 * ScratchLines, loads the document from those staged lines and posts it, expecting the Posted
 * status and returning the assigned number. step wraps one scripted action: it begins the stock
 * trail before the action and checks the ledger invariants, the trail and whole documents after
 * it. Read-back helpers fetch document header amounts and statement rows as money for assertions.
 */
#pragma once

#include "codes.h"
#include "ledgerinvariants.h"
#include "messages.h"
#include "openingstock.h"
#include "plainanalyses.h"
#include "purchase.h"
#include "repairitems.h"
#include "repairorder.h"
#include "reversal.h"
#include "salesdocument.h"
#include "scratchlines.h"
#include "settlement.h"
#include "shoptest.h"
#include "stockcount.h"
#include "stockdocument.h"
#include "stocktrail.h"
#include "wholedocuments.h"

#include <QMap>
#include <QPair>
#include <QSqlQuery>
#include <QSqlRecord>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <vector>

// Amounts in failure messages as the shop reads them.
inline void PrintTo(const Currency& c, std::ostream* os) {
    *os << c.toText().toStdString();
}

// One part line of a scripted document.
struct ScriptLine {
    // Part id as in PartBasic, read as UTF-8 by addLines.
    const char* part;
    // Quantity, handed unchanged to ScratchLines::add.
    double qty;
    // Unit price as a decimal string, given to C() rather than held as a double.
    const char* price;
};

// A shop with its masters and the postings of a year driven through the
// program's own logic: suppliers 00001 华通汽配 and 00002 远大配件,
// customers 00001 零售客户 and 00002 鸿运车行 (car 浙A12345), warehouses
// 总库 and 分库, parts 00001 刹车片, 00002 机油滤清器 and 00003 火花塞, the
// repair item R01 换刹车片, employees 张三 (handler) and 李师傅 (mechanic),
// accounts 现金 (opening 1000) and 银行 (opening 5000). The operator is admin.
class ShopYear : public ShopTest {
protected:
    // Seeds every master row the helpers rely on: supplierName and customerName know only ids
    // 00001 and 00002, repairOrder needs customer 00002 with its car row, and the two Settlement
    // rows give the accounts their opening amounts.
    ShopYear() {
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop,mr) "
             "values('00001','华通汽配',0,0,1)");
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop,mr) "
             "values('00002','远大配件',0,0,0)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00001','零售客户',0,0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Linkman,C_Tel,C_Money,C_Stop,C_ZT,CarNO,mr) "
             "values('00002','鸿运车行','王经理','0571-5566',0,0,'维修客户','浙A12345',0)");
        // The car row ties the plate to customer 00002; repairOrder uses the same plate and car
        // type.
        exec("insert into C_CarBasic(C_ID,C_CarNO,CarType) values('00002','浙A12345','大众帕萨特')");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into WareBasic(id,W_Name) values('080001','分库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00001','刹车片','套')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00002','机油滤清器','个')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00003','火花塞','个')");
        // Man_Haur 2 and R_Expense 35 match the 2 hours at 35 that repairOrder stages for R01.
        exec("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney) "
             "values('R01','换刹车片','HSCP',2,35,8)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李师傅',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',1000)");
        exec("insert into Settlement(Settlement,S_Money) values('银行',5000)");
    }

    // The sales analyses and the purchase and sales queries' totals give the
    // rows of their plain statements on the books as they stand, under every
    // filter: after giving 刹车片 and 机油滤清器 a class each (火花塞 keeps
    // none) and 鸿运车行 a customer type.
    void expectAnalysesAsPlainJoins(int year) {
        // Replaces the part classes with a root under '0' and two children, so the class codes
        // passed below name real classes.
        exec("delete from Part_Class");
        exec("insert into Part_Class(Father_Num,Child_Num,NoteName,Folder,FileType) values"
             "('0','00000001','所有车型',0,0),('00000001','00000002','丰田',0,0),"
             "('00000001','00000003','大众',0,0)");
        // 刹车片 goes under 00000002 and 机油滤清器 under 00000003, while 火花塞 keeps no class code.
        exec("update PartBasic set P_Specifications='00000002' where P_ID='00001'");
        exec("update PartBasic set P_Specifications='00000003' where P_ID='00002'");
        exec("delete from Customer_Type");
        exec("insert into Customer_Type(Father_Num,Child_Num,NoteName,Folder,FileType) values"
             "('0','00000001','所有客户',0,0),('00000001','00000002','批发',0,0)");
        exec("update CustomerBasic set C_Type='00000002' where C_ID='00002'");
        // Filters used: name text 滤清, class codes 00000001 and 00000002, warehouse 分库, the
        // handler, customer 00002's name and customer type 00000002.
        PlainAnalyses::expectSameAsPlainUnderEveryFilter(
            db(), year, QStringLiteral("滤清"), {QStringLiteral("00000001"), QStringLiteral("00000002")},
            QStringLiteral("分库"), QStringLiteral("张三"), QStringLiteral("鸿运车行"),
            {QStringLiteral("00000002")});
        PlainAnalyses::expectJournalAsPlain(db(), year, QStringLiteral("分库"), QStringLiteral("鸿运车行"),
                                            QStringLiteral("CK"), QStringLiteral("张三"),
                                            QStringLiteral("现金"));
        PlainAnalyses::expectPeriodStatementAsPlain(db(), year, QStringLiteral("分库"),
                                                    QStringLiteral("滤清"));
        // The stock list with a part whose class code names no class, then
        // with every part in a class.
        PlainAnalyses::expectStockListAsPlain(db(), QStringLiteral("分库"), QStringLiteral("滤清"),
                                              {QStringLiteral("00000002")});
        // The null test is needed because 'not in' alone never matches a null P_Specifications,
        // which would leave 火花塞 unclassed.
        exec("update PartBasic set P_Specifications='00000003' where P_Specifications is null or "
             "P_Specifications not in (select Child_Num from Part_Class)");
        PlainAnalyses::expectStockListAsPlain(db(), QStringLiteral("分库"), QStringLiteral("滤清"),
                                              {QStringLiteral("00000002")});
        // The month filter is the year followed by 03, so year 2024 gives 202403.
        PlainAnalyses::expectQueryTotalsAsPlain(
            db(), year, QStringLiteral("滤清"), QString::number(year) + "03",
            {QStringLiteral("00000001"), QStringLiteral("00000002")}, QStringLiteral("分库"),
            QStringLiteral("张三"), QStringLiteral("华通汽配"), QStringLiteral("鸿运车行"));
    }

    // Any id other than 00001 gets the second supplier's name, so an unseeded id is not caught
    // here.
    static QString supplierName(const QString& id) {
        return id == QStringLiteral("00001") ? QStringLiteral("华通汽配") : QStringLiteral("远大配件");
    }
    static QString customerName(const QString& id) {
        return id == QStringLiteral("00001") ? QStringLiteral("零售客户") : QStringLiteral("鸿运车行");
    }

    // Stages each script line under linesKey as the current operator with an empty last argument;
    // the posting routines later load the document from these staged rows.
    void addLines(const QString& linesKey, const std::vector<ScriptLine>& lines) {
        for (const ScriptLine& l : lines)
            ScratchLines::add(db(), linesKey, ctx().OperatorName, QString::fromUtf8(l.part), l.qty,
                              C(l.price), {});
    }

    // ---- The postings, each through the program's own routine ----

    QString purchase(Purchase::Kind kind, const QDate& date, const QString& supplier, const QString& ware,
                     const std::vector<ScriptLine>& lines, const char* paid, const char* discount,
                     const QString& settlement, const QTime& time = QTime(10, 0, 0)) {
        // Paid and discount are set on the document that load returns, after the lines are read,
        // not on the header passed to load.
        Purchase::PurchaseHeader h;
        h.kind = kind;
        h.number = *Purchase::nextNumber(db(), kind, date, ctx());
        // A fresh lines key keeps this document's staged rows apart from those of earlier
        // documents.
        h.linesKey = dm().newLinesKey();
        h.date = date;
        h.supplierId = supplier;
        h.supplierName = supplierName(supplier);
        h.warehouse = ware;
        h.handler = QStringLiteral("张三");
        h.settlement = settlement;
        addLines(h.linesKey, lines);
        Purchase::PurchaseDocument doc = Purchase::load(db(), h);
        doc.header.paid = C(paid);
        doc.header.discount = C(discount);
        // No answers are scripted here; the time parameter lets a script place postings on one
        // date at distinct times.
        ScriptedMessages messages;
        const Purchase::PostResult r = Purchase::post(dm(), doc, messages, time);
        // The number is returned even when the status check fails.
        EXPECT_EQ(r.status, Purchase::PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }

    // Leaves the outcome and the messages to the caller, for scripts that expect a refusal or a
    // prompt. The due date is one month after the document date, so 15 March gives 15 April.
    Sales::PostResult sale(Sales::Kind kind, const QDate& date, const QString& customer, const QString& ware,
                           const std::vector<ScriptLine>& lines, const char* received, const char* discount,
                           const QString& settlement, ScriptedMessages& messages,
                           const QTime& time = QTime(11, 0, 0)) {
        Sales::SalesHeader h;
        h.number = *Sales::nextNumber(db(), kind, date, ctx());
        h.linesKey = dm().newLinesKey();
        h.date = date;
        h.customerId = customer;
        h.customerName = customerName(customer);
        h.warehouse = ware;
        h.handler = QStringLiteral("张三");
        h.settlement = settlement;
        h.dueDate = date.addMonths(1);
        addLines(h.linesKey, lines);
        Sales::SalesDocument doc = Sales::load(db(), kind, h);
        doc.header.received = C(received);
        doc.header.discount = C(discount);
        return Sales::post(dm(), doc, messages, time);
    }
    // Form for an ordinary sale: it expects Posted and an empty message log, so a sale that raises
    // any message fails the step.
    QString sale(Sales::Kind kind, const QDate& date, const QString& customer, const QString& ware,
                 const std::vector<ScriptLine>& lines, const char* received, const char* discount,
                 const QString& settlement) {
        ScriptedMessages messages;
        const Sales::PostResult r =
            sale(kind, date, customer, ware, lines, received, discount, settlement, messages);
        EXPECT_EQ(r.status, Sales::PostResult::Status::Posted) << r.error.toStdString();
        EXPECT_TRUE(messages.log.empty());
        return r.number;
    }

    // Posts at a fixed 12:00 with receiving put into the header as given, expecting Posted and an
    // empty message log.
    QString stockDocument(StockDocument::Kind kind, const QDate& date, const QString& ware,
                          const QString& receiving, const std::vector<ScriptLine>& lines) {
        StockDocument::Header h;
        h.kind = kind;
        h.number = *StockDocument::nextNumber(db(), kind, date, ctx());
        h.linesKey = dm().newLinesKey();
        h.date = date;
        h.warehouse = ware;
        h.receiving = receiving;
        h.handler = QStringLiteral("张三");
        addLines(h.linesKey, lines);
        StockDocument::Document doc = StockDocument::load(db(), h);
        ScriptedMessages messages;
        const StockDocument::PostResult r = StockDocument::post(dm(), doc, messages, QTime(12, 0, 0));
        EXPECT_EQ(r.status, StockDocument::PostResult::Status::Posted) << r.error.toStdString();
        EXPECT_TRUE(messages.log.empty());
        return r.number;
    }

    // A repair order of 鸿运车行 (浙A12345, picked up on `pickup`) from
    // `ware` by 张三 in cash, as the form hands it to the posting: 2 × 刹车片
    // at 95 and 2 hours of R01 at 35 by 李师傅, 10 other charges (270 in
    // all), 100 received.
    Repair::RepairOrder repairOrder(const QDate& date, const QDate& pickup, const QString& ware) {
        Repair::RepairHeader h;
        // Unlike the other helpers, the number comes from the date and a fixed 09:00:30 rather
        // than from nextNumber with the context.
        h.number = Repair::nextNumber(db(), date, QTime(9, 0, 30));
        h.linesKey = dm().newLinesKey();
        h.date = date;
        h.customerId = QStringLiteral("00002");
        h.customerName = customerName(h.customerId);
        h.plate = QStringLiteral("浙A12345");
        h.carType = QStringLiteral("大众帕萨特");
        h.pickupDate = pickup;
        h.warehouse = ware;
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        h.otherCharges = C("10");
        // Parts are staged through ScratchLines as for other documents, while the repair item goes
        // through RepairItems.
        addLines(h.linesKey, {{"00001", 2, "95"}});
        RepairItems::stage(db(), h.linesKey, ctx().OperatorName, QStringLiteral("R01"), 2, C("35"));
        EXPECT_FALSE(RepairItems::saveStaged(db(), h.linesKey));
        // Sets the mechanic straight in T_Table on this lines key's rows with wx_zt=1; it must
        // come before load so the loaded order carries it.
        exec("update T_Table set Personnel_Name='李师傅' where id=:v0 and wx_zt=1", {h.linesKey});
        Repair::RepairOrder o = Repair::load(db(), h);
        // Against the 270 total (190 for parts, 70 for labour, 10 other), receiving 100 leaves a
        // difference of 170. The order is returned unposted, so the caller posts it.
        o.header.received = C("100");
        return o;
    }

    // A receipt or payment of `cash` and `discount`, ticking the partner's
    // open documents named (none: everything stays as a prepayment).
    QString settle(PartnerSettlement::Side side, const QDate& date, const QTime& time, const QString& partner,
                   const char* cash, const char* discount, const QString& settlement,
                   const QStringList& ticked) {
        using namespace PartnerSettlement;
        // Ticks are set by index into the allocation's documents, matching each listed id against
        // the open documents on this side.
        Allocation a(openDocuments(db(), side, partner));
        a.setCash(C(cash));
        a.setDiscount(C(discount));
        for (std::size_t i = 0; i < a.documents().size(); ++i)
            if (ticked.contains(a.documents()[i].id)) a.tick(i, true);
        // A listed id that is not an open document stays unticked, and a duplicate in the list
        // inflates its size, so either makes the counts differ.
        EXPECT_EQ(a.tickedCount(), ticked.size());
        PaymentInput in;
        in.side = side;
        in.partnerId = partner;
        in.settlement = settlement;
        in.handler = QStringLiteral("张三");
        in.date = date;
        ScriptedMessages yes;
        // Scripted to answer yes to the questions the post asks.
        yes.answer(true);
        // The post time joins the given date and time, so several settlements on one day can be
        // placed in order.
        const PostResult r = post(dm(), in, a, yes, QDateTime(date, time));
        EXPECT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }

    // Amounts of one document header.
    struct Header {
        Currency due, paid, discount;
    };
    // Reads YS_je, SS_je and YH_je of the PJ_CK row with this id into due, paid and discount; a
    // missing row fails with the id in the message.
    Header customerDocument(const QString& id) {
        QSqlQuery q =
            Sql::exec(db(), QStringLiteral("select YS_je,SS_je,YH_je from PJ_CK where id=:v0"), {id});
        EXPECT_TRUE(q.next()) << id.toStdString();
        return {Currency::fromVariant(q.value(0)), Currency::fromVariant(q.value(1)),
                Currency::fromVariant(q.value(2))};
    }
    // Reads YF_je, SF_je and YH_je of the PJ_RK row with this id into due, paid and discount, in
    // the same way.
    Header supplierDocument(const QString& id) {
        QSqlQuery q =
            Sql::exec(db(), QStringLiteral("select YF_je,SF_je,YH_je from PJ_RK where id=:v0"), {id});
        EXPECT_TRUE(q.next()) << id.toStdString();
        return {Currency::fromVariant(q.value(0)), Currency::fromVariant(q.value(1)),
                Currency::fromVariant(q.value(2))};
    }

    // The rows of a statement, each column read as money from column `first` on.
    QMap<QString, std::vector<Currency>> moneyRows(const Statement& s, int first) {
        // Keys each row by its first column as text, so a later row with the same key replaces an
        // earlier one. Null cells become a default Currency, and columns before first are not read
        // as money. With first=1, a row ('00001', 10, null) maps 00001 to {10, default}.
        QMap<QString, std::vector<Currency>> out;
        QSqlQuery q = Sql::exec(db(), s);
        while (q.next()) {
            std::vector<Currency> values;
            for (int i = first; i < q.record().count(); ++i)
                values.push_back(q.value(i).isNull() ? Currency() : Currency::fromVariant(q.value(i)));
            out[q.value(0).toString()] = values;
        }
        return out;
    }

    // After every step: the shared ledger check, the stock trail and whole
    // documents.
    template <typename F> void step(const char* what, F&& body) {
        // The trail begins before body, so its check compares against the state at the start of
        // this step. SCOPED_TRACE labels every failure in body and in the checks with what, and
        // all three checks run even when one fails, as they are EXPECTs.
        SCOPED_TRACE(what);
        StockTrail trail;
        trail.begin(db());
        body();
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        EXPECT_TRUE(trail.check(db()));
        EXPECT_TRUE(WholeDocuments::noHalfDocuments(db()));
    }
};
