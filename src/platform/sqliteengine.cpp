#include "sqliteengine.h"

#include <QByteArray>
#include <QSqlDriver>
#include <cmath>
#include <cstdint>
#include <sqlite3.h>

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

} // namespace

int addSqlFunctions(sqlite3* db) {
    return sqlite3_create_function_v2(db, "round_product", 3,
                                      SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                                      roundProduct, nullptr, nullptr, nullptr);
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
