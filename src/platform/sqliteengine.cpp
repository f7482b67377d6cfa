#include "sqliteengine.h"

#include <QByteArray>
#include <QSqlDriver>
#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <sqlite3.h>
#include <unordered_set>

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

// round(x) as the engine's own round() works it out: through a 64-bit
// integer, x + 0.5 (x - 0.5 below zero) cut towards zero; a value beyond
// 2^52 has no fraction and stays as it is.
double engineRound(double x) {
    if (x < -4503599627370496.0 || x > 4503599627370496.0) return x;
    return static_cast<double>(static_cast<std::int64_t>(x + (x < 0 ? -0.5 : 0.5)));
}

// cast(x as integer) of a double, as the engine casts it: cut towards zero,
// held at the ends of the 64-bit range.
std::int64_t engineInteger(double x) {
    constexpr std::int64_t least = std::numeric_limits<std::int64_t>::min();
    constexpr std::int64_t most = std::numeric_limits<std::int64_t>::max();
    if (x <= static_cast<double>(least)) return least;
    if (x >= static_cast<double>(most)) return most;
    return static_cast<std::int64_t>(x);
}

struct ShownSum {
    std::int64_t sum;
    bool any;
    bool overflow;
};

// sum_shown(x, decimals), a step: x as the statement written out in SQL
// works it out, its ten-thousandths cast(round(x*10000) as integer), then,
// shown with fewer decimals, (t + iif(x*10000<0,-h,h)) / u * u in whole
// numbers (u the ten-thousandths of the last decimal shown, h its half).
void shownSumStep(sqlite3_context* context, int, sqlite3_value** args) {
    const int type = sqlite3_value_type(args[0]);
    if (type == SQLITE_NULL) return;
    auto* acc = static_cast<ShownSum*>(sqlite3_aggregate_context(context, sizeof(ShownSum)));
    if (!acc) {
        sqlite3_result_error_nomem(context);
        return;
    }
    // x*10000 as the engine multiplies: whole numbers as whole numbers while
    // the product fits, anything else (text read as the number it starts
    // with) as doubles; a product that is no number is NULL.
    double scaled = 0;
    std::int64_t whole = 0;
    if (type == SQLITE_INTEGER && !__builtin_mul_overflow(sqlite3_value_int64(args[0]), 10000, &whole))
        scaled = static_cast<double>(whole);
    else
        scaled = sqlite3_value_double(args[0]) * 10000.0;
    if (std::isnan(scaled)) return;
    std::int64_t value = engineInteger(engineRound(scaled));
    const int decimals = sqlite3_value_int(args[1]);
    if (decimals >= 0 && decimals < 4) {
        const std::int64_t unit = decimals == 0 ? 10000 : decimals == 1 ? 1000 : decimals == 2 ? 100 : 10;
        const std::int64_t half = scaled < 0 ? -unit / 2 : unit / 2;
        if (__builtin_add_overflow(value, half, &value)) {
            acc->overflow = true;
            return;
        }
        value = value / unit * unit; // cut towards zero, as the engine divides
    }
    acc->any = true;
    if (__builtin_add_overflow(acc->sum, value, &acc->sum)) acc->overflow = true;
}

void shownSumFinal(sqlite3_context* context) {
    const auto* acc = static_cast<ShownSum*>(sqlite3_aggregate_context(context, 0));
    if (!acc || !acc->any)
        sqlite3_result_null(context);
    else if (acc->overflow)
        sqlite3_result_error(context, "integer overflow", -1);
    else
        sqlite3_result_int64(context, acc->sum);
}

// The connections the functions were added to, each until it closes (the
// engine then drops its functions and tells forgetFunctions()).
std::mutex addedMutex;
std::unordered_set<sqlite3*> added;

void forgetFunctions(void* db) {
    const std::lock_guard<std::mutex> lock(addedMutex);
    added.erase(static_cast<sqlite3*>(db));
}

} // namespace

int addSqlFunctions(sqlite3* db) {
    constexpr int flags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    int rc = sqlite3_create_function_v2(db, "round_product", 3, flags, nullptr, roundProduct, nullptr,
                                        nullptr, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_create_function_v2(db, "sum_shown", 2, flags, db, nullptr, shownSumStep, shownSumFinal,
                                        forgetFunctions);
    if (rc == SQLITE_OK) {
        const std::lock_guard<std::mutex> lock(addedMutex);
        added.insert(db);
    }
    return rc;
}

bool hasSqlFunctions(sqlite3* db) {
    if (!db) return false;
    {
        const std::lock_guard<std::mutex> lock(addedMutex);
        if (added.count(db) != 0) return true;
    }
    return addSqlFunctions(db) == SQLITE_OK;
}

int setUpConnection(sqlite3* db) {
    const int rc = addSqlFunctions(db);
    if (rc != SQLITE_OK) return rc;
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
