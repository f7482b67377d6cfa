#pragma once

#include "listshape.h"
#include "salesquery.h"
#include "statement.h"

#include <QDate>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// The sales ranking "销售排行": the posted sale and return lines of a period
// summed per part, per customer and per employee. Returns count negative, so
// they lower every sum: xssl = Σ Sl, xsje = Σ Dj×Sl, xscb = Σ Sl×Cb,
// lr = Σ (Dj−Cb)×Sl. The rows come unsorted; the screen orders them by a
// click on a column title. Statements only.
namespace SalesRanking {

// The filter bar. Empty texts and an empty class list filter nothing.
struct Filters {
    QDate first;
    QDate last;     // included
    QString search; // "配件编码：": part code, name or short name contains it
    SalesQuery::DocKind kind = SalesQuery::DocKind::All;
    QString warehouse;   // exact name
    QString employee;    // exact name
    QString customer;    // exact name (DW_Name)
    QStringList classes; // vehicle-model codes (the chosen node and those below it)
};

// "配件销售排行": per part whose class code names a vehicle model, with the
// margin ll = lr / xsje × 100 (0 when the turnover is 0). Fields: P_ID,
// P_Name, P_Unit, P_Type, NoteName, xssl, xsje, xscb, lr, ll.
Statement parts(const Filters& f);

// "客户销售排行": per customer of the lines. Fields: DW_ID, DW_Name, xssl,
// xsje, xscb, lr.
Statement customers(const Filters& f);

// "员工销售排行": per handler. Fields: Personnel_Name, xssl, xsje, xscb, lr.
Statement employees(const Filters& f);

// "仓库名称：": every warehouse by name, in the order of their codes.
// Throws DbError.
QStringList warehouseNames(const QSqlDatabase& db);

// How the rankings are listed: grouped once per run.
ListShape summaryShape();

} // namespace SalesRanking
