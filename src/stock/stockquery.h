#pragma once

#include "currency.h"
#include "listshape.h"
#include "period.h"
#include "sqlpager.h"
#include "statement.h"
#include "stockledger.h"

#include <QDate>
#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

class TDM;

// The stock query "库存综合查询" and the windows around it: the stock list,
// the distribution over warehouses, the period statement, the movement
// detail and the sales figures of one part, and the cost adjustment.
// Statements and writes only; the forms show them.
namespace StockQuery {

struct Warehouse {
    QString id;
    QString name;
};
// WareBasic in the order read.
QList<Warehouse> warehouses(const QSqlDatabase& db);

// Stock list: one row per part whose class code names a class. Fields:
// P_ID, P_Name, P_Unit, P_Type, NoteName, zsl, zje, cb (zje/zsl, 0 at 0),
// P_RetailPrice, xsze, hjwz: the part's stock row of each warehouse (the
// first of its code there, the row the ledger books) summed, so that a
// chosen warehouse shows that row's figures. `hideZero` drops Stock rows of
// quantity 0 before summing; `classes` are class codes (empty: every class).
Statement stockList(const QString& search, const QString& warehouse, bool hideZero,
                    const QStringList& classes);
// How the stock list is listed: keyed by the part's code, its statement read
// page by page.
ListShape stockShape();
// The same rows with their summed figures alone (zsl, zje, xsze): the
// list's count and footer sums.
Statement stockListTotals(const QString& search, const QString& warehouse, bool hideZero,
                          const QStringList& classes);

// Period statement over the days first..last, "today" bounding the later
// movements that lead back from the current stock. Fields: p_id, p_name,
// P_Unit, P_Type, cg_sl, cg_je, ct_sl, ct_je, xs_sl, xs_je, xt_sl, xt_je,
// dc_sl, dc_je, dr_sl, dr_je, bs_sl, bs_je, by_sl, by_je, xs_cb, xt_cb,
// qmsl, qmje, qcsl, qcje, rksl, rkje, cksl, ckje. Labour lines of repair
// orders never count. The closing and opening values (qmje, qcje) are whole
// cents, each rounded once from four-decimal figures.
Statement periodStatement(const QDate& first, const QDate& last, const QDate& today, const QString& warehouse,
                          const QString& search);
// The figures of its rows, in the order of its columns after the part's code,
// name, unit and type: those its footer sums, and periodTotals() with it.
// The statement builds its figure columns from this list.
const QStringList& periodFigures();
// Those of them that are costs or values at cost: the opening and closing
// values, the amounts of every kind but the customer side's (whose prices
// are selling prices; a purchase's price is what the stock cost) and the
// in and out totals that add them. An operator without the cost right is
// never shown them, nor the stock list's stockCostFields(), nor a part's
// distribution's partDistributionCostFields().
QStringList periodCostFields();
QStringList stockCostFields();
QStringList partDistributionCostFields();
// The same statement's rows of one page of parts in the order of their
// codes, after the part ":sqllist_after" (NULL: from the first), at most
// ":sqllist_limit" of them (SqlPager's page of a summary); `descending`:
// largest code first, the parts below ":sqllist_after".
Statement periodPage(const QDate& first, const QDate& last, const QDate& today, const QString& warehouse,
                     const QString& search, bool descending = false);
// The codes of the statement's parts (p_id) by the index of the codes, with
// nothing computed: a part's place in the list is counted from them.
Statement periodKeys(const QString& warehouse, const QString& search);
// Its count (SqlPager::kRowsField) and the sums of its figures as they
// stand on `db` now, worked out by the program from the parts, their stock
// rows and the movements since the period began, each read once: a
// statement of one row of the values found. Throws DbError.
Statement periodTotals(const QSqlDatabase& db, const QDate& first, const QDate& last, const QDate& today,
                       const QString& warehouse, const QString& search);
// The three, as a list runs them (the totals when the list wants them). The
// totals keep the codes of the parts they list, which place a part among the
// pages without counting: the totals and the page of one PeriodList go
// together.
struct PeriodList {
    Statement rows;
    ListTotals totals;
    ListPages page; // the page, the codes, and the codes the totals read
};
PeriodList periodList(const QDate& first, const QDate& last, const QDate& today, const QString& warehouse,
                      const QString& search);

// One warehouse's group of columns in the distribution table.
struct DistributionGroup {
    QString warehouse; // its name (grid title)
    QString prefix;    // "F_" + id; the columns are prefix + _sl, _cb, _cbzj, _xsj, _xszj
};
struct Distribution {
    QString table; // quoted name of the operator's table
    QList<DistributionGroup> groups;
    Statement rows; // every column, filtered by the search
};
// Name of the operator's distribution table: "T_" + operator code + "KC".
QString distributionTableName(const QString& operatorCode);
// Rebuilds the operator's distribution table (a temporary table of the
// connection, replaced by the next build) for `chosen` (one warehouse, or
// every one in order). Warehouse names are bound values; a warehouse id that
// is no plain identifier, or repeats, names its columns by position. No
// statement may still be reading the previous table. Nothing is written to
// the set: no write lock is taken, so another program saving meanwhile does
// not make it wait or fail. Throws DbError.
Distribution buildDistribution(const QSqlDatabase& db, const QString& operatorCode,
                               const QList<Warehouse>& chosen, bool allWarehouses, const QString& search);

// Totals per warehouse: w_name, zsl, zcb, zje. One warehouse, or (empty
// name) the operator's own warehouses.
Statement warehouseTotals(const QString& warehouse, const QStringList& userWarehouses);

// The average-cost adjustment of one part in one warehouse.
struct CostAdjustment {
    QString part;
    QString warehouse;
    Currency oldCost; // the cost shown
    Currency newCost;
};
// The current cost as the dialog shows it: shortest text + "元".
QString costText(Currency cost);
// The cost the adjustment starts from: the one the list shows, but for a row
// holding nothing, which the list shows at no cost, the cost stored in the
// part's Stock row there (the one later postings into the row book). Throws
// DbError.
Currency costToAdjust(const QSqlDatabase& db, const QString& part, const QString& warehouse, double listedQty,
                      Currency listedCost);
// Sets Stock.Part_CB and writes the CB_Change row and the log row in one
// transaction, from the Stock row as stored (StockLedger::adjustCost): a
// stored cost other than the one shown writes nothing (Moved), nor does a
// new cost equal to the stored one (Unchanged). Throws DbError (nothing
// written).
StockLedger::CostChangeResult::Outcome adjustCost(TDM& dm, const CostAdjustment& a);
// "成本均价已被其他操作改变，请重新查询！"
QString costMovedText();

// "单据类型：" of the movement detail, in its order.
const QStringList& detailKinds();
// Movements of one part (labour lines excluded), oldest first. Fields: id,
// zt, ztsm, P_ID, p_name, Dj, KC_sl, Cb, Date_Time, U_Name, W_Name,
// DW_Name, Personnel_Name, Settlement, bz, RowKey (the movement's own key),
// zje, rsl, csl. Without `costs` no Cb, and a movement priced at cost
// (every kind but the customer side's, whose prices are selling prices) has
// no Dj or zje (null).
Statement movementDetail(const QString& part, const QDate& first, const QDate& last, const QString& warehouse,
                         int kindPosition, bool costs = true);
// Quantity of the part in stock (one warehouse, or all when empty); empty
// text when it has no Stock row there.
QString stockQuantityText(const QSqlDatabase& db, const QString& part, const QString& warehouse);

// Stock rows of one part: w_name, Part_SL, Part_CB, zje (the cost value,
// to four decimals).
Statement partDistribution(const QString& part);

struct SalesFigures {
    double quantity = 0;
    Currency amount;
    Currency profit;
};
// Sales, sales returns and repair part lines of the part in the period.
SalesFigures salesFigures(const QSqlDatabase& db, const QString& part, const Period::Range& range);

// How the period statement is listed: keyed by the part code, a page at a
// time in the order of the codes, every part's figures computed once per
// run for another order or a filter.
ListShape periodShape();

} // namespace StockQuery
