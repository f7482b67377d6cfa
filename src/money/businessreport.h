#pragma once

#include "currency.h"
#include "listshape.h"
#include "period.h"
#include "printjob.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <optional>
#include <utility>
#include <vector>

// The business report: per day or per month, the value of goods received and
// issued, the turnover, the cost of sales, the unpaid amount and the gross
// profit of the business documents, for all warehouses or one, and the
// printed summary of one day or month.
namespace BusinessReport {

enum class Span { Day, Month };

inline const QString AllWarehouses = QStringLiteral("所有仓库");

// One row of the report; `rq` is "yyyy-mm-dd" or "yyyy-mm".
struct Row {
    QString rq;
    Currency received;  // rk_je 入库金额
    Currency issued;    // ck_je 出库金额
    Currency turnover;  // xs_je 营业金额 (less discounts)
    Currency salesCost; // xs_cb 销售成本
    Currency discount;  // yh_je
    Currency unpaid;    // qk_je 销售欠款
    Currency profit;    // lr_je 当日/当月利润: documents' profit, less losses, plus gains
    Currency loss;      // bs_je (negative)
    Currency gain;      // by_je
};

// The days from the first to the last date; on the monthly page, the months
// of both dates, whole.
Period::Range range(Span span, const QDate& from, const QDate& to);

// The report's rows in date order, columns rq, rk_je, ck_je, xs_je, xs_cb,
// yh_je, qk_je, lr_je, bs_je, by_je. An empty warehouse or AllWarehouses
// takes every warehouse.
Statement statement(Span span, const Period::Range& range, const QString& warehouse);
// How the report's list reads it: its days or months are summed once per
// run, and the date tells them apart.
ListShape listShape();
std::vector<Row> rows(const QSqlDatabase& db, Span span, const Period::Range& range,
                      const QString& warehouse);

// The monthly presets: "本月", "上月", "本年" → the two months' dates.
std::optional<std::pair<QDate, QDate>> monthPreset(const QString& name, const QDate& today);

// The printed summary of a row: template mrbb.rmf (day) or mybb.rmf (month)
// with its variables, amounts with two decimals, nothing else bound.
PrintJob summaryJob(const QSqlDatabase& db, Span span, const Row& row, const QString& warehouse);

} // namespace BusinessReport
