#include "salesdocument.h"
#include "salesinternal.h"

#include "changes.h"
#include "codes.h"
#include "docnumbers.h"
#include "drafts.h"
#include "messages.h"
#include "partnerledger.h"
#include "sql.h"
#include "stockrules.h"
#include "tdm.h"

namespace Sales {

namespace {

// What a sale must clear before anything is written: the shortage rule, then
// the minimum-price question. A return has neither.
PostResult::Status askBeforePosting(const QSqlDatabase& db, const OperatorContext& ctx,
                                    const SalesDocument& doc, Messages& messages) {
    using Status = PostResult::Status;
    if (!doc.config().checksStock) return Status::Posted;

    std::vector<ShortageLine> taken;
    taken.reserve(doc.lines.size());
    for (const ScratchLine& l : doc.lines)
        taken.push_back({l.partId, l.qty});
    switch (applyShortageRule(db, doc.header.warehouse, taken, ShortageKind::Sale, ctx.AllowNegativeStock,
                              ctx.StockShortWarn, ShortageRefusalText, ShortageQuestionText, messages)) {
    case ShortageOutcome::Proceed:
        break;
    case ShortageOutcome::Refused:
        return Status::Short;
    case ShortageOutcome::Declined:
        return Status::Declined;
    }

    if (ctx.MinPriceWarn) {
        const QString list = minimumPriceList(db, doc);
        if (!list.isEmpty() &&
            !messages.question(QStringLiteral("系统提示"), MinimumPriceQuestionText + list))
            return Status::Declined;
    }
    return Status::Posted;
}

} // namespace

PostResult post(TDM& dm, SalesDocument& doc, Messages& messages, const QTime& now) {
    using Status = PostResult::Status;
    PostResult result;
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();
    const Config& cfg = doc.config();
    const SalesHeader& h = doc.header;
    // What changes hands is whole cents, whatever the caller passed.
    doc.header.received = doc.header.received.toCents();
    doc.header.discount = doc.header.discount.toCents();
    if (!moneyInRange([&] { (void)doc.debt(); })) {
        result.status = Status::Refused;
        result.refusal = Refusal{Currency::rangeText(), Field::Grid};
        return result;
    }

    if (auto refusal = checkHeader(doc)) {
        result.status = Status::Refused;
        result.refusal = refusal;
        return result;
    }

    try {
        // The only questions of the posting, asked before anything is written.
        const Status asked = askBeforePosting(db, ctx, doc, messages);
        if (asked != Status::Posted) {
            result.status = asked;
            return result;
        }

        Transaction tx(db);
        const QString stamp = h.date.toString(QStringLiteral("yyyy-MM-dd")) + QLatin1Char(' ') +
                              now.toString(QStringLiteral("HH:mm:ss"));

        // Another posting may have taken the number since the form made it.
        QString number = h.number;
        if (DocNumbers::isTaken(db, number)) {
            const std::optional<QString> next = nextNumber(db, doc.kind, h.date, ctx);
            if (!next) throw DbError(DocNumbers::DayFullText);
            number = *next;
        }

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
            QStringLiteral("insert into PJ_CK(id,Date_Time,C_id,C_Name,W_Name,InvoiceNO,YS_je,SS_je,YH_je,"
                           "Personnel_Name,bz,dj_zt,Settlement,SS,sm,HK_Date_Time,YH,YFK_JE) "
                           "values(:v0,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,:v10,:v11,:v12,:v13,:v14,:v15,"
                           ":v16,0)"),
            {number, stamp, h.customerId, h.customerName, h.warehouse, h.invoiceNo, stored(due),
             stored(h.received), stored(h.discount), h.handler, h.remark, cfg.docKind, h.settlement,
             stored(h.received), summaryText(doc), dueDate, stored(h.discount)});

        PartnerLedger::addToBalance(db, PartnerLedger::Side::Customer, h.customerId, sign < 0 ? -debt : debt);
        if (!h.received.isZero())
            PartnerLedger::recordMoney(db, PartnerLedger::Side::Customer,
                                       {number, stamp, sign < 0 ? -h.received : h.received, h.settlement,
                                        number, cfg.payKind, h.customerId, h.customerName,
                                        sign < 0 ? -h.discount : h.discount, h.handler});

        Currency cost; // XS_CB: Sl × Cb per line, each product rounded to four decimals
        StockLedger::Posting ledger(db);
        {
            QStringList parts;
            for (const ScratchLine& line : doc.lines)
                parts << line.partId;
            ledger.preload(h.warehouse, parts);
        }
        // The customer's latest price of each part: a new row, or the price
        // of the row already there.
        PreparedStatement lastPrice(
            db, QStringLiteral("insert into %1(C_id,P_id,je,dzl) values(:v0,:v1,:v2,1) "
                               "on conflict(C_id,P_id) do update set je=excluded.je")
                    .arg(Sql::quotedIdentifier(cfg.lastPriceTable)));
        for (const ScratchLine& line : doc.lines) {
            StockMovement m;
            m.docId = number;
            m.kind = cfg.moveKind;
            m.partId = line.partId;
            m.warehouse = h.warehouse;
            m.price = line.price;
            m.sl = sign < 0 ? -line.qty : line.qty;
            m.dateTime = stamp;
            m.operatorName = ctx.OperatorName;
            m.partnerId = h.customerId;
            m.partnerName = h.customerName;
            m.handler = h.handler;
            m.settlement = h.settlement;
            m.remark = line.remark;
            m.invoiceNo = h.invoiceNo;
            const PostedMovement posted = ledger.post(m);
            cost += posted.cost * m.sl;
            lastPrice.run({h.customerId, line.partId, line.price.toVariant()});
        }
        Sql::exec(db, QStringLiteral("update PJ_CK set XS_CB=:v0 where id=:v1"), {cost.toVariant(), number});

        bool draftPosted = false;
        if (!h.draftId.isEmpty()) draftPosted = Drafts::reduce(db, h.draftId, h.linesKey);
        PrintJob print = postedJob(db, doc, number);
        ScratchLines::clear(db, h.linesKey);
        dm.WriteLog(logText(ctx.OperatorName, number, doc));
        // The customer's last prices (the ledgers announce stock and balances).
        ChangeHub::announce(db, Change::Prices);
        tx.commit();

        doc.header.number = number;
        result.status = Status::Posted;
        result.number = number;
        result.stamp = stamp;
        result.cost = cost;
        result.draftPosted = draftPosted;
        result.print = std::move(print);
    } catch (const std::exception& e) {
        result.status = Status::Failed;
        result.error = failureText(e);
    }
    return result;
}

} // namespace Sales
