// A counter's form chose a warehouse, a partner, an employee or a settlement
// method; another copy of the program on the same set renames or deletes it
// before the counter saves. The posting must write nothing under a name no
// longer on file and tell the operator which record to choose again, keeping
// the form's lines; a partner is written under its name as stored by its
// code, and an operator renamed elsewhere writes under his new name.

#include "cashbank.h"
#include "counterdocuments.h"
#include "customercars.h"
#include "customers.h"
#include "drafts.h"
#include "estimates.h"
#include "expenses.h"
#include "factoryrepair.h"
#include "heldrename.h"
#include "ledgerinvariants.h"
#include "messages.h"
#include "onfile.h"
#include "operators.h"
#include "partcatalog.h"
#include "purchase.h"
#include "repairitems.h"
#include "repairorder.h"
#include "salesdocument.h"
#include "scratchlines.h"
#include "settlement.h"
#include "shoptest.h"
#include "sqliteengine.h"
#include "sqllistmodel.h"
#include "stockcount.h"
#include "stockdocument.h"
#include "stockquery.h"
#include "warehouses.h"

#include <QSqlQuery>
#include <algorithm>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <sqlite3.h>
#include <thread>
#include <utility>

namespace {

using namespace CounterDocuments;

// What a form's save came to: the status as the form switches on it and the
// refusal it shows.
struct Outcome {
    // Set from the status where a posting returns one; refusedBy sets it from the absence of a
    // refusal and thrownBy from the absence of an exception.
    bool posted = false;
    // The document number the save reports; writers that return none leave it empty, and refusedBy
    // and thrownBy always do.
    QString number;
    // The refusal's text as the form shows it; empty when the save was not refused, so shown()
    // falls back to the error.
    QString refusal;
    // The form field the refusal names, so the form can send the operator back to that box;
    // several refusals in these tests name none and carry an empty field.
    QString field;
    // A failure message that is not a refusal, such as a DbError caught by thrownBy; checked by
    // the tests only through shown() or when a failed save is reported.
    QString error;
};

// Turns any result with a status, number, optional refusal and error into an Outcome, so purchase,
// sale, repair, transfer and settlement posts are all compared in one shape.
template <typename Result> Outcome outcomeOf(const Result& r) {
    using Status = PostResult::Status;
    // Only Status::Posted counts as posted; every other status gives posted false, with the
    // refusal's text and field copied when there is one.
    return {r.status == Status::Posted, r.number, r.refusal ? r.refusal->text : QString(),
            r.refusal ? r.refusal->field : QString(), r.error};
}

// One kind of document, saved as its form saves it with the header's
// warehouses as given; the lines are under `key`.
struct Kind {
    // The caption of the document kind, streamed into the failure message when a save that should
    // post does not.
    const char* name;
    // The save as its form performs it; `from` is the header's warehouse and `to` is read only by
    // transfers, so purchase, sale and repair ignore it.
    std::function<Outcome(TDM&, const QString& key, const QString& from, const QString& to)> save;
};

// Four yes answers, so every confirmation a posting asks up to that count is approved and a
// refusal can only come from the posting's own checks.
ScriptedMessages yes() {
    // Each call builds fresh messages, so answers never carry over from one save to the next.
    ScriptedMessages m;
    for (int i = 0; i < 4; ++i)
        m.answer(true);
    return m;
}

// Builds the purchase as its form would from the lines under `key` and the header names in `n`,
// then posts it at the fixed `Saved` time.
Outcome postPurchase(TDM& dm, const QString& key, const Names& n) {
    // The document is built before the post, so any record it names is read at choice time and may
    // be changed by the other copy before the post.
    Purchase::PurchaseDocument doc = purchaseDoc(dm, key, n);
    ScriptedMessages m = yes();
    return outcomeOf(Purchase::post(dm, doc, m, Saved));
}

// Fits postPurchase to Kind's signature: the header names come from in(warehouse) and the
// receiving warehouse is ignored.
Outcome purchase(TDM& dm, const QString& key, const QString& warehouse, const QString&) {
    return postPurchase(dm, key, in(warehouse));
}

// The sale counterpart of postPurchase: built from the form's lines and header names, confirmed
// with four yes answers, posted at `Saved`.
Outcome postSale(TDM& dm, const QString& key, const Names& n) {
    Sales::SalesDocument doc = saleDoc(dm, key, n);
    ScriptedMessages m = yes();
    return outcomeOf(Sales::post(dm, doc, m, Saved));
}

// Adapts postSale to Kind; only the header's warehouse is taken.
Outcome sale(TDM& dm, const QString& key, const QString& warehouse, const QString&) {
    return postSale(dm, key, in(warehouse));
}

// Builds the repair order from the lines under `key`, including any labour lines staged there, and
// posts it.
Outcome postRepair(TDM& dm, const QString& key, const Names& n) {
    Repair::RepairOrder order = repairDoc(dm, key, n);
    ScriptedMessages m = yes();
    return outcomeOf(Repair::post(dm, order, m, Saved));
}

// Adapts postRepair to Kind; the receiving warehouse is ignored.
Outcome repair(TDM& dm, const QString& key, const QString& warehouse, const QString&) {
    return postRepair(dm, key, in(warehouse));
}

// The only Kind that reads both warehouses: `from` sends the stock and `to` receives it, so either
// one can be the record the other copy changed.
Outcome transfer(TDM& dm, const QString& key, const QString& from, const QString& to) {
    StockDocument::Document doc = stockNote(dm, key, StockDocument::Kind::Transfer, from, to);
    ScriptedMessages m = yes();
    return outcomeOf(StockDocument::post(dm, doc, m, Saved));
}

// The tables a refused posting must leave exactly as they were; snapshot() dumps them before and
// after the save.
const QStringList& books() {
    // Built once on first use and shared by every test through the returned reference.
    static const QStringList tables{"Stock", "StockChange", "PJ_RK",        "PJ_CK",        "GhsFk",
                                    "KhFk",  "UseLog",      "ProvideBasic", "CustomerBasic"};
    return tables;
}

// Every test starts with one supplier, one customer, two warehouses, one part, one employee and
// one settlement method, plus 100 of part 00001 at 5 held in each warehouse.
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
        // Stock is held in both warehouses, so a sale or transfer out of either never stops for
        // want of stock before the name checks.
        holdStock(QStringLiteral("00001"), Main, 100, "5");
        holdStock(QStringLiteral("00001"), Second, 100, "5");
        // Every operator's rights string is set to sixty '1' characters, so no rights check
        // refuses a save and the only refusals left are those for records no longer on file.
        for (QString& rights : ctx().OperatorRights)
            rights = QString(60, QLatin1Char('1'));
        // A second copy on the same set; what it writes lands between the form's choice and this
        // copy's save.
        other = set.anotherCopy();
    }

    // The form's line: 00001 × 2 at 10.
    QString lines() {
        // A fresh key per call, so each case's single line is the only one under its key and the
        // count checked after a refusal is exactly one.
        const QString key = dm().newLinesKey();
        // One scratch line of part 00001, quantity 2 at 10, under the current operator's name.
        ScratchLines::add(db(), key, ctx().OperatorName, QStringLiteral("00001"), 2, C("10"));
        return key;
    }

    // Each table becomes one string, "name:" followed by its rows joined with ';', so a single
    // comparison catches any row added, removed or changed.
    QStringList snapshot() {
        QStringList all;
        for (const QString& table : books())
            all << table + QLatin1Char(':') + dump(db(), table).join(QLatin1Char(';'));
        return all;
    }

    // Owned by the fixture, so it lives for the whole test and is destroyed with it.
    std::unique_ptr<TDM> other; // the other copy of the program
};

// The refusal expected from every save that names 二号库 once the other copy renamed or deleted it.
const QString SecondGone = QStringLiteral("仓库“二号库”已不存在（可能已被改名或删除），请重新选择仓库！");

// One document kind saved into a warehouse the other copy renamed or deleted, with the box its
// refusal must name.
struct WarehouseCase {
    const char* name;
    Kind kind;
    QString from; // the header's warehouse
    QString to;   // a transfer's receiving warehouse
    // True renames the warehouse through Warehouses::rename; false deletes its WareBasic row
    // directly.
    bool renamed; // else deleted
    // The form box the refusal points at, which differs per kind and per side of a transfer.
    QString field;
};

// Each case changes 二号库 from the other copy after the form's lines exist, saves, and checks that
// nothing in the books moved and the line is still there.
TEST_F(RenamedRecordsTest, APostingIntoAWarehouseTheOtherCopyRenamedOrDeletedWritesNothing) {
    const Kind purchaseKind{"配件入库单", purchase};
    const Kind saleKind{"配件销售", sale};
    const Kind repairKind{"维修单", repair};
    const Kind transferKind{"库存调拔单", transfer};
    const QString box1 = QStringLiteral("AdvComboBox1");
    const QString box3 = QStringLiteral("AdvComboBox3");
    // The repair order's warehouse sits in box 3 while purchase and sale use box 1; in a transfer
    // box 1 is the sending warehouse and box 3 the receiving one, so each side is tested.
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
        // The lines are entered before the other copy acts, as the operator fills the form before
        // saving.
        const QString key = lines();
        // The other copy, after the form chose 二号库.
        if (c.renamed) {
            // A nullopt result means the rename went through; anything else stops the case, since
            // the refusal then could not be blamed on the rename.
            ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080002"), Second}, QStringLiteral("分库")),
                      std::nullopt);
        } else {
            // The deletion bypasses Warehouses and runs straight on the other copy's connection.
            Sql::exec(other->db(), QStringLiteral("delete from WareBasic where W_Name='二号库'"));
        }
        // Taken after the other copy's change, so only what the save itself writes can make the
        // snapshots differ.
        const QStringList before = snapshot();

        const Outcome o = c.kind.save(dm(), key, c.from, c.to);

        // The error is streamed so an unexpected database failure shows instead of a bare "posted"
        // mismatch.
        EXPECT_FALSE(o.posted) << o.error.toStdString();
        EXPECT_EQ(o.refusal, SecondGone);
        EXPECT_EQ(o.field, c.field);
        // Nothing written: stock, movements, headers, money rows, log and partners' balances are
        // all as before.
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(ScratchLines::read(db(), key).size(), 1u); // the form keeps its line
        // The books still balance after the refused save.
        EXPECT_TRUE(LedgerInvariants::hold(db()));

        // Back as it was for the next case.
        exec("delete from T_Table");
        // The renamed warehouse is renamed back from 分库 to its earlier name, again through the
        // other copy.
        if (c.renamed)
            ASSERT_EQ(Warehouses::rename(*other, {QStringLiteral("080002"), QStringLiteral("分库")}, Second),
                      std::nullopt);
        else
            exec("insert into WareBasic(id,W_Name) values('080002','二号库')");
    }
    // The same documents post once the warehouse is on file again.
    for (const Kind& k : {purchaseKind, saleKind, repairKind}) {
        // Each kind posts into 二号库 with fresh lines once it is on file again, showing the refusals
        // came from the change and not from the documents.
        const Outcome o = k.save(dm(), lines(), Second, {});
        EXPECT_TRUE(o.posted) << k.name << o.refusal.toStdString() << o.error.toStdString();
    }
    // A transfer out of Main into Second also posts once Second is back.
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

// Deletes or renames the supplier, customer, employee or settlement method from the other copy and
// expects the save to be refused by the old name with the books and the form's line unchanged.
TEST_F(RenamedRecordsTest, ThePartnerEmployeeAndSettlementMethodAreThoseOnFileWhenThePostingWrites) {
    const Kind purchaseKind{"配件入库单", purchase};
    const Kind saleKind{"配件销售", sale};
    const Kind repairKind{"维修单", repair};
    // The settlement method sits in box 3 on a sale but box 4 on a repair order, so the same
    // rename is expected to point at different boxes.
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
        // The change runs on the other copy's connection only after the lines exist.
        Sql::exec(other->db(), QString::fromUtf8(c.change));
        const QStringList before = snapshot();

        // All saves here go into Second with no receiving warehouse, so only the header record
        // differs between cases.
        const Outcome o = c.kind.save(dm(), key, Second, {});

        EXPECT_FALSE(o.posted);
        // The error is streamed to explain a failure that arrived where a refusal was expected.
        EXPECT_EQ(o.refusal, c.refusal) << o.error.toStdString();
        EXPECT_EQ(o.field, c.field);
        // The snapshot includes ProvideBasic and CustomerBasic, so a refused save may not touch
        // the partners' balances either.
        EXPECT_EQ(snapshot(), before);
        EXPECT_EQ(ScratchLines::read(db(), key).size(), 1u);
        // Every master record a case may have touched is deleted and inserted again, so the next
        // case starts from the fixture's rows whichever one was renamed or deleted.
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

// A document saved after the other copy renamed its partner, with the queries that read the name
// back from the header and the money row.
struct PartnerRenameCase {
    const char* name;
    Kind kind;
    // Run before the save; an empty string means no rename then, as the settlement cases rename
    // while the confirmation is asked.
    const char* rename; // run by the other copy
    const char* header; // the name the header holds
    const char* money;  // the name the money row holds
    // The name every queried row must hold: the partner's name as stored when the save writes.
    QString stored;
    // Payments and receipts write no StockChange rows, so the check on DW_Name there is skipped.
    bool movements = true; // the document moves stock
};

// Messages that let the other copy act while the confirmation is asked,
// after the checks read the records and before the posting writes.
struct ActMeanwhile : ScriptedMessages {
    // Run once, on the first question asked, then cleared.
    std::function<void()> meanwhile;
    bool question(const QString& caption, const QString& text) override {
        // Exchanged with an empty function before the call, so a second question does not run it
        // again.
        if (meanwhile) std::exchange(meanwhile, {})();
        // The scripted answer still decides the question, so the confirmation is answered after
        // the change is made.
        return ScriptedMessages::question(caption, text);
    }
};

// A payment to the supplier or a receipt from the customer of 10.00 over
// nothing open, as the form holds it (the partner's name as it showed it),
// `meanwhile` run while it asks to confirm.
Outcome settle(TDM& dm, PartnerSettlement::Side side, const QString& partner, const QString& shownName,
               std::function<void()> meanwhile) {
    using namespace PartnerSettlement;
    // Allocates over the partner's open documents; with 10.00 of cash and nothing open nothing is
    // ticked, so the payment stands alone.
    Allocation a(openDocuments(dm.db(), side, partner));
    a.setCash(C("10"));
    PaymentInput in;
    in.side = side;
    in.partnerId = partner;
    // The name as the form showed it, which may already be stale when the payment writes.
    in.partnerName = shownName;
    in.settlement = Cash;
    in.handler = Handler;
    in.date = Day;
    // One yes answer, to the confirmation during which `meanwhile` runs.
    ActMeanwhile m;
    m.answer(true);
    m.meanwhile = std::move(meanwhile);
    // Posted as at `Saved` on `Day`, with the answers that run the other copy's change mid-save.
    return outcomeOf(post(dm, in, a, m, QDateTime(Day, Saved)));
}

// Whatever name the form showed, each document writes the partner's name as stored by its code at
// the moment it writes.
TEST_F(RenamedRecordsTest, ADocumentCarriesThePartnersNameAsStoredWhenItPosts) {
    // The renames chain: the supplier goes 华通汽配 to 华通汽配城, the customer 鸿运车行 to 鸿运汽车 to 鸿运修理厂; each
    // posting must store the latest.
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
    // A payment and a receipt: the partner renamed after the checks read it,
    // while the confirmation is asked.
    const auto renamedMeanwhile = [this](PartnerSettlement::Side side, const char* code, const char* shown,
                                         const char* rename) {
        // Fits the settlement to Kind's signature; the lines key and warehouses are ignored, and
        // the rename is handed on as what runs during the confirmation.
        return [=, this](TDM& dm, const QString&, const QString&, const QString&) {
            return settle(dm, side, QString::fromUtf8(code), QString::fromUtf8(shown),
                          [=, this] { Sql::exec(other->db(), QString::fromUtf8(rename)); });
        };
    };
    // The payment shows 华通汽配城, the supplier's name left by the previous table, but the other copy
    // renames it to 华通配件 during the confirmation, so 华通配件 must be written; the receipt likewise
    // goes from 鸿运修理厂 to 鸿运汽修.
    const std::vector<PartnerRenameCase> settlements{
        {"付款",
         {"付款",
          renamedMeanwhile(PartnerSettlement::Side::Supplier, "00001", "华通汽配城",
                           "update ProvideBasic set Provide_Name='华通配件' where Provide_id='00001'")},
         "",
         "select Provide_Name from PJ_RK where id=:v0",
         "select Provide_Name from GhsFk where Fk_ID=:v0",
         QStringLiteral("华通配件"),
         false},
        {"收款",
         {"收款", renamedMeanwhile(PartnerSettlement::Side::Customer, "00002", "鸿运修理厂",
                                   "update CustomerBasic set C_Name='鸿运汽修' where C_ID='00002'")},
         "",
         "select C_Name from PJ_CK where id=:v0",
         "select C_Name from KhFk where Fk_ID=:v0",
         QStringLiteral("鸿运汽修"),
         false},
    };
    // The document cases run first, so the settlements start from the names those cases left.
    for (const std::vector<PartnerRenameCase>* table : {&cases, &settlements})
        for (const PartnerRenameCase& c : *table) {
            SCOPED_TRACE(c.name);
            const QString key = lines();
            // Only the document cases rename here; the settlements' rename is empty and runs
            // inside the save.
            if (*c.rename) Sql::exec(other->db(), QString::fromUtf8(c.rename));

            const Outcome o = c.kind.save(dm(), key, Main, {});

            // A failed post stops the case, since the name queries below need its number.
            ASSERT_TRUE(o.posted) << o.refusal.toStdString() << o.error.toStdString();
            // Exactly one header row under the number, carrying the stored name.
            EXPECT_EQ(Sql::texts(db(), QString::fromUtf8(c.header), {o.number}), QStringList{c.stored});
            EXPECT_EQ(Sql::texts(db(), QString::fromUtf8(c.money), {o.number}), QStringList{c.stored});
            // Every movement row of the document carries the same stored name, read distinct so
            // one name means all rows agree.
            if (c.movements)
                EXPECT_EQ(Sql::texts(db(),
                                     QStringLiteral("select distinct DW_Name from StockChange where id=:v0"),
                                     {o.number}),
                          QStringList{c.stored});
            EXPECT_TRUE(LedgerInvariants::hold(db()));
        }
}

// The operator is renamed by the other copy after this copy noted his name at login; the posting
// must write under the new name and update the context.
TEST_F(RenamedRecordsTest, AnOperatorRenamedByTheOtherCopyWritesUnderHisNewName) {
    exec("insert into Users(id,U_Name,U_Pass) values('02','lisi','')");
    ctx().OperatorName = QStringLiteral("lisi");
    ctx().OperatorID = QStringLiteral("02");
    // Registers the name as a login does, so a later rename by the other copy can be followed.
    dm().followOperatorRename(); // as the login notes the name
    EXPECT_EQ(ctx().OperatorName, QStringLiteral("lisi"));

    Sql::exec(other->db(), QStringLiteral("update Users set U_Name='李四' where id='02'"));
    // The purchase is built and posted after the rename, with the context still holding the old
    // name.
    const Outcome o = purchase(dm(), lines(), Main, {});

    ASSERT_TRUE(o.posted) << o.error.toStdString();
    // The post updated the context, so later writes in this session also use the new name.
    EXPECT_EQ(ctx().OperatorName, QStringLiteral("李四"));
    // Movement rows other than those with Zt 1 all carry the new name.
    EXPECT_EQ(Sql::texts(db(), QStringLiteral("select distinct U_Name from StockChange where Zt<>1")),
              QStringList{QStringLiteral("李四")});
    // Exactly one log row, and it names the operator by his new name.
    EXPECT_EQ(Sql::texts(db(), QStringLiteral("select U_Name from UseLog")),
              QStringList{QStringLiteral("李四")});
}

// What the posting's wait told (Transaction's wait listener), and the
// rename let go once the posting has waited longer than its busy timeout.
struct PostingWait {
    // Each wait time the listener was told, in milliseconds; -1 is expected as the last entry when
    // the wait ends.
    std::vector<int> told;
    // The rename to release once the sale has waited a full second; not owned.
    HeldRename* rename = nullptr;
};
// Reached from the wait listener, whose lambda captures nothing; set only while the sale posts.
PostingWait* postingWait = nullptr;

// The other copy renames 二号库 on a large part of the books, with a small
// page cache, and holds its transaction just before it commits. Meanwhile
// this copy's list reads the rows under their old name, and its sale waits
// for the rename, longer than the busy timeout of its connection, then
// posts: nothing fails, and both are in the books.
TEST_F(RenamedRecordsTest, WhileTheOtherCopyRenamesAWarehouseTheListsReadAndASaleWaitsThenPosts) {
    // Adds 3000 movement rows in 二号库, so the rename has many rows to rewrite before it can commit.
    exec("with recursive n(i) as (select 1 union all select i+1 from n where i<3000) "
         "insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,KC_sl) "
         "select 'BY'||i,10,'报溢','00001',5,0,5,'2024-02-01 08:00:00','admin','二号库',100 from n");
    // Every row under 二号库 at this point, including those of the fixture's held stock; all must
    // carry 分库 after the rename commits.
    const int moved = count("select count(*) from StockChange where W_Name='二号库'");
    const QString key = lines(); // the form's line, entered before
    // Lets the renaming thread stop just before its commit and the main thread wait until it has
    // got there.
    HeldRename held;
    std::optional<Refusal> refused;
    QString failed;
    // The rename runs on its own copy in its own thread, so it can hold its transaction open while
    // this thread reads and posts.
    std::thread renamer([&] {
        std::unique_ptr<TDM> copy = set.anotherCopy();
        // A ten-page cache for the renaming connection.
        Sql::exec(copy->db(), QStringLiteral("pragma cache_size=10"));
        held.holdOn(copy->db());
        try {
            // A refusal is kept for the checks after the join; nullopt is expected.
            refused = Warehouses::rename(*copy, {QStringLiteral("080002"), Second}, QStringLiteral("分库"));
        } catch (const DbError& e) {
            failed = e.message();
        }
        held.release(); // also after a failure before the hold
    });
    // Reads and the sale below only start once the rename is held uncommitted.
    held.awaitHolding();

    // The list is read while the rename is uncommitted; it must still see every row under the old
    // name.
    SqlListModel list;
    list.setDatabase(db());
    list.setKeyField(QStringLiteral("RowKey"));
    const bool read = list.setStatement(
        {QStringLiteral("select rowid as RowKey,id,W_Name from StockChange where W_Name=:w"), {Second}});
    EXPECT_TRUE(read);
    // All rows counted before the rename, with the last one still under 二号库.
    EXPECT_EQ(list.listRowCount(), moved);
    EXPECT_EQ(list.value(moved - 1, QStringLiteral("W_Name")), Second);

    PostingWait wait;
    wait.rename = &held;
    postingWait = &wait;
    // Records each wait and, once the sale has waited a second or more, releases the rename so it
    // commits; returning true keeps the sale waiting.
    Transaction::setWaitListener([](const QString&, int waitedMs) {
        postingWait->told.push_back(waitedMs);
        if (waitedMs >= 1000) postingWait->rename->release();
        return true;
    });
    // With a 200 ms busy timeout, a wait of 1000 ms or more shows the sale kept waiting past its
    // connection's timeout instead of failing.
    Sql::exec(db(), QStringLiteral("pragma busy_timeout=200"));
    const Outcome o = sale(dm(), key, Main, {});
    // Cleared straight after the sale, so no later posting calls into the stack-held PostingWait.
    Transaction::setWaitListener(nullptr);
    postingWait = nullptr;
    // Released again in case the listener never reached a second, so the join cannot hang.
    held.release();
    renamer.join();

    EXPECT_TRUE(o.posted) << o.error.toStdString();
    EXPECT_EQ(refused, std::nullopt);
    EXPECT_EQ(failed, QString());
    ASSERT_FALSE(wait.told.empty());
    // The longest wait reported reached at least 1000 ms, five times the busy timeout.
    EXPECT_GE(*std::max_element(wait.told.begin(), wait.told.end()), 1000);
    EXPECT_EQ(wait.told.back(), -1) << "the end of the wait is told";
    // The rename committed after the sale: every row it covered now carries 分库.
    EXPECT_EQ(count("select count(*) from StockChange where W_Name='分库'"), moved);
    // The sale's own movement row stands under Main, written while the rename was held.
    EXPECT_EQ(count("select count(*) from StockChange where id=:v0 and W_Name=:v1", {o.number, Main}), 1);
    EXPECT_TRUE(LedgerInvariants::hold(db()));
}

// ---- Every writer of a name of another record ----

// The writers beside the postings that store a name a dialog chose: each
// makes its choice (what the form holds before the save) and returns its save.
using Save = std::function<Outcome()>;
using Writer = std::function<Save(const Names&)>;

// Posted exactly when there is no refusal; number and error stay empty, and the refusal's text and
// field are copied when present.
Outcome refusedBy(const std::optional<Refusal>& r) {
    return {!r, {}, r ? r->text : QString(), r ? r->field : QString()};
}

// A writer that throws what it refuses.
Outcome thrownBy(const std::function<void()>& write) {
    try {
        write();
    } catch (const NotOnFile& e) {
        return {false, {}, e.message()};
    } catch (const DbError& e) {
        return {false, {}, {}, {}, e.message()};
    }
    return {true};
}

// What the operator reads: the refusal, or the failure shown.
QString shown(const Outcome& o) {
    // Refusals from exceptions and failures both reach the operator, so the tests compare this
    // single text.
    return o.refusal.isEmpty() ? o.error : o.refusal;
}

// Adds a bank account, a second employee, an expense and an income item, and a repair item, so
// every writer has a record of its own to choose.
class NameWritersTest : public RenamedRecordsTest {
protected:
    NameWritersTest() {
        addMasters();
        // Repair item R01 for the labour lines of repair orders and repair drafts.
        exec("insert into RepairBasic(R_ID,R_Name,R_NameShort,Man_Haur,R_Expense,R_FetchMoney) "
             "values('R01','换刹车片','HSCP',2,35,8)");
    }

    // The records the writers choose beside those of the postings.
    void addMasters() {
        exec("insert into Settlement(Settlement,S_Money) values('银行',0)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00002','李师傅',0)");
        exec("insert into Fy_Sr(mc,zt) values('房租','费用')");
        exec("insert into Fy_Sr(mc,zt) values('利息','收入')");
    }

    // Back to the records of the fixture after the other copy changed them.
    void restoreMasters() {
        for (const char* t :
             {"ProvideBasic", "CustomerBasic", "WareBasic", "PersonnelBasic", "Settlement", "Fy_Sr"})
            exec(QStringLiteral("delete from %1").arg(QString::fromLatin1(t)).toUtf8().constData());
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,mr) "
             "values('00001','华通汽配',0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr,C_ZT) "
             "values('00002','鸿运车行',0,0,0,'维修客户')");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into WareBasic(id,W_Name) values('080002','二号库')");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
        addMasters();
    }

    StockCount::Sheet countSheet(const Names& n) {
        // The sheet is made from the current stock of `n.warehouse` when the writer's choice is
        // made, before the other copy changes anything.
        StockCount::Sheet sheet =
            StockCount::createFromStock(db(), {n.warehouse}, QDateTime(Day, Saved)).sheet;
        // The sheet's handler is set from the choice, not from what the sheet was created with.
        sheet.handler = n.handler;
        return sheet;
    }

    // The form's lines with a labour line by `mechanic`.
    QString linesWithLabour(const QString& mechanic) {
        // Labour is added to the usual single part line, under the same key.
        const QString key = lines();
        // Stages R01, 2 at 35, under the key.
        RepairItems::stage(db(), key, ctx().OperatorName, QStringLiteral("R01"), 2, C("35"));
        // Saving the staged items must succeed, or the labour line the mechanic is set on does not
        // exist.
        EXPECT_EQ(RepairItems::saveStaged(db(), key), std::nullopt);
        // Only the labour rows of this key, those with wx_zt 1, get the mechanic's name.
        exec("update T_Table set Personnel_Name=:v0 where id=:v1 and wx_zt=1", {mechanic, key});
        return key;
    }

    // Each Writer runs its choice at once, reading records and entering lines, and returns a Save
    // that writes later; the tests call the writer, let the other copy change a record, then run
    // the Save.
    std::map<QString, Writer> writers() {
        using MoneyRecords::Kind;
        std::map<QString, Writer> w;
        // Shared by expense and income: a record of 12 on `Day` naming the expense or income item,
        // the handler and the account.
        const auto money = [this](Kind kind) {
            return [this, kind](const Names& n) -> Save {
                return [this, kind, n] {
                    MoneyRecords::MoneyRecord r{
                        0, kind == Kind::Expense ? n.expense : n.income, C("12"), Day, n.handler, n.account,
                        {}};
                    return refusedBy(MoneyRecords::save(dm(), kind, r, Saved));
                };
            };
        };
        w["费用支出"] = money(Kind::Expense);
        w["其它收入"] = money(Kind::Income);
        // A deposit of 12 into `n.account`, dated `Day` at `Saved`.
        w["存款"] = [this](const Names& n) -> Save {
            return [this, n] {
                QString group;
                return refusedBy(CashBank::save(dm(),
                                                CashBank::Movement{CashBank::MoveKind::Deposit,
                                                                   n.account,
                                                                   C("12"),
                                                                   QDateTime(Day, Saved),
                                                                   n.handler,
                                                                   {}},
                                                group, QDateTime(Day, Saved)));
            };
        };
        // A transfer of 12 from `n.account` to `n.toAccount`, so a change to either account can be
        // tested.
        w["转账"] = [this](const Names& n) -> Save {
            return [this, n] {
                QString group;
                return refusedBy(CashBank::save(
                    dm(), CashBank::Transfer{n.account, n.toAccount, C("12"), Day, n.handler, {}}, group,
                    QDateTime(Day, Saved)));
            };
        };
        // The sheet is taken at choice time; only the save runs later.
        w["盘点单保存"] = [this](const Names& n) -> Save {
            return [this, sheet = countSheet(n)] { return refusedBy(StockCount::save(dm(), sheet, true)); };
        };
        // The same sheet, corrected with four yes answers; posted means the correction reports
        // Corrected.
        w["盘点单更正"] = [this](const Names& n) -> Save {
            return [this, sheet = countSheet(n)] {
                ScriptedMessages m = yes();
                const StockCount::CorrectionResult r =
                    StockCount::correct(dm(), sheet, m, QDateTime(Day, Saved));
                // Corrections give no number, so only the status and refusal are carried over.
                return Outcome{r.status == StockCount::CorrectionResult::Status::Corrected,
                               {},
                               r.refusal ? r.refusal->text : QString(),
                               r.refusal ? r.refusal->field : QString()};
            };
        };
        // Number, lines, customer and handler are all set at choice time, so a later rename or
        // deletion of the customer or handler reaches only the save.
        w["估价单"] = [this](const Names& n) -> Save {
            Estimates::EstimateHeader h;
            h.number = Estimates::nextNumber(db(), Day, Saved);
            h.linesKey = lines();
            h.date = Day;
            h.customerId = Customer;
            h.customerName = QStringLiteral("鸿运车行");
            h.handler = n.handler;
            return [this, h] {
                const Estimates::SaveResult r = Estimates::save(db(), h, Saved);
                return Outcome{r.ok(), r.number, r.refusal ? r.refusal->text : QString(),
                               r.refusal ? r.refusal->field : QString(), r.error};
            };
        };
        // Each call saves a new plate for the fixture's customer; the chosen names are not used.
        w["客户车辆"] = [this](const Names&) -> Save {
            return [this] {
                const QString plate = QStringLiteral("浙A%1").arg(++plates_);
                return refusedBy(CustomerCars::save(db(), {Customer, plate, {}, {}, {}, {}, {}}));
            };
        };
        // The lines are entered at choice time; the draft's save throws what it refuses, so
        // thrownBy turns that into an Outcome.
        w["入库草稿"] = [this](const Names& n) -> Save {
            return [this, n, key = lines()] {
                QString id;
                return thrownBy([&] {
                    Drafts::save(db(),
                                 {int(smkPurchase),
                                  n.warehouse,
                                  Supplier,
                                  QStringLiteral("华通汽配"),
                                  Day,
                                  {},
                                  n.handler,
                                  {}},
                                 key, id, Saved);
                });
            };
        };
        // The header, with lines that carry a labour line by `n.mechanic`, is built at choice
        // time; the draft is loaded and saved only at save time.
        w["维修单草稿"] = [this](const Names& n) -> Save {
            const Repair::RepairHeader h = repairHeader(dm(), linesWithLabour(n.mechanic), n);
            return [this, h] {
                const Repair::DraftResult r = Repair::saveDraft(db(), Repair::load(db(), h), Saved);
                // Posted means the draft's save reported no error.
                return Outcome{r.error.isEmpty(), r.number, {}, {}, r.error};
            };
        };
        // Posts a repair order whose labour line names the chosen mechanic, so the mechanic's name
        // is checked by the posting.
        w["维修单（修理工）"] = [this](const Names& n) -> Save {
            return [this, n, key = linesWithLabour(n.mechanic)] { return postRepair(dm(), key, n); };
        };
        // A new customer whose code and name come from the shared counter, so repeated calls never
        // collide, with the chosen handler as salesman.
        w["新增客户"] = [this](const Names& n) -> Save {
            return [this, n] {
                Customers::CustomerRecord c;
                c.C_ID = QStringLiteral("C%1").arg(++plates_);
                c.C_Name = QStringLiteral("新客户%1").arg(plates_);
                c.C_Type = QStringLiteral("00000001");
                c.C_Personnel_Name = n.handler;
                return refusedBy(Customers::add(db(), c, QDateTime(Day, Saved)));
            };
        };
        // Loads the fixture's customer at save time and rewrites it with the chosen handler as
        // salesman.
        w["客户业务员"] = [this](const Names& n) -> Save {
            return [this, n] {
                Customers::CustomerRecord c = *Customers::load(db(), Customer);
                c.C_Type = QStringLiteral("00000001"); // the fixture's row has none
                c.C_Personnel_Name = n.handler;
                return refusedBy(Customers::modify(db(), c, QDateTime(Day, Saved)));
            };
        };
        w["配件入库单"] = [this](const Names& n) -> Save {
            return [this, n, key = lines()] { return postPurchase(dm(), key, n); };
        };
        w["配件销售"] = [this](const Names& n) -> Save {
            return [this, n, key = lines()] { return postSale(dm(), key, n); };
        };
        // Adjusts the cost of part 00001 in the chosen warehouse; a refusal arrives as a thrown
        // exception.
        w["调整均价"] = [this](const Names& n) -> Save {
            return [this, n] {
                return thrownBy([&] {
                    StockQuery::adjustCost(dm(), {QStringLiteral("00001"), n.warehouse, C("5"), C("6")});
                });
            };
        };
        // Saves a new operator, named from the shared counter, with only the chosen warehouse
        // ticked.
        w["操作员仓库"] = [this](const Names& n) -> Save {
            return [this, n] {
                Operators::Draft d;
                d.name = QStringLiteral("clerk%1").arg(++plates_);
                d.ticked = {n.warehouse};
                return thrownBy([&] { Operators::save(dm(), d); });
            };
        };
        return w;
    }

    // The rows a writer may write.
    QStringList written() {
        QStringList all;
        for (const char* table :
             {"Fy_Sr_jl", "Xj_Yh_jl", "StockPD", "Quotations", "C_CarBasic", "TempSheet", "CustomerBasic",
              "U_Ware", "Users", "Stock", "StockChange", "CB_Change", "PJ_RK", "PJ_CK", "GhsFk", "KhFk"})
            all << QString::fromLatin1(table) + QLatin1Char(':') +
                       dump(db(), QString::fromLatin1(table)).join(QLatin1Char(';'));
        return all;
    }

    // Shared by plates, customer codes and clerk names; it only grows, so each save makes a new
    // record.
    int plates_ = 0;
};

// One writer's save after the other copy changed a record it chose.
struct ChangedCase {
    const char* writer;
    // Run by the other copy after the writer's choice and before its save.
    const char* change; // run by the other copy between the choice and the save
    QString message;
    // Empty where the refusal names no field.
    QString field;
};

// Expected whenever the settlement method 现金 is renamed or deleted under a writer that calls it a
// payment method.
const QString CashGone = QStringLiteral("付款方式“现金”已不存在（可能已被改名或删除），请重新选择付款方式！");
// Expected whenever the employee 张三 is renamed or deleted under any writer that chose him.
const QString HandlerGone = QStringLiteral("员工“张三”已不存在（可能已被改名或删除），请重新选择员工！");

// Each writer is given its default choice, the other copy changes one chosen record, and the save
// must be refused by that record's old name with every written table as before.
TEST_F(NameWritersTest, ARecordTheOtherCopyRenamedOrDeletedBeforeTheSaveIsRefusedByName) {
    const QString box1 = QStringLiteral("AdvComboBox1");
    const QString box2 = QStringLiteral("AdvComboBox2");
    const QString box3 = QStringLiteral("AdvComboBox3");
    // The same settlement row is named per dialog, as receiving method, account name, or sending
    // and receiving account, and the car's refusal names the customer by code.
    const std::vector<ChangedCase> cases{
        {"费用支出", "update Settlement set Settlement='现金支付' where Settlement='现金'", CashGone, box3},
        {"费用支出", "delete from PersonnelBasic where Personnel_Name='张三'", HandlerGone, box2},
        {"费用支出", "delete from Fy_Sr where mc='房租'",
         QStringLiteral("费用项目“房租”不存在，请从列表中选择！"), box1},
        {"其它收入", "update Fy_Sr set mc='利息收入' where mc='利息'",
         QStringLiteral("收入项目“利息”不存在，请从列表中选择！"), box1},
        // Each dialog names the account as its box does.
        {"其它收入", "delete from Settlement where Settlement='现金'",
         QStringLiteral("收款方式“现金”已不存在（可能已被改名或删除），请重新选择收款方式！"), box3},
        {"存款", "delete from Settlement where Settlement='现金'",
         QStringLiteral("账户名称“现金”已不存在（可能已被改名或删除），请重新选择账户名称！"), box1},
        {"存款", "update PersonnelBasic set Personnel_Name='张三丰'", HandlerGone, box2},
        {"转账", "update Settlement set Settlement='建行' where Settlement='银行'",
         QStringLiteral("入款账户“银行”已不存在（可能已被改名或删除），请重新选择入款账户！"), box3},
        {"转账", "update Settlement set Settlement='库存现金' where Settlement='现金'",
         QStringLiteral("出款账户“现金”已不存在（可能已被改名或删除），请重新选择出款账户！"), box1},
        {"转账", "update PersonnelBasic set Personnel_Name='张三丰'", HandlerGone, box2},
        {"盘点单保存", "update PersonnelBasic set Personnel_Name='张三丰'", HandlerGone, box1},
        {"盘点单保存", "update WareBasic set W_Name='分库' where W_Name='二号库'", SecondGone, {}},
        {"盘点单更正", "delete from PersonnelBasic where Personnel_Name='张三'", HandlerGone, box1},
        {"估价单", "delete from PersonnelBasic where Personnel_Name='张三'", HandlerGone, box2},
        {"估价单", "delete from CustomerBasic",
         QStringLiteral("客户“鸿运车行”已不存在（可能已被删除），请重新选择客户！"),
         QStringLiteral("AdvEdit1")},
        {"客户车辆",
         "delete from CustomerBasic",
         QStringLiteral("客户“00002”已不存在（可能已被删除），请重新选择客户！"),
         {}},
        {"入库草稿", "delete from WareBasic where W_Name='二号库'", SecondGone, {}},
        {"入库草稿",
         "delete from ProvideBasic",
         QStringLiteral("供货商“华通汽配”已不存在（可能已被删除），请重新选择供货商！"),
         {}},
        {"维修单草稿",
         "delete from PersonnelBasic where Personnel_Name='李师傅'",
         QStringLiteral("员工“李师傅”已不存在（可能已被改名或删除），请重新选择员工！"),
         {}},
        {"客户业务员", "update PersonnelBasic set Personnel_Name='张三丰'", HandlerGone,
         QStringLiteral("C_Personnel_Name")},
        {"新增客户", "delete from PersonnelBasic where Personnel_Name='张三'", HandlerGone,
         QStringLiteral("C_Personnel_Name")},
        {"操作员仓库", "delete from WareBasic where W_Name='二号库'", SecondGone, {}},
    };
    // Writers are built once and reused for every case and for the final loop.
    std::map<QString, Writer> w = writers();
    for (const ChangedCase& c : cases) {
        SCOPED_TRACE(std::string(c.writer) + " / " + c.change);
        // The choice is made with default Names, which name records the fixture holds; the final
        // loop shows each writer saves with them.
        const Save save = w.at(QString::fromUtf8(c.writer))(Names{});
        Sql::exec(other->db(), QString::fromUtf8(c.change));
        // Taken after the change, so only the save can alter the dump.
        const QStringList before = written();

        const Outcome o = save();

        EXPECT_FALSE(o.posted);
        EXPECT_EQ(shown(o), c.message);
        EXPECT_EQ(o.field, c.field);
        EXPECT_EQ(written(), before);
        // Every master table is put back before the next case, whichever record this one changed.
        restoreMasters();
    }
    // With the records on file each writes.
    for (const auto& [name, writer] : w) {
        // Choice and save run back to back here, so nothing can change in between.
        const Outcome o = writer(Names{})();
        EXPECT_TRUE(o.posted) << name.toStdString() << shown(o).toStdString();
    }
}

// A copy of a record's name (OnFile::copies) that a save writes from a
// choice: written under a name not on file, the save is refused by that
// name and the column does not hold it.
struct CopyWriter {
    const char* copy; // "table.column"
    const char* writer;
    // Points at the field of Names set to the missing name, so one Names value tests one column.
    QString Names::*chosen;
    // The label the writer's refusal uses in place of the usual one, passed to OnFile::text.
    const char* box = nullptr; // what the writer's box calls the record, where it differs
};

// Every column OnFile::copies lists for a kind is either written by a writer here, which must
// refuse a name not on file and leave it out of that column, or is named in copiedOnly.
TEST_F(NameWritersTest, EveryCopyOfANameIsWrittenOnlyWhileTheNameIsOnFile) {
    const std::map<OnFileKind, std::vector<CopyWriter>> writersOf{
        {OnFileKind::Warehouse,
         {{"StockChange.W_Name", "配件入库单", &Names::warehouse},
          {"Stock.W_Name", "配件入库单", &Names::warehouse},
          {"CB_Change.W_Name", "调整均价", &Names::warehouse},
          {"PJ_CK.W_Name", "配件销售", &Names::warehouse},
          {"PJ_RK.W_Name", "配件入库单", &Names::warehouse},
          {"StockPD.W_Name", "盘点单保存", &Names::warehouse},
          {"TempSheet.W_Name", "入库草稿", &Names::warehouse},
          {"U_Ware.w_name", "操作员仓库", &Names::warehouse}}},
        {OnFileKind::Employee,
         {{"Fy_Sr_jl.Personnel_Name", "费用支出", &Names::handler},
          {"GhsFk.Personnel_Name", "配件入库单", &Names::handler},
          {"KhFk.Personnel_Name", "配件销售", &Names::handler},
          {"PJ_CK.Personnel_Name", "配件销售", &Names::handler},
          {"PJ_RK.Personnel_Name", "配件入库单", &Names::handler},
          {"Quotations.Personnel_Name", "估价单", &Names::handler},
          {"StockChange.Personnel_Name", "配件入库单", &Names::handler},
          {"StockChange.Personnel_Name_wx", "维修单（修理工）", &Names::mechanic},
          {"StockPD.Personnel_Name", "盘点单保存", &Names::handler},
          {"TempSheet.Personnel_Name", "入库草稿", &Names::handler},
          {"TempSheet.Personnel_Name_wx", "维修单草稿", &Names::mechanic},
          {"Xj_Yh_jl.Personnel_Name", "存款", &Names::handler},
          {"CustomerBasic.C_Personnel_Name", "客户业务员", &Names::handler}}},
        {OnFileKind::Settlement,
         {{"StockChange.Settlement", "配件入库单", &Names::account},
          {"Fy_Sr_jl.Settlement", "费用支出", &Names::account},
          {"GhsFk.Settlement", "配件入库单", &Names::account},
          {"KhFk.Settlement", "配件销售", &Names::account},
          {"PJ_CK.Settlement", "配件销售", &Names::account},
          {"PJ_RK.Settlement", "配件入库单", &Names::account},
          {"Xj_Yh_jl.mc", "存款", &Names::account, "账户名称"}}},
        {OnFileKind::ExpenseItem, {{"Fy_Sr_jl.mc", "费用支出", &Names::expense}}},
        {OnFileKind::IncomeItem, {{"Fy_Sr_jl.mc", "其它收入", &Names::income}}},
    };
    // Copies no save writes from a choice: a reversal moves the stored rows
    // into them, the entry forms' scratch lines are judged when the form
    // posts, and the commission tiers come with the set (the program reads
    // them, and writes them only as their employee is renamed or deleted).
    const QStringList copiedOnly{"Del_PJ.W_Name",
                                 "Del_StockChange.W_Name",
                                 "Del_PJ.Personnel_Name",
                                 "Del_StockChange.Personnel_Name",
                                 "Del_StockChange.Personnel_Name_wx",
                                 "T_Table.Personnel_Name",
                                 "Personnel_Tc.Personnel_Name",
                                 "Del_PJ.Settlement",
                                 "Del_StockChange.Settlement"};
    // A name none of the master tables holds.
    const QString missing = QStringLiteral("不在册");
    std::map<QString, Writer> w = writers();
    // Any copy OnFile lists without a writer here and missing from copiedOnly fails the test, so a
    // new copy needs a writer or an entry.
    for (const auto& [kind, copyWriters] : writersOf) {
        for (const OnFile::NameCopy& copy : OnFile::copies(kind)) {
            const QString column =
                QString::fromLatin1(copy.table) + QLatin1Char('.') + QString::fromLatin1(copy.column);
            SCOPED_TRACE(column.toStdString());
            // Matches the column by its "table.column" text.
            const auto found = std::find_if(copyWriters.begin(), copyWriters.end(), [&](const CopyWriter& c) {
                return column == QString::fromUtf8(c.copy);
            });
            if (found == copyWriters.end()) {
                EXPECT_TRUE(copiedOnly.contains(column)) << "a copy without a writer in this table";
                continue;
            }
            // Default names, except the one field under test, which is set to the missing name.
            Names n;
            n.*(found->chosen) = missing;
            // Choice and save run back to back; the refusal must come from the name alone.
            const Outcome o = w.at(QString::fromUtf8(found->writer))(n)();
            EXPECT_FALSE(o.posted);
            // The expected text is built by OnFile::text from the kind and the missing name, using
            // the writer's own label where one is given.
            EXPECT_EQ(shown(o),
                      OnFile::text(kind, missing, found->box ? QString::fromUtf8(found->box) : QString()));
            // The column holds no row with the missing name.
            EXPECT_EQ(Sql::scalar(db(),
                                  QStringLiteral("select count(*) from %1 where %2=:v0")
                                      .arg(QString::fromLatin1(copy.table), QString::fromLatin1(copy.column)),
                                  {missing})
                          .toInt(),
                      0);
        }
    }
}

// A name that differs only in letter case is another name: the copies were
// rewritten to exactly the new one.
TEST_F(NameWritersTest, ARenameOfTheLetterCaseOnlyTakesTheOldNameOffFile) {
    // The item is renamed from 'rent' to 'Rent', differing only in the case of one letter.
    exec("insert into Fy_Sr(mc,zt) values('rent','费用')");
    Names n;
    n.expense = QStringLiteral("rent");
    // The writer's choice is made while 'rent' is still on file.
    const Save save = writers().at(QStringLiteral("费用支出"))(n);
    Sql::exec(other->db(), QStringLiteral("update Fy_Sr set mc='Rent' where mc='rent'"));

    const Outcome o = save();

    EXPECT_FALSE(o.posted);
    // The refusal names the old 'rent' as not on file, though a case-blind match would still find
    // 'Rent'.
    EXPECT_EQ(o.refusal, QStringLiteral("费用项目“rent”不存在，请从列表中选择！"));
    // No expense record was written.
    EXPECT_EQ(count("select count(*) from Fy_Sr_jl"), 0);
}

// An estimate names its customer as stored by its code when it is saved:
// renamed by the other copy after the form showed it, under the new name.
TEST_F(NameWritersTest, AnEstimateCarriesTheCustomersNameAsStoredWhenItSaves) {
    // The estimate's header is made at choice time under the customer's old name 鸿运车行.
    const Save save = writers().at(QStringLiteral("估价单"))(Names{});
    Sql::exec(other->db(), QStringLiteral("update CustomerBasic set C_Name='鸿运汽车' where C_ID='00002'"));

    const Outcome o = save();

    // The save must post, the rename being of a record still on file by its code.
    ASSERT_TRUE(o.posted) << shown(o).toStdString();
    // Every estimate row under the number carries the customer's name as renamed.
    EXPECT_EQ(
        Sql::texts(db(), QStringLiteral("select distinct C_Name from Quotations where id=:v0"), {o.number}),
        QStringList{QStringLiteral("鸿运汽车")});
}

// The operator renamed by the other copy while logged in here, and a writer
// the first to write after the rename: its rows name him by his new name.
TEST_F(NameWritersTest, AWriterRunAloneAfterTheOperatorsRenameWritesHisNewName) {
    exec("insert into Users(id,U_Name,U_Pass) values('02','lisi','')");
    // A writer and the query that reads the operator's name from the rows it wrote.
    const struct {
        const char* writer;
        const char* rows; // the operator's name in the rows it wrote
    } cases[] = {
        {"转账", "select distinct U_Name from Xj_Yh_jl"},
        {"红冲", "select U_Name from UseLog where Content like '%红冲单据%'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.writer);
        // Each case starts with the operator named lisi again, since the previous case left him
        // renamed.
        Sql::exec(other->db(), QStringLiteral("update Users set U_Name='lisi' where id='02'"));
        ctx().OperatorName = QStringLiteral("lisi");
        ctx().OperatorID = QStringLiteral("02");
        // Each case notes the name afresh, as a new login would.
        dm().followOperatorRename(); // as the login notes the name
        Save write;
        // The transfer's choice is made directly; the reversal first needs a posted sale to
        // reverse.
        if (QString::fromUtf8(c.writer) == QStringLiteral("转账")) {
            write = writers().at(QStringLiteral("转账"))(Names{});
        } else {
            // The sale posts before the rename, under the old name.
            const Outcome sold = postSale(dm(), lines(), Names{});
            ASSERT_TRUE(sold.posted) << shown(sold).toStdString();
            write = [this, number = sold.number] {
                // Reverses the posted sale by its number; posted means the status is Reversed.
                const Reversal::Result r = Sales::reverse(dm(), number);
                return Outcome{r.status == Reversal::Status::Reversed, number, {}, {}, r.error};
            };
        }
        // The rename comes after the choice, so the write is the first thing this copy does under
        // the new name.
        Sql::exec(other->db(), QStringLiteral("update Users set U_Name='李四' where id='02'"));

        const Outcome o = write();

        ASSERT_TRUE(o.posted) << shown(o).toStdString();
        // Every row read back names the operator by the new name.
        EXPECT_EQ(Sql::texts(db(), QString::fromUtf8(c.rows)), QStringList{QStringLiteral("李四")});
    }
}

// The operator renamed by the other copy while logged in here: every row
// that names its operator carries his new name.
TEST_F(NameWritersTest, AnOperatorRenamedElsewhereWritesHisNewNameInEveryTable) {
    // The operator logs in as lisi, then the other copy renames him before any of the writes
    // below.
    exec("insert into Users(id,U_Name,U_Pass) values('02','lisi','')");
    ctx().OperatorName = QStringLiteral("lisi");
    ctx().OperatorID = QStringLiteral("02");
    dm().followOperatorRename(); // as the login notes the name
    Sql::exec(other->db(), QStringLiteral("update Users set U_Name='李四' where id='02'"));

    std::map<QString, Writer> w = writers();
    // Each writer's choice and save run back to back, all after the rename.
    for (const char* writer : {"费用支出", "存款", "转账", "盘点单保存"}) {
        const Outcome o = w.at(QString::fromUtf8(writer))(Names{})();
        EXPECT_TRUE(o.posted) << writer << shown(o).toStdString();
    }
    // A factory repair case for the fixture's customer and part 00001, registered after the
    // rename.
    FactoryRepair::Case c;
    c.customer = QStringLiteral("鸿运车行");
    c.partId = QStringLiteral("00001");
    c.partName = QStringLiteral("刹车片");
    c.date = Day;
    FactoryRepair::registerCase(dm(), c);
    PartCatalog::PartRecord part;
    part.P_ID = QStringLiteral("P77");
    part.P_Name = QStringLiteral("滤芯");
    part.P_Specifications = QStringLiteral("00000001");
    // A new part added with an opening stock of 3 at 2 in Main; nullopt means it was added.
    ASSERT_EQ(PartCatalog::add(dm(), part, PartCatalog::OpeningStock{3, C("2"), Main}), std::nullopt);

    const QStringList renamed{QStringLiteral("李四")};
    // The opening stock's movement row names the new operator.
    EXPECT_EQ(Sql::texts(db(), QStringLiteral("select U_Name from StockChange where P_ID='P77'")), renamed)
        << "the opening stock of a part added";
    // Rows without an operator name are left out, so each table must show only the new name.
    for (const char* table : {"Fy_Sr_jl", "Xj_Yh_jl", "StockPD", "FcWx"})
        EXPECT_EQ(Sql::texts(db(), QStringLiteral("select distinct U_Name from %1 where U_Name<>''")
                                       .arg(QString::fromLatin1(table))),
                  renamed)
            << table;
}

} // namespace
