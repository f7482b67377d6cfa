#include "reversal.h"

#include "codes.h"
#include "currency.h"
#include "messages.h"
#include "partnerledger.h"
#include "sql.h"
#include "stockrules.h"
#include "tdm.h"

#include <QSqlQuery>
#include <algorithm>
#include <stdexcept>
#include <utility>
#include <vector>

namespace Reversal {

namespace {

// The document is not (or no longer) posted.
struct MissingDocument : std::runtime_error {
    MissingDocument() : std::runtime_error("missing document") {}
};

QString failureText(const std::exception& e) {
    if (const auto* db = dynamic_cast<const DbError*>(&e)) return db->message();
    return QString::fromUtf8(e.what());
}

DocumentMovements byKinds(const QString& number, std::vector<int> kinds) {
    return {number, std::move(kinds), {}};
}

QString logText(const OperatorContext& ctx, const QString& number, const std::vector<BookedMovement>& rows) {
    const QString kind = rows.empty() ? QString() : rows.front().ztsm;
    return QStringLiteral("操作员:") + ctx.OperatorName + QStringLiteral(";红冲单据;单据号:") + number +
           QStringLiteral(";单据类型:") + kind;
}

// Runs `body` as the reversal's transaction and shows what has to be shown.
template <typename Body> Status run(TDM& dm, Messages& messages, Body&& body) {
    try {
        Transaction tx(dm.db());
        body();
        tx.commit();
        return Status::Reversed;
    } catch (const MissingDocument&) {
        messages.information(Messages::SystemInfo(), MissingText);
        return Status::Missing;
    } catch (const std::exception& e) {
        messages.error(Messages::SaveFailed(), failureText(e));
        return Status::Failed;
    }
}

// ---- Documents with a header and a partner ----

// A kind of document with a header: its side, the dj_zt of its headers and
// the header columns its reversed copy keeps beyond those every kind has.
struct HeaderKind {
    PartnerLedger::Side side;
    QString kinds;
    QString extraColumns;
};

Status reverseWithHeader(TDM& dm, const QString& number, const HeaderKind& kind, const DocumentMovements& sel,
                         Messages& messages) {
    const QSqlDatabase db = dm.db();
    const PartnerLedger::SideTables& t = PartnerLedger::tables(kind.side);
    const QString where = QStringLiteral(" from %1 where id=:v0 and dj_zt in (%2)").arg(t.header, kind.kinds);
    return run(dm, messages, [&] {
        QSqlQuery h = Sql::exec(
            db,
            QStringLiteral("select %1,%2,YH_je,coalesce(YFK_JE,0),%3").arg(t.due, t.paid, t.headerCode) +
                where,
            {number});
        if (!Sql::next(h)) throw MissingDocument();
        const Currency open =
            openAmount(Currency::fromVariant(h.value(0)), Currency::fromVariant(h.value(1)),
                       Currency::fromVariant(h.value(2)), Currency::fromVariant(h.value(3)));
        const QString partner = h.value(4).toString();
        h.finish();

        Sql::exec(
            db,
            QStringLiteral("insert into Del_PJ(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,"
                           "Personnel_Name,bz,dj_zt,Settlement,SS,sm%1) "
                           "select id,Date_Time,%2,%3,W_Name,InvoiceNO,%4,%5,YH_je,Personnel_Name,bz,dj_zt,"
                           "Settlement,%6,%7%1")
                    .arg(kind.extraColumns, t.headerCode, t.headerName, t.due, t.paid, t.cash, t.summary) +
                where,
            {number});
        PartnerLedger::takeBack(db, kind.side, number, partner, open);
        const std::vector<BookedMovement> rows = StockLedger::reverse(db, sel);
        Sql::exec(db, QStringLiteral("delete") + where, {number});
        dm.WriteLog(logText(dm.context(), number, rows));
    });
}

// ---- Stock documents ----

// The shortage rule over the rows that brought stock in: per warehouse, the
// parts that no longer hold what the document brought.
Status checkIncoming(TDM& dm, const std::vector<BookedMovement>& rows, int incomingKind, ShortageKind kind,
                     const QString& refusal, const QString& question, Messages& messages) {
    std::vector<QString> warehouses;
    for (const BookedMovement& r : rows)
        if (r.kind == incomingKind &&
            std::find(warehouses.begin(), warehouses.end(), r.warehouse) == warehouses.end())
            warehouses.push_back(r.warehouse);
    std::vector<ShortPart> shortParts;
    for (const QString& w : warehouses) {
        std::vector<ShortageLine> lines;
        for (const BookedMovement& r : rows)
            if (r.kind == incomingKind && r.warehouse == w) lines.push_back({r.partId, r.sl});
        for (const ShortPart& p : findShortages(dm.db(), w, lines))
            shortParts.push_back(p);
    }
    const OperatorContext& ctx = dm.context();
    switch (decideShortage(!shortParts.empty(), ctx.AllowNegativeStock, ctx.StockShortWarn)) {
    case ShortageDecision::Proceed:
        return Status::Reversed;
    case ShortageDecision::Refuse:
        messages.information(Messages::SystemInfo(), refusal + shortageText(shortParts, kind));
        return Status::ShortageRefused;
    case ShortageDecision::Ask:
        return messages.question(Messages::SystemPrompt(), question + shortageText(shortParts, kind))
                   ? Status::Reversed
                   : Status::Declined;
    }
    return Status::ShortageRefused;
}

Status reverseStockDocument(TDM& dm, const QString& number, const DocumentMovements& sel, int incomingKind,
                            ShortageKind kind, const QString& refusal, const QString& question,
                            Messages& messages) {
    std::vector<BookedMovement> rows;
    try {
        rows = StockLedger::movementsOf(dm.db(), sel);
    } catch (const std::exception& e) {
        messages.error(Messages::SaveFailed(), failureText(e));
        return Status::Failed;
    }
    if (rows.empty()) {
        messages.information(Messages::SystemInfo(), MissingText);
        return Status::Missing;
    }
    // Asked before anything is written.
    Status asked = Status::Reversed;
    try {
        asked = checkIncoming(dm, rows, incomingKind, kind, refusal, question, messages);
    } catch (const std::exception& e) {
        messages.error(Messages::SaveFailed(), failureText(e));
        return Status::Failed;
    }
    if (asked != Status::Reversed) return asked;

    const QSqlDatabase db = dm.db();
    return run(dm, messages, [&] {
        // Read again under the write lock: another program may have reversed it meanwhile.
        const std::vector<BookedMovement> current = StockLedger::reverse(db, sel);
        if (current.empty()) throw MissingDocument();
        dm.WriteLog(logText(dm.context(), number, current));
    });
}

} // namespace

Status ReversePurchase(TDM& dm, const QString& number, Messages& messages) {
    return reverseWithHeader(dm, number,
                             {PartnerLedger::Side::Supplier, QStringLiteral("1,2"), QStringLiteral(",YH")},
                             byKinds(number, {smkPurchase, smkPurchaseReturn}), messages);
}

Status ReverseSale(TDM& dm, const QString& number, Messages& messages) {
    return reverseWithHeader(
        dm, number,
        {PartnerLedger::Side::Customer, QStringLiteral("1,2"), QStringLiteral(",HK_Date_Time,YH")},
        byKinds(number, {smkSale, smkSaleReturn}), messages);
}

Status ReverseRepairOrder(TDM& dm, const QString& number, Messages& messages) {
    return reverseWithHeader(
        dm, number,
        {PartnerLedger::Side::Customer, QStringLiteral("4"),
         QStringLiteral(",HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je")},
        byKinds(number, {smkRepair}), messages);
}

Status ReverseTransfer(TDM& dm, const QString& number, Messages& messages) {
    return reverseStockDocument(dm, number, byKinds(number, {smkTransferOut, smkTransferIn}), smkTransferIn,
                                ShortageKind::TransferReversal, TransferRefusalText, TransferQuestionText,
                                messages);
}

Status ReverseStockAdjustment(TDM& dm, const QString& number, const QString& warehouse, Messages& messages) {
    const DocumentMovements sel{number, {smkLoss, smkOverflow}, warehouse};
    return reverseStockDocument(dm, number, sel, smkOverflow, ShortageKind::OverflowReversal,
                                OverflowRefusalText, OverflowQuestionText, messages);
}

Status reverse(TDM& dm, int moveKind, const QString& number, const QString& warehouse, Messages& messages) {
    switch (moveKind) {
    case smkPurchase:
    case smkPurchaseReturn:
        return ReversePurchase(dm, number, messages);
    case smkSale:
    case smkSaleReturn:
        return ReverseSale(dm, number, messages);
    case smkRepair:
        return ReverseRepairOrder(dm, number, messages);
    case smkTransferOut:
    case smkTransferIn:
        return ReverseTransfer(dm, number, messages);
    case smkLoss:
    case smkOverflow:
        return ReverseStockAdjustment(dm, number, warehouse, messages);
    default:
        throw std::invalid_argument("no reversal for this movement kind");
    }
}

} // namespace Reversal
