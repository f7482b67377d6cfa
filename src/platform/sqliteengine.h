#pragma once

#include <QSqlDatabase>
#include <QVariant>
#include <optional>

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

// The program's own SQL functions, added to the engine's connection `db`
// (every connection that runs the program's statements: its own, the place
// samples' and those of the tests and the benchmark). The engine's result
// code. Now one:
//   round_product(a, b, decimals): a × b rounded to `decimals` decimals (2 or
//   4), a tie to the even last digit (roundedProduct); NULL if a or b is.
int addSqlFunctions(sqlite3* db);
// The same for the engine under `db`; false where it is not open on SQLite
// or the functions could not be added.
bool addSqlFunctions(const QSqlDatabase& db);

// Sets up an engine's connection as the program's statements need it: its
// own functions (addSqlFunctions) and a page cache of 4 MB (twice the
// engine's own 2 MB). The engine sizes a sort's runs in memory by the page
// cache: under a large one, grouping a million sales lines sorts them as one
// run far larger than the processor's caches, and the memory is touched for
// the first time on a fresh start, which made the period summaries twice as
// slow as under a small one. 4 MB still keeps the index pages a lookup or a
// posting reads again.
// A transaction keeps the pages it changes in memory until it commits (up
// to 262,144 pages, 1 GB of the sets' 4 KB pages) instead of writing them to
// the file once they outgrow the page cache: writing to the file before the
// commit takes the file's exclusive lock, which shuts every other copy of
// the program out of the set, its lists included, for the rest of the
// transaction (a warehouse's rename on a large shop: 10–20 s). The other
// copies then wait only for the commit itself. Beyond that bound a
// transaction writes to the file as it goes, rather than take the memory.
// The engine's result code.
int setUpConnection(sqlite3* db);

// `product` (a × b as the engine multiplies them) rounded to `decimals`
// decimals (2 or 4), a tie going to the even last digit, step by step in
// doubles as a statement written out in SQL works it out: v, the product in
// units of the last decimal kept, whose fraction within ±0.49 rounds to its
// whole part (towards zero); a tie is v halfway between two whole numbers up
// to the double's error, which grows with the amount (within 5e-9 + |v|·1e-14
// of .5); anything else goes to the nearest, a half away from zero, as the
// engine's round() takes it.
double roundedProduct(double product, int decimals);
// What round(x) yields in SQL: to a whole number, a half away from zero.
double sqlRound(double x);

// A number that changes with every commit to the main file of `db`, made on
// this connection or on any other; nullopt where it cannot be read (no
// file, no engine).
std::optional<unsigned> commitVersion(const QSqlDatabase& db);
