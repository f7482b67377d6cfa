/*
 * Seeds one account set with the partners, warehouses, parts, handler, payment method and repair
 * item the money tests use, and posts documents through the program's own post routines rather
 * than by writing tables. Each post helper follows one path: take the next number for a fixed
 * date, get a fresh lines key, fill a header with fixed values, stage every line under that key,
 * load the document from the header, set any money fields on it, then post with a scripted yes and
 * return the posted number. Purchases are dated 2024-03-05, sales 2024-03-06, stock documents
 * 2024-03-07 and repair orders 2024-03-08.
 */
#pragma once

#include "ledgerinvariants.h"
#include "messages.h"
#include "purchase.h"
#include "repairitems.h"
#include "repairorder.h"
#include "reversal.h"
#include "salesdocument.h"
#include "shoptest.h"
#include "sql.h"
#include "stockdocument.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// An account set with supplier 00001 华通汽配, customer 00002 鸿运车行,
// warehouses 总库 and 分库, parts 00001 刹车片, 00002 机油滤清器 and 00003
// 火花塞, repair item R01 换刹车片, handler 张三 and payment method 现金. The
// operator is admin (code 01); negative stock is not allowed, no question is
// on.
class MoneyTest : public ShopTest {
protected:
    // Besides 鸿运车行 as 00002, a customer 00001 零售客户 is inserted with mr 1 where 鸿运车行 has 0; every
    // partner and payment balance starts at 0.
    MoneyTest() {
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,Provide_Stop,mr) "
             "values('00001','华通汽配',0,0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00001','零售客户',0,0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr) values('00002','鸿运车行',0,0,0)");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into WareBasic(id,W_Name) values('080001','分库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00001','刹车片','套')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00002','机油滤清器','个')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00003','火花塞','个')");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
        exec("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney) "
             "values('R01','换刹车片','HSCP',2,35,8)");
    }

    // Counts UseLog rows whose Content holds both 红冲 and the number; the number is wrapped in % on
    // each side, so LIKE matches it anywhere in the text.
    int reversalLogRows(const QString& number) {
        return count("select count(*) from UseLog where Content like '%红冲%' and Content like :v0",
                     {QStringLiteral("%") + number + QStringLiteral("%")});
    }

    // ---- Postings through the program's own routines ----

    QString postPurchase(Purchase::Kind kind, const std::vector<std::pair<QString, double>>& lines,
                         const char* price, const char* paid, const char* discount = "0") {
        Purchase::PurchaseHeader h;
        h.kind = kind;
        // The number is drawn for 2024-03-05, the same date the header is given below.
        h.number = *Purchase::nextNumber(db(), kind, QDate(2024, 3, 5), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 3, 5);
        h.supplierId = QStringLiteral("00001");
        h.supplierName = QStringLiteral("华通汽配");
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        // Each pair is (part id, quantity), and all lines share the one `price`: {{P1, 10}} at "5"
        // is worth 50 before discount.
        for (const auto& [part, qty] : lines)
            ScratchLines::add(db(), h.linesKey, ctx().OperatorName, part, qty, C(price), {});
        Purchase::PurchaseDocument doc = Purchase::load(db(), h);
        // Paid and discount go on the loaded document's header, which is what post receives; h
        // itself is not posted.
        doc.header.paid = C(paid);
        doc.header.discount = C(discount);
        ScriptedMessages messages;
        // One scripted yes lets posting pass a confirmation question instead of stopping at it.
        messages.answer(true);
        const Purchase::PostResult r = Purchase::post(dm(), doc, messages, QTime(10, 0, 0));
        // EXPECT rather than ASSERT: a refused post is reported, and the helper still returns
        // whatever number the result holds.
        EXPECT_EQ(r.status, Purchase::PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }

    QString postSale(Sales::Kind kind, const std::vector<std::pair<QString, double>>& lines,
                     const char* price, const char* received, const char* discount = "0") {
        Sales::SalesHeader h;
        h.number = *Sales::nextNumber(db(), kind, QDate(2024, 3, 6), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 3, 6);
        h.customerId = QStringLiteral("00002");
        h.customerName = QStringLiteral("鸿运车行");
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        // Sales and repair orders fall due one month after their date, so 2024-03-06 gives
        // 2024-04-06.
        h.dueDate = h.date.addMonths(1);
        for (const auto& [part, qty] : lines)
            ScratchLines::add(db(), h.linesKey, ctx().OperatorName, part, qty, C(price), {});
        Sales::SalesDocument doc = Sales::load(db(), kind, h);
        doc.header.received = C(received);
        doc.header.discount = C(discount);
        ScriptedMessages messages;
        messages.answer(true);
        const Sales::PostResult r = Sales::post(dm(), doc, messages, QTime(11, 0, 0));
        EXPECT_EQ(r.status, Sales::PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }

    // A repair order of 鸿运车行 out of 总库 on 2024-03-08: part lines at
    // `price`, and `hours` of R01 at `charge` when hours is not 0.
    QString postRepair(const std::vector<std::pair<QString, double>>& lines, const char* price, double hours,
                       const char* charge, const char* received) {
        Repair::RepairHeader h;
        // The repair number is built from the date and a fixed time of 9:00:30, with no context
        // and no optional to unwrap.
        h.number = Repair::nextNumber(db(), QDate(2024, 3, 8), QTime(9, 0, 30));
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 3, 8);
        h.customerId = QStringLiteral("00002");
        h.customerName = QStringLiteral("鸿运车行");
        h.warehouse = QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        h.settlement = QStringLiteral("现金");
        h.dueDate = h.date.addMonths(1);
        for (const auto& [part, qty] : lines)
            ScratchLines::add(db(), h.linesKey, ctx().OperatorName, part, qty, C(price), {});
        // Labour goes in only for nonzero hours: R01 is staged under the same lines key and saved,
        // and saveStaged must report no refusal before the order is loaded.
        if (hours != 0) {
            RepairItems::stage(db(), h.linesKey, ctx().OperatorName, QStringLiteral("R01"), hours, C(charge));
            EXPECT_EQ(RepairItems::saveStaged(db(), h.linesKey), std::nullopt);
        }
        Repair::RepairOrder o = Repair::load(db(), h);
        o.header.received = C(received);
        ScriptedMessages messages;
        messages.answer(true);
        const Repair::PostResult r = Repair::post(dm(), o, messages, QTime(15, 0, 0));
        EXPECT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }

    // Stock documents carry no partner, payment or money fields; `ware` is the warehouse the
    // movement is booked in.
    QString postStock(StockDocument::Kind kind, const QString& ware,
                      const std::vector<std::pair<QString, double>>& lines, const char* price) {
        StockDocument::Header h;
        h.kind = kind;
        h.number = *StockDocument::nextNumber(db(), kind, QDate(2024, 3, 7), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = QDate(2024, 3, 7);
        h.warehouse = ware;
        // Only a transfer gets a receiving warehouse, and it is always 分库.
        if (kind == StockDocument::Kind::Transfer) h.receiving = QStringLiteral("分库");
        h.handler = QStringLiteral("张三");
        for (const auto& [part, qty] : lines)
            ScratchLines::add(db(), h.linesKey, ctx().OperatorName, part, qty, C(price), {});
        StockDocument::Document doc = StockDocument::load(db(), h);
        ScriptedMessages messages;
        messages.answer(true);
        const StockDocument::PostResult r = StockDocument::post(dm(), doc, messages, QTime(12, 0, 0));
        EXPECT_EQ(r.status, StockDocument::PostResult::Status::Posted) << r.error.toStdString();
        return r.number;
    }
};
