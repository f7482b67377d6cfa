/*
 * Writes a partner document's rows in a fixed order. First come the header, the change to the
 * partner's balance and the optional money row. Then the part lines are booked through one stock
 * posting, followed by the labour lines. Last, the part lines' cost is written onto the header.
 * Everything runs in the caller's transaction, and the first failing step throws DbError.
 */
#include "documentrows.h"

#include "sql.h"

#include <QStringList>
#include <QVariantList>

namespace DocumentRows {

Written write(const QSqlDatabase& db, const Document& d) {
    PartnerLedger::insertHeader(db, d.side, d.number, d.stamp, d.partnerId, d.partnerName, d.header);
    PartnerLedger::addToBalance(db, d.side, d.partnerId, d.balanceChange, d.missingPartner);
    // The document number goes in twice, as the money row's own id and as the document it books
    // against.
    if (d.money)
        PartnerLedger::recordMoney(db, d.side,
                                   {d.number, d.stamp, d.money->cash, d.money->settlement, d.number,
                                    d.money->kind, d.partnerId, d.partnerName, d.money->discount,
                                    d.money->handler});

    Written written;
    std::vector<CostLine> costLines;
    if (!d.lines.empty()) {
        StockLedger::Posting posting(db);
        QStringList warehouses;
        // Warehouses are taken in order of first appearance, and each gets one preload of all its
        // parts before any line posts, so the posting reads each Stock row once.
        for (const StockMovement& m : d.lines)
            if (!warehouses.contains(m.warehouse)) warehouses << m.warehouse;
        for (const QString& warehouse : warehouses) {
            QStringList parts;
            for (const StockMovement& m : d.lines)
                if (m.warehouse == warehouse) parts << m.partId;
            posting.preload(warehouse, parts);
        }
        for (const StockMovement& m : d.lines) {
            written.lines.push_back(posting.post(m));
            // Each part line's quantity and the cost it was booked at feed documentCost.
            costLines.push_back({m.sl, written.lines.back().cost});
        }
    }
    for (const StockLedger::LabourMovement& l : d.labour)
        StockLedger::postLabour(db, l);

    written.cost = documentCost(costLines);
    // The column name is quoted as an identifier because it cannot be a bound parameter; the cost
    // and the id are bound.
    if (!d.costColumn.isEmpty())
        Sql::exec(db,
                  QStringLiteral("update %1 set %2=:v0 where id=:v1")
                      .arg(PartnerLedger::tables(d.side).header, Sql::quotedIdentifier(d.costColumn)),
                  {written.cost.toVariant(), d.number});
    return written;
}

} // namespace DocumentRows
