#include "reversal.h"

#include "changes.h"
#include "codes.h"
#include "currency.h"
#include "messages.h"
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
        ChangeHub::announce(dm.db(), Change::Stock | Change::PartnerBalances);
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

// The statements of one side: customers (PJ_CK, KhFk) or suppliers (PJ_RK,
// GhsFk). Every text is fixed here.
struct Side {
    QString readHeader;      // due, paid, discount, prepayment deduction, partner; :v0 number
    QString copyHeader;      // into Del_PJ; :v0 number
    QString allocations;     // Fk_ID, Fk_je, Yh_je of later receipts (payments); :v0 number
    QString returnToReceipt; // :v0 cash, :v1 discount, :v2 receipt (payment) number
    QString repointAllocations;
    QString deleteOwnPayment;
    QString changeBalance; // :v0 change, :v1 partner
    QString deleteHeader;
    QString missingPartner;
    QString missingReceipt;
};

const Side& customerSide(bool repair) {
    static const Side sale = [] {
        Side s;
        s.readHeader = QStringLiteral("select YS_je,SS_je,YH_je,coalesce(YFK_JE,0),C_id from PJ_CK "
                                      "where id=:v0 and dj_zt in (1,2)");
        s.copyHeader = QStringLiteral(
            "insert into Del_PJ(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,"
            "bz,dj_zt,Settlement,SS,sm,HK_Date_Time,YH) "
            "select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
            "Settlement,SS,sm,HK_Date_Time,YH from PJ_CK where id=:v0 and dj_zt in (1,2)");
        s.allocations = QStringLiteral("select Fk_ID,Fk_je,Yh_je from KhFk where FkTo_ID=:v0 and Fk_ID<>:v0");
        s.returnToReceipt = QStringLiteral("update PJ_CK set SS_je=round(coalesce(SS_je,0)+:v0,4),"
                                           "YH_je=round(coalesce(YH_je,0)+:v1,4) where id=:v2 and dj_zt=3");
        s.repointAllocations =
            QStringLiteral("update KhFk set FkTo_ID=Fk_ID where FkTo_ID=:v0 and Fk_ID<>:v0");
        s.deleteOwnPayment = QStringLiteral("delete from KhFk where Fk_ID=:v0");
        s.changeBalance = QStringLiteral("update CustomerBasic set C_Money=round(coalesce(C_Money,0)+:v0,4) "
                                         "where C_ID=:v1");
        s.deleteHeader = QStringLiteral("delete from PJ_CK where id=:v0 and dj_zt in (1,2)");
        s.missingPartner = QStringLiteral("客户不存在：");
        s.missingReceipt = QStringLiteral("收款单不存在：");
        return s;
    }();
    static const Side repairOrder = [] {
        Side s = sale;
        s.readHeader = QStringLiteral("select YS_je,SS_je,YH_je,coalesce(YFK_JE,0),C_id from PJ_CK "
                                      "where id=:v0 and dj_zt=4");
        s.copyHeader = QStringLiteral(
            "insert into Del_PJ(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,"
            "bz,dj_zt,Settlement,SS,sm,HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,"
            "wx_je) "
            "select id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,bz,dj_zt,"
            "Settlement,SS,sm,HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je "
            "from PJ_CK where id=:v0 and dj_zt=4");
        s.deleteHeader = QStringLiteral("delete from PJ_CK where id=:v0 and dj_zt=4");
        return s;
    }();
    return repair ? repairOrder : sale;
}

const Side& supplierSide() {
    static const Side s = [] {
        Side s;
        s.readHeader = QStringLiteral("select YF_je,SF_je,YH_je,coalesce(YFK_JE,0),Provide_id from PJ_RK "
                                      "where id=:v0 and dj_zt in (1,2)");
        s.copyHeader = QStringLiteral(
            "insert into Del_PJ(id,Date_Time,dw_id,dw_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,Personnel_Name,"
            "bz,dj_zt,Settlement,SS,sm,YH) "
            "select "
            "id,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,YF_je,SF_je,YH_je,Personnel_Name,bz,"
            "dj_zt,Settlement,SF,Sm,YH from PJ_RK where id=:v0 and dj_zt in (1,2)");
        s.allocations =
            QStringLiteral("select Fk_ID,Fk_je,Yh_je from GhsFk where FkTo_ID=:v0 and Fk_ID<>:v0");
        s.returnToReceipt = QStringLiteral("update PJ_RK set SF_je=round(coalesce(SF_je,0)+:v0,4),"
                                           "YH_je=round(coalesce(YH_je,0)+:v1,4) where id=:v2 and dj_zt=3");
        s.repointAllocations =
            QStringLiteral("update GhsFk set FkTo_ID=Fk_ID where FkTo_ID=:v0 and Fk_ID<>:v0");
        s.deleteOwnPayment = QStringLiteral("delete from GhsFk where Fk_ID=:v0");
        s.changeBalance =
            QStringLiteral("update ProvideBasic set Provide_Money=round(coalesce(Provide_Money,0)+:v0,4) "
                           "where Provide_id=:v1");
        s.deleteHeader = QStringLiteral("delete from PJ_RK where id=:v0 and dj_zt in (1,2)");
        s.missingPartner = QStringLiteral("供货商不存在：");
        s.missingReceipt = QStringLiteral("付款单不存在：");
        return s;
    }();
    return s;
}

Status reverseWithHeader(TDM& dm, const QString& number, const Side& side, const DocumentMovements& sel,
                         Messages& messages) {
    const QSqlDatabase db = dm.db();
    return run(dm, messages, [&] {
        QSqlQuery h = Sql::exec(db, side.readHeader, {number});
        if (!Sql::next(h)) throw MissingDocument();
        const Currency open =
            openAmount(Currency::fromVariant(h.value(0)), Currency::fromVariant(h.value(1)),
                       Currency::fromVariant(h.value(2)), Currency::fromVariant(h.value(3)));
        const QString partner = h.value(4).toString();
        h.finish();

        Sql::exec(db, side.copyHeader, {number});

        // What later receipts (payments) allocated goes back to them.
        std::vector<std::pair<QString, std::pair<Currency, Currency>>> allocated;
        Currency allocatedTotal;
        QSqlQuery a = Sql::exec(db, side.allocations, {number});
        while (Sql::next(a)) {
            const QString receipt = a.value(0).toString();
            const Currency cash = Currency::fromVariant(a.value(1));
            const Currency discount = Currency::fromVariant(a.value(2));
            allocatedTotal += cash + discount;
            auto it = std::find_if(allocated.begin(), allocated.end(),
                                   [&](const auto& x) { return x.first == receipt; });
            if (it == allocated.end())
                allocated.push_back({receipt, {cash, discount}});
            else
                it->second = {it->second.first + cash, it->second.second + discount};
        }
        a.finish();
        for (const auto& [receipt, amounts] : allocated) {
            if (Sql::execCount(db, side.returnToReceipt,
                               {amounts.first.toVariant(), amounts.second.toVariant(), receipt}) == 0)
                throw DbError(side.missingReceipt + receipt);
        }
        Sql::exec(db, side.repointAllocations, {number});
        Sql::exec(db, side.deleteOwnPayment, {number});

        // The balance loses what the document added when it was posted.
        const Currency change = -(open + allocatedTotal);
        if (!change.isZero() && Sql::execCount(db, side.changeBalance, {change.toVariant(), partner}) == 0)
            throw DbError(side.missingPartner + partner);

        const std::vector<BookedMovement> rows = StockLedger::reverse(db, sel);
        Sql::exec(db, side.deleteHeader, {number});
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
    return reverseWithHeader(dm, number, supplierSide(), byKinds(number, {smkPurchase, smkPurchaseReturn}),
                             messages);
}

Status ReverseSale(TDM& dm, const QString& number, Messages& messages) {
    return reverseWithHeader(dm, number, customerSide(false), byKinds(number, {smkSale, smkSaleReturn}),
                             messages);
}

Status ReverseRepairOrder(TDM& dm, const QString& number, Messages& messages) {
    return reverseWithHeader(dm, number, customerSide(true), byKinds(number, {smkRepair}), messages);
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
