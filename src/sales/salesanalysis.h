#pragma once

#include "currency.h"
#include "listshape.h"
#include "salesquery.h"
#include "statement.h"

#include <QDate>
#include <QString>
#include <QStringList>

// The sales analyses: "销售汇总报表" (sales and returns of a period summed per
// part, part class, customer and employee, with the lines behind a row),
// "客户销售跟踪分析" (customers by their last purchase, their purchases and
// their debt), "客户消费能力排行" (customers and customer types ranked by what
// they bought) and "滞销商品查询" (intake against sales per part). Statements
// only; every sum and every order is SQL's, so the lists load on demand.
//
// Sales and returns are merged in one grouped statement: a return's lines
// are stored with a negative quantity, so
//   xssl = Σ Sl of sales            thsl = −Σ Sl of returns (a magnitude)
//   xsje = Σ Sl×Dj of sales         thje = −Σ Sl×Dj of returns
//   zsl  = Σ Sl (net)               zje  = Σ Sl×Dj (net)
//   cb   = Σ Cb×Sl (net)            lr   = zje − cb
// Each line's amount is its whole cents and its cost Cb×Sl to four decimals,
// as its document has them; the sums are rounded to four decimals.
namespace SalesAnalysis {

// The merged sums of a group of sale and return lines (alias "sc"), the
// columns of a select: xssl, xsje, thsl, thje, zsl, zje, cb, lr as above,
// amounts rounded to the stored ten-thousandths.
QString mergedSums();
// The same figures in two steps, so that each line's amount is computed
// once: the raw sums of a group of lines "sc" (the columns xssl_r, xsje_r,
// thsl_r, thje_r, zsl_r, cb_r, unrounded), then the columns of mergedSums()
// from those of one such group "g".
QString rawMergedSums();
QString mergedSumsOfGroup();

// ---- "销售汇总报表" ----

struct Filters {
    QDate first;
    QDate last;     // included
    QString search; // "单据号/商品：": part code, name, short name or bar code contains it
    SalesQuery::DocKind kind = SalesQuery::DocKind::All;
    QString warehouse;   // exact name
    QString employee;    // exact name
    QString customer;    // exact name (DW_Name)
    QStringList classes; // part class codes (the chosen node and those below it)
};

enum class SummaryTab { Parts, Classes, Customers, Employees };

// "按商品汇总": per part whose class code has a class row. Fields: spid,
// spmc, dw, gg (P_Type), splx (class name), xssl, thsl, zsl, dj (the
// average sales price, or the average return price of a part only
// returned: Σ Dj×|Sl| / Σ |Sl|, 0 without quantity), zje, cb, lr.
// Ordered by zje descending.
Statement partSummary(const Filters& f);
// "按商品类型汇总": per class row. Fields: lxid (class code), splx, xssl,
// xsje, thsl, thje, zsl, zje, cb, lr. Ordered by zje descending.
Statement classSummary(const Filters& f);
// "按客户汇总": per customer code of the lines. Fields: khid, khmc, then as
// the classes.
Statement customerSummary(const Filters& f);
// "按员工汇总": per handler; lines without one under an empty name. Fields:
// ygmc, then as the classes.
Statement employeeSummary(const Filters& f);
Statement summary(SummaryTab tab, const Filters& f);

// The lines behind a summary row (`key`: the part code, class code,
// customer code or employee name) in the period and of the chosen kinds;
// the part search and the class list never restrict them, the customer
// only on the part and class tabs, the employee on all but the employee
// tab. Fields: id, Zt, Ztsm, Date_Time, U_Name, DW_Name, W_Name,
// Personnel_Name, P_ID, P_Name, P_Unit, Dj, Sl, zje (Dj×Sl).
Statement summaryLines(SummaryTab tab, const QString& key, const Filters& f);

// ---- "客户销售跟踪分析" ----

// The relation of an amount condition, in the order of its list.
enum class Compare { Equal, Greater, Less, NotEqual };
const QStringList& compareChoices(); // "=", ">", "<", "<>"

struct Tracking {
    enum class Mode {
        NotSince,    // "显示最后一次消费后 N 天内未再消费的客户"
        NeverBought, // "从未消费过的客户"
        Purchases,   // "累计消费金额" compared with the amount
        Debt,        // "累计欠款金额" compared with the amount
        NoDebt,      // "无欠款的客户": debt at most 0
    };
    Mode mode = Mode::NotSince;
    int days = 0;
    Compare compare = Compare::Equal;
    Currency amount;
    QDate today;
};

// The day before which a customer's last sale must lie to pass NotSince:
// `days` before today. A sale on that day itself does not pass.
QDate trackingCutOff(const QDate& today, int days);

// Every customer code, stopped ones too, once (by its first record), with
// the condition applied. Fields:
// c_id, c_name, khlx (the type's name, empty without one), lxr, lxdh, ywy,
// xsrq (the moment of the last sale: kind 4 with a number beginning "CK";
// empty when none), xsje (Σ YS_je of all the customer's documents),
// qkje (Σ YS_je − SS_je − YH_je − YFK_JE), lxdz. Documents whose remark is
// "POS销售" are left out of both sums; documents without a remark count.
Statement customerTracking(const Tracking& t);

// ---- "客户消费能力排行" ----

struct RankingFilters {
    QDate first;
    QDate last;        // included
    QString customer;  // exact name (DW_Name)
    QStringList types; // customer type codes (the chosen node and those below it)
};

enum class RankingTab { Customers, Types, Lines };

// Sales and returns whose number does not begin with "LS", of customers
// still in CustomerBasic. "按客户排行": per customer code. Fields: khid,
// khmc, xssl, xsje, thsl, thje, zsl, zje, cb, lr. Ordered by zje descending.
Statement customerRanking(const RankingFilters& f);
// "按客户类型排行": per type name of customers with a type row. Fields: khlx,
// then as the customers.
Statement typeRanking(const RankingFilters& f);
// "客户消费明细": the lines, newest first. Fields: id, Zt, Date_Time,
// DW_Name, W_Name, P_ID, P_Name, P_Unit, Dj, sl, zje (Dj×Sl), lr
// ((Dj−Cb)×Sl), bz.
Statement rankingLines(const RankingFilters& f);

// ---- "滞销商品查询" ----

// Per part of PartBasic with a movement of kinds 1 to 5 or a stock row in
// the warehouse (all when empty): jhsl = Σ Sl of kinds 1, 2, 3 (opening
// stock, purchases, purchase returns), xssl = Σ Sl of kinds 4, 5, kcsl =
// Σ Part_SL, and bl the turnover text (turnoverText). `search` is matched
// against code, name, bar code and short name. Fields: p_id, p_name,
// P_Unit, jhsl, xssl, kcsl, bl. No order.
Statement slowMovers(const QString& warehouse, const QString& search);

// The turnover text of a part as the list shows it: sold / intake × 100
// (0 when the intake is 0) with up to 15 significant digits, a blank before
// a number that is not negative, then "%": " 50%", " 0%", "-20%".
QString turnoverText(double intake, double sold);

// How the summaries (summary, customerTracking, customerRanking,
// typeRanking, slowMovers) are listed: grouped once per run.
ListShape summaryShape();

} // namespace SalesAnalysis
