#include "accountparameters.h"

#include "changes.h"
#include "sql.h"
#include "tdm.h"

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

void save(TDM& dm, const Values& values) {
    const QSqlDatabase db = dm.db();
    Values stored = values;
    {
        Transaction t(db);
        // A set whose upgrade has not added SPid yet keeps the other values.
        const bool hasAutoId = Sql::columnExists(db, QStringLiteral("Sys_Setup"), QStringLiteral("SPid"));
        if (!hasAutoId) stored.autoPartId = false;
        write(db, QString(), stored, hasAutoId ? std::optional<bool>(stored.autoPartId) : std::nullopt);
        ChangeHub::announce(db, Change::Parameters);
        t.commit();
    }
    dm.useParameters(stored);
}

void writeFirst(const QSqlDatabase& db, const QString& plate, const Values& values) {
    Transaction t(db);
    write(db, plate, values, std::nullopt);
    t.commit();
}

} // namespace AccountParameters
