/*
 * Reads a statement's rows through the SQLite C interface beneath a Qt connection, and gives part
 * codes dense numbers for summing over them. RowReader prepares and binds in its constructor; each
 * next() steps one row, whose columns are read by index until the following next(), and every
 * engine error becomes a DbError naming the file. CodeIndex is an open-addressing hash table with
 * linear probing: slots_ hold a hash and a number, while keys_ and folded_ hold each code once,
 * folded, so a number stays its code's for the index's lifetime.
 */
#include "rowreader.h"

#include "sql.h"
#include "sqliteengine.h"
#include "storageerror.h"

#include <algorithm>
#include <sqlite3.h>

// The file name is kept only for the error text of fail().
RowReader::RowReader(const QSqlDatabase& db, const Statement& statement) : file_(db.databaseName()) {
    db_ = db.isOpen() ? engineOf(db) : nullptr;
    if (!db_) throw DbError(QStringLiteral("数据库未打开"));
    // Placeholders and values are checked before anything reaches the engine.
    Sql::checkBinding(statement.sql, statement.params);
    const QByteArray sql = statement.sql.toUtf8();
    if (sqlite3_prepare_v2(db_, sql.constData(), static_cast<int>(sql.size()), &statement_, nullptr) !=
        SQLITE_OK)
        fail();
    // Placeholders are numbered by their first appearance, as the values come.
    for (int i = 0; i < statement.params.size(); ++i) {
        const int rc = bindValue(statement_, i + 1, statement.params[i]);
        if (rc != SQLITE_OK) fail();
    }
}

RowReader::~RowReader() {
    sqlite3_finalize(statement_);
}

void RowReader::fail() const {
    // sqlite3_errmsg reports the connection's latest error, so fail() must come straight after the
    // call that failed.
    const QString text = QString::fromUtf8(sqlite3_errmsg(db_));
    throw DbError(storageErrorMessage(text, file_));
}

bool RowReader::next() {
    const int rc = sqlite3_step(statement_);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Any other result code, such as a busy or damaged file, throws.
    fail();
}

int RowReader::columns() const {
    return sqlite3_column_count(statement_);
}

bool RowReader::isNull(int column) const {
    return sqlite3_column_type(statement_, column) == SQLITE_NULL;
}

double RowReader::real(int column) const {
    return sqlite3_column_double(statement_, column);
}

std::int64_t RowReader::integer(int column) const {
    return sqlite3_column_int64(statement_, column);
}

QByteArrayView RowReader::text(int column) const {
    // The text is asked for before its length, so the length is that of the UTF-8 form; a NULL
    // column gives an empty view.
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(statement_, column));
    return QByteArrayView(p, sqlite3_column_bytes(statement_, column));
}

std::uint64_t CodeIndex::hashOf(QByteArrayView code) {
    // FNV-1a over the folded bytes.
    std::uint64_t h = 1469598103934665603ULL;
    for (const char c : code) {
        h ^= static_cast<unsigned char>(foldedChar(c));
        h *= 1099511628211ULL;
    }
    return h;
}

bool CodeIndex::equal(std::size_t index, QByteArrayView code) const {
    const auto& [at, length] = keys_[index];
    // A code of another length never matches, so its bytes are not compared.
    if (length != code.size()) return false;
    const char* stored = folded_.constData() + at;
    for (qsizetype i = 0; i < length; ++i)
        if (stored[i] != foldedChar(code[i])) return false;
    return true;
}

std::ptrdiff_t CodeIndex::find(QByteArrayView code) const {
    if (slots_.empty()) return -1;
    const std::uint64_t h = hashOf(code);
    const std::size_t mask = slots_.size() - 1;
    // Probing ends at the first empty slot; add() keeps the table at most half full, so one always
    // comes.
    for (std::size_t i = h & mask;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.index < 0) return -1;
        if (s.hash == h && equal(static_cast<std::size_t>(s.index), code)) return s.index;
    }
}

void CodeIndex::grow() {
    std::vector<Slot> old = std::move(slots_);
    // Sizes stay powers of two (1024, 2048, …), so h & mask picks a slot.
    slots_.assign(old.empty() ? 1024 : old.size() * 2, Slot{});
    const std::size_t mask = slots_.size() - 1;
    // Entries are placed again by their stored hashes; keys_ and folded_ are untouched, so every
    // number keeps its code.
    for (const Slot& s : old) {
        if (s.index < 0) continue;
        std::size_t i = s.hash & mask;
        while (slots_[i].index >= 0)
            i = (i + 1) & mask;
        slots_[i] = s;
    }
}

std::size_t CodeIndex::add(QByteArrayView code, bool* added) {
    // Grows when one more code would fill more than half the slots: when empty, 2 > 0 gives 1024
    // slots; with 512 codes, 1026 > 1024 gives 2048. The check comes before the lookup, so adding
    // a known code may grow too.
    if ((keys_.size() + 1) * 2 > slots_.size()) grow();
    const std::uint64_t h = hashOf(code);
    const std::size_t mask = slots_.size() - 1;
    std::size_t i = h & mask;
    for (;; i = (i + 1) & mask) {
        const Slot& s = slots_[i];
        if (s.index < 0) break;
        if (s.hash == h && equal(static_cast<std::size_t>(s.index), code)) {
            if (added) *added = false;
            return static_cast<std::size_t>(s.index);
        }
    }
    // i is the empty slot where probing stopped; the new code gets the next number, the size of
    // keys_.
    const std::size_t index = keys_.size();
    keys_.emplace_back(folded_.size(), code.size());
    for (const char c : code)
        folded_.append(foldedChar(c));
    slots_[i] = Slot{h, static_cast<std::int64_t>(index)};
    if (added) *added = true;
    return index;
}
