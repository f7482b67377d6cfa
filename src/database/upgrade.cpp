#include "upgrade.h"

#include "schema.h"
#include "sql.h"

void UpgradeDatabaseStep(const QSqlDatabase&, int) {}

int schemaVersion(const QSqlDatabase& db) {
    return Sql::scalar(db, QStringLiteral("select max(D_VER) from Data_ver")).toInt();
}

void upgradeAtLogin(const QSqlDatabase& db) {
    int v = schemaVersion(db);
    while (v < Schema::CurrentVersion) {
        ++v;
        UpgradeDatabaseStep(db, v);
        Sql::exec(db, QStringLiteral("insert into Data_ver(D_VER) values(:v0)"), {v});
    }
}

void upgradeAllSteps(const QSqlDatabase& db) {
    for (int s = 0; s <= Schema::CurrentVersion; ++s) UpgradeDatabaseStep(db, s);
}
