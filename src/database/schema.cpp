#include "schema.h"

#include "sql.h"

namespace Schema {

void createTemplate(const QSqlDatabase& db) {
    // placeholder until the full template lands
    Sql::exec(db, "create table Users (id TEXT COLLATE NOCASE, U_Name TEXT COLLATE NOCASE, U_Pass TEXT COLLATE NOCASE)");
    Sql::exec(db, "create table UseLog (Date_Time TEXT COLLATE NOCASE, U_Name TEXT COLLATE NOCASE, Content TEXT COLLATE NOCASE)");
    Sql::exec(db, "create table Data_ver (D_VER INTEGER)");
    Sql::exec(db, "insert into Users(id,U_Name,U_Pass) values('01','admin','')");
}

void createRegistry(const QSqlDatabase& db) {
    Sql::exec(db, QStringLiteral("create table DB (id INTEGER PRIMARY KEY AUTOINCREMENT, DB_Name TEXT COLLATE NOCASE, "
                                 "rq TEXT COLLATE NOCASE, DB_Path TEXT COLLATE NOCASE, zt INTEGER)"));
}

} // namespace Schema
