#pragma once

#include "nocase.h"
#include "statement.h"

#include <QByteArrayView>
#include <QSqlDatabase>
#include <cstdint>
#include <vector>

struct sqlite3_stmt;

// A statement's rows read one after another straight from the engine, on the
// connection of `db`, for the few figures the program sums itself over more
// rows than are worth a QVariant each (a year's movements): nothing of a row
// is kept after the next one is read. The values are bound as Sql::exec binds
// them (checked the same way). Throws DbError.
class RowReader {
public:
    RowReader(const QSqlDatabase& db, const Statement& statement);
    ~RowReader();
    RowReader(const RowReader&) = delete;
    RowReader& operator=(const RowReader&) = delete;

    // Moves to the next row: false after the last one.
    bool next();
    int columns() const;
    bool isNull(int column) const;
    double real(int column) const;
    std::int64_t integer(int column) const;
    // UTF-8, valid until the next row is read.
    QByteArrayView text(int column) const;

private:
    [[noreturn]] void fail() const;

    QString file_;
    struct sqlite3* db_ = nullptr;
    sqlite3_stmt* statement_ = nullptr;
};

// Dense numbers (0, 1, …) for codes as the schema compares them: ASCII
// letters without case (NOCASE), the rest byte by byte. For summing rows by
// part in the program: a lookup costs a hash of the code and, mostly, one
// comparison, without an allocation.
class CodeIndex {
public:
    // The number of `code`; a code not seen before gets the next one, and
    // `added` (when given) says so.
    std::size_t add(QByteArrayView code, bool* added = nullptr);
    // The number of `code`, or -1 when it was never added.
    std::ptrdiff_t find(QByteArrayView code) const;
    std::size_t size() const { return keys_.size(); }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::int64_t index = -1;
    };
    static std::uint64_t hashOf(QByteArrayView code);
    bool equal(std::size_t index, QByteArrayView code) const;
    void grow();

    std::vector<Slot> slots_;
    QByteArray folded_;                                 // every code, folded, one after another
    std::vector<std::pair<qsizetype, qsizetype>> keys_; // each code's place and length in folded_
};
