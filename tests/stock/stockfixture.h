#pragma once

#include "ledgerinvariants.h"
#include "messages.h"
#include "shoptest.h"
#include "sql.h"
#include "stockdocument.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

// An account set with warehouses 总库 and 分库, parts 00001 刹车片, 00002
// 机油滤清器 and 00003 火花塞, and the handler 张三. The operator is admin
// (code 01).
class StockDocTest : public ShopTest {
protected:
    using Kind = StockDocument::Kind;

    StockDocTest() {
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into WareBasic(id,W_Name) values('080001','分库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00001','刹车片','套')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00002','机油滤清器','个')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00003','火花塞','个')");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
    }

    bool hasStockRow(const QString& part, const QString& ware) {
        return count("select count(*) from Stock where P_ID=:v0 and W_Name=:v1", {part, ware}) > 0;
    }
    // Cb of the one movement of a kind.
    Currency bookedCost(int kind) {
        return Currency::fromVariant(scalar("select Cb from StockChange where Zt=:v0", {kind}));
    }

    // A complete header for the document date, numbered for the operator: a
    // transfer from 总库 to 分库, a note on 总库.
    StockDocument::Header header(Kind kind, const QDate& date = QDate(2024, 5, 3)) {
        StockDocument::Header h;
        h.kind = kind;
        h.number = *StockDocument::nextNumber(db(), kind, date, ctx());
        h.linesKey = dm().newLinesKey();
        h.date = date;
        h.warehouse = QStringLiteral("总库");
        if (kind == Kind::Transfer) h.receiving = QStringLiteral("分库");
        h.handler = QStringLiteral("张三");
        return h;
    }
    qint64 line(const StockDocument::Header& h, const QString& part, double qty, const char* price,
                const QString& remark = {}) {
        return ScratchLines::add(db(), h.linesKey, ctx().OperatorName, part, qty, C(price), remark);
    }
    StockDocument::Document document(const StockDocument::Header& h) { return StockDocument::load(db(), h); }

    // Posts with no message expected, and checks the ledger afterwards.
    StockDocument::PostResult post(StockDocument::Document& doc) {
        ScriptedMessages messages;
        StockDocument::PostResult r = StockDocument::post(dm(), doc, messages, QTime(14, 7, 9));
        EXPECT_TRUE(messages.log.empty());
        EXPECT_TRUE(LedgerInvariants::hold(db()));
        return r;
    }
};
