#pragma once

#include "listshape.h"
#include "purchasequery.h"
#include "queryframe.h"
#include "statement.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <optional>

// The purchase analyses: "采购汇总报表", "供货商商品销售查询", "供货商事件跟踪",
// "商品进价分析" and "商品进货月分析". Each is a statement grouped and summed
// in the database, which the screens list on demand and order by a title
// click; chart points are read with a limit. Purchase returns are stored
// with negative quantities, so net figures are plain sums of Sl.
namespace PurchaseAnalysis {

// ---- "采购汇总报表" ----

struct SummaryFilters {
    QDate first;
    QDate last; // included
    PurchaseQuery::DocKind kind = PurchaseQuery::DocKind::All;
    QString warehouse;   // exact name
    QString employee;    // exact name
    QString supplier;    // exact name (DW_Name)
    QString search;      // part code, name, short code or bar code contains it
    QStringList classes; // class codes (the chosen node and those below it)
};

// "按商品汇总": one row per part whose class code names a class node, rows
// with the largest net amount first. jhsl/thsl purchased and returned
// quantities (both as magnitudes), zsl = jhsl − thsl, zje = purchased
// amount − returned amount, dj = the average purchase price of the period,
// or the average return price of a part only returned. Fields: spid, spmc,
// dw, gg, splx, jhsl, thsl, zsl, dj, zje.
Statement byPart(const SummaryFilters& f);
// "按商品类型汇总": one row per class node (each part under its own node).
// Fields: lxid, splx, jhsl, jhje, thsl, thje, zsl, zje.
Statement byClass(const SummaryFilters& f);
// "按供货商汇总": one row per supplier code of the lines. Fields: ghsid,
// ghsmc, jhsl, jhje, thsl, thje, zsl, zje.
Statement bySupplier(const SummaryFilters& f);

enum class SummaryKey { Part, Class, Supplier };
// "该商品进退明细": the purchase and return lines behind a summary row (a
// part code, a class code without the classes below it, a supplier code),
// signed, in date order, under the period, kind, supplier, warehouse and
// employee filters (not the search or the class filter). Fields: Auto_ID,
// id, Zt, Ztsm, P_ID, P_Name, P_Unit, dj, sl, zje, Date_Time, U_Name,
// W_Name, DW_Name, Personnel_Name, Compare_ZW.
Statement summaryLines(const SummaryFilters& f, SummaryKey key, const QString& value);

// ---- Charts ----

// The points of a summary's bar chart: QueryFrame::chartPoints.
using QueryFrame::ChartPoints;
using QueryFrame::chartPoints;
using QueryFrame::kChartBars;

// ---- "供货商商品销售查询" ----

struct SupplierSalesFilters {
    QDate first;
    QDate last;       // included
    QString supplier; // exact name (DW_Name)
    QString search;   // part code, name, short code or bar code contains it
};
// One row per supplier and part bought in the period: jhsl/jhzje net
// purchased from the supplier; the part's own sales of the period (sales
// minus sales returns, repair orders not counted): xssl, xszje, xscb,
// xslr = xszje − xscb; and the part's stock now over every warehouse: kcsl,
// kczje. Fields: ghsid, ghsmc, spid, spmc, dw, gg, jhsl, jhzje, xssl, xszje,
// xscb, xslr, kcsl, kczje.
Statement supplierSales(const SupplierSalesFilters& f);

// "所有记录", "进货记录", "销售记录".
enum class LineKinds { All, Purchases, Sales };
// "该商品变动明细": the part's purchase, return, sale and sales-return lines
// of the period, in date order. Fields: Auto_ID, id, Zt, Ztsm, Date_Time,
// W_Name, DW_Name, P_ID, P_Name, P_Unit, dj, sl, zje.
Statement partLines(const QString& part, const QDate& first, const QDate& last, LineKinds kinds);

// ---- "供货商事件跟踪" ----

// "事件类型：" in its order: 所有事件, 进货事件, 退货事件, 付款事件 (the
// index is the document kind, 0 every kind).
const QStringList& eventChoices();

struct EventFilters {
    QDate first;
    QDate last;       // included
    QString supplier; // exact name (Provide_Name)
    int kind = 0;     // 0 every kind, else PJ_RK.dj_zt
};
// The purchase-side headers, newest first: sjlx the event ("采购进货",
// "采购退货", "我方付款"), qk = YF_je − SF_je − YH_je − YFK_JE. Fields: id,
// sjlx, Date_Time, Provide_id, Provide_Name, W_Name, InvoiceNO, Personnel_Name,
// YF_je, SF_je, YH_je, YFK_JE, qk, Settlement, bz, sm, Dj_zt.
Statement supplierEvents(const EventFilters& f);
// The stored print of an event: a purchase, a return or a payment.
std::optional<QueryFrame::DocumentRef> eventDocument(int djZt, const QString& id);

// ---- "商品进价分析" ----

struct PriceFilters {
    QDate first;
    QDate last;          // included
    QString search;      // part code, name, short code, bar code or document number
    QStringList classes; // class codes
};
// The purchase lines (no returns) in date order. Fields: Auto_ID, id,
// Date_Time, DW_Name, W_Name, P_ID, P_Name, P_Unit, P_Type, P_Brand, dj, sl,
// zje.
Statement priceLines(const PriceFilters& f);
// "价格走势": the purchase prices of one part among those lines, in date
// order, each labelled with its date ("yyyy-mm-dd"); a part bought more
// often than `limit` times shows its latest `limit` purchases. Throws DbError.
constexpr int kTrendPoints = 100;
ChartPoints priceTrend(const QSqlDatabase& db, const PriceFilters& f, const QString& part,
                       int limit = kTrendPoints);
// The chart's title: "进价走势图(商品名称：<name>)".
QString priceTrendTitle(const QString& partName);

// ---- "商品进货月分析" ----

struct MonthFilters {
    int year = 0;
    QString warehouse;   // exact name
    QString supplier;    // exact name (DW_Name); opening stock has none
    QString search;      // part code, name, short code or bar code contains it
    QStringList classes; // class codes
};
// One row per part of the year's incoming goods (opening stock, purchases,
// purchase returns, net): zsl/zje the year, sl1…sl12 and je1…je12 each
// month, summed over ranges of the stored date. Fields: spid, spmc, dw, gg,
// zsl, zje, sl1, je1, …, sl12, je12.
Statement monthly(const MonthFilters& f);
// "一月" … "十二月".
const QStringList& monthNames();
// The chart's title: "商品月分析图(商品名称：<name>)".
QString monthChartTitle(const QString& partName);

// How the summaries (byPart, byClass, bySupplier, supplierSales, monthly)
// are listed: grouped once per run.
ListShape summaryShape();

} // namespace PurchaseAnalysis
