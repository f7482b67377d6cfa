/*
 * Books stock movements into the Stock and StockChange tables, and checks a document's lines
 * against stock before it is posted. StockLedger::post reads the part's Stock row in the warehouse
 * and works out the new quantity and unit cost: a moving average for purchases and transfers in,
 * the booked cost otherwise. It then updates or inserts that row and appends a StockChange row
 * holding the quantity left. applyShortageRule chains findShortages, decideShortage and
 * shortageText, and tells the caller whether to go on.
 */
#include "stockrules.h"

#include "messages.h"
#include "sql.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

// When several rows hold the part in the warehouse, only the one with the lowest id is read. With
// no row, exists stays false and the other fields keep their defaults.
StockRow readStockRow(const QSqlDatabase& db, const QString& partId, const QString& warehouse) {
    QSqlQuery q = Sql::exec(
        db, QStringLiteral("select Part_SL, Part_CB, id from Stock where P_ID=:v0 and W_Name=:v1 order by id"),
        {partId, warehouse});
    StockRow row;
    if (Sql::next(q)) {
        row.exists = true;
        row.qty = Quantity::fromVariant(q.value(0));
        row.cost = Currency::fromVariant(q.value(1));
        row.rowId = q.value(2).toLongLong();
    }
    return row;
}

// Signs are dropped, so a negative holding is averaged as if positive. When both quantities sum to
// zero, a default Currency comes back instead of dividing. Example: 10 held at 2.50 plus a line of
// 5 worth 15.00 gives (25.00 + 15.00) / 15, about 2.67.
Currency movingAverageCost(double currentQty, Currency currentCost, Currency lineAmount, double lineQty) {
    const double q = std::fabs(currentQty);
    const double n = std::fabs(lineQty);
    if (Quantity::sumIsZero(q, n)) return {};
    const Currency held = currentCost * q; // rounded to four decimals first
    return (held + lineAmount.abs()) / Quantity::add(q, n);
}

// A part with no row starts at the line's quantity and price. An existing row adds the quantity
// and re-averages its cost.
ReceiptResult receiveIntoStock(const StockRow& row, Currency linePrice, Currency lineAmount, double lineQty) {
    ReceiptResult r;
    if (!row.exists) {
        r.createsRow = true;
        r.newQty = lineQty;
        r.cost = linePrice;
        return r;
    }
    r.cost = movingAverageCost(row.qty, row.cost, lineAmount, lineQty);
    r.newQty = Quantity::add(row.qty, lineQty);
    return r;
}

// Outgoing movements keep the row's cost. The line price is used only when the part has no row
// yet.
Currency bookedCost(const StockRow& row, Currency linePrice) { return row.exists ? row.cost : linePrice; }

namespace StockLedger {

PostedMovement post(const QSqlDatabase& db, const StockMovement& m) {
    // Any kind outside smkPurchase..smkOverflow throws before anything is read or written.
    if (m.kind < smkPurchase || m.kind > smkOverflow)
        throw std::invalid_argument("the stock ledger books movement kinds 2 to 10");
    const StockRow row = readStockRow(db, m.partId, m.warehouse);
    // Every kind adds this change to the held quantity, so its sign decides whether stock rises or
    // falls.
    const double change = stockChangeOf(m.kind, m.sl);

    PostedMovement posted;
    double newQty = 0.0;
    if (m.kind == smkPurchase || m.kind == smkTransferIn) {
        // The amount is the absolute value of price times quantity, so a negative price or
        // quantity still raises the held value.
        const ReceiptResult r = receiveIntoStock(row, m.price, (m.price * m.sl).abs(), change);
        posted.cost = r.cost;
        newQty = r.newQty;
    } else {
        posted.cost = bookedCost(row, m.price);
        newQty = Quantity::add(row.qty, change);
    }
    posted.createdRow = !row.exists;
    posted.onHand = newQty;

    if (row.exists) {
        Sql::exec(db, QStringLiteral("update Stock set Part_SL=:v0,Part_CB=:v1 where id=:v2"),
                  {newQty, posted.cost.toVariant(), row.rowId});
    } else {
        // newRowCost sets the cost only on the inserted Stock row. StockChange still records
        // posted.cost.
        const Currency rowCost = m.newRowCost ? *m.newRowCost : posted.cost;
        Sql::exec(db, QStringLiteral("insert into Stock(W_Name,P_ID,Part_SL,Part_CB) values(:v0,:v1,:v2,:v3)"),
                  {m.warehouse, m.partId, newQty, rowCost.toVariant()});
    }

    // KC_sl stores the quantity after this movement. An empty ztsm falls back to ztsmText for the
    // kind.
    QSqlQuery q = Sql::exec(
        db,
        QStringLiteral("insert into StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_ID,DW_Name,"
                       "Personnel_Name,Settlement,bz,KC_sl,InvoiceNO) "
                       "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,:v16)"),
        {m.docId, m.kind, m.ztsm.isEmpty() ? ztsmText(m.kind) : m.ztsm, m.partId, m.price.toVariant(), m.sl,
         posted.cost.toVariant(), m.dateTime, m.operatorName, m.warehouse, m.partnerId, m.partnerName, m.handler,
         m.settlement, m.remark, newQty, m.invoiceNo});
    // autoId is the key of the StockChange row just inserted, not of the Stock row.
    posted.autoId = q.lastInsertId().toLongLong();
    return posted;
}

} // namespace StockLedger

// Example: due 100, paid 30, discount 5 and prepayment 10 leave 55. An overpayment gives a
// negative amount.
Currency openAmount(Currency due, Currency paid, Currency discount, Currency prepayment) {
    return due - paid - discount - prepayment;
}

Currency documentCost(const std::vector<CostLine>& partLines) {
    Currency total;
    // An empty list gives a default Currency.
    for (const CostLine& l : partLines) total += l.cb * l.sl;
    return total;
}

QString shortageQuantityLabel(ShortageKind kind) {
    switch (kind) {
    case ShortageKind::Sale: return QStringLiteral("  销售数量：");
    case ShortageKind::PurchaseReturn: return QStringLiteral("  退货数量：");
    case ShortageKind::Transfer: return QStringLiteral("  调出数量：");
    case ShortageKind::Loss: return QStringLiteral("  报损数量：");
    case ShortageKind::TransferReversal: return QStringLiteral("  调入数量：");
    case ShortageKind::OverflowReversal: return QStringLiteral("  报溢数量：");
    }
    // Reached only for a value outside the listed kinds, which then gets an empty label.
    return {};
}

std::vector<ShortPart> findShortages(const QSqlDatabase& db, const QString& warehouse,
                                     const std::vector<ShortageLine>& lines) {
    // Part codes compare without regard to case, as the database does.
    std::vector<ShortPart> totals;
    // Lines of the same part are totalled, whatever the case of their codes, under the first
    // spelling met.
    for (const ShortageLine& l : lines) {
        auto it = std::find_if(totals.begin(), totals.end(), [&](const ShortPart& p) {
            return p.partId.compare(l.partId, Qt::CaseInsensitive) == 0;
        });
        if (it == totals.end()) totals.push_back({l.partId, 0.0, l.qty});
        else it->docQty = Quantity::add(it->docQty, l.qty);
    }
    std::vector<ShortPart> shortParts;
    for (ShortPart& p : totals) {
        QVariant onHand = Sql::scalar(db, QStringLiteral("select sum(Part_SL) from Stock where P_ID=:v0 and W_Name=:v1"),
                                      {p.partId, warehouse});
        p.onHand = Quantity::fromVariant(onHand);
        // A part counts as short only when on-hand stock is below the document's total and the gap
        // is not one that Quantity::sumIsZero treats as zero. Example: 3 on hand against 5 needed
        // is short.
        if (p.onHand < p.docQty && !Quantity::sumIsZero(p.onHand, -p.docQty)) shortParts.push_back(p);
    }
    return shortParts;
}

QString shortageText(const std::vector<ShortPart>& parts, ShortageKind kind) {
    QString text;
    for (const ShortPart& p : parts) {
        text += QStringLiteral("配件编码：") + p.partId + QStringLiteral("  库存数量：") + Quantity::toText(p.onHand) +
                shortageQuantityLabel(kind) + Quantity::toText(p.docQty) + QLatin1Char('\n');
    }
    return text;
}

// Nothing short means go on. A shortage is refused unless negative stock is allowed, and then the
// operator is asked only when the warning is on.
ShortageDecision decideShortage(bool anyShort, bool allowNegativeStock, bool stockShortWarn) {
    if (!anyShort) return ShortageDecision::Proceed;
    if (!allowNegativeStock) return ShortageDecision::Refuse;
    return stockShortWarn ? ShortageDecision::Ask : ShortageDecision::Proceed;
}

ShortageOutcome applyShortageRule(const QSqlDatabase& db, const QString& warehouse,
                                  const std::vector<ShortageLine>& lines, ShortageKind kind,
                                  bool allowNegativeStock, bool stockShortWarn, const QString& refusalText,
                                  const QString& questionText, Messages& messages) {
    const std::vector<ShortPart> parts = findShortages(db, warehouse, lines);
    switch (decideShortage(!parts.empty(), allowNegativeStock, stockShortWarn)) {
    case ShortageDecision::Proceed: return ShortageOutcome::Proceed;
    case ShortageDecision::Refuse:
        messages.information(Messages::SystemInfo(), refusalText + shortageText(parts, kind));
        return ShortageOutcome::Refused;
    case ShortageDecision::Ask:
        // A yes lets the posting go on. A no returns Declined, which callers can tell apart from a
        // refusal.
        return messages.question(Messages::SystemPrompt(), questionText + shortageText(parts, kind))
                   ? ShortageOutcome::Proceed
                   : ShortageOutcome::Declined;
    }
    // Reached only for a decision outside the enum, which is then refused.
    return ShortageOutcome::Refused;
}
