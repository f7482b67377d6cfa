#include "placesamples.h"

#include "griddecimal.h"
#include "nocase.h"
#include "sqliteengine.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <sqlite3.h>

namespace {

// SQLite counts the memory of all its connections under one lock unless told
// otherwise before its first connection: a list's count and the samples read
// beside it would take turns at that lock at every allocation, each taking
// twice as long. Nothing here reads those counts.
[[maybe_unused]] const int memoryUncounted = sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);

// One row's value as the engine gave it, kept to tell the next row's apart.
struct Value {
    int type = SQLITE_NULL;
    sqlite3_int64 integer = 0;
    double real = 0;
    QByteArray text;

    void take(sqlite3_stmt* st) {
        type = sqlite3_column_type(st, 0);
        if (type == SQLITE_INTEGER) {
            integer = sqlite3_column_int64(st, 0);
            real = double(integer);
        } else if (type == SQLITE_FLOAT) {
            real = sqlite3_column_double(st, 0);
        } else if (type == SQLITE_TEXT) {
            const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
            text = QByteArray(p, sqlite3_column_bytes(st, 0));
        }
    }
    bool same(sqlite3_stmt* st) const {
        const int t = sqlite3_column_type(st, 0);
        const bool numeric = t == SQLITE_INTEGER || t == SQLITE_FLOAT;
        const bool mine = type == SQLITE_INTEGER || type == SQLITE_FLOAT;
        if (numeric && mine) {
            if (t == SQLITE_INTEGER && type == SQLITE_INTEGER) return sqlite3_column_int64(st, 0) == integer;
            return sqlite3_column_double(st, 0) == real;
        }
        if (t != SQLITE_TEXT || type != SQLITE_TEXT) return false;
        const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        return compareCodes(QByteArrayView(p, sqlite3_column_bytes(st, 0)), text) == 0;
    }
    QVariant variant() const {
        if (type == SQLITE_INTEGER) return QVariant(qlonglong(integer));
        if (type == SQLITE_FLOAT) return QVariant(real);
        return QVariant(QString::fromUtf8(text));
    }
};

} // namespace

PlaceSamples::PlaceSamples(const QString& file, const Statement& s, int step) : step_(std::max(1, step)) {
    thread_ = std::thread([this, file, s] { read(file, s); });
}

PlaceSamples::~PlaceSamples() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        if (handle_) sqlite3_interrupt(handle_);
    }
    if (thread_.joinable()) thread_.join();
}

bool PlaceSamples::wait() {
    if (thread_.joinable()) thread_.join();
    return ok_;
}

bool PlaceSamples::readable(const QString& file) {
    if (file.isEmpty() || file == QLatin1String(":memory:")) return false;
    if (file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return false;
    return true;
}

std::optional<int> PlaceSamples::compare(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return std::nullopt;
    const bool na = GridDecimal::isNumber(a), nb = GridDecimal::isNumber(b);
    if (na && nb) {
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    // Numbers order before text.
    if (na != nb) return na ? -1 : 1;
    if (a.metaType().id() != QMetaType::QString || b.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return compareCodes(a.toString().toUtf8(), b.toString().toUtf8());
}

std::optional<int> PlaceSamples::lastBefore(const QVariant& value) const {
    // The samples' values rise: the first not before `value` ends the search.
    int lo = 0, hi = static_cast<int>(samples_.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        const auto c = compare(samples_[std::size_t(mid)].value, value);
        if (!c) return std::nullopt;
        if (*c < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

void PlaceSamples::read(const QString& file, const Statement& s) {
    sqlite3* db = nullptr;
    const QByteArray path = file.toUtf8();
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) {
            sqlite3_close(db);
            return;
        }
        handle_ = db;
    }
    // Another program's commit is waited for as a list's own reads wait.
    sqlite3_busy_timeout(db, 10000);
    // The functions the list's statement may call, as on its own connection.
    addSqlFunctions(db);
    // The sort of the values kept in memory, as the program's own
    // connection keeps up to 64 MB of pages, instead of spilling to a file.
    sqlite3_exec(db, "pragma cache_size=-65536", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = s.sql.toUtf8();
    bool ok =
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_parameter_count(st) == s.params.size();
    // Placeholders are numbered by their first appearance, as the values come.
    for (int i = 0; ok && i < s.params.size(); ++i)
        ok = bindValue(st, i + 1, s.params[i]) == SQLITE_OK;
    std::vector<Sample> samples;
    int rows = 0, first = 0;
    Value current;
    int rc = SQLITE_DONE;
    while (ok && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        const int type = sqlite3_column_type(st, 0);
        if (type != SQLITE_INTEGER && type != SQLITE_FLOAT && type != SQLITE_TEXT) {
            ok = false;
            break;
        }
        if (rows == 0 || !current.same(st)) {
            current.take(st);
            first = rows;
        }
        if (rows % step_ == 0) samples.push_back({current.variant(), first});
        ++rows;
    }
    if (rc != SQLITE_DONE) ok = false;
    sqlite3_finalize(st);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        handle_ = nullptr;
    }
    sqlite3_close(db);
    if (!ok) return;
    samples_ = std::move(samples);
    total_ = rows;
    ok_ = true;
}
