#pragma once

#include <QSqlDatabase>

// The account-set schema and the registry schema.
//
// A new account set is a copy of the template "data/Car_DB.mdb", which holds
// every base table at schema version 0; the numbered upgrade steps (upgrade.h)
// add what later versions introduced. Types: text → TEXT COLLATE NOCASE,
// long → INTEGER, identity → INTEGER PRIMARY KEY AUTOINCREMENT, yes/no →
// INTEGER NOT NULL DEFAULT 0, number → REAL, money → REAL holding four
// decimals, picture → BLOB. Numeric template columns default to 0.
namespace Schema {

inline constexpr int CurrentVersion = 19;

// Creates every base table of the template at version 0 with its seed rows
// (the "admin" operator, the single Sys_Setup and Company rows, the root of
// the vehicle-model tree). The database must be empty. Throws DbError.
void createTemplate(const QSqlDatabase& db);

// Creates the registry table DB (id, DB_Name, rq, DB_Path, zt). Throws DbError.
void createRegistry(const QSqlDatabase& db);

} // namespace Schema
