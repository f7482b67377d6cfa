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

// Which movement rows make up the document: a condition on StockChange with
// the document number as :v0 (and the warehouse as :v1 for notes).
struct Selection {
    QString where;
    QVariantList params;
};

Selection byKinds(const QString& number, const char* kinds) {
    return {QStringLiteral("id=:v0 and Zt in (%1)").arg(QLatin1String(kinds)), {number}};
}

struct MovementRow {
    QString partId;
    QString warehouse;
    int kind = 0;
    double sl = 0.0;
    TRepairLineKind line = rlkPart;
    QString ztsm;
};

std::vector<MovementRow> readRows(const QSqlDatabase& db, const Selection& sel) {
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select P_ID,W_Name,Zt,Sl,coalesce(wx_zt,0),Ztsm from StockChange where ") +
                      sel.where + QStringLiteral(" order by Auto_ID"),
                  sel.params);
    std::vector<MovementRow> rows;
    while (Sql::next(q)) {
        MovementRow r;
        r.partId = q.value(0).toString();
        r.warehouse = q.value(1).toString();
        r.kind = q.value(2).toInt();
        r.sl = Quantity::fromVariant(q.value(3));
        r.line = q.value(4).toInt() == rlkLabour ? rlkLabour : rlkPart;
        r.ztsm = q.value(5).toString();
        rows.push_back(r);
    }
    return rows;
}

// Undoes the stock change of every row: the changes of one part in one
// warehouse are added up first, so two lines of it both count. A part without
// a Stock row in its warehouse changes nothing there.
void putStockBack(const QSqlDatabase& db, const std::vector<MovementRow>& rows) {
    std::vector<std::pair<std::pair<QString, QString>, double>> changes; // (part, warehouse) → change
    for (const MovementRow& r : rows) {
        const double undo = -stockChangeOf(r.kind, r.sl, r.line);
        if (stockSign(r.kind, r.line) == 0) continue;
        auto it = std::find_if(changes.begin(), changes.end(), [&](const auto& c) {
            return c.first.first == r.partId && c.first.second.compare(r.warehouse, Qt::CaseInsensitive) == 0;
        });
        if (it == changes.end())
            changes.push_back({{r.partId, r.warehouse}, undo});
        else
            it->second = Quantity::add(it->second, undo);
    }
    for (const auto& [key, change] : changes) {
        const StockRow row = readStockRow(db, key.first, key.second);
        if (!row.exists) continue;
        Sql::exec(db, QStringLiteral("update Stock set Part_SL=:v0 where id=:v1"),
                  {Quantity::add(row.qty, change), row.rowId});
    }
}

// Copies the movement rows into Del_StockChange and deletes them.
void moveRows(const QSqlDatabase& db, const Selection& sel) {
    Sql::exec(db,
              QStringLiteral("insert into Del_StockChange(id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,"
                             "DW_Name,bz,Settlement,DW_ID,Personnel_Name,KC_sl,InvoiceNO,wx_zt,"
                             "Personnel_Name_wx,tc,ze) "
                             "select id,Zt,Ztsm,P_ID,Dj,Sl,Cb,Date_Time,U_Name,W_Name,DW_Name,bz,Settlement,"
                             "DW_ID,Personnel_Name,KC_sl,InvoiceNO,wx_zt,Personnel_Name_wx,tc,ze "
                             "from StockChange where ") +
                  sel.where + QStringLiteral(" order by Auto_ID"),
              sel.params);
    Sql::exec(db, QStringLiteral("delete from StockChange where ") + sel.where, sel.params);
}

QString logText(const OperatorContext& ctx, const QString& number, const std::vector<MovementRow>& rows) {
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

Status reverseWithHeader(TDM& dm, const QString& number, const Side& side, const Selection& sel,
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
        const std::vector<MovementRow> rows = readRows(db, sel);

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

        putStockBack(db, rows);
        moveRows(db, sel);
        Sql::exec(db, side.deleteHeader, {number});
        dm.WriteLog(logText(dm.context(), number, rows));
    });
}

// ---- Stock documents ----

// The shortage rule over the rows that brought stock in: per warehouse, the
// parts that no longer hold what the document brought.
Status checkIncoming(TDM& dm, const std::vector<MovementRow>& rows, int incomingKind, ShortageKind kind,
                     const QString& refusal, const QString& question, Messages& messages) {
    std::vector<QString> warehouses;
    for (const MovementRow& r : rows)
        if (r.kind == incomingKind &&
            std::find(warehouses.begin(), warehouses.end(), r.warehouse) == warehouses.end())
            warehouses.push_back(r.warehouse);
    std::vector<ShortPart> shortParts;
    for (const QString& w : warehouses) {
        std::vector<ShortageLine> lines;
        for (const MovementRow& r : rows)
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

Status reverseStockDocument(TDM& dm, const QString& number, const Selection& sel, int incomingKind,
                            ShortageKind kind, const QString& refusal, const QString& question,
                            Messages& messages) {
    std::vector<MovementRow> rows;
    try {
        rows = readRows(dm.db(), sel);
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
        const std::vector<MovementRow> current = readRows(db, sel);
        if (current.empty()) throw MissingDocument();
        putStockBack(db, current);
        moveRows(db, sel);
        dm.WriteLog(logText(dm.context(), number, current));
    });
}

} // namespace

Status ReversePurchase(TDM& dm, const QString& number, Messages& messages) {
    return reverseWithHeader(dm, number, supplierSide(), byKinds(number, "2,3"), messages);
}

Status ReverseSale(TDM& dm, const QString& number, Messages& messages) {
    return reverseWithHeader(dm, number, customerSide(false), byKinds(number, "4,5"), messages);
}

Status ReverseRepairOrder(TDM& dm, const QString& number, Messages& messages) {
    return reverseWithHeader(dm, number, customerSide(true), byKinds(number, "6"), messages);
}

Status ReverseTransfer(TDM& dm, const QString& number, Messages& messages) {
    return reverseStockDocument(dm, number, byKinds(number, "7,8"), smkTransferIn,
                                ShortageKind::TransferReversal, TransferRefusalText, TransferQuestionText,
                                messages);
}

Status ReverseStockAdjustment(TDM& dm, const QString& number, const QString& warehouse, Messages& messages) {
    Selection sel{QStringLiteral("id=:v0 and Zt in (9,10) and W_Name=:v1"), {number, warehouse}};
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
