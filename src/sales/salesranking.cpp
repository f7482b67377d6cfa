#include "salesranking.h"

#include "codes.h"
#include "moneysql.h"
#include "queryframe.h"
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
    // The margin of a turnover that sums to nothing (to four decimals) is 0.
    return conditions(f).statement(
        QStringLiteral("select sc.P_ID as P_ID,pb.P_Name as P_Name,pb.P_Unit as P_Unit,pb.P_Type as P_Type,"
                       "pc.NoteName as NoteName,") +
            kSums +
            QStringLiteral(",iif(round(sum(%1),4)=0,0,sum(%1-sc.Sl*sc.Cb)*100.0/sum(%1)) as ll")
                .arg(kAmount) +
            QueryFrame::classedMovementLines(),
        QStringLiteral(" group by sc.P_ID,pb.P_Name,pb.P_Type,pc.NoteName,pb.P_Unit"));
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
