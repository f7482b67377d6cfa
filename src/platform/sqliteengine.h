#pragma once

#include <QSqlDatabase>
#include <QVariant>

struct sqlite3;
struct sqlite3_stmt;

// The engine under the Qt driver, for what the driver does not offer.

// The engine's connection of `db`; nullptr where it is not open on SQLite.
sqlite3* engineOf(const QSqlDatabase& db);

// Binds `value` to the placeholder numbered `index` (from 1) of a statement
// read straight from the engine, as the Qt driver binds it: NULL, whole
// numbers (and yes/no) as integers, other numbers as reals, the rest as
// UTF-8 text. The engine's result code.
int bindValue(sqlite3_stmt* statement, int index, const QVariant& value);
