#include "salesranking.h"

#include "codes.h"
#include "moneysql.h"
#include "queryframe.h"
#include "samecode.h"
#include "sql.h"

#include <QSqlQuery>

using QueryFrame::Conditions;

namespace SalesRanking {

namespace {

// A line's amount in whole cents, as its document has it.
const QString kAmount = MoneySql::product(QStringLiteral("sc.Dj"), QStringLiteral("sc.Sl"));
const QString kSums =
    QStringLiteral("sum(sc.Sl) as xssl,sum(%1) as xsje,sum(sc.Sl*sc.Cb) as xscb,sum(%1-sc.Sl*sc.Cb) as lr")
        .arg(kAmount);
const QString kLines = QueryFrame::movementLines();

Conditions conditions(const Filters& f) {
    return QueryFrame::lineConditions(
        {int(f.kind), f.first, f.last, f.customer, f.search, f.warehouse, f.employee, f.classes}, smkSale,
        smkSaleReturn,
        {QStringLiteral("sc.P_ID"), QStringLiteral("pb.P_Name"), QStringLiteral("pb.P_NameShort")});
}

} // namespace

Statement parts(const Filters& f) {
    // The lines summed per part code first, the part and its model named
    // afterwards (parts without a model drop out), so that the grouping
    // carries no names. The search and the class filter become conditions
    // on the line's part code. The rows come in the order of the grouping
    // they always had: by code, name, type, model and unit.
    Conditions c = QueryFrame::lineConditions(
        {int(f.kind), f.first, f.last, f.customer, QString(), f.warehouse, f.employee, {}}, smkSale,
        smkSaleReturn, {});
    if (!f.search.trimmed().isEmpty()) {
        const QString pattern = QLatin1Char('%') + f.search + QLatin1Char('%');
        c.raw(QStringLiteral("sc.P_ID in (select pf.P_ID from PartBasic pf where (pf.P_ID like ? or "
                             "pf.P_Name like ? or pf.P_NameShort like ?) and ") +
                  SameCode::firstPart(QStringLiteral("pf")) + QLatin1Char(')'),
              {pattern, pattern, pattern});
    }
    c.partsOf(QStringLiteral("sc.P_ID"), QString(), f.classes);
    // The margin of a turnover that sums to nothing (to four decimals) is 0.
    return c.statement(
        QStringLiteral("select g.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,pb.P_Type as P_Type,"
                       "pc.NoteName as NoteName,g.xssl as xssl,g.xsje as xsje,g.xscb as xscb,g.lr as lr,"
                       "iif(round(g.xsje,4)=0,0,g.lr*100.0/g.xsje) as ll from (select sc.P_ID as P_ID,") +
            kSums + QStringLiteral(" from StockChange sc"),
        QStringLiteral(" group by sc.P_ID) as g join PartBasic pb on pb.P_ID=g.P_ID and ") +
            SameCode::firstPart(QStringLiteral("pb")) +
            QStringLiteral(" join Part_Class pc on pc.Child_Num=pb.P_Specifications"
                           " order by g.P_ID,pb.P_Name,pb.P_Type,pc.NoteName,pb.P_Unit"));
}

Statement customers(const Filters& f) {
    return conditions(f).statement(QStringLiteral("select sc.DW_ID as DW_ID,sc.DW_Name as DW_Name,") + kSums +
                                       kLines,
                                   QStringLiteral(" group by sc.DW_ID,sc.DW_Name"));
}

Statement employees(const Filters& f) {
    return conditions(f).statement(QStringLiteral("select sc.Personnel_Name as Personnel_Name,") + kSums +
                                       kLines,
                                   QStringLiteral(" group by sc.Personnel_Name"));
}

QStringList warehouseNames(const QSqlDatabase& db) {
    return Sql::texts(db, QStringLiteral("select W_Name from WareBasic order by id"));
}

ListShape summaryShape() {
    return ListShape::summaryList();
}

} // namespace SalesRanking
