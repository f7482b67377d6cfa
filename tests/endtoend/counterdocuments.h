#pragma once

// The documents a counter's forms post, built as the forms build them: the
// shop's one supplier and one customer, the day Day, the lines of the form
// under `key`, the records chosen by their names.

#include "purchase.h"
#include "repairorder.h"
#include "salesdocument.h"
#include "shoptest.h"
#include "stockdocument.h"

#include <QDate>
#include <QString>
#include <QTime>

namespace CounterDocuments {

inline const QString Main = QStringLiteral("总库");
inline const QString Second = QStringLiteral("二号库");
inline const QString Handler = QStringLiteral("张三");
inline const QString Cash = QStringLiteral("现金");
inline const QString Supplier = QStringLiteral("00001");
inline const QString Customer = QStringLiteral("00002");
inline const QDate Day(2024, 3, 5);
inline const QTime Saved(9, 5, 0);

// The records a form chose, by their names.
struct Names {
    QString warehouse = Second;
    QString handler = Handler;
    QString account = Cash;
    QString toAccount = QStringLiteral("银行");
    QString expense = QStringLiteral("房租");
    QString income = QStringLiteral("利息");
    QString mechanic = QStringLiteral("李师傅");
};

inline Names in(const QString& warehouse) {
    Names n;
    n.warehouse = warehouse;
    return n;
}

// A purchase (10 paid) or a purchase return.
inline Purchase::PurchaseDocument purchaseDoc(TDM& dm, const QString& key, const Names& n,
                                              Purchase::Kind kind = Purchase::Kind::Purchase) {
    Purchase::PurchaseHeader h;
    h.kind = kind;
    h.number = *Purchase::nextNumber(dm.db(), h.kind, Day, dm.context());
    h.linesKey = key;
    h.date = Day;
    h.supplierId = Supplier;
    h.supplierName = QStringLiteral("华通汽配");
    h.warehouse = n.warehouse;
    h.handler = n.handler;
    h.settlement = n.account;
    Purchase::PurchaseDocument doc = Purchase::load(dm.db(), h);
    if (kind == Purchase::Kind::Purchase) doc.header.paid = C("10");
    return doc;
}

// A sale, 10 received.
inline Sales::SalesDocument saleDoc(TDM& dm, const QString& key, const Names& n) {
    Sales::SalesHeader h;
    h.number = *Sales::nextNumber(dm.db(), Sales::Kind::Sale, Day, dm.context());
    h.linesKey = key;
    h.date = Day;
    h.customerId = Customer;
    h.customerName = QStringLiteral("鸿运车行");
    h.warehouse = n.warehouse;
    h.handler = n.handler;
    h.settlement = n.account;
    h.dueDate = Day.addMonths(1);
    Sales::SalesDocument doc = Sales::load(dm.db(), Sales::Kind::Sale, h);
    doc.header.received = C("10");
    return doc;
}

inline Repair::RepairHeader repairHeader(TDM& dm, const QString& key, const Names& n) {
    Repair::RepairHeader h;
    h.number = Repair::nextNumber(dm.db(), Day, Saved);
    h.linesKey = key;
    h.date = Day;
    h.pickupDate = Day;
    h.customerId = Customer;
    h.customerName = QStringLiteral("鸿运车行");
    h.warehouse = n.warehouse;
    h.handler = n.handler;
    h.settlement = n.account;
    return h;
}

// A repair order, 10 received.
inline Repair::RepairOrder repairDoc(TDM& dm, const QString& key, const Names& n) {
    Repair::RepairOrder order = Repair::load(dm.db(), repairHeader(dm, key, n));
    order.header.received = C("10");
    return order;
}

// A transfer from `from` to `to`, a loss or a gain of `from`.
inline StockDocument::Document stockNote(TDM& dm, const QString& key, StockDocument::Kind kind,
                                         const QString& from, const QString& to = {}) {
    StockDocument::Header h;
    h.kind = kind;
    h.number = *StockDocument::nextNumber(dm.db(), h.kind, Day, dm.context());
    h.linesKey = key;
    h.date = Day;
    h.warehouse = from;
    h.receiving = to;
    h.handler = Handler;
    return StockDocument::load(dm.db(), h);
}

} // namespace CounterDocuments
