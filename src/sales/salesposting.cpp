/*
 * Supplies the sales document's part of the shared partner-document posting: the stock shortage
 * check, the minimum-price question asked before posting, and the write step that stores the
 * header, the money row, the stock lines and the customer's last prices under the newly drawn
 * number. PartnerDocument::post drives the run and calls the callbacks that post() hands it; write
 * receives the number and stamp that the run drew. Sales and sales returns share every step and
 * differ by the config's sign: a negative sign stores each amount and quantity negated. reverse()
 * and registerReversals() attach one reversal routine to both movement kinds.
 */
#include "salesdocument.h"
#include "salesinternal.h"

#include "codes.h"
#include "documentkinds.h"
#include "documentrows.h"
#include "messages.h"
#include "partnerledger.h"
#include "partnerposting.h"
#include "sql.h"
#include "stockledger.h"
#include "tdm.h"

namespace Sales {

// What the posting run calls for the document (PartnerDocument::post).

// What a sale takes out of its warehouse, for the shortage rule. A return
// takes nothing.
ShortageCheck shortageOf(const SalesDocument& doc) {
    // A kind whose config does not check stock gets an empty check, so no shortage rule applies to
    // it.
    if (!doc.config().checksStock) return {};
    // The check carries what the lines take out of the header's warehouse, plus the texts used to
    // refuse or to ask.
    return {{takenOut(doc.header.warehouse, doc.lines)},
            ShortageKind::Sale,
            ShortageRefusalText,
            ShortageQuestionText};
}

// After the shortage rule, the minimum-price question of a sale.
PostResult::Status askBeforePosting(TDM& dm, const SalesDocument& doc, Messages& messages) {
    using Status = PostResult::Status;
    // Kinds without stock checking never reach the price question.
    if (!doc.config().checksStock) return Status::Posted;
    // The question comes up only when the operator context has MinPriceWarn set.
    if (dm.context().MinPriceWarn) {
        const QString list = minimumPriceList(dm.db(), doc);
        // An empty list means no line needs asking about. Answering no returns Declined instead of
        // Posted.
        if (!list.isEmpty() &&
            !messages.question(QStringLiteral("系统提示"), MinimumPriceQuestionText + list))
            return Status::Declined;
    }
    return Status::Posted;
}

// The lambdas capture db, ctx, cfg and h by reference. They therefore have to run before this
// function returns.
PostResult post(TDM& dm, SalesDocument& doc, Messages& messages, const QTime& now) {
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();
    const Config& cfg = doc.config();
    const SalesHeader& h = doc.header;
    // .paid points at the received amount. .next draws the number for the document's kind and
    // date.
    return PartnerDocument::post(
        dm, doc, messages, now,
        {
            .paid = &doc.header.received,
            .next = [&] { return nextNumber(db, doc.kind, h.date, ctx); },
            .write =
                [&](const QString& number, const QString& stamp, PostResult& result) {
                    // The customer's name as stored now, whatever the form showed.
                    doc.header.customerName = PartnerLedger::storedName(db, PartnerLedger::Side::Customer,
                                                                        h.customerId, h.customerName);
                    // Stored amounts: a return's are the form's negated.
                    const int sign = cfg.sign;
                    // due and debt come from the document as the form holds it. debt also decides
                    // the due date and the balance change.
                    const Currency due = doc.due();
                    const Currency debt = doc.debt();
                    // A return with sign -1 and a due amount of 50 stores YS_je as -50. A sale
                    // stores 50.
                    const auto stored = [sign](Currency c) { return sign < 0 ? -c : c; };
                    // A due date is written only when the kind has one, the box is ticked and
                    // something is still owed. With the box ticked and debt 0, an empty string is
                    // stored.
                    const QString dueDate = cfg.hasDueDate && h.dueDateTicked && !debt.isZero()
                                                ? h.dueDate.toString(QStringLiteral("yyyy-MM-dd"))
                                                : QString(QLatin1String(""));
                    // SS_je and SS both carry the received amount, YH_je and YH both carry the
                    // discount, and YFK_JE is written as 0.
                    DocumentRows::Document rows{
                        .side = PartnerLedger::Side::Customer,
                        .number = number,
                        .stamp = stamp,
                        .partnerId = h.customerId,
                        .partnerName = h.customerName,
                        .header = {{QStringLiteral("W_Name"), h.warehouse},
                                   {QStringLiteral("InvoiceNO"), h.invoiceNo},
                                   {QStringLiteral("YS_je"), stored(due).toVariant()},
                                   {QStringLiteral("SS_je"), stored(h.received).toVariant()},
                                   {QStringLiteral("YH_je"), stored(h.discount).toVariant()},
                                   {QStringLiteral("Personnel_Name"), h.handler},
                                   {QStringLiteral("bz"), h.remark},
                                   {QStringLiteral("dj_zt"), cfg.docKind},
                                   {QStringLiteral("Settlement"), h.settlement},
                                   {QStringLiteral("SS"), stored(h.received).toVariant()},
                                   {QStringLiteral("sm"), summaryText(doc)},
                                   {QStringLiteral("HK_Date_Time"), dueDate},
                                   {QStringLiteral("YH"), stored(h.discount).toVariant()},
                                   {QStringLiteral("YFK_JE"), 0}},
                        .balanceChange = stored(debt),
                        .costColumn = QStringLiteral("XS_CB"),
                    };
                    // The money row is added only when something was received, signed like the
                    // header amounts.
                    if (!h.received.isZero())
                        rows.money = DocumentRows::Money{stored(h.received), stored(h.discount), cfg.payKind,
                                                         h.settlement, h.handler};
                    // base holds the fields that every line shares; forLine adds the part, price,
                    // signed quantity and remark.
                    const StockMovement base = rows.lineBase(cfg.moveKind, h.warehouse, ctx.OperatorName,
                                                             h.handler, h.settlement, h.invoiceNo);
                    // On a return, a line quantity of 3 is stored as -3.
                    for (const ScratchLine& line : doc.lines)
                        rows.lines.push_back(base.forLine(line.partId, line.price,
                                                          sign < 0 ? -line.qty : line.qty, line.remark));
                    // XS_CB: Sl × Cb per line, each product rounded to four decimals.
                    result.cost = DocumentRows::write(db, rows).cost;

                    // The customer's latest price of each part: a new row, or the
                    // price of the row already there.
                    PreparedStatement lastPrice(
                        db, QStringLiteral("insert into %1(C_id,P_id,je,dzl) values(:v0,:v1,:v2,1) "
                                           "on conflict(C_id,P_id) do update set je=excluded.je")
                                .arg(Sql::quotedIdentifier(cfg.lastPriceTable)));
                    // The statement runs once per line, so a part on two lines keeps the later
                    // line's price. dzl is set to 1 only when the row is first inserted.
                    for (const ScratchLine& line : doc.lines)
                        lastPrice.run({h.customerId, line.partId, line.price.toVariant()});
                    // The job is built after customerName was refreshed above, so the printout
                    // shows the stored name.
                    result.print = postedJob(db, doc, number);
                },
            // The customer's last prices (the ledgers announce stock and balances).
            .announce = Change::Prices,
        });
}

// Sale and return movements are reversed through one routine, with the header columns HK_Date_Time
// and YH passed along.
Reversal::Result reverse(TDM& dm, const QString& number) {
    return Reversal::withHeader(dm, number, {smkSale, smkSaleReturn}, QStringLiteral(",HK_Date_Time,YH"));
}

void registerReversals() {
    // The third argument and the messages go unused; only the number matters.
    const ReversalRoutine routine = [](TDM& dm, const QString& number, const QString&, Messages&) {
        return reverse(dm, number);
    };
    // Both kinds share the same routine.
    DocumentKinds::registerReversal(smkSale, routine);
    DocumentKinds::registerReversal(smkSaleReturn, routine);
}

} // namespace Sales
