#include "salesanalysis.h"

#include "codes.h"
#include "moneysql.h"
#include "queryframe.h"
#include "samecode.h"

#include <cmath>

using QueryFrame::Conditions;

namespace SalesAnalysis {

namespace {

// A line of a sale, and one of a sales return, of the lines `sc`.
const QString kSaleLine = QStringLiteral("sc.Zt=%1").arg(smkSale);
const QString kReturnLine = QStringLiteral("sc.Zt=%1").arg(smkSaleReturn);

// A line's cost as its document adds it up: Cb × Sl rounded to four
// decimals, so that a sum of costs does not depend on the order of its lines.
const QString kLineCost = MoneySql::costProduct(QStringLiteral("sc.Cb"), QStringLiteral("sc.Sl"));

// The merged sums of sales and returns over the lines `sc` (see the header).
// "0-sum" keeps a zero a plain zero.
const QString kMerged =
    QStringLiteral("sum(iif(") + kSaleLine +
    QStringLiteral(",sc.Sl,0)) as xssl,"
                   "round(sum(iif(") +
    kSaleLine + QStringLiteral(",") + MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
    QStringLiteral(",0)),4) as xsje,"
                   "0-sum(iif(") +
    kReturnLine +
    QStringLiteral(",sc.Sl,0)) as thsl,"
                   "round(0-sum(iif(") +
    kReturnLine + QStringLiteral(",") + MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
    QStringLiteral(",0)),4) as thje,"
                   "sum(sc.Sl) as zsl,"
                   "round(sum(") +
    MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
    QStringLiteral("),4) as zje,"
                   "round(sum(") +
    kLineCost + QStringLiteral("),4) as cb,round(sum(") +
    MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) + QStringLiteral(")-sum(") +
    kLineCost + QStringLiteral("),4) as lr");

const QString kLines = QueryFrame::movementLines();
const QString kByAmount = QStringLiteral(" order by zje desc");

// The lines of the period and the filters, without any join: the search and
// the class filter become one condition on the line's part code. A summary
// groups these lines by its key alone and names its groups afterwards, so
// it never carries the names through the grouping. Only lines of parts on
// file count: the part and class tabs join their parts after grouping, the
// others ask for it (`onFile`).
Conditions summaryConditions(const Filters& f, bool onFile) {
    Conditions c = QueryFrame::lineConditions(
        {int(f.kind), f.first, f.last, f.customer, QString(), f.warehouse, f.employee, {}}, smkSale,
        smkSaleReturn, {});
    c.partsOf(QStringLiteral("sc.P_ID"), f.search, f.classes, onFile);
    return c;
}

// The average price of the lines of one kind: Σ Dj×|Sl| / Σ |Sl|.
QString averageOf(int kind) {
    return QStringLiteral("iif(sum(iif(sc.Zt=%1,abs(sc.Sl),0))=0,0,"
                          "sum(iif(sc.Zt=%1,sc.Dj*abs(sc.Sl),0))/sum(iif(sc.Zt=%1,abs(sc.Sl),0)))")
        .arg(kind);
}

// The merged sums of the lines `sc` of a group, unrounded, under the names of
// kMerged with "_r" appended; the net amount is the sales' plus the returns',
// so that each line's amount is computed once. kMergedOfOne rounds them, and
// a second grouping adds them up and rounds them with kMergedOfGroups.
const QString kRawMerged =
    QStringLiteral("sum(iif(") + kSaleLine + QStringLiteral(",sc.Sl,0)) as xssl_r,sum(iif(") + kSaleLine +
    QStringLiteral(",") + MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
    QStringLiteral(",0)) as xsje_r,sum(iif(") + kReturnLine +
    QStringLiteral(",sc.Sl,0)) as thsl_r,"
                   "sum(iif(") +
    kReturnLine + QStringLiteral(",") + MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
    QStringLiteral(",0)) as thje_r,sum(sc.Sl) as zsl_r,sum(") + kLineCost + QStringLiteral(") as cb_r");

// The figures of kMerged from the sums of kRawMerged of one group `g`.
const QString kMergedOfOne =
    QStringLiteral("g.xssl_r as xssl,round(g.xsje_r,4) as xsje,0-g.thsl_r as thsl,"
                   "round(0-g.thje_r,4) as thje,g.zsl_r as zsl,round(g.xsje_r+g.thje_r,4) as zje,"
                   "round(g.cb_r,4) as cb,round(g.xsje_r+g.thje_r-g.cb_r,4) as lr");

// The figures of kMerged from the sums of kRawMerged over the groups `g`.
const QString kMergedOfGroups =
    QStringLiteral("sum(g.xssl_r) as xssl,round(sum(g.xsje_r),4) as xsje,0-sum(g.thsl_r) as thsl,"
                   "round(0-sum(g.thje_r),4) as thje,sum(g.zsl_r) as zsl,"
                   "round(sum(g.xsje_r)+sum(g.thje_r),4) as zje,round(sum(g.cb_r),4) as cb,"
                   "round(sum(g.xsje_r)+sum(g.thje_r)-sum(g.cb_r),4) as lr");

} // namespace

Statement partSummary(const Filters& f) {
    // The price of the sales, or of the returns of a part that was only returned.
    const QString dj =
        QStringLiteral("round(iif(sum(") + kSaleLine +
        QStringLiteral(")>0,%1,%2),4) as dj").arg(averageOf(smkSale), averageOf(smkSaleReturn));
    // Per part code first; the part and its class named afterwards (parts
    // without a class row drop out).
    return summaryConditions(f, false).statement(
        QStringLiteral("select g.spid as spid,pb.P_Name as spmc,pb.P_Unit as dw,pb.P_Type as gg,"
                       "pc.NoteName as splx,g.xssl as xssl,g.thsl as thsl,g.zsl as zsl,g.dj as dj,"
                       "g.zje as zje,g.cb as cb,g.lr as lr from (select sc.P_ID as spid,"
                       "sum(iif(") +
            kSaleLine + QStringLiteral(",sc.Sl,0)) as xssl,0-sum(iif(") + kReturnLine +
            QStringLiteral(",sc.Sl,0)) as thsl,"
                           "sum(sc.Sl) as zsl,") +
            dj + QStringLiteral(",round(sum(") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral("),4) as zje,round(sum(") + kLineCost + QStringLiteral("),4) as cb,round(sum(") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) + QStringLiteral(")-sum(") +
            kLineCost + QStringLiteral("),4) as lr from StockChange sc"),
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.spid and ") +
            SameCode::firstPart(QStringLiteral("pb")) +
            QStringLiteral(
                " join Part_Class pc on pc.Child_Num=pb.P_Specifications order by g.zje desc,g.spid"));
}

Statement classSummary(const Filters& f) {
    // Per part code first, then per class of the parts.
    return summaryConditions(f, false).statement(
        QStringLiteral("select pc.Child_Num as lxid,max(pc.NoteName) as splx,") + kMergedOfGroups +
            QStringLiteral(" from (select sc.P_ID as spid,") + kRawMerged +
            QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.spid and ") +
            SameCode::firstPart(QStringLiteral("pb")) +
            QStringLiteral(" join Part_Class pc on pc.Child_Num=pb.P_Specifications"
                           " group by pc.Child_Num order by zje desc,lxid"));
}

Statement customerSummary(const Filters& f) {
    return summaryConditions(f, true).statement(
        QStringLiteral("select g.khid as khid,g.khmc as khmc,") + kMergedOfOne +
            QStringLiteral(" from (select sc.DW_ID as khid,min(sc.DW_Name) as khmc,") + kRawMerged +
            QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by sc.DW_ID) as g") + kByAmount + QStringLiteral(",khid"));
}

Statement employeeSummary(const Filters& f) {
    return summaryConditions(f, true).statement(
        QStringLiteral("select g.ygmc as ygmc,") + kMergedOfOne +
            QStringLiteral(" from (select coalesce(sc.Personnel_Name,'') as ygmc,") + kRawMerged +
            QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by coalesce(sc.Personnel_Name,'')) as g") + kByAmount +
            QStringLiteral(",ygmc"));
}

Statement summary(SummaryTab tab, const Filters& f) {
    switch (tab) {
    case SummaryTab::Parts:
        return partSummary(f);
    case SummaryTab::Classes:
        return classSummary(f);
    case SummaryTab::Customers:
        return customerSummary(f);
    case SummaryTab::Employees:
        return employeeSummary(f);
    }
    return partSummary(f);
}

Statement summaryLines(SummaryTab tab, const QString& key, const Filters& f) {
    Conditions c;
    c.kindChoice(QStringLiteral("sc.Zt"), int(f.kind), smkSale, smkSaleReturn);
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    switch (tab) {
    case SummaryTab::Parts:
        c.equalsValue(QStringLiteral("sc.P_ID"), key);
        break;
    case SummaryTab::Classes:
        c.equalsValue(QStringLiteral("pb.P_Specifications"), key);
        break;
    case SummaryTab::Customers:
        c.equalsValue(QStringLiteral("sc.DW_ID"), key);
        break;
    case SummaryTab::Employees:
        // The row of lines without a handler has the empty name.
        c.raw(QStringLiteral("coalesce(sc.Personnel_Name,'')=?"), {key});
        break;
    }
    if (tab == SummaryTab::Parts || tab == SummaryTab::Classes)
        c.equals(QStringLiteral("sc.DW_Name"), f.customer);
    c.equals(QStringLiteral("sc.W_Name"), f.warehouse);
    if (tab != SummaryTab::Employees) c.equals(QStringLiteral("sc.Personnel_Name"), f.employee);
    return c.statement(
        QStringLiteral("select sc.id as id,sc.Zt as Zt,sc.Ztsm as Ztsm,sc.Date_Time as Date_Time,"
                       "sc.U_Name as U_Name,sc.DW_Name as DW_Name,sc.W_Name as W_Name,"
                       "sc.Personnel_Name as Personnel_Name,sc.P_ID as P_ID,pb.P_Name as P_Name,"
                       "pb.P_Unit as P_Unit,sc.Dj as Dj,sc.Sl as Sl,") +
        MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) + QStringLiteral(" as zje") +
        kLines);
}

// ---------------------------------------------------------------- tracking

const QStringList& compareChoices() {
    static const QStringList choices{QStringLiteral("="), QStringLiteral(">"), QStringLiteral("<"),
                                     QStringLiteral("<>")};
    return choices;
}

QDate trackingCutOff(const QDate& today, int days) {
    return today.addDays(-std::max(0, days));
}

namespace {
QString relation(Compare c) {
    switch (c) {
    case Compare::Equal:
        return QStringLiteral("=");
    case Compare::Greater:
        return QStringLiteral(">");
    case Compare::Less:
        return QStringLiteral("<");
    case Compare::NotEqual:
        return QStringLiteral("<>");
    }
    return QStringLiteral("=");
}
} // namespace

Statement customerTracking(const Tracking& t) {
    // The sums are taken in ten-thousandths as integers, so that an amount
    // condition compares exactly.
    QString sql =
        QStringLiteral(
            "select * from (select c.C_ID as c_id,c.C_Name as c_name,coalesce(ct.NoteName,'') as khlx,"
            "c.C_Linkman as lxr,c.C_Tel as lxdh,c.C_Personnel_Name as ywy,"
            "coalesce((select max(s.Date_Time) from StockChange s where s.DW_ID=c.C_ID and s.Zt=:kind "
            "and s.id like 'CK%'),'') as xsrq,"
            "coalesce(d.ys,0)/10000.0 as xsje,coalesce(d.qk,0)/10000.0 as qkje,c.C_Address as lxdz,"
            "coalesce(d.ys,0) as xsje_raw,coalesce(d.qk,0) as qkje_raw "
            "from CustomerBasic c left join Customer_Type ct on ct.Child_Num=c.C_Type "
            "left join (select C_id,sum(cast(round(coalesce(YS_je,0)*10000) as integer)) as ys,"
            "sum(cast(round((coalesce(YS_je,0)-coalesce(SS_je,0)-coalesce(YH_je,0)-coalesce(YFK_JE,0))*10000)"
            " "
            "as integer)) as qk from PJ_CK where (bz is null or bz<>:pos) and ") +
        SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("PJ_CK")) +
        QStringLiteral(" group by C_id) d on d.C_id=c.C_ID where ") +
        // A code held by two records is listed once, by its first record.
        SameCode::firstCustomer(QStringLiteral("c")) + QStringLiteral(") as tracking where ");
    QVariantList params{smkSale, QStringLiteral("POS销售")};
    switch (t.mode) {
    case Tracking::Mode::NotSince:
        // The last moment's text against the day's: a sale on the cut-off
        // day itself lies after it; customers who never bought ('') pass.
        sql += QStringLiteral("xsrq<=:cutoff");
        params << trackingCutOff(t.today, t.days).toString(QStringLiteral("yyyy-MM-dd"));
        break;
    case Tracking::Mode::NeverBought:
        sql += QStringLiteral("xsrq=''");
        break;
    case Tracking::Mode::Purchases:
        sql += QStringLiteral("xsje_raw") + relation(t.compare) + QStringLiteral(":amount");
        params << QVariant::fromValue<qint64>(t.amount.raw());
        break;
    case Tracking::Mode::Debt:
        sql += QStringLiteral("qkje_raw") + relation(t.compare) + QStringLiteral(":amount");
        params << QVariant::fromValue<qint64>(t.amount.raw());
        break;
    case Tracking::Mode::NoDebt:
        sql += QStringLiteral("qkje_raw<=0");
        break;
    }
    return {sql, params};
}

// ----------------------------------------------------------------- ranking

namespace {
Conditions rankingConditions(const RankingFilters& f) {
    Conditions c;
    c.kindChoice(QStringLiteral("sc.Zt"), 0, smkSale, smkSaleReturn);
    c.raw(QStringLiteral("sc.id not like ?"), {QStringLiteral("LS%")});
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("sc.DW_Name"), f.customer);
    c.inList(QStringLiteral("cb.C_Type"), f.types);
    return c;
}
const QString kCustomerLines =
    QStringLiteral(" from StockChange sc join CustomerBasic cb on cb.C_ID=sc.DW_ID and ") +
    SameCode::firstCustomer(QStringLiteral("cb"));

// The lines of the ranking without any join: customers on file (of the
// chosen types) as one condition on the line's customer code, and, with
// `onFile`, parts on file as one on its part code. The rankings group these
// by the customer alone.
Conditions rankedLines(const RankingFilters& f, bool partsOnFile) {
    Conditions c;
    c.kindChoice(QStringLiteral("sc.Zt"), 0, smkSale, smkSaleReturn);
    c.raw(QStringLiteral("sc.id not like ?"), {QStringLiteral("LS%")});
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("sc.DW_Name"), f.customer);
    c.customersOf(QStringLiteral("sc.DW_ID"), f.types);
    c.partsOf(QStringLiteral("sc.P_ID"), QString(), {}, partsOnFile);
    return c;
}
} // namespace

Statement customerRanking(const RankingFilters& f) {
    return rankedLines(f, true).statement(
        QStringLiteral("select g.khid as khid,g.khmc as khmc,") + kMergedOfOne +
            QStringLiteral(" from (select sc.DW_ID as khid,min(sc.DW_Name) as khmc,") + kRawMerged +
            QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by sc.DW_ID) as g") + kByAmount + QStringLiteral(",khid"));
}

Statement typeRanking(const RankingFilters& f) {
    // Per customer first, then per type name of the customers.
    return rankedLines(f, false).statement(
        QStringLiteral("select ct.NoteName as khlx,") + kMergedOfGroups +
            QStringLiteral(" from (select sc.DW_ID as khid,") + kRawMerged +
            QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by sc.DW_ID) as g join CustomerBasic cb on cb.C_ID=g.khid and ") +
            SameCode::firstCustomer(QStringLiteral("cb")) +
            QStringLiteral(" join Customer_Type ct on ct.Child_Num=cb.C_Type group by ct.NoteName") +
            kByAmount + QStringLiteral(",khlx"));
}

Statement rankingLines(const RankingFilters& f) {
    return rankingConditions(f).statement(
        QStringLiteral("select sc.id as id,sc.Zt as Zt,sc.Date_Time as Date_Time,sc.DW_Name as DW_Name,"
                       "sc.W_Name as W_Name,sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,"
                       "sc.Dj as Dj,sc.Sl as sl,") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) + QStringLiteral(" as zje,") +
            QStringLiteral("(") + MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QLatin1Char('-') + kLineCost + QLatin1Char(')') +
            QStringLiteral(" as lr,"
                           "sc.bz as bz") +
            kCustomerLines + QStringLiteral(" join PartBasic pb on pb.P_ID=sc.P_ID and ") +
            SameCode::firstPart(QStringLiteral("pb")),
        QStringLiteral(" order by sc.Date_Time desc"));
}

// ------------------------------------------------------------- slow movers

Statement slowMovers(const QString& warehouse, const QString& search) {
    const bool one = !warehouse.isEmpty();
    const QString inWarehouse = one ? QStringLiteral(" and W_Name=:ware") : QString();
    // Intake (kinds 1 to 3) and sales (kinds 4 and 5) in one pass over the
    // movements, which ix_StockChange_P_ID_Zt_W_Name_Sl covers in part order.
    QString sql =
        QStringLiteral("select u.p_id as p_id,pb.P_Name as p_name,pb.P_Unit as P_Unit,sum(u.jh) as "
                       "jhsl,sum(u.xs) as xssl,"
                       "sum(u.kc) as kcsl,"
                       // The text of the rate: a blank before a number that is not negative.
                       "printf('% .15g',iif(round(sum(u.jh),4)=0,0,sum(u.xs)/sum(u.jh)*100))||'%' as bl "
                       "from (select P_ID as p_id,sum(iif(Zt<=:intakeTo,Sl,0)) as "
                       "jh,sum(iif(Zt>=:salesFrom,Sl,0)) as xs,"
                       "0 as kc from StockChange where Zt>=:intakeFrom and Zt<=:salesTo%1 group by P_ID "
                       "union all select P_ID,0,0,sum(Part_SL) from Stock where %3%1 group by P_ID) as u "
                       "join PartBasic pb on pb.P_ID=u.p_id and %2")
            .arg(inWarehouse, SameCode::firstPart(QStringLiteral("pb")),
                 SameCode::firstStock(QStringLiteral("Stock")));
    // Named values in the order they first appear; ":ware" serves both sources.
    QVariantList params{smkPurchaseReturn, smkSale, smkOpening, smkSaleReturn};
    if (one) params << warehouse;
    Conditions c;
    c.contains({QStringLiteral("u.p_id"), QStringLiteral("pb.P_Name"), QStringLiteral("pb.p_tm"),
                QStringLiteral("pb.P_NameShort")},
               search);
    sql += c.where() + QStringLiteral(" group by u.p_id,pb.P_Name,pb.P_Unit");
    params << c.params();
    return {sql, params};
}

QString turnoverText(double intake, double sold) {
    const double rate = std::round(intake * 10000) == 0 ? 0.0 : sold / intake * 100;
    const QString digits = QString::number(rate == 0 ? 0.0 : rate, 'g', 15);
    return (rate >= 0 ? QStringLiteral(" ") : QString()) + digits + QLatin1Char('%');
}

QString mergedSums() {
    return kMerged;
}

QString rawMergedSums() {
    return kRawMerged;
}

QString mergedSumsOfGroup() {
    return kMergedOfOne;
}

ListShape summaryShape() {
    return ListShape::summaryList();
}

} // namespace SalesAnalysis
