#include "placesamples.h"

#include "nocase.h"
#include "sqliteengine.h"

#include <QByteArray>
#include <QStringList>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iterator>
#include <numeric>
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

std::atomic<int> readsStarted{0};

// `s` prepared on `db` with its values bound; nullptr where it cannot be.
sqlite3_stmt* prepared(sqlite3* db, const Statement& s) {
    const QByteArray sql = s.sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    bool ok =
        !sql.isEmpty() &&
        sqlite3_prepare_v2(db, sql.constData(), static_cast<int>(sql.size()), &st, nullptr) == SQLITE_OK &&
        sqlite3_bind_parameter_count(st) == s.params.size();
    // Placeholders are numbered by their first appearance, as the values come.
    for (int i = 0; ok && i < s.params.size(); ++i)
        ok = bindValue(st, i + 1, s.params[i]) == SQLITE_OK;
    if (ok) return st;
    sqlite3_finalize(st);
    return nullptr;
}

} // namespace

PlaceSamples::PlaceSamples(const QString& file, const Statement& s, int step) : step_(std::max(1, step)) {
    ++readsStarted;
    thread_ = std::thread([this, file, s] { read(file, s); });
}

PlaceSamples::~PlaceSamples() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        if (handle_) sqlite3_interrupt(handle_);
    }
    stop_.notify_all();
    if (thread_.joinable()) thread_.join();
}

bool PlaceSamples::ready() const {
    const std::lock_guard<std::mutex> lock(mutex_);
    return ended_ && ok_;
}

bool PlaceSamples::wait() const {
    std::unique_lock<std::mutex> lock(mutex_);
    end_.wait(lock, [this] { return ended_; });
    return ok_;
}

namespace {
std::mutex countersMutex;
PlaceSamples::Counters& countersOf() {
    static PlaceSamples::Counters counters;
    return counters;
}
} // namespace

void PlaceSamples::setCounters(Counters counters) {
    const std::lock_guard<std::mutex> lock(countersMutex);
    countersOf() = std::move(counters);
}

Statement PlaceSamples::countersFor(const QStringList& tables) {
    const std::lock_guard<std::mutex> lock(countersMutex);
    return countersOf() ? countersOf()(tables) : Statement();
}

int PlaceSamples::started() {
    return readsStarted.load();
}

int PlaceSamples::busy(void* self, int tries) {
    auto* samples = static_cast<PlaceSamples*>(self);
    // The waits grow as the engine's own timeout's do, 5 s in all: as long
    // as a list's own reads wait (the program's busy timeout), since a move
    // deep in the list may wait for the samples.
    static constexpr int delays[] = {1, 2, 5, 10, 15, 20, 25, 25, 25, 50, 50, 100};
    constexpr int count = int(std::size(delays));
    constexpr int limitMs = 5000;
    const int waited = tries < count
                           ? std::accumulate(delays, delays + tries, 0)
                           : std::accumulate(delays, delays + count, 0) + (tries - count) * delays[count - 1];
    if (waited >= limitMs) return 0;
    const int delay = std::min(tries < count ? delays[tries] : delays[count - 1], limitMs - waited);
    std::unique_lock<std::mutex> lock(samples->mutex_);
    // A stop ends the wait at once.
    samples->stop_.wait_for(lock, std::chrono::milliseconds(delay), [samples] { return samples->stopped_; });
    return samples->stopped_ ? 0 : 1;
}

bool PlaceSamples::readable(const QString& file) {
    if (file.isEmpty() || file == QLatin1String(":memory:")) return false;
    if (file.startsWith(QLatin1String("file:"), Qt::CaseInsensitive)) return false;
    return true;
}

int PlaceSamples::lastBefore(const QVariant& value) const {
    // The samples' values rise: the first not before `value` ends the search.
    int lo = 0, hi = static_cast<int>(samples_.size());
    while (lo < hi) {
        const int mid = (lo + hi) / 2;
        if (compareStored(samples_[std::size_t(mid)].value, value) < 0)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo - 1;
}

void PlaceSamples::read(const QString& file, const Statement& s) {
    sqlite3* db = nullptr;
    const QByteArray path = file.toUtf8();
    // Opened as the program's own connections are, though it only reads
    // ("query_only"): a connection that may write clears the set's
    // write-ahead log away when it is the last to close, one opened
    // read-only leaves the log's files beside the set.
    if (sqlite3_open_v2(path.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK ||
        sqlite3_exec(db, "pragma query_only=1", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        end_.notify_all();
        return;
    }
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_) {
            sqlite3_close(db);
            ended_ = true;
            end_.notify_all();
            return;
        }
        handle_ = db;
    }
    // Another program's commit is waited for as a list's own reads wait,
    // until the samples are no longer wanted.
    sqlite3_busy_handler(db, &PlaceSamples::busy, this);
    // The functions the list's statement may call and the page cache (by
    // which the engine sizes its sort), as on the list's own connection.
    setUpConnection(db);
    // The counters and the samples in one state of the set.
    bool ok = sqlite3_exec(db, "begin", nullptr, nullptr, nullptr) == SQLITE_OK;
    // The tables of the main file the statement reads, as the engine tells
    // them while it prepares it (a view's own tables too).
    QStringList tables;
    sqlite3_set_authorizer(
        db,
        [](void* read, int action, const char* table, const char*, const char* database, const char*) {
            if (action == SQLITE_READ && table && database && std::strcmp(database, "main") == 0 &&
                sqlite3_strnicmp(table, "sqlite_", 7) != 0) {
                auto* names = static_cast<QStringList*>(read);
                const QString name = QString::fromUtf8(table);
                if (!names->contains(name, Qt::CaseInsensitive)) names->append(name);
            }
            return SQLITE_OK;
        },
        &tables);
    sqlite3_stmt* st = ok ? prepared(db, s) : nullptr;
    ok = st != nullptr;
    sqlite3_set_authorizer(db, nullptr, nullptr);
    tables.sort(Qt::CaseInsensitive);
    const Statement countersSql = countersFor(tables);
    QVariant counters;
    if (sqlite3_stmt* cs = ok ? prepared(db, countersSql) : nullptr) {
        if (sqlite3_step(cs) == SQLITE_ROW) {
            Value v;
            v.take(cs);
            if (v.type != SQLITE_NULL) counters = v.variant();
        }
        sqlite3_finalize(cs);
    }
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
    sqlite3_exec(db, "commit", nullptr, nullptr, nullptr);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        handle_ = nullptr;
    }
    sqlite3_close(db);
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ended_ = true;
        if (ok) {
            samples_ = std::move(samples);
            total_ = rows;
            counters_ = counters;
            countersStatement_ = countersSql;
            ok_ = true;
        }
    }
    end_.notify_all();
}
