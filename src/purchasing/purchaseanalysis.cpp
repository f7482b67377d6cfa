/*
 * Builds the SQL statements behind the purchase analysis screens: net sums per part, class or
 * supplier, a supplier's parts with their sales and stock, supplier event headers, purchase price
 * lines and trend, and monthly incoming goods. Each builder fills a QueryFrame::Conditions with
 * filters and passes it a select head and a tail; the resulting Statement carries the SQL text and
 * its bound values. Shared helpers (purchaseSums, summaryConditions, kLineFields with kLines) keep
 * a summary and its drill-down lines counting the same StockChange rows. Only priceTrend runs a
 * query itself; every other builder returns a Statement for the caller to execute.
 */
#include "purchaseanalysis.h"

#include "codes.h"
#include "moneysql.h"
#include "payables.h"
#include "period.h"
#include "samecode.h"
#include "sql.h"

#include <QSqlQuery>

using QueryFrame::Conditions;

namespace PurchaseAnalysis {

namespace {

// The movements joined with their parts.
const QString kLines = QueryFrame::movementLines();

// Decimal text of a kind code, so the code can be spliced into SQL text as a literal.
QString n(int code) {
    return QString::number(code);
}

// Purchased and returned quantities and amounts of a group, as magnitudes,
// and their net figures.
QString purchaseSums() {
    const QString p = n(smkPurchase);
    const QString r = n(smkPurchaseReturn);
    // Each line's amount in whole cents, as its document has it.
    const QString amount = MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("abs(sc.Sl)"));
    // Returns add their magnitudes to thsl and thje, so both stay positive although returns are
    // stored negative. Any row whose Zt is not the return code counts as +1 in zsl and zje, so the
    // conditions must keep only the two purchase kinds. Example: a purchase of 10 and a return of
    // -3 give jhsl 10, thsl 3, zsl 7.
    return QStringLiteral("sum(iif(sc.Zt=%1,abs(sc.Sl),0)) as jhsl,"
                          "sum(iif(sc.Zt=%1,%3,0)) as jhje,"
                          "sum(iif(sc.Zt=%2,abs(sc.Sl),0)) as thsl,"
                          "sum(iif(sc.Zt=%2,%3,0)) as thje,"
                          "sum(iif(sc.Zt=%2,-abs(sc.Sl),abs(sc.Sl))) as zsl,"
                          "sum(iif(sc.Zt=%2,-1,1)*%3) as zje")
        .arg(p, r, amount);
}

// The filters of the summary, with or without the search and the class
// filter (the drill-down leaves them out).
Conditions summaryConditions(const SummaryFilters& f, bool partFilters) {
    // summaryLines also uses this helper, so its drill-down rows pass the same period, kind,
    // warehouse, employee and supplier filters as the summary row they come from.
    Conditions c;
    // The chosen document kind picks between the two codes given here.
    c.kindChoice(QStringLiteral("sc.Zt"), int(f.kind), smkPurchase, smkPurchaseReturn);
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("sc.W_Name"), f.warehouse);
    c.equals(QStringLiteral("sc.Personnel_Name"), f.employee);
    c.equals(QStringLiteral("sc.DW_Name"), f.supplier);
    // The lines of parts that the search text and the class filter let
    // through, as one condition on the line's part code: a grouped statement
    // groups the lines first and joins the parts of its groups afterwards.
    if (partFilters) c.partsOf(QStringLiteral("sc.P_ID"), f.search, f.classes);
    return c;
}

// The columns a search text is matched against; priceConditions also appends the document number
// sc.id.
QStringList partSearchColumns() {
    return {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"), QStringLiteral("pb.P_NameShort"),
            QStringLiteral("pb.p_tm")};
}

// Shared select head of the line listings. zje multiplies Dj by the signed Sl, so return lines
// show negative amounts. Callers append any extra fields and then kLines, which supplies the from
// clause and the part join.
const QString kLineFields =
    QStringLiteral(
        "select sc.Auto_ID as Auto_ID,sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.Date_Time as Date_Time,"
        "sc.W_Name as W_Name,sc.DW_Name as DW_Name,sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,"
        "sc.Dj as dj,sc.Sl as sl,") +
    MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) + QStringLiteral(" as zje");

} // namespace

// ------------------------------------------------------------ 采购汇总报表

Statement byPart(const SummaryFilters& f) {
    // Example of the average: purchases of 10 at 5 and 2 at 8 give (50 + 16) / 12 = 5.5. A part
    // with only a return of 3 at 4 has a purchase quantity of 0, so it falls back to the return
    // average, 4.
    const QString p = n(smkPurchase);
    const QString r = n(smkPurchaseReturn);
    // The average price of the purchases, or of the returns of a part only
    // returned; a group whose quantities sum to nothing averages 0.
    const QString average =
        QStringLiteral("iif(sum(iif(sc.Zt=%1,abs(sc.Sl),0))<>0,"
                       "sum(iif(sc.Zt=%1,sc.Dj*abs(sc.Sl),0))/sum(iif(sc.Zt=%1,abs(sc.Sl),0)),"
                       "iif(sum(iif(sc.Zt=%2,abs(sc.Sl),0))<>0,"
                       "sum(iif(sc.Zt=%2,sc.Dj*abs(sc.Sl),0))/sum(iif(sc.Zt=%2,abs(sc.Sl),0)),0)) as dj")
            .arg(p, r);
    // The inner query sums per part before joining PartBasic, and the SameCode::firstPart
    // condition limits which PartBasic rows take part. The inner join with Part_Class drops parts
    // whose class code names no node. Ordering by spid after zje keeps the order of equal amounts
    // fixed.
    return summaryConditions(f, true).statement(
        QStringLiteral("select g.spid as spid,pb.P_Name as spmc,pb.P_Unit as dw,pb.P_Type as gg,"
                       "pc.NoteName as splx,g.jhsl as jhsl,g.thsl as thsl,g.zsl as zsl,g.dj as dj,"
                       "g.zje as zje from (select sc.P_ID as spid,") +
            purchaseSums() + QLatin1Char(',') + average + QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.spid and ") +
            SameCode::firstPart(QStringLiteral("pb")) +
            QStringLiteral(" join Part_Class pc on pc.Child_Num=pb.P_Specifications"
                           " order by g.zje desc,g.spid"));
}

// Sums per class code without rolling them up to parent nodes, so a part counts only under its own
// P_Specifications. max(NoteName) gives the single name of each grouped Child_Num. Unlike byPart,
// this summary exposes jhje and thje.
Statement byClass(const SummaryFilters& f) {
    // Per part first, then per class node of the parts.
    return summaryConditions(f, true).statement(
        QStringLiteral("select pc.Child_Num as lxid,max(pc.NoteName) as splx,sum(g.jhsl) as jhsl,"
                       "sum(g.jhje) as jhje,sum(g.thsl) as thsl,sum(g.thje) as thje,"
                       "sum(g.zsl) as zsl,sum(g.zje) as zje from (select sc.P_ID as spid,") +
            purchaseSums() + QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.spid and ") +
            SameCode::firstPart(QStringLiteral("pb")) +
            QStringLiteral(" join Part_Class pc on pc.Child_Num=pb.P_Specifications"
                           " group by pc.Child_Num order by zje desc,lxid"));
}

// Groups by the supplier code DW_ID, while the supplier filter matches DW_Name; max(DW_Name) gives
// one name per code.
Statement bySupplier(const SummaryFilters& f) {
    return summaryConditions(f, true).statement(
        QStringLiteral("select sc.DW_ID as ghsid,max(sc.DW_Name) as ghsmc,") + purchaseSums() +
            QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by sc.DW_ID order by zje desc,ghsid"));
}

Statement summaryLines(const SummaryFilters& f, SummaryKey key, const QString& value) {
    // false leaves out the search and class filters, so every line of the chosen row shows even if
    // the screen's search would hide it.
    Conditions c = summaryConditions(f, false);
    switch (key) {
    case SummaryKey::Part:
        c.equalsValue(QStringLiteral("sc.P_ID"), value);
        break;
    case SummaryKey::Class:
        // Compares the part's own class code, so lines of parts in child classes are left out.
        c.equalsValue(QStringLiteral("pb.P_Specifications"), value);
        break;
    case SummaryKey::Supplier:
        c.equalsValue(QStringLiteral("sc.DW_ID"), value);
        break;
    }
    return c.statement(kLineFields +
                           QStringLiteral(",sc.U_Name as U_Name,sc.Personnel_Name as Personnel_Name,"
                                          "sc.Compare_ZW as Compare_ZW") +
                           kLines,
                       QStringLiteral(" order by sc.Date_Time,sc.Auto_ID"));
}

// ------------------------------------------------------------ charts

// ------------------------------------------------------------ 供货商商品销售查询

Statement supplierSales(const SupplierSalesFilters& f) {
    Conditions c;
    // Both codes are passed as bound values, not spliced into the text.
    c.raw(QStringLiteral("sc.Zt=? or sc.Zt=?"), {smkPurchase, smkPurchaseReturn});
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("sc.DW_Name"), f.supplier);
    // The search applies here with an empty class list.
    c.partsOf(QStringLiteral("sc.P_ID"), f.search, {});
    // Day bounds of the same period for the sales subquery, which compares them half-open (>=
    // from, < until).
    const Period::Range sales = Period::days(f.first, f.last);
    // The purchases per supplier and part come first; the sales of the
    // period and the stock of now are summed per part and joined to them.
    Statement s = c.statement(
        QStringLiteral("select p.ghsid as ghsid,p.ghsmc as ghsmc,p.spid as spid,pb.P_Name as spmc,"
                       "pb.P_Unit as dw,pb.P_Type as gg,p.jhsl as jhsl,p.jhzje as jhzje,"
                       "coalesce(s.xssl,0) as xssl,coalesce(s.xszje,0) as xszje,coalesce(s.xscb,0) as xscb,"
                       "coalesce(s.xszje,0)-coalesce(s.xscb,0) as xslr,"
                       "coalesce(k.kcsl,0) as kcsl,coalesce(k.kczje,0) as kczje "
                       "from (select sc.DW_ID as ghsid,max(sc.DW_Name) as ghsmc,sc.P_ID as spid,"
                       "sum(sc.Sl) as jhsl,sum(") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral(") as jhzje from StockChange sc"),
        QStringLiteral(" group by sc.DW_ID,sc.P_ID) as p"
                       " join PartBasic pb on pb.P_ID=p.spid and %4"
                       " left join (select P_ID,sum(Sl) as xssl,sum(%3) as xszje,sum(Sl*Cb) as xscb"
                       " from StockChange where (Zt=%1 or Zt=%2)"
                       " and Date_Time>=:sales_from and Date_Time<:sales_until group by P_ID) as s"
                       " on s.P_ID=p.spid"
                       " left join (select P_ID,sum(Part_SL) as kcsl,sum(Part_SL*Part_CB) as kczje"
                       " from Stock where %5 group by P_ID) as k on k.P_ID=p.spid"
                       " order by p.ghsid,p.spid")
            .arg(n(smkSale), n(smkSaleReturn), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl")),
                 SameCode::firstPart(QStringLiteral("pb")), SameCode::firstStock(QStringLiteral("Stock"))));
    // The named sales bounds sit in the tail, after the where clause, so their values follow the
    // conditions' values.
    s.params << sales.from << sales.until;
    return s;
}

Statement partLines(const QString& part, const QDate& first, const QDate& last, LineKinds kinds) {
    Conditions c;
    c.equalsValue(QStringLiteral("sc.P_ID"), part);
    c.period(QStringLiteral("sc.Date_Time"), first, last);
    // The three cases differ only in which StockChange kinds they admit.
    switch (kinds) {
    case LineKinds::All:
        c.raw(QStringLiteral("sc.Zt in (?,?,?,?)"), {smkPurchase, smkPurchaseReturn, smkSale, smkSaleReturn});
        break;
    case LineKinds::Purchases:
        c.raw(QStringLiteral("sc.Zt in (?,?)"), {smkPurchase, smkPurchaseReturn});
        break;
    case LineKinds::Sales:
        c.raw(QStringLiteral("sc.Zt in (?,?)"), {smkSale, smkSaleReturn});
        break;
    }
    return c.statement(kLineFields + kLines, QStringLiteral(" order by sc.Date_Time,sc.Auto_ID"));
}

// ------------------------------------------------------------ 供货商事件跟踪

const QStringList& eventChoices() {
    // Built once on first call and returned by reference.
    static const QStringList choices{QStringLiteral("所有事件"), QStringLiteral("进货事件"),
                                     QStringLiteral("退货事件"), QStringLiteral("付款事件")};
    return choices;
}

Statement supplierEvents(const EventFilters& f) {
    Conditions c;
    // Each number's first header (SameCode::firstHeader).
    c.raw(SameCode::firstHeader(QStringLiteral("PJ_RK"), QStringLiteral("PJ_RK")));
    c.period(QStringLiteral("Date_Time"), f.first, f.last);
    // A kind of 0 or below adds no filter; a positive kind must equal dj_zt.
    if (f.kind > 0) c.equalsValue(QStringLiteral("dj_zt"), f.kind);
    c.equals(QStringLiteral("Provide_Name"), f.supplier);
    // The nested iif names the three known kinds and leaves any other dj_zt blank. qk is the
    // amount still owed, e.g. YF_je 1000, SF_je 600, YH_je 50, YFK_JE 0 gives 350.
    return c.statement(
        QStringLiteral(
            "select id,iif(dj_zt=%1,'采购进货',iif(dj_zt=%2,'采购退货',iif(dj_zt=%3,'我方付款','')))"
            " as sjlx,Date_Time,Provide_id,Provide_Name,W_Name,InvoiceNO,Personnel_Name,"
            "YF_je,SF_je,YH_je,YFK_JE,YF_je-SF_je-YH_je-YFK_JE as qk,Settlement,bz,sm,"
            "dj_zt as Dj_zt from PJ_RK")
            .arg(n(pdkPurchase), n(pdkPurchaseReturn), n(pdkPayment)),
        QStringLiteral(" order by Date_Time desc"));
}

std::optional<QueryFrame::DocumentRef> eventDocument(int djZt, const QString& id) {
    // Delegates to Payables::headerDocument with the same kind and number.
    return Payables::headerDocument(djZt, id);
}

// ------------------------------------------------------------ 商品进价分析

namespace {
Conditions priceConditions(const PriceFilters& f) {
    Conditions c;
    // Only purchase lines are kept, so returns never affect prices or the trend.
    c.equalsValue(QStringLiteral("sc.Zt"), smkPurchase);
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.contains(partSearchColumns() << QStringLiteral("sc.id"), f.search);
    // Classes match by exact code through inList, so the caller supplies any child codes it wants
    // included.
    c.inList(QStringLiteral("pb.P_Specifications"), f.classes);
    return c;
}
} // namespace

Statement priceLines(const PriceFilters& f) {
    return priceConditions(f).statement(kLineFields +
                                            QStringLiteral(",pb.P_Type as P_Type,pb.P_Brand as P_Brand,"
                                                           "sc.Personnel_Name as Personnel_Name") +
                                            kLines,
                                        QStringLiteral(" order by sc.Date_Time,sc.Auto_ID"));
}

ChartPoints priceTrend(const QSqlDatabase& db, const PriceFilters& f, const QString& part, int limit) {
    Conditions c = priceConditions(f);
    c.equalsValue(QStringLiteral("sc.P_ID"), part);
    // The latest lines, read backwards along the part's date index.
    const Statement s = c.statement(
        QStringLiteral("select sc.Date_Time,sc.Dj") + kLines,
        QStringLiteral(" order by sc.Date_Time desc,sc.Auto_ID desc limit %1").arg(std::max(0, limit)));
    ChartPoints points;
    QSqlQuery q = Sql::exec(db, s);
    while (Sql::next(q)) {
        // Rows come newest first, and prepending reverses them into date order. With 130 purchases
        // and a limit of 100, the latest 100 come back, oldest first. Each label is the first ten
        // characters of the value's text.
        points.labels.prepend(q.value(0).toString().left(10));
        points.values.prepend(q.value(1).toDouble());
    }
    return points;
}

QString priceTrendTitle(const QString& partName) {
    return QStringLiteral("进价走势图(商品名称：") + partName + QLatin1Char(')');
}

// ------------------------------------------------------------ 商品进货月分析

const QStringList& monthNames() {
    static const QStringList names{
        QStringLiteral("一月"), QStringLiteral("二月"), QStringLiteral("三月"),   QStringLiteral("四月"),
        QStringLiteral("五月"), QStringLiteral("六月"), QStringLiteral("七月"),   QStringLiteral("八月"),
        QStringLiteral("九月"), QStringLiteral("十月"), QStringLiteral("十一月"), QStringLiteral("十二月")};
    return names;
}

QString monthChartTitle(const QString& partName) {
    return QStringLiteral("商品月分析图(商品名称：") + partName + QLatin1Char(')');
}

// Each month sums its own date range inside one grouped query, so a part needs one row, not
// twelve.
Statement monthly(const MonthFilters& f) {
    // Month m holds the moments from its first day up to the next month's
    // (the next year's for December).
    QStringList months;
    QVariantList bounds;
    const QString amount = MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl"));
    for (int m = 1; m <= 12; ++m) {
        const Period::Range range = Period::month(f.year, m);
        bounds << range.from << range.until;
        // Placeholders are named per month (m1from … m12until), each bound to one of the 24 values
        // in bounds.
        const QString in = QStringLiteral("sc.Date_Time>=:m%1from and sc.Date_Time<:m%1until").arg(m);
        months << QStringLiteral("sum(case when %1 then sc.Sl else 0 end) as sl%2").arg(in).arg(m)
               << QStringLiteral("sum(case when %1 then %3 else 0 end) as je%2").arg(in).arg(m).arg(amount);
    }

    Conditions c;
    // Opening stock counts as incoming goods. When a supplier name is given, its filter leaves
    // opening lines out, since they carry no supplier.
    c.raw(QStringLiteral("sc.Zt in (?,?,?)"), {smkOpening, smkPurchase, smkPurchaseReturn});
    // The year from 1 January to 31 December, which matches the union of the twelve month ranges.
    c.period(QStringLiteral("sc.Date_Time"), QDate(f.year, 1, 1), QDate(f.year, 12, 31));
    c.equals(QStringLiteral("sc.W_Name"), f.warehouse);
    c.equals(QStringLiteral("sc.DW_Name"), f.supplier);
    c.partsOf(QStringLiteral("sc.P_ID"), f.search, f.classes);
    Statement s =
        c.statement(QStringLiteral("select g.*,pb.P_Name as spmc,pb.P_Unit as dw,pb.P_Type as gg "
                                   "from (select sc.P_ID as spid,sum(sc.Sl) as zsl,"
                                   "sum(") +
                        amount + QStringLiteral(") as zje,") + months.join(QLatin1Char(',')) +
                        QStringLiteral(" from StockChange sc"),
                    QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.spid and ") +
                        SameCode::firstPart(QStringLiteral("pb")) + QStringLiteral(" order by g.spid"));
    // The month bounds stand before the conditions in the statement.
    s.params = bounds + s.params;
    return s;
}

ListShape summaryShape() {
    // Every summary listed by this module takes this single shape.
    return ListShape::summaryList();
}

} // namespace PurchaseAnalysis
