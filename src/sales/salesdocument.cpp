/*
 * Holds what both sales documents share, the sale and the sales return, with one Config per Kind
 * supplying every difference. The Config covers the number prefix, kind codes, sign, captions,
 * template and rights. The document's totals, numbering, header checks, minimum-price list, draft
 * save, posting texts and print jobs all read that Config through doc.config() or config(kind), so
 * they need no branch per kind. A branch is kept only where a wording or a printed variable
 * differs.
 */
#include "salesdocument.h"
#include "salesinternal.h"

#include "codes.h"
#include "docnumbers.h"
#include "drafts.h"
#include "linequantity.h"
#include "operatorcontext.h"
#include "samecode.h"
#include "sql.h"

#include <QHash>
#include <algorithm>

namespace Sales {

namespace {
// The printed "日期" variable's format; the time of day is never printed.
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
} // namespace

// Function-local statics built once on first use, so the returned references stay valid for the
// rest of the run; both initialisers are positional and must follow Config's field order exactly,
// since swapping two of the three bools or of the three trailing ints would still compile.
const Config& config(Kind kind) {
    static const Config sale{
        Kind::Sale,
        DocPrefix::Sale,
        smkSale,
        sdkSale,
        cpkWithSale,
        +1,
        QStringLiteral("khxsje"),
        QStringLiteral("F_S_XS"),
        QStringLiteral("配件销售"),
        QStringLiteral("xsd.rmf"),
        QStringLiteral("出货仓库"),
        true,
        true,
        true,
        QStringLiteral("本单应收金额："),
        QStringLiteral("本单实收金额："),
        QStringLiteral("有配件正在销售是否确认要退出?"),
        2,
        9,
        10,
    };
    // A return's price is the customer's latest price of the part as well:
    // the part picker offers it for the next sale.
    static const Config salesReturn{
        Kind::Return,
        DocPrefix::SaleReturn,
        smkSaleReturn,
        sdkSaleReturn,
        cpkWithReturn,
        -1,
        QStringLiteral("khxsje"),
        QStringLiteral("F_S_XSTH"),
        QStringLiteral("销售退货"),
        QStringLiteral("xsthd.rmf"),
        QStringLiteral("收货仓库"),
        false,
        false,
        false,
        QStringLiteral("本单应付金额："),
        QStringLiteral("本单实付金额："),
        QStringLiteral("有配件正在退货是否确认要退出?"),
        4,
        11,
        12,
    };
    // Any kind other than Sale gets the return's configuration.
    return kind == Kind::Sale ? sale : salesReturn;
}

Currency SalesDocument::due() const {
    return ScratchLines::totalAmount(lines);
}

Currency SalesDocument::debt() const {
    // For example, due 100.00, received 80.00 and discount 5.00 leave a debt of 15.00; overpaying
    // makes it negative, which checkHeader refuses.
    return due() - header.received - header.discount;
}

double SalesDocument::totalQuantity() const {
    return ScratchLines::totalQuantity(lines);
}

SalesDocument load(const QSqlDatabase& db, Kind kind, const SalesHeader& header) {
    // The header is taken as given; only the lines are read, from T_Table under header.linesKey.
    return {kind, header, ScratchLines::read(db, header.linesKey)};
}

std::optional<QString> nextNumber(const QSqlDatabase& db, Kind kind, const QDate& date,
                                  const OperatorContext& ctx) {
    // The prefix comes from the kind's Config, so sales ("CK") and returns ("XT") count their
    // serials separately.
    return DocNumbers::nextDailyByPrefix(db, config(kind).prefix, date, ctx.OperatorID);
}

std::optional<QString> GetXsid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx) {
    return nextNumber(db, Kind::Sale, date, ctx);
}

std::optional<QString> GetThid(const QSqlDatabase& db, const QDate& date, const OperatorContext& ctx) {
    return nextNumber(db, Kind::Return, date, ctx);
}

DateChange changeDate(const QSqlDatabase& db, Kind kind, const QString& number, const QDate& newDate,
                      const OperatorContext& ctx) {
    // The new number is drawn through the callback for the new date; Field::Date names the control
    // a refusal focuses.
    return DocNumbers::renumber(
        number, [&] { return nextNumber(db, kind, newDate, ctx); }, Field::Date);
}

std::optional<Refusal> addPartsRefusal(Kind kind, const QString& warehouse) {
    // Only the sale's Config sets needsWarehouseToAdd, so a return never gets this refusal.
    if (config(kind).needsWarehouseToAdd && warehouse.isEmpty())
        return Refusal{QStringLiteral("请先选择仓库！"), Field::Warehouse};
    return std::nullopt;
}

std::optional<Refusal> checkHeader(const SalesDocument& doc) {
    const SalesHeader& h = doc.header;
    // The header fields go in the order the checks run; the kind picks the quantity rule, and the
    // debt is passed already computed from due, received and discount.
    return PartnerDocument::checkHeader(
        doc.lines, {h.customerId, h.warehouse, h.handler, h.settlement, h.number},
        QStringLiteral("请选择客户！"),
        doc.kind == Kind::Sale ? LineQuantity::Document::Sale : LineQuantity::Document::SaleReturn,
        doc.debt());
}

std::optional<Refusal> checkSave(const QSqlDatabase& db, SalesDocument& doc) {
    if (auto refusal = checkHeader(doc)) return refusal;
    // The customer code is checked against CustomerBasic again at save time, since the chosen
    // customer may have been removed meanwhile.
    const QVariant name = Sql::scalar(db, QStringLiteral("select C_Name from CustomerBasic where C_ID=:v0"),
                                      {doc.header.customerId});
    if (!name.isValid()) return Refusal{QStringLiteral("请选择客户！"), Field::Customer};
    // The stored name is overwritten with the current one, so a posting carries the customer's
    // present name, not the one shown when the customer was chosen.
    doc.header.customerName = name.toString();
    return std::nullopt;
}

QString minimumPriceList(const QSqlDatabase& db, const SalesDocument& doc) {
    // Part codes as the database compares them: ASCII letters without regard to case.
    const auto key = [](QString id) {
        // Only A to Z are lowered and every other character stays as it is: "P-01A" and "p-01a"
        // both become "p-01a" and share one entry.
        for (QChar& c : id)
            if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
        return id;
    };
    // The minimum prices of all the document's parts, read at once (each
    // part's first row, as a look-up of the part finds it).
    QHash<QString, QVariant> minimums;
    constexpr qsizetype kPartsPerStatement = 500;
    for (std::size_t from = 0; from < doc.lines.size(); from += kPartsPerStatement) {
        const std::size_t to =
            std::min(doc.lines.size(), from + static_cast<std::size_t>(kPartsPerStatement));
        QStringList marks;
        QVariantList params;
        for (std::size_t i = from; i < to; ++i) {
            // Placeholders are numbered from params, which starts empty for each chunk, so every
            // statement binds from :v0 upwards.
            marks << QStringLiteral(":v%1").arg(params.size());
            params << doc.lines[i].partId;
        }
        // Ordering by P_ID then rowid puts each code's first row first; together with the
        // first-wins insert below, that row's minimum price is the one kept.
        QSqlQuery q = Sql::exec(db,
                                QStringLiteral("select P_ID,P_MinimumPrice from PartBasic where P_ID in (%1) "
                                               "order by P_ID,rowid")
                                    .arg(marks.join(QLatin1Char(','))),
                                params);
        while (Sql::next(q)) {
            const QString k = key(q.value(0).toString());
            if (!minimums.contains(k)) minimums.insert(k, q.value(1));
        }
    }
    QString list;
    for (const ScratchLine& l : doc.lines) {
        // The price is looked up by the same case-folded key, so a line matches its part whatever
        // the case of its code.
        const Currency minimum = Currency::fromVariant(minimums.value(key(l.partId)));
        // Only prices strictly below the minimum are listed; a price equal to the minimum passes.
        if (!(l.price < minimum)) continue;
        list += QStringLiteral("配件名称：") + l.partName + QStringLiteral("  最低售价：") +
                minimum.toText() + QStringLiteral("元  本次售价：") + l.price.toText() +
                QStringLiteral("元\n");
    }
    return list;
}

DraftResult saveDraft(const QSqlDatabase& db, SalesDocument& doc, const QTime& now) {
    const SalesHeader& h = doc.header;
    // The Config's moveKind (4 or 5) becomes the draft's kind; draftId is passed through doc
    // rather than through the const alias h, so the save can set it.
    return Drafts::trySave(db,
                           {doc.config().moveKind, h.warehouse, h.customerId, h.customerName, h.date,
                            h.invoiceNo, h.handler, h.remark},
                           h.linesKey, doc.header.draftId, now);
}

QString summaryText(const SalesDocument& doc) {
    const SalesHeader& h = doc.header;
    const bool sale = doc.kind == Kind::Sale;
    // The settlement method and the customer name go between brackets, followed by the money
    // received or refunded, formatted to two decimals.
    return (sale ? QStringLiteral("销售:[") : QStringLiteral("退货:[")) + h.settlement +
           (sale ? QStringLiteral("]收款于[") : QStringLiteral("]付款给[")) + h.customerName +
           QStringLiteral("]") + h.received.format(2) + QStringLiteral("元");
}

QString logText(const QString& operatorName, const QString& number, const SalesDocument& doc) {
    const bool sale = doc.kind == Kind::Sale;
    // The line count and the total quantity go through Quantity::toText, and the three amounts are
    // formatted to two decimals, as on the form.
    return QStringLiteral("操作员:") + operatorName +
           (sale ? QStringLiteral(";商品销售;单据号:") : QStringLiteral(";销售退货;单据号:")) + number +
           QStringLiteral(";商品数:") + Quantity::toText(double(doc.lines.size())) +
           (sale ? QStringLiteral("销售数量:") : QStringLiteral("退货数量:")) +
           Quantity::toText(doc.totalQuantity()) +
           (sale ? QStringLiteral("应收金额:") : QStringLiteral("应付金额:")) + doc.due().format(2) +
           (sale ? QStringLiteral("实收金额:") : QStringLiteral("实付金额:")) +
           doc.header.received.format(2) + QStringLiteral("优惠金额:") + doc.header.discount.format(2);
}

// ---- Printing ----

namespace {

// The form's lines (T_Table under its key) with the fields the templates print.
ReportDataSet printLines(const QSqlDatabase& db, const QString& linesKey) {
    // These are the names the templates use; zje is not read from the table but computed per row
    // from dj and sl.
    const QStringList fields{"P_ID",     "P_Name", "P_Brand", "P_type", "P_Unit",
                             "P_Import", "sl",     "dj",      "zje",    "bz"};
    ReportDataSet ds(fields);
    // SameCode::firstPart's condition narrows the PartBasic join the way a part look-up does, and
    // ordering by Auto_ID keeps the lines in their order on the form.
    QSqlQuery q =
        Sql::exec(db,
                  QStringLiteral("select T_Table.P_ID,P_Name,P_Brand,P_Type,P_Unit,P_Import,sl,dj,bz "
                                 "from T_Table,PartBasic where T_Table.P_ID=PartBasic.P_ID and ") +
                      SameCode::firstPart(QStringLiteral("PartBasic")) +
                      QStringLiteral(" and T_Table.id=:v0 order by Auto_ID"),
                  {linesKey});
    while (q.next()) {
        const double sl = Quantity::fromVariant(q.value(6));
        const Currency dj = Currency::fromVariant(q.value(7));
        // A null P_Import prints empty, non-zero prints "是" and zero prints "否".
        const QVariant imported = q.value(5);
        ds.addRow({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                   q.value(4).toString(),
                   imported.isNull()       ? QString()
                   : imported.toInt() != 0 ? QStringLiteral("是")
                                           : QStringLiteral("否"),
                   Quantity::toText(sl), dj.toText(), Currency::lineAmount(dj, sl).toText(),
                   q.value(8).toString()});
    }
    return ds;
}

// Only a preview prints "发票号"; a print after posting leaves that variable unset.
enum class PrintUse { Preview, AfterPosting };

PrintJob makeJob(const QSqlDatabase& db, const SalesDocument& doc, const QString& number, PrintUse use) {
    const Config& cfg = doc.config();
    const SalesHeader& h = doc.header;
    const bool sale = doc.kind == Kind::Sale;
    PrintJob job;
    job.templateFile = cfg.templateFile;
    // The lines are read again from T_Table rather than taken from doc.lines, so the printed rows
    // come with their part details joined in.
    job.lines = printLines(db, h.linesKey);
    job.set(QStringLiteral("客户"), h.customerName);
    job.set(QStringLiteral("联系人"), h.linkman);
    job.set(QStringLiteral("联系电话"), h.tel);
    // Only the sale template gets the address, the customer code and an empty customer type.
    if (sale) job.set(QStringLiteral("联系地址"), h.address);
    job.set(QStringLiteral("日期"), h.date.toString(DateFormat));
    job.set(QStringLiteral("单号"), number);
    job.set(cfg.warehouseVariable, h.warehouse);
    job.set(QStringLiteral("经办人"), h.handler);
    job.set(sale ? QStringLiteral("应收金额") : QStringLiteral("应付金额"), doc.due().format(2));
    job.set(sale ? QStringLiteral("实收金额") : QStringLiteral("实付金额"), h.received.format(2));
    job.set(QStringLiteral("优惠金额"), h.discount.format(2));
    job.set(QStringLiteral("欠款金额"), doc.debt().format(2));
    job.set(QStringLiteral("备注"), h.remark);
    if (use == PrintUse::Preview) job.set(QStringLiteral("发票号"), h.invoiceNo);
    job.set(QStringLiteral("结算方式"), h.settlement);
    if (sale) {
        job.set(QStringLiteral("客户编号"), h.customerId);
        job.set(QStringLiteral("客户类型"), QString());
    }
    return job;
}

} // namespace

PrintJob previewJob(const QSqlDatabase& db, const SalesDocument& doc) {
    // A preview prints the number the header holds now.
    return makeJob(db, doc, doc.header.number, PrintUse::Preview);
}

PrintJob postedJob(const QSqlDatabase& db, const SalesDocument& doc, const QString& number) {
    // After posting, the caller supplies the number, which can differ from the header's when the
    // posting had to replace a number that was already taken.
    return makeJob(db, doc, number, PrintUse::AfterPosting);
}

} // namespace Sales
