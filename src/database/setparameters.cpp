/*
 * Reads the one Sys_Setup row of an account set into Values, turning each flag column into a bool
 * by comparing it with 0, and copies those values into the operator context.
 */
#include "setparameters.h"

#include "operatorcontext.h"
#include "sql.h"

#include <QSqlRecord>

namespace AccountParameters {

Values read(const QSqlDatabase& db) {
    Values v;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from Sys_Setup"));
    // With no row, the defaults stay: a zero price gap and every flag false.
    if (!Sql::next(q)) return v;
    v.purchasePriceGap = Currency::fromVariant(q.value(QStringLiteral("PurchasePrice_TS")));
    v.minPriceWarn = q.value(QStringLiteral("P_MinimumPrice_TS")).toInt() != 0;
    v.allowNegativeStock = q.value(QStringLiteral("Fkc")).toInt() != 0;
    v.stockShortWarn = q.value(QStringLiteral("CK_TS")).toInt() != 0;
    // The column is looked up first, so a set without SPid reads as false.
    v.autoPartId =
        q.record().indexOf(QStringLiteral("SPid")) >= 0 && q.value(QStringLiteral("SPid")).toInt() != 0;
    return v;
}

void apply(OperatorContext& ctx, const Values& v) {
    ctx.PurchasePriceWarnGap = v.purchasePriceGap;
    ctx.MinPriceWarn = v.minPriceWarn;
    ctx.AllowNegativeStock = v.allowNegativeStock;
    ctx.StockShortWarn = v.stockShortWarn;
    // The context takes a number for this flag: on becomes 5, off becomes 0.
    ctx.AutoPartID = v.autoPartId ? 5 : 0;
}

} // namespace AccountParameters
