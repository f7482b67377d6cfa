/*
 * Builds, checks, numbers, drafts and posts repair orders. The order's lines live in T_Table under
 * the form's key of lines: part lines have wx_zt 0 and labour lines wx_zt 1. load reads both kinds
 * into a RepairOrder, whose totals give the debt, and the line setters edit single rows by
 * Auto_ID. saveDraft moves the lines into TempSheet under a draft number, and openDraft and
 * openEstimate fill the key back from a draft or an estimate. post hands PostingRun the header
 * checks, the shortage rule, the minimum-price question, the numbering rules and a writer that
 * builds the document rows, the money entry and the print job.
 */
#include "repairorder.h"

#include "codes.h"
#include "docnumbers.h"
#include "documentkinds.h"
#include "documentrows.h"
#include "dxrmb.h"
#include "linequantity.h"
#include "messages.h"
#include "moneysql.h"
#include "operatorcontext.h"
#include "partnerledger.h"
#include "postingrun.h"
#include "samecode.h"
#include "sql.h"
#include "stockledger.h"
#include "tdm.h"

#include <cmath>

namespace Repair {

namespace {

// Every date is stored in this format. nextNumber's day bounds and the draft match rely on it.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");

// A number the form may not store under: none, one a document carries, or
// one a draft other than the form's own carries (saved meanwhile by another
// form showing the same number).
bool numberHeld(const QSqlDatabase& db, const QString& number, const QString& ownDraft) {
    // An empty number counts as held, so the caller makes a fresh one. A number used by a stored
    // document is held even when it equals the form's own draft id.
    if (number.isEmpty() || DocNumbers::isTaken(db, number)) return true;
    // The form may overwrite its own draft under that draft's number. Without this test, the
    // TempSheet lookup below would find that draft and refuse the number.
    if (!ownDraft.isEmpty() && number == ownDraft) return false;
    return Sql::scalar(db, QStringLiteral("select exists(select 1 from TempSheet where id=:v0)"), {number})
        .toBool();
}

} // namespace

// Each part line contributes its amount(). The labour total below instead adds each line's stored
// amount, not hours × charge.
Currency RepairOrder::partsTotal() const {
    Currency sum;
    for (const PartLine& l : parts)
        sum += l.amount();
    return sum;
}

Currency RepairOrder::labourTotal() const {
    Currency sum;
    for (const LabourLine& l : labour)
        sum += l.amount;
    return sum;
}

// Other charges are added on top of parts and labour.
Currency RepairOrder::total() const {
    return partsTotal() + labourTotal() + header.otherCharges;
}

// Example: a total of 500.00, 300.00 received and 20.00 discount leave 180.00 owing. A negative
// debt is refused by checkHeader.
Currency RepairOrder::debt() const {
    return total() - header.received - header.discount;
}

// The line amount zje is computed in SQL from dj and sl. The flag swaps only the last two columns,
// bz and Replace_ZT, so load's read of column 12 as the remark holds only when the flag is false.
// The inner join on PartBasic leaves out a part line whose code is not in the catalogue.
Statement partsStatement(const QString& linesKey, bool replaceBeforeRemark) {
    return {
        QStringLiteral("select T_Table.Auto_ID,T_Table.P_ID,P_Name,P_Unit,P_Type,P_Specifications,P_Brand,"
                       "P_Address,P_Import,T_Table.dj,T_Table.sl,") +
            MoneySql::product(QStringLiteral("T_Table.dj"), QStringLiteral("T_Table.sl")) +
            (replaceBeforeRemark ? QStringLiteral(" as zje,T_Table.Replace_ZT,T_Table.bz")
                                 : QStringLiteral(" as zje,T_Table.bz,T_Table.Replace_ZT")) +
            QStringLiteral(" from T_Table join PartBasic on T_Table.P_ID=PartBasic.P_ID and ") +
            SameCode::firstPart(QStringLiteral("PartBasic")) +
            QStringLiteral(" where T_Table.id=:v0 and T_Table.wx_zt=0 order by T_Table.Auto_ID"),
        {linesKey}};
}

// R_FetchMoney is the commission as the catalogue holds it now, not a value kept on the line.
Statement labourStatement(const QString& linesKey) {
    return {QStringLiteral("select T_Table.Auto_ID,T_Table.P_ID,R_Name,T_Table.dj,T_Table.sl,T_Table.ze,"
                           "T_Table.Personnel_Name,T_Table.bz,R_FetchMoney from T_Table join RepairBasic "
                           "on T_Table.P_ID=RepairBasic.R_ID and ") +
                SameCode::firstItem(QStringLiteral("RepairBasic")) +
                QStringLiteral(" where T_Table.id=:v0 and T_Table.wx_zt=1 order by T_Table.Auto_ID"),
            {linesKey}};
}

// Fills the order from the two statements by column position. A part line takes price 9, quantity
// 10 and remark 12. A labour line takes columns 0 to 8, with its amount rounded to cents as it is
// read.
RepairOrder load(const QSqlDatabase& db, const RepairHeader& header) {
    RepairOrder order;
    order.header = header;
    QSqlQuery p = Sql::exec(db, partsStatement(header.linesKey));
    while (Sql::next(p)) {
        PartLine l;
        l.autoId = p.value(0).toLongLong();
        l.partId = p.value(1).toString();
        l.partName = p.value(2).toString();
        l.price = Currency::fromVariant(p.value(9));
        l.qty = Quantity::fromVariant(p.value(10));
        l.remark = p.value(12).toString();
        order.parts.push_back(l);
    }
    QSqlQuery w = Sql::exec(db, labourStatement(header.linesKey));
    while (Sql::next(w)) {
        LabourLine l;
        l.autoId = w.value(0).toLongLong();
        l.itemId = w.value(1).toString();
        l.itemName = w.value(2).toString();
        l.charge = Currency::fromVariant(w.value(3));
        l.hours = Quantity::fromVariant(w.value(4));
        l.amount = Currency::fromVariant(w.value(5)).toCents();
        l.mechanic = w.value(6).toString();
        l.remark = w.value(7).toString();
        l.commission = Currency::fromVariant(w.value(8));
        order.labour.push_back(l);
    }
    return order;
}

// ---- Number ----

QString nextNumber(const QSqlDatabase& db, const QDate& date, const QTime& now) {
    // The number is "WX", yyyyMMdd, the seconds of `now`, "-" and a four-digit serial. The serial
    // sits at positions 14 to 17, which substr(id,14,4) reads. Posted repair movements are counted
    // over the half-open day from `day` up to `dayAfter`. Drafts are matched on a Date_Time equal
    // to the day, as saveDraft stores it.
    const QString day = date.toString(DateFormat);
    const QString dayAfter = date.addDays(1).toString(DateFormat);
    // The serial sits after "WX", the 10-digit stamp and "-".
    const QVariant greatest =
        Sql::scalar(db,
                    QStringLiteral("select max(serial) from ("
                                   "select cast(substr(id,14,4) as integer) as serial from StockChange "
                                   "where Zt=:v0 and Date_Time>=:v1 and Date_Time<:v2 and id like 'WX%' "
                                   "union all select cast(substr(id,14,4) as integer) from TempSheet "
                                   "where Zt=:v3 and Date_Time=:v4 and id like 'WX%')"),
                    {int(smkRepair), day, dayAfter, int(smkRepair), day});
    // With no number yet on that day the serial starts at 1. Otherwise it is one past the largest
    // serial: a greatest of 7 gives "-0008".
    int serial = greatest.isNull() ? 1 : greatest.toInt() + 1;
    const QString stamp = DocPrefix::RepairOrder + date.toString(QStringLiteral("yyyyMMdd")) +
                          now.toString(QStringLiteral("ss"));
    // Numbers are tried upward until one is neither a draft id nor taken by a document. The serial
    // counts per day, whatever the seconds in the stamp.
    for (;; ++serial) {
        const QString number =
            stamp + QLatin1Char('-') + QStringLiteral("%1").arg(serial, 4, 10, QLatin1Char('0'));
        const bool drafted =
            Sql::scalar(db, QStringLiteral("select count(*) from TempSheet where id=:v0"), {number}).toInt() >
            0;
        if (!drafted && !DocNumbers::isTaken(db, number)) return number;
    }
}

// ---- Lines ----

double wholeQuantity(double qty) {
    // For example 2.5 becomes 2, 3.5 becomes 4 and 1.2 becomes 1.
    return std::nearbyint(qty); // halves to the even neighbour
}

// The price is stored as given. The part's amount is computed when it is read, so there is no
// amount to update.
void setPartPrice(const QSqlDatabase& db, qint64 autoId, Currency price) {
    Sql::exec(db, QStringLiteral("update T_Table set DJ=:v0 where Auto_ID=:v1"), {price.toVariant(), autoId});
}

// Part quantities are stored whole, with the same rounding the posting and the shortage rule
// apply.
void setPartQuantity(const QSqlDatabase& db, qint64 autoId, double qty) {
    Sql::exec(db, QStringLiteral("update T_Table set SL=:v0 where Auto_ID=:v1"),
              {wholeQuantity(qty), autoId});
}

// The amount is recomputed from the hourly charge stored on the row, which replaces any amount
// typed earlier.
void setLabourHours(const QSqlDatabase& db, qint64 autoId, double hours) {
    const Currency charge = Currency::fromVariant(
        Sql::scalar(db, QStringLiteral("select DJ from T_Table where Auto_ID=:v0"), {autoId}));
    setLabourHoursAndAmount(db, autoId, hours, Currency::lineAmount(charge, hours));
}

// Hours are stored unrounded, while the amount is rounded to cents.
void setLabourHoursAndAmount(const QSqlDatabase& db, qint64 autoId, double hours, Currency amount) {
    Sql::exec(db, QStringLiteral("update T_Table set SL=:v0,ze=:v1 where Auto_ID=:v2"),
              {hours, amount.toCents().toVariant(), autoId});
}

// Only the amount changes; the hours stay, so the two may no longer agree.
void setLabourAmount(const QSqlDatabase& db, qint64 autoId, Currency amount) {
    Sql::exec(db, QStringLiteral("update T_Table set ze=:v0 where Auto_ID=:v1"),
              {amount.toCents().toVariant(), autoId});
}

void setMechanic(const QSqlDatabase& db, qint64 autoId, const QString& mechanic) {
    Sql::exec(db, QStringLiteral("update T_Table set Personnel_Name=:v0 where Auto_ID=:v1"),
              {mechanic, autoId});
}

void setRemark(const QSqlDatabase& db, qint64 autoId, const QString& remark) {
    Sql::exec(db, QStringLiteral("update T_Table set bz=:v0 where Auto_ID=:v1"), {remark, autoId});
}

// Removes a line of either kind, part or labour.
void removeLine(const QSqlDatabase& db, qint64 autoId) {
    Sql::exec(db, QStringLiteral("delete from T_Table where Auto_ID=:v0"), {autoId});
}

// The ids are collected first and updated only after the select has been read through. Only lines
// whose quantity changes are written: 2.5 becomes 2, while 3 is left alone.
void wholePartQuantities(const QSqlDatabase& db, const QString& linesKey) {
    QSqlQuery q =
        Sql::exec(db, QStringLiteral("select Auto_ID,SL from T_Table where id=:v0 and wx_zt=0"), {linesKey});
    std::vector<std::pair<qint64, double>> changes;
    while (Sql::next(q)) {
        const double qty = Quantity::fromVariant(q.value(1));
        if (wholeQuantity(qty) != qty) changes.emplace_back(q.value(0).toLongLong(), wholeQuantity(qty));
    }
    for (const auto& [id, qty] : changes)
        Sql::exec(db, QStringLiteral("update T_Table set SL=:v0 where Auto_ID=:v1"), {qty, id});
}

// ---- Customers and cars ----

std::optional<Customers::CustomerInfo> customer(const QSqlDatabase& db, const QString& id) {
    // Returns nullopt when no customer has this code. The balance is the customer's C_Money.
    QSqlQuery q = Sql::exec(
        db,
        QStringLiteral("select C_ID,C_Name,C_Linkman,C_Tel,CarNO,C_Money from CustomerBasic where C_ID=:v0"),
        {id});
    if (!Sql::next(q)) return std::nullopt;
    Customers::CustomerInfo c;
    c.id = q.value(0).toString();
    c.name = q.value(1).toString();
    c.linkman = q.value(2).toString();
    c.tel = q.value(3).toString();
    c.plate = q.value(4).toString();
    c.balance = Currency::fromVariant(q.value(5));
    return c;
}

// Every plate recorded for the customer. The list may be empty.
QStringList plates(const QSqlDatabase& db, const QString& customerId) {
    return Sql::texts(db, QStringLiteral("select C_CarNO from C_CarBasic where C_ID=:v0"), {customerId});
}

// Takes the first car row with this plate. It gives the owner's code and the car type.
std::optional<Car> carByPlate(const QSqlDatabase& db, const QString& plate) {
    QSqlQuery q =
        Sql::exec(db, QStringLiteral("select C_ID,CarType from C_CarBasic where C_CarNO=:v0"), {plate});
    if (!Sql::next(q)) return std::nullopt;
    return Car{q.value(0).toString(), q.value(1).toString()};
}

// ---- Save ----

Check checkHeader(const RepairOrder& order) {
    // The checks run in this order and the first failure is returned: some line, customer,
    // warehouse, handler, settlement, part quantities, then non-negative received, discount and
    // debt. Example: a total of 100.00, 90.00 received and 20.00 discount leave a debt of −10.00,
    // which is refused with focus on the received field.
    const RepairHeader& h = order.header;
    if (order.parts.empty() && order.labour.empty())
        return Refusal{QStringLiteral("请选择待换配件或维修项目！"), Field::PartsGrid};
    if (h.customerId.isEmpty()) return Refusal{QStringLiteral("请选择客户！"), Field::Customer};
    if (h.warehouse.isEmpty()) return Refusal{QStringLiteral("请选择出货仓库！"), Field::Warehouse};
    if (h.handler.isEmpty()) return Refusal{QStringLiteral("请选择经办人！"), Field::Handler};
    if (h.settlement.isEmpty()) return Refusal{QStringLiteral("请选择付款方式！"), Field::Settlement};
    if (auto refusal = LineQuantity::checkLines(LineQuantity::Document::RepairOrder, order.parts))
        return Refusal{*refusal, Field::PartsGrid};
    if (h.received.isNegative())
        return Refusal{QStringLiteral("实收金额不能为负数，请调整后再保存！"), Field::Received};
    if (h.discount.isNegative())
        return Refusal{QStringLiteral("优惠金额不能为负数，请调整后再保存！"), Field::Discount};
    if (order.debt().isNegative())
        return Refusal{QStringLiteral("欠款金额不能为负数，请调整后再保存！"), Field::Received};
    return std::nullopt;
}

// Besides the header rules, the customer code must be on file. The name stored there is written
// back into the order.
Check checkSave(const QSqlDatabase& db, RepairOrder& order) {
    if (auto refusal = checkHeader(order)) return refusal;
    const QVariant name = Sql::scalar(db, QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0"),
                                      {order.header.customerId});
    // An invalid scalar means no row was found for this code.
    if (!name.isValid()) return Refusal{QStringLiteral("请选择客户！"), Field::Customer};
    order.header.customerName = name.toString();
    return std::nullopt;
}

// Lists one text line for each part line priced strictly below its catalogue minimum. A minimum of
// 50.00 and a price of 45.00 is listed, while an equal price is not. A part that appears on two
// lines is listed twice.
QString minimumPriceList(const QSqlDatabase& db, const RepairOrder& order) {
    QString list;
    for (const PartLine& l : order.parts) {
        const Currency minimum = Currency::fromVariant(Sql::scalar(
            db, QStringLiteral("select P_MinimumPrice from PartBasic where P_ID=:v0"), {l.partId}));
        if (!(l.price < minimum)) continue;
        list += QStringLiteral("配件名称：") + l.partName + QStringLiteral("  最低售价：") +
                minimum.toText() + QStringLiteral("元  本次售价：") + l.price.toText() +
                QStringLiteral("元\n");
    }
    return list;
}

namespace {

// What the part lines take out of the warehouse, for the shortage rule; a
// part the warehouse holds no row of is not listed.
ShortageCheck shortageOf(const QSqlDatabase& db, const RepairOrder& order) {
    // Quantities are rounded exactly as the posting books them. A part with no stock row in the
    // order's warehouse is not checked at all.
    std::vector<ShortageLine> taken;
    for (const PartLine& l : order.parts)
        if (readStockRow(db, l.partId, order.header.warehouse).exists)
            taken.push_back({l.partId, wholeQuantity(l.qty)});
    return {{{order.header.warehouse, std::move(taken)}},
            ShortageKind::Sale,
            ShortageRefusalText,
            ShortageQuestionText};
}

// After the shortage rule, the minimum-price question.
PostResult::Status askBeforePosting(TDM& dm, const RepairOrder& order, Messages& messages) {
    using Status = PostResult::Status;
    // The question is asked only when the operator's context enables the warning and some price is
    // below its minimum. A "no" stops the posting as Declined.
    if (dm.context().MinPriceWarn) {
        const QString list = minimumPriceList(dm.db(), order);
        if (!list.isEmpty() && !messages.question(Messages::SystemPrompt(), MinimumPriceQuestionText + list))
            return Status::Declined;
    }
    return Status::Posted;
}

// For example, settlement 现金, customer X and 120 received read "维修销售:[现金]收款于[X]" followed by the
// amount in two decimals and "元".
QString summaryText(const RepairOrder& order) {
    const RepairHeader& h = order.header;
    return QStringLiteral("维修销售:[") + h.settlement + QStringLiteral("]收款于[") + h.customerName +
           QStringLiteral("]") + h.received.format(2) + QStringLiteral("元");
}

} // namespace

// The callbacks capture the order by reference. Each one therefore reads the header as it stands
// when PostingRun calls it, including the number and the money fields it was handed pointers to.
PostResult post(TDM& dm, RepairOrder& order, Messages& messages, const QTime& now) {
    const QSqlDatabase db = dm.db();
    const OperatorContext& ctx = dm.context();
    const RepairHeader& h = order.header;
    return PostingRun::run(
        dm, {
                .date = h.date,
                .now = now,
                .cents = {&order.header.otherCharges, &order.header.received, &order.header.discount},
                .total = [&] { return order.debt(); },
                .totalField = Field::PartsGrid,
                .check = [&] { return checkHeader(order); },
                .shortage = [&] { return shortageOf(db, order); },
                .messages = &messages,
                .ask = [&] { return askBeforePosting(dm, order, messages); },
                // Another order or another form's draft may have taken the number
                // since the form made it.
                .number = &order.header.number,
                .taken = [&](const QString& number) { return numberHeld(db, number, h.draftId); },
                .next = [&]() -> std::optional<QString> {
                    // An invalid `now` falls back to the current time for the stamp's seconds.
                    return nextNumber(db, h.date, now.isValid() ? now : QTime::currentTime());
                },
                .write =
                    [&](const QString& number, const QString& stamp, PostResult& result) {
                        // The customer's name as stored now, whatever the form showed.
                        order.header.customerName = PartnerLedger::storedName(
                            db, PartnerLedger::Side::Customer, h.customerId, h.customerName);
                        // The debt is taken after the stored name is set, from the same order the
                        // checks saw.
                        const Currency debt = order.debt();
                        // A due date is stored only when it is ticked and something is still owed.
                        // Otherwise the column gets an empty text.
                        const QString dueDate = h.dueDateTicked && !debt.isZero()
                                                    ? h.dueDate.toString(DateFormat)
                                                    : QString(QLatin1String(""));
                        // SS_je and SS both hold the amount received, and YH_je and YH both hold
                        // the discount. YS_je is the full total before those are taken off. The
                        // partner's balance moves by the debt.
                        DocumentRows::Document rows{
                            .side = PartnerLedger::Side::Customer,
                            .number = number,
                            .stamp = stamp,
                            .partnerId = h.customerId,
                            .partnerName = h.customerName,
                            .header = {{QStringLiteral("W_Name"), h.warehouse},
                                       {QStringLiteral("InvoiceNO"), h.invoiceNo},
                                       {QStringLiteral("YS_je"), order.total().toVariant()},
                                       {QStringLiteral("SS_je"), h.received.toVariant()},
                                       {QStringLiteral("YH_je"), h.discount.toVariant()},
                                       {QStringLiteral("Personnel_Name"), h.handler},
                                       {QStringLiteral("bz"), h.remark},
                                       {QStringLiteral("dj_zt"), int(sdkRepairOrder)},
                                       {QStringLiteral("Settlement"), h.settlement},
                                       {QStringLiteral("SS"), h.received.toVariant()},
                                       {QStringLiteral("sm"), summaryText(order)},
                                       {QStringLiteral("HK_Date_Time"), dueDate},
                                       {QStringLiteral("YH"), h.discount.toVariant()},
                                       {QStringLiteral("YFK_JE"), 0},
                                       {QStringLiteral("CarNO"), h.plate},
                                       {QStringLiteral("Other_je"), h.otherCharges.toVariant()},
                                       {QStringLiteral("Linkman"), h.linkman},
                                       {QStringLiteral("Tel"), h.tel},
                                       {QStringLiteral("CType"), h.carType},
                                       {QStringLiteral("JC_Date_Time"), h.pickupDate.toString(DateFormat)},
                                       {QStringLiteral("pj_je"), order.partsTotal().toVariant()},
                                       {QStringLiteral("wx_je"), order.labourTotal().toVariant()}},
                            .balanceChange = debt,
                            .costColumn = QStringLiteral("XS_CB"),
                        };
                        // A money entry is booked only when something was received.
                        if (!h.received.isZero())
                            rows.money = DocumentRows::Money{h.received, h.discount, int(cpkWithSale),
                                                             h.settlement, h.handler};

                        // What every line of the order books alike.
                        const StockMovement base = rows.lineBase(smkRepair, h.warehouse, ctx.OperatorName,
                                                                 h.handler, h.settlement, h.invoiceNo);
                        // Part lines are booked with whole quantities, the same ones the shortage
                        // rule checked.
                        for (const PartLine& line : order.parts)
                            rows.lines.push_back(
                                base.forLine(line.partId, line.price, wholeQuantity(line.qty), line.remark));
                        // Labour lines have no stock side: they keep the hours, the amount,
                        // the mechanic and the item's commission (once per line).
                        for (const LabourLine& line : order.labour) {
                            // A labour line keeps its hours unrounded and uses the item's code
                            // where a part line has its part code.
                            StockMovement m = base.forLine(line.itemId, line.charge, line.hours, line.remark);
                            m.ztsm = Ztsm::RepairLabour;
                            rows.labour.push_back({m, line.amount, line.mechanic, line.commission});
                        }
                        // XS_CB: q × Cb per part line.
                        result.cost = DocumentRows::write(db, rows).cost;
                        result.print = printJob(db, order, number);
                    },
                .draftId = h.draftId,
                .wholeDraftKind = smkRepair,
                .linesKey = h.linesKey,
                .field =
                    [](const NotOnFile& e) {
                        // Turns a value that is not on file into the form field to focus:
                        // warehouse, handler, settlement or customer.
                        return OnFile::fieldOf(
                            e, {Field::Warehouse, Field::Handler, Field::Settlement, Field::Customer});
                    },
            });
}

// Passes the header columns only a repair order carries, the ones post writes beyond the common
// set, as a list led by a comma.
Reversal::Result reverse(TDM& dm, const QString& number) {
    return Reversal::withHeader(
        dm, number, {smkRepair},
        QStringLiteral(",HK_Date_Time,YH,CarNO,Other_je,Linkman,Tel,CType,JC_Date_Time,pj_je,wx_je"));
}

void registerReversals() {
    // Reversal is registered for the repair movement kind. The extra text and the messages are not
    // used.
    DocumentKinds::registerReversal(smkRepair, [](TDM& dm, const QString& number, const QString&, Messages&) {
        return reverse(dm, number);
    });
}

namespace {

// The part lines the form's key now holds, by the order's rule (in the
// caller's transaction): a refused one throws, naming its part, and the
// transaction takes nothing.
void requireTakenParts(const QSqlDatabase& db, const QString& linesKey) {
    // Only the part code and quantity are needed for the quantity rule, read in line order.
    std::vector<PartLine> parts;
    QSqlQuery q =
        Sql::exec(db, QStringLiteral("select P_ID,SL from T_Table where id=:v0 and wx_zt=0 order by Auto_ID"),
                  {linesKey});
    while (Sql::next(q)) {
        PartLine l;
        l.partId = q.value(0).toString();
        l.qty = Quantity::fromVariant(q.value(1));
        parts.push_back(l);
    }
    if (auto refusal = LineQuantity::checkLines(LineQuantity::Document::RepairOrder, parts))
        throw DbError(*refusal);
}

} // namespace

// Checks run before anything is written: the warehouse and handler must be on file, the part
// quantities must pass the rule, and every distinct mechanic of the labour lines must be an
// employee. Any exception, these refusals included, is caught and returned as failure text with an
// empty number.
DraftResult saveDraft(const QSqlDatabase& db, const RepairOrder& order, const QTime& now) {
    const RepairHeader& h = order.header;
    try {
        Transaction tx(db);
        // What the draft names is on file as the posting will find it: the
        // customer's name as stored, the mechanics of the labour lines too.
        OnFile::requireWarehouse(db, h.warehouse);
        OnFile::requireEmployee(db, h.handler);
        // With no customer code, the name typed on the form is stored as it is.
        const QString customerName =
            h.customerId.isEmpty()
                ? h.customerName
                : PartnerLedger::storedName(db, PartnerLedger::Side::Customer, h.customerId, h.customerName);
        requireTakenParts(db, h.linesKey);
        for (const QString& mechanic : Sql::texts(
                 db, QStringLiteral("select distinct Personnel_Name from T_Table where id=:v0 and wx_zt=:v1"),
                 {h.linesKey, int(rlkLabour)}))
            OnFile::requireEmployee(db, mechanic);
        QString number = h.number;
        // The form's own number is kept when it is free or belongs to its own draft. Otherwise a
        // new number for the order's date is made.
        if (numberHeld(db, number, h.draftId)) number = nextNumber(db, h.date, now);
        // Earlier rows under this number are removed, so saving again replaces the form's own
        // draft instead of adding to it.
        Sql::exec(db, QStringLiteral("delete from TempSheet where id=:v0"), {number});
        // Both kinds of line are copied with their wx_zt. The line's mechanic goes to
        // Personnel_Name_wx and the handler to Personnel_Name, and the draft is marked open
        // (dsOpen).
        Sql::exec(db,
                  QStringLiteral(
                      "insert into TempSheet(id,P_ID,sl,dj,bz,ze,wx_zt,W_Name,Provide_id,Provide_Name,Zt,"
                      "Date_Time,InvoiceNO,Savezt,Personnel_Name,CarNO,Personnel_Name_wx) "
                      "select :v0,P_ID,SL,DJ,bz,ze,wx_zt,:v1,:v2,:v3,:v4,:v5,:v6,:v7,:v8,:v9,"
                      "Personnel_Name from T_Table where id=:v10 order by Auto_ID"),
                  {number, h.warehouse, h.customerId, customerName, int(smkRepair),
                   h.date.toString(DateFormat), h.invoiceNo, int(dsOpen), h.handler, h.plate, h.linesKey});
        // The form's lines are cleared in the same transaction, so after a draft is saved the key
        // holds nothing.
        Sql::exec(db, QStringLiteral("delete from T_Table where id=:v0"), {h.linesKey});
        tx.commit();
        return {number, {}};
    } catch (const std::exception& e) {
        return {{}, failureText(e)};
    }
}

// One row per draft. The header columns come through min(), since saveDraft writes the same values
// on every row of a draft. Unless posted drafts are asked for, only drafts whose Savezt is 0 or
// null are listed.
Statement draftsStatement(bool includePosted) {
    return {QStringLiteral(
                "select id,min(Date_Time) as Date_Time,min(Provide_Name) as Provide_Name,"
                "min(W_Name) as W_Name,min(Personnel_Name) as Personnel_Name,min(InvoiceNO) as InvoiceNO,"
                "min(CarNO) as CarNO,max(Savezt) as Savezt from TempSheet where Zt=:v0 "
                "and (:v1=1 or coalesce(Savezt,0)=0) group by id order by id"),
            {int(smkRepair), includePosted ? 1 : 0}};
}

// Returns nullopt when no repair draft has this id. Its date is cut to the first 10 characters.
std::optional<DraftInfo> openDraft(const QSqlDatabase& db, const QString& linesKey, const QString& draftId,
                                   const QString& operatorName) {
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select id,Date_Time,Provide_id,Provide_Name,W_Name,Personnel_Name,"
                                 "InvoiceNO,CarNO from TempSheet where id=:v0 and Zt=:v1 limit 1"),
                  {draftId, int(smkRepair)});
    if (!Sql::next(q)) return std::nullopt;
    DraftInfo info{q.value(0).toString(), QDate::fromString(q.value(1).toString().left(10), DateFormat),
                   q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(), q.value(5).toString(),
                   q.value(6).toString(), q.value(7).toString()};
    // Whatever the key held is replaced by the draft's lines, in saved order. The mechanic returns
    // to Personnel_Name and the opening operator becomes U_Name. The draft rows stay in TempSheet.
    Transaction tx(db);
    Sql::exec(db, QStringLiteral("delete from T_Table where id=:v0"), {linesKey});
    Sql::exec(db,
              QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,ze,wx_zt,Personnel_Name) "
                             "select :v0,P_ID,sl,dj,:v1,bz,ze,wx_zt,Personnel_Name_wx from TempSheet "
                             "where id=:v2 and Zt=:v3 order by rowid"),
              {linesKey, operatorName, draftId, int(smkRepair)});
    // A line refused by the quantity rule throws before commit, so the key keeps what it held.
    requireTakenParts(db, linesKey);
    tx.commit();
    return info;
}

// Returns the estimate's customer code, or an empty text when the estimate has no rows. Its lines
// replace the key's lines, with P_bz as the remark and zje as the amount. A null WX_ZT becomes a
// part line.
QString openEstimate(const QSqlDatabase& db, const QString& linesKey, const QString& estimateId,
                     const QString& operatorName) {
    const QString customerId =
        Sql::scalar(db, QStringLiteral("select C_ID from Quotations where id=:v0 limit 1"), {estimateId})
            .toString();
    Transaction tx(db);
    Sql::exec(db, QStringLiteral("delete from T_Table where id=:v0"), {linesKey});
    Sql::exec(
        db,
        QStringLiteral("insert into T_Table(id,P_ID,SL,DJ,U_Name,bz,ze,wx_zt) "
                       "select :v0,P_ID,sl,dj,:v1,P_bz,zje,coalesce(WX_ZT,0) from Quotations where id=:v2 "
                       "order by Auto_ID"),
        {linesKey, operatorName, estimateId});
    requireTakenParts(db, linesKey);
    tx.commit();
    return customerId;
}

// The part and labour data sets come from T_Table under the key of lines, and each query ends with
// its block. The total and the amount received are given both in words and in figures.
PrintJob printJob(const QSqlDatabase& db, const RepairOrder& order, const QString& number) {
    const RepairHeader& h = order.header;
    PrintJob job;
    job.templateFile = TemplateFile;
    {
        QSqlQuery q = Sql::exec(db, partsStatement(h.linesKey));
        job.lines = ReportKit::dataSetFromQuery(q);
    }
    {
        QSqlQuery q = Sql::exec(db, labourStatement(h.linesKey));
        job.labour = ReportKit::dataSetFromQuery(q);
    }
    job.set(QStringLiteral("客户"), h.customerName);
    job.set(QStringLiteral("联系人"), h.linkman);
    job.set(QStringLiteral("联系电话"), h.tel);
    job.set(QStringLiteral("日期"), h.date.toString(DateFormat));
    job.set(QStringLiteral("单号"), number);
    job.set(QStringLiteral("车牌号码"), h.plate);
    job.set(QStringLiteral("品牌车型"), h.carType);
    job.set(QStringLiteral("交车日期"), h.pickupDate.toString(DateFormat));
    job.set(QStringLiteral("经办人"), h.handler);
    job.set(QStringLiteral("其它费用"), h.otherCharges.format(2));
    job.set(QStringLiteral("费用大写"), DXRmbOf(order.total()));
    job.set(QStringLiteral("费用小写"), order.total().format(2));
    job.set(QStringLiteral("实收大写"), DXRmbOf(h.received));
    job.set(QStringLiteral("实收小写"), h.received.format(2));
    job.set(QStringLiteral("优惠金额"), h.discount.format(2));
    job.set(QStringLiteral("欠款金额"), order.debt().format(2));
    job.set(QStringLiteral("结算方式"), h.settlement);
    job.set(QStringLiteral("备注"), h.remark);
    return job;
}

} // namespace Repair
