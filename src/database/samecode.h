#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// A set edited by other programs can hold two records of one code (equal,
// or equal but for case, as every text column compares them); the program
// itself never writes such a pair, and never rewrites one. The records of a
// code are then read as one: the code's record is the first of them (the
// lowest rowid). A line, a stock row or a document joins that record only,
// so that it is listed once; a list of the codes' figures lists each code
// once; a list of the records themselves lists every record, told apart by
// its rowid after its code.
namespace SameCode {

// The codes that repeat are kept by the set itself, in the table
// RepeatedCodes (TableName, Code): every code of a table that two of its
// records hold (of Stock, a code held by two rows of one warehouse), written
// by triggers on every insert and change of a code, whichever program makes
// it (upgrade steps 16 and 17). A code whose records were deleted since may stay
// listed: it only costs the check below. A condition of this file is true at
// once, computed once per statement, while the table lists no code of its
// kind; else at once for a row whose code is not listed (the listed codes
// read once per statement, each row's code then looked up among them in
// memory; a row without a code, or a listed code that is NULL, counts as
// not listed, as it did by the search of each row's code); else it is the
// index search named.
inline QString unlessRepeated(const QString& table, const QString& code, const QString& condition) {
    return QStringLiteral(
               "(not exists(select 1 from RepeatedCodes where TableName='%1') or "
               "coalesce(%2 not in (select Code from RepeatedCodes where TableName='%1'),1) or %3)")
        .arg(table, code, condition);
}

// The condition that the row `alias` (of `table`) is the first record of its
// code `code`: an index search of the code's records before it.
inline QString first(const QString& table, const QString& alias, const QString& code) {
    return unlessRepeated(
        table, alias + QLatin1Char('.') + code,
        QStringLiteral("not exists(select 1 from %1 samecode_%2 where samecode_%2.%3=%2.%3 and "
                       "samecode_%2.rowid<%2.rowid)")
            .arg(table, alias, code));
}

// The condition that a row of `table` is the first record of the code bound
// to `param` (":v1"): the one record a writer of that code writes, found by
// an index search of the code.
inline QString firstOf(const QString& table, const QString& code, const QString& param) {
    return QStringLiteral("rowid=(select rowid from %1 where %2=%3 order by rowid limit 1)")
        .arg(table, code, param);
}

// The same for a part `alias` of PartBasic (its code P_ID).
inline QString firstPart(const QString& alias) {
    return first(QStringLiteral("PartBasic"), alias, QStringLiteral("P_ID"));
}

// A stock row `alias` of Stock that is the first of its code in its
// warehouse (W_Name): the row the stock ledger reads and writes.
inline QString firstStock(const QString& alias) {
    return unlessRepeated(
        QStringLiteral("Stock"), alias + QStringLiteral(".P_ID"),
        QStringLiteral("not exists(select 1 from Stock samecode_%1 where samecode_%1.P_ID=%1.P_ID and "
                       "samecode_%1.W_Name=%1.W_Name and samecode_%1.rowid<%1.rowid)")
            .arg(alias));
}

// A set written by another program can also hold two headers of one
// document number (PJ_CK, PJ_RK, Del_PJ): the document is the first of them
// (the lowest rowid), which every list that reads headers, or joins lines to
// their header by number, takes alone, so that the list, its footers, its
// export and its print have the document once, alike. RepeatedCodes lists
// the numbers that repeat (from upgrade step 18). The condition that the
// header `alias` of `table` is that one: true at once on a set without
// repeated numbers, else an index search of its number.
inline QString firstHeader(const QString& table, const QString& alias) {
    return unlessRepeated(table, alias + QStringLiteral(".id"),
                          QStringLiteral("not exists(select 1 from %1 first_%2 where first_%2.id=%2.id and "
                                         "first_%2.rowid<%2.rowid)")
                              .arg(table, alias));
}

// Where one record (by its rowid) stands among the records of its code. A
// delete removes the record chosen and only what belongs to it: the rows
// that name a code belong to its first record, so the others own none; the
// first of a repeated code cannot be told apart from the rest by the rows
// that name the code.
struct Standing {
    bool onFile = false;   // the record is still there
    QString code;          // its code as stored
    bool first = false;    // no record of its code before it
    bool repeated = false; // another record has its code
};
// `table` and `codeColumn` are the program's own names, never input. Throws
// DbError.
Standing standing(const QSqlDatabase& db, const QString& table, const QString& codeColumn, qint64 rowid);

// The record a delete's question named: its row (rowid), the code and name
// the operator read there, and the other fields the list read of it. The
// rowid alone does not keep it: another program may delete the record
// meanwhile and a record added next, even under the same code and name, take
// its rowid.
struct Chosen {
    qint64 row = 0;
    QString code;
    QString name;
    // The list's values of the row, by field (a field the list did not read
    // is absent).
    QVariantMap read;
};
// The standing of the chosen record, not on file unless its row still holds
// exactly the code and the name the operator read, and the value read of
// each of `fields` (stored columns of the table) that the list read
// (`nameColumn` and `fields` the program's own names).
Standing standing(const QSqlDatabase& db, const QString& table, const QString& codeColumn,
                  const QString& nameColumn, const Chosen& chosen, const QStringList& fields = {});
// True when the row `row` of `table` still holds the value read of each of
// `fields` found in `read`: text exactly, numbers by value, an empty field
// only where it was read empty.
bool holdsRead(const QSqlDatabase& db, const QString& table, qint64 row, const QVariantMap& read,
               const QStringList& fields);
// What the operator reads when the chosen record is no longer where he chose it.
QString changedText();

// "<label>“<code>”有重复的记录，无法区分其数据，不能删除！": the refusal to
// delete the first record of a repeated code that rows name by the code.
QString repeatedText(const QString& label, const QString& code);

// A repair item `alias` of RepairBasic (its code R_ID).
inline QString firstItem(const QString& alias) {
    return first(QStringLiteral("RepairBasic"), alias, QStringLiteral("R_ID"));
}

// A customer `alias` of CustomerBasic (its code C_ID).
inline QString firstCustomer(const QString& alias) {
    return first(QStringLiteral("CustomerBasic"), alias, QStringLiteral("C_ID"));
}

// A supplier `alias` of ProvideBasic (its code Provide_id).
inline QString firstSupplier(const QString& alias) {
    return first(QStringLiteral("ProvideBasic"), alias, QStringLiteral("Provide_id"));
}

} // namespace SameCode
