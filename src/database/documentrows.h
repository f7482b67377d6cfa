#pragma once

#include "currency.h"
#include "partnerledger.h"
#include "stockledger.h"

#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <optional>
#include <vector>

// The rows of a document with a partner, whatever its kind: its header among
// the side's documents, what it changes of the partner's balance, the money
// that changed hands with it, and its lines in the stock ledger. Written in
// the caller's transaction; throws DbError.
namespace DocumentRows {

// One column of the header and the value it takes.
using Column = PartnerLedger::Column;

// The money row of what changed hands with the document; it books against
// the document itself (FkTo_ID).
struct Money {
    Currency cash;     // Fk_je
    Currency discount; // Yh_je
    int kind = 0;      // zt
    QString settlement;
    QString handler; // Personnel_Name
};

struct Document {
    PartnerLedger::Side side = PartnerLedger::Side::Supplier;
    QString number; // id, also of the money row
    QString stamp;  // Date_Time of the header and the money row
    QString partnerId;
    QString partnerName;
    // The header's columns beyond the number, the stamp and the partner.
    std::vector<Column> header;
    // Added to the partner's balance (nothing for 0); a partner no longer
    // there fails with `missingPartner`, by default the side's own text.
    Currency balanceChange;
    QString missingPartner;
    std::optional<Money> money;
    // The part lines, all booked through one StockLedger::Posting that reads
    // their Stock rows once; then the labour lines, which have no stock side.
    std::vector<StockMovement> lines;
    std::vector<StockLedger::LabourMovement> labour;
    // The header column that takes the cost of goods of the part lines
    // (XS_CB); empty for a document that keeps none.
    QString costColumn;

    // What every line of the document books alike: its number, moment and
    // partner, with the movement kind and the header's other fields given.
    StockMovement lineBase(int kind, const QString& warehouse, const QString& operatorName,
                           const QString& handler, const QString& settlement,
                           const QString& invoiceNo) const {
        return {.docId = number,
                .kind = kind,
                .warehouse = warehouse,
                .dateTime = stamp,
                .operatorName = operatorName,
                .partnerId = partnerId,
                .partnerName = partnerName,
                .handler = handler,
                .settlement = settlement,
                .invoiceNo = invoiceNo};
    }
};

// What the lines were booked at.
struct Written {
    Currency cost; // documentCost() of the part lines
    std::vector<PostedMovement> lines;
};

Written write(const QSqlDatabase& db, const Document& document);

} // namespace DocumentRows
