/*
 * Builds, for the sales analyses, the journal, the stock list, the period statement and the
 * purchase and sales queries, a second statement of each figure that joins every line before
 * grouping. These statements are compared with the program's own on a test database. rows() runs a
 * statement and keys its rows by one column, turning every number into its rounded ten-thousandths
 * so that float noise does not count. The expect… functions run both statements under filters set
 * one at a time and compare the keyed rows with GoogleTest expectations. The journal and stock
 * part compiles only where journal.h and stockquery.h are found, and the query part only where
 * purchasequery.h is.
 */
#pragma once

#include "codes.h"
#include "moneysql.h"
#include "period.h"
#include "queryframe.h"
#include "salesanalysis.h"
#include "salesreports.h"
#include "sql.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <map>
#include <utility>
#include <vector>

// The sales analyses written the plain way, as the definition of their
// figures: every line joined to its part (and class, or customer) and the
// joined rows grouped by the key and the names together. The program's own
// statements group first and name afterwards; tests hold them against these.
namespace PlainAnalyses {

// A line's amount from price sc.Dj and quantity sc.Sl, built by MoneySql::product; every plain
// amount below goes through it, so it is written the same way each time.
inline QString product() {
    return MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl"));
}

// A line's cost as its document adds it up, to four decimals.
inline QString cost() {
    return MoneySql::costProduct(QStringLiteral("sc.Cb"), QStringLiteral("sc.Sl"));
}

// The figure columns shared by the class, customer, employee and ranking groupings: kind 4
// quantity and amount, kind 5 sums negated, totals over both kinds, cost, and lr as amount minus
// cost. A kind 5 line booked with Sl = −2 therefore gives thsl = 2. Each sum is rounded to four
// decimals after the lines are added, not line by line.
inline QString merged() {
    return QStringLiteral("sum(iif(sc.Zt=4,sc.Sl,0)) as xssl,round(sum(iif(sc.Zt=4,") + product() +
           QStringLiteral(",0)),4) as xsje,0-sum(iif(sc.Zt=5,sc.Sl,0)) as thsl,round(0-sum(iif(sc.Zt=5,") +
           product() + QStringLiteral(",0)),4) as thje,sum(sc.Sl) as zsl,round(sum(") + product() +
           QStringLiteral("),4) as zje,round(sum(") + cost() + QStringLiteral("),4) as cb,round(sum(") +
           product() + QStringLiteral(")-sum(") + cost() + QStringLiteral("),4) as lr");
}

// The sales summary's filter bar on the lines of smkSale and smkSaleReturn, with the search text
// matched over sc.P_ID, pb.P_Name, pb.P_NameShort and pb.p_tm.
inline QueryFrame::Conditions summaryConditions(const SalesAnalysis::Filters& f) {
    return QueryFrame::lineConditions(
        {int(f.kind), f.first, f.last, f.customer, f.search, f.warehouse, f.employee, f.classes}, smkSale,
        smkSaleReturn,
        {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"), QStringLiteral("pb.P_NameShort"),
         QStringLiteral("pb.p_tm")});
}

// The quantity-weighted average price of one kind's lines, sum(Dj·|Sl|)/sum(|Sl|), or 0 when the
// kind has no quantity. For example, lines of 2 at 10 and 1 at 13 give (20+13)/3 = 11. abs() lets
// lines weigh by their size whatever their sign.
inline QString averageOf(int kind) {
    return QStringLiteral("iif(sum(iif(sc.Zt=%1,abs(sc.Sl),0))=0,0,"
                          "sum(iif(sc.Zt=%1,sc.Dj*abs(sc.Sl),0))/sum(iif(sc.Zt=%1,abs(sc.Sl),0)))")
        .arg(kind);
}

inline Statement summary(SalesAnalysis::SummaryTab tab, const SalesAnalysis::Filters& f) {
    using Tab = SalesAnalysis::SummaryTab;
    // The conditions supply the where clause and its parameters; each tab adds its select list,
    // its joins and its grouping.
    const QueryFrame::Conditions c = summaryConditions(f);
    switch (tab) {
    case Tab::Parts:
        // dj is the average sale price when the part has any kind 4 line (sum(sc.Zt=4) counts
        // them, since a comparison is 1 or 0), otherwise the average return price. Every name
        // column is in the group by, so names are grouped rather than looked up afterwards.
        return c.statement(
            QStringLiteral("select sc.P_ID as spid,pb.P_Name as spmc,pb.P_Unit as dw,pb.P_Type as gg,"
                           "pc.NoteName as splx,sum(iif(sc.Zt=4,sc.Sl,0)) as xssl,"
                           "0-sum(iif(sc.Zt=5,sc.Sl,0)) as thsl,sum(sc.Sl) as zsl,"
                           "round(iif(sum(sc.Zt=4)>0,%1,%2),4) as dj,round(sum(%3),4) as zje,"
                           "round(sum(%4),4) as cb,round(sum(%3)-sum(%4),4) as lr")
                    .arg(averageOf(smkSale), averageOf(smkSaleReturn), product(), cost()) +
                QueryFrame::classedMovementLines(),
            QStringLiteral(" group by sc.P_ID,pb.P_Name,pb.P_Type,pc.NoteName,pb.P_Unit"));
    case Tab::Classes:
        return c.statement(QStringLiteral("select pc.Child_Num as lxid,pc.NoteName as splx,") + merged() +
                               QueryFrame::classedMovementLines(),
                           QStringLiteral(" group by pc.Child_Num,pc.NoteName"));
    case Tab::Customers:
        // Grouped by DW_ID alone; min(DW_Name) picks one name when a customer's lines carry
        // different names.
        return c.statement(QStringLiteral("select sc.DW_ID as khid,min(sc.DW_Name) as khmc,") + merged() +
                               QueryFrame::movementLines(),
                           QStringLiteral(" group by sc.DW_ID"));
    case Tab::Employees:
        // coalesce puts lines with no handler and lines with an empty one in the same '' group,
        // keyed ygmc.
        return c.statement(QStringLiteral("select coalesce(sc.Personnel_Name,'') as ygmc,") + merged() +
                               QueryFrame::movementLines(),
                           QStringLiteral(" group by coalesce(sc.Personnel_Name,'')"));
    }
    // Reached only for a tab value outside the four cases; it gives an empty Statement.
    return {};
}

// The rankings' filters: the two sale kinds, the period, the customer name, and the customer types
// through the CustomerBasic join. The LS% pattern is bound as a parameter, so documents whose id
// starts with LS are left out.
inline QueryFrame::Conditions rankingConditions(const SalesAnalysis::RankingFilters& f) {
    QueryFrame::Conditions c;
    c.kindChoice(QStringLiteral("sc.Zt"), 0, smkSale, smkSaleReturn);
    c.raw(QStringLiteral("sc.id not like ?"), {QStringLiteral("LS%")});
    c.period(QStringLiteral("sc.Date_Time"), f.first, f.last);
    c.equals(QStringLiteral("sc.DW_Name"), f.customer);
    c.inList(QStringLiteral("cb.C_Type"), f.types);
    return c;
}

// The inner join to CustomerBasic drops lines whose DW_ID has no customer row, and it lets
// cb.C_Type be filtered.
inline Statement customerRanking(const SalesAnalysis::RankingFilters& f) {
    return rankingConditions(f).statement(
        QStringLiteral("select sc.DW_ID as khid,min(sc.DW_Name) as khmc,") + merged() +
            QStringLiteral(" from StockChange sc join CustomerBasic cb on cb.C_ID=sc.DW_ID"
                           " join PartBasic pb on pb.P_ID=sc.P_ID"),
        QStringLiteral(" group by sc.DW_ID"));
}

// Grouped by the type's name, so two type rows that share a name form one ranking row.
inline Statement typeRanking(const SalesAnalysis::RankingFilters& f) {
    return rankingConditions(f).statement(
        QStringLiteral("select ct.NoteName as khlx,") + merged() +
            QStringLiteral(" from StockChange sc join CustomerBasic cb on cb.C_ID=sc.DW_ID"
                           " join Customer_Type ct on ct.Child_Num=cb.C_Type"),
        QStringLiteral(" group by ct.NoteName"));
}

// 员工销售汇总: every line joined to its part, grouped by the handler.
inline Statement staffSummary(const SalesReports::StaffFilters& f) {
    // Only the period, the employee and the class list come from the filter; the kind choice is 0
    // and there is no search. The group is the raw Personnel_Name, while the key ygmc shows it
    // with null read as ''.
    return QueryFrame::lineConditions({0, f.first, f.last, {}, {}, {}, f.employee, f.classes}, smkSale,
                                      smkSaleReturn, {})
        .statement(QStringLiteral("select coalesce(sc.Personnel_Name,'') as ygmc,") + merged() +
                       QueryFrame::movementLines(),
                   QStringLiteral(" group by sc.Personnel_Name"));
}

// 商品销售月分析: every line of the year joined to its part, grouped by the
// part and its names.
inline Statement monthlyPartSales(const SalesReports::MonthlyFilters& f) {
    // Builds twelve pairs of columns, sl1/je1 to sl12/je12. Each sums only the lines inside its
    // month's range [from, until) from Period::month. These dates are written into the SQL text
    // rather than bound, so they add no parameters.
    QString months;
    for (int m = 1; m <= 12; ++m) {
        const Period::Range r = Period::month(f.year, m);
        const QString in = QStringLiteral("sc.Date_Time>='%1' and sc.Date_Time<'%2'").arg(r.from, r.until);
        months += QStringLiteral(",sum(case when %1 then sc.Sl else 0 end) as sl%2"
                                 ",sum(case when %1 then %3 else 0 end) as je%2")
                      .arg(in)
                      .arg(m)
                      .arg(product());
    }
    QueryFrame::Conditions c;
    c.kindChoice(QStringLiteral("sc.Zt"), 0, smkSale, smkSaleReturn);
    const Period::Range year = Period::year(f.year);
    // The whole year as a half-open range, bound as two parameters.
    c.raw(QStringLiteral("sc.Date_Time>=? and sc.Date_Time<?"), {year.from, year.until});
    // The class list is matched against the part's class number, pb.P_Specifications.
    c.inList(QStringLiteral("pb.P_Specifications"), f.classes);
    c.equals(QStringLiteral("sc.W_Name"), f.warehouse);
    c.equals(QStringLiteral("sc.DW_Name"), f.customer);
    c.contains({QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"), QStringLiteral("pb.P_NameShort"),
                QStringLiteral("pb.p_tm")},
               f.search);
    return c.statement(
        QStringLiteral("select sc.P_ID as spid,pb.P_Name as spmc,pb.P_Unit as dw,pb.P_Type as gg,"
                       "sum(sc.Sl) as zsl,sum(") +
            product() + QStringLiteral(") as zje") + months + QueryFrame::movementLines(),
        QStringLiteral(" group by sc.P_ID,pb.P_Name,pb.P_Unit,pb.P_Type"));
}

// 员工提成明细: every line of the employee joined to its part, grouped by
// the part, its names and the price; one key per part and price.
inline Statement commissionLines(const QDate& first, const QDate& last, const QString& employee) {
    // Grouped by sc.Dj as well, so a part sold at two prices gives two rows. A line with no tcje
    // adds 0.
    QueryFrame::Conditions c;
    c.kindChoice(QStringLiteral("sc.Zt"), 0, smkSale, smkSaleReturn);
    c.period(QStringLiteral("sc.Date_Time"), first, last);
    c.equalsValue(QStringLiteral("sc.Personnel_Name"), employee);
    return c.statement(QStringLiteral("select sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,"
                                      "sc.Dj as Dj,sum(sc.Sl) as sl,sum(") +
                           product() + QStringLiteral(") as zje,sum(coalesce(sc.tcje,0)) as tcje") +
                           QueryFrame::movementLines(),
                       QStringLiteral(" group by sc.P_ID,pb.P_Name,pb.P_Unit,sc.Dj"));
}

// The rows of commissionLines under one key, the part code and the price.
inline Statement byPartAndPrice(const Statement& s) {
    // Prefixes each row with the key k = P_ID/Dj. For example, part A1 at price 12.5 gives the key
    // A1/12.5, which is unique because the statement groups by both.
    return {QStringLiteral("select P_ID||'/'||Dj as k,t.* from (") + s.sql + QStringLiteral(") as t"),
            s.params};
}

// The rows of a statement by the value of `key`, each as its fields' texts:
// a number as the ten-thousandths it rounds to (quantities and amounts
// alike), anything else as its text.
using Rows = std::map<QString, std::map<QString, QString>>;
// Runs the statement and keys each row by the text of `key`.
inline Rows rows(const QSqlDatabase& db, const Statement& s, const QString& key) {
    Rows out;
    QSqlQuery q = Sql::exec(db, s.sql, s.params);
    while (q.next()) {
        std::map<QString, QString> r;
        for (int i = 0; i < q.record().count(); ++i) {
            const QVariant v = q.value(i);
            // A double or an integer is multiplied by 10000 and rounded to the nearest whole. For
            // example, 12.34567 becomes 123457 and a quantity of 3 becomes 30000. Any other type
            // comes through toString().
            const bool number = v.typeId() == QMetaType::Double || v.typeId() == QMetaType::LongLong ||
                                v.typeId() == QMetaType::Int;
            r[q.record().fieldName(i)] =
                number ? QString::number(std::llround(v.toDouble() * 10000)) : v.toString();
        }
        const QString k = r[key];
        // A key seen twice fails the test, and the later row replaces the earlier one in the map.
        EXPECT_EQ(out.count(k), 0u) << "two rows for " << k.toStdString();
        out[k] = r;
    }
    return out;
}

// Every tab of the sales summary and both rankings give the plain
// statements' rows under the filters a user sets, on `db` as it is.
inline void expectSameAsPlain(const QSqlDatabase& db, const SalesAnalysis::Filters& f) {
    using Tab = SalesAnalysis::SummaryTab;
    // Each tab with the column that identifies its rows.
    const std::pair<Tab, const char*> tabs[] = {
        {Tab::Parts, "spid"}, {Tab::Classes, "lxid"}, {Tab::Customers, "khid"}, {Tab::Employees, "ygmc"}};
    for (const auto& [tab, key] : tabs) {
        SCOPED_TRACE("tab " + std::to_string(int(tab)));
        const Rows plain = rows(db, PlainAnalyses::summary(tab, f), QString::fromLatin1(key));
        // The maps are compared whole, so a missing key, an extra key and a differing figure each
        // fail, and both maps are printed.
        EXPECT_EQ(rows(db, SalesAnalysis::summary(tab, f), QString::fromLatin1(key)), plain);
    }
}

inline void expectSameAsPlain(const QSqlDatabase& db, const SalesAnalysis::RankingFilters& f) {
    // The customer ranking is keyed by customer id and the type ranking by type name.
    EXPECT_EQ(rows(db, SalesAnalysis::customerRanking(f), QStringLiteral("khid")),
              rows(db, PlainAnalyses::customerRanking(f), QStringLiteral("khid")));
    EXPECT_EQ(rows(db, SalesAnalysis::typeRanking(f), QStringLiteral("khlx")),
              rows(db, PlainAnalyses::typeRanking(f), QStringLiteral("khlx")));
}

// The filters a user sets on a shop of a year (`year`), each alone: all
// time, a month, each kind, a search text, a class subtree, a warehouse,
// an employee and a customer; for the rankings all time, a month, a
// customer and a customer type.
inline void expectSameAsPlainUnderEveryFilter(const QSqlDatabase& db, int year, const QString& search,
                                              const QStringList& classes, const QString& warehouse,
                                              const QString& employee, const QString& customer,
                                              const QStringList& customerTypes) {
    // The base case, "all time", runs from 2000-01-01 to the end of the year after `year`. Each
    // later case changes one field of a copy, so every filter is checked alone against the same
    // base.
    SalesAnalysis::Filters all;
    all.first = QDate(2000, 1, 1);
    all.last = QDate(year + 1, 12, 31);
    std::vector<SalesAnalysis::Filters> cases(9, all);
    cases[1].first = QDate(year, 3, 1);
    cases[1].last = QDate(year, 3, 31);
    // Kind choices 1 and 2; case 0 keeps the base's kind.
    cases[2].kind = SalesQuery::DocKind(1);
    cases[3].kind = SalesQuery::DocKind(2);
    cases[4].search = search;
    cases[5].classes = classes;
    cases[6].warehouse = warehouse;
    cases[7].employee = employee;
    cases[8].customer = customer;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("filter " + std::to_string(i));
        expectSameAsPlain(db, cases[i]);
    }
    // The staff summary under all time, a month, a class subtree and an
    // employee; the monthly part sales of the year under each filter alone.
    std::vector<SalesReports::StaffFilters> staff(4, {all.first, all.last, {}, {}});
    staff[1].first = QDate(year, 3, 1);
    staff[1].last = QDate(year, 3, 31);
    staff[2].classes = classes;
    staff[3].employee = employee;
    for (std::size_t i = 0; i < staff.size(); ++i) {
        SCOPED_TRACE("staff filter " + std::to_string(i));
        EXPECT_EQ(rows(db, SalesReports::staffSummary(staff[i]), QStringLiteral("ygmc")),
                  rows(db, PlainAnalyses::staffSummary(staff[i]), QStringLiteral("ygmc")));
    }
    // The commission lines of `employee` over all time and over March of the year, keyed by part
    // and price.
    for (const auto& [first, last] :
         {std::pair{all.first, all.last}, std::pair{QDate(year, 3, 1), QDate(year, 3, 31)}}) {
        SCOPED_TRACE("commission lines from " + first.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(rows(db, byPartAndPrice(SalesReports::commissionLines(first, last, employee)),
                       QStringLiteral("k")),
                  rows(db, byPartAndPrice(PlainAnalyses::commissionLines(first, last, employee)),
                       QStringLiteral("k")));
    }
    // Case 0 has only the year set; each of the others adds one filter.
    std::vector<SalesReports::MonthlyFilters> monthly(5);
    for (auto& m : monthly)
        m.year = year;
    monthly[1].classes = classes;
    monthly[2].warehouse = warehouse;
    monthly[3].customer = customer;
    monthly[4].search = search;
    for (std::size_t i = 0; i < monthly.size(); ++i) {
        SCOPED_TRACE("monthly filter " + std::to_string(i));
        EXPECT_EQ(rows(db, SalesReports::monthlyPartSales(monthly[i]), QStringLiteral("spid")),
                  rows(db, PlainAnalyses::monthlyPartSales(monthly[i]), QStringLiteral("spid")));
    }
    SalesAnalysis::RankingFilters r;
    r.first = all.first;
    r.last = all.last;
    // Case 0 is all time; the others narrow it to March, one customer or the given customer types.
    std::vector<SalesAnalysis::RankingFilters> ranks(4, r);
    ranks[1].first = QDate(year, 3, 1);
    ranks[1].last = QDate(year, 3, 31);
    ranks[2].customer = customer;
    ranks[3].types = customerTypes;
    for (std::size_t i = 0; i < ranks.size(); ++i) {
        SCOPED_TRACE("ranking filter " + std::to_string(i));
        expectSameAsPlain(db, ranks[i]);
    }
}

} // namespace PlainAnalyses

// The statements of the books (journal, stock, business report) where the
// test program links the libraries that hold them.
#if __has_include("journal.h") && __has_include("stockquery.h")
#include "businessreport.h"
#include "journal.h"
#include "sqllistmodel.h"
#include "stockquery.h"

namespace PlainAnalyses {

// ---- The business journal ----

// The conditions of a journal filter on the movement rows of alias s, each
// value bound to a placeholder of its own (tag + name).
inline Statement journalConditions(const Journal::Filter& f, const QString& tag) {
    // Starts from the period condition on s.Date_Time and appends one clause per filter that is
    // set. Each @name in a clause becomes :tag+name, and the value is appended once per name, in
    // the order of the names. The number filter therefore binds f.number twice, as :a_number and
    // :a_invoice for tag a_. The tag keeps the placeholders distinct when several copies share one
    // statement.
    Statement c = Period::condition(QStringLiteral("s.Date_Time"), Period::days(f.from, f.to), tag);
    const auto add = [&](const QString& sql, const QStringList& names, const QString& value) {
        QString text = sql;
        for (const QString& name : names) {
            text.replace(QLatin1Char('@') + name, QLatin1Char(':') + tag + name);
            c.params << value;
        }
        c.sql += text;
    };
    if (!f.partner.isEmpty())
        add(QStringLiteral(" and s.DW_Name=@partner"), {QStringLiteral("partner")}, f.partner);
    if (!f.number.isEmpty())
        add(QStringLiteral(" and (instr(upper(s.id),upper(@number))>0 or "
                           "instr(upper(coalesce(s.InvoiceNO,'')),upper(@invoice))>0)"),
            {QStringLiteral("number"), QStringLiteral("invoice")}, f.number);
    if (!f.warehouse.isEmpty())
        add(QStringLiteral(" and s.W_Name=@warehouse"), {QStringLiteral("warehouse")}, f.warehouse);
    if (!f.handler.isEmpty())
        add(QStringLiteral(" and s.Personnel_Name=@handler"), {QStringLiteral("handler")}, f.handler);
    if (!f.settlement.isEmpty())
        add(QStringLiteral(" and s.Settlement=@settlement"), {QStringLiteral("settlement")}, f.settlement);
    // Maps kind choices 1 to 7 to Zt values, with choice 5 taking Zt 7 and 8 together. Choice 0,
    // or any value outside 1..7, adds no kind clause.
    static const char* kinds[] = {nullptr, "2", "3", "4", "5", "7,8", "9", "10"};
    if (f.kind > 0 && f.kind < 8)
        c.sql += QStringLiteral(" and s.Zt in (%1)").arg(QLatin1String(kinds[f.kind]));
    return c;
}

// The posted documents' groups, each movement row joined to its header and
// the joined rows grouped by every column shown: the journal's rows in no
// order (its count and footers). `moves` and `header` name the tables.
inline QString journalHeaderMember(const QString& moves, const QString& header, const char* kinds,
                                   const QString& due, const QString& paid, bool prepayment,
                                   const QString& where) {
    // Each document's rows of the given kinds are joined to the first header row with the same id
    // (its smallest rowid), so a header that appears twice is not counted twice. Grouping by every
    // shown column collapses a document's lines into one row per kind. yfk is the header's
    // prepayment when `prepayment` is set, otherwise 0.
    const QString yfk = prepayment ? QStringLiteral("coalesce(h.YFK_JE,0)") : QStringLiteral("0");
    // A group shows its header money when its smallest wx_zt is not 1. A group made only of wx_zt
    // = 1 rows shows money only if its document has no Zt = 6 row with another wx_zt; when it
    // does, the Zt = 6 group carries the header's amounts and this group shows zeros.
    const QString moneyRow = QStringLiteral("(min(coalesce(s.wx_zt,0))<>1 or not exists(select 1 from %1 x "
                                            "where x.id=s.id and x.Zt=6 and coalesce(x.wx_zt,0)<>1))")
                                 .arg(moves);
    const auto money = [&](const QString& amount) {
        return QStringLiteral("iif(%1,%2,0)").arg(moneyRow, amount);
    };
    // qkje is the open amount, due − paid − YH_je − prepayment, rounded to four decimals. For
    // example, 1000 − 600 − 50 − 100 = 250. These rows have no je.
    return QStringLiteral("select s.id as id,s.Zt as zt,s.Ztsm as ztsm,s.Date_Time as Date_Time,s.U_Name as "
                          "U_Name,s.W_Name as W_Name,s.DW_Name as DW_Name,s.Personnel_Name as Personnel_Name,"
                          "s.Settlement as Settlement,'' as bz,") +
           money(QStringLiteral("h.") + due) + QStringLiteral(" as ys,") +
           money(QStringLiteral("h.") + paid) + QStringLiteral(" as ss,") + money(QStringLiteral("h.YH_je")) +
           QStringLiteral(" as yh_je,") + money(yfk) + QStringLiteral(" as yfk_je,") +
           money(QStringLiteral("round(coalesce(h.%1,0)-coalesce(h.%2,0)-coalesce(h.YH_je,0)-%3,4)")
                     .arg(due, paid, yfk)) +
           QStringLiteral(" as qkje,null as je from %1 s join %2 h on h.id=s.id and "
                          "h.rowid=(select min(rowid) from %2 where id=s.id) where s.Zt in (%3) and ")
               .arg(moves, header, QLatin1String(kinds)) +
           where +
           QStringLiteral(
               " group by s.id,s.Zt,s.Ztsm,s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,s.Personnel_Name,"
               "s.Settlement,h.%1,h.%2,h.YH_je")
               .arg(due, paid);
}

// The stock-only documents, kinds 7 to 10. They have no header money; je is the sum of Dj × |Sl|
// rounded to four decimals, and bz comes from the movement rows and is part of the group.
inline QString journalStockMember(const QString& moves, const QString& where) {
    return QStringLiteral(
               "select s.id as id,s.Zt as zt,s.Ztsm as ztsm,s.Date_Time as Date_Time,s.U_Name as "
               "U_Name,s.W_Name as W_Name,s.DW_Name as DW_Name,s.Personnel_Name as Personnel_Name,"
               "s.Settlement as Settlement,s.bz as bz,0 as ys,0 as ss,0 as yh_je,0 as yfk_je,0 as qkje,"
               "round(sum(") +
           MoneySql::product(QStringLiteral("s.Dj"), QStringLiteral("abs(s.Sl)")) +
           QStringLiteral("),4) as je from ") + moves + QStringLiteral(" s where s.Zt in (7,8,9,10) and ") +
           where +
           QStringLiteral(
               " group by s.id,s.Zt,s.Ztsm,s.Date_Time,s.U_Name,s.W_Name,s.DW_Name,s.Personnel_Name,"
               "s.Settlement,s.bz");
}

// The three union members each need their own placeholders, so the conditions are built three
// times with tags a_, b_ and c_. The parameters are concatenated in the order the members appear.
// Kinds 4, 5 and 6 take PJ_CK's YS_je and SS_je; kinds 2 and 3 take PJ_RK's YF_je and SF_je.
inline Statement journalGroups(const Journal::Filter& f) {
    const Statement a = journalConditions(f, QStringLiteral("a_"));
    const Statement b = journalConditions(f, QStringLiteral("b_"));
    const Statement c = journalConditions(f, QStringLiteral("c_"));
    return {journalHeaderMember(QStringLiteral("StockChange"), QStringLiteral("PJ_CK"), "4,5,6",
                                QStringLiteral("YS_je"), QStringLiteral("SS_je"), true, a.sql) +
                QStringLiteral(" union all ") +
                journalHeaderMember(QStringLiteral("StockChange"), QStringLiteral("PJ_RK"), "2,3",
                                    QStringLiteral("YF_je"), QStringLiteral("SF_je"), true, b.sql) +
                QStringLiteral(" union all ") + journalStockMember(QStringLiteral("StockChange"), c.sql),
            a.params + b.params + c.params};
}

// ---- The stock query ----

// The stock list with every stock row joined to its part and class before the
// rows are summed per part.
inline Statement stockList(const QString& search, const QString& warehouse, bool hideZero,
                           const QStringList& classes) {
    // One row per part, summed over its Stock rows. cb is the total value divided by the total
    // quantity, or 0 when the quantity nets to zero, and xsze is the retail value. The inner join
    // to Part_Class drops parts whose class number has no class row.
    QString sql = QStringLiteral(
        "select st.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,pb.P_Type as P_Type,"
        "pc.NoteName as NoteName,sum(st.Part_SL) as zsl,sum(st.Part_SL*st.Part_CB) as zje,"
        "iif(coalesce(sum(st.Part_SL),0)=0,0,sum(st.Part_SL*st.Part_CB)/sum(st.Part_SL)) as cb,"
        "pb.P_RetailPrice as P_RetailPrice,sum(pb.P_RetailPrice*st.Part_SL) as xsze,pb.hjwz as hjwz "
        "from Stock st join PartBasic pb on st.P_ID=pb.P_ID "
        "join Part_Class pc on pc.Child_Num=pb.P_Specifications where 1=1");
    QVariantList params;
    // The test is made on the trimmed text, but the pattern keeps the text as given, with % on
    // both sides; the same pattern is bound three times.
    if (!search.trimmed().isEmpty()) {
        const QString like = QLatin1Char('%') + search + QLatin1Char('%');
        sql += QStringLiteral(" and (st.P_ID like ? or pb.P_Name like ? or pb.P_NameShort like ?)");
        params << like << like << like;
    }
    if (!warehouse.isEmpty()) {
        sql += QStringLiteral(" and st.W_Name=?");
        params << warehouse;
    }
    // Zero rows are dropped before summing. A part with Stock rows of +5 and −5 in two warehouses
    // is still listed, with zsl 0.
    if (hideZero) sql += QStringLiteral(" and st.Part_SL<>0");
    if (!classes.isEmpty()) {
        // One placeholder per class, bound in the list's order.
        QStringList marks;
        for (const QString& c : classes) {
            marks << QStringLiteral("?");
            params << c;
        }
        sql +=
            QStringLiteral(" and pb.P_Specifications in (") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    }
    return {sql + QStringLiteral(" group by st.P_ID"), params};
}

// The stock list gives the plain statement's rows, in the order of the codes,
// and its totals statement their count and footer sums (each row's figure to
// the ten-thousandth, as the list adds them up), for every warehouse and one,
// with zero stock rows shown and hidden, under a search and a choice of classes.
inline void expectStockListAsPlain(const QSqlDatabase& db, const QString& warehouse, const QString& search,
                                   const QStringList& classes) {
    struct Case {
        QString warehouse, search;
        QStringList classes;
    };
    // Five filter sets, each run with zero rows shown and hidden, make ten comparisons.
    const Case cases[] = {
        {{}, {}, {}}, {warehouse, {}, {}}, {{}, search, {}}, {{}, {}, classes}, {warehouse, search, classes}};
    // Counts the rows and sums each figure as whole ten-thousandths, rounded per row. For example,
    // rows of 1.00004 and 2.00004 sum to 10000 + 20000 = 30000, not the 30001 that rounding the
    // total would give.
    const QString totals = QStringLiteral("select count(*),sum(cast(round(zsl*10000) as integer)),"
                                          "sum(cast(round(zje*10000) as integer)),"
                                          "sum(cast(round(xsze*10000) as integer)) from (%1)");
    int listed = 0;
    for (const Case& c : cases)
        for (const bool hideZero : {false, true}) {
            SCOPED_TRACE(("stock list in " + c.warehouse + " for " + c.search + " of " +
                          c.classes.join(QLatin1Char(',')) + (hideZero ? " without zero rows" : ""))
                             .toStdString());
            const Statement plain = stockList(c.search, c.warehouse, hideZero, c.classes);
            const Statement own = StockQuery::stockList(c.search, c.warehouse, hideZero, c.classes);
            const Rows expected = rows(db, plain, QStringLiteral("P_ID"));
            EXPECT_EQ(rows(db, own, QStringLiteral("P_ID")), expected);
            listed += int(expected.size());
            QStringList order;
            QSqlQuery q = Sql::exec(db, own);
            while (q.next())
                order << q.value(0).toString();
            // The order is checked without regard to case, so a2 must come before B1.
            QStringList sorted = order;
            std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
                return a.compare(b, Qt::CaseInsensitive) < 0;
            });
            EXPECT_EQ(order, sorted) << "rows in the order of the codes";
            const Statement sums = StockQuery::stockListTotals(c.search, c.warehouse, hideZero, c.classes);
            // The footer sums of the plain list are compared with those of the program's separate
            // totals statement, not with its list.
            QSqlQuery a = Sql::exec(db, totals.arg(plain.sql), plain.params);
            QSqlQuery b = Sql::exec(db, totals.arg(sums.sql), sums.params);
            ASSERT_TRUE(a.next() && b.next());
            for (int i = 0; i < 4; ++i)
                EXPECT_EQ(b.value(i).toLongLong(), a.value(i).toLongLong()) << "total " << i;
        }
    // At least one row over all cases, so the comparisons are not all of empty lists.
    EXPECT_GT(listed, 0);
}

// The period statement with every stock row joined to its part before the
// rows are summed per part.
inline Statement periodStatement(const QDate& first, const QDate& last, const QDate& today,
                                 const QString& warehouse, const QString& search) {
    // Works back from today's stock. The closing figures for `last` are the current stock minus
    // what came in after the period (kinds 1, 2, 5, 8 and 10) plus what went out (kinds 3, 4, 6, 7
    // and 9). The opening figures then undo the period's movements. Rows with wx_zt = 1 are left
    // out of both periods. Only parts with a matching Stock row appear, since the stock subquery
    // is the left side of the joins.
    const auto like = [](const QString& text) { return QLatin1Char('%') + text + QLatin1Char('%'); };
    const QString kNotLabour = QStringLiteral("coalesce(wx_zt,0)<>1");
    const Period::Range in = Period::days(first, last);
    const Period::Range later = Period::days(last.addDays(1), today);
    const QString ware = warehouse.isEmpty() ? QString() : QStringLiteral(" and W_Name=?");
    // The parameters are added in the order the three subqueries appear in `inner` — stock, then
    // period movements, then later movements — because every placeholder is positional.
    QVariantList params;

    // Current stock of the parts that match.
    QString stock =
        QStringLiteral("select st.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,pb.P_Type as P_Type,"
                       "sum(st.Part_SL) as zsl,sum(st.Part_SL*st.Part_CB) as zje "
                       "from Stock st join PartBasic pb on st.P_ID=pb.P_ID where 1");
    if (!search.trimmed().isEmpty()) {
        stock += QStringLiteral(" and (st.P_ID like ? or pb.P_Name like ? or pb.P_NameShort like ?)");
        params << like(search) << like(search) << like(search);
    }
    if (!warehouse.isEmpty()) {
        stock += QStringLiteral(" and st.W_Name=?");
        params << warehouse;
    }
    stock += QStringLiteral(" group by st.P_ID");

    // In-period movements by kind: kind 6 counts with the sales.
    auto signedSum = [](const QString& kinds, const QString& value) {
        return QStringLiteral("sum(iif(Zt in (%1),%2,0))").arg(kinds, value);
    };
    const QString sale = QStringLiteral("4,6");
    QString moves =
        QStringLiteral("select P_ID,") + signedSum(QStringLiteral("2"), QStringLiteral("Sl")) +
        QStringLiteral(" as cg_sl,") +
        signedSum(QStringLiteral("2"), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"))) +
        QStringLiteral(" as cg_je,") + signedSum(QStringLiteral("3"), QStringLiteral("abs(Sl)")) +
        QStringLiteral(" as ct_sl,") +
        signedSum(QStringLiteral("3"), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)"))) +
        QStringLiteral(" as ct_je,") + signedSum(sale, QStringLiteral("Sl")) + QStringLiteral(" as xs_sl,") +
        signedSum(sale, MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"))) +
        QStringLiteral(" as xs_je,") + signedSum(QStringLiteral("5"), QStringLiteral("abs(Sl)")) +
        QStringLiteral(" as xt_sl,") +
        signedSum(QStringLiteral("5"), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)"))) +
        QStringLiteral(" as xt_je,") + signedSum(QStringLiteral("7"), QStringLiteral("abs(Sl)")) +
        QStringLiteral(" as dc_sl,") +
        signedSum(QStringLiteral("7"), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)"))) +
        QStringLiteral(" as dc_je,") + signedSum(QStringLiteral("8"), QStringLiteral("Sl")) +
        QStringLiteral(" as dr_sl,") +
        signedSum(QStringLiteral("8"), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"))) +
        QStringLiteral(" as dr_je,") + signedSum(QStringLiteral("9"), QStringLiteral("abs(Sl)")) +
        QStringLiteral(" as bs_sl,") +
        signedSum(QStringLiteral("9"), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)"))) +
        QStringLiteral(" as bs_je,") + signedSum(QStringLiteral("10"), QStringLiteral("Sl")) +
        QStringLiteral(" as by_sl,") +
        signedSum(QStringLiteral("10"), MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"))) +
        QStringLiteral(" as by_je,") + signedSum(sale, QStringLiteral("Cb*Sl")) +
        QStringLiteral(" as xs_cb,") + signedSum(QStringLiteral("5"), QStringLiteral("Cb*abs(Sl)")) +
        QStringLiteral(" as xt_cb,") +
        // The same amounts at four decimals, for the opening value.
        signedSum(QStringLiteral("2"), QStringLiteral("Dj*Sl")) + QStringLiteral(" as cg_v,") +
        signedSum(QStringLiteral("3"), QStringLiteral("Dj*abs(Sl)")) + QStringLiteral(" as ct_v,") +
        signedSum(QStringLiteral("7"), QStringLiteral("Dj*abs(Sl)")) + QStringLiteral(" as dc_v,") +
        signedSum(QStringLiteral("8"), QStringLiteral("Dj*Sl")) + QStringLiteral(" as dr_v,") +
        signedSum(QStringLiteral("9"), QStringLiteral("Dj*abs(Sl)")) + QStringLiteral(" as bs_v,") +
        signedSum(QStringLiteral("10"), QStringLiteral("Dj*Sl")) + QStringLiteral(" as by_v") +
        QStringLiteral(" from StockChange where Date_Time>=? and Date_Time<? and ") + kNotLabour + ware +
        QStringLiteral(" group by P_ID");
    params << in.from << in.until;
    // The warehouse is bound again for each subquery that carries its own W_Name clause.
    if (!warehouse.isEmpty()) params << warehouse;

    // Movements after the period up to today, to lead back from the current stock.
    const QString laterSql =
        QStringLiteral("select P_ID,") + signedSum(QStringLiteral("1,2,5,8,10"), QStringLiteral("abs(Sl)")) +
        QStringLiteral(" as rsl,") + signedSum(QStringLiteral("1,2,5,8,10"), QStringLiteral("Cb*abs(Sl)")) +
        QStringLiteral(" as rje,") + signedSum(QStringLiteral("3,4,6,7,9"), QStringLiteral("abs(Sl)")) +
        QStringLiteral(" as csl,") + signedSum(QStringLiteral("3,4,6,7,9"), QStringLiteral("Cb*abs(Sl)")) +
        QStringLiteral(" as cje from StockChange where Date_Time>=? and Date_Time<? and ") + kNotLabour +
        ware + QStringLiteral(" group by P_ID");
    params << later.from << later.until;
    if (!warehouse.isEmpty()) params << warehouse;

    // Parts with no movement in the period get 0 for each figure through coalesce.
    QStringList figures{"cg_sl", "cg_je", "ct_sl", "ct_je", "xs_sl", "xs_je", "xt_sl", "xt_je", "dc_sl",
                        "dc_je", "dr_sl", "dr_je", "bs_sl", "bs_je", "by_sl", "by_je", "xs_cb", "xt_cb"};
    QString inner = QStringLiteral("select s.P_ID as p_id,s.P_Name as p_name,s.P_Unit as P_Unit,"
                                   "s.P_Type as P_Type");
    for (const QString& f : figures)
        inner += QStringLiteral(",coalesce(m.%1,0) as %1").arg(f);
    for (const char* f : {"cg_v", "ct_v", "dc_v", "dr_v", "bs_v", "by_v"})
        inner += QStringLiteral(",coalesce(m.%1,0) as %1").arg(QLatin1String(f));
    inner += QStringLiteral(",s.zsl-coalesce(l.rsl,0)+coalesce(l.csl,0) as qmsl"
                            ",s.zje-coalesce(l.rje,0)+coalesce(l.cje,0) as qmv from (") +
             stock + QStringLiteral(") s left join (") + moves +
             QStringLiteral(") m on m.P_ID=s.P_ID left join (") + laterSql +
             QStringLiteral(") l on l.P_ID=s.P_ID");
    // For example, a current stock of 10, with 4 taken in and 1 sent out after the period, gives a
    // closing quantity of 10 − 4 + 1 = 7. If the period took in 5 by kind 2 and xs_sl is 3, the
    // opening quantity is 7 − 5 + 3 = 5. The value works the same way, but sales and returns move
    // it at cost (xs_cb, xt_cb) rather than at price.
    const QString sql =
        QStringLiteral("select p_id,p_name,P_Unit,P_Type,") + figures.join(QLatin1Char(',')) +
        // The closing and the opening value rounded to the cent once each.
        QStringLiteral(",qmsl,") + MoneySql::product(QStringLiteral("qmv"), QStringLiteral("1")) +
        QStringLiteral(" as qmje,qmsl-cg_sl+ct_sl+xs_sl-xt_sl+dc_sl-dr_sl+bs_sl-by_sl as qcsl,") +
        MoneySql::product(QStringLiteral("qmv-cg_v+ct_v+xs_cb-xt_cb+dc_v-dr_v+bs_v-by_v"),
                          QStringLiteral("1")) +
        QStringLiteral(" as qcje,"
                       "cg_sl+xt_sl+dr_sl+by_sl as rksl,cg_je+xt_je+dr_je+by_je as rkje,"
                       "ct_sl+xs_sl+dc_sl+bs_sl as cksl,ct_je+xs_je+dc_je+bs_je as ckje from (") +
        inner + QLatin1Char(')');
    return {sql, params};
}

// The period statement gives the plain statement's rows over a month, the
// year and all time, for every warehouse and one, and under a search.
inline void expectPeriodStatementAsPlain(const QSqlDatabase& db, int year, const QString& warehouse,
                                         const QString& search) {
    struct Case {
        QDate first, last;
        QString warehouse, search;
    };
    // Today is the last day of the year, so the year case and the all-time case end on it, and
    // their later range starts after today.
    const QDate today(year, 12, 31);
    const Case cases[] = {{QDate(year, 3, 1), QDate(year, 3, 31), {}, {}},
                          {QDate(year, 1, 1), QDate(year, 12, 31), {}, {}},
                          {QDate(2000, 1, 1), today, {}, {}},
                          {QDate(year, 1, 1), QDate(year, 6, 30), warehouse, {}},
                          {QDate(year, 1, 1), QDate(year, 6, 30), {}, search}};
    for (const Case& c : cases) {
        SCOPED_TRACE(
            ("period from " + c.first.toString(Qt::ISODate) + " in " + c.warehouse + " for " + c.search)
                .toStdString());
        const Rows plain =
            rows(db, periodStatement(c.first, c.last, today, c.warehouse, c.search), QStringLiteral("p_id"));
        // Every case must give rows, so an empty result cannot pass by matching another empty one.
        EXPECT_FALSE(plain.empty());
        EXPECT_EQ(rows(db, StockQuery::periodStatement(c.first, c.last, today, c.warehouse, c.search),
                       QStringLiteral("p_id")),
                  plain);
    }
}

// Every row of a statement as text, sorted: the columns named, money as its
// ten-thousandths.
inline QStringList sortedRows(const QSqlDatabase& db, const Statement& s, const QStringList& texts,
                              const QStringList& numbers) {
    // Used where rows have no unique key: each row becomes one text, and the list is sorted so
    // that order does not count. A null figure is written as null, which keeps the je of header
    // rows apart from a zero.
    QSqlQuery q = Sql::exec(db, s.sql, s.params);
    QStringList out;
    while (q.next()) {
        QStringList values;
        for (const QString& f : texts)
            values << q.value(f).toString();
        for (const QString& f : numbers) {
            const QVariant v = q.value(f);
            values << (v.isNull() ? QStringLiteral("null")
                                  : QString::number(std::llround(v.toDouble() * 10000)));
        }
        out << values.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

// The journal's posted list as the screen runs it: its count and money
// footers, from the rows it is handed for them, are those of the plain groups.
inline void expectJournalFootersAsPlain(const QSqlDatabase& db, const Journal::Filter& f) {
    // The plain groups' row count and money sums, each row rounded to whole ten-thousandths.
    const Statement groups = journalGroups(f);
    QSqlQuery sums = Sql::exec(db,
                               QStringLiteral("select count(*),sum(cast(round(ys*10000) as integer)),"
                                              "sum(cast(round(ss*10000) as integer)),"
                                              "sum(cast(round(yh_je*10000) as integer)),"
                                              "sum(cast(round(yfk_je*10000) as integer)),"
                                              "sum(cast(round(qkje*10000) as integer)) from (") +
                                   groups.sql + QLatin1Char(')'),
                               groups.params);
    ASSERT_TRUE(sums.next());
    // The list is set up the way the journal screen sets it up: key field jrow, its own order by
    // Date_Time, and footer sums over the money columns.
    SqlListModel list;
    list.setDatabase(db);
    list.setKeyField(QStringLiteral("jrow"));
    list.setOwnOrder({QStringLiteral("Date_Time")});
    const QStringList money{"ys", "ss", "yh_je", "yfk_je", "qkje"};
    list.setSumFields(money);
    ASSERT_TRUE(list.setStatement(Journal::postedStatement(f), Journal::postedFooters(f)));
    EXPECT_EQ(list.listRowCount(), sums.value(0).toInt());
    // A footer the list does not give reads as −1 and fails the comparison.
    for (int m = 0; m < money.size(); ++m)
        EXPECT_EQ(list.listSum(money[m]).value_or(-1), sums.value(m + 1).toLongLong())
            << money[m].toStdString();
}

// The journal's count and footers give the plain groups' rows under the
// filters a user sets: each kind, a warehouse, a partner, a number, a handler
// and a payment method, over the year `year` and all time.
inline void expectJournalAsPlain(const QSqlDatabase& db, int year, const QString& warehouse,
                                 const QString& partner, const QString& number, const QString& handler,
                                 const QString& settlement) {
    // For the year and for all time, one filter per kind item (item 0 being every kind), then one
    // filter each for the warehouse, handler, payment method, partner and number.
    std::vector<Journal::Filter> filters;
    for (const auto& [first, last] : {std::pair{QDate(year, 1, 1), QDate(year, 12, 31)},
                                      std::pair{QDate(2000, 1, 1), QDate(year + 1, 12, 31)}}) {
        for (int kind = 0; kind < Journal::kindItems().size(); ++kind)
            filters.push_back({first, last, kind});
        filters.push_back({first, last, 0, warehouse});
        filters.push_back({first, last, 0, {}, handler});
        filters.push_back({first, last, 0, {}, {}, settlement});
        filters.push_back({first, last, 0, {}, {}, {}, partner});
        filters.push_back({first, last, 0, {}, {}, {}, {}, number});
    }
    const QStringList texts{"id",     "zt",      "ztsm",           "Date_Time",  "U_Name",
                            "W_Name", "DW_Name", "Personnel_Name", "Settlement", "bz"};
    const QStringList numbers{"ys", "ss", "yh_je", "yfk_je", "qkje", "je"};
    // This count hides the function rows() for the rest of this function.
    int rows = 0;
    for (std::size_t i = 0; i < filters.size(); ++i) {
        SCOPED_TRACE("journal filter " + std::to_string(i));
        const QStringList plain = sortedRows(db, journalGroups(filters[i]), texts, numbers);
        EXPECT_EQ(sortedRows(db, Journal::postedTotals(filters[i]), texts, numbers), plain);
        expectJournalFootersAsPlain(db, filters[i]);
        rows += int(plain.size());
    }
    EXPECT_GT(rows, 0);
}

} // namespace PlainAnalyses
#endif

// The totals per part and per vehicle model of the purchase and sales
// queries where the test program links the purchasing library.
#if __has_include("purchasequery.h")
#include "purchasequery.h"
#include "salesquery.h"

namespace PlainAnalyses {

// ---- The purchase and sales queries ----

// The conditions of a query's filter bar on the lines joined to their parts.
inline QueryFrame::Conditions queryConditions(const QueryFrame::LineFilter& f, int first, int second,
                                              const QStringList& searchColumns) {
    return QueryFrame::lineConditions(f, first, second, searchColumns);
}

// The summaries also search the document number sc.id, so a document-number search reaches them.
inline QStringList summarySearch() {
    return {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"), QStringLiteral("pb.P_NameShort"),
            QStringLiteral("sc.id")};
}

// The class totals search only the part's code and names.
inline QStringList classSearch() {
    return {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"), QStringLiteral("pb.P_NameShort")};
}

// Per vehicle-model name over every classed line.
inline Statement modelTotals(const QueryFrame::Conditions& c, int firstKind, int secondKind,
                             const QString& firstQty, const QString& firstAmount) {
    // Per class name, the first kind's lines count as positive and the second kind's as negative
    // in zsl and zje, using |Sl| so the stored sign does not matter. For example, 5 bought and 2
    // returned give zsl 3. The binary collation keeps names that differ only in case apart.
    return c.statement(
        QStringLiteral("select pc.NoteName as splx,"
                       "sum(iif(sc.Zt=%1,abs(sc.Sl),0)) as %3,sum(iif(sc.Zt=%1,%5,0)) as %4,"
                       "sum(iif(sc.Zt=%2,abs(sc.Sl),0)) as thsl,sum(iif(sc.Zt=%2,%5,0)) as thje,"
                       "sum(iif(sc.Zt=%1,abs(sc.Sl),-abs(sc.Sl))) as zsl,"
                       "sum(iif(sc.Zt=%1,%5,-%5)) as zje")
                .arg(QString::number(firstKind), QString::number(secondKind), firstQty, firstAmount,
                     MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("abs(sc.Sl)"))) +
            QueryFrame::classedMovementLines(),
        QStringLiteral(" group by pc.NoteName collate binary"));
}

inline QueryFrame::LineFilter lineFilter(const PurchaseQuery::Filters& f) {
    // The supplier or the customer goes into the same partner field of LineFilter.
    return {int(f.kind), f.first, f.last, f.supplier, f.search, f.warehouse, f.employee, f.classes};
}

inline QueryFrame::LineFilter lineFilter(const SalesQuery::Filters& f) {
    return {int(f.kind), f.first, f.last, f.customer, f.search, f.warehouse, f.employee, f.classes};
}

// "进退货汇总查询": every line joined to its part and class, grouped by the
// part and its names.
inline Statement purchaseSummary(const PurchaseQuery::Filters& f) {
    // rksl sums the signed quantities; rkje is the weighted average price over |Sl|, and it is
    // compared with a tolerance of one ten-thousandth.
    return queryConditions(lineFilter(f), smkPurchase, smkPurchaseReturn, summarySearch())
        .statement(QStringLiteral("select sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Type as P_Type,"
                                  "pc.NoteName as NoteName,pb.P_Unit as P_Unit,sum(sc.Sl) as rksl,"
                                  "iif(sum(abs(sc.Sl))=0,0,sum(sc.Dj*abs(sc.Sl))/sum(abs(sc.Sl))) as rkje,"
                                  "sum(") +
                       product() + QStringLiteral(") as zje") + QueryFrame::classedMovementLines(),
                   QStringLiteral(" group by sc.P_ID,pb.P_Name,pb.P_Type,pc.NoteName,pb.P_Unit"));
}

inline Statement purchaseClasses(const PurchaseQuery::Filters& f) {
    return modelTotals(queryConditions(lineFilter(f), smkPurchase, smkPurchaseReturn, classSearch()),
                       smkPurchase, smkPurchaseReturn, QStringLiteral("jhsl"), QStringLiteral("jhje"));
}

// The sales query's totals per part, the same way.
inline Statement salesSummary(const SalesQuery::Filters& f) {
    // xscb sums the unrounded products Sl·Cb, and lr sums each line's amount minus its cost. Both
    // are compared with a tolerance.
    return queryConditions(lineFilter(f), smkSale, smkSaleReturn, summarySearch())
        .statement(QStringLiteral("select sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,"
                                  "pb.P_Type as P_Type,pc.NoteName as NoteName,sum(sc.Sl) as xssl,"
                                  "sum(sc.Sl*sc.Cb) as xscb,sum(") +
                       product() + QStringLiteral(") as xsje,sum((") + product() +
                       QStringLiteral("-sc.Cb*sc.Sl)) as lr") + QueryFrame::classedMovementLines(),
                   QStringLiteral(" group by sc.P_ID,pb.P_Name,pb.P_Type,pc.NoteName,pb.P_Unit"));
}

inline Statement salesClasses(const SalesQuery::Filters& f) {
    return modelTotals(queryConditions(lineFilter(f), smkSale, smkSaleReturn, classSearch()), smkSale,
                       smkSaleReturn, QStringLiteral("xssl"), QStringLiteral("xsje"));
}

// Expects the rows of `actual` to be those of `plain`: the same keys, texts
// and figures, except that a figure named in `unrounded` (a sum of unrounded
// products, or an average, whose last digit depends on the order in which
// the lines are added) may differ by one ten-thousandth.
inline void expectRowsAsPlain(const Rows& actual, const Rows& plain, const QStringList& unrounded) {
    // Both maps are ordered by key, so they are walked in step; the first differing key or row
    // size stops the check.
    ASSERT_EQ(actual.size(), plain.size());
    for (auto a = actual.begin(), p = plain.begin(); a != actual.end(); ++a, ++p) {
        ASSERT_EQ(a->first, p->first);
        // Rows that are equal as a whole skip the comparison field by field.
        if (a->second == p->second) continue;
        ASSERT_EQ(a->second.size(), p->second.size()) << a->first.toStdString();
        for (auto x = a->second.begin(), y = p->second.begin(); x != a->second.end(); ++x, ++y) {
            ASSERT_EQ(x->first, y->first);
            // Tolerant figures are compared as integers of ten-thousandths. For example, 123457
            // against 123456 passes, but 123458 fails.
            if (unrounded.contains(x->first))
                EXPECT_LE(std::llabs(x->second.toLongLong() - y->second.toLongLong()), 1)
                    << a->first.toStdString() << " " << x->first.toStdString() << ": "
                    << x->second.toStdString() << " against " << y->second.toStdString();
            else
                EXPECT_EQ(x->second, y->second) << a->first.toStdString() << " " << x->first.toStdString();
        }
    }
}

// The purchase and sales queries' totals per part and per vehicle model give
// the plain statements' rows under each filter alone: all time, a month, each
// kind, a supplier or customer, a warehouse, an employee, a part search, a
// document-number search and a class subtree.
inline void expectQueryTotalsAsPlain(const QSqlDatabase& db, int year, const QString& search,
                                     const QString& number, const QStringList& classes,
                                     const QString& warehouse, const QString& employee,
                                     const QString& supplier, const QString& customer) {
    QueryFrame::LineFilter all;
    all.first = QDate(2000, 1, 1);
    all.last = QDate(year + 1, 12, 31);
    // Case 4 is the base for the line filter; the supplier and customer are set for it below. Case
    // 8 puts the document number in the search.
    std::vector<QueryFrame::LineFilter> cases(10, all);
    cases[1].first = QDate(year, 3, 1);
    cases[1].last = QDate(year, 3, 31);
    cases[2].kindChoice = 1;
    cases[3].kindChoice = 2;
    cases[5].warehouse = warehouse;
    cases[6].employee = employee;
    cases[7].search = search;
    cases[8].search = number;
    cases[9].classes = classes;
    int purchased = 0;
    int sold = 0;
    for (std::size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE("query filter " + std::to_string(i));
        const QueryFrame::LineFilter& c = cases[i];
        PurchaseQuery::Filters p;
        p.first = c.first;
        p.last = c.last;
        p.search = c.search;
        p.kind = PurchaseQuery::DocKind(c.kindChoice);
        p.warehouse = c.warehouse;
        p.employee = c.employee;
        p.supplier = i == 4 ? supplier : QString();
        p.classes = c.classes;
        const Rows plainParts = rows(db, purchaseSummary(p), QStringLiteral("P_ID"));
        expectRowsAsPlain(
            rows(db, MovementStatements::summary(PurchaseQuery::kinds(), p), QStringLiteral("P_ID")),
            plainParts, {QStringLiteral("rkje")});
        EXPECT_EQ(rows(db, MovementStatements::classes(PurchaseQuery::kinds(), p), QStringLiteral("splx")),
                  rows(db, purchaseClasses(p), QStringLiteral("splx")));
        SalesQuery::Filters s;
        s.first = c.first;
        s.last = c.last;
        s.search = c.search;
        s.kind = SalesQuery::DocKind(c.kindChoice);
        s.warehouse = c.warehouse;
        s.employee = c.employee;
        s.customer = i == 4 ? customer : QString();
        s.classes = c.classes;
        const Rows plainSales = rows(db, salesSummary(s), QStringLiteral("P_ID"));
        expectRowsAsPlain(
            rows(db, MovementStatements::summary(SalesQuery::kinds(), s), QStringLiteral("P_ID")), plainSales,
            {QStringLiteral("xscb"), QStringLiteral("lr")});
        EXPECT_EQ(rows(db, MovementStatements::classes(SalesQuery::kinds(), s), QStringLiteral("splx")),
                  rows(db, salesClasses(s), QStringLiteral("splx")));
        // All time must give rows for both queries; every other filter adds one to its count when
        // it gives any row.
        if (i == 0) {
            EXPECT_FALSE(plainParts.empty());
            EXPECT_FALSE(plainSales.empty());
        } else {
            purchased += !plainParts.empty();
            sold += !plainSales.empty();
        }
    }
    // The filters reach rows beyond all time's.
    EXPECT_GT(purchased, 1);
    EXPECT_GT(sold, 1);
}

} // namespace PlainAnalyses
#endif
