/*
 * Builds the SQL statements behind the sales reports: staff summary, lines and commission,
 * customer events, part sales tracking, daily and monthly totals, and monthly sales per part. Each
 * function assembles QueryFrame::Conditions into SQL text and returns a Statement with its
 * parameters; nothing here runs them. Statements that mix several condition sets or named values
 * go through Named, which collects the values by name and lays them out in the order their
 * placeholders appear. Line amounts use MoneySql::product of price and quantity, and the
 * commission report sums in whole ten-thousandths so its totals stay exact.
 */
#include "salesreports.h"

#include "receivables.h"
#include "salesanalysis.h"

#include "codes.h"
#include "moneysql.h"
#include "period.h"
#include "samecode.h"
#include "sql.h"

#include <QHash>
#include <stdexcept>

using QueryFrame::Conditions;

namespace SalesReports {

namespace {
// The headers read are each number's first (SameCode::firstHeader).
const QString kFirstHeader = SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("PJ_CK"));

// A statement whose placeholders are named: the values are put in the order
// the placeholders first appear, whatever order the parts were written in.
class Named {
public:
    // Setting a name again replaces its value.
    void set(const QString& name, const QVariant& value) { values_.insert(name, value); }
    // The conditions' text with their placeholders renamed ":<tag>0", … so
    // that several sets of conditions can share one statement.
    QString add(const Conditions& c, const QString& tag) {
        // Given conditions text "a=:q0 and b=:q1" and tag "h", this yields ":h0" and ":h1", with
        // each value stored under the new name. Each condition set in one statement needs its own
        // tag, or later values overwrite earlier ones.
        QString text = c.text();
        text.replace(QStringLiteral(":q"), QLatin1Char(':') + tag);
        // Parameter i becomes ":<tag>i", which relies on the conditions numbering their
        // placeholders from 0 in parameter order.
        for (int i = 0; i < c.params().size(); ++i)
            values_.insert(QLatin1Char(':') + tag + QString::number(i), c.params()[i]);
        return text;
    }
    // The statement with its values in the order the names first appear
    // (a name used twice takes its value at each place).
    Statement statement(const QString& sql) const {
        Statement s{sql};
        for (const QString& name : placeholderNames(sql)) {
            // A placeholder with no value stops the build with DbError naming it, instead of
            // binding nothing.
            if (!values_.contains(name)) throw DbError(QStringLiteral("语句的参数没有值：") + name);
            s.params << values_.value(name);
        }
        return s;
    }

private:
    // Keys include the leading colon, as the placeholders have it.
    QHash<QString, QVariant> values_;
};

const QString kLines = QueryFrame::movementLines();

// Choice 0 is the all-kinds choice (DocKind::All), so both sale and return movements are read.
void saleOrReturn(Conditions& c, const QString& column) {
    c.kindChoice(column, 0, smkSale, smkSaleReturn);
}

// Only the period, employee and classes filter; the kind is all, and customer, search and
// warehouse are left empty.
Conditions staffConditions(const StaffFilters& f) {
    return QueryFrame::lineConditions({0, f.first, f.last, {}, {}, {}, f.employee, f.classes}, smkSale,
                                      smkSaleReturn, {});
}

// A stored amount as whole ten-thousandths, so that sums are exact.
QString units(const QString& column) {
    // 12.34567 becomes 123457, and a null becomes 0.
    return QStringLiteral("cast(round(coalesce(%1,0)*10000) as integer)").arg(column);
}

} // namespace

// Passed straight through from SalesAnalysis.
QString mergedSums() {
    return SalesAnalysis::mergedSums();
}

// ---- staff ----

Statement staffSummary(const StaffFilters& f) {
    // The lines alone, grouped by their handler: parts on file (of the
    // classes) are one condition on the line's part code, not a join.
    Conditions c = QueryFrame::lineConditions({0, f.first, f.last, {}, {}, {}, f.employee, {}}, smkSale,
                                              smkSaleReturn, {});
    c.partsOf(QStringLiteral("sc.P_ID"), QString(), f.classes, true);
    // Each line's amount is computed once, its raw sums rounded per handler.
    return c.statement(QStringLiteral("select g.ygmc as ygmc,") + SalesAnalysis::mergedSumsOfGroup() +
                           QStringLiteral(" from (select coalesce(sc.Personnel_Name,'') as ygmc,") +
                           SalesAnalysis::rawMergedSums() + QStringLiteral(" from StockChange sc"),
                       QStringLiteral(" group by sc.Personnel_Name) as g order by zje desc"));
}

// Each line with its amount zje and its profit lr, where lr is the amount minus Cb×Sl, newest
// first.
Statement staffLines(const StaffFilters& f) {
    return staffConditions(f).statement(
        QStringLiteral("select sc.id as id,sc.Date_Time as Date_Time,sc.DW_Name as DW_Name,"
                       "sc.Personnel_Name as Personnel_Name,sc.W_Name as W_Name,sc.P_ID as P_ID,"
                       "pb.P_Name as P_Name,pb.P_Unit as P_Unit,sc.Dj as Dj,sc.Sl as Sl,") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) + QStringLiteral(" as zje") +
            QStringLiteral(",") + QStringLiteral("(") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral("-sc.Cb*sc.Sl)") + QStringLiteral(" as lr,sc.bz as bz") + kLines,
        QStringLiteral(" order by sc.Date_Time desc"));
}

// s sums each handler's headers (sales = YS_je−YH_je, profit = that minus XS_CB) and t sums the
// line commissions tcje, both in ten-thousandths. e lists every PersonnelBasic row, or only the
// chosen employee's, so staff without sales show zeros. f picks the commission tier, and the final
// select converts the results back by dividing by 10000.
Statement staffCommission(const QDate& first, const QDate& last, const QString& employee) {
    // Three condition sets share this statement under the tags h, l and p.
    Named n;
    Conditions heads;
    heads.raw(kFirstHeader);
    heads.raw(QStringLiteral("dj_zt=? or dj_zt=?"), {sdkSale, sdkSaleReturn});
    heads.period(QStringLiteral("Date_Time"), first, last);
    heads.equals(QStringLiteral("Personnel_Name"), employee);
    Conditions lines;
    saleOrReturn(lines, QStringLiteral("Zt"));
    lines.period(QStringLiteral("Date_Time"), first, last);
    lines.equals(QStringLiteral("Personnel_Name"), employee);
    // people is empty when no employee is given. The isEmpty test then leaves e without a where
    // clause, and every person is listed.
    Conditions people;
    people.equals(QStringLiteral("p.Personnel_Name"), employee);
    // YS_je 100.5 and YH_je 0.5 give 1005000 − 5000 = 1000000, which is shown as 100.0.
    const QString ys = units(QStringLiteral("YS_je"));
    const QString yh = units(QStringLiteral("YH_je"));
    // The tier is the first Personnel_Tc row for the person whose Tc_SX is at most, and Tc_XX at
    // least, the sales total. Mode 1 pays t.tc. Mode 2 pays Tc_JE percent of sales: xs 1000000
    // with Tc_JE 5 gives 50000, shown as 5.0. Mode 3 pays pct percent of profit. Mode 4 pays Tc_JE
    // as a fixed amount. Modes 2 and 4 pay 0 when no tier matches, and sm says so.
    const QString sql =
        QStringLiteral(
            "with s as (select Personnel_Name as n,sum(%1-%2) as xs,sum(%1-%2-%3) as lr from PJ_CK where %4 "
            "group by Personnel_Name),"
            "t as (select Personnel_Name as n,sum(%5) as tc from StockChange where %6 group by "
            "Personnel_Name),"
            "e as (select p.rowid as r,p.Personnel_Name as ygmc,coalesce(p.Personnel_Tc,0) as tcms_no,"
            "coalesce(p.Personnel_Tc_Je,0) as pct,coalesce(s.xs,0) as xs,coalesce(s.lr,0) as lr,"
            "coalesce(t.tc,0) as tc from PersonnelBasic p left join s on s.n=p.Personnel_Name "
            "left join t on t.n=p.Personnel_Name%7),"
            // The first tier, in the table's order, that holds the sales total.
            "f as (select e.*,(select k.rowid from Personnel_Tc k where k.Personnel_Name=e.ygmc and "
            "%8<=e.xs and %9>=e.xs order by k.rowid limit 1) as tier from e) "
            "select f.ygmc as ygmc,f.xs/10000.0 as xsje,f.lr/10000.0 as xslr,f.tcms_no as mode,"
            "case f.tcms_no when 1 then '按商品销售提成' when 2 then '按销售额分等级百分比提成' "
            "when 3 then '按销售利润百分比提成' when 4 then '按销售额分等级固定金额提成' else '不提成' end "
            "as tcms,"
            "(case f.tcms_no when 1 then f.tc when 2 then coalesce(round(f.xs*k.Tc_JE/100.0),0) "
            "when 3 then round(f.lr*f.pct/100.0) when 4 then coalesce(%10,0) else 0 end)/10000.0 as tcje,"
            "case when f.tcms_no in (2,4) then iif(f.tier is "
            "null,'销售金额不在提成等级中',coalesce(k.Tc_bz,'')) "
            "when f.tcms_no=3 then '按销售利润的'||printf('%g',f.pct)||'%提成' else '' end as sm "
            "from f left join Personnel_Tc k on k.rowid=f.tier order by f.r")
            .arg(ys, yh, units(QStringLiteral("XS_CB")), n.add(heads, QStringLiteral("h")),
                 units(QStringLiteral("tcje")), n.add(lines, QStringLiteral("l")),
                 people.isEmpty() ? QString()
                                  : QStringLiteral(" where ") + n.add(people, QStringLiteral("p")),
                 units(QStringLiteral("k.Tc_SX")), units(QStringLiteral("k.Tc_XX")),
                 units(QStringLiteral("k.Tc_JE")));
    // Values are bound in the order that the :h, :l and :p names appear in the text.
    return n.statement(sql);
}

// Grouped by part and price, so a part sold at two prices gives two rows. A missing tcje counts as
// 0.
Statement commissionLines(const QDate& first, const QDate& last, const QString& employee) {
    Conditions c;
    saleOrReturn(c, QStringLiteral("sc.Zt"));
    c.period(QStringLiteral("sc.Date_Time"), first, last);
    c.equalsValue(QStringLiteral("sc.Personnel_Name"), employee);
    // Per part code and price first; the parts named afterwards.
    return c.statement(
        QStringLiteral("select g.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,g.Dj as Dj,"
                       "g.sl as sl,g.zje as zje,g.tcje as tcje from (select sc.P_ID as P_ID,"
                       "sc.Dj as Dj,sum(sc.Sl) as sl,sum(") +
            MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
            QStringLiteral(") as zje,sum(coalesce(sc.tcje,0)) as tcje from StockChange sc"),
        QStringLiteral(" group by sc.P_ID,sc.Dj) as g join PartBasic pb on pb.P_ID=g.P_ID and ") +
            SameCode::firstPart(QStringLiteral("pb")) + QStringLiteral(" order by g.P_ID,g.Dj"));
}

// ---- customer events ----

const QStringList& eventChoices() {
    // A choice's index is the dj_zt it filters on: 1 to 3 each select that kind, and 0 selects
    // all.
    static const QStringList list{QStringLiteral("所有事件"), QStringLiteral("销售事件"),
                                  QStringLiteral("退货事件"), QStringLiteral("收款事件")};
    return list;
}

// qk treats missing amounts as 0. Header kinds outside 1 to 3 are listed with an empty sjlx.
Statement customerEvents(const QDate& first, const QDate& last, int event, const QString& customer) {
    Conditions c;
    c.raw(kFirstHeader);
    c.period(QStringLiteral("Date_Time"), first, last);
    // Event 0, or any value outside 1 to 3, adds no kind condition.
    if (event >= 1 && event <= 3) c.equalsValue(QStringLiteral("dj_zt"), event);
    c.equals(QStringLiteral("C_Name"), customer);
    return c.statement(
        QStringLiteral(
            "select id,case dj_zt when 1 then '销售出库' when 2 then '销售退货' "
            "when 3 then '客户付款' else '' end as sjlx,Date_Time,C_Name,Personnel_Name,YS_je,SS_je,"
            "YH_je,YFK_JE,coalesce(YS_je,0)-coalesce(SS_je,0)-coalesce(YH_je,0)-coalesce(YFK_JE,0) as qk,"
            "Settlement,sm,dj_zt from PJ_CK"),
        QStringLiteral(" order by Date_Time desc"));
}

// Any kind other than a repair order is resolved by Receivables::headerDocument.
std::optional<QueryFrame::DocumentRef> eventDocument(int djZt, const QString& id) {
    // A repair order's row opens nothing here.
    if (djZt == sdkRepairOrder) return std::nullopt;
    return Receivables::headerDocument(djZt, id);
}

// ---- part sales tracking ----

Statement partSalesTracking(std::optional<int> days) {
    // k is every part that has purchase lines. For each part, p finds its last sale and its stock
    // total once, and b gives each supplier's last purchase date jhrq. A part with no Stock row
    // has a null kcsl and drops out. A row is listed when the part never sold or, with days given,
    // when its last sale came more than days after that purchase. With days 30, a sale 45 days
    // after the purchase is listed and one 10 days after is not.
    Statement s;
    // The last sale (the part's movements walked back from the newest) and
    // the stock are looked up once per part bought, not per supplier. (An
    // index of the purchase lines alone would halve this report but slow
    // every purchase posting down; postings come first.)
    s.sql = QStringLiteral("with p as materialized (select k.P_ID as P_ID,"
                           "(select x.Date_Time from StockChange x where x.P_ID=k.P_ID and x.Zt=%1 order by "
                           "x.Date_Time desc "
                           "limit 1) "
                           "as xsrq,(select sum(st.Part_SL) from Stock st where st.P_ID=k.P_ID and ")
                .arg(smkSale) +
            SameCode::firstStock(QStringLiteral("st")) +
            QStringLiteral(
                ") as kcsl "
                "from (select P_ID from StockChange where Zt=%1 group by P_ID) k),"
                "b as (select P_ID,DW_Name,max(Date_Time) as jhrq from StockChange where Zt=%1 group by "
                "P_ID,DW_Name) "
                "select b.P_ID as p_id,pb.P_Name as p_name,pb.P_Unit as dw,pb.P_Type as gg,p.kcsl as kcsl,"
                "b.jhrq as jhrq,coalesce(p.xsrq,'') as xsrq,b.DW_Name as dwname,pb.P_BZ as bz "
                "from b join p on p.P_ID=b.P_ID join PartBasic pb on pb.P_ID=b.P_ID and ")
                .arg(smkPurchase) +
            SameCode::firstPart(QStringLiteral("pb")) +
            QStringLiteral(" where p.kcsl is not null and (p.xsrq is null");
    if (days) {
        s.sql += QStringLiteral(" or p.xsrq>datetime(b.jhrq,:days)");
        // Negative days count as 0. The value 30 becomes the date modifier "+30 days".
        s.params << QStringLiteral("+%1 days").arg(std::max(0, *days));
    }
    // Closes the parenthesis opened at "(p.xsrq is null".
    s.sql += QStringLiteral(") order by b.P_ID,b.DW_Name");
    return s;
}

// ---- daily and monthly reports ----

QString periodRefusal(const QDate& first, const QDate& last) {
    // An empty result means the period is acceptable.
    return last < first ? QStringLiteral("开始日期不能大于截止日期！") : QString();
}

// d generates every day or month from :firstrq to :lastrq, so periods with no activity still show
// zeros. A month report widens the range to whole months: a first date in mid-March and a last in
// early May read from March 1 to May 31. width cuts Date_Time to yyyy-MM-dd or yyyy-MM.
Statement salesReport(Span span, const QDate& first, const QDate& last, const QString& operatorName) {
    const bool day = span == Span::Day;
    const int width = day ? 10 : 7;
    const QDate from = day ? first : QDate(first.year(), first.month(), 1);
    const QDate to = day ? last : QDate(last.year(), last.month(), 1).addMonths(1).addDays(-1);
    Named n;
    Conditions moves;
    saleOrReturn(moves, QStringLiteral("Zt"));
    moves.period(QStringLiteral("Date_Time"), from, to);
    moves.equals(QStringLiteral("U_Name"), operatorName);
    Conditions heads;
    heads.raw(kFirstHeader);
    heads.raw(QStringLiteral("dj_zt=? or dj_zt=?"), {sdkSale, sdkSaleReturn});
    heads.period(QStringLiteral("Date_Time"), from, to);
    heads.equals(QStringLiteral("U_Name"), operatorName);
    // In the month case, '-01' is appended, a month is added, and the result is cut back to
    // yyyy-MM.
    const QString next =
        day ? QStringLiteral("date(rq,'+1 day')") : QStringLiteral("substr(date(rq||'-01','+1 month'),1,7)");
    n.set(QStringLiteral(":firstrq"),
          from.toString(day ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM")));
    n.set(QStringLiteral(":lastrq"),
          to.toString(day ? QStringLiteral("yyyy-MM-dd") : QStringLiteral("yyyy-MM")));
    // m sums the lines (quantity, amount, cost), and h sums the headers (due, received, discount,
    // owed). Both are keyed by the same date prefix and joined onto d, and xslr is xsje − xscb.
    const QString sql =
        QStringLiteral(
            "with recursive d(rq) as (select :firstrq union all select %1 from d where rq<:lastrq),"
            "m as (select substr(Date_Time,1,%2) as rq,sum(Sl) as xssl,sum(%5) as xsje,sum(Cb*Sl) as xscb "
            "from StockChange where %3 group by 1),"
            "h as (select substr(Date_Time,1,%2) as rq,sum(YS_je) as ysje,sum(SS_je) as ssje,sum(YH_je) as "
            "yhje,"
            "sum(coalesce(YS_je,0)-coalesce(SS_je,0)-coalesce(YH_je,0)) as qkje from PJ_CK where %4 group by "
            "1) "
            "select d.rq as rq,coalesce(m.xssl,0) as xssl,round(coalesce(m.xsje,0),4) as xsje,"
            "round(coalesce(m.xscb,0),4) as xscb,round(coalesce(m.xsje,0)-coalesce(m.xscb,0),4) as xslr,"
            "round(coalesce(h.ysje,0),4) as ysje,round(coalesce(h.ssje,0),4) as ssje,"
            "round(coalesce(h.yhje,0),4) as yhje,round(coalesce(h.qkje,0),4) as qkje "
            "from d left join m on m.rq=d.rq left join h on h.rq=d.rq order by d.rq")
            .arg(next)
            .arg(width)
            .arg(n.add(moves, QStringLiteral("m")), n.add(heads, QStringLiteral("h")))
            .arg(MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl")));
    return n.statement(sql);
}

// rq is a row key from salesReport. A day must read yyyy-MM-dd, otherwise invalid_argument is
// thrown.
Statement reportLines(Span span, const QString& rq, const QString& operatorName) {
    Period::Range range;
    if (span == Span::Month) {
        range = Period::month(rq);
    } else {
        const QDate d = QDate::fromString(rq, QStringLiteral("yyyy-MM-dd"));
        if (!d.isValid()) throw std::invalid_argument("a day is written yyyy-mm-dd");
        range = Period::day(d);
    }
    Conditions c;
    saleOrReturn(c, QStringLiteral("sc.Zt"));
    // The range is half-open, so every time stamp within the day or month falls inside it.
    c.raw(QStringLiteral("sc.Date_Time>=? and sc.Date_Time<?"), {range.from, range.until});
    c.equals(QStringLiteral("sc.U_Name"), operatorName);
    return c.statement(QStringLiteral("select sc.id as id,sc.Date_Time as Date_Time,sc.DW_Name as DW_Name,"
                                      "sc.W_Name as W_Name,sc.P_ID as P_ID,pb.P_Name as P_Name,"
                                      "pb.P_Unit as P_Unit,sc.Dj as dj,sc.Sl as sl,") +
                       MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl")) +
                       QStringLiteral(" as zje") +
                       QStringLiteral(","
                                      "sc.bz as bz") +
                       kLines);
}

// salesReport widens a month report's dates to whole months. today..today therefore covers the
// current month, lastMonth..lastMonth the previous one, and the year preset runs from January to
// the current month.
std::vector<MonthPreset> monthPresets(const QDate& today) {
    const QDate lastMonth = today.addMonths(-1);
    return {{QStringLiteral("本月"), today, today},
            {QStringLiteral("上月"), lastMonth, lastMonth},
            {QStringLiteral("本年"), QDate(today.year(), 1, 1), today},
            {QStringLiteral("所有"), QDate(2000, 1, 1), today}};
}

// ---- monthly part sales ----

QString monthTitle(int month) {
    // An out-of-range month gives the suffix alone.
    return monthLabel(month) + QStringLiteral("份");
}

QString monthLabel(int month) {
    static const char* const names[] = {"一", "二", "三", "四", "五",   "六",
                                        "七", "八", "九", "十", "十一", "十二"};
    // Months outside 1 to 12 give an empty string.
    if (month < 1 || month > 12) return {};
    return QString::fromUtf8(names[month - 1]) + QStringLiteral("月");
}

// One row per part for the chosen year: totals zsl and zje plus twelve pairs slN and jeN. All are
// summed in one pass by case expressions over the year's lines.
Statement monthlyPartSales(const MonthlyFilters& f) {
    Named n;
    Conditions c;
    saleOrReturn(c, QStringLiteral("sc.Zt"));
    const Period::Range year = Period::year(f.year);
    c.raw(QStringLiteral("sc.Date_Time>=? and sc.Date_Time<?"), {year.from, year.until});
    c.equals(QStringLiteral("sc.W_Name"), f.warehouse);
    c.equals(QStringLiteral("sc.DW_Name"), f.customer);
    // The search and the classes as one condition on the line's part code;
    // the parts are named after the lines are summed per part.
    c.partsOf(QStringLiteral("sc.P_ID"), f.search, f.classes, false);
    // Each month is a range of its own within the year's: :mb1 … :mb13 are
    // the first days of January … December and of the next January.
    QString months;
    QString named;
    const QString amount = MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl"));
    for (int m = 1; m <= 12; ++m) {
        // Each month is the range from :mbN to :mbN+1. December's end, :mb13, is the first day of
        // the next year.
        const Period::Range r = Period::month(f.year, m);
        n.set(QStringLiteral(":mb%1").arg(m), r.from);
        if (m == 12) n.set(QStringLiteral(":mb13"), r.until);
        const QString in = QStringLiteral("sc.Date_Time>=:mb%1 and sc.Date_Time<:mb%2").arg(m).arg(m + 1);
        months += QStringLiteral(",sum(case when %1 then sc.Sl else 0 end) as sl%2"
                                 ",sum(case when %1 then %3 else 0 end) as je%2")
                      .arg(in)
                      .arg(m)
                      .arg(amount);
        // The outer select lists each month's pair under its own name.
        named += QStringLiteral(",g.sl%1 as sl%1,g.je%1 as je%1").arg(m);
    }
    const QString sql =
        QStringLiteral("select g.spid as spid,pb.P_Name as spmc,pb.P_Unit as dw,pb.P_Type as gg,g.zsl as zsl,"
                       "g.zje as zje") +
        named + QStringLiteral(" from (select sc.P_ID as spid,sum(sc.Sl) as zsl,sum(") + amount +
        QStringLiteral(") as zje") + months + QStringLiteral(" from StockChange sc where ") +
        n.add(c, QStringLiteral("c")) +
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.spid and ") +
        SameCode::firstPart(QStringLiteral("pb")) + QStringLiteral(" order by g.spid");
    // The :c condition values and the :mb values are bound in the order of their appearance.
    return n.statement(sql);
}

// Returns the same shape used by the query and the ranking.
ListShape summaryShape() {
    return ListShape::summaryList();
}

} // namespace SalesReports
