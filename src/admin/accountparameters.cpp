#include "accountparameters.h"

#include "operatorcontext.h"
#include "sql.h"
#include "tdm.h"

#include <QSqlRecord>

namespace AccountParameters {

namespace {

// Writes the row: an update of the table's one row, or an insert when it has
// none. `plate` is CarID; `autoPartId` is written only when given.
void write(const QSqlDatabase& db, const QString& plate, const Values& v, std::optional<bool> autoPartId) {
    QVariantList params{plate, v.purchasePriceGap.toVariant(), v.minPriceWarn ? 1 : 0,
                        v.allowNegativeStock ? 1 : 0, v.stockShortWarn ? 1 : 0};
    if (autoPartId) params << (*autoPartId ? 1 : 0);
    const int changed = Sql::execCount(
        db,
        autoPartId
            ? QStringLiteral("update Sys_Setup set CarID=:v0,PurchasePrice_TS=:v1,P_MinimumPrice_TS=:v2,"
                             "Fkc=:v3,CK_TS=:v4,spid=:v5")
            : QStringLiteral("update Sys_Setup set CarID=:v0,PurchasePrice_TS=:v1,P_MinimumPrice_TS=:v2,"
                             "Fkc=:v3,CK_TS=:v4"),
        params);
    if (changed > 0) return;
    // A set without its row still keeps what the operator saved.
    Sql::exec(
        db,
        autoPartId
            ? QStringLiteral("insert into Sys_Setup(CarID,PurchasePrice_TS,P_MinimumPrice_TS,Fkc,CK_TS,"
                             "SPid) values(:v0,:v1,:v2,:v3,:v4,:v5)")
            : QStringLiteral("insert into Sys_Setup(CarID,PurchasePrice_TS,P_MinimumPrice_TS,Fkc,CK_TS) "
                             "values(:v0,:v1,:v2,:v3,:v4)"),
        params);
}

} // namespace

Values read(const QSqlDatabase& db) {
    Values v;
    QSqlQuery q = Sql::exec(db, QStringLiteral("select * from Sys_Setup"));
    if (!Sql::next(q)) return v;
    v.purchasePriceGap = Currency::fromVariant(q.value(QStringLiteral("PurchasePrice_TS")));
    v.minPriceWarn = q.value(QStringLiteral("P_MinimumPrice_TS")).toInt() != 0;
    v.allowNegativeStock = q.value(QStringLiteral("Fkc")).toInt() != 0;
    v.stockShortWarn = q.value(QStringLiteral("CK_TS")).toInt() != 0;
    v.autoPartId =
        q.record().indexOf(QStringLiteral("SPid")) >= 0 && q.value(QStringLiteral("SPid")).toInt() != 0;
    return v;
}

void apply(OperatorContext& ctx, const Values& v) {
    ctx.PurchasePriceWarnGap = v.purchasePriceGap;
    ctx.MinPriceWarn = v.minPriceWarn;
    ctx.AllowNegativeStock = v.allowNegativeStock;
    ctx.StockShortWarn = v.stockShortWarn;
    ctx.AutoPartID = v.autoPartId ? 5 : 0;
}

void save(TDM& dm, const Values& values) {
    const QSqlDatabase db = dm.db();
    Values stored = values;
    {
        Transaction t(db);
        // A set whose upgrade has not added SPid yet keeps the other values.
        const bool hasAutoId = Sql::columnExists(db, QStringLiteral("Sys_Setup"), QStringLiteral("SPid"));
        if (!hasAutoId) stored.autoPartId = false;
        write(db, QString(), stored, hasAutoId ? std::optional<bool>(stored.autoPartId) : std::nullopt);
        t.commit();
    }
    apply(dm.context(), stored);
}

void writeFirst(const QSqlDatabase& db, const QString& plate, const Values& values) {
    Transaction t(db);
    write(db, plate, values, std::nullopt);
    t.commit();
}

} // namespace AccountParameters
