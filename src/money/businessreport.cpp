/*
 * Builds the business report from the stock movements (StockChange) and the document headers
 * (PJ_CK), and the printed summary of one of its rows. range() widens the chosen dates to whole
 * days or months. statement() turns that range and a warehouse into one SQL text: an inner union
 * sums each source per day or month, and an outer select merges the two. rows() runs that text
 * into Row values. summaryJob() takes one Row, rereads the same tables for that single day or
 * month broken down by kind, and binds the figures into a print template.
 */
#include "businessreport.h"

#include "documentkinds.h"
#include "moneysql.h"
#include "samecode.h"
#include "sql.h"

#include <QSqlQuery>
#include <map>

namespace BusinessReport {

namespace {
// The headers read are each number's first (SameCode::firstHeader).
const QString kFirstHeader = SameCode::firstHeader(QStringLiteral("PJ_CK"), QStringLiteral("PJ_CK"));

// An empty name and the AllWarehouses caption both mean no warehouse filter, both here and in the
// printed caption.
bool allWarehouses(const QString& warehouse) {
    return warehouse.isEmpty() || warehouse == AllWarehouses;
}

// "<period> [and W_Name=:<tag>ware]" with its values.
Statement where(const Period::Range& range, const QString& warehouse, const QString& tag) {
    // The tag prefixes the placeholder names, so the StockChange and PJ_CK conditions (tags sc_
    // and ck_) do not collide within one statement.
    Statement s = Period::condition(QStringLiteral("Date_Time"), range, tag);
    if (!allWarehouses(warehouse)) {
        s.sql += QStringLiteral(" and W_Name=:") + tag + QStringLiteral("ware");
        s.params << warehouse;
    }
    return s;
}

// A NULL sum, as SQL gives for an aggregate over no matching rows, reads as a zero Currency.
Currency money(const QVariant& v) {
    return v.isNull() ? Currency() : Currency::fromVariant(v);
}

} // namespace

// The day span keeps the dates as chosen. The month span starts on the 1st of from's month and
// ends on the 1st of the month after to's, minus one day. So the 15th of one month to the 10th of
// a later one gives the 1st of the first through whatever day ends the later.
Period::Range range(Span span, const QDate& from, const QDate& to) {
    if (span == Span::Day) return Period::days(from, to);
    const QDate first(from.year(), from.month(), 1);
    const QDate last = QDate(to.year(), to.month(), 1).addMonths(1).addDays(-1);
    return Period::days(first, last);
}

ListShape listShape() {
    ListShape s = ListShape::summaryList();
    s.key = QStringLiteral("rq");
    return s;
}

Statement statement(Span span, const Period::Range& range, const QString& warehouse) {
    // Day rows group on the first 10 characters of Date_Time (yyyy-MM-dd) and month rows on the
    // first 7 (yyyy-MM); summaryJob() parses rq back in those forms.
    const QString rq = QStringLiteral("substr(Date_Time,1,%1)").arg(span == Span::Day ? 10 : 7);
    const Statement moves = where(range, warehouse, QStringLiteral("sc_"));
    const Statement heads = where(range, warehouse, QStringLiteral("ck_"));
    Statement s;
    // Labour lines of repair orders move no goods; the part lines of repair
    // orders (kind 6) are not summed here, their value is in the order's header.
    // Each line's amount is rounded as its document rounds it, so that a
    // month is the sum of its days and all warehouses the sum of each.
    const QString amount = MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl"));
    // Sale, transfer-out and loss lines enter the issued column with this absolute product, so
    // they add up positive. Sale returns enter it with the signed product, and the loss and
    // overflow columns also use the signed one.
    const QString absAmount = MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)"));
    // Each inner member fills only its own columns and zeros the other's, so the outer group by rq
    // merges both per period. Profit is YS_je−YH_je−XS_CB plus the loss and overflow columns.
    // Headers whose dj_zt is the receipt kind are left out, while NULL dj_zt is kept. The first
    // arg() fills %1–%9 and the second fills %10 and %11, as a multi-argument arg() replaces the
    // lowest-numbered markers left.
    s.sql =
        QStringLiteral(
            "select rq, sum(rkje) as rk_je, sum(ckje) as ck_je, sum(xsje)-sum(yhje) as xs_je, "
            "sum(xscb) as xs_cb, sum(yhje) as yh_je, sum(qkje) as qk_je, "
            "sum(lrje)+sum(bsje)+sum(byje) as lr_je, sum(bsje) as bs_je, sum(byje) as by_je from ("
            "select %1 as rq, "
            "sum(case when Zt in (%6) then %4 else 0 end) as rkje, "
            "sum(case when Zt in (%7) then %5 when Zt=%8 then %4 else 0 end) as ckje, "
            "sum(case when Zt=%9 then %4 else 0 end) as bsje, "
            "sum(case when Zt=%10 then %4 else 0 end) as byje, "
            "0 as xsje, 0 as xscb, 0 as yhje, 0 as qkje, 0 as lrje "
            "from StockChange where coalesce(wx_zt,0)<>1 and %2 group by 1 "
            "union all "
            "select %1, 0, 0, 0, 0, sum(coalesce(YS_je,0)), sum(coalesce(XS_CB,0)), sum(coalesce(YH_je,0)), "
            "sum(coalesce(YS_je,0)-coalesce(SS_je,0)-coalesce(YH_je,0)), "
            "sum(coalesce(YS_je,0)-coalesce(YH_je,0)-coalesce(XS_CB,0)) "
            "from PJ_CK where (dj_zt is null or dj_zt<>%11) and %3 group by 1"
            ") group by rq order by rq")
            .arg(rq, moves.sql, heads.sql + QStringLiteral(" and ") + kFirstHeader, amount, absAmount,
                 DocumentKinds::literals(
                     {smkOpening, smkPurchase, smkPurchaseReturn, smkTransferIn, smkOverflow}),
                 DocumentKinds::literals({smkSale, smkTransferOut, smkLoss}), QString::number(smkSaleReturn),
                 QString::number(smkLoss))
            .arg(QString::number(smkOverflow), QString::number(sdkReceipt));
    // Parameters follow the order their placeholders appear: the StockChange member's period and
    // warehouse first, then the PJ_CK member's.
    s.params << moves.params << heads.params;
    return s;
}

std::vector<Row> rows(const QSqlDatabase& db, Span span, const Period::Range& range,
                      const QString& warehouse) {
    const Statement s = statement(span, range, warehouse);
    QSqlQuery q = Sql::exec(db, s.sql, s.params);
    std::vector<Row> out;
    while (Sql::next(q)) {
        Row r;
        // Values are read by position, so this order must follow the outer select list of
        // statement().
        r.rq = q.value(0).toString();
        r.received = money(q.value(1));
        r.issued = money(q.value(2));
        r.turnover = money(q.value(3));
        r.salesCost = money(q.value(4));
        r.discount = money(q.value(5));
        r.unpaid = money(q.value(6));
        r.profit = money(q.value(7));
        r.loss = money(q.value(8));
        r.gain = money(q.value(9));
        out.push_back(r);
    }
    return out;
}

// Gives dates for range(), which on the monthly page widens each to its whole month. This month is
// today twice. Last month is the same day a month back, twice; addMonths clamps the 31st to a
// shorter month's end. This year runs from 1 January to today. Any other name gives nullopt.
std::optional<std::pair<QDate, QDate>> monthPreset(const QString& name, const QDate& today) {
    if (name == QStringLiteral("本月")) return std::pair{today, today};
    if (name == QStringLiteral("上月")) {
        const QDate last = today.addMonths(-1);
        return std::pair{last, last};
    }
    if (name == QStringLiteral("本年")) return std::pair{QDate(today.year(), 1, 1), today};
    return std::nullopt;
}

PrintJob summaryJob(const QSqlDatabase& db, Span span, const Row& row, const QString& warehouse) {
    const bool day = span == Span::Day;
    // The row's rq is parsed back into its single day or month, so the breakdown below covers the
    // same period the row summed.
    const Period::Range period =
        day ? Period::day(QDate::fromString(row.rq, QStringLiteral("yyyy-MM-dd"))) : Period::month(row.rq);
    PrintJob job;
    job.templateFile = day ? QStringLiteral("mrbb.rmf") : QStringLiteral("mybb.rmf");
    job.companyDetails = false;
    auto set = [&job](const QString& name, Currency value) { job.set(name, value.format(2)); };
    job.set(QStringLiteral("统计日期"), row.rq);
    job.set(QStringLiteral("仓库名称"), allWarehouses(warehouse) ? AllWarehouses : warehouse);
    set(QStringLiteral("入库总额"), row.received);
    set(QStringLiteral("出库总额"), row.issued);
    set(QStringLiteral("营业总额"), row.turnover);
    set(QStringLiteral("销售成本"), row.salesCost);
    set(QStringLiteral("优惠金额"), row.discount);
    set(QStringLiteral("欠款金额"), row.unpaid);
    set(day ? QStringLiteral("当日报损") : QStringLiteral("当月报损"), row.loss.abs());
    set(day ? QStringLiteral("当日报溢") : QStringLiteral("当月报溢"), row.gain);
    set(day ? QStringLiteral("当日毛利") : QStringLiteral("当月毛利"), row.profit);

    // Per movement kind: Σ Dj × Sl and Σ Dj × |Sl|, labour lines left out.
    std::map<int, Currency> signedSum;
    // Kinds with no lines are absent from the result; operator[] below then inserts a default
    // Currency, so their variables print as zero.
    std::map<int, Currency> absSum;
    // Same filter as statement()'s StockChange member, here over the row's one period and grouped
    // by movement kind.
    const Statement moves = where(period, warehouse, QStringLiteral("sc_"));
    QSqlQuery q = Sql::exec(db,
                            QStringLiteral("select Zt, sum(%1), sum(%2) from StockChange "
                                           "where coalesce(wx_zt,0)<>1 and ")
                                    .arg(MoneySql::product(QStringLiteral("Dj"), QStringLiteral("Sl")),
                                         MoneySql::product(QStringLiteral("Dj"), QStringLiteral("abs(Sl)"))) +
                                moves.sql + QStringLiteral(" group by Zt"),
                            moves.params);
    while (Sql::next(q)) {
        const int kind = q.value(0).toInt();
        signedSum[kind] = money(q.value(1));
        absSum[kind] = money(q.value(2));
    }
    set(day ? QStringLiteral("期初建帐") : QStringLiteral("期初建账"), signedSum[smkOpening]);
    set(QStringLiteral("进货入库"), signedSum[smkPurchase]);
    set(QStringLiteral("采购退货"), signedSum[smkPurchaseReturn]);
    set(QStringLiteral("调拔入库"), signedSum[smkTransferIn]);
    set(QStringLiteral("报溢入库"), signedSum[smkOverflow]);
    set(QStringLiteral("销售出库"), signedSum[smkSale]);
    set(QStringLiteral("销售退货"), signedSum[smkSaleReturn]);
    set(QStringLiteral("配件退货金额"), signedSum[smkSaleReturn]);
    set(QStringLiteral("配件销售金额"), signedSum[smkSale] + signedSum[smkRepair]);
    set(QStringLiteral("调拔出库"), absSum[smkTransferOut]);
    set(QStringLiteral("报损出库"), absSum[smkLoss]);

    // Sale and repair-order headers share one cost sum and sale returns have the other. A case
    // without else gives NULL for the other headers, so a kind with no headers reads as zero
    // through money().
    const Statement heads = where(period, warehouse, QStringLiteral("ck_"));
    QSqlQuery h = Sql::exec(db,
                            QStringLiteral("select sum(case when dj_zt in (%1) then XS_CB end), "
                                           "sum(case when dj_zt=%2 then XS_CB end) from PJ_CK where %3 and ")
                                    .arg(DocumentKinds::literals({sdkSale, sdkRepairOrder}),
                                         QString::number(sdkSaleReturn), kFirstHeader) +
                                heads.sql,
                            heads.params);
    Currency saleCost;
    Currency returnCost;
    if (Sql::next(h)) {
        saleCost = money(h.value(0));
        returnCost = money(h.value(1));
    }
    set(QStringLiteral("配件销售成本"), saleCost);
    set(QStringLiteral("配件退货成本"), returnCost);
    return job;
}

} // namespace BusinessReport
