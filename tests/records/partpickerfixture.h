/*
 * Gives each test a TestAccountSet database filled with a small parts shop: a class tree, two
 * warehouses, six parts, stock rows, purchase and sales movements, and customer prices. SetUp
 * writes all of these rows before every test. The request() helper builds PartRequests whose
 * staged lines are keyed by kDoc. The column(), codes() and count() helpers run statements on the
 * same database and return their results as strings or numbers, so the tests can compare them
 * directly. db() and dm() both come from the one set member.
 */
#pragma once

#include "partpicker.h"
#include "sql.h"
#include "testsupport.h"

#include <QSqlQuery>
#include <QStringList>
#include <gtest/gtest.h>

// A small shop for the part picker: a vehicle-model tree, parts of several
// classes (one without a class, one stopped), stock in two warehouses, a
// supplier's purchases and returns, a customer's sales and last prices.
class PartPickerShop : public ::testing::Test {
protected:
    // The keys of the lines of the calling form and of another form.
    static constexpr const char* kDoc = "~0123456789abcdef-1";
    static constexpr const char* kOtherDoc = "~0123456789abcdef-2";

    // Part_Class is emptied first so the tree holds only these four nodes. 00000001 hangs under
    // "0". 00000002 and 00000004 hang under 00000001, and 00000003 hangs under 00000002.
    void SetUp() override {
        Sql::exec(db(), "delete from Part_Class");
        node(1, "0", "00000001", "所有车型");
        node(2, "00000001", "00000002", "大众");
        node(3, "00000002", "00000003", "捷达");
        node(4, "00000001", "00000004", "丰田");
        Sql::exec(db(), "insert into WareBasic(id,W_Name) values('1',:v0),('2',:v1)",
                  {S("主仓库"), S("二号库")});

        // The last two figures are Lately_PurchasePrice and P_PurchasePrice1. 00001 is flagged as
        // imported, 00005 as stopped, and 00004 has an empty class.
        part("00001", "机油滤清器", "JYLQQ", "00000003", "12.5", "10.1234", true);
        part("00002", "刹车片", "SCP", "00000002", "30", "28");
        part("00003", "火花塞", "HHS", "00000004", "8.8", "8");
        part("00004", "雨刮器", "YGQ", "", "15", "14");
        part("00005", "停用件", "TYJ", "00000002", "5", "5", false, true);
        part("00006", "空调滤芯", "KTLX", "00000003", "40", "39");

        // Each row in 主仓库 feeds a list rule: 7.6 is a normal stock, 00002 is zero, 00003 is
        // negative, 00004 is classless and 00005 is stopped. 00006 is stocked only in 二号库.
        stock("主仓库", "00001", 7.6, "11.2345");
        stock("主仓库", "00002", 0, "25");
        stock("主仓库", "00003", -2, "8");
        stock("主仓库", "00004", 5, "14");
        stock("主仓库", "00005", 3, "5");
        stock("二号库", "00006", 2.5, "38");

        // The tests read kind 2 as a purchase, 3 as a purchase return, 4 as a sale and 5 as a
        // sales return. The last sale has an empty partner code.
        move(2, "00001", "2024-03-01 09:00:00", "00001", "供货商甲", "11", 2);
        move(2, "00001", "2024-05-01 09:00:00", "00001", "供货商甲", "12.5", 3);
        move(2, "00002", "2024-04-01 09:00:00", "00001", "供货商甲", "30", 4);
        move(2, "00004", "2024-04-02 09:00:00", "00001", "供货商甲", "15", 1);
        move(3, "00001", "2024-06-01 09:00:00", "00001", "供货商甲", "12.5", -1);
        move(2, "00003", "2024-02-01 09:00:00", "00002", "供货商乙", "8.8", 10);
        move(4, "00003", "2024-07-01 09:00:00", "00007", "客户乙", "35", 1);
        move(5, "00003", "2024-07-03 09:00:00", "00007", "客户乙", "35", -1);
        move(4, "00006", "2024-07-02 09:00:00", "", "零售", "45", 1);

        // Customer 00007 last paid 35 for 00001. The row with an empty customer code prices 00002
        // at 9.9.
        Sql::exec(db(), "insert into khxsje(C_id,P_id,je) values('00007','00001',35),('','00002',9.9)");
    }

    // Source literals are UTF-8, so Chinese text must be decoded with fromUtf8 before reaching the
    // database.
    static QString S(const char* utf8) { return QString::fromUtf8(utf8); }
    static Currency money(const char* text) { return *Currency::parse(QString::fromLatin1(text)); }
    QSqlDatabase db() { return set.db(); }
    TDM& dm() { return set.dm(); }

    void node(int id, const char* father, const char* code, const char* name) {
        Sql::exec(db(),
                  "insert into Part_Class(ID,Father_Num,Child_Num,NoteName,Folder,FileType) "
                  "values(:v0,:v1,:v2,:v3,0,0)",
                  {id, father, code, S(name)});
    }
    // The class code is written into P_Specifications. Planned prices 2 and 3, trade prices 1 to
    // 3, retail price and unit are the same for every part.
    void part(const char* code, const char* name, const char* shortCode, const char* cls, const char* latest,
              const char* plan1, bool imported = false, bool stopped = false) {
        Sql::exec(
            db(),
            "insert into PartBasic(P_ID,P_Name,P_NameShort,P_Specifications,Lately_PurchasePrice,"
            "P_PurchasePrice1,P_PurchasePrice2,P_PurchasePrice3,P_TradePrice1,P_TradePrice2,P_TradePrice3,"
            "P_RetailPrice,P_Import,P_StopUse,P_Unit) values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,"
            ":v11,:v12,:v13,:v14)",
            {code, S(name), shortCode, cls, money(latest).toVariant(), money(plan1).toVariant(), 2.5, 3.5, 20,
             21, 22, 30, imported ? 1 : 0, stopped ? 1 : 0, S("个")});
    }
    // qty is stored as Part_SL and cost as Part_CB.
    void stock(const char* warehouse, const char* code, double qty, const char* cost) {
        Sql::exec(db(), "insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)",
                  {S(warehouse), code, qty, money(cost).toVariant()});
    }
    // Every movement is booked under document id X, operator admin, warehouse 主仓库 and an empty
    // remark. Only the kind, part, time, partner, price and quantity vary.
    void move(int kind, const char* code, const char* when, const char* partnerId, const char* partnerName,
              const char* price, double qty) {
        Sql::exec(db(),
                  "insert into StockChange(id,Zt,P_ID,Dj,Sl,Date_Time,U_Name,W_Name,DW_ID,DW_Name,bz) "
                  "values('X',:v0,:v1,:v2,:v3,:v4,'admin',:v5,:v6,:v7,'')",
                  {kind, code, money(price).toVariant(), qty, when, S("主仓库"), partnerId, S(partnerName)});
    }

    // Always keys the staged lines by kDoc. A test that needs another form's lines overrides
    // linesKey afterwards.
    static Pickers::PartRequest request(Pickers::PartRequest::Mode mode, const char* warehouse = "",
                                        const char* partnerId = "", const char* partnerName = "") {
        Pickers::PartRequest r;
        r.mode = mode;
        r.linesKey = QString::fromLatin1(kDoc);
        r.warehouse = S(warehouse);
        r.partnerId = S(partnerId);
        r.partnerName = S(partnerName);
        return r;
    }

    // The values of one column of a statement's rows, in order.
    QStringList column(const Statement& st, const char* field) {
        QSqlQuery q = Sql::exec(db(), st);
        QStringList out;
        while (Sql::next(q))
            out << q.value(QString::fromLatin1(field)).toString();
        return out;
    }
    // The codes a list statement holds, sorted (the lists have no order of their own).
    QStringList codes(const Statement& st) {
        QStringList c = column(st, "P_ID");
        c.sort();
        return c;
    }
    // Returns the first column of the first row as an int.
    int count(const QString& sql, const QVariantList& params = {}) {
        return Sql::scalar(db(), sql, params).toInt();
    }

    TestAccountSet set;
};
