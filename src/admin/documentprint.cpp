/*
 * Builds the PrintJob of a stored document: its template file, its part and labour lines as rows
 * of text, and its header variables by name. storedDocumentJob sends each kind to one of six
 * builders: partner documents, repair orders, estimates, transfers, stock notes and vouchers. Each
 * builder queries its lines and one header row by document id. Header variables come through
 * Header, which gives empty texts when there is no row. hideCosts then blanks prices and amounts
 * for the kinds in its at-cost list. Quantities and money become text through Quantity and
 * Currency, so amounts stay exact until they are printed.
 */
#include "documentprint.h"

#include "codes.h"
#include "currency.h"
#include "dxrmb.h"
#include "guarded.h"
#include "messages.h"
#include "operatorcontext.h"
#include "programlocale.h"
#include "samecode.h"
#include "sql.h"
#include "stockledger.h"
#include "tdm.h"

#include <QDate>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// A null value prints empty. Any non-zero integer prints "是" and zero prints "否".
QString yesNo(const QVariant& v) {
    if (v.isNull()) return QString();
    return v.toInt() != 0 ? QStringLiteral("是") : QStringLiteral("否");
}

// Doubles print through Quantity::toText and any other value through toString. A null value prints
// empty.
QString plain(const QVariant& v) {
    if (v.isNull()) return QString();
    if (v.typeId() == QMetaType::Double) return Quantity::toText(v.toDouble());
    return v.toString();
}

// How readLines treats the stored quantity: as stored, with its sign flipped (returns are stored
// negative), or without its sign (loss and overflow notes).
enum class Qty { AsStored, Negated, Absolute };

// Reads line rows into a data source with the given fields. Prices and
// amounts stay exact: "zje", when the query does not give it, is the line's
// price times its printed quantity in whole cents, as its document has it.
ReportDataSet readLines(const QSqlDatabase& db, const QString& sql, const QVariantList& params,
                        const QStringList& fields, Qty qty) {
    QSqlQuery q = Sql::exec(db, sql, params);
    const QSqlRecord rec = q.record();
    ReportDataSet ds(fields);
    while (Sql::next(q)) {
        // A query that has no "sl" column passes a null variant.
        double sl = Quantity::fromVariant(rec.indexOf("sl") >= 0 ? q.value("sl") : QVariant());
        if (qty == Qty::Negated) sl = -sl;
        if (qty == Qty::Absolute) sl = std::abs(sl);
        // -0.0 compares equal to 0, so the assignment leaves +0.0. A zero quantity negated for a
        // return therefore prints without a minus sign.
        if (sl == 0) sl = 0; // no "-0"
        const Currency dj = Currency::fromVariant(rec.indexOf("dj") >= 0 ? q.value("dj") : QVariant());
        QStringList row;
        for (const QString& f : fields) {
            // A field that the query lacks prints empty, except sl, dj and a computed zje.
            const bool inQuery = rec.indexOf(f) >= 0;
            if (f == QLatin1String("sl"))
                row << Quantity::toText(sl);
            else if (f == QLatin1String("dj"))
                row << dj.toText();
            else if (f == QLatin1String("zje") && !inQuery)
                row << Currency::lineAmount(dj, sl).toText();
            else if (f == QLatin1String("zje") || f == QLatin1String("ze"))
                row << Currency::fromVariant(q.value(f)).toText();
            else if (f == QLatin1String("P_Import") || f == QLatin1String("Replace_ZT"))
                row << yesNo(q.value(f));
            else
                row << (inQuery ? plain(q.value(f)) : QString());
        }
        // Every field is filled, so each row has as many entries as `fields`.
        ds.addRow(row);
    }
    return ds;
}

// The first row of a header query; every value empty when there is none.
class Header {
public:
    // Moves to the first row at once. When there is none, found_ is false and every accessor gives
    // an empty text or a default Currency.
    explicit Header(QSqlQuery q) : q_(std::move(q)) { found_ = Sql::next(q_); }
    bool found() const { return found_; }
    QString text(const char* column) const { return found_ ? plain(q_.value(column)) : QString(); }
    Currency money(const char* column) const {
        return found_ ? Currency::fromVariant(q_.value(column)) : Currency();
    }
    // An amount as printed: "0.00", empty when there is no document.
    QString fixed(Currency amount) const { return found_ ? amount.format(2) : QString(); }
    // Amount in words; the figure beside it is fixed() of the same amount.
    QString words(Currency amount) const { return found_ ? DXRmbOf(amount) : QString(); }

private:
    QSqlQuery q_;
    bool found_ = false;
};

// The order of the fields is the data source's column order. The reversed copies lack bz, P_Brand
// and P_type.
const QStringList PartFields = {"P_ID",   "P_Name",   "dj", "sl",      "zje",
                                "P_Unit", "P_Import", "bz", "P_Brand", "P_type"};
const QStringList ReversedPartFields = {"P_ID", "P_Name", "dj", "sl", "zje", "P_Unit", "P_Import"};

// Part lines joined to the part record; a line whose part is gone still
// prints, so the lines keep adding up to the document's amount.
QString partLinesSql(const QString& table, const QString& filter) {
    // Live part lines are ordered by Auto_ID; the table of reversed copies is ordered by rowid.
    const QString key =
        table == QLatin1String("StockChange") ? QStringLiteral("s.Auto_ID") : QStringLiteral("s.rowid");
    // %1 is the line table, %2 an extra condition that starts with "and" and may use :v1, %3 the
    // sort key, and %4 the SameCode condition inside the join. A line whose part is missing keeps
    // null part columns and still prints.
    return QStringLiteral(
               "select s.P_ID as P_ID, p.P_Name as P_Name, s.Dj as dj, s.Sl as sl, p.P_Unit as P_Unit, "
               "p.P_Import as P_Import, s.bz as bz, p.P_Brand as P_Brand, p.P_Type as P_type, "
               "s.id as id, s.Ztsm as ztsm, s.Date_Time as Date_Time, s.W_Name as W_Name, "
               "s.Personnel_Name as Personnel_Name "
               "from %1 s left join PartBasic p on p.P_ID=s.P_ID and %4 where s.id=:v0 %2 order by %3")
        .arg(table, filter, key, SameCode::firstPart(QStringLiteral("p")));
}

// Header variables that print a column as it stands: {variable, column}.
void setTexts(PrintJob& job, const Header& h,
              std::initializer_list<std::pair<const char*, const char*>> texts) {
    // Each pair puts one header column under one print variable. A document with no header row
    // sets every listed variable empty.
    for (const auto& [variable, column] : texts)
        job.set(QString::fromUtf8(variable), h.text(column));
}

// The header of a purchase or sale, the partner's columns named alike on
// both sides. Outer joins: the document keeps its header when the partner
// or the customer's category is gone.
QString partnerHeaderSql(bool sale, bool reversed) {
    // Four shapes: reversed sales read Del_PJ with customers, reversed purchases read Del_PJ with
    // suppliers, sales read PJ_CK and purchases read PJ_RK. Columns are aliased partner, Linkman,
    // Tel, due and paid, so partnerDocument reads every shape alike. Address and InvoiceNO exist
    // only in the live shapes, and C_id and NoteName only for live sales.
    if (reversed && sale)
        return QStringLiteral(
                   "select h.dw_Name as partner, c.C_Linkman as Linkman, c.C_Tel as Tel, "
                   "h.Date_Time, h.id, h.W_Name, h.Personnel_Name, h.YS_je as due, h.SS_je as paid, "
                   "h.YH_je, h.bz, h.Settlement "
                   "from Del_PJ h left join CustomerBasic c on c.C_ID=h.dw_id and ") +
               SameCode::firstCustomer(QStringLiteral("c")) + QStringLiteral(" where h.id=:v0");
    if (reversed)
        return QStringLiteral(
                   "select h.dw_Name as partner, p.Provide_Linkman as Linkman, p.Provide_Tel as Tel, "
                   "h.Date_Time, h.id, h.W_Name, h.Personnel_Name, h.YS_je as due, h.SS_je as paid, "
                   "h.YH_je, h.bz, h.Settlement "
                   "from Del_PJ h left join ProvideBasic p on p.Provide_id=h.dw_id and ") +
               SameCode::firstSupplier(QStringLiteral("p")) + QStringLiteral(" where h.id=:v0");
    if (sale)
        return QStringLiteral("select h.C_Name as partner, c.C_Linkman as Linkman, c.C_Tel as Tel, "
                              "c.C_Address as Address, h.Date_Time, h.id, h.W_Name, h.Personnel_Name, "
                              "h.YS_je as due, h.SS_je as paid, h.YH_je, h.bz, h.InvoiceNO, h.Settlement, "
                              "h.C_id, t.NoteName "
                              "from PJ_CK h left join CustomerBasic c on c.C_ID=h.C_id and ") +
               SameCode::firstCustomer(QStringLiteral("c")) +
               QStringLiteral(" left join Customer_Type t on t.Child_Num=c.C_Type where h.id=:v0");
    return QStringLiteral(
               "select h.Provide_Name as partner, p.Provide_Linkman as Linkman, p.Provide_Tel as Tel, "
               "p.Provide_Address as Address, h.Date_Time, h.id, h.W_Name, h.Personnel_Name, "
               "h.YF_je as due, h.SF_je as paid, h.YH_je, h.bz, h.InvoiceNO, h.Settlement "
               "from PJ_RK h left join ProvideBasic p on p.Provide_id=h.Provide_id and ") +
           SameCode::firstSupplier(QStringLiteral("p")) + QStringLiteral(" where h.id=:v0");
}

// Purchases, sales, their returns and the reversed copies of all four.
// Returns are stored negative and print positive. Goods leave the shop and
// money comes in on a sale and on a purchase return.
void partnerDocument(PrintJob& job, const QSqlDatabase& db, const QString& id, bool sale, bool reversed,
                     bool isReturn) {
    job.templateFile = sale ? (isReturn ? QStringLiteral("xsthd.rmf") : QStringLiteral("xsd.rmf"))
                            : (isReturn ? QStringLiteral("thd.rmf") : QStringLiteral("rkd.rmf"));
    // Reversed copies read Del_StockChange with the shorter field list. Return quantities are
    // negated, so the stored -3 prints as 3.
    job.lines =
        readLines(db, partLinesSql(reversed ? "Del_StockChange" : "StockChange", QString()), {id},
                  reversed ? ReversedPartFields : PartFields, isReturn ? Qty::Negated : Qty::AsStored);
    const Header h(Sql::exec(db, partnerHeaderSql(sale, reversed), {id}));
    // True for a sale and for a purchase return, false for a purchase and for a sale return. For
    // example, sale=false with isReturn=true picks 出货仓库 and 应收金额.
    const bool outgoing = sale != isReturn;
    job.set(sale ? QStringLiteral("客户") : QStringLiteral("供货商"), h.text("partner"));
    job.set(outgoing ? QStringLiteral("出货仓库") : QStringLiteral("收货仓库"), h.text("W_Name"));
    setTexts(job, h,
             {{"联系人", "Linkman"},
              {"联系电话", "Tel"},
              {"日期", "Date_Time"},
              {"单号", "id"},
              {"经办人", "Personnel_Name"},
              {"备注", "bz"},
              {"结算方式", "Settlement"}});
    // Reversed headers select no Address or InvoiceNO, so these variables are set only for live
    // documents.
    if (!reversed) setTexts(job, h, {{"联系地址", "Address"}, {"发票号", "InvoiceNO"}});
    // A live sale return also selects C_id and NoteName, but they are left out of its print.
    if (sale && !reversed && !isReturn) setTexts(job, h, {{"客户编号", "C_id"}, {"客户类型", "NoteName"}});
    const Currency due = h.money("due"), paid = h.money("paid"), discount = h.money("YH_je");
    // Flips the stored sign of returns, so a stored due of -80.00 prints "80.00". Without a header
    // row the text is empty.
    const auto shown = [&](Currency c) { return h.fixed(isReturn ? -c : c); };
    job.set(outgoing ? QStringLiteral("应收金额") : QStringLiteral("应付金额"), shown(due));
    job.set(outgoing ? QStringLiteral("实收金额") : QStringLiteral("实付金额"), shown(paid));
    job.set(QStringLiteral("优惠金额"), shown(discount));
    // The open amount is computed from the stored values and then flipped like the other amounts.
    job.set(QStringLiteral("欠款金额"), shown(openAmount(due, paid, discount)));
}

// The customer and car block of a repair order or an estimate.
void carHeader(PrintJob& job, const Header& h) {
    setTexts(job, h,
             {{"客户", "customer"},
              {"联系人", "Linkman"},
              {"联系电话", "Tel"},
              {"日期", "Date_Time"},
              {"单号", "id"},
              {"车牌号码", "CarNO"},
              {"品牌车型", "CType"},
              {"经办人", "Personnel_Name"},
              {"备注", "bz"}});
}

void repairOrder(PrintJob& job, const QSqlDatabase& db, const QString& id, bool reversed) {
    job.templateFile = QStringLiteral("wxd.rmf");
    const QString table = reversed ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    // One table holds both kinds of rows: wx_zt=0 gives the part lines and wx_zt=1 the labour
    // lines.
    job.lines = readLines(db, partLinesSql(table, QStringLiteral("and s.wx_zt=0")), {id},
                          {"P_ID", "P_Name", "dj", "sl", "zje", "P_Unit", "P_Import", "bz"}, Qty::AsStored);
    // Matches the sort key of partLinesSql. Reversed labour rows alias rowid as Auto_ID.
    const QString key = reversed ? QStringLiteral("s.rowid") : QStringLiteral("s.Auto_ID");
    job.labour = readLines(
        db,
        QStringLiteral("select %2 as Auto_ID, s.P_ID as P_ID, r.R_Name as R_Name, s.Dj as dj, "
                       "s.Sl as sl, s.ze as ze, s.bz as bz, s.Personnel_Name_wx as Personnel_Name "
                       "from %1 s left join RepairBasic r on r.R_ID=s.P_ID and %3 "
                       "where s.id=:v0 and s.wx_zt=1 order by %2")
            .arg(table, key, SameCode::firstItem(QStringLiteral("r"))),
        {id}, {"Auto_ID", "P_ID", "R_Name", "dj", "sl", "ze", "bz", "Personnel_Name"}, Qty::AsStored);
    // The header comes from the document row alone, with no joins, so Linkman and Tel are the ones
    // stored with the order. Only the customer's column name differs between PJ_CK and Del_PJ.
    const Header h(Sql::exec(
        db,
        QStringLiteral("select %1 as customer, Linkman, Tel, Date_Time, id, CarNO, CType, JC_Date_Time, "
                       "Personnel_Name, Other_je, YS_je, SS_je, YH_je, Settlement, bz from %2 where id=:v0")
            .arg(reversed ? QStringLiteral("dw_Name") : QStringLiteral("C_Name"),
                 reversed ? QStringLiteral("Del_PJ") : QStringLiteral("PJ_CK")),
        {id}));
    // Repair orders print their amounts as stored, with no sign flip.
    const Currency due = h.money("YS_je"), paid = h.money("SS_je"), discount = h.money("YH_je");
    carHeader(job, h);
    setTexts(job, h, {{"交车日期", "JC_Date_Time"}, {"结算方式", "Settlement"}});
    job.set(QStringLiteral("其它费用"), h.fixed(h.money("Other_je")));
    // The words and the figure are made from the same Currency, so they always agree.
    job.set(QStringLiteral("费用大写"), h.words(due));
    job.set(QStringLiteral("费用小写"), h.fixed(due));
    job.set(QStringLiteral("实收大写"), h.words(paid));
    job.set(QStringLiteral("实收小写"), h.fixed(paid));
    job.set(QStringLiteral("优惠金额"), h.fixed(discount));
    job.set(QStringLiteral("欠款金额"), h.fixed(openAmount(due, paid, discount)));
}

void estimate(PrintJob& job, const QSqlDatabase& db, const QString& id) {
    job.templateFile = QStringLiteral("gjd.rmf");
    // The line remark is P_bz; bz is the estimate's own memo repeated on
    // every row.
    job.lines = readLines(
        db,
        QStringLiteral("select Auto_ID, P_ID, P_Name, P_Unit, dj, sl, P_bz as bz, Replace_ZT "
                       "from Quotations where id=:v0 and WX_ZT=0 order by Auto_ID"),
        {id}, {"Auto_ID", "P_ID", "P_Name", "P_Unit", "dj", "sl", "zje", "bz", "Replace_ZT"}, Qty::AsStored);
    job.labour =
        readLines(db,
                  QStringLiteral("select Auto_ID, P_ID, P_Name as R_Name, dj, sl, zje as ze, P_bz as bz "
                                 "from Quotations where id=:v0 and WX_ZT=1 order by Auto_ID"),
                  {id}, {"Auto_ID", "P_ID", "R_Name", "dj", "sl", "ze", "bz"}, Qty::AsStored);
    // Every Quotations row repeats the estimate's header columns; the one read is the row with the
    // lowest Auto_ID.
    const Header h(Sql::exec(
        db,
        QStringLiteral("select C_Name as customer, C_Linkman as Linkman, C_Tel as Tel, Date_Time, id, CarNO, "
                       "C_Type as CType, Fault, Personnel_Name, Other_je, PJ_je, WX_je, bz from Quotations "
                       "where id=:v0 order by Auto_ID limit 1"),
        {id}));
    const Currency other = h.money("Other_je");
    // Parts, labour and other costs, for example 300.00 + 150.00 + 20.00 = 470.00, printed in
    // words and in figures.
    const Currency total = h.money("PJ_je") + h.money("WX_je") + other;
    carHeader(job, h);
    job.set(QStringLiteral("故障问题"), h.text("Fault"));
    // Printed through toText, not fixed(); empty when the estimate has no row.
    job.set(QStringLiteral("其它费用"), h.found() ? other.toText() : QString());
    job.set(QStringLiteral("费用大写"), h.words(total));
    job.set(QStringLiteral("费用小写"), h.fixed(total));
}

void transfer(PrintJob& job, const QSqlDatabase& db, const QString& id, bool reversed) {
    job.templateFile = QStringLiteral("dbd.rmf");
    const QString table = reversed ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    // Each line is stored twice; the receiving half is the one printed.
    QStringList fields{"P_ID", "P_Name", "dj", "sl", "zje", "P_Unit", "P_Import"};
    // Only live transfers carry a line remark.
    if (!reversed) fields << "bz";
    // Only the receiving half of each transfer line is read, so no part prints twice.
    job.lines = readLines(db, partLinesSql(table, QStringLiteral("and s.Ztsm=:v1")), {id, Ztsm::TransferIn},
                          fields, Qty::AsStored);
    // distinct gives one header row however many lines the transfer has. The outgoing half
    // supplies only the sending warehouse.
    const Header in(Sql::exec(
        db,
        QStringLiteral(
            "select distinct id, Date_Time, W_Name, Personnel_Name from %1 where id=:v0 and Ztsm=:v1")
            .arg(table),
        {id, Ztsm::TransferIn}));
    const Header out(
        Sql::exec(db, QStringLiteral("select distinct W_Name from %1 where id=:v0 and Ztsm=:v1").arg(table),
                  {id, Ztsm::TransferOut}));
    setTexts(job, in,
             {{"日期", "Date_Time"}, {"单号", "id"}, {"收货仓库", "W_Name"}, {"经办人", "Personnel_Name"}});
    // The remark is always blank on transfers.
    job.set(QStringLiteral("备注"), QString());
    job.set(QStringLiteral("发货仓库"), out.text("W_Name"));
}

void stockNote(PrintJob& job, const QSqlDatabase& db, const QString& id, bool reversed, bool loss) {
    job.templateFile = loss ? QStringLiteral("bsd.rmf") : QStringLiteral("byd.rmf");
    const QString table = reversed ? QStringLiteral("Del_StockChange") : QStringLiteral("StockChange");
    QStringList fields{"P_ID",     "P_Name", "dj",   "sl",        "zje",    "P_Unit",
                       "P_Import", "id",     "ztsm", "Date_Time", "W_Name", "Personnel_Name"};
    if (!reversed) fields << "bz";
    // Zt picks the loss or the overflow lines. Their quantities print without a sign, whatever
    // sign they are stored with.
    job.lines = readLines(db, partLinesSql(table, QStringLiteral("and s.Zt=:v1")),
                          {id, loss ? int(smkLoss) : int(smkOverflow)}, fields, Qty::Absolute);
    // The note has no header row: its first line carries the header columns.
    const ReportDataSet& l = *job.lines;
    job.set(QStringLiteral("日期"), l.value(0, "Date_Time"));
    job.set(QStringLiteral("单号"), l.value(0, "id"));
    job.set(loss ? QStringLiteral("报损仓库") : QStringLiteral("报溢仓库"), l.value(0, "W_Name"));
    job.set(QStringLiteral("经办人"), l.value(0, "Personnel_Name"));
    job.set(QStringLiteral("备注"), QString());
}

// Receipts and payments print the shop's name only through their own
// variables: no data source, no logo, no company variables.
void voucher(PrintJob& job, const QSqlDatabase& db, const OperatorContext& ctx, const QString& id,
             bool receipt) {
    job.templateFile = receipt ? QStringLiteral("skd.rmf") : QStringLiteral("fkd.rmf");
    // The print takes none of the shop's details or logo; the shop's name reaches it only through
    // 收款单位 or 付款单位 below.
    job.companyDetails = false;
    const Header h(Sql::exec(db,
                             receipt ? QStringLiteral("select * from PJ_CK where id=:v0")
                                     : QStringLiteral("select * from PJ_RK where id=:v0"),
                             {id}));
    // The voucher's amount is SS on receipts (PJ_CK) and SF on payments (PJ_RK).
    const Currency amount = h.money(receipt ? "SS" : "SF");
    job.set(receipt ? QStringLiteral("收款单位") : QStringLiteral("付款单位"), ctx.CompanyName);
    job.set(QStringLiteral("附加内容"), h.text("bz"));
    job.set(QStringLiteral("金额大写"), h.words(amount));
    // The figure is "￥" followed by two decimals, and is empty without a row.
    job.set(QStringLiteral("金额小写"), h.found() ? QStringLiteral("￥") + amount.format(2) : QString());
    job.set(receipt ? QStringLiteral("付款单位") : QStringLiteral("收款单位"),
            h.text(receipt ? "C_Name" : "Provide_Name"));
    job.set(QStringLiteral("经办人"), h.text("Personnel_Name"));
    job.set(QStringLiteral("结算方式"), h.text("Settlement"));
    // As the voucher printed when it was saved: the day of its stamp and the
    // operator who saved it.
    const QString stamp = h.text("Date_Time");
    // A stamp whose first ten characters parse in the short date format prints as that day alone,
    // without its time. Any other stamp prints whole.
    const QDate day = QDate::fromString(stamp.left(10), ProgramLocale::ShortDateFormat);
    job.set(receipt ? QStringLiteral("收款日期") : QStringLiteral("付款日期"),
            day.isValid() ? day.toString(ProgramLocale::ShortDateFormat) : stamp);
    job.set(QStringLiteral("操作员"), h.text("U_Name"));
}

} // namespace

PrintJob storedDocumentJob(const QSqlDatabase& db, const OperatorContext& ctx, StoredDocument kind,
                           const QString& id) {
    using K = StoredDocument;
    // True when `kind` is one of the listed kinds.
    const auto in = [kind](std::initializer_list<K> kinds) { return std::ranges::count(kinds, kind) > 0; };
    // The _HC kinds are the reversed copies. GJD, SKD and FKD are never reversed.
    const bool reversed =
        in({K::RK_HC, K::TH_HC, K::XS_HC, K::XSTH_HC, K::WXD_HC, K::DBD_HC, K::BSD_HC, K::BYD_HC});
    PrintJob job;
    // Sale and return are both read from the kind. TH_HC, for example, gives a purchase that is
    // reversed and a return: template thd.rmf, lines from Del_StockChange, quantities negated.
    if (in({K::RK, K::TH, K::RK_HC, K::TH_HC, K::XS, K::XSTH, K::XS_HC, K::XSTH_HC}))
        partnerDocument(job, db, id, in({K::XS, K::XSTH, K::XS_HC, K::XSTH_HC}), reversed,
                        in({K::TH, K::TH_HC, K::XSTH, K::XSTH_HC}));
    else if (in({K::WXD, K::WXD_HC}))
        repairOrder(job, db, id, reversed);
    else if (kind == K::GJD)
        estimate(job, db, id);
    else if (in({K::DBD, K::DBD_HC}))
        transfer(job, db, id, reversed);
    else if (in({K::BSD, K::BSD_HC, K::BYD, K::BYD_HC}))
        stockNote(job, db, id, reversed, in({K::BSD, K::BSD_HC}));
    else
        voucher(job, db, ctx, id, kind == K::SKD);
    return job;
}

void hideCosts(PrintJob& job, StoredDocument kind) {
    using K = StoredDocument;
    // Purchases, purchase returns, transfers and the stock notes, live and reversed. Sales, repair
    // orders and estimates keep their prices.
    static const std::initializer_list<K> atCost{K::RK,    K::TH,    K::DBD,    K::BSD,    K::BYD,
                                                 K::RK_HC, K::TH_HC, K::DBD_HC, K::BSD_HC, K::BYD_HC};
    if (std::ranges::count(atCost, kind) == 0) return;
    // Clears dj and zje in the part lines and in the labour lines when present. A labour line's ze
    // column stays.
    for (std::optional<ReportDataSet>* lines : {&job.lines, &job.labour})
        if (*lines) (*lines)->clearFields({QStringLiteral("dj"), QStringLiteral("zje")});
    // Every variable whose name ends in "金额", such as 应付金额 or 欠款金额, keeps its key but prints
    // empty.
    for (auto v = job.variables.begin(); v != job.variables.end(); ++v)
        if (v.key().endsWith(QStringLiteral("金额"))) v.value().clear();
}
