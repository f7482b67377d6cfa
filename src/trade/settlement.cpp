/*
 * Settles what a supplier is owed or a customer owes: the supplier side writes a payment voucher
 * (付款单), the customer side a receipt (收款单), each driven by the texts of config and the tables of
 * PartnerLedger::tables. loadPartner and openDocuments read the partner's totals and the documents
 * still open. Allocation then spreads the typed cash and discount over the ticked documents,
 * keeping what no document took in restCash and restDiscount. post checks the input, asks for
 * confirmation, re-reads and settles every document that receives something, and writes the
 * voucher header with the leftover amounts, all inside PostingRun::run. voucherJob prints the
 * voucher; documentInfo, historyStatement and historyDocument show the settlements a document has
 * received.
 */
#include "settlement.h"

#include "codes.h"
#include "docnumbers.h"
#include "documentkinds.h"
#include "documentrows.h"
#include "dxrmb.h"
#include "messages.h"
#include "moneysql.h"
#include "programlocale.h"
#include "samecode.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlQuery>

namespace PartnerSettlement {

// The two configurations are built once, on the first call, and are returned by reference, so
// callers may keep the reference.
const SideConfig& config(Side side) {
    static const SideConfig supplier{
        .formName = QStringLiteral("F_FK_FKD"),
        .caption = QStringLiteral("付款单"),
        .partnerGroup = QStringLiteral("供货商信息"),
        .partnerCaption = QStringLiteral("供货商名称："),
        .partnerHint = QStringLiteral("可以输入供货商编号、名称或名称简拼查询"),
        .searchHint = QStringLiteral("查找供货商"),
        .dueCaption = QStringLiteral("应付金额："),
        .paidCaption = QStringLiteral("实付金额："),
        .owesCaption = QStringLiteral("我方欠款："),
        .prepaidCaption = QStringLiteral("我方预付："),
        .contentGroup = QStringLiteral("付款单内容"),
        .amountCaption = QStringLiteral("付款金额："),
        .dateCaption = QStringLiteral("付款日期："),
        .listGroup = QStringLiteral("对该供货商有欠款的单据"),
        .dueTitle = QStringLiteral("应付金额"),
        .paidTitle = QStringLiteral("实付金额"),
        .designCaption = QStringLiteral("设计付款单"),
        .noPartnerText = QStringLiteral("请选择供货商！"),
        .confirmText = QStringLiteral("请确认保存本次付款，保存后单据将不能修改？"),
        .logAction = QStringLiteral(";采购付款付款金额:"),
        .summaryStart = QStringLiteral("付款:["),
        .summaryMiddle = QStringLiteral("]付款给["),
        .staleText =
            QStringLiteral("所选单据的欠款已被其他操作改变，本次付款没有保存。请重新选择单据后再保存！"),
        .templateFile = QStringLiteral("fkd.rmf"),
        .ourVariable = QStringLiteral("付款单位"),
        .partnerVariable = QStringLiteral("收款单位"),
        .dateVariable = QStringLiteral("付款日期"),
        .storedVoucher = StoredDocument::FKD,
    };
    static const SideConfig customer{
        .formName = QStringLiteral("F_SK_SKD"),
        .caption = QStringLiteral("收款单"),
        .partnerGroup = QStringLiteral("客户信息"),
        .partnerCaption = QStringLiteral("客户名称："),
        .partnerHint = QStringLiteral("可以输入客户编号、名称或名称简拼查询"),
        .searchHint = QStringLiteral("查找客户"),
        .dueCaption = QStringLiteral("应收金额："),
        .paidCaption = QStringLiteral("实收金额："),
        .owesCaption = QStringLiteral("客户欠款："),
        .prepaidCaption = QStringLiteral("客户预付："),
        .contentGroup = QStringLiteral("收款单内容"),
        .amountCaption = QStringLiteral("收款金额："),
        .dateCaption = QStringLiteral("收款日期："),
        .listGroup = QStringLiteral("该客户有欠款的单据"),
        .dueTitle = QStringLiteral("应收金额"),
        .paidTitle = QStringLiteral("实收金额"),
        .designCaption = QStringLiteral("设计收款单"),
        .noPartnerText = QStringLiteral("请选择客户！"),
        .confirmText = QStringLiteral("请确认保存本次收款，保存后单据将不能修改？"),
        .logAction = QStringLiteral(";销售收款收款金额:"),
        .summaryStart = QStringLiteral("收款:["),
        .summaryMiddle = QStringLiteral("]收款于["),
        .staleText =
            QStringLiteral("所选单据的欠款已被其他操作改变，本次收款没有保存。请重新选择单据后再保存！"),
        .templateFile = QStringLiteral("skd.rmf"),
        .ourVariable = QStringLiteral("收款单位"),
        .partnerVariable = QStringLiteral("付款单位"),
        .dateVariable = QStringLiteral("收款日期"),
        .storedVoucher = StoredDocument::SKD,
    };
    // Any side other than Customer gets the supplier's texts.
    return side == Side::Customer ? customer : supplier;
}

QString PartnerSummary::balanceCaption(Side side) const {
    const SideConfig& c = config(side);
    // A negative balance means the partner has paid ahead of what is due, so the caption switches
    // from the debt caption to the prepayment caption; a zero balance still shows the debt
    // caption.
    return balance().isNegative() ? c.prepaidCaption : c.owesCaption;
}

PartnerSummary loadPartner(const QSqlDatabase& db, Side side, const QString& partnerId) {
    const PartnerLedger::SideInfo& b = PartnerLedger::tables(side);
    PartnerSummary s;
    // An empty id gives a summary with empty texts and default amounts, without touching the
    // database.
    if (partnerId.isEmpty()) return s;
    QSqlQuery p = Sql::exec(db,
                            QStringLiteral("select %1,%2,%3,%4 from %5 where %1=:v0")
                                .arg(b.code, b.name, b.linkman, b.tel, b.master),
                            {partnerId});
    // An id not in the master table gives the same empty summary.
    if (!Sql::next(p)) return s;
    s.id = p.value(0).toString();
    s.name = p.value(1).toString();
    s.linkman = p.value(2).toString();
    s.tel = p.value(3).toString();
    // Each sum rounded to four decimals, as every amount read from a sum; a
    // number another program gave two headers counts its first alone.
    QSqlQuery t = Sql::exec(
        db,
        QStringLiteral("select round(total(%1),4),round(total(%2),4),round(total(YH_je),4),"
                       "round(total(YFK_JE),4) from %3 h where %4=:v0 and %5")
            .arg(b.due, b.paid, b.header, b.headerCode, SameCode::firstHeader(b.header, QStringLiteral("h"))),
        {s.id});
    if (Sql::next(t)) {
        s.due = Currency::fromVariant(t.value(0));
        s.paid = Currency::fromVariant(t.value(1));
        s.discount = Currency::fromVariant(t.value(2));
        s.prepayment = Currency::fromVariant(t.value(3));
    }
    return s;
}

namespace {

// Builds the list query of one side: documents of the partner whose kind is one of openKinds and
// whose open amount (due less paid, discount and prepayment, nulls as 0) is more than zero cents,
// oldest first, with id breaking ties of the same moment.
QString openDocumentsSql(const PartnerLedger::SideInfo& b) {
    // The open amount is compared in cents here and, on the amounts read, in
    // C++ as well (openDocuments).
    const QString open =
        MoneySql::cents(QStringLiteral("coalesce(%1,0)-coalesce(%2,0)-coalesce(YH_je,0)-coalesce(YFK_JE,0)")
                            .arg(b.due, b.paid));
    // Each number's first header alone (samecode.h).
    return QStringLiteral("select id,Date_Time,W_Name,InvoiceNO,Personnel_Name,Settlement,bz,dj_zt,"
                          "%1,%2,YH_je,YFK_JE from %3 h where %4=:v0 and dj_zt in (%5) and %6>0 and %7 "
                          "order by Date_Time,id")
        .arg(b.due, b.paid, b.header, b.headerCode, b.openKinds, open,
             SameCode::firstHeader(b.header, QStringLiteral("h")));
}

// Reads the columns by position, so their order must stay that of openDocumentsSql's select list.
OpenDocument readDocument(const QSqlQuery& q) {
    OpenDocument d;
    d.id = q.value(0).toString();
    d.dateTime = q.value(1).toString();
    d.warehouse = q.value(2).toString();
    d.invoiceNo = q.value(3).toString();
    d.handler = q.value(4).toString();
    d.settlement = q.value(5).toString();
    d.remark = q.value(6).toString();
    d.kind = q.value(7).toInt();
    d.due = Currency::fromVariant(q.value(8));
    d.paid = Currency::fromVariant(q.value(9));
    d.discount = Currency::fromVariant(q.value(10));
    d.prepayment = Currency::fromVariant(q.value(11));
    // The tentative amounts start at the stored ones; Allocation adds to them, and the difference
    // is what this payment gives the document.
    d.tentativePaid = d.paid;
    d.tentativeDiscount = d.discount;
    return d;
}

} // namespace

// An empty partner id gives an empty list without a query.
std::vector<OpenDocument> openDocuments(const QSqlDatabase& db, Side side, const QString& partnerId) {
    std::vector<OpenDocument> docs;
    if (partnerId.isEmpty()) return docs;
    QSqlQuery q = Sql::exec(db, openDocumentsSql(PartnerLedger::tables(side)), {partnerId});
    while (Sql::next(q)) {
        OpenDocument d = readDocument(q);
        // The open amount is checked again in cents on the values read, so a document whose open
        // part rounds to zero cents is left out.
        if (MoneySql::cents(d.open()) > 0) docs.push_back(d);
    }
    return docs;
}

// ---- Allocation ----

Allocation::Allocation(std::vector<OpenDocument> documents) : docs_(std::move(documents)) {
    // Every document starts unticked with nothing allocated, whatever state the vector it came
    // from was in.
    for (OpenDocument& d : docs_) {
        d.ticked = false;
        d.tentativePaid = d.paid;
        d.tentativeDiscount = d.discount;
    }
}

// Gives the document what is left, discount first, then cash into the room the discount leaves.
// Example: owes 100, 10 discount left and 50 cash left: the discount takes 10, the room is 90, the
// cash takes all 50, and both rests become zero. With 120 discount left, the discount covers all
// 100, 20 stays, and the cash is untouched.
void Allocation::allocate(OpenDocument& doc) {
    // With nothing left to give, the document keeps its tentative amounts.
    if (restCash_.isZero() && restDiscount_.isZero()) return;
    const Currency owes = doc.tentativeOpen();
    // Once this branch is taken, all the remaining discount has been placed on this document, so
    // restDiscount_ is zero afterwards.
    if (owes >= restDiscount_) {
        doc.tentativeDiscount += restDiscount_;
        const Currency room = owes - restDiscount_;
        if (room >= restCash_) {
            doc.tentativePaid += restCash_;
            restCash_ = {};
        } else {
            doc.tentativePaid += room;
            restCash_ -= room;
        }
        restDiscount_ = {};
    } else {
        // The discount left covers the document on its own.
        doc.tentativeDiscount += owes;
        restDiscount_ -= owes;
    }
}

// Ticking takes from whatever the rests still hold, so documents ticked earlier are served first.
// Unticking gives back what this document took, but the amounts returned stay in the rests until
// another document is ticked or the cash or discount is set again.
void Allocation::tick(std::size_t index, bool on) {
    if (index >= docs_.size()) return;
    OpenDocument& d = docs_[index];
    // Ticking an already ticked document would allocate to it twice, and unticking an unticked one
    // would give back money it never took.
    if (d.ticked == on) return;
    d.ticked = on;
    if (on) {
        allocate(d);
    } else {
        // Both amounts are read before the tentative ones are reset, because the allocated amounts
        // come from them.
        restDiscount_ += d.discountAllocated();
        restCash_ += d.cashAllocated();
        d.tentativeDiscount = d.discount;
        d.tentativePaid = d.paid;
    }
}

// Goes through the documents in list order, oldest first, so with too little money the oldest
// debts are covered and the newest are left.
void Allocation::tickAll(bool on) {
    for (std::size_t i = 0; i < docs_.size(); ++i)
        tick(i, on);
}

// Setting the cash takes back all cash from every document and spreads the new amount again over
// the ticked documents in list order; the discount already placed stays and lowers the room each
// document has for cash.
void Allocation::setCash(Currency amount) {
    amount = amount.toCents(); // money that changes hands is whole cents
    cash_ = amount;
    restCash_ = amount;
    for (OpenDocument& d : docs_)
        d.tentativePaid = d.paid;
    for (OpenDocument& d : docs_)
        if (d.ticked) allocate(d);
}

// The same for the discount: all discount is taken back and placed again in list order, while the
// cash already placed stays and lowers what each document still owes.
void Allocation::setDiscount(Currency amount) {
    amount = amount.toCents();
    discount_ = amount;
    restDiscount_ = amount;
    for (OpenDocument& d : docs_)
        d.tentativeDiscount = d.discount;
    for (OpenDocument& d : docs_)
        if (d.ticked) allocate(d);
}

int Allocation::tickedCount() const {
    int n = 0;
    for (const OpenDocument& d : docs_)
        if (d.ticked) ++n;
    return n;
}

// Sums the stored open amounts of the ticked documents, not what this payment would leave them
// owing.
Currency Allocation::tickedDebt() const {
    Currency sum;
    for (const OpenDocument& d : docs_)
        if (d.ticked) sum += d.open();
    return sum;
}

QString Allocation::countText() const {
    return QStringLiteral("共选择了%1个单据").arg(tickedCount());
}

QString Allocation::debtText() const {
    return tickedDebt().format(2) + QStringLiteral("元");
}

// Each ticked id followed by ';', the last one too, including ticked documents that receive
// nothing; an empty string when none is ticked.
QString Allocation::allocatedIds() const {
    QString ids;
    for (const OpenDocument& d : docs_)
        if (d.ticked) ids += d.id + QLatin1Char(';');
    return ids;
}

// ---- Posting ----

std::optional<Refusal> check(const PaymentInput& input, const Allocation& allocation) {
    // Refusals come in this order (partner, payment method, handler, amount), and each names the
    // field to focus, so only the first problem is reported.
    const SideConfig& c = config(input.side);
    if (input.partnerId.isEmpty()) return Refusal{c.noPartnerText, Field::Partner};
    if (input.settlement.isEmpty()) return Refusal{QStringLiteral("请选择付款方式！"), Field::Settlement};
    if (input.handler.isEmpty()) return Refusal{QStringLiteral("请选择经办人！"), Field::Handler};
    // A payment of zero cash with a discount, or a discount alone, is accepted; only both zero is
    // refused.
    if (allocation.cash().isZero() && allocation.discount().isZero())
        return Refusal{BothZeroText, Field::Amount};
    return std::nullopt;
}

// The question holds the amounts to two decimals, the payment method and the handler, on three
// lines.
QString confirmationText(const PaymentInput& input, const Allocation& allocation) {
    const SideConfig& c = config(input.side);
    return c.confirmText + QLatin1Char('\n') + c.amountCaption + allocation.cash().format(2) +
           QStringLiteral("元    优惠金额：") + allocation.discount().format(2) + QLatin1Char('\n') +
           QStringLiteral("付款方式：") + input.settlement + QStringLiteral("    经办人：") + input.handler;
}

namespace {

// Each ticked document that receives something gets its allocation, unless
// its stored amounts are no longer those the list was read with (another
// program paid it or reversed it meanwhile): then nothing is settled and
// false is returned. The document is its number's first header, as listed.
bool settleDocuments(const QSqlDatabase& db, const PaymentInput& input, const Allocation& allocation,
                     const QString& number, const QString& stamp) {
    // The read-back picks the document by its number's first header, the same one the list showed,
    // so duplicates written by another program are not settled.
    const PartnerLedger::SideInfo& b = PartnerLedger::tables(input.side);
    const QString readBack =
        QStringLiteral("select %1,%2,YH_je,YFK_JE,%3,dj_zt from %4 where %5")
            .arg(b.due, b.paid, b.headerCode, b.header,
                 SameCode::firstOf(b.header, QStringLiteral("id"), QStringLiteral(":v0")));
    for (const OpenDocument& d : allocation.documents()) {
        if (!d.ticked || !d.receivesSomething()) continue;
        QSqlQuery q = Sql::exec(db, readBack, {d.id});
        // A document that is gone ends the loop with false.
        if (!Sql::next(q)) return false;
        // Any stored amount, the partner code (compared without case) or the document kind
        // differing from what the list read means someone else changed the document since it was
        // listed.
        if (Currency::fromVariant(q.value(0)) != d.due || Currency::fromVariant(q.value(1)) != d.paid ||
            Currency::fromVariant(q.value(2)) != d.discount ||
            Currency::fromVariant(q.value(3)) != d.prepayment ||
            q.value(4).toString().compare(input.partnerId, Qt::CaseInsensitive) != 0 ||
            q.value(5).toInt() != d.kind)
            return false;
        // Releases the read-back result before settle writes through the same connection.
        q.finish();
        // The new paid and discount totals are the tentative ones, so the stored amounts become
        // stored plus what this payment allocates.
        PartnerLedger::settle(db, input.side,
                              {number, stamp, d.cashAllocated(), input.settlement, d.id, b.settlementRowKind,
                               input.partnerId, input.partnerName, d.discountAllocated(), input.handler},
                              d.tentativePaid, d.tentativeDiscount);
    }
    return true;
}

} // namespace

PostResult post(TDM& dm, PaymentInput& input, const Allocation& allocation, Messages& messages,
                const QDateTime& now) {
    const SideConfig& c = config(input.side);
    const PartnerLedger::SideInfo& b = PartnerLedger::tables(input.side);
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();
    const Currency cash = allocation.cash();
    const Currency discount = allocation.discount();
    // The number is the moment to the second, moved on while taken.
    QString number = b.numberPrefix + now.toString(QStringLiteral("yyyyMMddHHmmss"));
    // Validation, confirmation, numbering, writing and logging are handed to PostingRun::run as
    // callbacks; the captures refer to locals of this call and to input, which check and write
    // update.
    return PostingRun::run(
        dm,
        {
            .date = input.date,
            .now = now.time(),
            .check = [&]() -> std::optional<Refusal> {
                // The field checks run first, so a missing partner in the database is only looked
                // for once the form is filled in.
                if (auto refusal = check(input, allocation)) return refusal;
                // The name written is the partner's name as stored now.
                const QVariant name = Sql::scalar(
                    db, QStringLiteral("select %1 from %2 where %3=:v0").arg(b.name, b.master, b.code),
                    {input.partnerId});
                // A partner deleted since it was chosen is refused like an unchosen one.
                if (!name.isValid()) return Refusal{c.noPartnerText, Field::Partner};
                input.partnerName = name.toString();
                return std::nullopt;
            },
            .ask =
                [&] {
                    // Yes posts; No ends the run as Declined, with nothing written.
                    return messages.question(QStringLiteral("系统提示"), confirmationText(input, allocation))
                               ? PostResult::Status::Posted
                               : PostResult::Status::Declined;
                },
            .number = &number,
            .next = [&]() -> std::optional<QString> {
                // Gives another number for the same moment when the current one is already used by
                // a document.
                return DocNumbers::freeStamp(
                    b.numberPrefix, now, [&db](const QString& id) { return DocNumbers::isTaken(db, id); });
            },
            .write =
                [&](const QString& number, const QString& stamp, PostResult& result) {
                    // What the rows name, as stored now: another copy may have renamed it.
                    input.partnerName =
                        PartnerLedger::storedName(db, input.side, input.partnerId, input.partnerName);
                    // The handler and payment method must still exist at write time; if either is
                    // gone, the exception is mapped to a field by the field callback.
                    OnFile::requireEmployee(db, input.handler);
                    OnFile::requireSettlement(db, input.settlement);
                    // A stale document stops the write before the voucher rows, and the status
                    // tells the caller to reload the list.
                    if (!settleDocuments(db, input, allocation, number, stamp)) {
                        result.status = PostResult::Status::Stale;
                        result.refusal = Refusal{c.staleText, QString()};
                        return;
                    }
                    const QString summary = c.summaryStart + input.settlement + c.summaryMiddle +
                                            input.partnerName + QStringLiteral("]") + cash.format(2) +
                                            QStringLiteral("元.分配给：") + allocation.allocatedIds();
                    // The voucher header holds the full cash and discount in the cash and YH
                    // columns; its paid and YH_je hold only what no document took, and its due is
                    // zero. Example: 150 paid against one document owing 100 leaves 50 in paid.
                    // The partner's balance falls by cash plus discount.
                    DocumentRows::Document rows{
                        .side = input.side,
                        .number = number,
                        .stamp = stamp,
                        .partnerId = input.partnerId,
                        .partnerName = input.partnerName,
                        .header = {{QStringLiteral("W_Name"), QString(QLatin1String(""))},
                                   {QStringLiteral("InvoiceNO"), QString(QLatin1String(""))},
                                   {b.due, 0},
                                   {b.paid, allocation.restCash().toVariant()},
                                   {QStringLiteral("YH_je"), allocation.restDiscount().toVariant()},
                                   {QStringLiteral("Personnel_Name"), input.handler},
                                   {QStringLiteral("bz"), input.remark},
                                   {QStringLiteral("dj_zt"), b.settlementKind},
                                   {QStringLiteral("Settlement"), input.settlement},
                                   {b.cash, cash.toVariant()},
                                   {b.summary, summary},
                                   {QStringLiteral("YH"), discount.toVariant()},
                                   {QStringLiteral("U_Name"), ctx.OperatorName},
                                   {QStringLiteral("YFK_JE"), 0}},
                        .balanceChange = -(cash + discount),
                        .missingPartner = c.noPartnerText,
                    };
                    // An extra money row is written only when some cash or discount was not placed
                    // on a document.
                    if (!allocation.restCash().isZero() || !allocation.restDiscount().isZero())
                        rows.money =
                            DocumentRows::Money{allocation.restCash(), allocation.restDiscount(),
                                                b.settlementRowKind, input.settlement, input.handler};
                    DocumentRows::write(db, rows);
                },
            .log =
                [&](const QString&) {
                    // The log line names the operator and both amounts to two decimals; the number
                    // passed in is not used.
                    return QStringLiteral("操作员:") + ctx.OperatorName + c.logAction + cash.format(2) +
                           QStringLiteral("优惠金额:") + discount.format(2);
                },
            .field =
                [](const NotOnFile& e) {
                    // Maps an employee, payment method or partner missing from its table to the
                    // form field to focus.
                    return OnFile::fieldOf(e, {.employee = Field::Handler,
                                               .settlement = Field::Settlement,
                                               .partner = Field::Partner});
                },
        });
}

// The print job shows the cash only, not the discount, with the operator's company as our side and
// the partner as the other.
PrintJob voucherJob(const OperatorContext& ctx, const PaymentInput& input, const Allocation& allocation) {
    const SideConfig& c = config(input.side);
    PrintJob job;
    job.templateFile = c.templateFile;
    job.companyDetails = false;
    // The amount in words and in figures both come from the same two-decimal text, so they agree.
    const QString figure = allocation.cash().format(2);
    job.set(c.ourVariable, ctx.CompanyName);
    job.set(QStringLiteral("附加内容"), input.remark);
    job.set(QStringLiteral("金额大写"), DXRmb(figure));
    job.set(QStringLiteral("金额小写"), QStringLiteral("￥") + figure);
    job.set(c.partnerVariable, input.partnerName);
    job.set(QStringLiteral("经办人"), input.handler);
    job.set(QStringLiteral("结算方式"), input.settlement);
    job.set(QStringLiteral("操作员"), ctx.OperatorName);
    job.set(c.dateVariable, input.date.toString(ProgramLocale::ShortDateFormat));
    return job;
}

// ---- History ----

DocumentInfo documentInfo(const QSqlDatabase& db, Side side, const QString& id) {
    // Reads the header by its number; a number not found gives an info with found false and empty
    // fields.
    const PartnerLedger::SideInfo& b = PartnerLedger::tables(side);
    DocumentInfo info;
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select %1,Date_Time,id,bz,%2,%3,YH_je from %4 where id=:v0")
                                .arg(b.headerName, b.due, b.paid, b.header),
                            {id});
    if (!Sql::next(q)) return info;
    info.found = true;
    info.partnerName = q.value(0).toString();
    info.dateTime = q.value(1).toString();
    info.id = q.value(2).toString();
    info.remark = q.value(3).toString();
    info.due = Currency::fromVariant(q.value(4));
    info.paid = Currency::fromVariant(q.value(5));
    info.discount = Currency::fromVariant(q.value(6));
    return info;
}

Statement historyStatement(Side side, const QString& documentId) {
    // Lists the money rows paid to the document, in the order they were inserted, with the rowid
    // returned as Seq.
    return {QStringLiteral("select Fk_ID,Date_Time,Fk_je,Yh_je as YH_JE,Settlement,zt,rowid as Seq from %1 "
                           "where FkTo_ID=:v0 order by rowid")
                .arg(PartnerLedger::tables(side).payments),
            {documentId}};
}

std::optional<StoredDocument> historyDocument(Side side, int ledgerKind, const QString& fkId) {
    // An empty payment id means there is no document to print.
    if (fkId.isEmpty()) return std::nullopt;
    const DocumentKind* kind = DocumentKinds::ofMoneyRow(side, ledgerKind, fkId);
    // A payment row whose kind is unknown gives nullopt, as does a kind that has no printed
    // document.
    return kind ? kind->printed : std::nullopt;
}

ListShape historyShape() {
    // Rows of the history list are keyed by Seq, the rowid the history statement selects.
    return ListShape::keyed(QStringLiteral("Seq"));
}

} // namespace PartnerSettlement
