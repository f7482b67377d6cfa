#pragma once

#include <QSqlDatabase>
#include <QStringList>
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
// code. Now two:
//   round_product(a, b, decimals): a × b rounded to `decimals` decimals (2 or
//   4), a tie to the even last digit (roundedProduct); NULL if a or b is.
//   sum_shown(x, decimals), an aggregate: the sum of the values x in
//   ten-thousandths, each rounded first to the `decimals` (0 to 3) it is
//   shown with, a half away from zero; with other decimals the
//   ten-thousandths as they are. The same number, bit for bit, as
//   sum((cast(round(x*10000) as integer)+iif(x*10000<0,-h,h))/u*u) (u the
//   last decimal's unit in ten-thousandths, h its half), or
//   sum(cast(round(x*10000) as integer)), worked out in SQL: a list's footer.
int addSqlFunctions(sqlite3* db);
// The same for the engine under `db`; false where it is not open on SQLite
// or the functions could not be added.
bool addSqlFunctions(const QSqlDatabase& db);
// Whether the engine under `db` offers sum_shown, added to it where it did
// not (a connection opened without the program's functions).
bool offersSumShown(const QSqlDatabase& db);

// Sets up an engine's connection as the program's statements need it: its
// own functions (addSqlFunctions), a page cache of 4 MB (twice the engine's
// own 2 MB), its changed pages kept in memory up to a bound, every commit
// on the disk before it returns, and the write-ahead log kept small.
// It also keeps track of the tables of the main file the connection writes
// (trackWrites).
// The engine sizes a sort's runs in memory by the page cache: under a large
// one, grouping a million sales lines sorts them as one run far larger than
// the processor's caches, and the memory is touched for the first time on a
// fresh start, which made the period summaries twice as slow as under a
// small one. 4 MB still keeps the index pages a lookup or a posting reads
// again.
// "synchronous=full": a commit returns once its pages are on the disk (in
// the write-ahead log, synced at every commit), so a commit the operator was
// told of survives a power cut; the engine's own default under the log
// would sync only at checkpoints.
// A transaction keeps the pages it changes in memory up to 65,536 pages
// (256 MB of the sets' 4 KB pages: "main.cache_spill=65536" sets the
// bound, and "cache_spill=on" then lets the engine spill beyond it, as the
// engine also reads a number's last byte as the yes or no of spilling, and
// 65,536's is 0) and writes any beyond to the write-ahead log as it
// goes: under the log that keeps no reader out, and a page written once
// at the commit is not written again and again (a warehouse's rename on a
// large shop changes some 100,000 pages). After a checkpoint the log file
// is cut back to 64 MB.
// The engine's result code.
int setUpConnection(sqlite3* db);

// Keeps track of the tables of the main file a connection writes, row by
// row, also by triggers, until takeWrittenTables takes them: the engine's
// update hook, and its authorizer (writeAuthorization) for a delete of every
// row of a table, which the engine makes without telling the hook.
void trackWrites(sqlite3* db);
// The tables of the main file `db` wrote since they were last taken (since
// it opened), each once; none since.
QStringList takeWrittenTables(sqlite3* db);
// The answer of the connections' authorizer (trackWrites) to an action of
// `db`, which never refuses: an authorizer of its own set on a connection
// for a while calls it for every action it allows.
int writeAuthorization(sqlite3* db, int action, const char* table, const char* database);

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

// The journal of an account set: the write-ahead log, with which readers
// and the one writer never wait for each other (a commit needs no reader
// gone, a reader is never held up by a commit). Switches the set's file to
// it when it is not yet there: the engine does so only while no other
// connection reads the file, so a set busy elsewhere stays as it is and is
// switched at a later open. True when the set runs on the log. The switch
// is the file's own (every later connection, of any program, takes it) and
// is made outside any transaction. The connection's busy timeout is
// `busyTimeoutMs` afterwards.
bool useWriteAheadLog(sqlite3* db, int busyTimeoutMs);

// A number that changes with every commit to the main file of `db`, made on
// this connection or on any other; nullopt where it cannot be read (no
// file, no engine).
std::optional<unsigned> commitVersion(const QSqlDatabase& db);
