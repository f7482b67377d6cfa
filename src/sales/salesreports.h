#pragma once

#include "listshape.h"
#include "queryframe.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The sales reports: staff sales with the commission, customer events, the
// tracking of parts that do not sell after their purchase, the daily and
// monthly sales reports and the monthly part sales of a year. Statements
// only, every one grouped and summed in SQL; the screens show them through
// their lists. Sale lines (kind 4) and sales-return lines (kind 5) are
// stored signed (a return's quantity negative), so every net figure is a
// plain sum and returns lower it.
namespace SalesReports {

// ---- Sales merged with their returns ----

// The figures of a group of sale and return lines (alias of the lines:
// "sc"): xssl/xsje sold, thsl/thje returned (as magnitudes), zsl/zje net of
// returns, cb the net cost of goods, lr = zje − cb. The columns of a select.
QString mergedSums();

// ---- 员工销售能力分析 ----

struct StaffFilters {
    QDate first;
    QDate last;          // included
    QString employee;    // exact name; empty = every employee
    QStringList classes; // part classes (the chosen node and those below it)
};

// "员工销售汇总": one row per handler of the period's sale and return lines
// (lines without one under an empty name), ordered by zje descending.
// Fields: ygmc, and those of mergedSums().
Statement staffSummary(const StaffFilters& f);

// "员工销售明细": the lines, newest first. Fields: id, Date_Time, DW_Name,
// Personnel_Name, W_Name, P_ID, P_Name, P_Unit, Dj, Sl, zje (Dj×Sl),
// lr ((Dj−Cb)×Sl), bz.
Statement staffLines(const StaffFilters& f);

// The commission modes of PersonnelBasic.Personnel_Tc.
enum CommissionMode {
    cmNone = 0,
    cmPerItem = 1,
    cmSalesTierPercent = 2,
    cmProfitPercent = 3,
    cmSalesTierAmount = 4
};

// "员工销售提成": one row per employee (every one, stopped ones included, or
// the chosen one), in the table's order. xsje = Σ (YS_je − YH_je) and
// xslr = Σ (YS_je − YH_je − XS_CB) of the employee's sales and returns of
// the period (returns are stored negative); tcms the mode's text, tcje the
// commission, sm its remark:
//   1 Σ tcje of the employee's sale and return lines;
//   2 the first tier (in the table's order) of Personnel_Tc with
//     Tc_SX ≤ xsje ≤ Tc_XX: xsje × Tc_JE / 100, remark Tc_bz;
//   3 xslr × Personnel_Tc_Je / 100, remark "按销售利润的N%提成";
//   4 the tier as in 2: Tc_JE, remark Tc_bz;
//   any other mode: "不提成", 0.
// Modes 2 and 4 without a matching tier: 0 and "销售金额不在提成等级中".
// Amounts are exact to four decimals (summed as ten-thousandths). Fields:
// ygmc, xsje, xslr, mode, tcms, tcje, sm.
Statement staffCommission(const QDate& first, const QDate& last, const QString& employee);

// "员工提成明细": an employee's sale and return lines of the period per part
// and price. Fields: P_ID, P_Name, P_Unit, Dj, sl, zje, tcje.
Statement commissionLines(const QDate& first, const QDate& last, const QString& employee);

// ---- 客户事件跟踪 ----

// "事件类型：" in its order: every event, then sales, returns, receipts
// (dj_zt = the index).
const QStringList& eventChoices();

// The sales-side documents of the period, newest first: with `event` 1..3
// only that dj_zt, with a customer only that exact C_Name. Fields: id,
// sjlx (销售出库/销售退货/客户付款, empty for a repair order), Date_Time,
// C_Name, Personnel_Name, YS_je, SS_je, YH_je, YFK_JE,
// qk (YS_je − SS_je − YH_je − YFK_JE), Settlement, sm, dj_zt.
Statement customerEvents(const QDate& first, const QDate& last, int event, const QString& customer);

// The document of an event row: a sale, a return or a receipt (a customer's
// opening balance prints as a receipt); nothing for any other kind.
std::optional<QueryFrame::DocumentRef> eventDocument(int djZt, const QString& id);

// ---- 商品销售分析 ----

// One row per part in stock and supplier of its purchases: the part's last
// purchase from that supplier (jhrq) and its last sale (xsrq, empty when
// never sold; returns and repair orders do not count), listed when the part
// never sold or, with `days`, when its last sale lies more than `days` days
// after that purchase. Parts without a Stock row are not listed. Ordered by
// part code and supplier. Fields: p_id, p_name, dw, gg, kcsl (Σ Part_SL of
// every warehouse), jhrq, xsrq, dwname, bz.
Statement partSalesTracking(std::optional<int> days);

// ---- 销售日报, 销售月报 ----

enum class Span { Day, Month };

// "开始日期不能大于截止日期！" when `last` lies before `first`, else empty.
QString periodRefusal(const QDate& first, const QDate& last);

// One row per day (month) from the first to the last date (their months),
// ascending, also without sales: rq ("yyyy-mm-dd" or "yyyy-mm"), xssl, xsje,
// xscb, xslr (xsje − xscb) of the sale and return lines, and ysje, ssje,
// yhje, qkje (YS_je − SS_je − YH_je) of the sales and returns dated then.
// With an operator, only that operator's lines and documents (U_Name).
Statement salesReport(Span span, const QDate& first, const QDate& last, const QString& operatorName);

// The sale and return lines of one row's day ("yyyy-mm-dd") or month
// ("yyyy-mm"). Fields: id, Date_Time, DW_Name, W_Name, P_ID, P_Name, P_Unit,
// dj, sl, zje, bz. Throws std::invalid_argument on another text.
Statement reportLines(Span span, const QString& rq, const QString& operatorName);

// "本月" (today), "上月" (today one month back), "本年" (1 January to today),
// "所有" (2000-01-01 to today): the dates the monthly report's presets set.
struct MonthPreset {
    QString caption;
    QDate first;
    QDate last;
};
std::vector<MonthPreset> monthPresets(const QDate& today);

// ---- 商品销售月分析 ----

struct MonthlyFilters {
    int year = 0;
    QStringList classes; // part classes
    QString warehouse;   // exact name
    QString customer;    // exact DW_Name
    QString search;      // part code, name, short code or bar code contains it
};

// One row per part sold (net of returns) in the year: spid, spmc, dw, gg,
// zsl, zje for the year and sl1..sl12, je1..je12 per month, as sums over the
// year's range (each month a range of its own). Kinds 4 and 5 only.
Statement monthlyPartSales(const MonthlyFilters& f);

// "一月份" … "十二月份", and the chart's "一月" … "十二月".
QString monthTitle(int month);
QString monthLabel(int month);

// How the summaries (staffSummary, staffCommission, partSalesTracking,
// salesReport, monthlyPartSales) are listed: grouped once per run.
ListShape summaryShape();

} // namespace SalesReports
