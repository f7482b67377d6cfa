#pragma once

#include "currency.h"
#include "documentprint.h"
#include "period.h"
#include "statement.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

// The profit statement: a fixed tree of fifteen lines summing income,
// expenses and profit from the document headers (PJ_CK), the stock movements
// (StockChange), the average-cost adjustments (CB_Change) and the expense and
// other-income records (Fy_Sr_jl), for all time or for one month.
namespace ProfitStatement {

// The lines in tree order.
enum Line {
    Income,               // 收入类 = SalesIncome + GoodsIncome + OtherIncome
    SalesIncome,          // 销售收入
    GoodsIncome,          // 商品类收入 = GainIncome + CostDownIncome + PurchaseReturnMargin
    GainIncome,           // 报溢收入
    CostDownIncome,       // 成本调价收入
    PurchaseReturnMargin, // 进货退货差价
    OtherIncome,          // 其它收入
    Expenditure,          // 支出类 = SalesCost + GoodsExpenditure + Expenses
    SalesCost,            // 销售成本
    GoodsExpenditure,     // 商品类支出 = LossExpenditure + CostUpExpenditure + SalesReturnMargin
    LossExpenditure,      // 商品报损支出
    CostUpExpenditure,    // 成本调价支出
    SalesReturnMargin,    // 销售退货差价 (always 0)
    Expenses,             // 费用支出
    Profit,               // 利润 = Income − Expenditure
    LineCount
};

using Amounts = std::array<Currency, LineCount>;

QString lineName(int line);
// The line above `line` in the tree, or -1 for a top line.
int parentLine(int line);
// 0 for a top line, 1 below it, 2 below that.
int level(int line);

// Every line's amount over all rows (no period) or over the rows of a period
// (Date_Time, or rq of the expense and income records, inside it).
Amounts amounts(const QSqlDatabase& db, const std::optional<Period::Range>& period = std::nullopt);

// "name;￥all;￥month" with the amounts shown with two decimals.
QString lineText(int line, Currency all, Currency month);
// The name part of a line text (up to its first ";").
QString nameOfText(const QString& text);

// The exported statement: per line, one tab per level below the top and the
// line's text, each line ended by CR LF; UTF-8 with a byte-order mark so that
// spreadsheet programs read the Chinese text.
QByteArray exportText(const QStringList& lineTexts);

// The records behind a line in a period, as rows of id, Date_Time, Sm,
// Personnel_Name, je, bz. Nothing for 利润; an empty list for 销售退货差价.
std::optional<Statement> detailStatement(int line, const Period::Range& period);

// The reprint a detail row's document number chooses by the prefix of a kind
// that moves goods (RK, CT, CK, XT, WX, DB, BS, BY); none for any other number.
std::optional<StoredDocument> reprintKind(const QString& number);

} // namespace ProfitStatement
