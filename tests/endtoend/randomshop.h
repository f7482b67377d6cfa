#pragma once

// A random business on a shop: postings of every kind with random parts,
// quantities (fractions too), prices to four decimals, part payments,
// discounts, settlements over random documents and reversals of random
// documents, in random order, negative stock allowed in three steps of four
// (a posting refused for want of stock writes nothing). Discounts, opening
// balances, expenses and transfers are handed to the logic with four
// decimals at times; what changes hands is stored in whole cents. After
// every step the books hold, every balance and every amount that changed
// hands is whole cents, and the stock, the partners' balances and the cash
// and bank accounts equal a model the test keeps of its own: each posted
// document's effect, taken away again when it is reversed. The model also
// keeps every Stock row's moving-average cost, each sale's, return's and
// repair order's cost of goods, the profit statement's lines, and each
// document's received (paid) amount and discount as the receipts and
// payments share their cash and discount out over the documents ticked,
// the discount first. The number of steps is
// PARTSHOP_RANDOM_STEPS (250 unless set); the business is the same at every
// run unless PARTSHOP_RANDOM_SEED names another seed, or is "random" for a
// new one.

#include "shopyear.h"

#include "businessreport.h"
#include "cashbank.h"
#include "customers.h"
#include "estimates.h"
#include "expenses.h"
#include "journal.h"
#include "moneyitems.h"
#include "payables.h"
#include "profitstatement.h"
#include "receivables.h"
#include "stockquery.h"
#include "suppliers.h"

#include <algorithm>
#include <cmath>
#include <random>

inline int envNumber(const char* name, int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariable(name).toInt(&ok);
    return ok && n > 0 ? n : fallback;
}

using StockKey = QPair<QString, QString>; // part, warehouse

// What one posted document did, as the model books it.
struct Effect {
    enum class Kind {
        Purchase,
        PurchaseReturn,
        Sale,
        SaleReturn,
        Repair,
        Transfer,
        Loss,
        Gain,
        CountLoss,
        CountGain
    };
    Kind kind;
    QString warehouse;                              // of a note: the warehouse the reversal names
    std::vector<std::pair<StockKey, double>> stock; // changes of stock
    QString partner;                                // "S…" or "C…" + code; empty: none
    Currency debt;                                  // added to the partner's balance
    QString account;
    Currency cash; // added to the account
    // Its share of the profit statement, taken away again with it.
    Currency salesCost; // its cost of goods: Σ booked cost × Sl (XS_CB)
    Currency gain;      // overflow lines at their price
    Currency loss;      // loss lines at their price
    Currency margin;    // purchase return lines: refund less the cost they left at
    // What a unit of each of its stock changes was worth in the stock value,
    // in the order of `stock`: a purchase's or a transfer's receiving line its
    // price, every other line the cost it was booked at.
    std::vector<Currency> worth;
};

// A document header as the model holds it: what is due, what was received
// (paid) and the discount, signed as stored; a receipt's (payment's) header
// holds the cash and discount it did not allocate.
struct ModelDocument {
    bool customer = false;
    QString partner;
    QString stamp; // Date_Time: the list of open documents runs by it, then by number
    int kind = 0;  // dj_zt
    Currency due, paid, discount;
    Currency open() const { return due - paid - discount; }
};

// What one receipt (payment) gave one document.
struct Allotment {
    QString receipt;
    Currency cash, discount;
};

class RandomShop : public ShopYear {
protected:
    RandomShop() {
        ctx().AllowNegativeStock = true;
        ctx().StockShortWarn = false;
        cash_[QStringLiteral("现金")] = C("1000");
        cash_[QStringLiteral("银行")] = C("5000");
        EXPECT_FALSE(MoneyItems::add(db(), MoneyItems::Kind::Expense, QStringLiteral("房租"), {}));
        EXPECT_FALSE(MoneyItems::add(db(), MoneyItems::Kind::Income, QStringLiteral("废品回收"), {}));
        // A supplier and a customer who start with a balance.
        Suppliers::SupplierRecord s;
        s.Provide_id = QStringLiteral("00003");
        s.Provide_Name = QStringLiteral("远东汽配");
        s.Provide_Qcje = C("1000");
        EXPECT_FALSE(Suppliers::add(db(), s, QDateTime(QDate(2023, 12, 31), QTime(9, 0, 0))));
        Customers::CustomerRecord c;
        c.C_ID = QStringLiteral("00003");
        c.C_Name = QStringLiteral("快修店");
        c.C_Type = QStringLiteral("00000001");
        c.Customer_Qcje = C("-200");
        EXPECT_FALSE(Customers::add(db(), c, QDateTime(QDate(2023, 12, 31), QTime(9, 0, 0))));
        balance_["S00003"] = opening_["S00003"] = C("1000");
        balance_["C00003"] = opening_["C00003"] = C("-200");
        openingRow(false, C("1000"));
        openingRow(true, C("-200"));
    }

    // The partner's opening row: a balance owed is its amount due, a balance
    // in advance its amount paid.
    void openingRow(bool customer, Currency balance) {
        const QString id = customer ? QStringLiteral("SK20231231090000") : QStringLiteral("FK20231231090000");
        const bool owes = balance > Currency();
        document(id, {customer,
                      QStringLiteral("00003"),
                      QStringLiteral("2023-12-31 09:00:00"),
                      3,
                      owes ? balance : Currency(),
                      owes ? Currency() : -balance,
                      {}});
    }

    QString partner() { return any<QString>({"00001", "00002", "00003"}); }
    QString nameOf(bool customer, const QString& code) {
        return customer
                   ? Sql::scalar(db(), QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0"),
                                 {code})
                         .toString()
                   : Sql::scalar(db(),
                                 QStringLiteral("select Provide_Name from ProvideBasic where Provide_id=:v0"),
                                 {code})
                         .toString();
    }

    // A new opening balance for a partner who started with one: taken while
    // the balance is still the opening balance, ignored once it moved.
    void opening() {
        const bool customer = pick(2);
        // Four decimals at times: the balance is kept in whole cents.
        const Currency typed = Currency::fromRaw((pick(100001) - 50000) * 100 + pick(2) * pick(100));
        const Currency balance = typed.toCents();
        const QString key = customer ? QStringLiteral("C00003") : QStringLiteral("S00003");
        if (customer) {
            Customers::CustomerRecord c = *Customers::load(db(), QStringLiteral("00003"));
            EXPECT_EQ(c.openingLocked, balance_[key] != opening_[key]);
            c.Customer_Qcje = typed;
            ASSERT_FALSE(Customers::modify(db(), c, QDateTime(today(), now())));
        } else {
            Suppliers::SupplierRecord s = *Suppliers::load(db(), QStringLiteral("00003"));
            EXPECT_EQ(s.openingLocked, balance_[key] != opening_[key]);
            s.Provide_Qcje = typed;
            ASSERT_FALSE(Suppliers::modify(db(), s, QDateTime(today(), now())));
        }
        if (balance_[key] == opening_[key]) {
            balance_[key] = opening_[key] = balance;
            openingRow(customer, balance);
        }
    }

    std::mt19937 random{1};
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
    template <typename T> const T& any(const std::vector<T>& v) {
        return v[std::size_t(pick(int(v.size())))];
    }

    QString part() { return any<QString>({"00001", "00002", "00003"}); }
    QString ware() { return any<QString>({"总库", "分库"}); }
    QString account() { return any<QString>({"现金", "银行"}); }
    double quantity(bool whole = false) {
        return whole ? double(1 + pick(4)) : any<double>({1, 2, 3, 0.5, 1.25, 10});
    }
    Currency price() {
        return pick(3) == 0 ? Currency::fromRaw(1 + pick(2000000))
                            : Currency::fromRaw((1 + pick(20000)) * 100);
    }
    // An amount of at least 0.01 with four decimals at times (whole cents once stored).
    Currency amount4() { return Currency::fromRaw((1 + pick(10000)) * 100 + pick(2) * pick(100)); }
    // A part of `due` (two decimals), and a discount (four decimals, whole
    // cents once posted) that leaves no debt below 0.
    std::pair<Currency, Currency> paidAndDiscount(Currency due) {
        Currency paid = Currency::fromRaw(due.raw() * pick(5) / 4 / 100 * 100);
        Currency discount = Currency::fromRaw(pick(3) == 0 ? pick(50000) : 0);
        if (paid + discount > due) discount = due - paid;
        return {paid, discount};
    }
    QDate today() { return QDate(2024, 1, 1).addDays((step_ / 3) % 366); } // within 2024
    QTime now() { return QTime(8, 0, 0).addSecs(step_ * 7); }

    std::vector<ScratchLine> lines(const QString& linesKey, bool whole = false) {
        const int n = 1 + pick(3);
        for (int i = 0; i < n; ++i)
            ScratchLines::add(db(), linesKey, ctx().OperatorName, part(), quantity(whole), price(), {});
        return ScratchLines::read(db(), linesKey);
    }

    // ---- The model's average costs ----

    // The stock on hand of a part in a warehouse while a document's lines are
    // booked: the model's stock and what the document's earlier lines moved.
    using Moved = QMap<StockKey, double>;
    double onHand(const Moved& moved, const StockKey& key) const {
        return Quantity::add(stock_.value(key), moved.value(key));
    }

    // One line through the model's stock rows; returns the cost it books. A
    // purchase or a transfer's receiving line (`receipt`) takes the moving
    // average (|q| × c + |price × n|) / (|q| + |n|) into a row that exists; a
    // part without a row gets one at the line price (a transfer's receiving
    // row at `newRowCost`, the sending warehouse's cost), which the line also
    // books; every other line books the row's cost and leaves it.
    Currency move(Moved& moved, const StockKey& key, bool receipt, Currency price, double change,
                  std::optional<Currency> newRowCost = std::nullopt) {
        Currency booked = price;
        const auto row = cost_.find(key);
        if (row == cost_.end()) {
            cost_[key] = newRowCost.value_or(price);
        } else if (receipt) {
            const double q = std::fabs(onHand(moved, key));
            const double n = std::fabs(change);
            const Currency amount = (price * n).abs(); // price × quantity, four decimals
            booked =
                Quantity::sumIsZero(q, n) ? Currency() : (row.value() * q + amount) / Quantity::add(q, n);
            row.value() = booked;
        } else {
            booked = row.value();
        }
        moved[key] = Quantity::add(moved.value(key), change);
        return booked;
    }

    // The average cost of a row holding `held` at `cost` once a stock change
    // worth `worth` a unit is undone: what came in takes its value out while
    // the quantity and the value left are above zero (else the cost stays);
    // what went out comes back by the moving average of a receipt.
    static Currency costUndoing(double held, Currency cost, double change, Currency worth) {
        if (change > 0) {
            const double left = Quantity::add(held, -change);
            const Currency valueLeft = cost * held - worth * change;
            return left > 0 && valueLeft > Currency() ? valueLeft / left : cost;
        }
        if (change < 0) {
            const double q = std::fabs(held);
            const double n = -change;
            return Quantity::sumIsZero(q, n) ? Currency()
                                             : (cost * q + (worth * n).abs()) / Quantity::add(q, n);
        }
        return cost;
    }

    QString stamp() {
        return today().toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
               now().toString(QStringLiteral("HH:mm:ss"));
    }
    static Currency dueOf(const std::vector<ScratchLine>& ls) {
        Currency due;
        for (const ScratchLine& l : ls)
            due += Currency::lineAmount(l.price, l.qty);
        return due;
    }

    // ---- The postings, each with its effect on the model ----

    void purchase(bool isReturn) {
        Purchase::PurchaseHeader h;
        h.kind = isReturn ? Purchase::Kind::Return : Purchase::Kind::Purchase;
        h.number = *Purchase::nextNumber(db(), h.kind, today(), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = today();
        h.supplierId = partner();
        h.supplierName = nameOf(false, h.supplierId);
        h.warehouse = ware();
        h.handler = QStringLiteral("张三");
        h.settlement = account();
        lines(h.linesKey);
        Purchase::PurchaseDocument doc = Purchase::load(db(), h);
        std::tie(doc.header.paid, doc.header.discount) = paidAndDiscount(doc.payable());
        const Currency paid = doc.header.paid.toCents(), discount = doc.header.discount.toCents();
        ScriptedMessages m;
        const Purchase::PostResult r = Purchase::post(dm(), doc, m, now());
        if (refusedForShortage(r.status == Purchase::PostResult::Status::Short, m,
                               Purchase::ShortageRefusalText, h.linesKey))
            return;
        ASSERT_EQ(r.status, Purchase::PostResult::Status::Posted) << r.error.toStdString();
        const int sign = isReturn ? -1 : 1;
        Effect e{isReturn ? Effect::Kind::PurchaseReturn : Effect::Kind::Purchase,
                 h.warehouse,
                 {},
                 "S" + h.supplierId,
                 (doc.payable() - doc.header.paid - doc.header.discount) * double(sign),
                 h.settlement,
                 doc.header.paid * double(-sign)};
        Moved moved;
        for (const ScratchLine& l : doc.lines) {
            const StockKey key{l.partId, h.warehouse};
            e.stock.push_back({key, l.qty * sign});
            const Currency booked = move(moved, key, !isReturn, l.price, l.qty * sign);
            e.worth.push_back(isReturn ? booked : l.price);
            if (isReturn) e.margin += Currency::lineAmount(l.price, l.qty) - booked * l.qty;
        }
        document(r.number, {false, h.supplierId, stamp(), isReturn ? 2 : 1, dueOf(doc.lines) * double(sign),
                            paid * double(sign), discount * double(sign)});
        book(r.number, e);
    }

    void sale(bool isReturn) {
        const Sales::Kind kind = isReturn ? Sales::Kind::Return : Sales::Kind::Sale;
        Sales::SalesHeader h;
        h.number = *Sales::nextNumber(db(), kind, today(), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = today();
        h.customerId = partner();
        h.customerName = nameOf(true, h.customerId);
        h.warehouse = ware();
        h.handler = QStringLiteral("张三");
        h.settlement = account();
        h.dueDate = today().addMonths(1);
        lines(h.linesKey);
        Sales::SalesDocument doc = Sales::load(db(), kind, h);
        std::tie(doc.header.received, doc.header.discount) = paidAndDiscount(doc.due());
        const Currency received = doc.header.received.toCents(), discount = doc.header.discount.toCents();
        ScriptedMessages m;
        const Sales::PostResult r = Sales::post(dm(), doc, m, now());
        if (refusedForShortage(r.status == Sales::PostResult::Status::Short, m, Sales::ShortageRefusalText,
                               h.linesKey))
            return;
        ASSERT_EQ(r.status, Sales::PostResult::Status::Posted) << r.error.toStdString();
        const int sign = isReturn ? -1 : 1;
        Effect e{isReturn ? Effect::Kind::SaleReturn : Effect::Kind::Sale,
                 h.warehouse,
                 {},
                 "C" + h.customerId,
                 doc.debt() * double(sign),
                 h.settlement,
                 doc.header.received * double(sign)};
        Moved moved;
        for (const ScratchLine& l : doc.lines) {
            const StockKey key{l.partId, h.warehouse};
            e.stock.push_back({key, -l.qty * sign});
            e.worth.push_back(move(moved, key, false, l.price, -l.qty * sign));
            e.salesCost += e.worth.back() * (l.qty * sign);
        }
        const Currency due = dueOf(doc.lines);
        document(r.number, {true, h.customerId, stamp(), isReturn ? 2 : 1, due * double(sign),
                            received * double(sign), discount * double(sign)});
        book(r.number, e);
    }

    void repair() {
        Repair::RepairHeader h;
        h.number = Repair::nextNumber(db(), today(), now());
        h.linesKey = dm().newLinesKey();
        h.date = today();
        h.customerId = QStringLiteral("00002");
        h.customerName = customerName(h.customerId);
        h.pickupDate = today();
        h.warehouse = ware();
        h.handler = QStringLiteral("张三");
        h.settlement = account();
        h.otherCharges = Currency::fromRaw(pick(2) * 100000);
        // Every other order starts as an estimate, stored and then turned
        // into the order: its lines come back from the stored estimate.
        const bool fromEstimate = pick(2) == 0;
        Estimates::EstimateHeader estimate;
        estimate.number = fromEstimate ? Estimates::nextNumber(db(), today(), now()) : h.number;
        estimate.linesKey = fromEstimate ? dm().newLinesKey() : h.linesKey;
        lines(estimate.linesKey, true);
        const double hours = 0.5 * (1 + pick(4));
        const Currency charge = price();
        RepairItems::stage(db(), estimate.linesKey, ctx().OperatorName, QStringLiteral("R01"), hours, charge);
        ASSERT_FALSE(RepairItems::saveStaged(db(), estimate.linesKey));
        if (fromEstimate) {
            estimate.date = today();
            estimate.customerId = h.customerId;
            estimate.customerName = h.customerName;
            estimate.handler = h.handler;
            const Estimates::SaveResult saved = Estimates::save(db(), estimate, now());
            ASSERT_TRUE(saved.ok()) << saved.error.toStdString();
            exec("delete from T_Table where id=:v0", {estimate.linesKey});
            Estimates::copyToOrder(db(), saved.number, h.linesKey, ctx().OperatorName);
        }
        Repair::RepairOrder o = Repair::load(db(), h);
        std::tie(o.header.received, o.header.discount) = paidAndDiscount(o.total());
        const Currency received = o.header.received.toCents(), discount = o.header.discount.toCents();
        ScriptedMessages m;
        const Repair::PostResult r = Repair::post(dm(), o, m, now());
        if (refusedForShortage(r.status == Repair::PostResult::Status::Short, m, Repair::ShortageRefusalText,
                               h.linesKey))
            return;
        ASSERT_EQ(r.status, Repair::PostResult::Status::Posted) << r.error.toStdString();
        Effect e{Effect::Kind::Repair, h.warehouse,      {}, "C" + h.customerId, o.debt(),
                 h.settlement,         o.header.received};
        Moved moved;
        Currency total = Currency::lineAmount(charge, hours) + h.otherCharges.toCents();
        for (const Repair::PartLine& l : o.parts) {
            const StockKey key{l.partId, h.warehouse};
            e.stock.push_back({key, -l.qty});
            e.worth.push_back(move(moved, key, false, l.price, -l.qty));
            e.salesCost += e.worth.back() * l.qty;
            total += Currency::lineAmount(l.price, l.qty);
        }
        document(r.number, {true, h.customerId, stamp(), 4, total, received, discount});
        book(r.number, e);
    }

    void stockDocument(StockDocument::Kind kind) {
        StockDocument::Header h;
        h.kind = kind;
        h.number = *StockDocument::nextNumber(db(), kind, today(), ctx());
        h.linesKey = dm().newLinesKey();
        h.date = today();
        h.warehouse = ware();
        if (kind == StockDocument::Kind::Transfer)
            h.receiving =
                h.warehouse == QStringLiteral("总库") ? QStringLiteral("分库") : QStringLiteral("总库");
        h.handler = QStringLiteral("张三");
        const std::vector<ScratchLine> ls = lines(h.linesKey);
        StockDocument::Document doc = StockDocument::load(db(), h);
        ScriptedMessages m;
        const StockDocument::PostResult r = StockDocument::post(dm(), doc, m, now());
        if (refusedForShortage(r.status == StockDocument::PostResult::Status::Short, m,
                               StockDocument::config(kind).shortageRefusal, h.linesKey))
            return;
        ASSERT_EQ(r.status, StockDocument::PostResult::Status::Posted) << r.error.toStdString();
        Effect e{kind == StockDocument::Kind::Transfer ? Effect::Kind::Transfer
                 : kind == StockDocument::Kind::Loss   ? Effect::Kind::Loss
                                                       : Effect::Kind::Gain,
                 h.warehouse,
                 {},
                 {},
                 {},
                 {},
                 {}};
        Moved moved;
        for (const ScratchLine& l : ls) {
            const double out = kind == StockDocument::Kind::Overflow ? l.qty : -l.qty;
            e.stock.push_back({{l.partId, h.warehouse}, out});
            const Currency sent = move(moved, {l.partId, h.warehouse}, false, l.price, out);
            e.worth.push_back(sent);
            if (kind == StockDocument::Kind::Transfer) {
                e.stock.push_back({{l.partId, h.receiving}, l.qty});
                move(moved, {l.partId, h.receiving}, true, l.price, l.qty, sent);
                e.worth.push_back(l.price);
            }
            if (kind == StockDocument::Kind::Loss) e.loss += Currency::lineAmount(l.price, l.qty);
            if (kind == StockDocument::Kind::Overflow) e.gain += Currency::lineAmount(l.price, l.qty);
        }
        book(r.number, e);
    }

    void settle() {
        using namespace PartnerSettlement;
        const Side side = pick(2) ? Side::Customer : Side::Supplier;
        PaymentInput in;
        in.side = side;
        in.partnerId = partner();
        in.settlement = account();
        in.handler = QStringLiteral("张三");
        in.date = today();
        Allocation a(openDocuments(db(), side, in.partnerId));
        // The model's open documents of the partner, oldest first: sales and
        // repair orders, or purchases, that still owe something.
        std::vector<QString> open;
        for (const auto& [id, d] : docs_)
            if (d.customer == (side == Side::Customer) && d.partner == in.partnerId &&
                (d.kind == 1 || (d.customer && d.kind == 4)) && d.open() > Currency())
                open.push_back(id);
        std::sort(open.begin(), open.end(), [this](const QString& x, const QString& y) {
            return std::pair(docs_[x].stamp, x) < std::pair(docs_[y].stamp, y);
        });
        std::vector<QString> offered;
        for (const OpenDocument& d : a.documents())
            offered.push_back(d.id);
        ASSERT_EQ(offered, open);

        Currency cash = Currency::fromRaw(pick(30000) * 100);
        const Currency discount = Currency::fromRaw(pick(2) * pick(100000)); // taken in whole cents
        if (cash.isZero() && discount.isZero()) cash = Currency::fromUnits(1);
        a.setCash(cash);
        a.setDiscount(discount);
        std::vector<QString> ticked;
        for (std::size_t i = 0; i < a.documents().size(); ++i)
            if (pick(2)) {
                a.tick(i, true);
                ticked.push_back(open[i]);
            }
        ScriptedMessages yes;
        yes.answer(true);
        const PostResult r = post(dm(), in, a, yes, QDateTime(today(), now()));
        ASSERT_EQ(r.status, PostResult::Status::Posted) << r.error.toStdString();
        const QString partner = (side == Side::Customer ? "C" : "S") + in.partnerId;
        balance_[partner] -= cash + discount.toCents();
        cash_[in.settlement] += side == Side::Customer ? cash : -cash;

        // Each ticked document in list order takes what is left: the
        // discount first, up to what it owes, then cash into the room the
        // discount left. The rest stays on the receipt (payment).
        Currency restCash = cash;
        Currency restDiscount = discount.toCents();
        for (const QString& id : ticked) {
            ModelDocument& d = docs_[id];
            const Currency owes = d.open();
            const Currency byDiscount = std::min(owes, restDiscount);
            const Currency byCash = std::min(owes - byDiscount, restCash);
            if (byDiscount.isZero() && byCash.isZero()) continue;
            d.discount += byDiscount;
            d.paid += byCash;
            restDiscount -= byDiscount;
            restCash -= byCash;
            allotments_[id].push_back({r.number, byCash, byDiscount});
        }
        document(r.number, {side == Side::Customer, in.partnerId, r.stamp, 3, {}, restCash, restDiscount});
    }

    void count() {
        StockCount::FromStock request;
        request.warehouse = ware();
        StockCount::Created c = StockCount::createFromStock(db(), request, QDateTime(today(), now()));
        if (c.lines == 0) return;
        c.sheet.handler = QStringLiteral("张三");
        std::vector<std::pair<StockKey, double>> counted;
        std::vector<std::pair<qint64, QString>> lines;
        {
            // The lines are read to their end before any is counted.
            QSqlQuery q = Sql::exec(db(), QStringLiteral("select id,P_ID from StockPD where pd_id=:v0"),
                                    {c.sheet.number});
            while (q.next())
                lines.push_back({q.value(0).toLongLong(), q.value(1).toString()});
        }
        for (const auto& [id, part] : lines) {
            const double n = double(pick(6));
            ASSERT_FALSE(StockCount::setCounted(db(), id, n));
            counted.push_back({{part, request.warehouse}, n});
        }
        ScriptedMessages yes;
        yes.answer(true);
        const StockCount::CorrectionResult r =
            StockCount::correct(dm(), c.sheet, yes, QDateTime(today(), now()));
        ASSERT_EQ(r.status, StockCount::CorrectionResult::Status::Corrected) << r.error.toStdString();
        Effect loss{Effect::Kind::CountLoss, request.warehouse, {}, {}, {}, {}, {}};
        Effect gain{Effect::Kind::CountGain, request.warehouse, {}, {}, {}, {}, {}};
        for (const auto& [key, n] : counted) {
            const double change = Quantity::add(n, -stock_.value(key));
            if (Quantity::sumIsZero(change, 0)) continue;
            (change < 0 ? loss : gain).stock.push_back({key, change});
            (change < 0 ? loss : gain).worth.push_back(cost_.value(key));
            // The difference is booked at the row's cost, which it keeps.
            const Currency amount = Currency::lineAmount(cost_.value(key), std::fabs(change));
            (change < 0 ? loss.loss : gain.gain) += amount;
        }
        EXPECT_EQ(r.lossRows, int(loss.stock.size()));
        EXPECT_EQ(r.gainRows, int(gain.stock.size()));
        if (!loss.stock.empty()) book(r.lossNumber, loss);
        if (!gain.stock.empty()) book(r.gainNumber, gain);
    }

    // A record or a cash transfer made earlier is changed or deleted.
    void changeMoney() {
        if (!records_.empty() && pick(2)) {
            auto it = records_.begin();
            std::advance(it, pick(int(records_.size())));
            const auto [expense, account, amount] = it->second;
            const MoneyItems::Kind kind = expense ? MoneyItems::Kind::Expense : MoneyItems::Kind::Income;
            cash_[account] += expense ? amount : -amount;
            if (pick(3) == 0) {
                ASSERT_TRUE(MoneyRecords::remove(dm(), kind, it->first));
                records_.erase(it);
                return;
            }
            std::optional<MoneyRecords::MoneyRecord> r = MoneyRecords::load(db(), it->first);
            ASSERT_TRUE(r);
            r->amount = amount4();
            r->account = account == QStringLiteral("现金") ? QStringLiteral("银行") : QStringLiteral("现金");
            ASSERT_FALSE(MoneyRecords::save(dm(), kind, *r, now()));
            cash_[r->account] += expense ? -r->amount : r->amount;
            it->second = {expense, r->account, r->amount};
        } else if (!transfers_.empty()) {
            auto it = transfers_.begin();
            std::advance(it, pick(int(transfers_.size())));
            const auto [from, amount] = it->second;
            const QString to =
                from == QStringLiteral("现金") ? QStringLiteral("银行") : QStringLiteral("现金");
            cash_[from] += amount;
            cash_[to] -= amount;
            QString group = it->first;
            transfers_.erase(it);
            if (pick(3) == 0) {
                ASSERT_TRUE(CashBank::remove(dm(), group, from, -amount));
                return;
            }
            const std::optional<CashBank::Loaded> loaded = CashBank::load(db(), group, -amount);
            ASSERT_TRUE(loaded && loaded->transfer);
            CashBank::Transfer t = *loaded->transfer;
            EXPECT_EQ(t.fromAccount, from);
            EXPECT_EQ(t.amount, amount);
            std::swap(t.fromAccount, t.toAccount);
            t.amount = amount4();
            ASSERT_FALSE(CashBank::save(dm(), t, group, QDateTime(today(), now())));
            cash_[t.fromAccount] -= t.amount.toCents();
            cash_[t.toAccount] += t.amount.toCents();
            transfers_[group] = {t.fromAccount, t.amount.toCents()};
        }
    }

    void money() {
        const bool expense = pick(2);
        MoneyRecords::MoneyRecord r;
        r.item = expense ? QStringLiteral("房租") : QStringLiteral("废品回收");
        r.amount = amount4();
        r.date = today();
        r.handler = QStringLiteral("张三");
        r.account = account();
        ASSERT_FALSE(MoneyRecords::save(dm(), expense ? MoneyItems::Kind::Expense : MoneyItems::Kind::Income,
                                        r, now()));
        cash_[r.account] += expense ? -r.amount : r.amount;
        records_[r.id] = {expense, r.account, r.amount};

        CashBank::Transfer t;
        t.fromAccount = account();
        t.toAccount =
            t.fromAccount == QStringLiteral("现金") ? QStringLiteral("银行") : QStringLiteral("现金");
        t.amount = amount4();
        t.date = today();
        t.handler = QStringLiteral("张三");
        QString group;
        ASSERT_FALSE(CashBank::save(dm(), t, group, QDateTime(today(), now())));
        cash_[t.fromAccount] -= t.amount.toCents();
        cash_[t.toAccount] += t.amount.toCents();
        transfers_[group] = {t.fromAccount, t.amount.toCents()};
    }

    void reverseAny() {
        if (live_.empty()) return;
        auto it = live_.begin();
        std::advance(it, pick(int(live_.size())));
        const QString number = it->first;
        const Effect e = it->second;
        ScriptedMessages m;
        Reversal::Result r;
        switch (e.kind) {
        case Effect::Kind::Purchase:
        case Effect::Kind::PurchaseReturn:
            r = Purchase::reverse(dm(), number);
            break;
        case Effect::Kind::Sale:
        case Effect::Kind::SaleReturn:
            r = Sales::reverse(dm(), number);
            break;
        case Effect::Kind::Repair:
            r = Repair::reverse(dm(), number);
            break;
        case Effect::Kind::Transfer:
            r = StockDocument::reverseTransfer(dm(), number, m);
            break;
        default:
            r = StockDocument::reverseNote(dm(), number, e.warehouse, m);
            break;
        }
        Reversal::show(r, m);
        const Reversal::Status s = r.status;
        if (s == Reversal::Status::Short) {
            // Negative stock is not allowed in this step: the receiving
            // warehouse no longer holds what came in. Nothing was written.
            ASSERT_FALSE(ctx().AllowNegativeStock);
            ASSERT_EQ(m.log.size(), 1u);
            return;
        }
        ASSERT_EQ(s, Reversal::Status::Reversed)
            << number.toStdString() << ' ' << (m.log.empty() ? "" : m.log.back().text.toStdString());
        // Undone last line first: what came in leaves the stock value at what
        // it was worth, what went out comes back at the cost it left with.
        for (std::size_t i = e.stock.size(); i-- > 0;) {
            const auto& [key, change] = e.stock[i];
            const double held = stock_.value(key);
            if (const auto row = cost_.find(key); row != cost_.end())
                row.value() = costUndoing(held, row.value(), change, e.worth.at(i));
            stock_[key] = Quantity::add(held, -change);
        }
        if (!e.partner.isEmpty()) balance_[e.partner] -= e.debt;
        if (!e.account.isEmpty()) cash_[e.account] -= e.cash;
        // What later receipts (payments) gave the document goes back to them
        // as money not yet allocated.
        for (const Allotment& g : allotments_[number]) {
            docs_[g.receipt].paid += g.cash;
            docs_[g.receipt].discount += g.discount;
        }
        allotments_.erase(number);
        docs_.erase(number);
        live_.erase(it);
    }

    // A posting refused because negative stock is not allowed in this step:
    // the refusal was shown and nothing was written; the form's lines go.
    bool refusedForShortage(bool refused, const ScriptedMessages& m, const QString& text,
                            const QString& linesKey) {
        if (!refused) return false;
        EXPECT_FALSE(ctx().AllowNegativeStock);
        EXPECT_EQ(m.log.size(), 1u);
        if (!m.log.empty()) EXPECT_TRUE(m.log[0].text.startsWith(text)) << m.log[0].text.toStdString();
        ScratchLines::clear(db(), linesKey);
        ++refusals_;
        return true;
    }

    void document(const QString& number, const ModelDocument& d) { docs_[number] = d; }

    void book(const QString& number, const Effect& e) {
        for (const auto& [key, change] : e.stock)
            stock_[key] = Quantity::add(stock_.value(key), change);
        if (!e.partner.isEmpty()) balance_[e.partner] += e.debt;
        if (!e.account.isEmpty()) cash_[e.account] += e.cash;
        live_[number] = e;
    }

    // The program's figures against the model's.
    void compare() {
        QStringList problems;
        QSqlQuery s = Sql::exec(db(), QStringLiteral("select P_ID,W_Name,Part_SL from Stock"));
        QMap<StockKey, double> held;
        while (s.next())
            held[{s.value(0).toString(), s.value(1).toString()}] = Quantity::fromVariant(s.value(2));
        for (auto it = stock_.cbegin(); it != stock_.cend(); ++it)
            if (!Quantity::sumIsZero(held.value(it.key()), -it.value()))
                problems << QStringLiteral("stock %1 %2: %3, model %4")
                                .arg(it.key().first, it.key().second, Quantity::toText(held.value(it.key())),
                                     Quantity::toText(it.value()));
        for (const QString& id :
             {QStringLiteral("00001"), QStringLiteral("00002"), QStringLiteral("00003")}) {
            if (supplierBalance(id) != balance_.value("S" + id))
                problems << "supplier " + id + ": " + supplierBalance(id).toText() + ", model " +
                                balance_.value("S" + id).toText();
            if (customerBalance(id) != balance_.value("C" + id))
                problems << "customer " + id + ": " + customerBalance(id).toText() + ", model " +
                                balance_.value("C" + id).toText();
        }
        for (const CashBank::AccountTotal& t :
             CashBank::summary(db(), Period::days(QDate(2000, 1, 1), QDate(2099, 12, 31)), {}))
            if (t.amount != cash_.value(t.account))
                problems << "account " + t.account + ": " + t.amount.toText() + ", model " +
                                cash_.value(t.account).toText();
        // Every Stock row at the model's average cost.
        QSqlQuery c = Sql::exec(db(), QStringLiteral("select P_ID,W_Name,Part_CB from Stock"));
        int stockRows = 0;
        while (c.next()) {
            ++stockRows;
            const StockKey key{c.value(0).toString(), c.value(1).toString()};
            const Currency cost = Currency::fromVariant(c.value(2));
            if (!cost_.contains(key))
                problems << "stock row " + key.first + " " + key.second + " is not in the model";
            else if (cost != cost_.value(key))
                problems << "cost " + key.first + " " + key.second + ": " + cost.toText() + ", model " +
                                cost_.value(key).toText();
        }
        if (stockRows != cost_.size())
            problems << QStringLiteral("stock rows: %1, model %2").arg(stockRows).arg(cost_.size());
        // Every document header: due, received (paid) and discount, and the
        // cost of goods of sales, returns and repair orders.
        QSqlQuery hd = Sql::exec(
            db(), QStringLiteral("select id,YS_je,SS_je,YH_je,XS_CB,dj_zt,C_id,1 from PJ_CK union all "
                                 "select id,YF_je,SF_je,YH_je,0,dj_zt,Provide_id,0 from PJ_RK"));
        std::size_t headers = 0;
        while (hd.next()) {
            ++headers;
            const QString id = hd.value(0).toString();
            const auto d = docs_.find(id);
            if (d == docs_.end()) {
                problems << "document " + id + " is not in the model";
                continue;
            }
            const ModelDocument& m = d->second;
            const Currency due = Currency::fromVariant(hd.value(1));
            const Currency paid = Currency::fromVariant(hd.value(2));
            const Currency discount = Currency::fromVariant(hd.value(3));
            if (due != m.due || paid != m.paid || discount != m.discount || hd.value(5).toInt() != m.kind ||
                hd.value(6).toString() != m.partner || hd.value(7).toBool() != m.customer)
                problems << "document " + id + ": " + due.toText() + " " + paid.toText() + " " +
                                discount.toText() + ", model " + m.due.toText() + " " + m.paid.toText() +
                                " " + m.discount.toText();
            if (m.customer && m.kind != 3) {
                const Currency cost = Currency::fromVariant(hd.value(4));
                const Currency model = live_.at(id).salesCost;
                if (cost != model)
                    problems << "cost of goods " + id + ": " + cost.toText() + ", model " + model.toText();
            }
        }
        if (headers != docs_.size())
            problems << QStringLiteral("documents: %1, model %2").arg(headers).arg(docs_.size());
        // The profit statement over all time.
        using namespace ProfitStatement;
        Amounts model{};
        // Sales income: what sales, returns and repair orders are due less
        // their discounts, those given later by receipts too.
        for (const auto& [id, d] : docs_)
            if (d.customer && d.kind != 3) model[SalesIncome] += d.due - d.discount;
        for (const auto& [number, e] : live_) {
            model[SalesCost] += e.salesCost;
            model[GainIncome] += e.gain;
            model[LossExpenditure] += e.loss;
            model[PurchaseReturnMargin] += e.margin;
        }
        for (const auto& [id, r] : records_)
            model[std::get<0>(r) ? Expenses : OtherIncome] += std::get<2>(r);
        model[GoodsIncome] = model[GainIncome] + model[PurchaseReturnMargin];
        model[Income] = model[SalesIncome] + model[GoodsIncome] + model[OtherIncome];
        model[GoodsExpenditure] = model[LossExpenditure];
        model[Expenditure] = model[SalesCost] + model[GoodsExpenditure] + model[Expenses];
        model[Profit] = model[Income] - model[Expenditure];
        const Amounts statement = amounts(db());
        for (int line = 0; line < LineCount; ++line)
            if (statement[line] != model[line])
                problems << lineName(line) + ": " + statement[line].toText() + ", model " +
                                model[line].toText();
        // What changed hands and every balance is whole cents.
        const auto cents = [&problems](const QString& what, Currency c) {
            if (c.raw() % 100 != 0) problems << what + ": " + c.toText() + " is not whole cents";
        };
        QSqlQuery b = Sql::exec(
            db(), QStringLiteral("select 'customer '||C_ID,C_Money from CustomerBasic union all "
                                 "select 'supplier '||Provide_id,Provide_Money from ProvideBasic "
                                 "union all select 'opening '||Settlement,S_Money from Settlement"));
        while (b.next())
            cents(b.value(0).toString(), Currency::fromVariant(b.value(1)));
        for (const CashBank::AccountTotal& t :
             CashBank::summary(db(), Period::days(QDate(2000, 1, 1), QDate(2099, 12, 31)), {}))
            cents("account " + t.account, t.amount);
        QSqlQuery d = Sql::exec(
            db(), QStringLiteral(
                      "select id,YF_je,SF_je,YH_je from PJ_RK union all "
                      "select id,YS_je,SS_je,YH_je from PJ_CK union all "
                      "select Fk_ID,Fk_je,Yh_je,0 from GhsFk union all select Fk_ID,Fk_je,Yh_je,0 from KhFk "
                      "union all select mc,je,0,0 from Fy_Sr_jl union all select mc,je,0,0 from Xj_Yh_jl"));
        while (d.next())
            for (int i = 1; i <= 3; ++i)
                cents(d.value(0).toString(), Currency::fromVariant(d.value(i)));
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }

    // One step of the business: `what` (0 to 17) picks the kind of posting.
    void randomStep(int what) {
        switch (what) {
        case 0:
        case 1:
            purchase(false);
            break;
        case 2:
            purchase(true);
            break;
        case 3:
        case 4:
            sale(false);
            break;
        case 5:
            sale(true);
            break;
        case 6:
            repair();
            break;
        case 7:
            stockDocument(StockDocument::Kind::Transfer);
            break;
        case 8:
            stockDocument(StockDocument::Kind::Loss);
            break;
        case 9:
            stockDocument(StockDocument::Kind::Overflow);
            break;
        case 10:
        case 11:
            settle();
            break;
        case 12:
            count();
            break;
        case 13:
            money();
            break;
        case 14:
            opening();
            break;
        case 15:
            changeMoney();
            break;
        default:
            reverseAny();
            break;
        }
    }

    int step_ = 0;
    int refusals_ = 0;
    std::map<QString, Effect> live_;
    QMap<StockKey, double> stock_;
    QMap<QString, Currency> balance_;
    QMap<QString, Currency> opening_;
    std::map<qint64, std::tuple<bool, QString, Currency>> records_; // expense?, account, amount
    std::map<QString, std::pair<QString, Currency>> transfers_;     // paying account, amount
    QMap<QString, Currency> cash_;
    QMap<StockKey, Currency> cost_;                        // Part_CB of every Stock row
    std::map<QString, ModelDocument> docs_;                // every PJ_CK and PJ_RK header
    std::map<QString, std::vector<Allotment>> allotments_; // per document
};
