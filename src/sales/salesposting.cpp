#include "salesdocument.h"
#include "salesinternal.h"

#include "codes.h"
#include "messages.h"
#include "partnerledger.h"
#include "sql.h"
#include "stockledger.h"
#include "tdm.h"

namespace Sales {

namespace {

// What a sale must clear before anything is written: the shortage rule, then
// the minimum-price question. A return has neither.
PostResult::Status askBeforePosting(TDM& dm, const SalesDocument& doc, Messages& messages) {
    using Status = PostResult::Status;
    if (!doc.config().checksStock) return Status::Posted;

    std::vector<ShortageLine> taken;
    taken.reserve(doc.lines.size());
    for (const ScratchLine& l : doc.lines)
        taken.push_back({l.partId, l.qty});
    if (const Status s = PostingRun::askShortage(dm, doc.header.warehouse, taken, ShortageKind::Sale,
                                                 ShortageRefusalText, ShortageQuestionText, messages);
        s != Status::Posted)
        return s;

    if (dm.context().MinPriceWarn) {
        const QString list = minimumPriceList(dm.db(), doc);
        if (!list.isEmpty() &&
            !messages.question(QStringLiteral("系统提示"), MinimumPriceQuestionText + list))
            return Status::Declined;
    }
    return Status::Posted;
}

} // namespace

PostResult post(TDM& dm, SalesDocument& doc, Messages& messages, const QTime& now) {
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();
    const Config& cfg = doc.config();
    const SalesHeader& h = doc.header;
    return PostingRun::run(
        dm,
        {
            .date = h.date,
            .now = now,
            .cents = {&doc.header.received, &doc.header.discount},
            .total = [&] { (void)doc.debt(); },
            .totalField = Field::Grid,
            .check = [&] { return checkHeader(doc); },
            .ask = [&] { return askBeforePosting(dm, doc, messages); },
            .number = &doc.header.number,
            .next = [&] { return nextNumber(db, doc.kind, h.date, ctx); },
            .write =
                [&](const QString& number, const QString& stamp, PostResult& result) {
                    // Stored amounts: a return's are the form's negated.
                    const int sign = cfg.sign;
                    const Currency due = doc.due();
                    const Currency debt = doc.debt();
                    const auto stored = [sign](Currency c) { return (sign < 0 ? -c : c).toVariant(); };
                    const QString dueDate = cfg.hasDueDate && h.dueDateTicked && !debt.isZero()
                                                ? h.dueDate.toString(QStringLiteral("yyyy-MM-dd"))
                                                : QString(QLatin1String(""));
                    Sql::exec(
                        db,
                        QStringLiteral(
                            "insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,"
                            "Personnel_Name,bz,dj_zt,Settlement,SS,sm,HK_Date_Time,YH,YFK_JE) "
                            "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,"
                            ":v16,0)"),
                        {number, stamp, h.customerId, h.customerName, h.warehouse, h.invoiceNo, stored(due),
                         stored(h.received), stored(h.discount), h.handler, h.remark, cfg.docKind,
                         h.settlement, stored(h.received), summaryText(doc), dueDate, stored(h.discount)});

                    PartnerLedger::addToBalance(db, PartnerLedger::Side::Customer, h.customerId,
                                                sign < 0 ? -debt : debt);
                    if (!h.received.isZero())
                        PartnerLedger::recordMoney(db, PartnerLedger::Side::Customer,
                                                   {number, stamp, sign < 0 ? -h.received : h.received,
                                                    h.settlement, number, cfg.payKind, h.customerId,
                                                    h.customerName, sign < 0 ? -h.discount : h.discount,
                                                    h.handler});

                    Currency cost; // XS_CB: Sl × Cb per line, each product rounded to four decimals
                    StockLedger::Posting ledger(db);
                    {
                        QStringList parts;
                        for (const ScratchLine& line : doc.lines)
                            parts << line.partId;
                        ledger.preload(h.warehouse, parts);
                    }
                    // The customer's latest price of each part: a new row, or the
                    // price of the row already there.
                    PreparedStatement lastPrice(
                        db, QStringLiteral("insert into %1(C_id,P_id,je,dzl) values(:v0,:v1,:v2,1) "
                                           "on conflict(C_id,P_id) do update set je=excluded.je")
                                .arg(Sql::quotedIdentifier(cfg.lastPriceTable)));
                    const StockMovement base{.docId = number,
                                             .kind = cfg.moveKind,
                                             .warehouse = h.warehouse,
                                             .dateTime = stamp,
                                             .operatorName = ctx.OperatorName,
                                             .partnerId = h.customerId,
                                             .partnerName = h.customerName,
                                             .handler = h.handler,
                                             .settlement = h.settlement,
                                             .invoiceNo = h.invoiceNo};
                    for (const ScratchLine& line : doc.lines) {
                        const StockMovement m = base.forLine(line.partId, line.price,
                                                             sign < 0 ? -line.qty : line.qty, line.remark);
                        const PostedMovement posted = ledger.post(m);
                        cost += posted.cost * m.sl;
                        lastPrice.run({h.customerId, line.partId, line.price.toVariant()});
                    }
                    Sql::exec(db, QStringLiteral("update PJ_CK set XS_CB=:v0 where id=:v1"),
                              {cost.toVariant(), number});
                    result.cost = cost;
                    result.print = postedJob(db, doc, number);
                },
            .draftId = h.draftId,
            .linesKey = h.linesKey,
            .log = [&](const QString& number) { return logText(ctx.OperatorName, number, doc); },
            // The customer's last prices (the ledgers announce stock and balances).
            .announce = Change::Prices,
        });
}

Reversal::Status reverse(TDM& dm, const QString& number, Messages& messages) {
    return Reversal::withHeader(
        dm, number,
        {PartnerLedger::Side::Customer, QStringLiteral("1,2"), QStringLiteral(",HK_Date_Time,YH")},
        {number, {smkSale, smkSaleReturn}, {}}, messages);
}

} // namespace Sales
