// One operator at two counters: two copies of the program on one account
// set, each a data module of its own, both logged in as the same operator
// (and, once, as two operators). Both forms of a kind open at once and show
// the same number; each counter enters its own line and saves. Each document
// must hold exactly its counter's line, the stock and the partner's balance
// must move once for each, and the second save stores under the next free
// number.

#include "docnumbers.h"
#include "estimates.h"
#include "ledgerinvariants.h"
#include "messages.h"
#include "partpicker.h"
#include "purchase.h"
#include "repairitems.h"
#include "repairorder.h"
#include "salesdocument.h"
#include "scratchlines.h"
#include "shoptest.h"
#include "stockcount.h"
#include "stockdocument.h"

#include <QSqlQuery>
#include <cmath>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Runs every document kind in a table through one routine that plays two forms opened at once and
// saved one after the other, each on its own data module. Each Kind entry bundles how its form
// gets a number, how a line is staged under the form's key, how the document is saved and how its
// stored lines are read back, plus the expected signs for stock and partner balance.
// bothCountersSave fetches both keys and both numbers before either counter stages or saves. It
// then checks the stored numbers, held lines, stock, balance, emptied scratch tables and ledger
// invariants. The kinds run in table order on one database, so each run reads its starting stock
// and balance afresh.
const QString Main = QStringLiteral("总库");
const QString Branch = QStringLiteral("分库");
const QString Handler = QStringLiteral("张三");
const QString Cash = QStringLiteral("现金");
const QString Supplier = QStringLiteral("00001");
const QString Customer = QStringLiteral("00002");
// Every document is dated this day; the sale's due date and the repair's pickup date are derived
// from it.
const QDate Day(2024, 3, 5);
const QTime Opened(9, 0, 30); // both forms open within this second
const QTime Saved(9, 5, 0);

// What a counter enters: one line.
struct Entry {
    QString part; // a part, or a repair item for labour lines
    double qty;
    Currency price;
};

// Which partner's balance a kind moves, if any.
enum class Partner { None, Supplier, Customer };

// A kind of document as its form numbers, stages and saves it.
struct Kind {
    // Used in SCOPED_TRACE, so a failure names the kind.
    const char* name;
    // The number the form shows when it opens.
    std::function<QString(TDM&)> number;
    // A line as the form's picker leaves it under the form's key.
    std::function<void(TDM&, const QString& key, const Entry&)> stage;
    // "保存": the number the document was stored under.
    std::function<QString(TDM&, const QString& number, const QString& key)> save;
    // The lines the stored document holds: "part:quantity".
    std::function<QStringList(const QSqlDatabase&, const QString& number)> held;
    int stockSign;   // 总库 moves by this × the quantity (0: no stock effect)
    Partner partner; // whose balance moves by balanceSign × the amount
    int balanceSign;
    bool linesStay = false; // the form keeps its lines after the save (an estimate)
};

// Queues four yes answers, so the questions a post or correction asks are answered yes.
ScriptedMessages yes() {
    ScriptedMessages m;
    for (int i = 0; i < 4; ++i)
        m.answer(true);
    return m;
}

void stageLine(TDM& dm, const QString& key, const Entry& e) {
    // Writes the line straight into the scratch lines under the key and the operator's name.
    ScratchLines::add(dm.db(), key, dm.context().OperatorName, e.part, e.qty, e.price);
}

// Through the part picker: staged in T_Table1, moved into the form's lines.
void pickLine(TDM& dm, const QString& key, const Entry& e, Pickers::PartRequest::Mode mode) {
    // The picker is told the customer and 总库; the mode chooses which form it stages for.
    Pickers::PartRequest r;
    r.mode = mode;
    r.linesKey = key;
    r.partnerId = Customer;
    r.warehouse = Main;
    PartPicker picker(dm, r);
    // Offers the part from the full parts list, stages it at the entry's price and quantity, then
    // saves; nullopt from the save means the move into the form's lines went through.
    picker.stage(picker.offer(e.part, PartPicker::List::AllParts), e.price, e.qty);
    ASSERT_EQ(picker.save(), std::nullopt);
}

// Through the repair-item picker: staged in T_Table1, moved as labour lines.
void pickLabour(TDM& dm, const QString& key, const Entry& e) {
    // saveStaged moves the staged item under the key into the form's lines.
    RepairItems::stage(dm.db(), key, dm.context().OperatorName, e.part, e.qty, e.price);
    ASSERT_EQ(RepairItems::saveStaged(dm.db(), key), std::nullopt);
}

QStringList rows(const QSqlDatabase& db, const QString& sql, const QString& number) {
    QSqlQuery q = Sql::exec(db, sql, {number});
    QStringList out;
    while (q.next())
        out << q.value(0).toString() + QLatin1Char(':') + Quantity::toText(std::abs(q.value(1).toDouble()));
    return out;
}

QStringList movements(const QSqlDatabase& db, const QString& number) {
    // Only 总库 rows count, so a transfer's arriving side in 分库 is not listed and each transfer line
    // shows once.
    return rows(
        db, QStringLiteral("select P_ID,Sl from StockChange where id=:v0 and W_Name='总库' order by Auto_ID"),
        number);
}

QString purchase(TDM& dm, Purchase::Kind kind, const QString& number, const QString& key) {
    // Every purchase goes to the same supplier and warehouse with cash settlement; only the kind,
    // number and key differ.
    Purchase::PurchaseHeader h;
    h.kind = kind;
    h.number = number;
    h.linesKey = key;
    h.date = Day;
    h.supplierId = Supplier;
    h.supplierName = QStringLiteral("华通汽配");
    h.warehouse = Main;
    h.handler = Handler;
    h.settlement = Cash;
    Purchase::PurchaseDocument doc = Purchase::load(dm.db(), h);
    ScriptedMessages m = yes();
    const Purchase::PostResult r = Purchase::post(dm, doc, m, Saved);
    EXPECT_EQ(r.status, Purchase::PostResult::Status::Posted) << r.error.toStdString();
    // The number actually stored, which the caller compares with the one the form showed.
    return r.number;
}

QString sale(TDM& dm, Sales::Kind kind, const QString& number, const QString& key) {
    Sales::SalesHeader h;
    h.number = number;
    h.linesKey = key;
    h.date = Day;
    h.customerId = Customer;
    h.customerName = QStringLiteral("鸿运车行");
    h.warehouse = Main;
    h.handler = Handler;
    h.settlement = Cash;
    // A due date one month after the sale's day.
    h.dueDate = Day.addMonths(1);
    Sales::SalesDocument doc = Sales::load(dm.db(), kind, h);
    ScriptedMessages m = yes();
    const Sales::PostResult r = Sales::post(dm, doc, m, Saved);
    EXPECT_EQ(r.status, Sales::PostResult::Status::Posted) << r.error.toStdString();
    return r.number;
}

Repair::RepairOrder repairOrder(TDM& dm, const QString& number, const QString& key) {
    Repair::RepairHeader h;
    h.number = number;
    h.linesKey = key;
    h.date = Day;
    h.pickupDate = Day;
    h.customerId = Customer;
    h.customerName = QStringLiteral("鸿运车行");
    h.warehouse = Main;
    h.handler = Handler;
    h.settlement = Cash;
    // Loads the lines under the key into the order without posting it, so the draft kind can store
    // it instead.
    return Repair::load(dm.db(), h);
}

QString repair(TDM& dm, const QString& number, const QString& key) {
    Repair::RepairOrder order = repairOrder(dm, number, key);
    ScriptedMessages m = yes();
    const Repair::PostResult r = Repair::post(dm, order, m, Saved);
    EXPECT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
    return r.number;
}

// Transfers leave 总库 for 分库; a loss or gain has no receiving warehouse.
QString stockDocument(TDM& dm, StockDocument::Kind kind, const QString& number, const QString& key) {
    StockDocument::Header h;
    h.kind = kind;
    h.number = number;
    h.linesKey = key;
    h.date = Day;
    h.warehouse = Main;
    if (kind == StockDocument::Kind::Transfer) h.receiving = Branch;
    h.handler = Handler;
    StockDocument::Document doc = StockDocument::load(dm.db(), h);
    ScriptedMessages m = yes();
    const StockDocument::PostResult r = StockDocument::post(dm, doc, m, Saved);
    EXPECT_EQ(r.status, StockDocument::PostResult::Status::Posted) << r.error.toStdString();
    return r.number;
}

StockCount::Sheet sheet(const QString& number) {
    StockCount::Sheet s;
    s.number = number;
    s.warehouse = Main;
    s.date = Day;
    // A sheet with the empty scope, matching the count the table's last kind creates empty.
    s.scope = StockCount::EmptyScope;
    s.handler = Handler;
    return s;
}

std::vector<Kind> kinds() {
    using PKind = Purchase::Kind;
    using SKind = Sales::Kind;
    using DKind = StockDocument::Kind;
    // Purchases stage lines straight into the scratch lines, and the supplier's balance follows
    // balanceSign.
    const auto purchaseKind = [](const char* name, PKind k, int stockSign, int balanceSign) {
        return Kind{name,
                    [k](TDM& dm) { return *Purchase::nextNumber(dm.db(), k, Day, dm.context()); },
                    stageLine,
                    [k](TDM& dm, const QString& n, const QString& key) { return purchase(dm, k, n, key); },
                    movements,
                    stockSign,
                    Partner::Supplier,
                    balanceSign};
    };
    // Sales take their staging routine as a parameter, so one sale kind can go through the part
    // picker.
    const auto saleKind = [](const char* name, SKind k, int stockSign, int balanceSign,
                             std::function<void(TDM&, const QString&, const Entry&)> stage) {
        return Kind{name,
                    [k](TDM& dm) { return *Sales::nextNumber(dm.db(), k, Day, dm.context()); },
                    std::move(stage),
                    [k](TDM& dm, const QString& n, const QString& key) { return sale(dm, k, n, key); },
                    movements,
                    stockSign,
                    Partner::Customer,
                    balanceSign};
    };
    // Stock documents move no partner balance.
    const auto stockKind = [](const char* name, DKind k, int stockSign) {
        return Kind{name,
                    [k](TDM& dm) { return *StockDocument::nextNumber(dm.db(), k, Day, dm.context()); },
                    stageLine,
                    [k](TDM& dm, const QString& n, const QString& key) { return stockDocument(dm, k, n, key); },
                    movements,
                    stockSign,
                    Partner::None,
                    0};
    };
    // Repair numbers are taken with the Opened time as well as the day.
    const auto repairNumber = [](TDM& dm) { return Repair::nextNumber(dm.db(), Day, Opened); };
    // A purchase adds 1 and 2 to 总库 and 50 to the supplier, and its return takes them off; a sale
    // takes the stock and adds 50 to the customer, and a sales return does the reverse.
    return {
        purchaseKind("配件入库单", PKind::Purchase, +1, +1),
        purchaseKind("配件退货", PKind::Return, -1, -1),
        saleKind("配件销售", SKind::Sale, -1, +1, stageLine),
        saleKind("销售退货", SKind::Return, +1, -1, stageLine),
        saleKind("配件销售，配件由选择配件暂存（T_Table1）", SKind::Sale, -1, +1,
                 [](TDM& dm, const QString& key, const Entry& e) {
                     pickLine(dm, key, e, Pickers::PartRequest::Mode::Sales);
                 }),
        Kind{"维修单", repairNumber,
             [](TDM& dm, const QString& key, const Entry& e) {
                 pickLine(dm, key, e, Pickers::PartRequest::Mode::RepairOrder);
             },
             repair, movements, -1, Partner::Customer, +1},
        Kind{"维修单，维修项目由选择维修项目暂存（T_Table1）", repairNumber, pickLabour, repair,
             [](const QSqlDatabase& db, const QString& n) {
                 // Labour lines are looked up in every warehouse, with no 总库 filter, and this kind
                 // expects no stock change.
                 return rows(
                     db, QStringLiteral("select P_ID,Sl from StockChange where id=:v0 order by Auto_ID"), n);
             },
             0, Partner::Customer, +1},
        Kind{"维修单暂存", repairNumber, stageLine,
             [](TDM& dm, const QString& n, const QString& key) {
                 // The draft is saved, not posted, and its lines are read back from TempSheet.
                 const Repair::DraftResult r = Repair::saveDraft(dm.db(), repairOrder(dm, n, key), Saved);
                 EXPECT_EQ(r.error, QString());
                 return r.number;
             },
             [](const QSqlDatabase& db, const QString& n) {
                 return rows(db, QStringLiteral("select P_ID,sl from TempSheet where id=:v0 order by rowid"),
                             n);
             },
             0, Partner::None, 0},
        Kind{"估价单", [](TDM& dm) { return Estimates::nextNumber(dm.db(), Day, Opened); },
             [](TDM& dm, const QString& key, const Entry& e) {
                 pickLine(dm, key, e, Pickers::PartRequest::Mode::Estimate);
             },
             [](TDM& dm, const QString& n, const QString& key) {
                 Estimates::EstimateHeader h;
                 h.number = n;
                 h.linesKey = key;
                 h.date = Day;
                 h.customerId = Customer;
                 h.customerName = QStringLiteral("鸿运车行");
                 h.handler = Handler;
                 // An estimate is stored in Quotations; the form keeps its lines afterwards, which
                 // linesStay covers.
                 const Estimates::SaveResult r = Estimates::save(dm.db(), h, Saved);
                 EXPECT_TRUE(r.ok()) << r.error.toStdString();
                 return r.number;
             },
             [](const QSqlDatabase& db, const QString& n) {
                 return rows(
                     db, QStringLiteral("select P_ID,sl from Quotations where id=:v0 order by Auto_ID"), n);
             },
             0, Partner::None, 0, true},
        stockKind("库存调拔单", DKind::Transfer, -1),
        stockKind("报损单", DKind::Loss, -1),
        stockKind("报溢单", DKind::Overflow, +1),
        Kind{"盘点单（新建空盘点单）与修正库存",
             [](TDM& dm) {
                 // The number of a newly created empty sheet is what the form shows.
                 return StockCount::createEmpty(dm.db(), Main, QDateTime(Day, Opened)).sheet.number;
             },
             // The picker leaves the count (book quantity less the entry's) with the book quantity.
             [](TDM& dm, const QString& key, const Entry& e) {
                 // The counted figure is the book quantity less the entry's: with a book quantity
                 // of 1000 and an entry of 1 the count is 999, so the correction books a loss of
                 // 1.
                 const double book =
                     Sql::scalar(dm.db(),
                                 QStringLiteral("select Part_SL from Stock where P_ID=:v0 and W_Name=:v1"),
                                 {e.part, Main})
                         .toDouble();
                 Sql::exec(dm.db(),
                           QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,Part_SL) "
                                          "values(:v0,:v1,:v2,:v3,:v4,:v5)"),
                           {key, e.part, book - e.qty, e.price.toVariant(), dm.context().OperatorName, book});
             },
             [](TDM& dm, const QString& n, const QString& key) {
                 StockCount::Sheet s = sheet(n);
                 // The picked rows under the key become the sheet's lines before the correction.
                 StockCount::addPickedLines(dm.db(), s, key, QDateTime(Day, Saved));
                 ScriptedMessages m = yes();
                 const StockCount::CorrectionResult r = StockCount::correct(dm, s, m, QDateTime(Day, Saved));
                 EXPECT_EQ(r.status, StockCount::CorrectionResult::Status::Corrected)
                     << r.error.toStdString();
                 return s.number;
             },
             [](const QSqlDatabase& db, const QString& n) {
                 // Part_SL − PD_SL is the book quantity less the counted one, which is the entry's
                 // quantity again.
                 return rows(
                     db, QStringLiteral("select P_ID,Part_SL-PD_SL from StockPD where pd_id=:v0 order by id"),
                     n);
             },
             -1, Partner::None, 0},
    };
}

class TwoCountersTest : public ShopTest {
protected:
    // Sets up one supplier, one customer, two warehouses, two parts, two repair items, one handler
    // and cash, plus a second user for the two-operator test; each part starts with 1000 at 5 in
    // 总库.
    TwoCountersTest() {
        exec("insert into ProvideBasic(Provide_id,Provide_Name,Provide_Money,mr) "
             "values('00001','华通汽配',0,1)");
        exec("insert into CustomerBasic(C_ID,C_Name,C_Money,C_Stop,mr,C_ZT) "
             "values('00002','鸿运车行',0,0,0,'维修客户')");
        exec("insert into WareBasic(id,W_Name) values('080000','总库')");
        exec("insert into WareBasic(id,W_Name) values('080001','分库')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00001','刹车片','套')");
        exec("insert into PartBasic(P_ID,P_Name,P_Unit) values('00002','机油滤清器','个')");
        exec("insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense,R_FetchMoney) "
             "values('R01','换刹车片',1,10,0)");
        exec("insert into RepairBasic(R_ID,R_Name,Man_Haur,R_Expense,R_FetchMoney) "
             "values('R02','保养',1,20,0)");
        exec("insert into PersonnelBasic(Personnel_id,Personnel_Name,Personnel_Stop) "
             "values('00001','张三',0)");
        exec("insert into Settlement(Settlement,S_Money) values('现金',0)");
        exec("insert into Users(id,U_Name,U_Pass) values('02','lisi','')");
        holdStock(QStringLiteral("00001"), Main, 1000, "5");
        holdStock(QStringLiteral("00002"), Main, 1000, "5");
        for (QString& rights : ctx().OperatorRights)
            rights = QString(60, QLatin1Char('1'));
    }

    Currency balance(Partner p) {
        switch (p) {
        case Partner::Supplier:
            return supplierBalance(Supplier);
        case Partner::Customer:
            return customerBalance(Customer);
        case Partner::None:
            break;
        }
        // Kinds with no partner compare two default values, so their balance check always passes.
        return {};
    }

    // Both counters open the kind's form, enter a line each and save: the
    // first counter 00001 × 1 at 10, the second 00002 × 2 at 20.
    void bothCountersSave(const Kind& k, TDM& second, bool sameOperator) {
        SCOPED_TRACE(k.name);
        TDM& first = dm();
        // Repair kinds that move no stock take labour, so they enter the repair items R01 and R02
        // instead of parts.
        const bool labour = k.stockSign == 0 && k.partner == Partner::Customer;
        const Entry one{labour ? QStringLiteral("R01") : QStringLiteral("00001"), 1, C("10")};
        const Entry two{labour ? QStringLiteral("R02") : QStringLiteral("00002"), 2, C("20")};
        const double stock1 = stockQty(QStringLiteral("00001"), Main);
        const double stock2 = stockQty(QStringLiteral("00002"), Main);
        // The starting figures are read for each run, since earlier kinds have already moved stock
        // and balances.
        const Currency owed = balance(k.partner);

        // Both keys and both numbers are fetched before any line is staged, as when two forms open
        // together.
        const QString key1 = first.newLinesKey();
        const QString key2 = second.newLinesKey();
        const QString shown1 = k.number(first);
        const QString shown2 = k.number(second);
        if (sameOperator) EXPECT_EQ(shown1, shown2); // what made the lines shared
        k.stage(first, key1, one);
        k.stage(second, key2, two);
        // The first counter saves first, so it keeps the shown number.
        const QString stored1 = k.save(first, shown1, key1);
        const QString stored2 = k.save(second, shown2, key2);

        EXPECT_EQ(stored1, shown1);
        // The second save must not reuse the first's number, and when the shown numbers already
        // differed it keeps its own.
        EXPECT_NE(stored2, stored1);
        if (shown2 != shown1) EXPECT_EQ(stored2, shown2);
        EXPECT_EQ(k.held(db(), stored1), QStringList{one.part + QStringLiteral(":1")});
        EXPECT_EQ(k.held(db(), stored2), QStringList{two.part + QStringLiteral(":2")});
        // Stock moves by the sign times 1 and 2, and the balance by 1 × 10 + 2 × 20 = 50 times its
        // sign.
        EXPECT_EQ(stockQty(QStringLiteral("00001"), Main), stock1 + k.stockSign * 1);
        EXPECT_EQ(stockQty(QStringLiteral("00002"), Main), stock2 + k.stockSign * 2);
        EXPECT_EQ(balance(k.partner), owed + C("50") * k.balanceSign);
        // An estimate's lines stay in T_Table, one under each key, and they are cleared here so
        // that the next check holds for every kind.
        if (k.linesStay) {
            EXPECT_EQ(ScratchLines::read(db(), key1).size(), 1u);
            EXPECT_EQ(ScratchLines::read(db(), key2).size(), 1u);
            exec("delete from T_Table");
        }
        EXPECT_EQ(count("select count(*) from T_Table"), 0);
        EXPECT_EQ(count("select count(*) from T_Table1"), 0);
        EXPECT_TRUE(LedgerInvariants::hold(db()));
    }
};

TEST_F(TwoCountersTest, OneOperatorAtTwoCountersPostsEachDocumentOnceWithItsOwnLines) {
    // A second data module on the same account set, logged in as the same operator.
    std::unique_ptr<TDM> second = set.anotherCopy();
    for (const Kind& k : kinds())
        bothCountersSave(k, *second, true);
}

TEST_F(TwoCountersTest, TwoOperatorsAtTwoCountersPostEachDocumentOnceWithItsOwnLines) {
    // A second data module logged in as lisi, user 02, whom the constructor added.
    std::unique_ptr<TDM> second = set.anotherCopy(QStringLiteral("lisi"), QStringLiteral("02"));
    for (const Kind& k : kinds())
        bothCountersSave(k, *second, false);
}

} // namespace
