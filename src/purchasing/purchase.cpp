/*
 * Implements the purchase and the purchase return as one document. config supplies each kind's
 * static Config (move kind, sign, prefix, rights, captions), which the other routines read instead
 * of branching on kind. The entry form goes from SelectGhs and nextNumber through checkAddLines,
 * checkHeader and checkSave, then either to saveDraft or to post. post gives PartnerDocument::post
 * a write callback that fills DocumentRows and, for a purchase, updates the parts' latest purchase
 * price. The SaveRK/SaveTH and SaveTempRK/SaveTempTH wrappers throw on a document of the other
 * kind. openDraft and openPurchase replace the form's lines through Reopen and rebuild the header.
 */
#include "purchase.h"

#include "codes.h"
#include "docnumbers.h"
#include "documentkinds.h"
#include "documentrows.h"
#include "drafts.h"
#include "linequantity.h"
#include "messages.h"
#include "partnerledger.h"
#include "partnerposting.h"
#include "postingrun.h"
#include "reopen.h"
#include "rightstable.h"
#include "samecode.h"
#include "sql.h"
#include "stockledger.h"
#include "tdm.h"

#include <stdexcept>

namespace Purchase {

const Config& config(Kind kind) {
    // Both Configs are function-local statics built on the first call, so the returned reference
    // stays valid for the program's life.
    static const Config purchase{
        Kind::Purchase,
        smkPurchase,
        pdkPurchase,
        spkWithPurchase,
        +1,
        DocPrefix::Purchase,
        QStringLiteral("F_P_Purchase"),
        QStringLiteral("配件入库单"),
        QStringLiteral("本单应付金额："),
        QStringLiteral("本单实付金额："),
        QStringLiteral("本单优惠金额："),
        QStringLiteral("本单欠款金额："),
        QStringLiteral("打开临时保存的单据"),
        QStringLiteral("有配件正在入库是否确认要退出?"),
        QStringLiteral(";商品入库;"),
        QStringLiteral("rkd.rmf"),
        QStringLiteral("收货仓库"),
        QStringLiteral("应付金额"),
        QStringLiteral("实付金额"),
        prEditPurchasePrice,
        prPostPurchase,
        prOpenPurchaseDraft,
        prEditDocDate,
    };
    static const Config purchaseReturn{
        Kind::Return,
        smkPurchaseReturn,
        pdkPurchaseReturn,
        spkWithReturn,
        -1,
        DocPrefix::PurchaseReturn,
        QStringLiteral("F_P_TH"),
        QStringLiteral("配件退货"),
        QStringLiteral("本单应收金额："),
        QStringLiteral("本单实收金额："),
        QStringLiteral("本单优惠金额："),
        QStringLiteral("本单欠款金额："),
        QStringLiteral("打开临时保存的单据、采购进货单"),
        QStringLiteral("有配件正在退货是否确认要退出?"),
        QStringLiteral(";商品退货;"),
        QStringLiteral("thd.rmf"),
        QStringLiteral("出货仓库"),
        QStringLiteral("应收金额"),
        QStringLiteral("实收金额"),
        prEditReturnPrice,
        prPostPurchaseReturn,
        prOpenReturnDraft,
        prEditDocDate,
    };
    // Any kind other than Return gets the purchase Config.
    return kind == Kind::Return ? purchaseReturn : purchase;
}

bool mayEditPrice(const OperatorContext& ctx, Kind kind) {
    // Each right is looked up in the Purchase rights group at the position stored in the kind's
    // Config.
    return rightAllowed(ctx, RightsGroup::Purchase, config(kind).priceRight);
}

bool mayPost(const OperatorContext& ctx, Kind kind) {
    return rightAllowed(ctx, RightsGroup::Purchase, config(kind).postRight);
}

bool mayChangeDate(const OperatorContext& ctx, Kind kind) {
    return rightAllowed(ctx, RightsGroup::Purchase, config(kind).dateRight);
}

namespace {

// PJ_RK.Sm: "进货:[付款方式]付款给[供货商]" + 实付 as the form shows it + "元",
// or "退货:[付款方式]收款于[供货商]" + 实收 + "元".
QString summaryText(const PurchaseDocument& doc) {
    // The amount is header.paid as entered, unsigned even for a return, because the sign is
    // applied only inside post's write step.
    const bool isReturn = doc.header.kind == Kind::Return;
    return (isReturn ? QStringLiteral("退货:[") : QStringLiteral("进货:[")) + doc.header.settlement +
           (isReturn ? QStringLiteral("]收款于[") : QStringLiteral("]付款给[")) + doc.header.supplierName +
           QStringLiteral("]") + doc.header.paid.format(2) + QStringLiteral("元");
}

} // namespace

// What the posting run calls for the document (PartnerDocument::post).

// The amounts are written as the form shows them, positive for both kinds.
QString logText(const QString& operatorName, const QString& number, const PurchaseDocument& doc) {
    const bool isReturn = doc.header.kind == Kind::Return;
    // 商品数 is the number of lines, not the sum of their quantities. The sum follows under 入库数量 or
    // 退货数量.
    return QStringLiteral("操作员:") + operatorName + config(doc.header.kind).logAction +
           QStringLiteral("单据号:") + number + QStringLiteral(";商品数:") +
           Quantity::toText(double(doc.lines.size())) +
           (isReturn ? QStringLiteral("退货数量:") : QStringLiteral("入库数量:")) +
           Quantity::toText(doc.totalQuantity()) +
           (isReturn ? QStringLiteral("应收金额:") : QStringLiteral("应付金额:")) + doc.payable().format(2) +
           (isReturn ? QStringLiteral("实收金额:") : QStringLiteral("实付金额:")) +
           doc.header.paid.format(2) + QStringLiteral("优惠金额:") + doc.header.discount.format(2);
}

// What a return takes back out of the warehouse, for the shortage rule; a
// purchase takes nothing.
ShortageCheck shortageOf(const PurchaseDocument& doc) {
    // A purchase returns an empty check, so the shortage rule has nothing to test.
    if (doc.header.kind == Kind::Purchase) return {};
    return {{takenOut(doc.header.warehouse, doc.lines)},
            ShortageKind::PurchaseReturn,
            ShortageRefusalText,
            ShortageQuestionText};
}

// Before the transaction: the purchase's price question.
PostResult::Status askBeforePosting(TDM& dm, const PurchaseDocument& doc, Messages& messages) {
    if (doc.header.kind == Kind::Purchase) {
        // With PurchasePriceWarnGap at 0, priceWarnings returns empty text and no question is
        // asked.
        const QString warnings = priceWarnings(dm.db(), doc, dm.context().PurchasePriceWarnGap);
        if (!warnings.isEmpty() &&
            !messages.question(QStringLiteral("系统提示"),
                               QStringLiteral("下列配件进货价出现异常，请确认是否继续过账？\n") + warnings))
            return PostResult::Status::Declined;
    }
    // A return, or a purchase whose warnings were confirmed or absent, lets the run go on to its
    // transaction.
    return PostResult::Status::Posted;
}

Currency PurchaseDocument::payable() const {
    return ScratchLines::totalAmount(lines);
}

Currency PurchaseDocument::debt() const {
    // Example: payable 500, paid 300, discount 20 give a debt of 180. A negative debt means
    // overpayment, which checkHeader refuses.
    return payable() - header.paid - header.discount;
}

double PurchaseDocument::totalQuantity() const {
    return ScratchLines::totalQuantity(lines);
}

PurchaseDocument load(const QSqlDatabase& db, const PurchaseHeader& header) {
    // The header is copied unchanged; only the lines are read, from T_Table under header.linesKey.
    return {header, ScratchLines::read(db, header.linesKey)};
}

QString SupplierInfo::balanceCaption() const {
    // A balance of exactly 0 is not negative, so it shows under 我方欠款.
    return balance.isNegative() ? QStringLiteral("我方预付：") : QStringLiteral("我方欠款：");
}

Currency SupplierInfo::balanceShown() const {
    // Example: a balance of −50 shows 50 under 我方预付.
    return balance.isNegative() ? -balance : balance;
}

SupplierInfo SelectGhs(const QSqlDatabase& db, const QString& code) {
    const QString columns = QStringLiteral(
        "select Provide_id,Provide_Name,Provide_Linkman,Provide_Tel,Provide_Address,Provide_Money "
        "from ProvideBasic ");
    // The default is whichever row with mr<>0 the database returns first, since the query has no
    // order.
    QSqlQuery q = code.isEmpty() ? Sql::exec(db, columns + QStringLiteral("where mr<>0 limit 1"))
                                 : Sql::exec(db, columns + QStringLiteral("where Provide_id=:v0"), {code});
    SupplierInfo s;
    // When no row is found, a SupplierInfo with an empty id is returned, the sign callers use for
    // "no supplier".
    if (!Sql::next(q)) return s;
    s.id = q.value(0).toString();
    s.name = q.value(1).toString();
    s.linkman = q.value(2).toString();
    s.tel = q.value(3).toString();
    s.address = q.value(4).toString();
    s.balance = Currency::fromVariant(q.value(5));
    return s;
}

std::optional<QString> nextNumber(const QSqlDatabase& db, Kind kind, const QDate& date,
                                  const OperatorContext& ctx) {
    const Config& k = config(kind);
    // The kind picks both the prefix and the movement kind over which the day's serial is counted.
    return DocNumbers::nextDaily(db, k.prefix, k.moveKind, date, ctx.OperatorName, ctx.OperatorID);
}

std::optional<QString> GetJhid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx) {
    return nextNumber(db, Kind::Purchase, date, ctx);
}

std::optional<QString> GetThid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx) {
    return nextNumber(db, Kind::Return, date, ctx);
}

DateChange changeDate(const QSqlDatabase& db, const QString& number, const QDate& newDate,
                      const OperatorContext& ctx, Kind kind) {
    // The lambda draws a number for the new date only when renumber calls it.
    return DocNumbers::renumber(
        number, [&] { return nextNumber(db, kind, newDate, ctx); }, Field::Date);
}

std::optional<Refusal> checkAddLines(const PurchaseHeader& header) {
    // A purchase never needs a warehouse before parts are picked.
    if (header.kind == Kind::Return && header.warehouse.isEmpty())
        return Refusal{QStringLiteral("请先选择仓库！"), Field::Warehouse};
    return std::nullopt;
}

bool warehouseEditable(Kind kind, bool hasLines) {
    // Only a return that already has lines locks its warehouse.
    return kind == Kind::Purchase || !hasLines;
}

LineQuantity::Document lineDocument(Kind kind) {
    return kind == Kind::Purchase ? LineQuantity::Document::Purchase : LineQuantity::Document::PurchaseReturn;
}

std::optional<Refusal> checkHeader(const PurchaseDocument& doc) {
    const PurchaseHeader& h = doc.header;
    // The header's five fields and the debt go to the shared partner check, with the
    // supplier-specific refusal text and the kind's quantity rule.
    return PartnerDocument::checkHeader(doc.lines,
                                        {h.supplierId, h.warehouse, h.handler, h.settlement, h.number},
                                        QStringLiteral("请选择供货商！"), lineDocument(h.kind), doc.debt());
}

std::optional<Refusal> checkSave(const QSqlDatabase& db, PurchaseDocument& doc) {
    if (auto refusal = checkHeader(doc)) return refusal;
    // An invalid QVariant means the supplier row is gone, so the refusal is the same as when none
    // was chosen.
    const QVariant name =
        Sql::scalar(db, QStringLiteral("select Provide_Name from ProvideBasic where Provide_id=:v0"),
                    {doc.header.supplierId});
    if (!name.isValid()) return Refusal{QStringLiteral("请选择供货商！"), Field::Supplier};
    // The header's name is overwritten in place, which is why doc is taken by non-const reference.
    doc.header.supplierName = name.toString();
    return std::nullopt;
}

QString priceWarnings(const QSqlDatabase& db, const PurchaseDocument& doc, Currency gap) {
    // A gap of 0 turns the check off before any per-line query is made.
    if (gap.isZero()) return {};
    QString list;
    for (const ScratchLine& l : doc.lines) {
        const Currency latest = Currency::fromVariant(Sql::scalar(
            db, QStringLiteral("select Lately_PurchasePrice from PartBasic where P_ID=:v0"), {l.partId}));
        // Example: latest 10 and gap 2 let a price of 12 pass and list 12.01. A part with no
        // latest price (0) never warns.
        if (latest.isZero() || l.price <= latest + gap) continue;
        list += QStringLiteral("配件名称：") + l.partName + QStringLiteral("  最近进价：") + latest.toText() +
                QStringLiteral("元  本次进价：") + l.price.toText() + QStringLiteral("元\n");
    }
    return list;
}

PostResult post(TDM& dm, PurchaseDocument& doc, Messages& messages, const QTime& now) {
    // db, ctx, h and k are captured by reference in the callbacks below.
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();
    const PurchaseHeader& h = doc.header;
    const Config& k = config(h.kind);
    return PartnerDocument::post(
        dm, doc, messages, now,
        {
            .paid = &doc.header.paid,
            .next = [&] { return nextNumber(db, h.kind, h.date, ctx); },
            .write =
                [&](const QString& number, const QString& stamp, PostResult&) {
                    // The supplier's name as stored now, whatever the form showed.
                    doc.header.supplierName = PartnerLedger::storedName(db, PartnerLedger::Side::Supplier,
                                                                        h.supplierId, h.supplierName);
                    // A return stores its amounts negated: what the supplier owes back.
                    const Currency due = doc.payable() * k.sign;
                    // sign is −1 for a return: a refund of 100 is stored as −100 in both SF_je and
                    // SF, and likewise the discount in YH_je and YH.
                    const Currency paid = h.paid * k.sign;
                    const Currency discount = h.discount * k.sign;
                    // The supplier balance changes by openAmount of the signed due, paid and
                    // discount, so a return lowers it.
                    DocumentRows::Document rows{
                        .side = PartnerLedger::Side::Supplier,
                        .number = number,
                        .stamp = stamp,
                        .partnerId = h.supplierId,
                        .partnerName = h.supplierName,
                        .header = {{QStringLiteral("W_Name"), h.warehouse},
                                   {QStringLiteral("InvoiceNO"), h.invoiceNo},
                                   {QStringLiteral("YF_je"), due.toVariant()},
                                   {QStringLiteral("SF_je"), paid.toVariant()},
                                   {QStringLiteral("YH_je"), discount.toVariant()},
                                   {QStringLiteral("Personnel_Name"), h.handler},
                                   {QStringLiteral("bz"), h.remark},
                                   {QStringLiteral("dj_zt"), int(k.docKind)},
                                   {QStringLiteral("Settlement"), h.settlement},
                                   {QStringLiteral("SF"), paid.toVariant()},
                                   {QStringLiteral("Sm"), summaryText(doc)},
                                   {QStringLiteral("YH"), discount.toVariant()},
                                   {QStringLiteral("YFK_JE"), 0}},
                        .balanceChange = openAmount(due, paid, discount),
                    };
                    // A money row is written only when something was paid. A discount alone writes
                    // none.
                    if (!paid.isZero())
                        rows.money =
                            DocumentRows::Money{paid, discount, int(k.payKind), h.settlement, h.handler};

                    // base holds the fields shared by every line. Each line adds its part, price,
                    // quantity (negated for a return) and remark.
                    const StockMovement base = rows.lineBase(k.moveKind, h.warehouse, ctx.OperatorName,
                                                             h.handler, h.settlement, h.invoiceNo);
                    // A return stores the quantity returned negative.
                    for (const ScratchLine& line : doc.lines)
                        rows.lines.push_back(base.forLine(line.partId, line.price,
                                                          k.sign < 0 ? -line.qty : line.qty, line.remark));
                    // All header, money and line rows are written in one call, after every line
                    // has been collected.
                    DocumentRows::write(db, rows);

                    // Only a purchase sets the latest price that later priceWarnings runs compare
                    // against.
                    if (h.kind == Kind::Purchase) {
                        PreparedStatement latestPrice(
                            db, QStringLiteral("update PartBasic set Lately_PurchasePrice=:v0 where ") +
                                    SameCode::firstOf(QStringLiteral("PartBasic"), QStringLiteral("P_ID"),
                                                      QStringLiteral(":v1")));
                        // The statement is prepared once and run per line. A part on two lines
                        // ends with the later line's price.
                        for (const ScratchLine& line : doc.lines)
                            latestPrice.run({line.price.toVariant(), line.partId});
                    }
                },
        });
}

namespace {
void requireKind(const PurchaseDocument& doc, Kind kind) {
    // A mismatch throws before anything is read or written.
    if (doc.header.kind != kind) throw std::invalid_argument("the document is of the other purchase kind");
}
} // namespace

PostResult SaveRK(TDM& dm, PurchaseDocument& doc, Messages& messages, const QTime& now) {
    requireKind(doc, Kind::Purchase);
    return post(dm, doc, messages, now);
}

PostResult SaveTH(TDM& dm, PurchaseDocument& doc, Messages& messages, const QTime& now) {
    requireKind(doc, Kind::Return);
    return post(dm, doc, messages, now);
}

Reversal::Result reverse(TDM& dm, const QString& number) {
    return Reversal::withHeader(dm, number, {smkPurchase, smkPurchaseReturn}, QStringLiteral(",YH"));
}

void registerReversals() {
    // Both kinds share one routine. It ignores the third argument and the messages object.
    const ReversalRoutine routine = [](TDM& dm, const QString& number, const QString&, Messages&) {
        return reverse(dm, number);
    };
    DocumentKinds::registerReversal(smkPurchase, routine);
    DocumentKinds::registerReversal(smkPurchaseReturn, routine);
}

DraftResult saveDraft(const QSqlDatabase& db, PurchaseDocument& doc, const QTime& now) {
    const PurchaseHeader& h = doc.header;
    // draftId is passed by reference, so the header holds the draft id after the call.
    return Drafts::trySave(db,
                           {config(h.kind).moveKind, h.warehouse, h.supplierId, h.supplierName, h.date,
                            h.invoiceNo, h.handler, h.remark},
                           h.linesKey, doc.header.draftId, now);
}

DraftResult SaveTempRK(const QSqlDatabase& db, PurchaseDocument& doc, const QTime& now) {
    requireKind(doc, Kind::Purchase);
    return saveDraft(db, doc, now);
}

DraftResult SaveTempTH(const QSqlDatabase& db, PurchaseDocument& doc, const QTime& now) {
    requireKind(doc, Kind::Return);
    return saveDraft(db, doc, now);
}

namespace {
// The supplier of a reopened document. The purchase form loads it as it
// loads any supplier (an empty code gives the default supplier); the return
// form looks for exactly that code.
SupplierInfo reopenedSupplier(const QSqlDatabase& db, Kind kind, const QString& code) {
    // A purchase loads the default supplier for an empty code. A return with an empty code gets an
    // empty SupplierInfo.
    if (kind == Kind::Purchase || !code.isEmpty()) return SelectGhs(db, code);
    return {};
}

void takeSupplier(PurchaseHeader& h, const SupplierInfo& s) {
    h.supplierId = s.id;
    // The id is always replaced. A return whose supplier is gone keeps the name it showed, while a
    // purchase takes the empty name.
    if (!s.id.isEmpty() || h.kind == Kind::Purchase) h.supplierName = s.name;
}
} // namespace

OpenResult openDraft(const QSqlDatabase& db, const PurchaseHeader& current, const QString& draftId,
                     const OperatorContext& ctx) {
    OpenResult r;
    r.header = current;
    try {
        const Reopen::CopyResult copy =
            Reopen::replaceLines(db, current.linesKey, draftId, ctx.OperatorName, lineDocument(current.kind));
        // A failed copy returns the current header unchanged, with the copy's error text.
        if (!copy.copied) {
            r.error = copy.error;
            return r;
        }
        r.opened = true;
        PurchaseHeader& h = r.header;
        h.draftId = draftId;
        // Without a draft header row only draftId changes. Empty warehouse or handler values keep
        // the form's, while invoiceNo and remark are overwritten even when empty.
        if (const auto draft = Reopen::draftHeader(db, draftId)) {
            if (!draft->warehouse.isEmpty()) h.warehouse = draft->warehouse;
            if (!draft->handler.isEmpty()) h.handler = draft->handler;
            h.invoiceNo = draft->invoiceNo;
            h.remark = draft->remark;
            r.supplier = reopenedSupplier(db, h.kind, draft->partnerId);
            takeSupplier(h, r.supplier);
        }
    } catch (const DbError& e) {
        // The lines are copied; only the header could not be read.
        if (!r.opened) r.error = e.message();
    }
    return r;
}

OpenResult openPurchase(const QSqlDatabase& db, const PurchaseHeader& current, const QString& purchaseId,
                        const OperatorContext& ctx, const QDate& today) {
    // This throws outside the try, so it reaches the caller instead of becoming an error text.
    if (current.kind != Kind::Return) throw std::invalid_argument("only a return copies a posted purchase");
    OpenResult r;
    r.header = current;
    try {
        // The number is drawn before any line is touched, so a day with no serials left keeps the
        // form's lines as they were.
        const std::optional<QString> number = nextNumber(db, current.kind, today, ctx);
        if (!number) {
            r.error = DocNumbers::DayFullText;
            return r;
        }
        const Reopen::CopyResult copy =
            Reopen::replaceLines(db, current.linesKey, purchaseId, ctx.OperatorName,
                                 lineDocument(current.kind), purchaseId + QLatin1Char(';'));
        if (!copy.copied) {
            r.error = copy.error;
            return r;
        }
        r.opened = true;
        PurchaseHeader& h = r.header;
        h.date = today;
        h.number = *number;
        h.remark = QStringLiteral("采购单：") + purchaseId;
        h.draftId.clear();
        // When no purchase header matches, the empty QVariant gives an empty code, and
        // reopenedSupplier then returns no supplier for the return.
        const QString supplier =
            Sql::scalar(db, QStringLiteral("select Provide_id from PJ_RK where id=:v0 and dj_zt=:v1"),
                        {purchaseId, int(pdkPurchase)})
                .toString();
        r.supplier = reopenedSupplier(db, h.kind, supplier);
        takeSupplier(h, r.supplier);
    } catch (const DbError& e) {
        // As in openDraft, an error after the copy is not reported, because the lines have already
        // changed.
        if (!r.opened) r.error = e.message();
    }
    return r;
}

} // namespace Purchase
