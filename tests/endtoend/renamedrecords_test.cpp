// A counter's form chose a warehouse, a partner, an employee or a settlement
// method; another copy of the program on the same set renames or deletes it
// before the counter saves. The posting must write nothing under a name no
// longer on file and tell the operator which record to choose again, keeping
// the form's lines; a partner is written under its name as stored by its
// code, and an operator renamed elsewhere writes under his new name.

#include "ledgerinvariants.h"
#include "messages.h"
#include "purchase.h"
#include "repairorder.h"
#include "salesdocument.h"
#include "scratchlines.h"
#include "shoptest.h"
#include "stockdocument.h"
#include "warehouses.h"

#include <QSqlQuery>
#include <functional>
#include <gtest/gtest.h>

namespace {

const QString Main = QStringLiteral("总库");
const QString Second = QStringLiteral("二号库");
const QString Handler = QStringLiteral("张三");
const QString Cash = QStringLiteral("现金");
const QString Supplier = QStringLiteral("00001");
const QString Customer = QStringLiteral("00002");
const QDate Day(2024, 3, 5);
const QTime Saved(9, 5, 0);

// What a form's save came to: the status as the form switches on it and the
// refusal it shows.
struct Outcome {
    bool posted = false;
    QString number;
    QString refusal;
    QString field;
    QString error;
};

template <typename Result> Outcome outcomeOf(const Result& r) {
    using Status = PostResult::Status;
    return {r.status == Status::Posted, r.number, r.refusal ? r.refusal->text : QString(),
            r.refusal ? r.refusal->field : QString(), r.error};
}

// One kind of document, saved as its form saves it with the header's
// warehouses as given; the lines are under `key`.
struct Kind {
    const char* name;
    std::function<Outcome(TDM&, const QString& key, const QString& from, const QString& to)> save;
};

ScriptedMessages yes() {
    ScriptedMessages m;
    for (int i = 0; i < 4; ++i)
        m.answer(true);
    return m;
}

Outcome purchase(TDM& dm, const QString& key, const QString& warehouse, const QString&) {
    Purchase::PurchaseHeader h;
    h.kind = Purchase::Kind::Purchase;
    h.number = *Purchase::nextNumber(dm.db(), h.kind, Day, dm.context());
    h.linesKey = key;
    h.date = Day;
    h.supplierId = Supplier;
    h.supplierName = QStringLiteral("华通汽配");
    h.warehouse = warehouse;
    h.handler = Handler;
    h.settlement = Cash;
    Purchase::PurchaseDocument doc = Purchase::load(dm.db(), h);
    doc.header.paid = C("10");
    ScriptedMessages m = yes();
    return outcomeOf(Purchase::post(dm, doc, m, Saved));
}

Outcome sale(TDM& dm, const QString& key, const QString& warehouse, const QString&) {
    Sales::SalesHeader h;
    h.number = *Sales::nextNumber(dm.db(), Sales::Kind::Sale, Day, dm.context());
    h.linesKey = key;
    h.date = Day;
    h.customerId = Customer;
    h.customerName = QStringLiteral("鸿运车行");
    h.warehouse = warehouse;
    h.handler = Handler;
    h.settlement = Cash;
    h.dueDate = Day.addMonths(1);
    Sales::SalesDocument doc = Sales::load(dm.db(), Sales::Kind::Sale, h);
    doc.header.received = C("10");
    ScriptedMessages m = yes();
    return outcomeOf(Sales::post(dm, doc, m, Saved));
}

Outcome repair(TDM& dm, const QString& key, const QString& warehouse, const QString&) {
    Repair::RepairHeader h;
    h.number = Repair::nextNumber(dm.db(), Day, Saved);
    h.linesKey = key;
    h.date = Day;
    h.pickupDate = Day;
    h.customerId = Customer;
    h.customerName = QStringLiteral("鸿运车行");
    h.warehouse = warehouse;
    h.handler = Handler;
    h.settlement = Cash;
    Repair::RepairOrder order = Repair::load(dm.db(), h);
    order.header.received = C("10");
    ScriptedMessages m = yes();
    return outcomeOf(Repair::post(dm, order, m, Saved));
}

Outcome transfer(TDM& dm, const QString& key, const QString& from, const QString& to) {
    StockDocument::Header h;
    h.kind = StockDocument::Kind::Transfer;
    h.number = *StockDocument::nextNumber(dm.db(), h.kind, Day, dm.context());
    h.linesKey = key;
    h.date = Day;
    h.warehouse = from;
    h.receiving = to;
    h.handler = Handler;
    StockDocument::Document doc = StockDocument::load(dm.db(), h);
    ScriptedMessages m = yes();
    return outcomeOf(StockDocument::post(dm, doc, m, Saved));
}

const QStringList& books() {
    static const QStringList tables{"Stock", "StockChange", "PJ_RK",        "PJ_CK",        "GhsFk",
                                    "KhFk",  "UseLog",      "ProvideBasic", "CustomerBasic"};
    return tables;
}

class RenamedRecordsTest : public ShopTest {
protected:
    RenamedRecordsTest() {
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,mr) "
             "values('00001','华通汽配',0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr,C_ZT) "
             "values('00002','鸿运车行',0,0,0,'维修客户')");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into WareBasic(id,W_Name) values('080002','二号库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00001','刹车片','套')");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
        holdStock(QStringLiteral("00001"), Main, 100, "5");
        holdStock(QStringLiteral("00001"), Second, 100, "5");
        for (QString& rights : ctx().OperatorRights)
            rights = QString(60, QLatin1Char('1'));
        other = set.anotherCopy();
    }

    // The form's line: 00001 × 2 at 10.
    QString lines() {
        const QString key = dm().newLinesKey();
        ScratchLines::add(db(), key, ctx().OperatorName, QStringLiteral("00001"), 2, C("10"));
        return key;
    }

    QStringList snapshot() {
        QStringList all;
        for (const QString& table : books())
            all << table + QLatin1Char(':') + dump(db(), table).join(QLatin1Char(';'));
        return all;
    }

    std::unique_ptr<TDM> other; // the other copy of the program
};

const QString SecondGone = QStringLiteral("仓库“二号库”已不存在（可能已被改名或删除），请重新选择仓库！");

struct WarehouseCase {
    const char* name;
    Kind kind;
    QString from; // the header's warehouse
    QString to;   // a transfer's receiving warehouse
    bool renamed; // else deleted
    QString field;
};

TEST_F(RenamedRecordsTest, APostingIntoAWarehouseTheOtherCopyRenamedOrDeletedWritesNothing) {
    const Kind purchaseKind{"配件入库单", purchase};
    const Kind saleKind{"配件销售", sale};
    const Kind repairKind{"维修单", repair};
    const Kind transferKind{"库存调拔单", transfer};
    const QString box1 = QStringLiteral("AdvComboBox1");
    const QString box3 = QStringLiteral("AdvComboBox3");
    const std::vector<WarehouseCase> cases{
        {"入库，改名", purchaseKind, Second, {}, true, box1},
        {"入库，删除", purchaseKind, Second, {}, false, box1},
        {"销售，改名", saleKind, Second, {}, true, box1},
        {"销售，删除", saleKind, Second, {}, false, box1},
        {"维修单，改名", repairKind, Second, {}, true, box3},
        {"维修单，删除", repairKind, Second, {}, false, box3},
        {"调出仓库改名", transferKind, Second, Main, true, box1},
        {"调入仓库改名", transferKind, Main, Second, true, box3},
        {"调入仓库删除", transferKind, Main, Second, false, box3},
    };
    for (const WarehouseCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = lines();
        // The other copy, after the form chose 二号库.
        if (c.renamed) {
            ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080002"), Second}, QStringLiteral("分库")),
                      std::nullopt);
        } else {
            Sql::exec(other->db(), QStringLiteral("delete from WareBasic where W_Name='二号库'"));
        }
        const QStringList before = snapshot();

        const Outcome o = c.kind.save(dm(), key, c.from, c.to);

        EXPECT_FALSE(o.posted) << o.error.toStdString();
        EXPECT_EQ(o.refusal, SecondGone);
        EXPECT_EQ(o.field, c.field);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(ScratchLines::read(db(), key).size(), 1u); // the form keeps its line
        EXPECT_TRUE(LedgerInvariants::hold(db()));

        // Back as it was for the next case.
        exec("delete from T_Table");
        if (c.renamed)
            ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080002"), QStringLiteral("分库")}, Second),
                      std::nullopt);
        else
            exec("insert into WareBasic(id,W_Name) values('080002','二号库')");
    }
    // The same documents post once the warehouse is on file again.
    for (const Kind& k : {purchaseKind, saleKind, repairKind}) {
        const Outcome o = k.save(dm(), lines(), Second, {});
        EXPECT_TRUE(o.posted) << k.name << o.refusal.toStdString() << o.error.toStdString();
    }
    EXPECT_TRUE(transfer(dm(), lines(), Main, Second).posted);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// A record the header names, changed by the other copy.
struct HeaderCase {
    const char* name;
    Kind kind;
    const char* change; // run by the other copy
    QString refusal;    // empty: the document posts
    QString field;
};

TEST_F(RenamedRecordsTest, ThePartnerEmployeeAndSettlementMethodAreThoseOnFileWhenThePostingWrites) {
    const Kind purchaseKind{"配件入库单", purchase};
    const Kind saleKind{"配件销售", sale};
    const Kind repairKind{"维修单", repair};
    const std::vector<HeaderCase> cases{
        {"供货商删除", purchaseKind, "delete from ProvideBasic where Provide_id='00001'",
         QStringLiteral("供货商“华通汽配”已不存在（可能已被删除），请重新选择供货商！"), "AdvEdit1"},
        {"客户删除", saleKind, "delete from CustomerBasic where C_ID='00002'",
         QStringLiteral("客户“鸿运车行”已不存在（可能已被删除），请重新选择客户！"), "AdvEdit1"},
        {"经办人改名", purchaseKind, "update PersonnelBasic set Personnel_Name='张三丰'",
         QStringLiteral("员工“张三”已不存在（可能已被改名或删除），请重新选择员工！"), "AdvComboBox2"},
        {"经办人删除（维修单）", repairKind, "delete from PersonnelBasic",
         QStringLiteral("员工“张三”已不存在（可能已被改名或删除），请重新选择员工！"), "AdvComboBox2"},
        {"付款方式改名", saleKind, "update Settlement set Settlement='现金支付'",
         QStringLiteral("付款方式“现金”已不存在（可能已被改名或删除），请重新选择付款方式！"),
         "AdvComboBox3"},
        {"付款方式改名（维修单）", repairKind, "update Settlement set Settlement='现金支付'",
         QStringLiteral("付款方式“现金”已不存在（可能已被改名或删除），请重新选择付款方式！"),
         "AdvComboBox4"},
    };
    for (const HeaderCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = lines();
        Sql::exec(other->db(), QString::fromUtf8(c.change));
        const QStringList before = snapshot();

        const Outcome o = c.kind.save(dm(), key, Second, {});

        EXPECT_FALSE(o.posted);
        EXPECT_EQ(o.refusal, c.refusal) << o.error.toStdString();
        EXPECT_EQ(o.field, c.field);
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(ScratchLines::read(db(), key).size(), 1u);
        exec("delete from T_Table");
        exec("delete from ProvideBasic");
        exec("delete from CustomerBasic");
        exec("delete from PersonnelBasic");
        exec("delete from Settlement");
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,mr) "
             "values('00001','华通汽配',0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr,C_ZT) "
             "values('00002','鸿运车行',0,0,0,'维修客户')");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
    }
}

struct PartnerRenameCase {
    const char* name;
    Kind kind;
    const char* rename; // run by the other copy
    const char* header; // the name the header holds
    const char* money;  // the name the money row holds
    QString stored;
};

TEST_F(RenamedRecordsTest, ADocumentCarriesThePartnersNameAsStoredWhenItPosts) {
    const std::vector<PartnerRenameCase> cases{
        {"配件入库单",
         {"配件入库单", purchase},
         "update ProvideBasic set Provide_Name='华通汽配城' where Provide_id='00001'",
         "select Provide_Name from PJ_RK where id=:v0",
         "select Provide_Name from GhsFk where Fk_ID=:v0",
         QStringLiteral("华通汽配城")},
        {"配件销售",
         {"配件销售", sale},
         "update CustomerBasic set C_Name='鸿运汽车' where C_ID='00002'",
         "select C_Name from PJ_CK where id=:v0",
         "select C_Name from KhFk where Fk_ID=:v0",
         QStringLiteral("鸿运汽车")},
        {"维修单",
         {"维修单", repair},
         "update CustomerBasic set C_Name='鸿运修理厂' where C_ID='00002'",
         "select C_Name from PJ_CK where id=:v0",
         "select C_Name from KhFk where Fk_ID=:v0",
         QStringLiteral("鸿运修理厂")},
    };
    for (const PartnerRenameCase& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = lines();
        Sql::exec(other->db(), QString::fromUtf8(c.rename));

        const Outcome o = c.kind.save(dm(), key, Main, {});

        ASSERT_TRUE(o.posted) << o.refusal.toStdString() << o.error.toStdString();
        EXPECT_EQ(Sql::texts(db(), QString::fromUtf8(c.header), {o.number}), QStringList{c.stored});
        EXPECT_EQ(Sql::texts(db(), QString::fromUtf8(c.money), {o.number}), QStringList{c.stored});
        EXPECT_EQ(Sql::texts(db(), QStringLiteral("select distinct DW_Name from StockChange where id=:v0"),
                             {o.number}),
                  QStringList{c.stored});
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
}

TEST_F(RenamedRecordsTest, AnOperatorRenamedByTheOtherCopyWritesUnderHisNewName) {
    exec("insert into Users(id,U_Name,U_Pass) values('02','lisi','')");
    ctx().OperatorName = QStringLiteral("lisi");
    ctx().OperatorID = QStringLiteral("02");
    dm().followOperatorRename(); // as the login notes the name
    EXPECT_EQ(ctx().OperatorName, QStringLiteral("lisi"));

    Sql::exec(other->db(), QStringLiteral("update Users set U_Name='李四' where id='02'"));
    const Outcome o = purchase(dm(), lines(), Main, {});

    ASSERT_TRUE(o.posted) << o.error.toStdString();
    EXPECT_EQ(ctx().OperatorName, QStringLiteral("李四"));
    EXPECT_EQ(Sql::texts(db(), QStringLiteral("select distinct U_Name from StockChange where Zt<>1")),
              QStringList{QStringLiteral("李四")});
    EXPECT_EQ(Sql::texts(db(), QStringLiteral("select U_Name from UseLog")),
              QStringList{QStringLiteral("李四")});
}

} // namespace
