#include "sqliteengine.h"

#include <QByteArray>
#include <QSqlDriver>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <set>
#include <sqlite3.h>
#include <string>
#include <unordered_map>

sqlite3* engineOf(const QSqlDatabase& db) {
    const QVariant handle = db.driver() ? db.driver()->handle() : QVariant();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0) return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

int bindValue(sqlite3_stmt* statement, int index, const QVariant& v) {
    switch (v.isNull() ? QMetaType::UnknownType : v.metaType().id()) {
    case QMetaType::UnknownType:
        return sqlite3_bind_null(statement, index);
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return sqlite3_bind_int64(statement, index, v.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return sqlite3_bind_double(statement, index, v.toDouble());
    default: {
        const QByteArray text = v.toString().toUtf8();
        return sqlite3_bind_text(statement, index, text.constData(), static_cast<int>(text.size()),
                                 SQLITE_TRANSIENT);
    }
    }
}

double sqlRound(double x) {
    // As the engine rounds: through a 64-bit integer while the value fits.
    constexpr double limit = 9223372036854775806.0;
    if (x >= 0 && x < limit) return static_cast<double>(static_cast<std::int64_t>(x + 0.5));
    if (x < 0 && -x < limit) return -static_cast<double>(static_cast<std::int64_t>(-x + 0.5));
    return x;
}

double roundedProduct(double product, int decimals) {
    const double scale = decimals == 2 ? 100.0 : 10000.0;
    const double v = product * scale;
    if (!(std::fabs(v) < 9223372036854775807.0)) return sqlRound(v) / scale;
    const auto whole = static_cast<std::int64_t>(v); // towards zero
    const double fraction = v - static_cast<double>(whole);
    if (fraction >= -0.49 && fraction <= 0.49) return static_cast<double>(whole) / scale;
    if (std::fabs(std::fabs(fraction) - 0.5) < 0.000000005 + std::fabs(v) * 1e-14)
        return static_cast<double>(whole + (whole % 2 != 0 ? (v < 0 ? -1 : 1) : 0)) / scale;
    return sqlRound(v) / scale;
}

namespace {

// round_product(a, b, decimals). a × b as the engine's own "*" takes them:
// two whole numbers multiply as whole numbers while the product fits,
// anything else as doubles (text read as the number it holds).
void roundProduct(sqlite3_context* context, int, sqlite3_value** args) {
    const int ta = sqlite3_value_numeric_type(args[0]);
    const int tb = sqlite3_value_numeric_type(args[1]);
    if (ta == SQLITE_NULL || tb == SQLITE_NULL) {
        sqlite3_result_null(context);
        return;
    }
    double product = 0;
    std::int64_t whole = 0;
    if (ta == SQLITE_INTEGER && tb == SQLITE_INTEGER &&
        !__builtin_mul_overflow(sqlite3_value_int64(args[0]), sqlite3_value_int64(args[1]), &whole))
        product = static_cast<double>(whole);
    else
        product = sqlite3_value_double(args[0]) * sqlite3_value_double(args[1]);
    sqlite3_result_double(context, roundedProduct(product, sqlite3_value_int(args[2])));
}

// What the engine's cast(x as integer) makes of a double.
std::int64_t castToInteger(double r) {
    if (r <= -9223372036854775808.0) return INT64_MIN;
    if (r >= 9223372036854775807.0) return INT64_MAX;
    return static_cast<std::int64_t>(r);
}

// The engine's round(r) to a whole number: a half away from zero, through a
// 64-bit integer; a value beyond 2^52 has no fraction and stays as it is.
double engineRound(double r) {
    if (r < -4503599627370496.0 || r > 4503599627370496.0) return r;
    return static_cast<double>(static_cast<std::int64_t>(r + (r < 0 ? -0.5 : 0.5)));
}

// The running total of sum_shown, kept as the engine's sum() keeps its own:
// whole numbers exactly until one overflows, a double beside them, which
// stands once any value is not whole.
struct ShownSum {
    std::int64_t whole = 0;
    double real = 0;
    std::int64_t count = 0;
    bool approx = false;
    bool overflow = false;

    void add(std::int64_t v) {
        real += static_cast<double>(v);
        if (!approx && !overflow && __builtin_add_overflow(whole, v, &whole)) approx = overflow = true;
    }
    void add(double v) {
        real += v;
        approx = true;
    }
};

// sum_shown(x, decimals): each x in ten-thousandths, rounded to the
// `decimals` (0 to 3) it is shown with, summed; other decimals sum the
// ten-thousandths as they are. Step by step as the statement
//   sum((cast(round(x*10000) as integer)+iif(x*10000<0,-h,h))/u*u)
// (u the unit of the last decimal shown in ten-thousandths, h its half) or
//   sum(cast(round(x*10000) as integer))
// works it out in the engine, whose operations each step repeats: x × 10000
// as the engine's "*" takes it (whole numbers as whole numbers while the
// product fits), round(), the cast, a whole-number sum that turns into a
// double where it overflows, and the division towards zero.
void sumShownStep(sqlite3_context* context, int, sqlite3_value** args) {
    const int type = sqlite3_value_numeric_type(args[0]);
    if (type == SQLITE_NULL) return;
    auto* sum = static_cast<ShownSum*>(sqlite3_aggregate_context(context, sizeof(ShownSum)));
    if (!sum) return;
    // x × 10000, whole when x is whole and the product fits.
    std::int64_t wholeTimes = 0;
    bool whole = false;
    double times = 0;
    std::int64_t x = 0;
    if (type == SQLITE_INTEGER) {
        x = sqlite3_value_int64(args[0]);
        whole = true;
    } else if (type != SQLITE_FLOAT) {
        // Text that is no number, read as the number it begins with.
        const double d = sqlite3_value_double(args[0]);
        whole = d >= -9223372036854775808.0 && d < 9223372036854775808.0 &&
                static_cast<double>(static_cast<std::int64_t>(d)) == d;
        if (whole) x = static_cast<std::int64_t>(d);
    }
    if (whole && !__builtin_mul_overflow(x, std::int64_t(10000), &wholeTimes)) {
        times = static_cast<double>(wholeTimes);
    } else {
        whole = false;
        times = sqlite3_value_double(args[0]) * 10000.0;
    }
    const bool negative = whole ? wholeTimes < 0 : times < 0;
    const std::int64_t tenThousandths = castToInteger(engineRound(times));
    ++sum->count;
    const int shown = sqlite3_value_int(args[1]);
    if (shown < 0 || shown >= 4) {
        sum->add(tenThousandths);
        return;
    }
    const std::int64_t unit = shown == 0 ? 10000 : shown == 1 ? 1000 : shown == 2 ? 100 : 10;
    const std::int64_t half = negative ? -unit / 2 : unit / 2;
    std::int64_t halfAdded = 0;
    if (!__builtin_add_overflow(tenThousandths, half, &halfAdded))
        sum->add(halfAdded / unit * unit);
    else
        sum->add((static_cast<double>(tenThousandths) + static_cast<double>(half)) /
                 static_cast<double>(unit) * static_cast<double>(unit));
}

void sumShownFinal(sqlite3_context* context) {
    auto* sum = static_cast<ShownSum*>(sqlite3_aggregate_context(context, 0));
    if (!sum || sum->count == 0) return; // NULL, as sum() of no values
    if (sum->overflow)
        sqlite3_result_error(context, "integer overflow", -1);
    else if (sum->approx)
        sqlite3_result_double(context, sum->real);
    else
        sqlite3_result_int64(context, sum->whole);
}

constexpr int kFunctionFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;

int addSumShown(sqlite3* db) {
    return sqlite3_create_function_v2(db, "sum_shown", 2, kFunctionFlags, nullptr, nullptr, sumShownStep,
                                      sumShownFinal, nullptr);
}

} // namespace

int addSqlFunctions(sqlite3* db) {
    const int rc = sqlite3_create_function_v2(db, "round_product", 3, kFunctionFlags, nullptr, roundProduct,
                                              nullptr, nullptr, nullptr);
    return rc == SQLITE_OK ? addSumShown(db) : rc;
}

bool offersSumShown(const QSqlDatabase& db) {
    sqlite3* engine = engineOf(db);
    if (!engine) return false;
    sqlite3_stmt* st = nullptr;
    const bool offered =
        sqlite3_prepare_v2(engine, "select sum_shown(null,2)", -1, &st, nullptr) == SQLITE_OK;
    sqlite3_finalize(st);
    // Added where missing: a new function expires no statement and needs no
    // statement of the connection finished.
    return offered || addSumShown(engine) == SQLITE_OK;
}

namespace {

// The tables of the main file each connection wrote since they were last
// taken, told by the engine row by row.
struct Written {
    std::set<std::string, bool (*)(const std::string&, const std::string&)> tables{
        [](const std::string& a, const std::string& b) { return sqlite3_stricmp(a.c_str(), b.c_str()) < 0; }};
    const char* last = nullptr; // the engine's own name of the table written last
};
std::mutex writtenMutex;
std::unordered_map<sqlite3*, Written>& written() {
    static std::unordered_map<sqlite3*, Written> byConnection;
    return byConnection;
}

void rowWritten(void* connection, int, const char* database, const char* table, sqlite3_int64) {
    if (!table || !database || std::strcmp(database, "main") != 0) return;
    const std::lock_guard<std::mutex> lock(writtenMutex);
    Written& w = written()[static_cast<sqlite3*>(connection)];
    // Rows of one table come one after the other: its name (the engine's
    // own copy, the same while the schema stands) is looked up once.
    if (w.last == table) return;
    w.last = table;
    w.tables.insert(table);
}

void tableWritten(sqlite3* connection, const char* table) {
    const std::lock_guard<std::mutex> lock(writtenMutex);
    written()[connection].tables.insert(table);
}

int standardAuthorizer(void* connection, int action, const char* table, const char*, const char* database,
                       const char*) {
    return writeAuthorization(static_cast<sqlite3*>(connection), action, table, database);
}

} // namespace

int writeAuthorization(sqlite3* db, int action, const char* table, const char* database) {
    // A delete of every row of a table is made at once, unseen by the update
    // hook: its table counts as written once the statement is prepared (a
    // delete that removes nothing then counts too, which costs a list only
    // its samples read again). Never refused.
    if (action != SQLITE_DELETE || !table || !database || std::strcmp(database, "main") != 0 ||
        sqlite3_strnicmp(table, "sqlite_", 7) == 0)
        return SQLITE_OK;
    tableWritten(db, table);
    return SQLITE_OK;
}

void trackWrites(sqlite3* db) {
    sqlite3_update_hook(db, rowWritten, db);
    sqlite3_set_authorizer(db, standardAuthorizer, db);
}

QStringList takeWrittenTables(sqlite3* db) {
    QStringList tables;
    const std::lock_guard<std::mutex> lock(writtenMutex);
    const auto it = written().find(db);
    if (it == written().end()) return tables;
    for (const std::string& t : it->second.tables)
        tables << QString::fromUtf8(t.c_str());
    written().erase(it);
    return tables;
}

int setUpConnection(sqlite3* db) {
    const int rc = addSqlFunctions(db);
    if (rc != SQLITE_OK) return rc;
    trackWrites(db);
    return sqlite3_exec(db,
                        "pragma cache_size=-4096;pragma main.cache_spill=65536;pragma cache_spill=on;"
                        "pragma synchronous=full;"
                        "pragma journal_size_limit=67108864",
                        nullptr, nullptr, nullptr);
}

namespace {
QByteArray journalMode(sqlite3* db, const char* sql) {
    sqlite3_stmt* st = nullptr;
    QByteArray mode;
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
        mode = QByteArray(reinterpret_cast<const char*>(sqlite3_column_text(st, 0))).toLower();
    sqlite3_finalize(st);
    return mode;
}
} // namespace

bool useWriteAheadLog(sqlite3* db, int busyTimeoutMs) {
    if (!db || !sqlite3_get_autocommit(db)) return false;
    if (journalMode(db, "pragma journal_mode") == "wal") return true;
    // The switch needs the file to itself for a moment: a set another
    // program reads now is switched at a later open instead of waiting here.
    sqlite3_busy_timeout(db, 0);
    const bool switched = journalMode(db, "pragma journal_mode=wal") == "wal";
    sqlite3_busy_timeout(db, busyTimeoutMs);
    return switched;
}

bool addSqlFunctions(const QSqlDatabase& db) {
    sqlite3* engine = engineOf(db);
    return engine && addSqlFunctions(engine) == SQLITE_OK;
}

std::optional<unsigned> commitVersion(const QSqlDatabase& db) {
    sqlite3* engine = engineOf(db);
    if (!engine) return std::nullopt;
    // The engine learns of another connection's commit when it next reads
    // the file: a read first.
    if (sqlite3_exec(engine, "pragma data_version", nullptr, nullptr, nullptr) != SQLITE_OK)
        return std::nullopt;
    unsigned version = 0;
    if (sqlite3_file_control(engine, "main", SQLITE_FCNTL_DATA_VERSION, &version) != SQLITE_OK)
        return std::nullopt;
    return version;
}
